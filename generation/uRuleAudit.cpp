/*
 * Replays a day's playlist against the station's rules and reports each refusal together with the
 * row it clashes with. TRuleAudit ties playlist rows to clock slots, then walks the day twice,
 * judging a song against the draws recorded so far and recording it afterwards; rules on how songs
 * follow one another are checked separately on a flattened list of rows. Plays from before the day
 * come through a history wrapper that cuts off the day itself. Rows have to be set before Check or
 * CandidateRules, and the clock and the rows may be set in either order because both match the
 * slots anew. AuditDay, CheckPlaylist and TPickerRules are the ways in: a stored day, an open
 * playlist, and candidate songs for one line.
 */
#include "generation/uRuleAudit.h"

#include "core/uArError.h"
#include "core/uArUtils.h"
#include "core/uTimeUnits.h"
#include "generation/uDayGeneration.h"
#include "generation/uFlowCheck.h"
#include "generation/uRandTimer.h"
#include "generation/uRuleWindows.h"
#include "playlists/uResultModel.h"
#include "rules/uArDisabledLabels.h"
#include "rules/uArFreqGroups.h"
#include "rules/uArSeparations.h"
#include "rules/uArTimeRanges.h"

#include <QDate>

#include <algorithm>
#include <cmath>
#include <numeric>

using namespace Qt::StringLiterals;

namespace {

// Times are counted in days, so this step turns a midnight into the last millisecond of the day
// before.
constexpr TDateTime OneMs = 1.0 / MsPerDay;

// How far back the station's rules look, in whole days: the plays since then are fetched in a
// few exchanges instead of one question per song. Only a matter of speed: a window reaching
// further back is still answered, by a question of its own.
int LookBackDays()
{
    int Hours = 24;
    if (ArFreqGroups)
        for (int I = 0; I < ArFreqGroups->Count(); ++I) {
            const TArFreqGroup &G = *ArFreqGroups->GroupAt(I);
            Hours = std::max({Hours, G.FPeriod == TArFreqPeriod::Days ? G.Freq * 24 : G.Freq, MaxPeriodHours(G)});
        }
    // Rounds up to whole days and adds one, because a window counted in hours can start in the
    // middle of a day: 36 hours give 2 days, plus one makes 3.
    const int Days = (Hours + 23) / 24 + 1;
    return std::max(Days, ArSeparations ? ArSeparations->BlockDayCount() + 1 : 0);
}

// The server's history as it was before the checked day: an accepted day's own plays, and the
// days after it, are on the server too, and a song must never count against itself.
class TPlaysBefore : public IPlayHistory
{
public:
    TPlaysBefore(IPlayHistoryPtr Inner, TDateTime Day) : FInner(std::move(Inner)), FCut(Day - OneMs) {}

    // A window with nothing before the day gives an empty list, not nullopt, since "no plays" is a
    // valid answer. Clip has already turned a Total request into plain bounds, so the inner
    // history is asked with Total off; otherwise it could reach past the cut.
    std::optional<QList<TDateTime>> PlayMoments(int Id, bool IsArtist, TDateTime From, TDateTime To,
                                                bool Total) override
    {
        if (!Clip(From, To, Total))
            return QList<TDateTime>();
        return FInner->PlayMoments(Id, IsArtist, From, To, false);
    }
    int CountPlays(int Id, bool IsArtist, TDateTime From, TDateTime To, bool Total) override
    {
        return Clip(From, To, Total) ? FInner->CountPlays(Id, IsArtist, From, To, false) : 0;
    }
    // Derived from the clipped moments instead of asking the inner history, whose last play may
    // fall on the checked day or later.
    bool LastPlayDate(int Id, bool IsArtist, TDateTime &Date) override
    {
        const auto Moments = PlayMoments(Id, IsArtist, 0, 0, true);
        if (!Moments || Moments->isEmpty())
            return false;
        Date = *std::max_element(Moments->begin(), Moments->end());
        return true;
    }
    std::optional<std::vector<TPlayStat>> PlayStats(const QList<int> &Ids, bool IsArtist, TDateTime From, TDateTime To,
                                                    bool Total) override
    {
        // One default entry per id keeps the answer lined up with Ids, as callers pair the two by
        // position.
        if (!Clip(From, To, Total))
            return std::vector<TPlayStat>(size_t(Ids.size()));
        return FInner->PlayStats(Ids, IsArtist, From, To, false);
    }
    std::optional<std::vector<QList<TDateTime>>> ManyPlayMoments(const QList<int> &Ids, bool IsArtist, TDateTime From,
                                                                 TDateTime To, bool Total) override
    {
        if (!Clip(From, To, Total))
            return std::vector<QList<TDateTime>>(size_t(Ids.size()));
        return FInner->ManyPlayMoments(Ids, IsArtist, From, To, false);
    }
    std::optional<std::vector<TPlayStat>> PlayedStats(bool IsArtist, TDateTime From, TDateTime To, bool Total) override
    {
        // The newest play of every song ever played serves the draw's weighting, which a rule
        // check never asks about; at station size it is the biggest answer of all.
        if (Total)
            return std::vector<TPlayStat>();
        if (!Clip(From, To, Total))
            return std::vector<TPlayStat>();
        return FInner->PlayedStats(IsArtist, From, To, false);
    }

private:
    // False when nothing of the window lies before the day.
    bool Clip(TDateTime &From, TDateTime &To, bool Total) const
    {
        if (Total) {
            From = 0;
            To = FCut;
        }
        To = std::min(To, FCut);
        return From <= To;
    }

    IPlayHistoryPtr FInner;
    TDateTime FCut;
};

QString MinutesText(int Minutes)
{
    return u"%1 min"_s.arg(Minutes);
}

QString SongText(const TDBSong &Song)
{
    return Song.Art_Name + u" - "_s + Song.Title;
}

} // namespace

// The day's slots, built from the clock the way a generation builds them, and the draw history
// the checks run against.
class TRuleAudit::TContext : public TRandTimer
{
public:
    // When empty, the base class answers for the artist's group and related artists.
    TArtistRule ArtistRuleSource;
    // Rows without a clock position: no conditions, and no separation schedule either, since
    // only a position says whether the schedule applies to it.
    TBlankObj Default;

    TContext()
    {
        OnProcessMessages = nullptr;
        Default.Separation = 1;
        Default.Timer = this;
        Default.Stats = Stats.get();
    }
    bool ArtistRule(int ArtistId, int &FreqGroup, QList<int> &Related) override
    {
        return ArtistRuleSource ? ArtistRuleSource(ArtistId, FreqGroup, Related)
                                : TRandTimer::ArtistRule(ArtistId, FreqGroup, Related);
    }
};

// Joins whichever parts are filled: a finding of "45 min", compare "<" and limit "120 min" reads
// "title: 45 min < 120 min". A detail follows after a space, or after the colon when nothing was
// found to compare.
QString TRuleFinding::Text() const
{
    QString Text = Title.isEmpty() ? RuleKindText(Rule) : Title;
    if (!Found.isEmpty())
        Text += u": "_s + Found + (Limit.isEmpty() ? QString() : u' ' + Compare + u' ' + Limit);
    if (!Detail.isEmpty())
        Text += (Found.isEmpty() ? u": "_s : u" "_s) + Detail;
    return Text;
}

TRuleAudit::TRuleAudit(TDateTime Day, IPlayHistoryPtr History, ISongSourcePtr Songs, IPlaylistLibraryPtr Library)
    : FContext(std::make_unique<TContext>()), FFlow(TFlowRuleSet::FromProgram())
{
    // The day is cut to midnight here because the history cut and the look-back windows are
    // measured from it.
    FContext->Day = std::floor(Day);
    if (Songs)
        FContext->SongSource = std::move(Songs);
    // Before any slot exists: each slot keeps the cache it was built with.
    FContext->Stats = std::make_unique<TStatsCache>(
        std::make_shared<TPlaysBefore>(History ? std::move(History) : SongsModuleHistory(), FContext->Day),
        std::move(Library));
    // Default took its pointer from the cache that has just been replaced, so it must be pointed
    // at the new one or it would refer to a destroyed object.
    FContext->Default.Stats = FContext->Stats.get();
}

TRuleAudit::~TRuleAudit() = default;

TDateTime TRuleAudit::Day() const
{
    return FContext->Day;
}

bool TRuleAudit::SetClock(const TClockPositions &Positions)
{
    FContext->Slots.clear();
    // Conditions are keyed by slot address. New slots may land on old addresses, so keeping the
    // entries could judge a song by another position's conditions.
    FConditions.clear();
    const bool Ok = FContext->BuildSlots(Positions).Ok;
    // Runs even when building failed, since FSlotOf would otherwise hold indexes into the slots
    // just cleared.
    ResolveSlots();
    return Ok;
}

void TRuleAudit::SetArtistRule(TArtistRule Rule)
{
    FContext->ArtistRuleSource = std::move(Rule);
}

void TRuleAudit::LoadPlays()
{
    TStatsCache &Stats = *FContext->Stats;
    const TDateTime Day = FContext->Day;
    // Both ends lie before the checked day. Its own songs enter the checks through Record, not
    // through the stored plays.
    Stats.LoadDays(true, Day - 366, Day - 1);
    Stats.PreloadDatabasePlays(Day - LookBackDays());
}

void TRuleAudit::SetRows(std::vector<TAuditRow> Rows)
{
    FRows = std::move(Rows);
    ResolveSlots();
}

// Each row takes the nearest unclaimed position of its clock item: hand edits move rows and
// add some, but a row keeps the item it was drawn for.
void TRuleAudit::ResolveSlots()
{
    FSlotOf.assign(FRows.size(), -1);
    // The history prepared for a candidate row belongs to the old rows or slots, so it has to be
    // built again.
    FCandidateRow = -1;
    const auto &Slots = FContext->Slots;
    std::vector<bool> Taken(Slots.size(), false);
    std::vector<int> Order(FRows.size());
    std::iota(Order.begin(), Order.end(), 0);
    std::stable_sort(Order.begin(), Order.end(),
                     [this](int A, int B) { return FRows[size_t(A)].Start < FRows[size_t(B)].Start; });
    // Rows claim slots in order of start time and a slot is given out once. With slots of one item
    // at 10:02 and 10:20, rows at 10:00 and 10:05 take them in that order, although 10:02 is
    // nearer to both. On equal distance the earlier slot index stays, and a negative ItemId
    // matches nothing.
    for (int Row : Order) {
        const TAuditRow &R = FRows[size_t(Row)];
        int Best = -1;
        for (int S = 0; S < int(Slots.size()); ++S) {
            if (Taken[size_t(S)] || Slots[size_t(S)]->ItemId != R.ItemId || R.ItemId < 0)
                continue;
            if (Best < 0 ||
                std::abs(Slots[size_t(S)]->StartTime - R.Start) < std::abs(Slots[size_t(Best)]->StartTime - R.Start))
                Best = S;
        }
        if (Best >= 0)
            Taken[size_t(Best)] = true;
        FSlotOf[size_t(Row)] = Best;
    }
}

// Never null: a row without a slot of its own is judged by the default one. Needs ResolveSlots to
// have run for the current rows, as FSlotOf is indexed by row.
const TBaseRandObj *TRuleAudit::SlotOf(int Row) const
{
    const int S = FSlotOf.at(size_t(Row));
    return S < 0 ? &FContext->Default : FContext->Slots.at(size_t(S)).get();
}

bool TRuleAudit::Checked(int Row) const
{
    const TAuditRow &R = FRows.at(size_t(Row));
    if (R.SongId < 0 || R.Blank)
        return false;
    const TBaseRandObj *Slot = SlotOf(Row);
    // Clock positions of other slot types are not judged, though Pass still records their songs,
    // so they count against their neighbours.
    return Slot == &FContext->Default || dynamic_cast<const TRandObj *>(Slot) != nullptr;
}

// The source shows the song only inside the callback, so it is copied out for use afterwards. The
// result is empty when the callback was not called.
std::optional<TDBSong> TRuleAudit::LibrarySong(int SongId) const
{
    std::optional<TDBSong> Copy;
    FContext->SongSource->WithSong(SongId, [&Copy](const TDBSong &Song) { Copy = Song; });
    return Copy;
}

void TRuleAudit::Record(int Row, const TDBSong &Song)
{
    TAllowedSong Draw;
    Draw.SongId = Song.Id;
    Draw.ArtistId = Song.Art_Id;
    FContext->RecordDraw(Draw, MsToMinutes(FRows[size_t(Row)].Start));
    // The serial is read once the draw has been recorded. Describe uses it to get from a conflict
    // back to the playlist row that caused it.
    FRowOfSerial[Draw.Serial] = Row;
}

void TRuleAudit::Judge(int Row, const TDBSong &Song, const TJudged &Each)
{
    auto *Slot = const_cast<TBaseRandObj *>(SlotOf(Row));
    if (const auto *Category = dynamic_cast<const TRandObj *>(Slot)) {
        // MakeCondition runs once per slot and the result is kept, which matters when the picker
        // tries thousands of songs on the same row.
        ISongQueryPtr &Condition = FConditions[Slot];
        if (!Condition)
            Condition = Category->MakeCondition();
        if (!Condition->Matches(Song))
            Each(TRuleKind::Conditions, {});
    }
    TRuleConflict Conflict;
    // Explain points at a local variable, so it must be reset before this method returns. Conflict
    // is emptied after each refusal, so that the details of one rule do not show up under the
    // next.
    FContext->Explain = &Conflict;
    Slot->EachRefusal(Song, MsToMinutes(FRows[size_t(Row)].Start), [&](TRuleKind Kind) {
        Each(Kind, Conflict);
        Conflict = {};
    });
    FContext->Explain = nullptr;
}

// Draws, their serials and the prepared candidate row go together: once the draws are gone,
// CandidateRules must not take its history for ready.
void TRuleAudit::ClearHistory()
{
    FContext->SongHistory.Clear();
    FContext->ArtistHistory.Clear();
    FRowOfSerial.clear();
    FCandidateRow = -1;
}

void TRuleAudit::Pass(bool Backwards, std::vector<TRuleFinding> &Findings)
{
    ClearHistory();
    // Minus one marks rows without a song to play. Starts below zero are raised to 0 so that a
    // real row is not mistaken for one of them.
    std::vector<int> Starts(FRows.size(), -1);
    for (int Row = 0; Row < int(FRows.size()); ++Row)
        if (FRows[size_t(Row)].SongId >= 0 && !FRows[size_t(Row)].Blank)
            Starts[size_t(Row)] = std::max(0, FRows[size_t(Row)].Start);
    for (const int Row : DayJudgeOrder(Starts, Backwards)) {
        const std::optional<TDBSong> Song = LibrarySong(FRows[size_t(Row)].SongId);
        // A song that left the library has nothing the rules could read.
        if (!Song)
            continue;
        // The song is judged before it is recorded, or it would clash with itself. Rows that are
        // not judged are recorded too, because later ones must keep their distance from them.
        if (Checked(Row))
            Judge(Row, *Song, [&](TRuleKind Kind, const TRuleConflict &Conflict) {
                // A rule belongs to one direction only, so the two passes together do not report
                // the same refusal twice.
                if (RuleJudgedBackwards(Kind) == Backwards)
                    Findings.push_back(Describe(Row, *Song, Kind, Conflict));
            });
        Record(Row, *Song);
    }
}

std::vector<TRuleFinding> TRuleAudit::Check()
{
    std::vector<TRuleFinding> Findings;
    Pass(true, Findings);
    Pass(false, Findings);
    AddFlowFindings(Findings);
    // The passes and the flow check add their findings in different orders; this puts them in
    // playlist order, with the findings of one row sorted by rule.
    std::stable_sort(Findings.begin(), Findings.end(), [](const TRuleFinding &A, const TRuleFinding &B) {
        return std::tie(A.Start, A.Row, A.Rule) < std::tie(B.Start, B.Row, B.Rule);
    });
    return Findings;
}

std::vector<TRuleKind> TRuleAudit::CandidateRules(int Row, const TDBSong &Song)
{
    // A row outside the playlist gives an empty list, the same answer as for a song that no rule
    // refuses.
    if (Row < 0 || Row >= int(FRows.size()))
        return {};
    // The history holds all other songs of the day, later ones included, and leaves out the row's
    // own song, which the candidate would replace. It is kept while the same row is asked about;
    // the candidate itself is judged but never recorded, so one trial does not affect the next.
    if (FCandidateRow != Row) {
        ClearHistory();
        for (int Other = 0; Other < int(FRows.size()); ++Other)
            if (Other != Row && FRows[size_t(Other)].SongId >= 0 && !FRows[size_t(Other)].Blank)
                if (const std::optional<TDBSong> OtherSong = LibrarySong(FRows[size_t(Other)].SongId))
                    Record(Other, *OtherSong);
        FCandidateRow = Row;
        FCandidateFlow.clear();
        FCandidateFlowAt = -1;
    }
    std::vector<TRuleKind> Kinds;
    Judge(Row, Song, [&Kinds](TRuleKind Kind, const TRuleConflict &) { Kinds.push_back(Kind); });
    if (FFlow && !FRows[size_t(Row)].Blank) {
        // Set up once per row: the picker asks about thousands of songs for one row.
        if (FCandidateFlowAt < 0 || FCandidateFlow.empty()) {
            std::vector<int> Order;
            FCandidateFlow = FlowRows(Order, Row);
            // The position in the flow list can differ from the row number, because FlowRows sorts
            // by start and inserts rows for gaps.
            FCandidateFlowAt = int(std::find(Order.begin(), Order.end(), Row) - Order.begin());
        }
        const std::vector<TFlowRow> &Rows = FCandidateFlow;
        const int At = FCandidateFlowAt;
        const TFlowSong Flow = TFlowSong::From(Song, false);
        const TFlowRowKind Kind = FFlow->IsMusic(Flow.Category) ? TFlowRowKind::Music : TFlowRowKind::Pass;
        for (const TRuleKind Rule : FFlow->Refusals(Rows, At, Flow, Kind, MsToMinutes(FRows[size_t(Row)].Start)))
            Kinds.push_back(Rule);
    }
    return Kinds;
}

// Order runs parallel to the result and gives the playlist row of each entry, or -1 for an
// inserted gap. The row named by Without keeps its place but gets no song, so a candidate can be
// tried there.
std::vector<TFlowRow> TRuleAudit::FlowRows(std::vector<int> &Order, int Without) const
{
    // Something played between two songs when the later one starts this long after the earlier
    // one's end: an accepted day's plays hold its songs only, not its news or adverts.
    constexpr int GapMs = 10000;
    std::vector<int> ByStart(FRows.size());
    std::iota(ByStart.begin(), ByStart.end(), 0);
    std::stable_sort(ByStart.begin(), ByStart.end(),
                     [this](int A, int B) { return FRows[size_t(A)].Start < FRows[size_t(B)].Start; });
    Order.clear();
    std::vector<TFlowRow> Rows;
    Rows.reserve(ByStart.size());
    int PreviousEnd = -1;
    for (const int Row : ByStart) {
        const TAuditRow &R = FRows[size_t(Row)];
        TFlowRow Flow;
        Flow.Minute = MsToMinutes(R.Start);
        int Length = 0;
        if (R.Blank) {
            Flow.Kind = TFlowRowKind::Pass;
        } else if (R.SongId >= 0 && Row != Without) {
            FContext->SongSource->WithSong(R.SongId, [&](const TDBSong &Song) {
                Flow.Song = TFlowSong::From(Song);
                Length = EffectiveSongLength(Song);
            });
            // A song that left the library says nothing about how it sounds.
            if (Flow.Song.SongId >= 0)
                Flow.Kind = FFlow->IsMusic(Flow.Song.Category) ? TFlowRowKind::Music : TFlowRowKind::Pass;
        }
        // A song starting at 0 and lasting 180000 ms allows the next start up to 190000. A start
        // at 200000 puts a Pass row between them, so the two songs do not count as adjacent.
        if (PreviousEnd >= 0 && R.Start > PreviousEnd + GapMs) {
            Order.push_back(-1);
            Rows.push_back(TFlowRow{TFlowRowKind::Pass, MsToMinutes(PreviousEnd), {}});
        }
        // Gaps are measured after music only; -1 switches the test off for the next row.
        PreviousEnd = Flow.Kind == TFlowRowKind::Music ? R.Start + Length : -1;
        Order.push_back(Row);
        Rows.push_back(std::move(Flow));
    }
    return Rows;
}

void TRuleAudit::AddFlowFindings(std::vector<TRuleFinding> &Findings) const
{
    if (!FFlow)
        return;
    std::vector<int> Order;
    const std::vector<TFlowRow> Rows = FlowRows(Order);
    for (const TFlowFinding &Flow : FFlow->Findings(Rows)) {
        // Flow positions are translated back through Order: two songs with a gap between them give
        // 0, -1, 1, so flow entry 2 is playlist row 1.
        const int Row = Order[size_t(Flow.Row)];
        TRuleFinding F;
        F.Row = Row;
        F.Start = FRows[size_t(Row)].Start;
        F.SongId = FRows[size_t(Row)].SongId;
        F.Song = FRows[size_t(Row)].Song.isEmpty() ? Rows[size_t(Flow.Row)].Song.Text : FRows[size_t(Row)].Song;
        F.Rule = Flow.Rule;
        F.Title = Flow.Title;
        F.Found = Flow.Found;
        F.Limit = Flow.Limit;
        F.Compare = Flow.Compare;
        F.Detail = Flow.Detail;
        if (Flow.Other >= 0) {
            F.OtherRow = Order[size_t(Flow.Other)];
            F.OtherStart = FRows[size_t(F.OtherRow)].Start;
        }
        Findings.push_back(F);
    }
}

TRuleFinding TRuleAudit::Describe(int Row, const TDBSong &Song, TRuleKind Rule, const TRuleConflict &Conflict) const
{
    const TAuditRow &R = FRows[size_t(Row)];
    TRuleFinding F;
    F.Row = Row;
    F.Start = R.Start;
    F.SongId = R.SongId;
    F.Song = R.Song.isEmpty() ? SongText(Song) : R.Song;
    F.Rule = Rule;
    // Only draws of this playlist have a serial here. When the refusal comes from elsewhere, no
    // other row is named.
    const auto Other = FRowOfSerial.find(Conflict.Serial);
    if (Other != FRowOfSerial.end()) {
        F.OtherRow = Other->second;
        F.OtherStart = FRows[size_t(F.OtherRow)].Start;
    }
    const int Minute = MsToMinutes(R.Start);
    const TArFreqGroup *SongGroup = ArFreqGroups ? ArFreqGroups->SongGroup(Song.Freq_Rest) : nullptr;
    const TArFreqGroup *ArtistGroup = nullptr;
    int ArtistGroupId = -1;
    QList<int> Related;
    if (ArFreqGroups && FContext->ArtistRule(Song.Art_Id, ArtistGroupId, Related))
        ArtistGroup = ArFreqGroups->ArtistGroup(ArtistGroupId);
    // Only an artist separation is explained by the artist's group at this point; the frequency
    // and maximum cases below choose again for themselves.
    const TArFreqGroup *Group = Rule == TRuleKind::ArtistSeparation ? ArtistGroup : SongGroup;

    switch (Rule) {
    case TRuleKind::Conditions: F.Detail = u"pozycja \"%1\""_s.arg(SlotOf(Row)->Name); break;
    case TRuleKind::Label:
        if (ArDisabledLabels)
            for (int I = 0; I < ArDisabledLabels->Count(); ++I)
                if (const int Id = ArDisabledLabels->LabelIdAt(I);
                    Id >= 0 && (Id == Song.Label1_Id || Id == Song.Label2_Id))
                    F.Detail += (F.Detail.isEmpty() ? QString() : u", "_s) + ArDisabledLabels->NameAt(I);
        break;
    case TRuleKind::TimeRestriction:
        // An id of -1 means no range is set. When several ranges block the minute, the last one is
        // named.
        if (ArTimeRanges)
            for (int Id : {Song.Time_Rest, Song.Time_Rest2, Song.Time_Rest3})
                if (const TArTimeRange *Range = Id == -1 ? nullptr : ArTimeRanges->FindById(Id);
                    Range && !Range->IsFree(Minute, DecodeDate(FContext->Day)))
                    F.Detail = Range->Name;
        break;
    case TRuleKind::TitleSeparation:
    case TRuleKind::ArtistSeparation:
        // With the other play at 10:00, this one at 10:45 and a Freq of 2 hours, the finding reads
        // 45 min < 120 min. For a group counted in days the minutes would say nothing, so the text
        // only tells that the play repeats within the day.
        if (Group && F.OtherRow >= 0 && Group->FPeriod == TArFreqPeriod::Hours) {
            F.Found = MinutesText(std::abs(MsToMinutes(F.OtherStart) - Minute));
            F.Limit = MinutesText(60 * Group->Freq);
            F.Compare = u"<"_s;
        } else if (F.OtherRow >= 0) {
            F.Detail = u"ponownie tego samego dnia"_s;
        }
        break;
    case TRuleKind::FrequencyGroup:
        // The song's group decides first; a song that passes it fell to its artist's.
        Group = SongGroup && SongGroup->Freq != -1 ? SongGroup : ArtistGroup;
        if (Group)
            F.Detail = u"grano w ciągu %1 %2 przed tą emisją"_s.arg(Group->Freq)
                           .arg(Group->FPeriod == TArFreqPeriod::Hours ? u"godz."_s : u"dni"_s);
        break;
    case TRuleKind::MaximumPlays:
        // A Max of -1 sets no limit, so the artist's group is taken as the one that refused. The
        // play being judged is added to the count: 3 others against a maximum of 3 read 4 > 3.
        Group = SongGroup && SongGroup->Max != -1 ? SongGroup : ArtistGroup;
        F.Found = QString::number(Conflict.Count + 1);
        if (Group) {
            F.Limit = QString::number(Group->Max);
            F.Compare = u">"_s;
            F.Detail = u"w ciągu ±%1 godz."_s.arg(MaxPeriodHours(*Group));
        }
        break;
    case TRuleKind::SameTimeSeparation:
        if (ArSeparations)
            F.Detail = u"grano o tej porze (±%1 godz.) w ostatnich %2 dniach"_s.arg(ArSeparations->Hours())
                           .arg(ArSeparations->BlockDayCount());
        break;
    // The flow kinds get their details in AddFlowFindings; the other two have nothing to add to
    // the rule's name.
    case TRuleKind::Length:
    case TRuleKind::AlbumSeparation:
    case TRuleKind::FlowRun:
    case TRuleKind::FlowTransition: break;
    }
    return F;
}

// Makes exactly one row per line in the same order, so a playlist line number can serve as a row
// number, as TPickerRules does. Empty lines get song id -1, which keeps them out of the judging.
std::vector<TAuditRow> AuditRows(const TResultModel &Playlist)
{
    std::vector<TAuditRow> Rows;
    Rows.reserve(size_t(Playlist.LineCount()));
    for (int Line = 0; Line < Playlist.LineCount(); ++Line) {
        const TResultSongData &Data = *Playlist.Line(Line);
        TAuditRow Row;
        Row.Start = Data.Hour;
        Row.SongId = Data.Empty ? -1 : Data.Song_Id;
        Row.ItemId = Data.CatId;
        Row.Blank = Data.Blank;
        if (!Data.Blank)
            Row.Song = Data.ArtName + u" - "_s + Data.Title;
        Rows.push_back(Row);
    }
    return Rows;
}

// Nullopt means the history could not be read, while an empty list means nothing was played. Two
// questions are asked: which songs were played that day, then when each of them was.
std::optional<std::vector<TAuditRow>> AcceptedDayRows(TDateTime Day, IPlayHistory &History, ISongSource &Songs)
{
    const TDateTime From = std::floor(Day);
    const TDateTime To = From + 1 - OneMs;
    std::vector<TAuditRow> Rows;
    const auto Played = History.PlayedStats(false, From, To, false);
    if (!Played)
        return std::nullopt;
    if (Played->empty())
        return Rows;
    QList<int> Ids;
    for (const TPlayStat &Stat : *Played)
        Ids.append(Stat.Id);
    const auto Moments = History.ManyPlayMoments(Ids, false, From, To, false);
    // Moments are paired with ids by position, so a list of another length cannot be used and
    // counts as a failed read.
    if (!Moments || Moments->size() != size_t(Ids.size()))
        return std::nullopt;
    for (qsizetype I = 0; I < Ids.size(); ++I) {
        QString Text;
        Songs.WithSong(Ids.at(I), [&Text](const TDBSong &Song) { Text = SongText(Song); });
        for (const TDateTime Moment : (*Moments)[size_t(I)]) {
            TAuditRow Row;
            // Rounded, because a fraction of a day is rarely exact in floating point and cutting
            // it off could lose a millisecond. A play at 06:00 is 0.25 of a day, or 21600000.
            Row.Start = int(std::lround((Moment - From) * MsPerDay));
            Row.SongId = Ids.at(I);
            Row.Song = Text;
            Rows.push_back(Row);
        }
    }
    std::stable_sort(Rows.begin(), Rows.end(),
                     [](const TAuditRow &A, const TAuditRow &B) { return A.Start < B.Start; });
    return Rows;
}

TDayAudit AuditDay(TDateTime Date, IPlayHistoryPtr History, ISongSourcePtr Songs)
{
    const TDateTime Day = std::floor(Date);
    // Filled in before the audit is created, because the same history and song source are also
    // used below to read the day's rows.
    if (!History)
        History = SongsModuleHistory();
    if (!Songs)
        Songs = SongsModuleSource();
    TDayAudit Result;
    TRuleAudit Audit(Day, History, Songs);
    // The history file is looked for first, so an accepted day is judged by its stored plays even
    // when a current file exists as well.
    if (!ExistingDayFileName(TDayFileKind::History, Day).isEmpty()) {
        Result.Accepted = true;
        // Reads the plain history, not the audit's wrapped one, which hides the very day asked
        // for. No clock is set on this path, so the rows are judged by the default slot, without
        // position conditions.
        auto Rows = AcceptedDayRows(Day, *History, *Songs);
        if (!Rows) {
            Result.Error =
                u"Nie można odczytać odtworzeń dnia %1 z bazy danych."_s.arg(DecodeDate(Day).toString(u"yyyy-MM-dd"_s));
            return Result;
        }
        Result.Rows = std::move(*Rows);
    } else if (const QString File = ExistingDayFileName(TDayFileKind::Current, Day); !File.isEmpty()) {
        TResultModel Playlist;
        try {
            if (!Playlist.LoadCurrentFile(File)) {
                Result.Error = u"Nie można odczytać pliku \"%1\"."_s.arg(File);
                return Result;
            }
        } catch (const EArError &E) {
            Result.Error = u"Nie można odczytać pliku \"%1\". (%2)"_s.arg(File, E.Message());
            return Result;
        }
        Result.Rows = AuditRows(Playlist);
        // The clock the day was generated from, found the way the generation finds it.
        TClockModel Clock;
        QString ClockError;
        // A missing clock does not stop the audit: without slots, rows fall back to the default
        // one and are still checked against the remaining rules.
        if (TDayGeneration::LoadClock(Clock, Day, {}, ClockError))
            Audit.SetClock(Clock.Positions());
    } else {
        Result.Error = u"Brak play listy na dzień %1."_s.arg(DecodeDate(Day).toString(u"yyyy-MM-dd"_s));
        return Result;
    }
    Audit.SetRows(Result.Rows);
    Audit.LoadPlays();
    Result.Findings = Audit.Check();
    // Set only once the checks have run, so each early return above leaves a result with an error
    // text and without Ok.
    Result.Ok = true;
    return Result;
}

namespace {

// The playlist as the window holds it (edits not saved yet included), with the day's clock
// found the way the generation finds it, and the plays before the day.
std::unique_ptr<TRuleAudit> PlaylistAudit(const TResultModel &Playlist, TDateTime Day, IPlayHistoryPtr History,
                                          ISongSourcePtr Songs)
{
    auto Audit = std::make_unique<TRuleAudit>(Day, std::move(History), std::move(Songs));
    TClockModel Clock;
    QString ClockError;
    if (TDayGeneration::LoadClock(Clock, std::floor(Day), {}, ClockError))
        Audit->SetClock(Clock.Positions());
    // The rows are copied out of the playlist, so later edits in the window do not reach this
    // audit.
    Audit->SetRows(AuditRows(Playlist));
    Audit->LoadPlays();
    return Audit;
}

} // namespace

std::vector<TRuleFinding> CheckPlaylist(const TResultModel &Playlist, TDateTime Day, IPlayHistoryPtr History,
                                        ISongSourcePtr Songs)
{
    return PlaylistAudit(Playlist, Day, std::move(History), std::move(Songs))->Check();
}

TPickerRules::TPickerRules(const TResultModel &Playlist, int Line, IPlayHistoryPtr History, ISongSourcePtr Songs)
    : TPickerRules(PlaylistAudit(Playlist, Playlist.Day(), std::move(History), std::move(Songs)), Line)
{}

TPickerRules::TPickerRules(std::unique_ptr<TRuleAudit> Audit, int Row) : FAudit(std::move(Audit)), FRow(Row)
{}

TPickerRules::~TPickerRules() = default;

// The answer is kept per song id, so sorting and showing the same list judges each song once. It
// holds for the playlist as it was when the picker was created.
const std::vector<TRuleKind> &TPickerRules::Rules(const TDBSong &Song)
{
    const auto Known = FKnown.find(Song.Id);
    if (Known != FKnown.end())
        return Known->second;
    return FKnown.emplace(Song.Id, FAudit->CandidateRules(FRow, Song)).first->second;
}

QString TPickerRules::Text(const TDBSong &Song)
{
    QStringList Names;
    for (const TRuleKind Rule : Rules(Song))
        Names << RuleKindText(Rule);
    return Names.join(u", "_s);
}

// Returns indexes, not songs: those no rule refuses come first, and both groups keep their order.
// With songs 0 and 2 refused out of four, the result is 1, 3, 0, 2. A null entry counts as not
// refused.
std::vector<int> TPickerRules::Order(const std::vector<const TDBSong *> &Songs)
{
    std::vector<int> Order(Songs.size());
    std::iota(Order.begin(), Order.end(), 0);
    std::stable_partition(Order.begin(), Order.end(),
                          [&](int I) { return !Songs[size_t(I)] || Rules(*Songs[size_t(I)]).empty(); });
    return Order;
}

// Empty when the finding names no other row, as when the clash lies outside this playlist.
QString OtherPlayText(const TRuleFinding &Finding, const std::vector<TAuditRow> &Rows)
{
    if (Finding.OtherRow < 0 || Finding.OtherRow >= int(Rows.size()))
        return {};
    return MsToHHMMSSmmm(Finding.OtherStart) + u' ' + Rows[size_t(Finding.OtherRow)].Song;
}

int HistoryLineOfPlay(const QList<TDayHistoryView::TLine> &Lines, const TAuditRow &Play)
{
    constexpr int Minute = 60000;
    int Best = -1;
    // Starts at one minute and is compared strictly, so a line with the same song exactly 60000 ms
    // away is not accepted. Of two equally near lines the first one wins.
    int BestGap = Minute;
    for (int I = 0; I < int(Lines.size()); ++I) {
        const TDayHistoryView::TLine &Line = Lines.at(I);
        if (Line.Blank || Line.Artist + u" - "_s + Line.Title != Play.Song)
            continue;
        const int Gap = std::abs(TimeTextToMs(Line.Hour) - Play.Start);
        if (Gap < BestGap) {
            Best = I;
            BestGap = Gap;
        }
    }
    return Best;
}

// The same item can stand empty several times a day, so the report nearest in time is taken. The
// pointer leads into Reports and is valid only as long as that list; null means no report names
// the item.
const TEmptyPositionReport *EmptyLineReport(const TResultSongData &Line,
                                            const std::vector<TEmptyPositionReport> &Reports)
{
    const TEmptyPositionReport *Best = nullptr;
    for (const TEmptyPositionReport &R : Reports)
        if (R.Item == Line.CategoryName && (!Best || std::abs(R.Start - Line.Hour) < std::abs(Best->Start - Line.Hour)))
            Best = &R;
    return Best;
}

QString EmptyLineTip(const TEmptyPositionReport &Report)
{
    // May be empty, in which case the tip ends after the number of candidates, without a trailing
    // semicolon.
    const QString Rules = RefusalSummary(Report);
    return u"Nie znaleziono utworu: kandydaci %1"_s.arg(Report.Candidates) +
        (Rules.isEmpty() ? QString() : u"; "_s + Rules);
}
