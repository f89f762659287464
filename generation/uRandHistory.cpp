/*
 * Keeps each draw in two indexes that have to change together: a map by serial that owns the
 * entry, and a vector of keys with raw pointers to those entries, sorted by key. Removing and
 * clearing drop the pointer before the entry it points to. Counts and latest minutes come from
 * walking the run of equal keys.
 */
#include "generation/uRandHistory.h"

#include <algorithm>
#include <atomic>

namespace {
std::atomic<int> SerialCounter{0};
}

TAllowedSong::TAllowedSong() : Serial(++SerialCounter)
{}

void TAllowedSong::Normalize()
{
    // The length is corrected first because the mix is measured against it: length -5 with mix 3
    // ends as 0 and 0.
    if (PlayLength < 0)
        PlayLength = 0;
    if (Mix > PlayLength || Mix < 0)
        Mix = 0;
}

// Members initialise in declaration order, so Length reads ASong before the move and both overlaps
// read Song after it. ASong must not be null.
TRandedItem::TRandedItem(std::unique_ptr<TAllowedSong> ASong, int AItemId)
    : Length(ASong->PlayLength), Song(std::move(ASong)), Overlap(Song->Mix), ItemId(AItemId), OriginalOverlap(Song->Mix)
{}

void TRandedHistoryList::Add(const TAllowedSong &Song, int Minute)
{
    const auto Found = FBySerial.find(Song.Serial);
    if (Found != FBySerial.end()) {
        Found->second->Minute = Minute;
        return;
    }
    auto Item = std::make_unique<TRandHistoryItem>();
    Item->Minute = Minute;
    Item->SongId = Song.SongId;
    Item->ArtistId = Song.ArtistId;
    Item->Serial = Song.Serial;
    const int Key = KeyOf(*Item);
    // Equal keys go behind those already present, so a run keeps its order of adding.
    const auto Pos =
        std::upper_bound(FByKey.begin(), FByKey.end(), Key, [](int K, const auto &E) { return K < E.first; });
    FByKey.insert(Pos, {Key, Item.get()});
    FBySerial.emplace(Song.Serial, std::move(Item));
}

void TRandedHistoryList::Remove(int Serial)
{
    const auto Found = FBySerial.find(Serial);
    if (Found == FBySerial.end())
        return;
    TRandHistoryItem *Item = Found->second.get();
    // Several draws can share a key, so the entry is found by its address.
    const auto Pos = std::find_if(FByKey.begin(), FByKey.end(), [Item](const auto &E) { return E.second == Item; });
    if (Pos != FByKey.end())
        FByKey.erase(Pos);
    FBySerial.erase(Found);
}

void TRandedHistoryList::Clear()
{
    FByKey.clear();
    FBySerial.clear();
}

const TRandHistoryItem *TRandedHistoryList::FindSerial(int Serial) const
{
    const auto Found = FBySerial.find(Serial);
    return Found == FBySerial.end() ? nullptr : Found->second.get();
}

int TRandedHistoryList::IndexOfKey(int Key) const
{
    const auto Pos =
        std::lower_bound(FByKey.begin(), FByKey.end(), Key, [](const auto &E, int K) { return E.first < K; });
    return (Pos != FByKey.end() && Pos->first == Key) ? int(Pos - FByKey.begin()) : -1;
}

int TRandedHistoryList::DrawCount(int Key) const
{
    int N = 0;
    AnyDraw(Key, [&N](const TRandHistoryItem &) {
        ++N;
        return false;
    });
    return N;
}

bool TRandedHistoryList::LatestMinute(int Key, int &Minute) const
{
    bool Found = false;
    AnyDraw(Key, [&](const TRandHistoryItem &Item) {
        if (!Found || Item.Minute > Minute)
            Minute = Item.Minute;
        Found = true;
        return false;
    });
    return Found;
}
