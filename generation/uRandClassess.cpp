/*
 * Decides whether a song may take a slot of the day, keeps the draws those decisions look back on,
 * and fills the fixed-list and blank slots. A list slot picks the next song of its list, puts it
 * in its query and passes it to TryCandidate, which runs the rule tests and builds the accepted
 * song with its lengths. The tests read the day, the histories and the flow rules from the context
 * behind Timer, and older plays from Stats. TryCandidate does not record what it accepts: a draw
 * counts for later tests only after RecordDraw, until ForgetDraw takes it out. A list must go
 * through Build before its slots can draw.
 */
#include "generation/uRandClassess.h"

#include "core/uAppConfig.h"
#include "core/uTimeUnits.h"
#include "db/uArtistAliasesManager.h"
#include "db/uDBSongsModule.h"
#include "generation/uRuleWindows.h"
#include "generation/uFlowCheck.h"
#include "generation/uStatsCache.h"
#include "rules/uArDisabledLabels.h"
#include "rules/uArFreqGroups.h"
#include "rules/uArOptions.h"
#include "rules/uArSeparations.h"
#include "rules/uArTimeRanges.h"

#include <algorithm>

using namespace Qt::StringLiterals;

int RandDrawCounter = 0;

namespace {

// Counts the draws of Key inside the window. With Explain set, each counted draw overwrites the
// one before, so the last one met is the one reported; with none counted Explain stays as it was.
int DrawsAround(const TRandedHistoryList &History, int Key, const TMaximumWindow &Window, TRuleConflict *Explain)
{
    int N = 0;
    History.AnyDraw(Key, [&](const TRandHistoryItem &Item) {
        if (Window.CountsDraw(Item.Minute)) {
            ++N;
            if (Explain) {
                Explain->Serial = Item.Serial;
                Explain->Minute = Item.Minute;
            }
        }
        // False keeps AnyDraw walking, so that every draw is seen rather than the first match.
        return false;
    });
    return N;
}

// Keeps the draw a rule met for a check that explains its findings; true, as the draw met it.
bool NoteConflict(TRuleConflict *Explain, const TRandHistoryItem &Item)
{
    if (Explain) {
        Explain->Minute = Item.Minute;
        Explain->Serial = Item.Serial;
    }
    return true;
}

} // namespace

// ---- TRandContext ------------------------------------------------------------------------

TRandContext::TRandContext() : FreeDays(MarginDays), SongSource(SongsModuleSource())
{}

// The distribution includes both its ends, hence Bound - 1: a Bound of 5 gives 0 to 4.
int TRandContext::RandomIndex(int Bound)
{
    // Nothing to choose from: the answer is 0 without using up a random number. It also keeps the
    // distribution from being built with its upper end below the lower one, which is undefined for
    // a Bound of 0.
    if (Bound <= 1)
        return 0;
    return std::uniform_int_distribution<int>(0, Bound - 1)(Random);
}

// The song and artist histories and the flow rules must hold the same draws, since the tests read
// each of them separately; a draw entered in one alone would be seen by some rules and missed by
// others.
void TRandContext::RecordDraw(const TAllowedSong &Song, int Minute)
{
    SongHistory.Add(Song, Minute);
    ArtistHistory.Add(Song, Minute);
    if (Flow)
        Flow->Record(Song, Minute);
}

// The counterpart of RecordDraw: one serial takes the draw out of every place it was entered.
void TRandContext::ForgetDraw(int Serial)
{
    SongHistory.Remove(Serial);
    ArtistHistory.Remove(Serial);
    if (Flow)
        Flow->Forget(Serial);
}

// When is left untouched if the song has no draw, so the caller must look at the result first.
bool TRandContext::DrawnLastPlay(int SongId, TDateTime &When) const
{
    int Minute = 0;
    if (!SongHistory.LatestMinute(SongId, Minute))
        return false;
    When = AtDayMinute(Day, Minute);
    return true;
}

// Related is emptied before anything can fail, so a false result never leaves the ids of an
// earlier artist in it.
bool TRandContext::ArtistRule(int ArtistId, int &FreqGroup, QList<int> &Related)
{
    Related.clear();
    int Alias1 = -1;
    int Alias2 = -1;
    if (!SongsModule || !SongsModule->ArtistFreqGroup(ArtistId, FreqGroup))
        return false;
    SongsModule->ArtistAliasIds(ArtistId, Alias1, Alias2);
    if (ArtistAliases)
        Related = ArtistAliases->GetAliases(ArtistId);
    // The two alias fields may repeat what the alias list already gave. Each id is kept once,
    // because the maximum test adds up the draws of every id; -1 stands for no alias.
    for (int Alias : {Alias1, Alias2})
        if (Alias != -1 && !Related.contains(Alias))
            Related.append(Alias);
    // An artist listed as its own alias must not count its draws twice.
    Related.removeAll(ArtistId);
    return true;
}

// ---- TBaseRandObj ------------------------------------------------------------------------

TBaseRandObj::TBaseRandObj() = default;
TBaseRandObj::~TBaseRandObj() = default;

void TBaseRandObj::SetExactTime(bool Value)
{
    // Setting the same value again keeps the condition already built.
    if (FExactTime == Value)
        return;
    FExactTime = Value;
    Condition.reset();
}

// These three defaults answer like a search that found nothing, so the driver can ask any slot;
// list and blank slots here do not override them.
std::unique_ptr<TRandedItem> TBaseRandObj::DrawShorter(int, int, bool, int)
{
    return nullptr;
}
std::unique_ptr<TRandedItem> TBaseRandObj::DrawLonger(int, int, bool, int)
{
    return nullptr;
}
std::unique_ptr<TRandedItem> TBaseRandObj::DrawNearLength(int, int, bool)
{
    return nullptr;
}

// A query already set is kept, which matters for slots that share one; a slot without a context
// falls back to the program's own library.
void TBaseRandObj::EnsureQuery()
{
    if (!Query)
        Query = std::make_shared<TDBSongQuery>(Timer ? Timer->SongSource : SongsModuleSource());
}

// Needs the general option and song category 1; a high-priority slot needs the separate
// high-priority option as well.
bool TBaseRandObj::CategoryCanBeCut() const
{
    if (!ArOptions || !ArOptions->GetCanCut() || SongCategory != 1)
        return false;
    return !HighPriority || ArOptions->GetCutHPrior();
}

QString RuleKindText(TRuleKind Kind)
{
    switch (Kind) {
    case TRuleKind::Conditions: return u"warunki kategorii"_s;
    case TRuleKind::Label: return u"blokada etykiety"_s;
    case TRuleKind::TimeRestriction: return u"blokada czasowa"_s;
    case TRuleKind::TitleSeparation: return u"separacja tytułu"_s;
    case TRuleKind::ArtistSeparation: return u"separacja wykonawcy"_s;
    case TRuleKind::FrequencyGroup: return u"grupa częstotliwości"_s;
    case TRuleKind::MaximumPlays: return u"maksymalna liczba emisji"_s;
    case TRuleKind::SameTimeSeparation: return u"separacja o tej samej porze"_s;
    case TRuleKind::Length: return u"długość"_s;
    case TRuleKind::AlbumSeparation: return u"separacja albumu"_s;
    case TRuleKind::FlowRun: return u"seria"_s;
    case TRuleKind::FlowTransition: return u"przejście"_s;
    }
    // Reached only by a value outside the enumeration, which gets an empty text.
    return {};
}

// The rule's number is the index of its counter. Two songs refused for Label and one for Length
// give 2 at index 1 and 1 at index 8, the others staying 0.
std::array<int, RuleKindCount> TWhyNotCounts::Counts() const
{
    std::array<int, RuleKindCount> Result{};
    for (const auto &Entry : Refused)
        ++Result[size_t(Entry.second)];
    return Result;
}

std::unique_ptr<TAllowedSong> TBaseRandObj::TryCandidate(int SongId, int Minute, bool SubtractMix)
{
    // Called before each candidate, so a long search leaves the window responsive even when every
    // song is refused.
    if (Timer && Timer->OnProcessMessages)
        Timer->OnProcessMessages();
    EnsureQuery();
    TDBSong *Song = nullptr;
    // The slot's query holds the songs that meet its conditions, so a song not found there is
    // refused for Conditions before any rule is tested.
    if (!Query->Find(SongId, Song) || !Song) {
        NoteRefusal(SongId, TRuleKind::Conditions);
        return nullptr;
    }
    if (const std::optional<TRuleKind> Kind = Refusal(*Song, Minute)) {
        NoteRefusal(SongId, *Kind);
        return nullptr;
    }
    // Apart from the other rules: they judge a song by its time, these by its neighbours, which
    // a day check reads from the rows rather than from a draw history.
    if (Timer && Timer->Flow)
        if (const std::optional<TRuleKind> Kind = Timer->Flow->Refusal(*this, *Song, Minute)) {
            NoteRefusal(SongId, *Kind);
            return nullptr;
        }

    auto Allowed = std::make_unique<TAllowedSong>();
    const TDBSongCues &Cues = Song->Cues;
    // The whole recording is the starting value; the marks replace it only if both are set and
    // enclose a stretch shorter than the recording. Marks at 5000 and 185000 in a song of 200000
    // give a FullLength of 180000, and with a Mix of 4000 and SubtractMix a PlayLength of 176000,
    // before Normalize.
    Allowed->FullLength = Song->Song_Time;
    // Marks that leave nothing to play are ignored like missing ones.
    if (Cues.NBegin != -1 && Cues.NEnd != -1 && Cues.NEnd - Cues.NBegin > 0 &&
        Cues.NEnd - Cues.NBegin < Song->Song_Time)
        Allowed->FullLength = Cues.NEnd - Cues.NBegin;
    // A negative mix counts as none; subtracting it would make the song longer.
    Allowed->Mix = std::max(0, Cues.Mix);
    Allowed->PlayLength = SubtractMix ? Allowed->FullLength - Allowed->Mix : Allowed->FullLength;
    bool Ok = false;
    const int Category = Song->Category.toInt(&Ok);
    // A category that is not a number is taken as 1.
    Allowed->SongCategory = quint8(Ok ? Category : 1);
    Allowed->SongId = Song->Id;
    Allowed->ArtistId = Song->Art_Id;
    Allowed->Row = DayRow;
    Allowed->Normalize();
    return Allowed;
}

void TBaseRandObj::NoteRefusal(int SongId, TRuleKind Kind) const
{
    if (Timer && Timer->WhyNot)
        Timer->WhyNot->Note(SongId, Kind);
}

// The tests in the order a draw runs them; Found returns true to stop at that refusal.
template <class F>
void TBaseRandObj::ForEachRefusal(const TDBSong &Song, int Minute, F &&Found)
{
    // IgnoreRestrictions lifts the label, time and frequency tests only; the same-time separation
    // below and the flow rules in TryCandidate still apply.
    if (!IgnoreRestrictions) {
        if (ArDisabledLabels && ArDisabledLabels->IsDisabled(Song.Label1_Id, Song.Label2_Id) && Found(TRuleKind::Label))
            return;
        if (!TimeRestrictionsFree(Song, Minute) && Found(TRuleKind::TimeRestriction))
            return;
        if (const std::optional<TRuleKind> Kind = SongFrequencyRefusal(Song, Minute); Kind && Found(*Kind))
            return;
        if (const std::optional<TRuleKind> Kind = ArtistFrequencyRefusal(Song.Art_Id, Minute); Kind && Found(*Kind))
            return;
    }
    // Separation 0 turns the test on, 2 follows the default of the separation settings, and any
    // other value turns it off.
    const bool Separate = Separation == 0 || (Separation == 2 && ArSeparations && ArSeparations->DefActive());
    if (Separate && !PassesSeparation(Song, Minute))
        Found(TRuleKind::SameTimeSeparation);
}

// Answering true at the first find ends the walk, so the later and costlier tests are not run for
// a song already refused.
std::optional<TRuleKind> TBaseRandObj::Refusal(const TDBSong &Song, int Minute)
{
    std::optional<TRuleKind> Kind;
    ForEachRefusal(Song, Minute, [&Kind](TRuleKind K) {
        Kind = K;
        return true;
    });
    return Kind;
}

void TBaseRandObj::EachRefusal(const TDBSong &Song, int Minute, const std::function<void(TRuleKind)> &Each)
{
    ForEachRefusal(Song, Minute, [&Each](TRuleKind K) {
        Each(K);
        // False sends the walk on to the next test.
        return false;
    });
}

bool TBaseRandObj::TimeRestrictionsFree(const TDBSong &Song, int Minute) const
{
    if (!ArTimeRanges)
        return true;
    const QDate Date = DecodeDate(Day());
    // One blocking range is enough to refuse. A song has up to three; -1 marks an unused place,
    // and an id no longer among the ranges blocks nothing.
    for (int RangeId : {Song.Time_Rest, Song.Time_Rest2, Song.Time_Rest3}) {
        const TArTimeRange *Range = RangeId == -1 ? nullptr : ArTimeRanges->FindById(RangeId);
        if (Range && !Range->IsFree(Minute, Date))
            return false;
    }
    return true;
}

TDateTime TBaseRandObj::Day() const
{
    return Timer ? Timer->Day : 0;
}

std::optional<TRuleKind> TBaseRandObj::SongFrequencyRefusal(const TDBSong &Song, int Minute)
{
    const TArFreqGroup *Group = ArFreqGroups ? ArFreqGroups->SongGroup(Song.Freq_Rest) : nullptr;
    if (!Group)
        return std::nullopt;
    if (Group->Freq != -1) {
        const TRandedHistoryList *History = Timer ? &Timer->SongHistory : nullptr;
        if (History && History->IndexOfKey(Song.Id) >= 0) {
            TRuleConflict *Explain = Timer->Explain;
            // With a period in days, any draw in the history refuses the song, however far apart
            // the minutes; with hours, each draw's distance from Minute is compared with Freq.
            if (Group->FPeriod == TArFreqPeriod::Days) {
                NoteConflict(Explain, History->Items(History->IndexOfKey(Song.Id)));
                return TRuleKind::TitleSeparation;
            }
            if (Group->FPeriod == TArFreqPeriod::Hours && History->AnyDraw(Song.Id, [&](const TRandHistoryItem &Item) {
                    return WithinHourGap(Item.Minute, Minute, Group->Freq) && NoteConflict(Explain, Item);
                }))
                return TRuleKind::TitleSeparation;
        } else {
            TDateTime From = 0;
            TDateTime To = 0;
            if (Stats && FrequencyPlayWindow(*Group, Day(), Minute, From, To) &&
                Stats->SongPlayedBetween(Song.Id, From, To))
                return TRuleKind::FrequencyGroup;
        }
    }
    // A Max of -1 means no limit. Otherwise the song is counted alone, whereas an artist is
    // counted together with its aliases.
    if (Group->Max == -1 || PassesMaximum(*Group, {Song.Id}, true, Minute))
        return std::nullopt;
    return TRuleKind::MaximumPlays;
}

std::optional<TRuleKind> TBaseRandObj::ArtistFrequencyRefusal(int ArtistId, int Minute)
{
    int GroupId = -1;
    QList<int> Ids;
    if (!Timer || !Timer->ArtistRule(ArtistId, GroupId, Ids))
        return std::nullopt;
    const TArFreqGroup *Group = ArFreqGroups ? ArFreqGroups->ArtistGroup(GroupId) : nullptr;
    if (!Group)
        return std::nullopt;
    // The artist joins its aliases, and from here they are judged as one: a draw or play of any of
    // them counts against the candidate.
    Ids.prepend(ArtistId);
    if (Group->Freq != -1) {
        if (Group->FPeriod != TArFreqPeriod::Hours && Group->FPeriod != TArFreqPeriod::Days)
            return std::nullopt;
        const TRandedHistoryList &History = Timer->ArtistHistory;
        TRuleConflict *Explain = Timer->Explain;
        // The draws of this generation are tested first, then the plays before the day, so a
        // conflict with both is reported as ArtistSeparation.
        for (int Id : Ids) {
            if (Group->FPeriod == TArFreqPeriod::Days
                    ? History.IndexOfKey(Id) >= 0 && NoteConflict(Explain, History.Items(History.IndexOfKey(Id)))
                    : History.AnyDraw(Id, [&](const TRandHistoryItem &Item) {
                          return WithinHourGap(Item.Minute, Minute, Group->Freq) && NoteConflict(Explain, Item);
                      }))
                return TRuleKind::ArtistSeparation;
        }
        TDateTime From = 0;
        TDateTime To = 0;
        if (Stats && FrequencyPlayWindow(*Group, Day(), Minute, From, To))
            for (int Id : Ids)
                if (Stats->ArtistPlayedBetween(Id, From, To))
                    return TRuleKind::FrequencyGroup;
    }
    if (Group->Max == -1 || PassesMaximum(*Group, Ids, false, Minute))
        return std::nullopt;
    return TRuleKind::MaximumPlays;
}

// Adds up the plays of all Ids and requires the sum to be below Max, leaving room for the
// candidate. With Max 3, one draw of the artist, one of an alias and one earlier play make 3, and
// the song is refused.
bool TBaseRandObj::PassesMaximum(const TArFreqGroup &Group, const QList<int> &Ids, bool BySong, int Minute)
{
    const int Hours = MaxPeriodHours(Group);
    if (Hours < 0 || !Timer)
        return true;
    const TRandedHistoryList &History = BySong ? Timer->SongHistory : Timer->ArtistHistory;
    const TMaximumWindow Window = MaximumWindow(Hours, Minute);
    int Count = 0;
    for (int Id : Ids)
        Count += DrawsAround(History, Id, Window, Timer->Explain);
    // Stored before the early exit too, so a refusal by the draws alone still reports its count.
    if (Timer->Explain)
        Timer->Explain->Count = Count;
    // The draws alone reach the limit, so the statistics need not be asked.
    if (Count >= Group.Max)
        return false;
    // A window that starts within the day has been fully counted from the history.
    if (!Window.ReachesBeforeDay() || !Stats)
        return true;
    // Earlier plays are counted only up to the start of the day; the day itself was covered by the
    // draws, and no play is counted twice.
    const TDateTime From = AtDayMinute(Day(), Window.FromMinute);
    for (int Id : Ids)
        Count += BySong ? Stats->SongPlayCount(Id, false, From, Day()) : Stats->ArtistPlayCount(Id, From, Day());
    if (Timer->Explain)
        Timer->Explain->Count = Count;
    return Count < Group.Max;
}

bool TBaseRandObj::PassesSeparation(const TDBSong &Song, int Minute)
{
    if (!Stats || !ArSeparations)
        return true;
    TDateTime From = 0;
    TDateTime To = 0;
    SeparationDailyWindow(*ArSeparations, Minute, From, To);
    return Stats->PlayedInDailyWindow(Song.Id, ArSeparations->BlockDayCount(), Day() - 1, From, To);
}

// ---- TRandListData -----------------------------------------------------------------------

namespace {

// Relies on ArDisabledLabels being set, which Build checks before asking for the text.
QString RestrictedLabelNames(const TDBSong &Song)
{
    QStringList Names;
    for (int Index = 0; Index < ArDisabledLabels->Count(); ++Index) {
        const int Id = ArDisabledLabels->LabelIdAt(Index);
        // Without the test for Id >= 0, an entry with a negative id would match a song whose label
        // field holds the same negative number.
        if (Id >= 0 && (Id == Song.Label1_Id || Id == Song.Label2_Id))
            Names.append(ArDisabledLabels->NameAt(Index));
    }
    return Names.join(u", ");
}

QString LabelQuestionText(const QString &ListName, const TDBSong &Song)
{
    // All four values go in by one arg call, so a "%1" inside a title or list name is not taken
    // for a placeholder.
    return QStringLiteral("Kategoria \"%1\" typu Lista, zawiera utwór \"%2 - %3\", ktory ma przypisaną etykietę "
                          "\"%4\".\r\nEtykieta ta znajduje się na liście Blokady etykiet.\r\nCzy mimo to, "
                          "kontynuowac dobieranie utworów?\r\nUWAGA: W razie akceceptacji, utwór ten zostanie "
                          "umieszczony na Play Liście, pomimo blokady!")
        .arg(ListName, Song.Art_Name, Song.Title, RestrictedLabelNames(Song));
}

} // namespace

bool TRandListData::Build(int AListId, const QString &ListName, const QList<int> &ListSongs, bool FullCycles,
                          const QStringList &SavedPositions, const TLabelQuestionEvent &Question,
                          const ISongSourcePtr &Source)
{
    ListId = AListId;
    // The object may be built again for another generation, so nothing of the earlier list or
    // position may remain.
    Songs.clear();
    Played.clear();
    LastSongId = -1;
    LastIndex = -1;
    const ISongSourcePtr Library = Source ? Source : SongsModuleSource();
    QList<int> Accepted;
    for (int SongId : ListSongs) {
        QString Message;
        const bool Known = Library->WithSong(SongId, [&](const TDBSong &Song) {
            if (ArDisabledLabels && ArDisabledLabels->IsDisabled(Song.Label1_Id, Song.Label2_Id))
                Message = LabelQuestionText(ListName, Song);
        });
        // Songs the library does not hold are dropped, so indexes in Songs can differ from those
        // in ListSongs.
        if (!Known)
            continue;
        // The question waits for the user, so it is asked without the library lock.
        if (!Message.isEmpty() && Question && !Accepted.contains(SongId)) {
            // A refusal stops at once and leaves Songs half filled; the caller must not draw from
            // it.
            if (!Question(Message))
                return false;
            // A song listed several times is asked about once, yet added to Songs each time.
            Accepted.append(SongId);
        }
        Songs.append(SongId);
    }
    if (FullCycles)
        RestoreSaved(SavedPositions);
    return true;
}

void TRandListData::RestoreSaved(const QStringList &SavedPositions)
{
    // The equals sign belongs to the prefix, or list 1 would also take the line of list 12.
    const QString Prefix = QString::number(ListId) + u'=';
    for (const QString &Line : SavedPositions) {
        if (!Line.startsWith(Prefix))
            continue;
        const QStringList Parts = Line.mid(Prefix.size()).split(u',');
        bool OkSong = false;
        bool OkIndex = false;
        // A missing part reads as empty text, which fails to convert and leaves its Ok flag false.
        const int SongId = Parts.value(0).trimmed().toInt(&OkSong);
        const int Index = Parts.value(1).trimmed().toInt(&OkIndex);
        // The song is looked up before the index, so the position holds even if the list was
        // edited. With songs 40, 41, 42, 43 in list 7, the line "7=42,3" finds 42 at index 2 and
        // the next draw is 43. The index serves only when the song is gone.
        if (OkSong && Songs.contains(SongId))
            RestoreTo(int(Songs.lastIndexOf(SongId)));
        else if (OkIndex && Index >= 0 && Index < Songs.size())
            RestoreTo(Index);
        // Only the first line of this list counts, even if it could not be used.
        return;
    }
}

QString TRandListData::PositionLine() const
{
    return QStringLiteral("%1=%2,%3").arg(ListId).arg(LastSongId).arg(LastIndex);
}

// Index must lie within Songs. The length of Played is what DrawItem takes as the next place, so
// Index + 1 songs are put there.
void TRandListData::RestoreTo(int Index)
{
    LastSongId = Songs.at(Index);
    LastIndex = Index;
    Played = Songs.mid(0, Index + 1);
}

// ---- TPlayListObj ------------------------------------------------------------------------

bool TPlayListObj::CanBeCut() const
{
    return CategoryCanBeCut();
}

// Takes the song whose turn it is, whatever its length: target, tolerance, side and mode are
// ignored.
std::unique_ptr<TRandedItem> TPlayListObj::DrawItem(int, int Minute, TTolerance, TNearSide, TDrawMode, bool SubtractMix)
{
    if (RandomOrder || !ListData || ListData->Songs.isEmpty())
        return nullptr;
    // The number of songs played is the place of the next one, so Played must stay a leading part
    // of Songs.
    int Index = int(ListData->Played.size());
    if (Index >= ListData->Songs.size()) {
        // Past the end, a list without full cycles gives nothing more, while one with them starts
        // over from its first song.
        if (!FullCycles)
            return nullptr;
        ListData->Played.clear();
        Index = 0;
    }
    const int SongId = ListData->Songs.at(Index);
    EnsureQuery();
    // TryCandidate looks the song up in the query and would refuse it for Conditions if it were
    // not added first.
    Query->AddSong(SongId);
    auto Song = TryCandidate(SongId, Minute, SubtractMix);
    // A refused song does not move the list on: the next draw offers the same song again.
    if (!Song)
        return nullptr;
    ListData->Played.append(SongId);
    ListData->LastSongId = SongId;
    ListData->LastIndex = FullCycles ? Index : int(ListData->Played.size());
    return std::make_unique<TRandedItem>(std::move(Song), ItemId);
}

// ---- TBlankObj ---------------------------------------------------------------------------

std::unique_ptr<TRandedItem> TBlankObj::DrawItem(int, int, TTolerance, TNearSide, TDrawMode, bool)
{
    auto Song = std::make_unique<TAllowedSong>();
    Song->SongCategory = SongCategory;
    Song->PlayLength = PlayTime;
    Song->FullLength = PlayTime;
    Song->Normalize();
    auto Item = std::make_unique<TRandedItem>(std::move(Song), ItemId);
    Item->Comment = Info;
    return Item;
}
