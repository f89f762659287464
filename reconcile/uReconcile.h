#pragma once

#include "core/uTDateTime.h"
#include "reconcile/uAsRunLog.h"
#include "reconcile/uAsRunMatcher.h"
#include "reconcile/uAsRunSongIndex.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <compare>
#include <memory>
#include <optional>

class IPlaylistLibrary;

// One play of the server's history as a day holds it: the id and the minute of the day.
struct TPlayAt
{
    int Id = -1;
    int Minute = 0;
    auto operator<=>(const TPlayAt &) const = default;
};

struct TDayPlays
{
    QList<TPlayAt> Songs;
    QList<TPlayAt> Artists;
    void Sort();
    bool operator==(const TDayPlays &) const = default;
};

// The server's play history of whole days. The program answers with SongsModule; tests bring
// their own.
class IReconcileServer
{
public:
    virtual ~IReconcileServer() = default;
    // The song and artist plays the history holds for Day; nothing, with the reason in Error,
    // when the server does not answer.
    virtual std::optional<TDayPlays> DayPlays(TDateTime Day, QString &Error) = 0;
    // Puts Plays in place of every play of Day, in one transaction. Empty on success.
    virtual QString ReplaceDayPlays(TDateTime Day, const TDayPlays &Plays) = 0;
};
using IReconcileServerPtr = std::shared_ptr<IReconcileServer>;

// The songs module's server; every request fails while SongsModule does not exist.
IReconcileServerPtr SongsModuleReconcileServer();

// One accepted day against what the log says aired.
struct TDayReconciliation
{
    TDateTime Day = 0;
    // The day as it stands (accepted, or as reconciled last time), every row of its history
    // file; the rows that are not music keep their place in the reconciled day.
    QList<TDayRow> Planned;
    QList<bool> PlannedBlank;
    QList<TDayRow> Aired; // the log's rows of the day
    QList<TMatch> Matches;
    QByteArray CurrentHistory;
    QByteArray NewHistory;
    TDayPlays CurrentPlays;
    TDayPlays NewPlays;
    bool Reconciled = false; // a plan kept from an earlier reconciliation stands beside the day
    bool Applied = false;

    bool Changed() const { return CurrentHistory != NewHistory || !(CurrentPlays == NewPlays); }
    int Count(TMatchKind Kind) const;
};

struct TReconcileRun
{
    QList<TDayReconciliation> Days;
    // Days of the range that may not be reconciled, worded for the user ("accept it first").
    QStringList Refusals;
    // Days of the range the log has nothing for; they are left as they are.
    QStringList Notes;
    bool Changed() const;
};

// Reconciles accepted days with a playout system's as-run log, and undoes it.
//
// A day's history file and its plays on the server are changed together under a marker file
// beside the history file that holds the day as it is to become: the server's plays are
// replaced first (one transaction), then the history file (atomically), then the marker goes.
// A run stopped anywhere leaves the marker, and CompleteStopped finishes that day, so a day is
// either the old one or the new one, never a mix of the two. The planned day is kept beside the
// history file (its bytes, and its plays in a second file) at the first reconciliation, so that
// Undo can give it back byte for byte.
//
// Main thread (or one worker) only; the library is read once, when the first day is prepared.
class TReconciler
{
public:
    explicit TReconciler(IReconcileServerPtr Server = {}, std::shared_ptr<IPlaylistLibrary> Library = {});
    ~TReconciler();

    // Finishes every reconciliation or undo that was stopped part way; the days finished.
    // Throws EArError when one cannot be finished (the server refuses).
    QList<TDateTime> CompleteStopped();

    // Compares the days From..To (0: the log's first and last day) with the log. Nothing is
    // changed. Throws EArError when the server does not answer.
    TReconcileRun Prepare(const TAsRunLog &Log, TDateTime From, TDateTime To, int ToleranceMs);
    // The accepted Day as it stands, with its plays, before any log is compared with it.
    // Throws EArError when its history file cannot be read or the server does not answer.
    TDayReconciliation ReadDay(TDateTime Day);
    // Puts what aired in place of the day; nothing when it would not change. Throws EArError.
    void Apply(TDayReconciliation &Day);

    // Whether Day holds a reconciliation that Undo can take back.
    static bool IsReconciled(TDateTime Day);
    // Gives back the planned day: its history file byte for byte and its plays. Throws
    // EArError when the day was not reconciled or the server refuses.
    void Undo(TDateTime Day);

    const TAsRunSongIndex &Songs();

private:
    void PrepareDay(TDayReconciliation &Day, const QList<TAsRunRow> &Rows, int ToleranceMs);
    void BuildNewDay(TDayReconciliation &Day);
    // Finishes the change the marker of Day holds; false when there was none to finish.
    bool Complete(TDateTime Day);

    IReconcileServerPtr FServer;
    std::shared_ptr<IPlaylistLibrary> FLibrary;
    std::optional<TAsRunSongIndex> FSongs;
};

// Files beside the history file of Day: the planned day kept at the first reconciliation, its
// plays, and the marker of a change under way.
QString PlanFileName(TDateTime Day);
QString PlanPlaysFileName(TDateTime Day);
QString ReconcilingFileName(TDateTime Day);

// "accept it first": why Day cannot be reconciled.
QString NotAcceptedText(TDateTime Day);
