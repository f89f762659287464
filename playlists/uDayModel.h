#pragma once

#include "clocks/uClockModel.h"
#include "core/uIntegerList.h"
#include "core/uTDateTime.h"
#include "playlists/uDayHistoryView.h"
#include "playlists/uPlaylistDialogs.h"
#include "playlists/uPlaylistLibrary.h"
#include "playlists/uResultModel.h"

#include <QString>

#include <memory>
#include <optional>

class TTimerPackage;

// The page the main window shows for a day; None before the first day is shown.
enum class TDayView : quint8 { None, Empty, History, Pending, Future };

// The questions of day work. The main window answers with message boxes and its MIX save
// dialog, the command line from its options; tests answer directly.
class IDayDialogs : public IPlaylistDialogs
{
public:
    // OK/Cancel question; true for OK.
    virtual bool AskOkCancel(const QString &Text) = 0;
    // The MIX export of the whole day offered before acceptance. False only when the export
    // failed, which stops the acceptance; a declined export is no failure.
    virtual bool ExportDayMix(TResultModel &Playlist, TDateTime Day) = 0;
    // Whether an accepted day goes back to review. A person is asked with "No" as the answer
    // a stray key gets; a script that asked for the step has answered already, and nothing is
    // lost either way: the history file is kept aside.
    virtual bool AskStepBackAccepted(const QString &Text)
    {
        Q_UNUSED(Text)
        return true;
    }
};

// The server's play history as day work needs it. The program answers with SongsModule.
class IDayPlayHistory
{
public:
    virtual ~IDayPlayHistory() = default;
    virtual void ClearHistory() = 0;
};
using IDayPlayHistoryPtr = std::shared_ptr<IDayPlayHistory>;

// The songs module's play history; does nothing while SongsModule does not exist.
IDayPlayHistoryPtr SongsModulePlayHistory();

// One day of the schedule as the main window and the command line work on it: which page the
// day is in by its files, and the moves between them (accepting, stepping back, planning a
// clock or a package, clearing the history). Owns the three models the window's pages show:
// the playlist under review, the accepted day's list and the clock editor's clock.
//
// Plays reach the server's history only through acceptance. An accepted day that is stepped
// back keeps its plays there, so a second acceptance of the day sends only the plays the
// server does not hold yet; until then its history file is kept aside, so what the server
// counts for the day stays on disk and the step can be undone. Main thread only.
class TDayModel
{
public:
    explicit TDayModel(std::shared_ptr<IDayDialogs> Dialogs, IPlaylistLibraryPtr Library = {},
                       IDayPlayHistoryPtr History = {});
    ~TDayModel();
    TDayModel(const TDayModel &) = delete;
    TDayModel &operator=(const TDayModel &) = delete;

    // Where the play-history tasks of the last-play cache go (the general task processor).
    void SetTaskSink(TResultModel::TTaskSink Sink);

    TResultModel &Playlist() { return *FPlaylist; }
    TDayHistoryView &HistoryView() { return FHistoryView; }
    TClockModel &Clock() { return FClock; }

    TDateTime Day() const { return FDay; }
    TDayView View() const { return FView; }
    // False when the shown day's history file could not be read; the page then says so with
    // MissingHistoryText.
    bool HistoryLoaded() const { return FHistoryLoaded; }
    QString MissingHistoryText() const;
    // Why the shown day's playlist or clock file could not be read (already shown to the
    // user); empty when it was read or there was none.
    const QString &ReadError() const { return FReadError; }
    // The heading of the shown day's printout; in Polish whatever the system's language.
    QString PrintTitle() const;
    // "Przywróć", "Przywróć zegar" or "Wyczyść", by the page shown.
    QString StepBackCaption() const;

    // The page a day belongs on by its files: history wins over the current playlist, which
    // wins over the plan.
    static TDayView DayState(TDateTime Day);
    // The first day of the schedule: no stepping back before it, no previous day required.
    static TDateTime StartDay();
    // Why Day may not be accepted because of the day before it; empty when it may.
    static QString PreviousDayBlocksAcceptance(TDateTime Day);

    // Shows Day on the page its files call for. The work of the day shown so far is saved
    // first, also when the page stays the same; only a call that is not forced for the day and
    // page already shown leaves everything as it is (the calendar closed on the same day). When
    // that save fails the shown day stays as it was and the save's EArError is thrown, so
    // PreviousDay and NextDay throw too.
    TDayView ShowDay(TDateTime Day, bool Force = true);
    // ShowDay for a day whose current file was just saved from Playlist: when the day is pending,
    // its page takes Playlist as it is instead of reading the file back.
    TDayView ShowSavedDay(TDateTime Day, std::unique_ptr<TResultModel> Playlist);
    // Saves the shown clock or playlist and moves to View. A failed save stops here: the page,
    // its content and its modified flag stay, and the error comes back.
    TSaveResult SwitchView(TDayView View, bool Force);
    // Saves the shown playlist or clock to its file and lets go of it; nothing is shown after.
    // On a failed save the day stays shown and the error comes back.
    TSaveResult LeaveDay();

    bool CanGoBack() const;
    bool PreviousDay();
    void NextDay();

    // Why "&Generuj" may not draw the shown day's clock; empty when it may. A clock without
    // positions would leave a list of no rows that yet counts as the day's playlist.
    QString GenerationRefusal() const;

    // "&Zatwierdź" on the pending page; true when the day was accepted.
    bool Accept();
    // "&Przywróć zegar": one stage back from the page shown; true when something changed.
    bool StepBack();
    // An accepted day that was stepped back keeps its history file aside while its plays stay
    // on the server; taking the step back again restores that file and leaves review.
    static QString SetAsideHistoryFileName(TDateTime Day);
    bool CanRestoreAccepted() const;
    // True when the day is accepted again, as it was before it was stepped back.
    bool RestoreAccepted();
    bool CanClearHistory() const { return FView == TDayView::Empty || FView == TDayView::None; }
    // "Wyczyść historię": true when the history was cleared.
    bool ClearHistory();

    // A clock file chosen for the shown day: its copy is saved to the day's plan file when the
    // page is left. A clock that cannot be read changes nothing; its error, like a failed save
    // of the page left, is shown and gives false.
    bool ChooseClock(const QString &ClockPath);
    // "Pusty zegar" for the shown day; false (error shown) when the page left failed to save.
    bool ChooseEmptyClock();
    // Puts Package on the days from the shown day on and shows the last day of the range;
    // nothing when the user declines or the package has no entries.
    std::optional<TDateTime> ApplyPackage(const TTimerPackage &Package);

private:
    void SetView(TDayView View);
    // ShowDay's work; a pending day takes Saved when given.
    TDayView ShowDayWith(TDateTime Day, std::unique_ptr<TResultModel> Saved);
    void FinishStoppedAcceptance(TDateTime Day);
    void ResetClock();
    bool StepBackFromHistory();
    bool StepBackFromPending();
    bool StepBackFromFuture();
    // Takes the plays of a dropped pending playlist out of the last-play cache.
    void DropPendingPlays(TDateTime Day, TDoubleIntegerList Starts);
    void DropPendingFile(const QString &FileName, TDateTime Day);
    bool AskYesNo(const QString &Text);
    // Shows Text as an error; false, so callers can return it.
    bool ShowError(const QString &Text);
    // Shows a failed save; true when Result succeeded.
    bool ShowError(const TSaveResult &Result);
    void QueueTask(const ITaskDataPtr &Task);

    std::shared_ptr<IDayDialogs> FDialogs;
    IPlaylistLibraryPtr FLibrary;
    IDayPlayHistoryPtr FHistory;
    std::unique_ptr<TResultModel> FPlaylist;
    TDayHistoryView FHistoryView;
    TClockModel FClock;
    TResultModel::TTaskSink FTaskSink;
    TDateTime FDay = 0;
    TDayView FView = TDayView::None;
    bool FHistoryLoaded = false;
    QString FReadError;
};
