#pragma once

#include "core/uArUtils.h"
#include "db/uDBSongQuery.h"

#include <QList>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <shared_mutex>
#include <unordered_map>

// Whether a song has a given characteristic value.
class ISongCharacteristics
{
public:
    using TSongTest = std::function<bool(const TDBSong &Song)>;

    virtual ~ISongCharacteristics() = default;
    virtual bool Matches(int SongId, TCharKind Kind, int Value) = 0;
    // Matches for songs at hand, prepared once: a candidate list asks it of every song of its
    // condition. By default each song is asked about by its id.
    virtual TSongTest SongTest(TCharKind Kind, int Value);
    virtual void Clear() = 0;
};
using ISongCharacteristicsPtr = std::shared_ptr<ISongCharacteristics>;

// The six characteristic values of a song in the order type, mood, tempo, vocal, language, year.
using TSongCharValues = std::array<int, 6>;

// Year bounds of an option of the years characteristic: a span "from - to" or a single year
// (To is then -1); a side that is not a number counts as 2000.
struct TYearRange
{
    int From = -1;
    int To = -1;
    bool IsRange = false;

    static TYearRange OfOption(int OptionId);
    bool Contains(int Year) const { return IsRange ? From <= Year && Year <= To : Year == From; }
};

// A song's values as the cache keeps them.
TSongCharValues SongCharValues(const TDBSong &Song);
// Reads a song's values from the library (under the library lock); false for an unknown song.
bool ReadSongCharValues(ISongSource &Source, int SongId, TSongCharValues &Values);
// Years look the song's year up in the option's range; the other kinds compare the value.
bool CharValuesMatch(const TSongCharValues &Values, TCharKind Kind, int Value, const TYearRange &Years);

// The characteristic values of the songs asked about, read from the library once per song.
// One instance serves the whole program run and may be reached from several threads: a
// read-write lock guards the maps, and the library is read outside it (the library lock is
// never taken while this lock is held).
class TSongCache : public ISongCharacteristics
{
public:
    explicit TSongCache(ISongSourcePtr Source = {});

    bool Matches(int SongId, TCharKind Kind, int Value) override;
    // Reads the song's own fields, which are what the cache would hold for it, and keeps
    // nothing: a list of a hundred thousand candidates would fill the cache with every song.
    TSongTest SongTest(TCharKind Kind, int Value) override;
    // Forgets every song; called after the library's characteristics change.
    void Clear() override;
    // Forgets these songs (all of them when Ids is empty); the songs module tells which changed.
    void Forget(const QList<int> &Ids);

private:
    bool Values(int SongId, TSongCharValues &Values);
    TYearRange Years(int OptionId);

    ISongSourcePtr FSource;
    std::shared_mutex FLock;
    std::unordered_map<int, TSongCharValues> FSongs;
    // Option names are parsed once too; the text is kept because the rules editor may rename
    // an option while the program runs.
    std::unordered_map<int, std::pair<QString, TYearRange>> FYears;
};

extern std::shared_ptr<TSongCache> SongCache;
// Creates the program-wide cache (nothing when it exists) and has the songs module tell it
// which songs change.
void InitSongCache();
void DoneSongCache();
