/*
 * Judges how the songs of a day follow one another: how close two plays of one album come, how
 * long a run of alike songs grows, and how one song's ending meets the next one's intro. TFlowSong
 * reduces a database song to the ids these checks read, TFlowRuleSet holds the copied rules, and
 * TFlowDay keeps the rows of the day being drawn. During a draw, Record and Forget maintain the
 * rows and Refusal judges a candidate against them; Findings walks a complete list of rows
 * instead. Setup has to run first, since it creates the rows and numbers the slots.
 */
#include "generation/uFlowCheck.h"

#include "core/uTimeUnits.h"
#include "generation/uStatsCache.h"
#include "rules/uArOptions.h"

#include <algorithm>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace {

int KindIndex(TCharKind Kind)
{
    return CharKindNumber(Kind);
}

// "przejście tempa": the rule's kind in the genitive, as a finding names it.
QString TransitionTitle(TCharKind Kind)
{
    switch (Kind) {
    case TCharKind::Type: return u"przejście typu"_s;
    case TCharKind::Atmosphere: return u"przejście nastroju"_s;
    case TCharKind::Tempo: return u"przejście tempa"_s;
    case TCharKind::Vocal: return u"przejście wokalu"_s;
    case TCharKind::Language: return u"przejście języka"_s;
    case TCharKind::Years: break;
    }
    return u"przejście"_s;
}

QString OptionText(TCharKind Kind, int Id)
{
    // An option without a name still shows up in a finding by its id: 12 reads "#12".
    const QString Name = CharOptionName(Kind, Id);
    return Name.isEmpty() ? u"#%1"_s.arg(Id) : Name;
}

QString MinutesText(int Minutes)
{
    return u"%1 min"_s.arg(Minutes);
}

} // namespace

// ---- TFlowSong ------------------------------------------------------------------------------

TFlowSong TFlowSong::From(const TDBSong &Song, bool WithText)
{
    TFlowSong Flow;
    Flow.SongId = Song.Id;
    Flow.AlbumId = Song.Album_Id;
    bool Ok = false;
    // A category that does not parse as a number counts as category 1.
    const int Category = Song.Category.toInt(&Ok);
    Flow.Category = Ok ? Category : 1;
    // The places follow KindIndex, by which Whole reads them back; another order would check one
    // characteristic against another's rules.
    Flow.Options = {Song.Chars.TypeId, Song.Chars.AtmosphereId, Song.Chars.TempoId, Song.Chars.VocalId,
                    Song.Chars.LanguageId};
    Flow.TempoIn = Song.Chars.TempoInId;
    Flow.TempoOut = Song.Chars.TempoOutId;
    if (WithText)
        Flow.Text = Song.Art_Name + u" – "_s + Song.Title;
    return Flow;
}

int TFlowSong::Whole(TCharKind Kind) const
{
    const int Index = KindIndex(Kind);
    // A kind with no place in Options reads as -1, the value an unfilled option has.
    return Index >= 0 && Index < int(Options.size()) ? Options[size_t(Index)] : -1;
}

int TFlowSong::Intro(TCharKind Kind) const
{
    return Kind == TCharKind::Tempo && TempoIn >= 0 ? TempoIn : Whole(Kind);
}

int TFlowSong::Ending(TCharKind Kind) const
{
    return Kind == TCharKind::Tempo && TempoOut >= 0 ? TempoOut : Whole(Kind);
}

QString FlowNeighbourText(const TFlowSong &Song)
{
    return u"'"_s + Song.Text + u"'"_s;
}

// ---- TFlowRuleSet ---------------------------------------------------------------------------

TFlowRuleSet::TFlowRuleSet(const TArFlowRules &Rules, std::array<QList<int>, 5> OptionOrder)
    : FAlbumMinutes(Rules.AlbumMinutes()), FCategoryMinutes(Rules.CategoryAlbumMinutes()),
      FOrder(std::move(OptionOrder))
{
    for (const int Category : Rules.MusicCategories())
        FMusic.insert(Category);
    // Rules whose characteristic FlowCharacteristic rejects are dropped, so Refusals and Findings
    // never meet them. The rest keep their order, which decides the rule BrokenTransition returns
    // first.
    for (int I = 0; I < Rules.Count(); ++I)
        if (FlowCharacteristic(Rules.RuleAt(I).Characteristic))
            FRules.push_back(Rules.RuleAt(I));
}

std::shared_ptr<const TFlowRuleSet> TFlowRuleSet::FromProgram()
{
    if (!ArFlowRules || ArFlowRules->Empty())
        return nullptr;
    std::array<QList<int>, 5> Order;
    // K is both the kind and its place in Order. Without option lists the orders stay empty.
    if (ArOptions)
        for (int K = 0; K < 5; ++K) {
            const TCharOptionList &List = *ArOptions->Options(TCharKind(K));
            for (int I = 0; I < List.Count(); ++I)
                Order[size_t(K)] << List.IdAt(I);
        }
    return std::make_shared<const TFlowRuleSet>(*ArFlowRules, std::move(Order));
}

int TFlowRuleSet::AlbumMinutesFor(int Category) const
{
    return FCategoryMinutes.value(Category, FAlbumMinutes);
}

// Two plays of one album clash while the later one follows closer than its category allows;
// at the very same minute neither is later and the stricter category counts.
bool TFlowRuleSet::AlbumClash(const TFlowRow &A, const TFlowRow &B) const
{
    // A negative id means no album; without this test all songs lacking one would count as the
    // same album.
    if (A.Song.AlbumId < 0 || A.Song.AlbumId != B.Song.AlbumId)
        return false;
    const int Gap = std::abs(A.Minute - B.Minute);
    // With limits of 120 minutes for category 1 and 60 for category 2, plays at 600 and 690 are 90
    // apart: they clash when the later one is category 1 (90 < 120), but not when it is category
    // 2. A gap equal to the limit is allowed.
    const int Limit = A.Minute == B.Minute
        ? std::max(AlbumMinutesFor(A.Song.Category), AlbumMinutesFor(B.Song.Category))
        : AlbumMinutesFor((A.Minute > B.Minute ? A : B).Song.Category);
    return Gap < Limit;
}

int TFlowRuleSet::StepBetween(TCharKind Kind, int Ending, int Intro) const
{
    return TArFlowRule::StepBetween(Ending, Intro, FOrder.at(size_t(KindIndex(Kind))));
}

// Run rules are skipped because a pair of songs cannot show a run's length. The result points into
// FRules, so it must not outlive the rule set.
const TArFlowRule *TFlowRuleSet::BrokenTransition(const TFlowSong &From, const TFlowSong &To) const
{
    for (const TArFlowRule &Rule : FRules) {
        if (Rule.Kind == TFlowRuleKind::Run)
            continue;
        if (Rule.BreaksTransition(From.Ending(Rule.Characteristic), To.Intro(Rule.Characteristic),
                                  FOrder.at(size_t(KindIndex(Rule.Characteristic)))))
            return &Rule;
    }
    return nullptr;
}

std::vector<TRuleKind> TFlowRuleSet::Refusals(const std::vector<TFlowRow> &Rows, int Row, const TFlowSong &Song,
                                              TFlowRowKind Kind, int Minute, TFlowRelax Relax,
                                              const std::vector<int> *AlbumRows, bool FirstOnly) const
{
    std::vector<TRuleKind> Found;
    const int N = int(Rows.size());
    if (Row < 0 || Row >= N || Kind == TFlowRowKind::Unknown)
        return Found;
    // Add returns whether to stop: with FirstOnly the first rule found ends the search, otherwise
    // the remaining groups are checked too.
    const auto Add = [&](TRuleKind Rule) {
        Found.push_back(Rule);
        return FirstOnly;
    };

    // The comparisons rely on the order of TFlowRelax, where each level drops one more group:
    // NoTransitions still checks albums and runs, NoRuns only albums, NoFlowRules nothing.
    if (Relax < TFlowRelax::NoFlowRules && Kind == TFlowRowKind::Music && Song.AlbumId >= 0) {
        const TFlowRow Candidate{Kind, Minute, Song};
        const auto Clashes = [&](int Other) {
            // The row itself is left out because its present song is the one the candidate would
            // replace.
            return Other != Row && Other >= 0 && Other < N && Rows[size_t(Other)].Kind == TFlowRowKind::Music &&
                AlbumClash(Candidate, Rows[size_t(Other)]);
        };
        bool Clash = false;
        if (AlbumRows)
            Clash = std::any_of(AlbumRows->begin(), AlbumRows->end(), Clashes);
        else
            for (int Other = 0; Other < N && !Clash; ++Other)
                Clash = Clashes(Other);
        if (Clash && Add(TRuleKind::AlbumSeparation))
            return Found;
    }

    if (Relax < TFlowRelax::NoRuns)
        for (const TArFlowRule &Rule : FRules) {
            if (Rule.Kind != TFlowRuleKind::Run)
                continue;
            // A song of the run adds itself; a row that is no music joins the runs on either side.
            if (Kind == TFlowRowKind::Music && !Rule.RunMatches(Song.Whole(Rule.Characteristic)))
                continue;
            int Count = Kind == TFlowRowKind::Music ? 1 : 0;
            // Walks outwards from the row, first back, then forward, until something ends the run.
            // With a limit of 3, two matching songs before and one after give 1 + 2 + 1 = 4, so
            // the candidate is refused. Pass rows are stepped over, while an Unknown row or a song
            // that does not match stops that side.
            for (const int Step : {-1, 1})
                for (int Other = Row + Step; Other >= 0 && Other < N; Other += Step) {
                    const TFlowRow &R = Rows[size_t(Other)];
                    if (R.Kind == TFlowRowKind::Pass)
                        continue;
                    if (R.Kind == TFlowRowKind::Unknown || !Rule.RunMatches(R.Song.Whole(Rule.Characteristic)))
                        break;
                    ++Count;
                }
            if (Count > Rule.Limit) {
                if (Add(TRuleKind::FlowRun))
                    return Found;
                // One FlowRun entry is enough, however many run rules are broken.
                break;
            }
        }

    if (Relax < TFlowRelax::NoTransitions && Kind == TFlowRowKind::Music) {
        // Only the rows directly beside this one count, so a Pass or Unknown neighbour means no
        // transition on that side. The candidate is the later song of the first pair and the
        // earlier one of the second.
        const bool Before = Row > 0 && Rows[size_t(Row - 1)].Kind == TFlowRowKind::Music &&
            BrokenTransition(Rows[size_t(Row - 1)].Song, Song);
        const bool After = Row + 1 < N && Rows[size_t(Row + 1)].Kind == TFlowRowKind::Music &&
            BrokenTransition(Song, Rows[size_t(Row + 1)].Song);
        if (Before || After)
            Add(TRuleKind::FlowTransition);
    }
    return Found;
}

// A single forward pass: Albums collects the earlier rows of each album, and Runs holds one
// running count per rule, at the same index as in FRules. Each row is compared only with what came
// before it, which puts a breach at its later row.
std::vector<TFlowFinding> TFlowRuleSet::Findings(const std::vector<TFlowRow> &Rows) const
{
    std::vector<TFlowFinding> Found;
    std::unordered_map<int, std::vector<int>> Albums;
    struct TRun
    {
        int Count = 0;
        int Last = -1;
    };
    std::vector<TRun> Runs(FRules.size());
    for (int Row = 0; Row < int(Rows.size()); ++Row) {
        const TFlowRow &R = Rows[size_t(Row)];
        // Leaves the run counts as they are, so a run continues across a blank or a jingle.
        if (R.Kind == TFlowRowKind::Pass)
            continue;
        if (R.Kind == TFlowRowKind::Unknown) {
            std::fill(Runs.begin(), Runs.end(), TRun{});
            continue;
        }
        if (R.Song.AlbumId >= 0) {
            std::vector<int> &Same = Albums[R.Song.AlbumId];
            // Searching backwards names the nearest earlier row that clashes and then stops, so a
            // row gets at most one album finding.
            for (auto It = Same.rbegin(); It != Same.rend(); ++It)
                if (AlbumClash(R, Rows[size_t(*It)])) {
                    const TFlowRow &Other = Rows[size_t(*It)];
                    TFlowFinding F;
                    F.Row = Row;
                    F.Other = *It;
                    F.Rule = TRuleKind::AlbumSeparation;
                    F.Found = MinutesText(std::abs(R.Minute - Other.Minute));
                    F.Limit = MinutesText(AlbumMinutesFor(R.Song.Category));
                    F.Compare = u"<"_s;
                    F.Detail = u"po "_s + FlowNeighbourText(Other.Song);
                    Found.push_back(F);
                    break;
                }
            Same.push_back(Row);
        }
        for (size_t I = 0; I < FRules.size(); ++I) {
            const TArFlowRule &Rule = FRules[I];
            if (Rule.Kind != TFlowRuleKind::Run)
                continue;
            TRun &Run = Runs[I];
            if (!Rule.RunMatches(R.Song.Whole(Rule.Characteristic))) {
                Run = {};
                continue;
            }
            // Each song past the limit gets its own finding: with a limit of 3, the fourth in a
            // row reports 4 and the fifth 5.
            if (++Run.Count > Rule.Limit) {
                TFlowFinding F;
                F.Row = Row;
                F.Other = Run.Last;
                F.Rule = TRuleKind::FlowRun;
                F.Found = QString::number(Run.Count);
                F.Limit = QString::number(Rule.Limit);
                F.Compare = u">"_s;
                F.Detail = u"z rzędu (%1) po %2"_s.arg(Rule.Name, FlowNeighbourText(Rows[size_t(Run.Last)].Song));
                Found.push_back(F);
            }
            // Set only after the finding is built, so that Other names the previous song of the
            // run and not this one.
            Run.Last = Row;
        }
        if (Row > 0 && Rows[size_t(Row - 1)].Kind == TFlowRowKind::Music) {
            const TFlowSong &Before = Rows[size_t(Row - 1)].Song;
            if (const TArFlowRule *Rule = BrokenTransition(Before, R.Song)) {
                const TCharKind Kind = Rule->Characteristic;
                const int Ending = Before.Ending(Kind);
                const int Intro = R.Song.Intro(Kind);
                TFlowFinding F;
                F.Row = Row;
                F.Other = Row - 1;
                F.Rule = TRuleKind::FlowTransition;
                F.Title = TransitionTitle(Kind);
                F.Detail = OptionText(Kind, Ending) + u" → "_s + OptionText(Kind, Intro);
                // Only a Step rule compares a distance on the option list with a limit, so only it
                // has numbers to show.
                if (Rule->Kind == TFlowRuleKind::Step)
                    F.Detail += u", skok %1 > %2"_s.arg(StepBetween(Kind, Ending, Intro)).arg(Rule->Limit);
                F.Detail += u" po "_s + FlowNeighbourText(Before);
                Found.push_back(F);
            }
        }
    }
    return Found;
}

// ---- TFlowDay -------------------------------------------------------------------------------

TFlowDay::TFlowDay(std::shared_ptr<const TFlowRuleSet> Rules, ISongSourcePtr Songs, TStatsCache *Stats, TDateTime Day)
    : FRules(std::move(Rules)), FSongs(std::move(Songs)), FStats(Stats), FDay(Day)
{}

bool TFlowDay::AlbumPlayedBefore(int Album, TDateTime From) const
{
    if (!FStats || !FSongs)
        return false;
    // Gathering the albums visits the whole library, so it waits for the first question and is
    // done once.
    if (!FAlbumSongs) {
        FAlbumSongs.emplace();
        FSongs->ForEachSong([this](TDBSong &Song) {
            if (Song.Album_Id >= 0)
                (*FAlbumSongs)[Song.Album_Id].push_back(Song.Id);
        });
    }
    // The cached moment does not depend on From, so later calls with another From can reuse it.
    // Zero records that no play was found, which saves asking again.
    const auto Known = FAlbumLastPlay.find(Album);
    if (Known != FAlbumLastPlay.end())
        return Known->second > 0 && Known->second >= From;
    TDateTime Latest = 0;
    const auto Songs = FAlbumSongs->find(Album);
    if (Songs != FAlbumSongs->end()) {
        // The longest separation any category has bounds how far back a play can matter.
        const TDateTime To = FDay - 1.0 / MsPerDay;
        const TDateTime Earliest = FDay - double(MaxAlbumMinutes) / MinutesPerDay;
        for (const int SongId : Songs->second) {
            TDateTime Moment = 0;
            // LastSongPlay yields just the latest play. When that falls within the day or after
            // it, the window before the day is asked separately, and a play found there counts as
            // if it came right before the day began.
            if (FStats->LastSongPlay(SongId, Moment) && Moment <= To && Moment > Latest)
                Latest = Moment;
            else if (Moment > To && FStats->SongPlayedBetween(SongId, Earliest, To))
                Latest = std::max(Latest, To); // played the evening before and again later on
        }
    }
    FAlbumLastPlay.emplace(Album, Latest);
    return Latest > 0 && Latest >= From;
}

void TFlowDay::Setup(const std::vector<std::unique_ptr<TBaseRandObj>> &Slots)
{
    // Everything recorded for earlier slots is dropped. The caches of plays before the day may
    // stay, since FDay does not change during the object's life.
    FRows.assign(Slots.size(), TFlowRow{});
    FFixedPass.assign(Slots.size(), false);
    FRowOfSerial.clear();
    FAlbumRows.clear();
    for (size_t I = 0; I < Slots.size(); ++I) {
        TBaseRandObj &Slot = *Slots[I];
        Slot.DayRow = int(I);
        const bool Category = dynamic_cast<const TRandObj *>(&Slot) != nullptr;
        const bool List = dynamic_cast<const TPlayListObj *>(&Slot) != nullptr;
        // A list's songs decide for themselves; a blank is never music. A broadcast's songs are
        // music like any other: a listener hears them one after the other.
        FFixedPass[I] = (!Category && !List) || (Category && !FRules->IsMusic(Slot.SongCategory));
        FRows[I].Kind = FFixedPass[I] ? TFlowRowKind::Pass : TFlowRowKind::Unknown;
        // Milliseconds to whole minutes, rounded down: 5430000 gives 90, which is 01:30.
        FRows[I].Minute = Slot.StartTime / 60000;
    }
}

TFlowRowKind TFlowDay::KindOf(int Row, int Category) const
{
    return FFixedPass[size_t(Row)] || !FRules->IsMusic(Category) ? TFlowRowKind::Pass : TFlowRowKind::Music;
}

void TFlowDay::Record(const TAllowedSong &Song, int Minute)
{
    const int Row = Song.Row;
    if (Row < 0 || Row >= int(FRows.size()) || Song.SongId < 0)
        return;
    const auto Known = FRowOfSerial.find(Song.Serial);
    // A serial already recorded only takes the new minute; its row and song stay as they are.
    if (Known != FRowOfSerial.end()) {
        FRows[size_t(Known->second)].Minute = Minute;
        return;
    }
    // A row holds one song; one replaced without being forgotten gives way.
    for (auto It = FRowOfSerial.begin(); It != FRowOfSerial.end(); ++It)
        if (It->second == Row) {
            // Forget erases this entry from the map being walked, so the iterator is dead
            // afterwards and the loop has to end here.
            Forget(It->first);
            break;
        }
    TFlowSong Flow;
    // When the song cannot be read, the row stays empty and the serial unrecorded, so a later
    // Forget of it does nothing.
    if (!FSongs || !FSongs->WithSong(Song.SongId, [&Flow](const TDBSong &S) { Flow = TFlowSong::From(S); }))
        return;
    FRows[size_t(Row)] = TFlowRow{KindOf(Row, Flow.Category), Minute, Flow};
    FRowOfSerial.emplace(Song.Serial, Row);
    // Pass rows are indexed as well; Refusals sorts them out by their kind.
    if (Flow.AlbumId >= 0)
        FAlbumRows[Flow.AlbumId].push_back(Row);
}

void TFlowDay::Forget(int Serial)
{
    const auto Known = FRowOfSerial.find(Serial);
    if (Known == FRowOfSerial.end())
        return;
    const int Row = Known->second;
    FRowOfSerial.erase(Known);
    TFlowRow &R = FRows[size_t(Row)];
    // The index entry has to go before the song is cleared, because the album id is read from that
    // song.
    if (R.Song.AlbumId >= 0) {
        std::vector<int> &Same = FAlbumRows[R.Song.AlbumId];
        Same.erase(std::remove(Same.begin(), Same.end(), Row), Same.end());
    }
    R.Song = {};
    // Back to the kind Setup gave the row, so an emptied music row ends runs again.
    R.Kind = FFixedPass[size_t(Row)] ? TFlowRowKind::Pass : TFlowRowKind::Unknown;
}

std::optional<TRuleKind> TFlowDay::Refusal(const TBaseRandObj &Slot, const TDBSong &Song, int Minute) const
{
    const int Row = Slot.DayRow;
    if (Row < 0 || Row >= int(FRows.size()) || Relax == TFlowRelax::NoFlowRules)
        return std::nullopt;
    const TFlowSong Flow = TFlowSong::From(Song, false);
    const auto Album = Flow.AlbumId >= 0 ? FAlbumRows.find(Flow.AlbumId) : FAlbumRows.end();
    // A null index would make Refusals look at every row, so an album with no rows yet passes an
    // empty list instead.
    static const std::vector<int> NoRows;
    const std::vector<TRuleKind> Found = FRules->Refusals(FRows, Row, Flow, KindOf(Row, Flow.Category), Minute, Relax,
                                                          Album != FAlbumRows.end() ? &Album->second : &NoRows, true);
    if (!Found.empty())
        return Found.front();
    // The evening before, for the first draws of the day.
    const int Minutes = FRules->AlbumMinutesFor(Flow.Category);
    // Only a draw earlier than its own separation can reach back before the day. At minute 30 with
    // a limit of 120, the plays from 90 minutes before the day's start onwards matter.
    if (Flow.AlbumId >= 0 && Minute < Minutes && KindOf(Row, Flow.Category) == TFlowRowKind::Music &&
        AlbumPlayedBefore(Flow.AlbumId, FDay + double(Minute - Minutes) / MinutesPerDay))
        return TRuleKind::AlbumSeparation;
    return std::nullopt;
}
