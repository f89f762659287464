#pragma once

#include "core/uIntegerList.h"
#include "core/uSaveResult.h"
#include "core/uTDateTime.h"
#include "db/uTaskProcessor.h"
#include "playlists/uDrawnPosition.h"
#include "playlists/uPlaylistDialogs.h"
#include "playlists/uPlaylistLibrary.h"
#include "playlists/uResultSongData.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

// What the statistics lists need to know of an artist. The program answers from the songs
// module and the artist alias lists.
class IArtistDirectory
{
public:
    virtual ~IArtistDirectory() = default;
    virtual QString ArtistName(int ArtistId) = 0; // empty when unknown
    // Alias 1, alias 2 and then the artist's alias list; -1 where an alias is not set.
    virtual QList<int> AliasIds(int ArtistId) = 0;
};
using IArtistDirectoryPtr = std::shared_ptr<IArtistDirectory>;
IArtistDirectoryPtr SongsModuleArtists();

// One entry of the statistics window's song or artist list.
struct TStatEntry
{
    QString Text;
    int Id = -1;
    bool Alias = false;
    friend bool operator==(const TStatEntry &, const TStatEntry &) = default;
};

// The artist's entry followed by its alias artists that have a name, marked as aliases: the
// plays of all of them are the artist's.
QList<TStatEntry> ArtistEntries(int ArtistId, const QString &Name, IArtistDirectory &Artists);

struct TStatLists
{
    QList<TStatEntry> Songs;
    QList<TStatEntry> Artists;
    bool IsEmpty() const { return Songs.isEmpty() && Artists.isEmpty(); }
};

// The day playlist under review: the rows of a generation or of the day's current file, the
// editing operations and acceptance into the play history. The playlist window shows it and
// forwards the user's actions; the command line drives it directly.
//
// Rows (creation order, owning) and Lines (day order, referring to rows) are kept apart:
// moves and swaps change only the order of the lines. Focus and selection refer to rows, so
// they follow a row that moves. Main thread only.
class TResultModel
{
public:
    // Columns of the playlist view, in view order.
    enum class TColumn : quint8 { Hour, Category, Artist, Title, Time, Mix, ClockCategory };
    static constexpr int ColumnCount = 7;
    static std::optional<TColumn> ColumnAt(int Number); // nothing outside the view's columns

    // Where play-history tasks go (the general task processor in the program).
    using TTaskSink = std::function<void(const ITaskDataPtr &Task)>;
    // What the docked day summary panel is to do after a change.
    enum class TSummaryAction { Clear, Recompute, ClearAndRecompute };
    using TSummaryHook = std::function<void(TSummaryAction Action)>;

    explicit TResultModel(std::shared_ptr<IPlaylistDialogs> Dialogs = {}, IPlaylistLibraryPtr Library = {});
    ~TResultModel();
    TResultModel(const TResultModel &) = delete;
    TResultModel &operator=(const TResultModel &) = delete;

    void SetTaskSink(TTaskSink Sink) { FTaskSink = std::move(Sink); }
    void SetSummaryHook(TSummaryHook Hook) { FSummaryHook = std::move(Hook); }
    // Told after every change of the lines or their content, so a view can refresh.
    void SetChangeHook(std::function<void()> Hook) { FChangeHook = std::move(Hook); }
    void SetArtistDirectory(IArtistDirectoryPtr Directory) { FArtists = std::move(Directory); }

    // ---- Rows and lines
    int LineCount() const { return int(FLines.size()); }
    TResultSongData *Line(int Index) const; // nullptr outside the range
    int IndexOfRow(const TResultSongData *Row) const { return int(FLines.indexOf(Row)); }
    QList<const TResultSongData *> DisplayedRows() const;
    int RowCount() const { return int(FRows.size()); }
    TResultSongData *Row(int Index) const { return FRows.at(size_t(Index)).get(); }

    // One position handed over by the generation. A song missing from the library gives no
    // row (false).
    bool AddResultItem(const TDrawnPosition &Position);
    void AppendRow(std::unique_ptr<TResultSongData> Row);
    void ClearRows();

    // ---- Files
    const QString &FileName() const { return FFileName; }
    void SetFileName(const QString &Value) { FFileName = Value; }
    bool Modified() const { return FModified; }
    TDateTime Day() const { return FDay; }
    void SetDay(TDateTime Value) { FDay = Value; }

    // Writes FileName when forced or modified; a failure is logged and returned, and the
    // playlist stays modified.
    TSaveResult SaveCurrentFile(const QString &FileName, bool Force);
    bool LoadCurrentFile(const QString &FileName);
    // The day's current file when it exists, otherwise an empty playlist.
    void LoadCurrentDay(TDateTime Day);
    bool SaveCurrentDay(TDateTime Day);

    // ---- Timing
    // The start of the row after Row when that one has song category NextCategory; sets Row's
    // Duration and, where the categories mix, its MixedOverlap.
    int NextStart(TResultSongData &Row, const QString &NextCategory) const;
    // Adds Delta to the starts of the lines after Line, up to the first fixed start.
    void ShiftFollowing(int Line, int Delta);

    // ---- Focus and selection (line numbers in day order)
    int FocusedLine() const;
    void SetFocusedLine(int Line);
    QList<int> SelectedLines() const;
    void SetSelectedLines(const QList<int> &Lines);
    // Focuses Line and makes it the only selected one (-1 clears both).
    void FocusLine(int Line);

    // ---- Editing (on the focused line unless said otherwise)
    bool DeleteRow();
    bool MoveRowUp();
    bool MoveRowDown();
    bool CanSwap() const { return FSelected.size() == 2; }
    bool SwapRows();
    bool FillRow();
    // "Wymień utwór" or "Uzupełnij utwór", after the focused row.
    QString FillCaption() const;
    bool InsertSong();
    // ItemId must name an existing blank clock item.
    bool InsertBlank(int ItemId);

    // What the edit dialog shows and gives back.
    struct TRowEdit
    {
        int Hour = 0;
        int PlayTime = 0;
        bool OwnHour = false;
        QString FileText; // folder and file name
        QString Comment;  // blank rows only
    };
    TRowEdit EditValues(int Line) const;
    // Shows a note when the edit makes the lines before the next fixed start run past it.
    bool ApplyEdit(int Line, const TRowEdit &Edit);
    // How far the lines after Line run past the next fixed start (0 when they do not or there
    // is none); Fixed gets that start's line.
    int FixedStartOverrun(int Line, int *Fixed = nullptr) const;
    // Caption of the edit dialog: "Serwis" for the service category, else "Edycja utworu".
    QString EditCaption(int Line) const;

    // ---- Checks and acceptance
    bool AllFilled(bool Select);
    bool CheckFilled();
    bool IsComplete() const;
    // Sends the day's plays and waits until the server holds them, then writes the history
    // file. False with AcceptError (also shown) when either fails; the day then stays pending.
    bool AcceptPlaylist(TDateTime Day, bool Overwrite = false);
    // AcceptPlaylist, then the day's working files go.
    bool AcceptDay(TDateTime Day);
    // Why the last acceptance failed; empty after one that worked.
    QString AcceptError() const { return FAcceptError; }
    void CollectSongStarts(TDoubleIntegerList &List) const;
    void MarkModified();

    // ---- Statistics ("Statystyki")
    // One line selected and its row is not an empty position.
    bool CanShowStatistics() const;
    // The songs of the selected rows and their artists, each artist followed by its named
    // alias artists; what the statistics window shows for Day.
    TStatLists StatisticsLists() const;

    // ---- Undo
    // The lines (copies, in day order), focus and selection: what an undone edit puts back.
    struct TSnapshot
    {
        std::vector<TResultSongData> Lines;
        int Focused = -1;
        QList<int> Selected;
    };
    TSnapshot Snapshot() const;
    // The rows become copies of the snapshot's lines; the file name and day stay. Counts as an
    // edit: the playlist is marked modified.
    void Restore(const TSnapshot &Snapshot);

    // ---- Display
    QString CellText(int Line, TColumn Column) const;
    static QString ColumnTitle(TColumn Column);
    static int ColumnWidth(TColumn Column);

private:
    TResultSongData *Focused() const;
    void Changed();
    void QueueTask(const ITaskDataPtr &Task);
    void RemoveRow(TResultSongData *Row);
    // Starts of the lines from First on: each the previous start plus play time, up to the
    // first fixed start.
    void RechainFrom(int First);
    void InsertNewRow(std::unique_ptr<TResultSongData> Row);
    void RetimeSwapped(int Line, int OldHour, int OldDuration);
    bool ConfirmLongerTime(const TResultSongData &Row, int NewTime);
    bool Confirm(const QString &Text);
    void Summaries(TSummaryAction Action);

    std::shared_ptr<IPlaylistDialogs> FDialogs;
    IPlaylistLibraryPtr FLibrary;
    std::vector<std::unique_ptr<TResultSongData>> FRows;
    QList<TResultSongData *> FLines;
    TResultSongData *FFocused = nullptr;
    QList<TResultSongData *> FSelected;
    QString FFileName;
    QString FAcceptError;
    bool FModified = false;
    TDateTime FDay = 0;
    TTaskSink FTaskSink;
    TSummaryHook FSummaryHook;
    std::function<void()> FChangeHook;
    IArtistDirectoryPtr FArtists;
};

// Typing filter of the "99:99:99.999" time edits: whether Digit may go at Position (0-based,
// colons and dot included) when the text already reads Text. The tens of minutes and seconds
// take 0-5; in an hour field the first digit takes 0-2 and after a 2 the second refuses 4-9.
bool TimeEditAccepts(const QString &Text, int Position, QChar Digit, bool HourField);

// Where an acceptance under way keeps the playlist it is accepting, beside the current file.
QString AcceptingFileName(TDateTime Day);

// Completes an acceptance of Day that was stopped part way. The plays reach the server before
// the history file is written, so a day with a history file only lacks the removal of its
// working files and marker; a day without one is accepted again with the playlist that was
// being accepted (the server records only the plays it does not hold yet), also when the current
// file changed since (kept as "<current>.bak"). Nothing else may touch such a day first: a new
// playlist would add its plays beside the old ones. True when the day is accepted afterwards;
// false with Error when a stopped acceptance failed again, false without it when there was
// nothing to complete. Library defaults to the songs module.
bool CompleteAcceptedDay(TDateTime Day, QString *Error = nullptr, IPlaylistLibraryPtr Library = {});
// Removes the marker (and working files) of every day that is accepted whole: a run stopped
// between the history file and the marker's removal leaves one behind.
void RemoveFinishedAcceptanceMarkers();
// What the user does after an acceptance that stopped once the server may hold the plays.
QString StoppedAcceptanceAdvice();
// The refusal of anything that would touch a day whose acceptance is unfinished.
QString UnfinishedAcceptanceText(TDateTime Day);
