#pragma once

#include "core/uTDateTime.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

class QAction;
class QWidget;
class TClockModel;
class TResultModel;
struct TStatLists;

// Places in the main window that other areas fill with their own widgets. Each setter may be
// called before or after the main window exists; a window created later picks the factory up,
// one that exists already takes it the next time it shows a day.

// The clock editor of the future page. It edits the day's clock in place: the main window
// loads, saves and clears the model and tells the page through ClockChanged.
class IClockEditorPage
{
public:
    virtual ~IClockEditorPage() = default;
    virtual QWidget *Widget() = 0;
    // The model was loaded, cleared or replaced under the page.
    virtual void ClockChanged() = 0;
    // The editor's own actions that the main window's buttons forward to in the future view
    // ("Przesuń w górę", "Przesuń w dół", "Usuń", "Dodaj kategorię/audycję"); the buttons
    // take their enabling from them. Null when the page has no such action.
    virtual QAction *MoveUpAction() = 0;
    virtual QAction *MoveDownAction() = 0;
    virtual QAction *DeleteAction() = 0;
    virtual QAction *AddAction() = 0;
    // Actions the page wants in the main menu while the future view is shown (its view
    // menu); may be empty.
    virtual QList<QAction *> MenuActions() { return {}; }
};
using TClockEditorFactory = std::function<std::unique_ptr<IClockEditorPage>(TClockModel &Clock, QWidget *Parent)>;
void SetClockEditorFactory(TClockEditorFactory Factory);
const TClockEditorFactory &ClockEditorFactory();

// The day summary panel docked at the right of the pending playlist. It follows the playlist through
// TResultModel::SetSummaryHook, which it may set itself.
using TDaySummaryFactory = std::function<QWidget *(TResultModel &Playlist, QWidget *Parent)>;
void SetDaySummaryFactory(TDaySummaryFactory Factory);
const TDaySummaryFactory &DaySummaryFactory();

// The statistics window of "Statystyki": shown (not modal) for the lists of the selected rows
// and the shown day; the returned window is closed by the main window when the pending view is
// left, and the action is checked while it is open. Called again with new lists while the
// window is open, when the focused line changes: then it returns the same window.
using TStatisticsWindowOpener = std::function<QWidget *(QWidget *Parent, const TStatLists &Lists, TDateTime Day)>;
void SetStatisticsWindowOpener(TStatisticsWindowOpener Opener);
const TStatisticsWindowOpener &StatisticsWindowOpener();

// Opens a clock file of the empty page's clock list in a modal clock editor; the list is read
// again afterwards, since the editor may rename or save the clock.
using TClockFileEditor = std::function<void(QWidget *Parent, const QString &Path)>;
void SetClockFileEditor(TClockFileEditor Editor);
const TClockFileEditor &ClockFileEditor();
