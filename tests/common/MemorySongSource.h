#pragma once

#include "db/uDBSongQuery.h"

#include <atomic>

// A library in memory for the code that reads songs through ISongSource; counts the single-song
// reads so that tests can see what a cache spares.
class TMemorySongSource : public ISongSource
{
public:
    TDBSongList Songs;
    std::atomic<int> Reads{0};
    // What Version answers: nothing (the default) keeps a generation from keeping candidates.
    std::optional<quint64> KnownVersion;

    // A new song of Id in category "1", replacing any song of that id.
    TDBSong &Add(int Id)
    {
        auto &Slot = Songs[Id];
        Slot = std::make_unique<TDBSong>(Id);
        Slot->Category = QStringLiteral("1");
        return *Slot;
    }
    void ForEachSong(const std::function<void(TDBSong &Song)> &Callback) override
    {
        for (auto &Entry : Songs)
            Callback(*Entry.second);
    }
    bool WithSong(int Id, const std::function<void(const TDBSong &Song)> &Callback) override
    {
        ++Reads;
        TDBSong *Song = FindSong(Id);
        if (Song)
            Callback(*Song);
        return Song != nullptr;
    }
    std::optional<quint64> Version() const override { return KnownVersion; }
    TDBSong *FindSong(int Id) override
    {
        const auto It = Songs.find(Id);
        return It == Songs.end() ? nullptr : It->second.get();
    }
};
