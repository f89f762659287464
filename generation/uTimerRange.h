#pragma once

#include "generation/uRandHistory.h"

#include <QList>

#include <memory>
#include <vector>

class TBaseRandObj;

// A cut position fades out over this much even where no category pair asks for an overlap.
inline constexpr int CutFadeMs = 3000;

// A stretch of the day between two positions with a fixed start. The slots belong to the
// driver; the range owns the items drawn for them, one cell per slot, empty until drawn.
class TTimerRange
{
public:
    explicit TTimerRange(int AStart) : Start(AStart), End(AStart) {}
    TTimerRange(const TTimerRange &) = delete;
    TTimerRange &operator=(const TTimerRange &) = delete;

    bool Dirty = true;
    int Start;
    int End;
    QList<TBaseRandObj *> RangeSlots;
    std::vector<std::unique_ptr<TRandedItem>> Items;

    int Duration() const { return End - Start; }
    int SlotCount() const { return int(RangeSlots.size()); }
    void AddSlot(TBaseRandObj *Slot);

    TRandedItem *Item(int Index) const { return Items.at(size_t(Index)).get(); }
    void SetItem(int Index, std::unique_ptr<TRandedItem> Item);
    std::unique_ptr<TRandedItem> TakeItem(int Index);
    int PlacedCount() const;
    // Duration minus the lengths of the placed items. Lengths change behind the range's back
    // (timing recomputes them), so callers that changed one mark the range Dirty.
    int Remaining();
    int TotalLength() const;

private:
    int FRemaining = 0;
};

// Recomputes Prev's Length and Overlap for Next following it: the category pair decides
// whether the two overlap and by how much. MarkMixed records that decision in Prev.Mixed, as
// the final timing of the day does.
void UpdateItemLength(TRandedItem &Prev, const TRandedItem &Next, bool MarkMixed);

// Chains the start times of Items (one cell per slot, null where nothing is placed): from the
// first present item on, each starts where the previous one ends. A present first cell starts
// at FirstSlotStart.
void ChainStartTimes(const std::vector<TRandedItem *> &Items, int FirstSlotStart);
