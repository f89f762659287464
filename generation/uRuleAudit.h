#pragma once

#include "clocks/uClockModel.h"
#include "core/uTDateTime.h"
#include "db/uDBSongQuery.h"
#include "generation/uRandClassess.h"
#include "generation/uRandTimer.h"
#include "generation/uStatsCache.h"
#include "playlists/uDayHistoryView.h"

#include <QList>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

class TResultModel;
class TResultSongData;
class TFlowRuleSet;
struct TFlowRow;

// One row of a day as the rule check reads it.
struct TAuditRow
{
    int Start = 0;   // ms after midnight
    int SongId = -1; // -1: a blank or an empty position, never checked
    int ItemId = -1; // the clock item the row was drawn for; -1 when none is known
    bool Blank = false;
    QString Song; // "artist - title", for the findings
};

// A row that breaks a rule at its position and time.
struct TRuleFinding
{
    int Row = -1; // index into the checked rows
    int Start = 0;
    int SongId = -1;
    QString Song;
    TRuleKind Rule = TRuleKind::Conditions;
    QString Title;     // names the rule where its kind alone says too little: "przejście tempa"
    QString Found;     // "38 min"; what the rule measured, empty when it measures nothing
    QString Limit;     // "60 min"; what it allows
    QString Compare;   // how Found stands to Limit: "<" or ">"
    QString Detail;    // a name or a note when there is no measure (a label, a restriction)
    int OtherRow = -1; // the day's other play it conflicts with
    int OtherStart = -1;

    // "separacja wykonawcy: 38 min < 60 min"
    QString Text() const;
};

// Checks a day's playlist against the rules, with the very tests the draw uses (the slot
// objects' restriction tests over a draw history and the play statistics), so a check and a
// generation never disagree about a rule.
//
// Each rule is judged in the walk that is most lenient for it (RuleJudgedBackwards), the same
// walks a generation makes over its finished day before handing it over. A song that replaces
// another (CandidateRules) is judged as a draw at that position would be: against the whole rest
// of the day.
//
// Rows of blank positions and fixed lists are not checked; their songs still count against the
// others. Without a clock the rows are checked against the rules that need no clock position.
// Used by one thread at a time; it reads the library through its song source's lock.
class TRuleAudit
{
public:
    using TArtistRule = std::function<bool(int ArtistId, int &FreqGroup, QList<int> &Related)>;

    // History: the server's plays (the day itself and later days never count); Songs: the
    // library; Library: what reads the open days' playlists.
    explicit TRuleAudit(TDateTime Day, IPlayHistoryPtr History = {}, ISongSourcePtr Songs = {},
                        IPlaylistLibraryPtr Library = {});
    ~TRuleAudit();
    TRuleAudit(const TRuleAudit &) = delete;
    TRuleAudit &operator=(const TRuleAudit &) = delete;

    TDateTime Day() const;
    // The day's clock: its positions give each row its conditions and flags. False when a
    // position names nothing that can be drawn (the other positions still count).
    bool SetClock(const TClockPositions &Positions);
    // Where the artists' frequency groups and aliases come from; the library by default.
    void SetArtistRule(TArtistRule Rule);
    // Plays before the day: the open days' playlists before it and the server's history.
    void LoadPlays();

    void SetRows(std::vector<TAuditRow> Rows);
    const std::vector<TAuditRow> &Rows() const { return FRows; }
    std::vector<TRuleFinding> Check();

    // Every rule Song would break in place of Row's song, against the rest of the day. The
    // first call for a row sets the rest of the day up; later calls for it are quick.
    std::vector<TRuleKind> CandidateRules(int Row, const TDBSong &Song);

private:
    class TContext;
    const TBaseRandObj *SlotOf(int Row) const;
    bool Checked(int Row) const;
    std::optional<TDBSong> LibrarySong(int SongId) const;
    void ResolveSlots();
    void Record(int Row, const TDBSong &Song);
    using TJudged = std::function<void(TRuleKind Rule, const TRuleConflict &Conflict)>;
    void Judge(int Row, const TDBSong &Song, const TJudged &Each);
    void ClearHistory();
    void Pass(bool Backwards, std::vector<TRuleFinding> &Findings);
    TRuleFinding Describe(int Row, const TDBSong &Song, TRuleKind Rule, const TRuleConflict &Conflict) const;
    // The flow rules read the rows in their order, not a draw history: the day's rows by start
    // as they sound (Order: row index of each).
    std::vector<TFlowRow> FlowRows(std::vector<int> &Order, int Without = -1) const;
    void AddFlowFindings(std::vector<TRuleFinding> &Findings) const;

    std::unique_ptr<TContext> FContext;
    std::vector<TAuditRow> FRows;
    std::vector<int> FSlotOf; // row -> slot index, -1 for the clockless default
    std::map<const TBaseRandObj *, ISongQueryPtr> FConditions;
    std::map<int, int> FRowOfSerial;
    int FCandidateRow = -1;
    std::shared_ptr<const TFlowRuleSet> FFlow; // none when the station has no flow rules
    // The rest of the day as the flow rules read it, for FCandidateRow.
    std::vector<TFlowRow> FCandidateFlow;
    int FCandidateFlowAt = -1;
};

// The rows of a pending playlist, in its display order.
std::vector<TAuditRow> AuditRows(const TResultModel &Playlist);
// The plays of an accepted day as the server holds them, in time order; nothing when the
// server could not be asked (a day checked without its plays would pass as clean).
std::optional<std::vector<TAuditRow>> AcceptedDayRows(TDateTime Day, IPlayHistory &History, ISongSource &Songs);

// A whole day checked as it is on disk: the pending playlist with its plan, or the accepted
// day's plays (without a clock: its plan is gone).
struct TDayAudit
{
    bool Ok = false;
    QString Error; // why the day could not be checked, Polish
    bool Accepted = false;
    std::vector<TAuditRow> Rows;
    std::vector<TRuleFinding> Findings;
};
TDayAudit AuditDay(TDateTime Day, IPlayHistoryPtr History = {}, ISongSourcePtr Songs = {});

// The song picker's rule column for one line of a playlist: what each candidate would break in
// place of the line's song, and the order that offers the songs breaking nothing first. The
// rest of the day is set up once; each song is judged once and remembered by its id.
class TPickerRules
{
public:
    // Line: the playlist line being filled or replaced, judged at its position of the day's
    // clock, against the playlist as the window holds it.
    TPickerRules(const TResultModel &Playlist, int Line, IPlayHistoryPtr History = {}, ISongSourcePtr Songs = {});
    // An audit with its rows and plays set; Row is the row being filled.
    TPickerRules(std::unique_ptr<TRuleAudit> Audit, int Row);
    ~TPickerRules();
    TPickerRules(const TPickerRules &) = delete;
    TPickerRules &operator=(const TPickerRules &) = delete;

    const std::vector<TRuleKind> &Rules(const TDBSong &Song);
    // "separacja wykonawcy, etykieta"; empty when the song breaks none.
    QString Text(const TDBSong &Song);
    // Indexes into Songs: the songs that break no rule first, then the others, each group in
    // the order given (the picker's own, the longest unplayed first).
    std::vector<int> Order(const std::vector<const TDBSong *> &Songs);

private:
    std::unique_ptr<TRuleAudit> FAudit;
    int FRow = -1;
    std::unordered_map<int, std::vector<TRuleKind>> FKnown;
};

// "Sprawdź regułę dnia" of the playlist window: the playlist as the window holds it (edits not
// saved yet included) with the day's clock; each finding's Row is its line.
std::vector<TRuleFinding> CheckPlaylist(const TResultModel &Playlist, TDateTime Day, IPlayHistoryPtr History = {},
                                        ISongSourcePtr Songs = {});
// The other play of a finding as its line shows it: "10:38:00.000 Artysta - Tytuł"; empty when
// there is none.
QString OtherPlayText(const TRuleFinding &Finding, const std::vector<TAuditRow> &Rows);
// The line of an accepted day's list that shows Play: the server knows a play by its song and
// moment, the list by its texts and hour. The line of the same "artist - title" nearest in time,
// within a minute; -1 when there is none.
int HistoryLineOfPlay(const QList<TDayHistoryView::TLine> &Lines, const TAuditRow &Play);

// Why an empty line stayed empty: the day's note of the same clock item nearest its start;
// null when the generation left none.
const TEmptyPositionReport *EmptyLineReport(const TResultSongData &Line,
                                            const std::vector<TEmptyPositionReport> &Reports);
// "Nie znaleziono utworu: kandydaci 42; separacja wykonawcy 30, długość 12"
QString EmptyLineTip(const TEmptyPositionReport &Report);
