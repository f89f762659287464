// The rules at the final starts. Every song is judged where it is drawn, but the fitting moves
// the starts afterwards (a replaced, re-drawn, cut or stretched song moves everything after it
// in its range), so a gap of 180 minutes at the draw may be 178 on air, and a maximum window
// that starts a few minutes earlier may take in one more play. The finished day is therefore
// judged again at its final starts with the walks of the day check, and what broke is mended
// without moving any start: another song of the same length for the position, or a swap with a
// neighbouring position of the same clock item.
#include "generation/uRandTimer.h"

#include "core/uArUtils.h"
#include "core/uMsgLog.h"
#include "core/uTimeUnits.h"
#include "generation/uRuleWindows.h"

#include <QSet>

#include <algorithm>
#include <cmath>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Replacements offered per broken position; each one is judged with the whole day again.
constexpr int MaxReplacementsTried = 6;
// A position of the clock item this many positions away (of that item) still counts as a
// neighbour to swap with.
constexpr int SwapReach = 2;
// Repair rounds over the day; a round that mends nothing ends the repair.
constexpr int MaxRounds = 3;

// Gives Item exactly AirTime before the next position starts, as the item it replaces had, so
// that no start of the day moves: the song whole, or cut the way the final fit cuts (with its
// fade, never below three quarters of its length). Next is null at the end of a range.
bool FitToAirTime(TRandedItem &Item, const TRandedItem *Next, int AirTime, bool CanCut)
{
    TAllowedSong &Song = *Item.Song;
    const auto Measure = [&] {
        if (Next) {
            UpdateItemLength(Item, *Next, true);
            return;
        }
        Item.Overlap = Item.Cut ? CutFadeMs : Song.Mix;
        Item.Length = Item.Cut ? Song.PlayLength - CutFadeMs : Song.PlayLength;
    };
    Item.Cut = false;
    Song.PlayLength = Song.FullLength;
    Measure();
    if (Item.Length == AirTime)
        return true;
    const int Natural = Item.Length;
    if (!CanCut || Natural < AirTime || AirTime < qRound(Natural * 0.75))
        return false;
    Item.Cut = true;
    Measure();
    const int Loss = Item.Length - AirTime;
    if (Loss < 0 || Loss > Song.FullLength)
        return false;
    Song.PlayLength = Song.FullLength - Loss;
    Measure();
    return Item.Length == AirTime;
}

std::unique_ptr<TRandedItem> CopyItem(const TRandedItem &Item)
{
    auto Copy = std::make_unique<TRandedItem>(std::make_unique<TAllowedSong>(*Item.Song), Item.ItemId);
    Copy->StartTime = Item.StartTime;
    Copy->Length = Item.Length;
    Copy->Overlap = Item.Overlap;
    Copy->Comment = Item.Comment;
    Copy->Cut = Item.Cut;
    Copy->Mixed = Item.Mixed;
    Copy->OriginalOverlap = Item.OriginalOverlap;
    Copy->PairOverlap = Item.PairOverlap;
    Copy->Empty = Item.Empty;
    return Copy;
}

bool HoldsSong(const TRandedItem &Item)
{
    return !Item.Empty && Item.Song->SongId >= 0;
}

// The day is better: the row mended and nothing broken that was not broken before.
bool Mends(const std::map<int, TRuleKind> &Before, const std::map<int, TRuleKind> &After, int Row, int Other = -1)
{
    if (After.count(Row) || (Other >= 0 && After.count(Other)))
        return false;
    return std::all_of(After.begin(), After.end(), [&Before](const auto &Entry) { return Before.count(Entry.first); });
}

} // namespace

std::vector<TRandTimer::TPlacedRow> TRandTimer::PlacedRows() const
{
    std::vector<TPlacedRow> Rows;
    for (const auto &Range : Ranges) {
        size_t Previous = Rows.size();
        for (int S = 0; S < Range->SlotCount(); ++S) {
            if (!Range->Item(S))
                continue;
            if (Previous < Rows.size())
                Rows[Previous].NextSlot = S;
            Previous = Rows.size();
            Rows.push_back({Range.get(), S, -1});
        }
    }
    return Rows;
}

std::map<int, TRuleKind> TRandTimer::JudgeFinalStarts(const std::vector<TPlacedRow> &Rows)
{
    const ISongSourcePtr Source = SongSource ? SongSource : SongsModuleSource();
    std::vector<int> Starts(Rows.size(), -1);
    std::vector<std::optional<TDBSong>> Songs(Rows.size());
    for (size_t R = 0; R < Rows.size(); ++R) {
        const TRandedItem &Item = *Rows[R].Item();
        if (!HoldsSong(Item))
            continue;
        Source->WithSong(Item.Song->SongId, [&](const TDBSong &Song) { Songs[R] = Song; });
        // A song that left the library has nothing the rules could read.
        if (Songs[R])
            Starts[R] = std::max(0, Item.StartTime);
    }
    std::map<int, TRuleKind> Broken;
    // A pending day is judged at its starts rounded to the minute; once accepted, the history
    // holds each play at its whole minute (the seconds dropped). The day must keep the rules
    // both ways.
    for (const bool Accepted : {false, true})
        for (const bool Backwards : {true, false}) {
            SongHistory.Clear();
            ArtistHistory.Clear();
            for (const int R : DayJudgeOrder(Starts, Backwards)) {
                const TRandedItem &Item = *Rows[size_t(R)].Item();
                const int Minute = Accepted ? Item.StartTime / MsPerMinute : MsToMinutes(Item.StartTime);
                TBaseRandObj *Slot = Rows[size_t(R)].Position();
                // Fixed lists and blanks are the station's own choice; their songs still count.
                if (dynamic_cast<TRandObj *>(Slot))
                    Slot->EachRefusal(*Songs[size_t(R)], Minute, [&](TRuleKind Kind) {
                        if (RuleJudgedBackwards(Kind) == Backwards)
                            Broken.try_emplace(R, Kind);
                    });
                RecordDraw(*Item.Song, Minute);
            }
        }
    return Broken;
}

void TRandTimer::RecordRowsBut(const std::vector<TPlacedRow> &Rows, int SkipA, int SkipB)
{
    SongHistory.Clear();
    ArtistHistory.Clear();
    for (int R = 0; R < int(Rows.size()); ++R)
        if (R != SkipA && R != SkipB)
            RecordItem(*Rows[size_t(R)].Item());
}

bool TRandTimer::TryInPlace(const std::vector<TPlacedRow> &Rows, int Row, std::unique_ptr<TRandedItem> &Item, int Shift,
                            std::map<int, TRuleKind> &Broken)
{
    const TPlacedRow &Place = Rows[size_t(Row)];
    const auto ShiftLater = [&Place](int Ms) {
        for (int S = Place.Slot + 1; S < Place.Range->SlotCount(); ++S)
            if (TRandedItem *Later = Place.Range->Item(S))
                Later->StartTime += Ms;
    };
    std::unique_ptr<TRandedItem> Old = Place.Range->TakeItem(Place.Slot);
    Item->StartTime = Old->StartTime;
    Item->ItemId = Old->ItemId;
    if (!Place.Next())
        Item->Mixed = Old->Mixed;
    Place.Range->SetItem(Place.Slot, std::move(Item));
    ShiftLater(Shift);
    std::map<int, TRuleKind> After = JudgeFinalStarts(Rows);
    if (Mends(Broken, After, Row)) {
        Broken = std::move(After);
        Place.Range->Dirty = true;
        return true;
    }
    ShiftLater(-Shift);
    Item = Place.Range->TakeItem(Place.Slot);
    Place.Range->SetItem(Place.Slot, std::move(Old));
    return false;
}

bool TRandTimer::TrySwap(const std::vector<TPlacedRow> &Rows, int Row, int Other, std::map<int, TRuleKind> &Broken)
{
    const TPlacedRow &A = Rows[size_t(Row)];
    const TPlacedRow &B = Rows[size_t(Other)];
    const TRandedItem &ItemA = *A.Item();
    const TRandedItem &ItemB = *B.Item();
    if (!HoldsSong(ItemB) || ItemA.Song->SongId == ItemB.Song->SongId ||
        ItemA.Song->SongCategory != ItemB.Song->SongCategory || A.Position()->ExactTime() || B.Position()->ExactTime())
        return false;
    // Each song takes the other's place for exactly the time that place had.
    auto ToA = CopyItem(ItemB);
    auto ToB = CopyItem(ItemA);
    ToA->Song->PlayLength = ToA->Song->FullLength;
    ToB->Song->PlayLength = ToB->Song->FullLength;
    if (!FitToAirTime(*ToA, A.Next(), ItemA.Length, A.Position()->CanBeCut()) ||
        !FitToAirTime(*ToB, B.Next(), ItemB.Length, B.Position()->CanBeCut()))
        return false;
    // Both must pass where they land against the whole rest of the day, as a draw there would.
    RecordRowsBut(Rows, Row, Other);
    RecordDraw(*ToB->Song, MsToMinutes(ItemB.StartTime));
    const auto SongOf = [this](int Id) {
        std::optional<TDBSong> Copy;
        (SongSource ? SongSource : SongsModuleSource())->WithSong(Id, [&Copy](const TDBSong &Song) { Copy = Song; });
        return Copy;
    };
    const std::optional<TDBSong> SongB = SongOf(ItemB.Song->SongId);
    if (!SongB || A.Position()->Refusal(*SongB, MsToMinutes(ItemA.StartTime)))
        return false;
    ForgetDraw(ToB->Song->Serial);
    RecordDraw(*ToA->Song, MsToMinutes(ItemA.StartTime));
    const std::optional<TDBSong> SongA = SongOf(ItemA.Song->SongId);
    if (!SongA || B.Position()->Refusal(*SongA, MsToMinutes(ItemB.StartTime)))
        return false;

    ToA->StartTime = ItemA.StartTime;
    ToB->StartTime = ItemB.StartTime;
    ToA->ItemId = ItemA.ItemId;
    ToB->ItemId = ItemB.ItemId;
    if (!A.Next())
        ToA->Mixed = ItemA.Mixed;
    if (!B.Next())
        ToB->Mixed = ItemB.Mixed;
    std::unique_ptr<TRandedItem> OldA = A.Range->TakeItem(A.Slot);
    std::unique_ptr<TRandedItem> OldB = B.Range->TakeItem(B.Slot);
    A.Range->SetItem(A.Slot, std::move(ToA));
    B.Range->SetItem(B.Slot, std::move(ToB));
    std::map<int, TRuleKind> After = JudgeFinalStarts(Rows);
    if (Mends(Broken, After, Row, Broken.count(Other) ? -1 : Other)) {
        Broken = std::move(After);
        return true;
    }
    A.Range->SetItem(A.Slot, std::move(OldA));
    B.Range->SetItem(B.Slot, std::move(OldB));
    return false;
}

bool TRandTimer::RepairRow(const std::vector<TPlacedRow> &Rows, int Row, std::map<int, TRuleKind> &Broken)
{
    const TPlacedRow &Place = Rows[size_t(Row)];
    auto *Slot = dynamic_cast<TRandObj *>(Place.Position());
    const TRandedItem &Old = *Place.Item();
    if (!Slot)
        return false;

    // Another song of this position that keeps every rule where it plays: one that fills
    // exactly the time the old one had (whole, or cut as the final fit cuts) moves nothing;
    // else one whole song whose difference moves the rest of its range, as long as the range
    // still ends as the fitting allows (no further past its end than the fitting accepts, and
    // no shorter than it was). It must not be on the day already: a song's second play is
    // judged by its gap alone, which could hide a play before the day from the walk that asks.
    const int AirTime = Old.Length;
    const int OldSongId = Old.Song->SongId;
    const quint8 Category = Old.Song->SongCategory;
    const bool CanCut = Slot->CanBeCut();
    TTimerRange &Range = *Place.Range;
    const int Total = Range.TotalLength();
    const int Duration = Range.Duration();
    // A mended rule must not cost the hour its end: the range may end no further from its hour
    // than the fitting left it (the fitting's allowance is spent once, by the fitting).
    const auto ShiftFits = [&](int Shift) {
        const int NewTotal = Total + Shift;
        return std::abs(Shift) <= LengthAllowance(AirTime) && NewTotal <= std::max(Total, Duration) &&
            NewTotal >= std::min(Total, Duration);
    };
    const int Reach = LengthAllowance(AirTime) + std::max({CutFadeMs, Old.Overlap, 0}) + 1000;
    RecordRowsBut(Rows, Row, -1);
    QSet<int> OnTheDay;
    for (const TPlacedRow &Other : Rows)
        OnTheDay.insert(Other.Item()->Song->SongId);
    struct TOffer
    {
        std::unique_ptr<TRandedItem> Item;
        int Shift;
    };
    std::vector<TOffer> Offers;
    Slot->OfferReplacements(MsToMinutes(Old.StartTime), AirTime + std::max(0, Old.Overlap), AirTime - Reach,
                            AirTime + (CanCut ? AirTime / 3 : 0) + Reach, MaxReplacementsTried * 4,
                            [&](std::unique_ptr<TRandedItem> &Item) {
                                if (Item->Song->SongId == OldSongId || OnTheDay.contains(Item->Song->SongId) ||
                                    Item->Song->SongCategory != Category)
                                    return false;
                                if (FitToAirTime(*Item, Place.Next(), AirTime, CanCut)) {
                                    Offers.push_back({std::move(Item), 0});
                                } else {
                                    FitToAirTime(*Item, Place.Next(), -1, false); // leaves the song whole
                                    const int Shift = Item->Length - AirTime;
                                    if (!ShiftFits(Shift))
                                        return false;
                                    Offers.push_back({std::move(Item), Shift});
                                }
                                return int(Offers.size()) >= MaxReplacementsTried;
                            });
    // The ones that move nothing first, then by how little they move.
    std::stable_sort(Offers.begin(), Offers.end(),
                     [](const TOffer &A, const TOffer &B) { return std::abs(A.Shift) < std::abs(B.Shift); });
    for (TOffer &Offer : Offers)
        if (TryInPlace(Rows, Row, Offer.Item, Offer.Shift, Broken))
            return true;

    // A neighbouring position of the same clock item: the two songs change places.
    const int ItemId = Place.Position()->ItemId;
    for (const int Step : {-1, 1}) {
        int Seen = 0;
        for (int Other = Row + Step; Other >= 0 && Other < int(Rows.size()) && Seen < SwapReach; Other += Step) {
            // The same song elsewhere is no neighbour to change places with.
            if (Rows[size_t(Other)].Position()->ItemId != ItemId ||
                !dynamic_cast<TRandObj *>(Rows[size_t(Other)].Position()) ||
                Rows[size_t(Other)].Item()->Song->SongId == OldSongId)
                continue;
            ++Seen;
            if (TrySwap(Rows, Row, Other, Broken))
                return true;
        }
    }
    return false;
}

void TRandTimer::KeepRulesAtFinalStarts()
{
    const std::vector<TPlacedRow> Rows = PlacedRows();
    std::map<int, TRuleKind> Broken = JudgeFinalStarts(Rows);
    for (int Round = 0; Round < MaxRounds && !Broken.empty() && !Cancelled; ++Round) {
        bool Mended = false;
        std::vector<int> Pending;
        for (const auto &Entry : Broken)
            Pending.push_back(Entry.first);
        for (const int Row : Pending) {
            if (!Broken.count(Row))
                continue;
            if (RepairRow(Rows, Row, Broken)) {
                ++RepairedPositions;
                Mended = true;
            }
        }
        if (!Mended)
            break;
    }
    // The history ends as the day stands, for anyone who asks the context afterwards.
    RecordRowsBut(Rows, -1, -1);
    BrokenRules.clear();
    for (const auto &[Row, Kind] : Broken) {
        const TPlacedRow &Place = Rows[size_t(Row)];
        const TRandedItem &Item = *Place.Item();
        BrokenRules.push_back({Item.StartTime, Place.Position()->Name, Item.Song->SongId, Kind});
        LogMessage(u"Losowanie"_s, llWarning,
                   u"Pozycja %1 %2 łamie regułę \"%3\"; nie udało się jej naprawić."_s.arg(
                       TextBeforeDot(MsToHHMMSSmmm(Item.StartTime)), Place.Position()->Name, RuleKindText(Kind)));
    }
}
