/*
 * Keeps the items placed in a time range's slots and works out their lengths, start times and the
 * time left. Slots and items run in parallel, a null item being an empty slot. An item's length
 * depends on the one after it, since mixing lets the next start early.
 */
#include "generation/uTimerRange.h"

#include "rules/uArOptions.h"

namespace {

int CategoryIndex(int CategoryId)
{
    return ArOptions ? ArOptions->Categories().IndexOfId(CategoryId) : TArSongCategories::NoIndex;
}

} // namespace

void TTimerRange::AddSlot(TBaseRandObj *Slot)
{
    // Both lists must grow together, as one index serves both.
    RangeSlots.append(Slot);
    Items.emplace_back();
    Dirty = true;
}

void TTimerRange::SetItem(int Index, std::unique_ptr<TRandedItem> Item)
{
    Items.at(size_t(Index)) = std::move(Item);
    Dirty = true;
}

std::unique_ptr<TRandedItem> TTimerRange::TakeItem(int Index)
{
    Dirty = true;
    // The slot stays in place but is empty afterwards.
    return std::move(Items.at(size_t(Index)));
}

int TTimerRange::PlacedCount() const
{
    int N = 0;
    for (const auto &Item : Items)
        N += Item ? 1 : 0;
    return N;
}

int TTimerRange::TotalLength() const
{
    int Sum = 0;
    for (const auto &Item : Items)
        if (Item)
            Sum += Item->Length;
    return Sum;
}

// The sum is redone only while Dirty is set. The result is negative when the items exceed the
// duration.
int TTimerRange::Remaining()
{
    if (Dirty) {
        FRemaining = Duration() - TotalLength();
        Dirty = false;
    }
    return FRemaining;
}

void UpdateItemLength(TRandedItem &Prev, const TRandedItem &Next, bool MarkMixed)
{
    const TAllowedSong &Song = *Prev.Song;
    const int SongLength = Prev.Cut ? Song.PlayLength : Song.FullLength;
    Prev.Overlap = Prev.Cut ? CutFadeMs : Song.Mix;
    Prev.PairOverlap = false;
    const int P = CategoryIndex(Song.SongCategory);
    const int N = CategoryIndex(Next.Song->SongCategory);
    const bool Allowed = ArOptions && ArOptions->Categories().MixAllowed(P, N);
    if (!Allowed) {
        // Without mixing the song plays out in full and the next starts after it.
        Prev.Overlap = 0;
        Prev.Length = SongLength;
    } else {
        const int Seconds = ArOptions->Categories().MixSeconds(P, N);
        if (Seconds != TArSongCategories::NoIndex) {
            // The pair's own value replaces the song's: 200000 long with 3 seconds gives Length
            // 197000.
            Prev.Overlap = Seconds * 1000;
            Prev.PairOverlap = true;
        }
        Prev.Length = Prev.Overlap > 0 ? SongLength - Prev.Overlap : SongLength;
    }
    if (MarkMixed)
        Prev.Mixed = Allowed && Prev.Overlap > 0;
}

void ChainStartTimes(const std::vector<TRandedItem *> &Items, int FirstSlotStart)
{
    TRandedItem *Prev = nullptr;
    for (size_t I = 0; I < Items.size(); ++I) {
        TRandedItem *Item = Items[I];
        if (!Item)
            continue;
        if (!Prev) {
            // If the first slot is empty, the first item found keeps its StartTime and the chain
            // builds on that.
            if (I == 0)
                Item->StartTime = FirstSlotStart;
        } else {
            UpdateItemLength(*Prev, *Item, false);
            Item->StartTime = Prev->StartTime + Prev->Length;
        }
        Prev = Item;
    }
}
