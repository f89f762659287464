#pragma once

#include "core/uArUtils.h"
#include "db/uDBSongQuery.h"
#include "generation/uRandClassess.h"
#include "rules/uArFlowRules.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <array>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

// What the flow rules read of one song.
struct TFlowSong
{
    int SongId = -1;
    int AlbumId = -1;
    int Category = 1;
    // Option ids by characteristic kind (type, mood, tempo, vocal, language); tempo of the whole song.
    std::array<int, 5> Options{-1, -1, -1, -1, -1};
    int TempoIn = -1;
    int TempoOut = -1;
    QString Text; // "Artysta – Tytuł", for the findings

    // Without the text when only the rules will read it: a draw judges thousands of songs.
    static TFlowSong From(const TDBSong &Song, bool WithText = true);
    int Whole(TCharKind Kind) const;
    // What a listener hears at the start and at the end: for tempo the intro's and the ending's
    // own when set, the song's tempo otherwise.
    int Intro(TCharKind Kind) const;
    int Ending(TCharKind Kind) const;
};

// How a row of the day counts for the flow rules.
enum class TFlowRowKind : quint8 {
    Music,  // a song of a music category: runs and transitions read it
    Pass,   // heard but no music (a blank, a broadcast, a jingle): it neither counts in a run nor
            // breaks one, but no transition crosses it
    Unknown // not drawn yet, or left empty: nothing is known, so it ends runs and transitions
};

struct TFlowRow
{
    TFlowRowKind Kind = TFlowRowKind::Unknown;
    int Minute = 0; // minutes after midnight
    TFlowSong Song; // for Music rows (and Pass rows, which still carry their album)
};

// How far the flow rules give way when a position finds no song otherwise. They give way
// before any other rule: a listener forgives two slow songs in a row sooner than the same title
// twice an hour, so the separation and frequency rules never yield to them. Among themselves
// the transitions yield first, then the runs, the album separation last.
enum class TFlowRelax : quint8 { None, NoTransitions, NoRuns, NoFlowRules };

// One breach found in a day, at the later of the rows involved.
struct TFlowFinding
{
    int Row = -1;
    int Other = -1; // the neighbour behind it: the previous song of the run, transition or album
    TRuleKind Rule = TRuleKind::FlowTransition;
    QString Title;   // "przejście tempa"; empty for the rule's own name
    QString Found;   // "38 min", "4"
    QString Limit;   // "120 min", "3"
    QString Compare; // "<", ">"
    QString Detail;  // "Szybkie → Wolne po 'Artysta – Tytuł'"
};

// A copy of the flow rules and of the option lists they read, taken when a generation or a day
// check starts, so the rules cannot change under it. Thread-safe to read.
class TFlowRuleSet
{
public:
    // OptionOrder: each kind's option ids in list order (the steps of a Step rule).
    TFlowRuleSet(const TArFlowRules &Rules, std::array<QList<int>, 5> OptionOrder);
    // The program's rules with the program's option lists; nothing when there are none, so a
    // day without flow rules is generated exactly as before.
    static std::shared_ptr<const TFlowRuleSet> FromProgram();

    // Whether a song of Category is music to the flow rules.
    bool IsMusic(int Category) const { return FMusic.contains(Category); }
    int AlbumMinutesFor(int Category) const;
    const std::vector<TArFlowRule> &Rules() const { return FRules; }

    // Every flow rule Song would break as the song of Row, against the rows on both sides
    // (its own row's content is ignored), in the order album, run, transition. AlbumRows: the
    // rows whose song has Song's album, when the caller keeps such an index (every row is
    // looked at otherwise).
    std::vector<TRuleKind> Refusals(const std::vector<TFlowRow> &Rows, int Row, const TFlowSong &Song,
                                    TFlowRowKind Kind, int Minute, TFlowRelax Relax = TFlowRelax::None,
                                    const std::vector<int> *AlbumRows = nullptr, bool FirstOnly = false) const;
    // Every breach of a finished day, each at the later of its rows, in row order.
    std::vector<TFlowFinding> Findings(const std::vector<TFlowRow> &Rows) const;

private:
    bool AlbumClash(const TFlowRow &A, const TFlowRow &B) const;
    // The step of Step rules between Ending and Intro on the kind's list; -1 when either is not on it.
    int StepBetween(TCharKind Kind, int Ending, int Intro) const;
    // The first rule the pair From → To breaks; null when none.
    const TArFlowRule *BrokenTransition(const TFlowSong &From, const TFlowSong &To) const;

    QSet<int> FMusic;
    int FAlbumMinutes = 0;
    QMap<int, int> FCategoryMinutes;
    std::vector<TArFlowRule> FRules;
    std::array<QList<int>, 5> FOrder;
};

// The flow rules during one generation: the day's rows in clock order with what is drawn for
// each so far. The driver's draw history feeds it (RecordDraw/ForgetDraw); a candidate is
// judged against the rows already filled on both sides, so whichever neighbour is drawn last
// sees the other. Used by the generating thread only.
class TStatsCache;

class TFlowDay
{
public:
    // Stats and Day: the plays before the day, which an album played late the evening before
    // still separates from the morning's draws; without them only the day's own draws count.
    TFlowDay(std::shared_ptr<const TFlowRuleSet> Rules, ISongSourcePtr Songs, TStatsCache *Stats = nullptr,
             TDateTime Day = 0);

    // Numbers the slots (their DayRow) and marks the rows that are never music whatever is drawn.
    void Setup(const std::vector<std::unique_ptr<TBaseRandObj>> &Slots);
    void Record(const TAllowedSong &Song, int Minute);
    void Forget(int Serial);
    // The first flow rule the song breaks at the slot's row; nothing when it breaks none.
    std::optional<TRuleKind> Refusal(const TBaseRandObj &Slot, const TDBSong &Song, int Minute) const;

    TFlowRelax Relax = TFlowRelax::None;
    const std::vector<TFlowRow> &Rows() const { return FRows; }

private:
    TFlowRowKind KindOf(int Row, int Category) const;
    // Whether a song of Album was played from From to the day's start.
    bool AlbumPlayedBefore(int Album, TDateTime From) const;

    std::shared_ptr<const TFlowRuleSet> FRules;
    ISongSourcePtr FSongs;
    TStatsCache *FStats = nullptr;
    TDateTime FDay = 0;
    // The library's songs by album, gathered the first time the day before is asked about.
    mutable std::optional<std::unordered_map<int, std::vector<int>>> FAlbumSongs;
    // Each album's latest play before the day once asked (0: none), so the morning's candidates
    // ask the statistics once per album.
    mutable std::unordered_map<int, TDateTime> FAlbumLastPlay;
    std::vector<TFlowRow> FRows;
    std::vector<bool> FFixedPass; // rows that are no music whatever they hold
    std::unordered_map<int, int> FRowOfSerial;
    std::unordered_map<int, std::vector<int>> FAlbumRows;
};

// "'Artysta – Tytuł'"
QString FlowNeighbourText(const TFlowSong &Song);
