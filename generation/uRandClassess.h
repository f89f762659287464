#pragma once

#include "core/uArUtils.h"
#include "core/uIntegerList.h"
#include "core/uTDateTime.h"
#include "core/uTimeUnits.h"
#include "db/uDBSongQuery.h"
#include "generation/uCandidatePool.h"
#include "generation/uRandHistory.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <unordered_map>
#include <memory>
#include <random>
#include <utility>
#include <vector>

// A slot's start and length in milliseconds. Positions of a day plan lie within two days (a
// clock may run past midnight); anything beyond comes from a damaged clock or an editor value
// out of range and is clamped, so millisecond sums stay far from overflowing.
inline constexpr qint64 MaxSlotSeconds = 2 * qint64(SecondsPerDay);
inline int SlotSecondsToMs(qint64 Seconds)
{
    return int(std::clamp<qint64>(Seconds, 0, MaxSlotSeconds) * MsPerSecond);
}

class TStatsCache;
class TOutwardTies;
class IRequirementWatchDog;
class ISongCharacteristics;
class TFlowDay;
struct TArFreqGroup;

// Bits of the selection flags ("MetodaDoboru").
inline constexpr quint8 sfMethodA = 2;
inline constexpr quint8 sfMethodB = 4;
inline constexpr quint8 sfOldestPlay = 8;

// How a slot walks its candidates: outward from the nearest length, or by the weighted draw
// that prefers songs played least of late.
enum class TDrawMode : quint8 { Nearest, Weighted };

// How far a drawn song may run past its target. Past the target the song's own allowance
// (LengthAllowance) always counts; a song shorter than the target is refused unless any length
// is taken.
class TTolerance
{
public:
    // Shorter songs too: the passes draw first and fit the range afterwards.
    static constexpr TTolerance AnyLength() { return TTolerance(TKind::AnyLength, 0); }
    static constexpr TTolerance AllowanceOnly() { return TTolerance(TKind::AllowanceOnly, 0); }
    // The allowance or Ms past the target, whichever reaches further.
    static constexpr TTolerance AllowanceOr(int Ms) { return TTolerance(TKind::AllowanceOr, Ms); }

    bool TakesAnyLength() const { return FKind == TKind::AnyLength; }
    // How far past the target a song may run besides its allowance; nothing for AllowanceOnly.
    std::optional<int> ExtraMs() const { return FKind == TKind::AllowanceOr ? std::optional<int>(FMs) : std::nullopt; }

private:
    enum class TKind : quint8 { AnyLength, AllowanceOnly, AllowanceOr };
    constexpr TTolerance(TKind Kind, int Ms) : FKind(Kind), FMs(Ms) {}
    TKind FKind;
    int FMs;
};

// The order in which the passes fill the slots, most urgent first.
enum class TSlotPriority : quint8 {
    HighList,    // high-priority fixed lists
    High,        // high-priority categories; high-priority or exact-time blanks
    ExactTime,   // exact-time categories and ordinary fixed lists
    Conditional, // categories with characteristic or label conditions; ordinary blanks
    Plain        // categories of a song category alone
};

// The priority classes one pass fills.
enum class TPassClasses : quint8 {
    HighLists = 1 << int(TSlotPriority::HighList),
    High = 1 << int(TSlotPriority::High),
    ExactTime = 1 << int(TSlotPriority::ExactTime),
    // What the earlier passes left: it absorbs the rest of each range.
    Rest = (1 << int(TSlotPriority::Conditional)) | (1 << int(TSlotPriority::Plain))
};
inline bool PassTakes(TPassClasses Pass, TSlotPriority Class)
{
    return (quint8(Pass) & (1u << quint8(Class))) != 0;
}

// Counts DrawByLength calls over the whole program run: every fourth call prefers the tie with
// the oldest play, and that rhythm deliberately carries over from one generation to the next.
extern int RandDrawCounter;

// The rules that can refuse a candidate, in the order the slot tests them.
enum class TRuleKind {
    Conditions,         // no longer matches the position's category or characteristics
    Label,              // a label on the label restriction list
    TimeRestriction,    // a time restriction of the song blocks the minute
    TitleSeparation,    // the song's frequency group: drawn too close in this day
    ArtistSeparation,   // the artist's frequency group: the artist drawn too close in this day
    FrequencyGroup,     // the song or artist played within the group's period before the day
    MaximumPlays,       // the group's maximum number of plays in its period
    SameTimeSeparation, // played at about this time on the days before
    Length,             // passed every rule but does not fit the position's time
    // The flow rules, tested after all the others (they give way first). Kept after Length so
    // that counts stored by number keep their meaning.
    AlbumSeparation, // a song of the same album too close
    FlowRun,         // one run of a characteristic too long
    FlowTransition   // the step from the neighbouring song
};
inline constexpr int RuleKindCount = int(TRuleKind::FlowTransition) + 1;
// "separacja wykonawcy" and the like, as the command line and the window show them.
QString RuleKindText(TRuleKind Kind);

// Why one draw found no song: every candidate tried, once, under the first rule that refused
// it. The driver hands one to the context around a draw it may have to explain.
struct TWhyNotCounts
{
    std::unordered_map<int, TRuleKind> Refused; // song id -> first refusing rule
    void Note(int SongId, TRuleKind Kind) { Refused.try_emplace(SongId, Kind); }
    int Total() const { return int(Refused.size()); }
    std::array<int, RuleKindCount> Counts() const;
};

// What a refusing rule met. A day check asks for it to name the other play behind a finding;
// a draw never does, so the tests cost it nothing.
struct TRuleConflict
{
    int Minute = -1; // the day's other draw the rule met; -1 none
    int Serial = -1; // that draw's serial
    int Count = 0;   // the plays the maximum test counted
};

// Asked once per fixed list and restricted song when a generation starts; true keeps the song.
using TLabelQuestionEvent = std::function<bool(const QString &Message)>;

// What every slot of one generation shares: the day, the draw histories, the selection flags
// and the one random source (seeded once per generation, so a seed repeats a run exactly).
// The generation driver derives from it; tests use it on its own. Used by the generating thread only.
class TRandContext
{
public:
    TRandContext();
    virtual ~TRandContext() = default;
    TRandContext(const TRandContext &) = delete;
    TRandContext &operator=(const TRandContext &) = delete;

    TDateTime Day = 0;
    TRandedHistoryList SongHistory{TRandedHistoryList::hkSong};
    TRandedHistoryList ArtistHistory{TRandedHistoryList::hkArtist};
    quint8 SelectionFlags = 0;
    int FreeDays; // "DniSwobody": width of an oldest-play group in days
    std::mt19937 Random;
    // Where the library comes from; SongsModule's library unless a test brings its own.
    ISongSourcePtr SongSource;
    // Who tells whether a song meets a quantitative requirement; the program-wide song cache
    // when empty.
    std::shared_ptr<ISongCharacteristics> Characteristics;
    // Lets the window repaint and take a cancel between candidates; engine code never pumps
    // events itself.
    std::function<void()> OnProcessMessages;
    // Query results and candidate lists of this generation's distinct slot conditions; the
    // driver of several days hands each day's generation the same pool.
    std::shared_ptr<TCandidatePool> CandidatePool = std::make_shared<TCandidatePool>();
    // Set by the driver while a draw runs whose refusals it keeps; not owned.
    TWhyNotCounts *WhyNot = nullptr;
    // Set by a day check around one rule test; not owned.
    TRuleConflict *Explain = nullptr;
    // The flow rules of this day; none when the station has none, and then nothing about a
    // draw changes.
    std::shared_ptr<TFlowDay> Flow;

    void Seed(quint32 Value) { Random.seed(Value); }
    // Uniform in [0, Bound); 0 when Bound <= 1.
    int RandomIndex(int Bound);

    void RecordDraw(const TAllowedSong &Song, int Minute);
    void ForgetDraw(int Serial);
    // The latest draw of the song in this generation: the day plus its latest draw minute.
    bool DrawnLastPlay(int SongId, TDateTime &When) const;

    // The artist's frequency group and its related artists (aliases and alias1/alias2);
    // false when the library does not know the artist. Virtual so tests need no server.
    virtual bool ArtistRule(int ArtistId, int &FreqGroup, QList<int> &Related);
};

// Matches a song at least as long as the play time: an exact-time position never gets a song
// it would have to stretch.
class TPlayTimeCondition : public IQueryCondition
{
public:
    explicit TPlayTimeCondition(int APlayTime) : PlayTime(APlayTime) {}
    bool Matches(const TDBSong &Song) const override { return Song.Song_Time >= PlayTime; }
    int PlayTime;
};

// A slot of the day: one clock position to be filled. Created by the driver, which sets Timer
// and Stats (both outlive the slot) and owns it.
class TBaseRandObj
{
public:
    using TPlayTimeCondition = ::TPlayTimeCondition;

    TBaseRandObj();
    virtual ~TBaseRandObj();
    TBaseRandObj(const TBaseRandObj &) = delete;
    TBaseRandObj &operator=(const TBaseRandObj &) = delete;

    bool IgnoreRestrictions = false;
    QString Name;
    TRandContext *Timer = nullptr;
    // Category slots of one condition share theirs; a list slot adds its songs to its own.
    std::shared_ptr<TDBSongQuery> Query;
    IQueryConditionPtr Condition;
    bool HighPriority = false;
    int PlayTime = 0;
    int StartTime = 0;
    bool StartsRange = false;
    TStatsCache *Stats = nullptr;
    quint8 SongCategory = 1;
    TSlotPriority PriorityClass = TSlotPriority::Plain;
    int ItemId = -1;
    quint8 Separation = 2;
    // Quantitative requirement of the slot's hour.
    bool HasRequirement = false;
    bool Registered = false;
    std::optional<TCharKind> RequirementKind; // nothing when the requirement names no kind
    int RequirementValue = -1;
    // The slot's place in the day (the flow rules' row); -1 until numbered.
    int DayRow = -1;

    bool ExactTime() const { return FExactTime; }
    // Drops the built condition: the play-time test depends on it.
    void SetExactTime(bool Value);

    virtual void UpdatePriorityClass() = 0;
    virtual bool CanBeCut() const { return false; }
    virtual void SetStartTime(int Seconds) { StartTime = SlotSecondsToMs(Seconds); }
    virtual void SetSongCategory(int Code) { SongCategory = quint8(Code); }
    void Prepare() { UpdatePriorityClass(); }

    // Target length, start minute, how far past the target a song may run, side of the length
    // search, SubtractMix (lengths without the mix tail). Nothing when no song fits.
    virtual std::unique_ptr<TRandedItem> DrawItem(int Target, int Minute, TTolerance Tolerance, TNearSide Side,
                                                  TDrawMode Mode, bool SubtractMix) = 0;
    // The driver's re-draw and refit searches; only category slots have them.
    virtual std::unique_ptr<TRandedItem> DrawShorter(int MaxLength, int CurrentSongId, bool SubtractMix, int Minute);
    virtual std::unique_ptr<TRandedItem> DrawLonger(int MinLength, int CurrentSongId, bool SubtractMix, int Minute);
    virtual std::unique_ptr<TRandedItem> DrawNearLength(int Minute, int Length, bool Longer);

    // The rule tests for one candidate; the accepted song, or nothing.
    std::unique_ptr<TAllowedSong> TryCandidate(int SongId, int Minute, bool SubtractMix);
    // The first rule (after the position's conditions) that refuses the song at Minute against
    // the draws in the context's history; nothing when it passes them all. A day check asks
    // this for songs already placed, so it judges them by the very tests a draw uses.
    std::optional<TRuleKind> Refusal(const TDBSong &Song, int Minute);
    // Every rule that refuses it, in the same order: what a person choosing by hand is told.
    // Each is handed over as it is found, while the context's Explain still describes it.
    void EachRefusal(const TDBSong &Song, int Minute, const std::function<void(TRuleKind)> &Each);

protected:
    void EnsureQuery();
    bool CategoryCanBeCut() const;

    TDateTime Day() const;

    // Notes a candidate refused for Kind in the running draw's why-not counts, if any.
    void NoteRefusal(int SongId, TRuleKind Kind) const;

private:
    template <class F>
    void ForEachRefusal(const TDBSong &Song, int Minute, F &&Found);
    bool TimeRestrictionsFree(const TDBSong &Song, int Minute) const;
    std::optional<TRuleKind> SongFrequencyRefusal(const TDBSong &Song, int Minute);
    std::optional<TRuleKind> ArtistFrequencyRefusal(int ArtistId, int Minute);
    bool PassesMaximum(const TArFreqGroup &Group, const QList<int> &Ids, bool BySong, int Minute);
    bool PassesSeparation(const TDBSong &Song, int Minute);
    bool FExactTime = false;
};

// A category position: draws from the library songs that match its conditions.
class TRandObj : public TBaseRandObj
{
public:
    explicit TRandObj(std::shared_ptr<IRequirementWatchDog> AWatchDog = {});
    ~TRandObj() override;

    QString Label1;
    QString Label2;
    QList<int> Vocals;
    QList<int> Atmospheres;
    QList<int> Tempos;
    QList<int> Languages;
    QList<int> Types;
    QList<int> Years;
    bool AllConditions = true;
    // Candidate length -> song id, ascending, duplicate lengths kept.
    TDoubleIntegerList Candidates;
    TDoubleIntegerList RequirementCandidates;
    std::shared_ptr<IRequirementWatchDog> WatchDog;

    void UpdatePriorityClass() override;
    bool CanBeCut() const override;
    void SetStartTime(int Seconds) override;
    void SetSongCategory(int Code) override;
    std::unique_ptr<TRandedItem> DrawItem(int Target, int Minute, TTolerance Tolerance, TNearSide Side, TDrawMode Mode,
                                          bool SubtractMix) override;
    std::unique_ptr<TRandedItem> DrawShorter(int MaxLength, int CurrentSongId, bool SubtractMix, int Minute) override;
    std::unique_ptr<TRandedItem> DrawLonger(int MinLength, int CurrentSongId, bool SubtractMix, int Minute) override;
    std::unique_ptr<TRandedItem> DrawNearLength(int Minute, int Length, bool Longer) override;
    // The songs that could take a place of the finished day: the candidates between MinLength
    // and MaxLength, nearest to Target first, that pass every rule at Minute against the
    // context's draws. Take decides on each and returns true to end the search; at most
    // MaxTaken are offered.
    void OfferReplacements(int Minute, int Target, int MinLength, int MaxLength, int MaxTaken,
                           const std::function<bool(std::unique_ptr<TRandedItem> &Item)> &Take);

    // Builds the condition when missing and runs the query over the library.
    void BuildCondition();
    // The condition a song must meet to be a candidate here, built anew.
    ISongQueryPtr MakeCondition() const;
    void BuildCandidates(bool SubtractMix);
    // The weighted draw over a candidate list (which is left as it is) and the length-ordered
    // draw it uses for each group.
    // RecentPlays: each entry's plays in the fortnight before the day, in list order, when known
    // (else each entry is asked about).
    std::unique_ptr<TAllowedSong> WeightedDraw(const TDoubleIntegerList &List, int Target, TNearSide Side, int Minute,
                                               bool SubtractMix, const TRecentPlays *RecentPlays = nullptr);
    std::unique_ptr<TAllowedSong> DrawByLength(const TDoubleIntegerList &List, int Target, TNearSide Side, int Minute,
                                               bool SubtractMix, const TRecentPlays *RecentPlays = nullptr);

    static bool FitsTarget(const TAllowedSong &Song, int Target, TTolerance Tolerance);

private:
    // Everything the slot's query and candidate lists depend on.
    QString ConditionKey() const;
    // All may be null when only the candidates meeting the requirement are wanted.
    void FillCandidates(bool SubtractMix, TDoubleIntegerList *All, TDoubleIntegerList &Matching) const;
    void SetupRequirement();
    bool RequirementOpen(int Hour) const;
    void ClearCandidates();
    std::unique_ptr<TAllowedSong> DrawNearest(TDoubleIntegerList &List, int Target, TNearSide Side, int Minute,
                                              bool SubtractMix);
    TDateTime LastPlayOf(int SongId) const;
    // The window of the recent plays a weighted draw weighs: the fortnight before the day.
    std::pair<TDateTime, TDateTime> RecentWindow() const;
    // The recent plays of every entry of a shared list, counted at its first draw.
    const TRecentPlays *SharedRecentPlays(TSharedList *List) const;
    // Each entry's plays in the fortnight before the day (RecentPlays when given) plus its draws
    // in this generation, in the first List.Count() places of Counts; the lowest of them.
    int RecentPlayCounts(const TDoubleIntegerList &List, const TRecentPlays *RecentPlays,
                         std::vector<int> &Counts) const;
    int SharedRecentPlayCounts(const TDoubleIntegerList &List, const TRecentPlays &RecentPlays,
                               std::vector<int> &Counts) const;
    int PickTie(const TOutwardTies &Ties, const TDoubleIntegerList &List);
    std::unique_ptr<TAllowedSong> DrawAnyAccepted(const TDoubleIntegerList &List, int Start, int Minute,
                                                  bool SubtractMix);
    int NearLengthIndex(int Length, bool Longer);
    std::unique_ptr<TRandedItem> DrawPastLength(int Length, bool Longer, int CurrentSongId, bool SubtractMix,
                                                int Minute);
    std::unique_ptr<TRandedItem> MakeItem(std::unique_ptr<TAllowedSong> Song);

    bool FHasStart = false;
    bool FHasCategory = false;
    TSharedCandidatesPtr FShared; // none without a generation context
    // The shared lists Candidates and RequirementCandidates were copied from; null without one.
    TSharedList *FSharedAll = nullptr;
    TSharedList *FSharedMatching = nullptr;
};

// The state of one fixed list during a generation, shared by all its positions.
class TRandListData
{
public:
    int ListId = -1;
    QList<int> Songs;
    QList<int> Played;
    int LastSongId = -1;
    int LastIndex = -1;

    // Keeps the list songs the library holds, asking about every song with a restricted label
    // (without Question the song is kept). False when the user declined one: the generation
    // must not start. With FullCycles the position saved for the previous day
    // ("listId=lastSongId,lastIndex" lines) is restored.
    bool Build(int AListId, const QString &ListName, const QList<int> &ListSongs, bool FullCycles,
               const QStringList &SavedPositions, const TLabelQuestionEvent &Question,
               const ISongSourcePtr &Source = {});
    // The line saved for the next day: "listId=lastSongId,lastIndex".
    QString PositionLine() const;
    // Puts the list at Index of Songs as if everything up to it had been played.
    void RestoreTo(int Index);

private:
    void RestoreSaved(const QStringList &SavedPositions);
};

// A fixed list position: takes the next song of its list.
class TPlayListObj : public TBaseRandObj
{
public:
    bool RandomOrder = false;
    bool FullCycles = true;
    TRandListData *ListData = nullptr; // owned by the driver

    void UpdatePriorityClass() override
    {
        PriorityClass = HighPriority ? TSlotPriority::HighList : TSlotPriority::ExactTime;
    }
    bool CanBeCut() const override;
    std::unique_ptr<TRandedItem> DrawItem(int Target, int Minute, TTolerance Tolerance, TNearSide Side, TDrawMode Mode,
                                          bool SubtractMix) override;
};

// A blank position: always an empty item of its play time.
class TBlankObj : public TBaseRandObj
{
public:
    QString Info;

    void UpdatePriorityClass() override
    {
        PriorityClass = (ExactTime() || HighPriority) ? TSlotPriority::High : TSlotPriority::Conditional;
    }
    std::unique_ptr<TRandedItem> DrawItem(int Target, int Minute, TTolerance Tolerance, TNearSide Side, TDrawMode Mode,
                                          bool SubtractMix) override;
};

// The built-in allowance of a song of Length: a quarter of it, at most 30 s.
int LengthAllowance(int Length);
// The length a candidate is filed under: the song's marks when set, else Song_Time.
int EffectiveSongLength(const TDBSong &Song);
