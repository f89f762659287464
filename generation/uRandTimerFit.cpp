// Fitting of TRandTimer: a range's last pass is brought to the range's length by replacing
// and re-drawing songs, and the finished day is cut and stretched so that every fixed start
// holds.
#include "generation/uRandTimer.h"

#include "core/uArUtils.h"

#include <algorithm>
#include <numeric>

namespace {

// A re-draw moves every song strictly in one direction, so it ends by itself; the cap only
// guards against a slot that keeps offering the same length.
constexpr int MaxRedrawSweeps = 1000;

} // namespace

// ---- within a pass --------------------------------------------------------------------------

void TRandTimer::FitPass(TTimerRange &Range, TPassClasses Pass)
{
    int Sum = 0;
    const TRandedItem *Last = nullptr;
    for (const auto &Item : FPassItems)
        if (Item) {
            Sum += Item->Length;
            Last = Item.get();
        }
    const int Remaining = Range.Remaining();
    // The total the range would reach with this pass in place. With a duration of 3600000, 400000
    // remaining and a pass of 380000 it is 3580000, so Refit later finds 20000 missing.
    FLastTotal = Range.Duration() - (Remaining - Sum);
    bool Placed = false;
    TRefitKind Kind = TRefitKind::Short;
    if (Sum >= Remaining) {
        // The pass may overrun by what the length of its last song allows. An empty pass has no
        // allowance and gets here only when nothing remains to be filled.
        const int Allowance = Last ? LengthAllowance(Last->Length) : 0;
        if (Sum <= Remaining + Allowance)
            Placed = PlaceAndCheck(Range);
        else
            Kind = TRefitKind::Long;
    }
    if (Pass == TPassClasses::Rest)
        DoStep();
    if (!Placed)
        Refit(Range, Kind);
}

// Moves the pass into the range, chains the start times and measures the real total. On success
// the items stay in the range and are recorded; on failure they go back to FPassItems, so the
// replacing steps can work on them, and FLastTotal keeps the measured figure.
bool TRandTimer::PlaceAndCheck(TTimerRange &Range)
{
    for (int K = 0; K < int(FPassItems.size()); ++K)
        if (FPassItems[size_t(K)])
            Range.SetItem(PassSlots.at(K), std::move(FPassItems[size_t(K)]));
    ChainStartTimes(CombinedItems(Range), Range.RangeSlots.first()->StartTime);
    Range.Dirty = true;
    FLastTotal = Range.TotalLength();
    // A range that still has empty slots is accepted although it is short, as other slots can
    // still add to it. An excess is accepted too; FinalFit deals with it.
    const bool Full = FLastTotal >= Range.Duration() || Range.PlacedCount() < Range.SlotCount();
    if (Full) {
        for (const auto &Item : Range.Items)
            if (Item)
                RecordItem(*Item);
        return true;
    }
    for (int K = 0; K < int(FPassItems.size()); ++K)
        FPassItems[size_t(K)] = Range.TakeItem(PassSlots.at(K));
    return false;
}

// Tries the gentler replacement first and re-draws the pass only if that fails. RedrawItems
// returns the opposite kind when it overshot, and the refit then runs again in that direction.
void TRandTimer::Refit(TTimerRange &Range, TRefitKind Kind)
{
    // The count is not reset here, so it spans the recursion below and stops a pass from swinging
    // between too long and too short.
    if (++RefitCount > 2)
        return;
    // Positive when the range is too short, negative when it is too long; the replacing steps take
    // their direction from this sign.
    const int Missing = Range.Duration() - FLastTotal;
    if (ReplaceItems(Range, Missing))
        return;
    if (const std::optional<TRefitKind> NewKind = RedrawItems(Range, Kind))
        Refit(Range, *NewKind);
}

// Spreads the difference over several songs, then looks for one song that closes the rest. The
// second step works from the total PlaceAndCheck has just measured, since chaining can change the
// lengths that the running Missing was built on.
bool TRandTimer::ReplaceItems(TTimerRange &Range, int Missing)
{
    ReplaceNearLength(Range, Missing);
    if (PlaceAndCheck(Range))
        return true;
    return ReplaceByDraw(Range, Range.Duration() - FLastTotal);
}

// The previous item is destroyed by the assignment, so the caller must have taken it out of the
// history with ForgetItem beforehand.
void TRandTimer::ReplacePassItem(int PassIndex, std::unique_ptr<TRandedItem> Item)
{
    FPassItems[size_t(PassIndex)] = std::move(Item);
    RecordItem(*FPassItems[size_t(PassIndex)]);
}

// Visits the pass in random order and lets each replacement take up part of Missing, which is
// handed back reduced. It stops before the difference would change sign.
void TRandTimer::ReplaceNearLength(TTimerRange &Range, int &Missing)
{
    std::vector<int> Order(FPassItems.size());
    std::iota(Order.begin(), Order.end(), 0);
    std::shuffle(Order.begin(), Order.end(), Random);
    for (int K : Order) {
        if (Cancelled)
            break;
        TRandedItem *Old = FPassItems[size_t(K)].get();
        auto *Slot = dynamic_cast<TRandObj *>(Range.RangeSlots.at(PassSlots.at(K)));
        if (!Old || !Slot)
            continue;
        // The old song must not count against its own replacement. Each path below that keeps it
        // has to record it again.
        ForgetItem(*Old);
        const bool Longer = Missing > 0;
        auto New = Slot->DrawNearLength(MsToMinutes(Old->StartTime), Old->Length + Missing, Longer);
        if (New) {
            const int NewNet = New->Song->PlayLength - New->Overlap;
            // A replacement that moves the length the wrong way is dropped; an equal length is let
            // through.
            if (Longer ? NewNet < Old->Length : NewNet > Old->Length)
                New.reset();
        }
        if (!New) {
            RecordItem(*Old);
            continue;
        }
        // What is still missing after the exchange. With 20000 missing, an old length of 200000
        // and a new song of 215000 overlapping by 3000, the net gain is 12000 and 8000 remain.
        const int After = Missing + Old->Length + New->Overlap - New->Song->PlayLength;
        if (Longer ? After < 0 : After > 0) {
            RecordItem(*Old);
            break;
        }
        Missing = After;
        New->StartTime = Old->StartTime;
        ReplacePassItem(K, std::move(New));
    }
}

// Looks for a single exchange that closes the whole difference and stops at the first one found.
// With 30000 missing, a song of 200000 is offered up for one of about 230000.
bool TRandTimer::ReplaceByDraw(TTimerRange &Range, int Missing)
{
    int Longest = -1;
    for (int K = 0; K < int(FPassItems.size()); ++K) {
        const TRandedItem *Item = FPassItems[size_t(K)].get();
        if (Item && Range.RangeSlots.at(PassSlots.at(K))->CanBeCut() &&
            (Longest < 0 || Item->Length > FPassItems[size_t(Longest)]->Length))
            Longest = K;
    }
    // The longest song that can be cut sets the tolerance for the other positions. When that song
    // itself is being replaced its allowance goes with it, hence the stricter tolerance for K ==
    // Longest below.
    const TTolerance Tolerance = Longest >= 0
        ? TTolerance::AllowanceOr(LengthAllowance(FPassItems[size_t(Longest)]->Length))
        : TTolerance::AllowanceOnly();
    for (int K = 0; K < int(FPassItems.size()) && !Cancelled; ++K) {
        TRandedItem *Old = FPassItems[size_t(K)].get();
        // Lists and blanks would only hand out their next song or the same gap again.
        auto *Slot = dynamic_cast<TRandObj *>(Range.RangeSlots.at(PassSlots.at(K)));
        if (!Old || !Slot)
            continue;
        ForgetItem(*Old);
        auto New = Slot->DrawItem(Old->Length + Missing, MsToMinutes(Old->StartTime),
                                  K == Longest ? TTolerance::AllowanceOnly() : Tolerance, TNearSide::LongerElseLongest,
                                  TDrawMode::Nearest, true);
        if (New) {
            New->StartTime = Old->StartTime;
            ReplacePassItem(K, std::move(New));
            return true;
        }
        RecordItem(*Old);
    }
    return false;
}

// Moves the songs step by step in the direction of Kind until the pass fits, overshoots or has
// nothing left to offer. A returned kind asks Refit for a run the other way; nullopt ends the
// refitting.
std::optional<TRefitKind> TRandTimer::RedrawItems(TTimerRange &Range, TRefitKind Kind)
{
    for (const auto &Item : FPassItems)
        if (Item)
            Item->Tried = false;
    const int Remaining = Range.Remaining();
    auto PassSums = [this](int &NetSum, int &PlainSum, int &Allowance) {
        NetSum = PlainSum = 0;
        int Longest = 0;
        for (const auto &Item : FPassItems)
            if (Item) {
                NetSum += Item->Length - Item->Overlap;
                PlainSum += Item->Length;
                Longest = std::max(Longest, Item->Length);
            }
        Allowance = LengthAllowance(Longest);
    };

    bool Flipped = false;
    bool Settled = false;
    // Each sweep moves every untried song by one step, so the change is spread over the pass
    // instead of falling on one song.
    for (int Sweep = 0; Sweep < MaxRedrawSweeps && !Flipped && !Settled && !Cancelled; ++Sweep) {
        bool AnyUntried = false;
        for (int K = 0; K < int(FPassItems.size()) && !Flipped && !Settled; ++K) {
            TRandedItem *Old = FPassItems[size_t(K)].get();
            if (!Old || Old->Tried)
                continue;
            AnyUntried = true;
            TBaseRandObj *Slot = Range.RangeSlots.at(PassSlots.at(K));
            ForgetItem(*Old);
            const int Net = Old->Song->PlayLength - Old->Overlap;
            const int Minute = MsToMinutes(Old->StartTime);
            auto New = Kind == TRefitKind::Long ? Slot->DrawShorter(Net, Old->Song->SongId, true, Minute)
                                                : Slot->DrawLonger(Net, Old->Song->SongId, true, Minute);
            if (!New) {
                // Nothing further lies in this direction for the position, so later sweeps pass it
                // over; once all are marked, the sweeps end.
                Old->Tried = true;
                RecordItem(*Old);
                continue;
            }
            New->StartTime = Old->StartTime;
            ReplacePassItem(K, std::move(New));
            int NetSum = 0, PlainSum = 0, Allowance = 0;
            PassSums(NetSum, PlainSum, Allowance);
            // With 400000 remaining and an allowance of 10000, a sum of 405000 settles. A
            // shortening run flips below 400000, a lengthening one above 410000.
            if (Remaining <= NetSum && NetSum <= Remaining + Allowance)
                Settled = true;
            else if ((Kind == TRefitKind::Long && NetSum < Remaining) ||
                     (Kind == TRefitKind::Short && NetSum > Remaining))
                Flipped = true;
        }
        if (!AnyUntried)
            break;
    }
    if (!Flipped || PlaceAndCheck(Range))
        return std::nullopt;
    // Summed afresh, because PlaceAndCheck has chained the items and handed them back since the
    // last sum.
    int NetSum = 0, PlainSum = 0, Allowance = 0;
    PassSums(NetSum, PlainSum, Allowance);
    if (PlainSum < Remaining || PlainSum > Remaining + Allowance)
        return Kind == TRefitKind::Long ? TRefitKind::Short : TRefitKind::Long;
    return std::nullopt;
}

// ---- the final fit ----------------------------------------------------------------------------

void TRandTimer::FinalFit()
{
    struct TRef
    {
        int Range;
        int Slot;
    };
    // The filled slots of all ranges in one row, so that a song's predecessor may lie in an
    // earlier range.
    std::vector<TRef> Walk;
    for (int R = 0; R < int(Ranges.size()); ++R)
        for (int S = 0; S < Ranges[size_t(R)]->SlotCount(); ++S)
            if (Ranges[size_t(R)]->Item(S))
                Walk.push_back({R, S});
    auto ItemOf = [this](const TRef &Ref) { return Ranges[size_t(Ref.Range)]->Item(Ref.Slot); };

    int Current = -1;
    size_t RangeBegin = 0;
    size_t K = 0;
    while (K < Walk.size()) {
        const TRef Ref = Walk[K];
        TRandedItem &Item = *ItemOf(Ref);
        const TBaseRandObj &Slot = *Ranges[size_t(Ref.Range)]->RangeSlots.at(Ref.Slot);
        TRandedItem *Prev = K > 0 ? ItemOf(Walk[K - 1]) : nullptr;
        const bool Chained = Prev && !Slot.StartsRange;
        // How long the previous song lasts depends on the one that follows it, so its length is
        // settled only here, before the range is judged and before its end is used as a start.
        if (Chained)
            UpdateItemLength(*Prev, Item, true);
        if (Current >= 0 && Ref.Range != Current) {
            // The last range of the day is never judged: nothing after it has to start on time.
            TTimerRange &Done = *Ranges[size_t(Current)];
            if (Done.TotalLength() > Done.Duration()) {
                if (CutRange(Done)) {
                    // A cut changes lengths, so the range is walked again from its first song to
                    // renew the starts, and is then judged once more. This ends because CutRange
                    // never picks a cut song twice and returns false when none is left.
                    K = RangeBegin;
                    continue;
                }
            } else {
                StretchRange(Done);
            }
        }
        if (Ref.Range != Current) {
            Current = Ref.Range;
            RangeBegin = K;
        }
        // Must follow the stretching above, which can move or lengthen the previous song.
        Item.StartTime = Chained ? Prev->StartTime + Prev->Length : Slot.StartTime;
        ++K;
    }
}

// Cuts one song after another, favouring long ones, until the excess is gone or no song can be
// cut. Returns whether anything was cut; the start times are left to the caller.
bool TRandTimer::CutRange(TTimerRange &Range)
{
    int Excess = Range.TotalLength() - Range.Duration();
    bool AnyCut = false;
    while (Excess > 0) {
        TRandedItem *Choice = nullptr;
        for (int S = 0; S < Range.SlotCount(); ++S) {
            TRandedItem *Item = Range.Item(S);
            if (Item && !Item->Cut && Range.RangeSlots.at(S)->CanBeCut() &&
                Item->Length + Item->Overlap > (Choice ? Choice->Length : 0))
                Choice = Item;
        }
        if (!Choice)
            break;
        TAllowedSong &Song = *Choice->Song;
        const int Limit = qRound(Choice->Length * 0.75);
        const int Reset = Song.FullLength - (Choice->PairOverlap ? Choice->Overlap : CutFadeMs);
        // Resetting the song changes the excess first. With an excess of 30000, a length of
        // 200000, a full length of 206000 and a pair overlap of 4000, the reset is 202000 and the
        // excess 32000; the cut then leaves a length of 170000 and a play length of 174000.
        Excess += Reset - Choice->Length;
        Choice->Length = Reset;
        // Never below three quarters of the length before cutting, and never longer than the
        // song: a reset that already removed the excess cuts nothing more.
        const int Loss = std::clamp(Excess, 0, std::max(0, Choice->Length - Limit));
        Choice->Length -= Loss;
        Song.PlayLength = std::max(0, Song.FullLength - Loss);
        Excess -= Loss;
        // Set even when the loss was zero, so the song is not chosen again and the loop moves on.
        Choice->Cut = true;
        AnyCut = true;
    }
    Range.Dirty = true;
    return AnyCut;
}

// Gives the most heavily cut song back part of what it lost when the range ends early. Without a
// cut song nothing is changed.
void TRandTimer::StretchRange(TTimerRange &Range)
{
    if (Range.SlotCount() <= 1)
        return;
    int LastIndex = -1;
    int MostCut = -1;
    int MostCutAmount = 0;
    for (int S = 0; S < Range.SlotCount(); ++S) {
        const TRandedItem *Item = Range.Item(S);
        if (!Item)
            continue;
        LastIndex = S;
        const int CutAmount = Item->Song->FullLength - Item->Song->PlayLength;
        if (Item->Cut && CutAmount > MostCutAmount) {
            MostCut = S;
            MostCutAmount = CutAmount;
        }
    }
    if (LastIndex < 0 || MostCut < 0)
        return;
    const TRandedItem &Last = *Range.Item(LastIndex);
    // Measured with the last song at its full length, so the stretched range still leaves room for
    // it to play out before the end.
    const int Gap = Range.End - (Last.StartTime + Last.Song->FullLength);
    if (Gap <= 0)
        return;
    // Never more than was cut: with a gap of 10000 and a cut of 4000, the song grows by 4000 and
    // is whole again.
    const int Amount = std::min(Gap, MostCutAmount);
    TRandedItem &Item = *Range.Item(MostCut);
    Item.Song->PlayLength += Amount;
    Item.Length += Amount;
    // FinalFit does not walk the range again after a stretch, so the later starts are moved here.
    for (int S = MostCut + 1; S < Range.SlotCount(); ++S)
        if (TRandedItem *Later = Range.Item(S))
            Later->StartTime += Amount;
    Range.Dirty = true;
}
