#pragma once

#include <QString>

#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

// A song accepted for a slot. Serial identifies the draw in the draw history; it comes from a
// program-wide counter so that a replaced and a replacing draw of the same song never meet.
class TAllowedSong
{
public:
    TAllowedSong();

    // PlayLength never below 0 and Mix never beyond PlayLength, so timing never runs backwards.
    void Normalize();

    int Serial;
    int PlayLength = 0;
    int FullLength = 0;
    int SongId = -1;
    int ArtistId = -1;
    quint8 SongCategory = 1;
    int Mix = 0;
    int Row = -1; // the day row (slot) it was drawn for; -1 when not drawn by a slot
};

// One drawn position. The driver keeps one per slot and owns it.
class TRandedItem
{
public:
    TRandedItem(std::unique_ptr<TAllowedSong> ASong, int AItemId);

    int Length;
    int StartTime = 0;
    std::unique_ptr<TAllowedSong> Song;
    int Overlap;
    bool Tried = false;
    QString Comment;
    bool Cut = false;
    int ItemId;
    bool Mixed = false;
    int OriginalOverlap;
    bool PairOverlap = false;
    bool Empty = false;
};

struct TRandHistoryItem
{
    int Minute = 0;
    int SongId = -1;
    int ArtistId = -1;
    int Serial = -1;
};

// The draw history of the running generation, keyed by song id or by artist id. Entries are
// found by serial (to move or remove a draw) and by key (the rule tests); the key index is
// sorted and holds every draw of a key at consecutive positions. Used by the generating thread only.
class TRandedHistoryList
{
public:
    enum TKeyKind { hkSong, hkArtist };

    explicit TRandedHistoryList(TKeyKind Kind) : FKind(Kind) {}
    TRandedHistoryList(const TRandedHistoryList &) = delete;
    TRandedHistoryList &operator=(const TRandedHistoryList &) = delete;

    TKeyKind Kind() const { return FKind; }
    // A new draw, or only a new minute when the song's serial is already present.
    void Add(const TAllowedSong &Song, int Minute);
    void Remove(int Serial);
    void Clear();
    const TRandHistoryItem *FindSerial(int Serial) const;

    int Count() const { return int(FByKey.size()); }
    // First position of Key in the key index, -1 when absent; the following positions with
    // the same key are the key's other draws.
    int IndexOfKey(int Key) const;
    int Keys(int Index) const { return FByKey.at(size_t(Index)).first; }
    const TRandHistoryItem &Items(int Index) const { return *FByKey.at(size_t(Index)).second; }

    // Calls F(const TRandHistoryItem &) for every draw of Key; stops when F returns true and
    // then returns true.
    template <class F>
    bool AnyDraw(int Key, F &&Fn) const
    {
        for (int I = IndexOfKey(Key); I >= 0 && I < Count() && Keys(I) == Key; ++I)
            if (Fn(Items(I)))
                return true;
        return false;
    }
    int DrawCount(int Key) const;
    // The latest minute of Key's draws; false when it has none.
    bool LatestMinute(int Key, int &Minute) const;

private:
    int KeyOf(const TRandHistoryItem &Item) const { return FKind == hkSong ? Item.SongId : Item.ArtistId; }

    TKeyKind FKind;
    std::unordered_map<int, std::unique_ptr<TRandHistoryItem>> FBySerial;
    std::vector<std::pair<int, TRandHistoryItem *>> FByKey;
};
