// The main window's actions: what each does and when it may.
#include "ui/uMainForm.h"

#include "clocks/uClockModel.h"
#include "clocks/uTimerList.h"
#include "clocks/uTimerPackeges.h"
#include "core/uAppConfig.h"
#include "core/uArError.h"
#include "core/uArUtils.h"
#include "core/uSaveResult.h"
#include "db/uDBSongsModule.h"
#include "ui/core/uPrintList.h"
#include "ui/exports/uExportDialogs.h"
#include "ui/playlists/uDayHistoryForm.h"
#include "ui/playlists/uResultForm.h"
#include "ui/playlists/uWindowDayDialogs.h"
#include "ui/uWindowRegistry.h"

#include <QAction>
#include <QDateEdit>
#include <QFileDialog>
#include <QHeaderView>
#include <QMenu>
#include <QPrinter>
#include <QPrinterInfo>
#include <QListWidget>
#include <QTreeView>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace {

// A hidden action is disabled too, whatever Enabled says, so callers may pass a condition that
// makes sense only on the page where the action is shown.
void Show(QAction *Action, bool Visible, bool Enabled)
{
    Action->setVisible(Visible);
    Action->setEnabled(Visible && Enabled);
}

} // namespace

// Works out each state anew from the day model, the clock page and the registered windows, so it
// can be called after any change and in any view. The separators come last because they read the
// visibility set for the actions above them.
void TMainForm::UpdateActions()
{
    const TDayView V = FDay->View();
    const bool Pending = V == TDayView::Pending;
    const bool Future = V == TDayView::Future;
    const bool Ready = FInitialized;
    TResultModel &Playlist = FDay->Playlist();
    const QList<int> Selected = Playlist.SelectedLines();
    const int Focused = Playlist.FocusedLine();
    // Editing one line needs both a single selected line and a focused one; with two lines
    // selected, or with no focus, fill, move and delete are disabled on the pending page.
    const bool One = Selected.size() == 1 && Focused >= 0;

    Show(acnSwap, Pending, Playlist.CanSwap());
    Show(acnSaveClock, Future, true);
    acnAdd->setVisible(false);
    Show(acnAddSong, Pending, true);
    Show(acnInsertSong, Pending, true);
    Show(acnFillSong, Pending, One);
    const QString Fill = Playlist.FillCaption();
    acnFillSong->setText(Fill);
    // The index is tested first because a negative focus means there is no line to look up. A
    // focused line that already holds something gets the replacing caption, an empty one the
    // adding caption.
    acnAddSong->setText(Focused >= 0 && !Playlist.Line(Focused)->Empty ? u"Wymień utwór"_s : u"&Dodaj utwór"_s);

    // Takes the getter of one of the clock page's own actions and reports its state. Without a
    // page, or when the getter returns null, the answer is false, so the window's button is
    // greyed.
    const auto PageEnabled = [this](QAction *(IClockEditorPage::*Get)()) {
        QAction *Own = FClockPage ? (FClockPage.get()->*Get)() : nullptr;
        return Own && Own->isEnabled();
    };
    // With five lines, focus 0 disables moving up, and focus 4 disables moving down because 4 + 1
    // < 5 is false. On the future page the clock editor decides instead.
    Show(acnMoveUp, Pending || Future, Pending ? One && Focused > 0 : PageEnabled(&IClockEditorPage::MoveUpAction));
    Show(acnMoveDown, Pending || Future,
         Pending ? One && Focused + 1 < Playlist.LineCount() : PageEnabled(&IClockEditorPage::MoveDownAction));
    Show(acnDelete, Pending || Future, Pending ? One : PageEnabled(&IClockEditorPage::DeleteAction));

    Show(acnGenerate, Future, !FGenerating);
    Show(acnChangeClock, Future, true);
    Show(acnAccept, Pending, true);
    Show(acnSaveToTxt, Pending, true);
    Show(acnSaveToSimian, Pending, true);
    Show(acnSaveToFile, Pending, true);
    Show(acnSavePlayListAsMix, Pending, true);
    Show(acnSaveToMixFile, Pending, true);
    Show(acnSaveSelectedToMix, Pending, true);
    Show(acnSaveToMixFromDays, true, Ready);
    Show(acnSaveToMIXByRange, true, Ready);
    Show(acnStatistics, Pending, Playlist.CanShowStatistics() && bool(StatisticsWindowOpener()));
    // FStatistics is a QPointer and turns null when its window is destroyed, so the check mark
    // follows a window the user has closed at the next update.
    acnStatistics->setChecked(bool(FStatistics));
    // Hidden on the history page but enabled, it would share Ctrl+Backspace with "Przywróć" and
    // Qt fires neither of two enabled actions with one shortcut.
    const bool StepBackShown = V == TDayView::None || Pending || Future;
    Show(acnRestoreClock, StepBackShown, Ready && StepBackShown);
    Show(acnRestoreHistory, true, V == TDayView::History);
    Show(acnRestoreAccepted, true, Ready && FDay->CanRestoreAccepted());
    Show(acnPrint, V == TDayView::History || Pending, true);
    Show(acnPrintPreview, V == TDayView::History || Pending, true);
    Show(acnClearHistory, true, Ready && FDay->CanClearHistory());
    Show(acnClearDatabase, true, Ready);

    sepEdit->setVisible(V != TDayView::Empty);
    sepSave->setVisible(V != TDayView::History && acnSaveToFile->isVisible());
    sepPrint->setVisible(V != TDayView::History && acnPrint->isVisible());
    FViewMenuAction->setVisible(Future && !mmView->isEmpty());

    // Each entry is looked up again by its objectName, so a window registered later becomes
    // available at the next update.
    for (QAction *Action : std::as_const(FWindowActions))
        Action->setEnabled(Ready && bool(WindowOpener(Action->objectName())));
    if (FResultForm)
        FResultForm->UpdateActions();
}

// Sends one button to whichever page is shown: a playlist edit on the pending page, or the clock
// editor's own action on the future page. In other views, or when the editor has no such action or
// has it disabled, only the action states are refreshed.
void TMainForm::Forward(QAction *PendingAction, bool (TResultForm::*Edit)(), QAction *(IClockEditorPage::*PageAction)())
{
    Q_UNUSED(PendingAction)
    if (FDay->View() == TDayView::Pending)
        (FResultForm->*Edit)();
    else if (FDay->View() == TDayView::Future && FClockPage)
        if (QAction *Own = (FClockPage.get()->*PageAction)(); Own && Own->isEnabled())
            Own->trigger();
    UpdateActions();
}

bool TMainForm::AskYesNo(const QString &Text)
{
    return FDialogs->AskYesNo(TDialogKind::Confirmation, Text);
}

// ---- Accepting and stepping back

void TMainForm::Accept()
{
    if (FDay->View() != TDayView::Pending)
        return;
    if (FDay->Accept()) {
        // The undo steps belong to the playlist as it was before the move, so they are dropped
        // before the new page is shown. A refused acceptance keeps them, since the day has not
        // changed.
        FResultForm->ClearUndo();
        ShowView();
    } else {
        UpdateActions();
    }
}

// No view is tested here: the model decides whether there is a step to take, and on false the page
// and its undo steps stay as they were.
void TMainForm::StepBack()
{
    if (FDay->StepBack()) {
        FResultForm->ClearUndo();
        ShowView();
    }
}

void TMainForm::RestoreAccepted()
{
    if (FDay->RestoreAccepted()) {
        FResultForm->ClearUndo();
        ShowView();
    }
}

// ---- Clocks

void TMainForm::ChangeClock()
{
    if (FDay->View() != TDayView::Future)
        return;
    QFileDialog Dialog(this, u"Otwórz zegar"_s, AppFilePath(ClocksFolder), u"*.ctm (*.ctm)"_s);
    Dialog.setObjectName(u"dlgOpenClock"_s);
    // Set ahead of the file mode, since Qt wants options like this one in place before other
    // dialog properties are changed or the dialog is shown.
    Dialog.setOption(QFileDialog::DontUseNativeDialog);
    Dialog.setFileMode(QFileDialog::ExistingFile);
    if (Dialog.exec() != QDialog::Accepted || Dialog.selectedFiles().isEmpty())
        return;
    FDay->ChooseClock(Dialog.selectedFiles().constFirst());
    ShowView();
}

void TMainForm::SaveClockAs()
{
    TClockModel &Clock = FDay->Clock();
    if (FDay->View() != TDayView::Future)
        return;
    int Filter = 1;
    // A clock named "Rano" is proposed as "Rano.ctm", one without a name as "zegar.ctm".
    const QString Proposed = (Clock.Name().isEmpty() ? u"zegar"_s : Clock.Name()) + u".ctm"_s;
    const std::optional<QString> Name =
        AskSaveFileName(this, AppFilePath(ClocksFolder), Proposed, {{u"*.ctm"_s, u"*.ctm"_s}}, Filter);
    if (!Name)
        return;
    // The day keeps its own copy in the plan file; the clock is written under the new name too.
    const QString DayFile = Clock.FileName();
    if (const TSaveResult Saved = Clock.SaveClock(*Name, true); !Saved)
        ShowErrorDialog(this, Saved.Error());
    // Runs after a failed save as well. Generate() saves the clock under FileName(), so a name
    // left pointing at the chosen file would send the day's later edits there instead of to the
    // plan.
    Clock.SetFileName(DayFile);
    RefreshChoiceLists();
}

// The item's user data says what was picked: one of two reserved keys, an empty string for an
// empty clock, or otherwise a clock file's path. The reserved keys must be compared before the
// value is used as a path.
void TMainForm::ClockChosen(QListWidgetItem *Item)
{
    if (!Item || FDay->View() != TDayView::Empty)
        return;
    const QVariant Key = Item->data(Qt::UserRole);
    const QString Path = Key.toString();
    if (Path == TimerFromFileKey) {
        QFileDialog Dialog(this, u"Otwórz zegar"_s, AppFilePath(ClocksFolder), u"*.ctm (*.ctm)"_s);
        Dialog.setObjectName(u"dlgOpenClock"_s);
        Dialog.setOption(QFileDialog::DontUseNativeDialog);
        Dialog.setFileMode(QFileDialog::ExistingFile);
        if (Dialog.exec() != QDialog::Accepted || Dialog.selectedFiles().isEmpty())
            return;
        FDay->ChooseClock(Dialog.selectedFiles().constFirst());
    } else if (Path == TimerCreateNewKey) {
        if (const TWindowOpener Opener = WindowOpener(u"acnNewClock"_s))
            Opener(this);
        // Creating a clock does not choose it for the day, so the list is read again and the
        // method leaves without ShowView(); the user picks from the renewed list.
        RefreshChoiceLists();
        return;
    } else if (Path.isEmpty()) {
        FDay->ChooseEmptyClock();
    } else {
        FDay->ChooseClock(Path);
    }
    ShowView();
}

// The clock file of the list's current entry; empty for the entries that are no file.
QString TMainForm::ListedClockPath() const
{
    const QListWidgetItem *Item = lbClocks->currentItem();
    const QString Path = Item ? Item->data(Qt::UserRole).toString() : QString();
    // Without a registered editor the path is empty as well. OpenListedClock() relies on this: it
    // calls the editor with no test of its own, and calling an empty std::function throws.
    if (Path == TimerFromFileKey || Path == TimerCreateNewKey || !ClockFileEditor())
        return {};
    return Path;
}

void TMainForm::OpenListedClock()
{
    const QString Path = ListedClockPath();
    if (Path.isEmpty() || FDay->View() != TDayView::Empty)
        return;
    ClockFileEditor()(this, Path);
    const QString Key = Path;
    // Only the path is carried across the refresh, not an item pointer, because the refresh may
    // replace the items. If no entry has that path any more, the row the refresh left current
    // stays.
    RefreshChoiceLists();
    // The same clock stays current, so the keyboard goes on where it was.
    for (int I = 0; I < lbClocks->count(); ++I)
        if (lbClocks->item(I)->data(Qt::UserRole).toString() == Key)
            lbClocks->setCurrentRow(I);
}

void TMainForm::PackageChosen(QListWidgetItem *Item)
{
    if (!Item || FDay->View() != TDayView::Empty)
        return;
    TTimerPackageList Packages;
    try {
        // The package file is read on each choice, so the id kept in the list item may no longer
        // be found; the choice then has no effect.
        Packages.Load(TTimerPackageList::FileName());
    } catch (const std::exception &E) {
        ShowErrorDialog(this, QString::fromUtf8(E.what()));
        return;
    }
    const TTimerPackage *Package = Packages.FindById(Item->data(Qt::UserRole).toString());
    if (!Package)
        return;
    std::optional<TDateTime> Last;
    try {
        Last = FDay->ApplyPackage(*Package);
    } catch (const EArError &E) {
        // A clock of the package could not be read, or a day's plan not written.
        ShowErrorDialog(this, E.Message());
    }
    // Reached after a reported error too. The date is taken from the model, so the window follows
    // the day the model is really on, even if the package was applied only in part.
    const QDate Shown = DecodeDate(FDay->Day());
    FShownDate = Shown;
    FLastPicked = Shown;
    // Setting a different date makes the editor emit its change signal. Both members are assigned
    // first so that a slot run by it already finds them in line with the new day.
    dtpDay->setDate(Shown);
    FResultForm->ClearUndo();
    ShowView();
    Q_UNUSED(Last)
}

// ---- Tools

void TMainForm::ClearHistory()
{
    if (FDay->ClearHistory())
        ShowView();
}

void TMainForm::ClearDatabase()
{
    if (!AskYesNo(u"Wszystkie informacje o utworach i wykonawcach zostaną bezpowrotnie utracone. Czy kontynuować?"_s))
        return;
    // Created only after the user has agreed, so the question itself is not shown under it.
    TWaitCursor Wait;
    if (SongsModule)
        SongsModule->ClearAll();
}

// Both printable pages are reduced to a model and a header, so one path serves the playlist and
// the history; the other views print nothing.
void TMainForm::Print(bool Preview)
{
    QAbstractItemModel *Model = nullptr;
    QHeaderView *Header = nullptr;
    if (FDay->View() == TDayView::Pending) {
        Model = FResultForm->View()->model();
        Header = FResultForm->View()->header();
    } else if (FDay->View() == TDayView::History) {
        Model = FHistoryForm->List()->model();
        Header = FHistoryForm->List()->header();
    } else {
        return;
    }
    const TPrintedList List = PrintedListOf(*Model, *Header, FDay->PrintTitle());
    // Handled before the printer is looked up, so the preview works on a machine with no default
    // printer.
    if (Preview) {
        PreviewList(this, List);
        return;
    }
    if (QPrinterInfo::defaultPrinter().isNull()) {
        ShowErrorDialog(this, u"Nie ustawiono drukarki domyślnej. Wydruk można obejrzeć w \"Podgląd wydruku\"."_s);
        return;
    }
    TWaitCursor Wait;
    QPrinter Printer(QPrinterInfo::defaultPrinter(), QPrinter::HighResolution);
    if (!PrintList(Printer, List))
        ShowErrorDialog(this, u"Nie można rozpocząć wydruku na drukarce \"%1\"."_s.arg(Printer.printerName()));
}

// ---- Statistics window

void TMainForm::ShowStatistics()
{
    const TStatisticsWindowOpener &Opener = StatisticsWindowOpener();
    TResultModel &Playlist = FDay->Playlist();
    if (!Opener || FDay->View() != TDayView::Pending || !Playlist.CanShowStatistics()) {
        // A click on a checkable action flips its mark by itself, so even a refusal must refresh
        // the actions to set the mark back from FStatistics.
        UpdateActions();
        return;
    }
    const TStatLists Lists = Playlist.StatisticsLists();
    // Empty lists open nothing and leave FStatistics alone, so a window that is already open
    // remains tracked.
    if (!Lists.IsEmpty())
        FStatistics = Opener(this, Lists, FDay->Day());
    // The statistics window takes the focus; the playlist keeps it.
    FResultForm->View()->setFocus();
    UpdateActions();
}

void TMainForm::CloseStatistics()
{
    // Recorded before the close, since afterwards the pointer is null and could not tell whether a
    // window was open. Clearing it explicitly matters because close() may merely hide the widget.
    FStatisticsWasOpen = bool(FStatistics);
    if (FStatistics)
        FStatistics->close();
    FStatistics.clear();
}
