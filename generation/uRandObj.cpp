/*
 * Draws a song for one slot: the slot's filters become a song query, its result becomes lists of
 * length and song id pairs, and a song is picked from them by length, recent plays and age,
 * provided TryCandidate accepts it. The drawing methods follow one order: BuildCandidates, search,
 * ClearCandidates. Slots with the same condition share the query, the lists and the recent play
 * counts through the timer's candidate pool, while each slot searches its own copies of the lists.
 * An hour's quantitative requirement adds a second, narrower list that DrawItem tries first and
 * reports to the watch dog.
 */
#include "generation/uRandClassess.h"

#include "generation/uOutwardTies.h"

#include "core/uTimeUnits.h"
#include "generation/uRequirementWatchDog.h"
#include "generation/uSongCache.h"
#include "generation/uStatsCache.h"
#include "rules/uQuantitativeRequirements.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_map>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Limits of DrawAnyAccepted: how many accepted songs it gathers from the start position downwards,
// and how many more above it.
constexpr int Phase2Below = 250;
constexpr int Phase2Above = 200;
constexpr int RecentDays = 14;

QStringList IdTexts(const QList<int> &Ids)
{
    QStringList Texts;
    Texts.reserve(Ids.size());
    for (int Id : Ids)
        Texts.append(QString::number(Id));
    return Texts;
}

} // namespace

// A quarter of the length, capped at 30000, which is reached from a length of 120000 on. A length
// of 10 gives 2.5 and so 2, a length of 14 gives 3.5 and so 4.
int LengthAllowance(int Length)
{
    // Halves go to the even neighbour, as the rest of the program rounds.
    const double Quarter = std::nearbyint(Length * 25.0 / 100.0);
    return int(std::min(Quarter, 30000.0));
}

// A cue of -1 counts as not set. With Song_Time 200000, NBegin 5000 and NEnd 190000 the result is
// 185000; with NBegin alone it is 195000. An end cue before the begin cue gives a negative length,
// and the whole Song_Time is used instead.
int EffectiveSongLength(const TDBSong &Song)
{
    const int NBegin = Song.Cues.NBegin;
    const int NEnd = Song.Cues.NEnd;
    int Length = Song.Song_Time;
    if (NBegin != -1 && NEnd != -1)
        Length = std::min(NEnd - NBegin, Song.Song_Time);
    else if (NBegin != -1)
        Length = Song.Song_Time - NBegin;
    else if (NEnd != -1)
        Length = NEnd;
    return Length < 0 ? Song.Song_Time : Length;
}

TRandObj::TRandObj(std::shared_ptr<IRequirementWatchDog> AWatchDog) : WatchDog(std::move(AWatchDog))
{}
TRandObj::~TRandObj() = default;

// The first test that holds decides, so a high priority slot with an exact time is High, and an
// exact time slot with labels is ExactTime.
void TRandObj::UpdatePriorityClass()
{
    if (HighPriority)
        PriorityClass = TSlotPriority::High;
    else if (ExactTime())
        PriorityClass = TSlotPriority::ExactTime;
    else if (!Label1.isEmpty() || !Label2.isEmpty() || !Types.isEmpty() || !Tempos.isEmpty() || !Languages.isEmpty() ||
             !Atmospheres.isEmpty() || !Vocals.isEmpty())
        PriorityClass = TSlotPriority::Conditional;
    else
        PriorityClass = TSlotPriority::Plain;
}

bool TRandObj::CanBeCut() const
{
    return CategoryCanBeCut() && !ExactTime();
}

// This setter and SetSongCategory both retry the requirement, so they may be called in either
// order; the second one called completes it.
void TRandObj::SetStartTime(int Seconds)
{
    TBaseRandObj::SetStartTime(Seconds);
    FHasStart = true;
    SetupRequirement();
}

void TRandObj::SetSongCategory(int Code)
{
    TBaseRandObj::SetSongCategory(Code);
    FHasCategory = true;
    SetupRequirement();
}

void TRandObj::SetupRequirement()
{
    // Cleared before the early return, so a slot that stops qualifying keeps no requirement.
    // RequirementKind and RequirementValue may still hold old values and mean something only while
    // HasRequirement is set.
    HasRequirement = false;
    // Until both are known the slot may still turn out not to be music, and a slot registered
    // once is never taken back.
    if (!FHasStart || !FHasCategory || SongCategory != 1)
        return;
    const int Hour = StartTime / MsPerHour;
    std::optional<TCharKind> Kind;
    int Value = -1;
    if (QuantitativeRequirements && QuantitativeRequirements->RequirementForHour(Hour, Kind, Value)) {
        HasRequirement = true;
        RequirementKind = Kind;
        RequirementValue = Value;
    }
    // The setters can run again for the same slot; the flag keeps it from being registered twice.
    if (!Registered && WatchDog) {
        WatchDog->RegisterSlot(Hour, HasRequirement);
        Registered = true;
    }
}

// Reads RequirementCandidates, so BuildCandidates has to run first; after ClearCandidates the
// answer is false whatever the watch dog says.
bool TRandObj::RequirementOpen(int Hour) const
{
    return HasRequirement && WatchDog && RequirementCandidates.Count() > 0 && !WatchDog->IsSatisfied(Hour);
}

// Everything MakeCondition puts into the query has to appear here too, because slots with equal
// keys reuse one query result. A filter added there but not here would give a slot the songs of
// another condition. The same ids in another order make another key, which costs a second query
// but changes no result.
QString TRandObj::ConditionKey() const
{
    const auto Ids = [](const QList<int> &List) { return IdTexts(List).join(u','); };
    return QStringList{QString::number(SongCategory),
                       Label1,
                       Label2,
                       AllConditions ? u"1"_s : u"0"_s,
                       Ids(Years),
                       Ids(Vocals),
                       Ids(Atmospheres),
                       Ids(Languages),
                       Ids(Tempos),
                       Ids(Types),
                       ExactTime() ? QString::number(PlayTime) : QString()}
        .join(u'|');
}

ISongQueryPtr TRandObj::MakeCondition() const
{
    auto Root = std::make_shared<TSongBaseQuery>(TQueryMode::AllOf);
    Root->Add(BuildCategoryQuery(SongCategory, Label1, Label2, AllConditions ? TQueryMode::AllOf : TQueryMode::AnyOf,
                                 IdTexts(Years), IdTexts(Vocals), IdTexts(Atmospheres), IdTexts(Languages),
                                 IdTexts(Tempos), IdTexts(Types)));
    // The root asks for all of its parts, so the exact play time narrows the category query and
    // does not widen it.
    if (ExactTime())
        Root->Add(std::make_shared<TPlayTimeCondition>(PlayTime));
    Root->SetSortByTime(true);
    return Root;
}

void TRandObj::BuildCondition()
{
    EnsureQuery();
    // Condition doubles as the mark that the query exists: later calls stop here and keep the
    // first result.
    if (Condition)
        return;
    const ISongQueryPtr Root = MakeCondition();
    Condition = Root;
    // Without a timer there is no pool: FShared stays null, the slot runs a query of its own and
    // BuildCandidates fills the slot's lists directly.
    FShared = Timer ? Timer->CandidatePool->Entry(ConditionKey()) : nullptr;
    if (FShared && FShared->Query) {
        Query = FShared->Query;
        return;
    }
    Query = std::make_shared<TDBSongQuery>(Timer ? Timer->SongSource : SongsModuleSource());
    Query->Run(Root);
    if (FShared)
        FShared->Query = Query;
}

// Fills both lists in one pass over the query result, which BuildCondition must have produced. All
// may be null when the full list already exists; then only the songs that meet the requirement are
// collected.
void TRandObj::FillCandidates(bool SubtractMix, TDoubleIntegerList *All, TDoubleIntegerList &Matching) const
{
    if (All) {
        All->Clear();
        All->SetSorted(false);
    }
    Matching.Clear();
    Matching.SetSorted(false);
    ISongCharacteristics *Chars = Timer && Timer->Characteristics ? Timer->Characteristics.get() : SongCache.get();
    // A requirement of no kind matches no song.
    const ISongCharacteristics::TSongTest Matches =
        HasRequirement && RequirementKind && Chars ? Chars->SongTest(*RequirementKind, RequirementValue) : nullptr;
    // Matching stays empty here, which RequirementOpen takes as nothing to draw from.
    if (!All && !Matches)
        return;
    if (All)
        All->SetCapacity(Query->Count());
    for (int Index = 0; Index < Query->Count(); ++Index) {
        const TDBSong &Song = *Query->Items(Index);
        int Key = EffectiveSongLength(Song);
        // The key becomes the time the song fills before the next one overlaps it: length 180000
        // with mix 4000 is listed under 176000. Searches on such a list compare against lengths
        // without the mix.
        if (SubtractMix && Song.Cues.Mix > 0)
            Key -= Song.Cues.Mix;
        if (All)
            All->AddPair(Key, Song.Id);
        if (Matches && Matches(Song))
            Matching.AddPair(Key, Song.Id);
    }
    // Appending first and sorting once keeps equal lengths, which a sorted insert would drop.
    if (All)
        All->SetSorted(true);
    Matching.SetSorted(true);
}

void TRandObj::BuildCandidates(bool SubtractMix)
{
    BuildCondition();
    // These pointers must describe the lists built below, since DrawItem passes their play counts
    // along with the lists. A pointer left from an earlier call could pair counts with the wrong
    // entries.
    FSharedAll = nullptr;
    FSharedMatching = nullptr;
    if (!FShared) {
        FillCandidates(SubtractMix, &Candidates, RequirementCandidates);
        return;
    }
    // Copies share their data until a draw deletes from them.
    std::optional<TSharedList> &All = FShared->Lists.at(SubtractMix ? 1 : 0);
    // Requirements of no kind match no song alike, so they share one key.
    const int KindKey = RequirementKind ? CharKindNumber(*RequirementKind) : CharKindCount;
    // Slots without a requirement all use -1, -1, so for each SubtractMix value they share one
    // empty matching list.
    const auto Key =
        std::make_tuple(SubtractMix, HasRequirement ? KindKey : -1, HasRequirement ? RequirementValue : -1);
    auto Matching = FShared->RequirementLists.find(Key);
    if (!All || Matching == FShared->RequirementLists.end()) {
        // Hours differ in their requirement, not in their condition: the list of all
        // candidates is built once, the matching ones once per requirement.
        TDoubleIntegerList Built;
        TDoubleIntegerList BuiltMatching;
        FillCandidates(SubtractMix, All ? nullptr : &Built, BuiltMatching);
        if (!All)
            All = TSharedList{std::move(Built), std::nullopt};
        // The play counts are left unset and are worked out by SharedRecentPlays when a weighted
        // draw first asks for them.
        Matching =
            FShared->RequirementLists.insert_or_assign(Key, TSharedList{std::move(BuiltMatching), std::nullopt}).first;
    }
    Candidates = All->Entries;
    RequirementCandidates = Matching->second.Entries;
    FSharedAll = &*All;
    FSharedMatching = &Matching->second;
}

// Works out the play counts of a pooled list once and keeps them with it. They cover the recent
// window from the statistics and leave out this generation's draws, which SharedRecentPlayCounts
// adds for each draw. Counts is ordered like Entries, and PlaceById leads from a song id to its
// position there. A null list gives null, which makes the caller count for itself.
const TRecentPlays *TRandObj::SharedRecentPlays(TSharedList *List) const
{
    if (!List)
        return nullptr;
    if (!List->RecentPlays) {
        const TDoubleIntegerList &Entries = List->Entries;
        TRecentPlays &Recent = List->RecentPlays.emplace();
        Recent.Counts.assign(size_t(Entries.Count()), 0);
        Recent.PlaceById.reserve(size_t(Entries.Count()));
        const auto [From, To] = RecentWindow();
        for (int Index = 0; Index < Entries.Count(); ++Index) {
            if (Stats)
                Recent.Counts[size_t(Index)] = Stats->MemoSongPlayCount(Entries.Values(Index), From, To);
            Recent.PlaceById.emplace_back(Entries.Values(Index), Index);
        }
        // Sorted by id so that a drawn song can be found by binary search.
        std::sort(Recent.PlaceById.begin(), Recent.PlaceById.end());
        for (const int Count : Recent.Counts) {
            // A new lowest count restarts the tally: counts 2, 0, 1, 0 end with Lowest 0 and
            // AtLowest 2.
            if (Count < Recent.Lowest) {
                Recent.Lowest = Count;
                Recent.AtLowest = 0;
            }
            Recent.AtLowest += Count == Recent.Lowest ? 1 : 0;
        }
    }
    return &*List->RecentPlays;
}

void TRandObj::ClearCandidates()
{
    // Assigned, not cleared: clearing a list that shares its data with the pool (or a detached
    // copy) keeps a block of the whole list's size for the rest of the generation, in every
    // slot.
    Candidates = TDoubleIntegerList(Candidates.Sorted());
    RequirementCandidates = TDoubleIntegerList(RequirementCandidates.Sorted());
}

// A null song gives a null item, so the searches can pass on their result without testing it.
std::unique_ptr<TRandedItem> TRandObj::MakeItem(std::unique_ptr<TAllowedSong> Song)
{
    return Song ? std::make_unique<TRandedItem>(std::move(Song), ItemId) : nullptr;
}

std::unique_ptr<TAllowedSong> TRandObj::DrawNearest(TDoubleIntegerList &List, int Target, TNearSide Side, int Minute,
                                                    bool SubtractMix)
{
    // The position is searched again on each round because deleting an entry shifts those behind
    // it. Each song tried leaves the list, accepted or not, so the search moves outwards and comes
    // to an end.
    for (int Index = List.NearIndex(Target, Side, true); Index >= 0; Index = List.NearIndex(Target, Side, true)) {
        auto Song = TryCandidate(List.Values(Index), Minute, SubtractMix);
        List.Delete(Index);
        if (Song)
            return Song;
    }
    return nullptr;
}

// The allowance is a quarter of the song's own length, not of the target. For target 60000 a song
// of 80000 has an allowance of 20000 and just fits, while 81000 has 20250 and is too long. For
// target 180000 the cap applies and 210000 is the longest fit. Beyond that only ExtraMs can let a
// song in, and a song shorter than the target passes only when any length is taken.
bool TRandObj::FitsTarget(const TAllowedSong &Song, int Target, TTolerance Tolerance)
{
    if (Tolerance.TakesAnyLength())
        return true;
    if (Song.PlayLength < Target)
        return false;
    if (Song.PlayLength <= Target + LengthAllowance(Song.PlayLength))
        return true;
    const std::optional<int> Extra = Tolerance.ExtraMs();
    return Extra && Song.PlayLength <= Target + *Extra;
}

std::unique_ptr<TRandedItem> TRandObj::DrawItem(int Target, int Minute, TTolerance Tolerance, TNearSide Side,
                                                TDrawMode Mode, bool SubtractMix)
{
    // Nothing can fill a slot with no time left, so no list is built for it.
    if (Target <= 0)
        return nullptr;
    const int Hour = Minute / 60;
    BuildCandidates(SubtractMix);
    std::unique_ptr<TAllowedSong> Song;
    bool FromRequirement = false;
    if (RequirementOpen(Hour)) {
        Song = Mode == TDrawMode::Weighted
            ? WeightedDraw(RequirementCandidates, Target, Side, Minute, SubtractMix, SharedRecentPlays(FSharedMatching))
            : DrawNearest(RequirementCandidates, Target, Side, Minute, SubtractMix);
        FromRequirement = bool(Song);
    }
    // Runs when no requirement is open, and also when all songs tried for the requirement were
    // refused: an unmet requirement does not leave the slot empty.
    if (!Song)
        Song = Mode == TDrawMode::Weighted
            ? WeightedDraw(Candidates, Target, Side, Minute, SubtractMix, SharedRecentPlays(FSharedAll))
            : DrawNearest(Candidates, Target, Side, Minute, SubtractMix);
    // The lists can go before the fit test, since the song found is already an object of its own.
    ClearCandidates();
    if (!Song)
        return nullptr;
    if (!FitsTarget(*Song, Target, Tolerance)) {
        NoteRefusal(Song->SongId, TRuleKind::Length);
        return nullptr;
    }
    // Counted only once the song is really taken, or a rejected fit would satisfy the hour.
    if (FromRequirement)
        WatchDog->CountMatch(Hour);
    // Done after the fit test, which has to see the song's real length. Normalize follows because
    // the new length may be below the mix: play time 3000 with mix 5000 ends with mix 0.
    if (ExactTime()) {
        Song->PlayLength = PlayTime;
        Song->FullLength = PlayTime;
        Song->Normalize();
    }
    return MakeItem(std::move(Song));
}

// ---- Weighted draw -----------------------------------------------------------------------

std::unique_ptr<TAllowedSong> TRandObj::WeightedDraw(const TDoubleIntegerList &List, int Target, TNearSide Side,
                                                     int Minute, bool SubtractMix, const TRecentPlays *RecentPlays)
{
    const int N = List.Count();
    // Drawing by age needs the timer, its flag, at least one song and a positive FreeDays. In the
    // other cases length and recent plays alone decide.
    if (!Timer || !(Timer->SelectionFlags & sfOldestPlay) || N == 0 || Timer->FreeDays <= 0)
        return DrawByLength(List, Target, Side, Minute, SubtractMix, RecentPlays);

    struct TAged
    {
        TDateTime Moment;
        int Index;
    };
    std::vector<TAged> Aged;
    Aged.reserve(size_t(N));
    for (int Index = 0; Index < N; ++Index)
        Aged.push_back({LastPlayOf(List.Values(Index)), Index});
    // Stable, so songs last played at the same moment stay in the order of the list.
    std::stable_sort(Aged.begin(), Aged.end(), [](const TAged &A, const TAged &B) { return A.Moment < B.Moment; });

    TDoubleIntegerList Group;
    // DrawByLength searches by length and needs a sorted group; afterwards the group is emptied
    // and made unsorted again for appending. The shared play counts are not passed, because their
    // positions belong to the whole list and not to a group.
    auto TryGroup = [&]() {
        Group.SetSorted(true);
        auto Song = DrawByLength(Group, Target, Side, Minute, SubtractMix);
        Group.Clear();
        Group.SetSorted(false);
        return Song;
    };
    TDateTime Reference = 0;
    for (int K = 0; K < N; ++K) {
        const TAged &Candidate = Aged.at(size_t(K));
        // Never-played songs (moment 0) cannot anchor a group; they join the first played one.
        if (Reference == 0)
            Reference = Candidate.Moment;
        // Groups run from the longest unplayed songs to the latest, each spanning FreeDays from
        // its anchor. With FreeDays 7 and moments 0, 100, 103, 108, 110 they are 0, 100, 103, then
        // 108, then 110. The last song closes the group before it and is tried alone after the
        // loop.
        if (Candidate.Moment - Reference <= Timer->FreeDays && K < N - 1) {
            Group.AddPair(List.Keys(Candidate.Index), List.Values(Candidate.Index));
            continue;
        }
        if (auto Song = TryGroup())
            return Song;
        Group.AddPair(List.Keys(Candidate.Index), List.Values(Candidate.Index));
        Reference = Candidate.Moment;
    }
    return Group.Count() > 0 ? TryGroup() : nullptr;
}

// A draw of this generation goes before the statistics. The result 0 stands for never played and
// sorts first in WeightedDraw.
TDateTime TRandObj::LastPlayOf(int SongId) const
{
    TDateTime Moment = 0;
    if (Timer && Timer->DrawnLastPlay(SongId, Moment))
        return Moment;
    if (Stats && Stats->LastSongPlay(SongId, Moment))
        return Moment;
    return 0;
}

std::pair<TDateTime, TDateTime> TRandObj::RecentWindow() const
{
    // The fourteen days before the generated day, up to 23:59:59 of the day before.
    const TDateTime To = Day() - 1.0 / SecondsPerDay;
    return {To - RecentDays, To};
}

// RecentPlays must belong to a list with the same entries in the same order, and Counts must have
// room for them all; RecentPlayCounts sees to the room. The stored counts are copied, raised by
// this generation's draws, and the lowest one is returned.
int TRandObj::SharedRecentPlayCounts(const TDoubleIntegerList &List, const TRecentPlays &RecentPlays,
                                     std::vector<int> &Counts) const
{
    const int N = List.Count();
    if (N == 0)
        return std::numeric_limits<int>::max();
    std::memcpy(Counts.data(), RecentPlays.Counts.data(), size_t(N) * sizeof(int));
    const auto &Places = RecentPlays.PlaceById;
    int Raised = 0; // entries of the lowest count that a draw raised
    for (int Index = 0, Draws = Timer ? Timer->SongHistory.Count() : 0; Index < Draws; ++Index) {
        const int SongId = Timer->SongHistory.Keys(Index);
        // The smallest int as second part sorts before any position, so the search lands on the
        // first entry of the song.
        const auto At =
            std::lower_bound(Places.begin(), Places.end(), std::pair(SongId, std::numeric_limits<int>::min()));
        if (At == Places.end() || At->first != SongId)
            continue;
        int &Count = Counts[size_t(At->second)];
        // Counted before the increment, so a song drawn twice is tallied once: at its second draw
        // it is no longer at the lowest count.
        Raised += Count == RecentPlays.Lowest ? 1 : 0;
        ++Count;
    }
    // With two songs at the lowest count and one of them raised, the other still holds it and the
    // scan is spared. The scan stops at N because the buffer may be longer and hold counts of an
    // earlier list.
    if (Raised < RecentPlays.AtLowest)
        return RecentPlays.Lowest;
    return *std::min_element(Counts.begin(), Counts.begin() + N);
}

// Writes one count per list entry, statistics plus draws of this generation, and returns the
// lowest, or the largest int for an empty list. Counts may stay longer than the list, so callers
// must not go by its size.
int TRandObj::RecentPlayCounts(const TDoubleIntegerList &List, const TRecentPlays *RecentPlays,
                               std::vector<int> &Counts) const
{
    // Grown only: shrinking and growing again between lists of different sizes would clear
    // the whole buffer on every draw.
    if (Counts.size() < size_t(List.Count()))
        Counts.resize(size_t(List.Count()));
    if (RecentPlays)
        return SharedRecentPlayCounts(List, *RecentPlays, Counts);
    // A few hundred draws so far against tens of thousands of candidates: counted once here
    // instead of searched for each candidate, in a table by song id (ids are handed out from 1
    // upwards) that is all zeros again when this returns; rare other ids go to a map.
    constexpr int DenseIds = 1 << 22;
    thread_local std::vector<int> Drawn;
    std::unordered_map<int, int> DrawnElsewhere;
    const int Draws = Timer ? Timer->SongHistory.Count() : 0;
    for (int Index = 0; Index < Draws; ++Index) {
        const int SongId = Timer->SongHistory.Keys(Index);
        if (SongId < 0 || SongId >= DenseIds) {
            ++DrawnElsewhere[SongId];
            continue;
        }
        if (size_t(SongId) >= Drawn.size())
            Drawn.resize(size_t(SongId) + 1);
        ++Drawn[size_t(SongId)];
    }
    const auto [From, To] = RecentWindow();
    const size_t DrawnIds = Drawn.size();
    // Raw pointers: the loop runs over tens of thousands of entries on every draw, and through
    // the members the compiler reloads everything on each of them.
    const int *DrawnCounts = Drawn.data();
    int *Out = Counts.data();
    int Lowest = std::numeric_limits<int>::max();
    for (int Index = 0, N = List.Count(); Index < N; ++Index) {
        const int SongId = List.Values(Index);
        int Count = 0;
        // A negative id turns into a huge unsigned number, fails this test and is looked up in the
        // map, where the counting loop put it.
        if (size_t(SongId) < DrawnIds)
            Count = DrawnCounts[SongId];
        else if (!DrawnElsewhere.empty())
            if (const auto It = DrawnElsewhere.find(SongId); It != DrawnElsewhere.end())
                Count = It->second;
        if (Stats)
            Count += Stats->MemoSongPlayCount(SongId, From, To);
        Out[Index] = Count;
        Lowest = std::min(Lowest, Count);
    }
    // Resets just the entries that were raised, which costs one step per draw instead of one per
    // table entry. The range test must match the counting loop, and a return placed before this
    // point would leak counts into the thread's next draw.
    for (int Index = 0; Index < Draws; ++Index)
        if (const int SongId = Timer->SongHistory.Keys(Index); SongId >= 0 && SongId < DenseIds)
            Drawn[size_t(SongId)] = 0;
    return Lowest;
}

// Returns a rank within Ties, not a position in the list. When the draw counter is a multiple of
// four, the tied song with the oldest play in the statistics is chosen; if the first tie has no
// recorded play, the choice is random. Later ties without one are passed over, and equal moments
// keep the earlier rank.
int TRandObj::PickTie(const TOutwardTies &Ties, const TDoubleIntegerList &List)
{
    if (Ties.Size() > 1 && RandDrawCounter % 4 == 0 && Stats) {
        TDateTime Oldest = 0;
        if (Stats->LastSongPlay(List.Values(Ties.At(0)), Oldest)) {
            int Best = 0;
            Ties.ForEach([&](int Rank, int Position) {
                TDateTime Moment = 0;
                if (Rank > 0 && Stats->LastSongPlay(List.Values(Position), Moment) && Moment < Oldest) {
                    Oldest = Moment;
                    Best = Rank;
                }
            });
            return Best;
        }
    }
    return Timer ? Timer->RandomIndex(Ties.Size()) : 0;
}

// Goes through the songs by play count, lowest first. At each level the ties around the start
// position are tried until one is accepted or none is left; then the next level follows.
std::unique_ptr<TAllowedSong> TRandObj::DrawByLength(const TDoubleIntegerList &List, int Target, TNearSide Side,
                                                     int Minute, bool SubtractMix, const TRecentPlays *RecentPlays)
{
    const int Start = List.NearIndex(Target, Side, true);
    if (Start < 0)
        return nullptr;
    // Every draw goes over the whole list; buffers kept between draws spare the allocator
    // (and fresh pages) list-sized blocks per draw. Draws never nest.
    thread_local std::vector<int> Counts;
    thread_local TOutwardTies Ties;
    int Level = RecentPlayCounts(List, RecentPlays, Counts);

    // Raised once per draw and not per try, so PickTie keeps one way of choosing through all
    // refusals of the same draw.
    ++RandDrawCounter;
    for (;;) {
        const int NextLevel = Ties.Collect(Counts.data(), List.Count(), Start, Level);
        while (Ties.Size() > 0) {
            const int Pick = PickTie(Ties, List);
            if (auto Song = TryCandidate(List.Values(Ties.At(Pick)), Minute, SubtractMix))
                return Song;
            Ties.Erase(Pick);
        }
        if (NextLevel < 0)
            break;
        Level = NextLevel;
    }
    // Reached when each tie offered at each level was refused.
    return DrawAnyAccepted(List, Start, Minute, SubtractMix);
}

// Gathers accepted songs from both sides of Start and picks one at random, so nearness matters
// only for getting into the pool. The others are released on return.
std::unique_ptr<TAllowedSong> TRandObj::DrawAnyAccepted(const TDoubleIntegerList &List, int Start, int Minute,
                                                        bool SubtractMix)
{
    std::vector<std::unique_ptr<TAllowedSong>> Accepted;
    for (int Index = Start; Index >= 0 && int(Accepted.size()) < Phase2Below; --Index)
        if (auto Song = TryCandidate(List.Values(Index), Minute, SubtractMix))
            Accepted.push_back(std::move(Song));
    // The upper limit builds on what the lower side gave: 40 songs from below allow up to 240 in
    // all.
    const size_t Limit = Accepted.size() + Phase2Above;
    for (int Index = Start + 1; Index < List.Count() && Accepted.size() < Limit; ++Index)
        if (auto Song = TryCandidate(List.Values(Index), Minute, SubtractMix))
            Accepted.push_back(std::move(Song));
    if (Accepted.empty())
        return nullptr;
    const int Pick = Timer ? Timer->RandomIndex(int(Accepted.size())) : 0;
    return std::move(Accepted.at(size_t(Pick)));
}

// ---- Length searches of the fitting passes ----------------------------------------------

std::unique_ptr<TRandedItem> TRandObj::DrawShorter(int MaxLength, int CurrentSongId, bool SubtractMix, int Minute)
{
    return DrawPastLength(MaxLength, false, CurrentSongId, SubtractMix, Minute);
}

std::unique_ptr<TRandedItem> TRandObj::DrawLonger(int MinLength, int CurrentSongId, bool SubtractMix, int Minute)
{
    return DrawPastLength(MinLength, true, CurrentSongId, SubtractMix, Minute);
}

// Tries the candidates shorter (or longer) than Length, nearest first; each one tried leaves
// the list so the next search moves past it.
std::unique_ptr<TRandedItem> TRandObj::DrawPastLength(int Length, bool Longer, int CurrentSongId, bool SubtractMix,
                                                      int Minute)
{
    BuildCandidates(SubtractMix);
    const auto Next = [&] { return Longer ? Candidates.NextGreater(Length) : Candidates.PrevSmaller(Length); };
    std::unique_ptr<TAllowedSong> Song;
    for (int Index = Next(); Index >= 0 && !Song; Index = Next()) {
        const int SongId = Candidates.Values(Index);
        // The slot's present song is dropped from the list untried, so a search cannot return what
        // it is meant to replace. SubtractMix has done its work in the list keys by now.
        if (SongId != CurrentSongId)
            Song = TryCandidate(SongId, Minute, false);
        // The list is shared with the other draws of its condition until it changes: the
        // song found needs no deleting, which would copy the whole list.
        if (!Song)
            Candidates.Delete(Index);
    }
    ClearCandidates();
    return MakeItem(std::move(Song));
}

// A negative length picks among the first five entries, which are the shortest, or among fewer
// when the list is smaller. DrawNearLength calls this again after each refusal, so that pick is
// made afresh each time.
int TRandObj::NearLengthIndex(int Length, bool Longer)
{
    if (Longer)
        return Candidates.PrevIndex(Length);
    // The list's own start search would draw from an unseeded source for negative lengths.
    if (Length < 0)
        return Candidates.Count() == 0 ? -1 : Timer ? Timer->RandomIndex(std::min(Candidates.Count(), 5)) : 0;
    return Candidates.StartIndex(Length);
}

std::unique_ptr<TRandedItem> TRandObj::DrawNearLength(int Minute, int Length, bool Longer)
{
    BuildCandidates(true);
    std::unique_ptr<TAllowedSong> Song;
    for (int Index = NearLengthIndex(Length, Longer); Index >= 0 && !Song; Index = NearLengthIndex(Length, Longer)) {
        Song = TryCandidate(Candidates.Values(Index), Minute, true);
        if (!Song)
            Candidates.Delete(Index);
    }
    ClearCandidates();
    return MakeItem(std::move(Song));
}

// Offers accepted songs nearest to Target first, within MinLength and MaxLength, by moving two
// positions outwards through the sorted list. Nothing is deleted, so the list keeps sharing its
// data. Take must not start another draw on this slot, which would rebuild or clear the list still
// being walked.
void TRandObj::OfferReplacements(int Minute, int Target, int MinLength, int MaxLength, int MaxTaken,
                                 const std::function<bool(std::unique_ptr<TRandedItem> &Item)> &Take)
{
    BuildCandidates(false);
    const int Count = Candidates.Count();
    // Target - 1 makes a song of exactly the target length count as above. With no such or longer
    // song, Above is set to the end and Below starts at the last entry.
    int Above = Candidates.NextGreater(Target - 1);
    if (Above < 0)
        Above = Count;
    int Below = Above - 1;
    int Offered = 0;
    // Tried candidates, refused ones included: a crowded library must not make a repair slow.
    constexpr int MaxTried = 1000;
    for (int Tried = 0; Offered < MaxTaken && Tried < MaxTried; ++Tried) {
        const bool AboveOk = Above < Count && Candidates.Keys(Above) <= MaxLength;
        const bool BelowOk = Below >= 0 && Candidates.Keys(Below) >= MinLength;
        // Keys only move away from the target, so a side out of range stays out, and the search
        // ends when both are.
        if (!AboveOk && !BelowOk)
            break;
        // Equal distances go to the longer song. For target 180000, range 175000 to 190000 and
        // keys 170000, 178000, 181000, 195000, first 181000 is tried, then 178000, and then the
        // search stops.
        const bool TakeAbove =
            AboveOk && (!BelowOk || Candidates.Keys(Above) - Target <= Target - Candidates.Keys(Below));
        const int Index = TakeAbove ? Above++ : Below--;
        auto Song = TryCandidate(Candidates.Values(Index), Minute, false);
        if (!Song)
            continue;
        ++Offered;
        if (ExactTime()) {
            Song->PlayLength = PlayTime;
            Song->FullLength = PlayTime;
            Song->Normalize();
        }
        auto Item = MakeItem(std::move(Song));
        // Take may move the item out of the reference. An item it leaves is destroyed at the end
        // of the round, and returning true ends the search.
        if (Take(Item))
            break;
    }
    ClearCandidates();
}
