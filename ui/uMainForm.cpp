// Menu entries of the main window that open other areas' windows. Each action carries the
// objectName below; it is enabled and calls the opener when ui/uWindowRegistry.h has one
// registered under that name (RegisterWindow(u"acnSongsView"_s, ...)). Openers may be modal;
// when one returns, the main window re-reads its clock and package lists. An opener that needs
// the shown day reads MainForm->ShownDate().
//
//   "&Baza"       acnSongsView                "&Utwory" (Ctrl+U)
//                 acnArtists                  "&Wykonawcy" (with a single "Zamknij" button)
//                 acnLabels                   "&Etykiety"
//                 mmImport                    "&Import" (submenu)
//                   acnDatFiles               "Plik &Plyx dat"
//   "&Zegar"      acnBroadcasts               "&Audycje"
//                 acnCategories               "&Kategorie"
//                 acnNewClock                 "&Zegary" / "&Nowy"     (modal clock editor)
//                 acnEditClock                "&Zegary" / "&Edycja"
//                 acnViewClock                "&Zegary" / "&Oglądaj"  (read-only)
//                 acnClockPackages            "Zestawy zegarów"
//                 acnCharacteristics          "&Charakterystyki utworów"
//   "Blo&kady"    acnTimeRanges               "Blokady &czasowe"
//                 acnFreqGroups               "Blokady c&zęstotliwościowe"
//                 acnLabelRestrictions        "Blokady &etykiet"
//                 acnTimeSeparation           "&Rozkład czasowy"
//                 acnQuantitativeRequirements "&Wymagania ilościowe"
//                 acnFlowRules                "&Przepływ muzyki…"
//                 acnGlobalRestrictions       "Blokady &globalne"  (settings window, that tab)
//                 acnDefaultRestrictions      "Blokady &domyślne"  (settings window, that tab)
//   "&Opcje"      acnImportOptions            "&Import"
//                 acnTimeProfiles             "&Profile czasowe"
//                 acnSettings                 "&Konfiguracja"
//   "&Operacje"   acnZaiksReport              "Raport do ZAIKS" (for MainForm->ShownDate())
//
// Richer hooks (ui/uMainFormHooks.h, ui/playlists/uSongPicker.h): the clock editor of the
// future page (SetClockEditorFactory), the day summary panel beside the pending playlist
// (SetDaySummaryFactory, at the right of the list), the statistics window of "Statystyki" (SetStatisticsWindowOpener)
// and the song picker of fill, replace and insert (SetSongPicker). The statistics window asks
// the main window to write the pending playlist with MainForm->SavePendingPlaylist().

#include "ui/uMainForm.h"

#include "clocks/uTimerList.h"
#include "clocks/uTimerPackeges.h"
#include "core/uAppConfig.h"
#include "core/uArError.h"
#include "core/uArUtils.h"
#include "core/uSaveResult.h"
#include "startup/uModules.h"
#include "ui/exports/uExportDialogs.h"
#include "ui/playlists/uDayHistoryForm.h"
#include "ui/playlists/uResultForm.h"
#include "ui/playlists/uWindowDayDialogs.h"
#include "ui/startup/uWindowStartupUi.h"
#include "ui/uClockListPage.h"
#include "ui/uWindowRegistry.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QCloseEvent>
#include <QDateEdit>
#include <QDir>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QUndoStack>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// Runs the main window around one TDayModel: the day in the date field is loaded by the model, and
// the view the model reports picks one of four stacked pages. A day change goes through ShowDay to
// ShowView, which switches the page, refreshes the docked views and captions and ends in
// UpdateActions. FormCreate builds the day model, actions, panel, pages and menus in that order,
// since later steps use what earlier ones made. The modules start only at the first activation;
// until then FInitialized is false, the clock page is null and picked dates are ignored. MainForm
// points to the window from FormCreate to FormDestroy.
TMainForm *MainForm = nullptr;

namespace {

// Prefix of the QSettings keys, giving "MainWnd/Geometry" and "MainWnd/State". Changing it makes
// the window forget its stored place and layout.
const QString StateSection = u"MainWnd"_s;
const QString HistoryFormActiveKey = u"MainWnd/HistoryFormActive"_s;
// Indexes into pgDays. They must stay consecutive from 0 and match the order in which CreatePages
// inserts the pages, because ShowView switches by these numbers.
constexpr int PageEmpty = 0;
constexpr int PageHistory = 1;
constexpr int PagePending = 2;
constexpr int PageFuture = 3;

// The constructor appends the item to List, which then owns it. The key travels in Qt::UserRole,
// apart from the visible caption; special entries stand out in blue.
QListWidgetItem *ChoiceItem(QListWidget *List, const QString &Caption, const QVariant &Key, bool Special)
{
    auto *Item = new QListWidgetItem(Caption, List);
    Item->setData(Qt::UserRole, Key);
    if (Special)
        Item->setForeground(QColor(Qt::blue));
    return Item;
}

// A date field is a line edit underneath, which claims Ctrl+U, Ctrl+A and the like for its own
// editing; the window's menu keys go first there, so they work wherever the focus is.
class TMenuKeysFirst : public QObject
{
public:
    explicit TMenuKeysFirst(QWidget *Window) : QObject(Window), FWindow(Window) {}

    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        // Qt sends ShortcutOverride before the key press itself: a widget that accepts it gets the
        // key as ordinary input, and the shortcut does not fire. Other events pass through
        // untouched.
        if (Event->type() != QEvent::ShortcutOverride)
            return QObject::eventFilter(Watched, Event);
        const auto *Key = static_cast<QKeyEvent *>(Event);
        // Keys without Ctrl or Alt stay with the date field, so digits, Delete and Ins still edit
        // the date even where an action uses the same key.
        if (!(Key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            return false;
        const QKeySequence Pressed(Key->keyCombination());
        // The search is recursive and made afresh for each key, so actions added later by menus or
        // pages count too. A disabled action does not claim its key; the field may then use it.
        for (const QAction *Action : FWindow->findChildren<QAction *>())
            if (Action->isEnabled() && Action->shortcuts().contains(Pressed)) {
                // Left unaccepted, the override lets the shortcut through.
                Event->ignore();
                // Returning true ends delivery here, so the line edit never sees the event and
                // cannot accept it for itself.
                return true;
            }
        return false;
    }

private:
    QWidget *FWindow;
};

} // namespace

// Only builds the window. The module sequence is stored here and run later by FormActivate, when
// there is a window on screen to report to.
TMainForm::TMainForm(TModuleSequence Modules, QWidget *Parent) : QMainWindow(Parent), FModules(std::move(Modules))
{
    setWindowTitle(u"Rotaplanner"_s);
    FormCreate();
}

// Runs while the members and child widgets still exist; FormDestroy needs both to take things down
// in its own order.
TMainForm::~TMainForm()
{
    FormDestroy();
}

void TMainForm::FormCreate()
{
    // mkpath also creates missing parent folders and succeeds when the folder is already there, so
    // this can run at each start.
    QDir().mkpath(AppFilePath(u"Plan"_s));
    MainForm = this;
    setObjectName(u"TMainForm"_s);
    RegisterAllWindows();
    // Qt stacks override cursors, so each call with true needs its own call with false; two nested
    // busy sections show the normal cursor again only after the second false.
    SetWaitCursorHandler([](bool Busy) {
        if (Busy)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    });

    // Shared between the window and the day model. The window keeps its own reference because
    // CreatePages still has to hand the dialogs their mix export.
    FDialogs = std::make_shared<TWindowDayDialogs>(this);
    FDay = std::make_unique<TDayModel>(FDialogs);

    CreateActions();
    auto *Central = new QWidget(this);
    auto *Layout = new QVBoxLayout(Central);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(0);
    setCentralWidget(Central);
    // The order matters: the panel takes actions made by CreateActions and enters the central
    // layout first, so it sits above the pages. CreateMenus comes last because it uses actions of
    // FResultForm and the list of FHistoryForm.
    CreateTopPanel();
    CreatePages();
    CreateMenus();
    statusBar();
    resize(1100, 720);
    // Comes after resize, so a stored geometry replaces 1100 x 720. With nothing stored, the
    // default size stays.
    ReadWindowState();

    // The enabling follows the selection and the pages; this catches what no signal tells
    // (windows of other areas closing, the clock editor's own state).
    auto *Idle = new QTimer(this);
    // Four runs of UpdateActions a second, so whatever that method does has to stay cheap.
    Idle->setInterval(250);
    connect(Idle, &QTimer::timeout, this, &TMainForm::UpdateActions);
    Idle->start();
    UpdateActions();
}

// The window owns the action. The name is more than a label: for window actions it is the key
// under which the opener is looked up.
QAction *TMainForm::NewAction(const QString &Name, const QString &Caption, const QString &Shortcut)
{
    auto *Action = new QAction(Caption, this);
    Action->setObjectName(Name);
    if (!Shortcut.isEmpty())
        Action->setShortcut(QKeySequence(Shortcut));
    // Attaching the action to the window itself makes its shortcut work even if the action is in
    // no menu or toolbar.
    addAction(Action);
    return Action;
}

// Makes an action whose trigger goes to OpenWindow and records it in FWindowActions. The caller
// still has to place it in a menu. Call it once per name and reuse the result; a second call would
// create a second action with the same shortcut.
QAction *TMainForm::WindowAction(const QString &Name, const QString &Caption, const QString &Shortcut)
{
    QAction *Action = NewAction(Name, Caption, Shortcut);
    connect(Action, &QAction::triggered, this, [this, Action] { OpenWindow(Action); });
    FWindowActions << Action;
    return Action;
}

void TMainForm::OpenWindow(QAction *Action)
{
    // Looked up at each trigger by the action's objectName, so a name must match its registration
    // exactly. Without an opener nothing happens, not even the save.
    const TWindowOpener Opener = WindowOpener(Action->objectName());
    if (!Opener)
        return;
    // The window may change what the shown day rests on; its files are written first.
    SavePendingPlaylist();
    Opener(this);
    RefreshChoiceLists();
    UpdateActions();
}

// Runs before the pages exist. The lambdas reach FResultForm and FExports through this when
// triggered, so they must not be called during construction.
void TMainForm::CreateActions()
{
    acnPrevDay = NewAction(u"acnPrevDay"_s, u"Dzień &poprzedni"_s);
    connect(acnPrevDay, &QAction::triggered, this, &TMainForm::PrevDay);
    acnNextDay = NewAction(u"acnNextDay"_s, u"Dzień &następny"_s);
    connect(acnNextDay, &QAction::triggered, this, &TMainForm::NextDay);

    acnGenerate = NewAction(u"acnGenerate"_s, u"&Generuj"_s);
    connect(acnGenerate, &QAction::triggered, this, &TMainForm::Generate);
    acnAccept = NewAction(u"acnAccept"_s, u"&Zatwierdź"_s);
    connect(acnAccept, &QAction::triggered, this, &TMainForm::Accept);
    // Shares Ctrl+Backspace with acnRestoreHistory below. Qt treats a key held by two enabled
    // actions as ambiguous and triggers neither, so at most one of them may be enabled at a time.
    acnRestoreClock = NewAction(u"acnRestoreClock"_s, u"&Przywróć zegar"_s, u"Ctrl+Backspace"_s);
    connect(acnRestoreClock, &QAction::triggered, this, &TMainForm::StepBack);
    // The history page hides the step back; its shortcut still works there.
    acnRestoreHistory = NewAction(u"acnRestoreHistory"_s, u"Przywróć"_s, u"Ctrl+Backspace"_s);
    connect(acnRestoreHistory, &QAction::triggered, this, &TMainForm::StepBack);
    acnRestoreAccepted = NewAction(u"acnRestoreAccepted"_s, u"Przywróć zatwierdzoną"_s);
    connect(acnRestoreAccepted, &QAction::triggered, this, &TMainForm::RestoreAccepted);
    acnChangeClock = NewAction(u"acnChangeClock"_s, u"&Zmień zegar"_s);
    connect(acnChangeClock, &QAction::triggered, this, &TMainForm::ChangeClock);
    acnSaveClock = NewAction(u"acnSaveClock"_s, u"Zapisz bieżący zegar"_s);
    connect(acnSaveClock, &QAction::triggered, this, &TMainForm::SaveClockAs);

    // Moving, deleting and adding serve two pages. Each action hands Forward both targets: the
    // TResultForm method for the pending list and the getter of the matching action of the clock
    // page. That getter may return nullptr, as it does for all four on TClockListPage.
    acnMoveUp = NewAction(u"acnMoveUp"_s, u"Przesuń w &górę"_s, u"Ctrl+Up"_s);
    connect(acnMoveUp, &QAction::triggered, this,
            [this] { Forward(acnMoveUp, &TResultForm::MoveRowUp, &IClockEditorPage::MoveUpAction); });
    acnMoveDown = NewAction(u"acnMoveDown"_s, u"Przesuń w &dół"_s, u"Ctrl+Down"_s);
    connect(acnMoveDown, &QAction::triggered, this,
            [this] { Forward(acnMoveDown, &TResultForm::MoveRowDown, &IClockEditorPage::MoveDownAction); });
    acnDelete = NewAction(u"acnDelete"_s, u"&Usuń"_s, u"Ctrl+Del"_s);
    connect(acnDelete, &QAction::triggered, this,
            [this] { Forward(acnDelete, &TResultForm::DeleteRow, &IClockEditorPage::DeleteAction); });
    acnAdd = NewAction(u"acnAdd"_s, u"Dodaj utwór"_s);
    connect(acnAdd, &QAction::triggered, this,
            [this] { Forward(acnAdd, &TResultForm::InsertSong, &IClockEditorPage::AddAction); });

    acnAddSong = NewAction(u"acnAddSong"_s, u"&Dodaj utwór"_s);
    acnInsertSong = NewAction(u"acnInsertSong"_s, u"Wstaw"_s, u"Ins"_s);
    connect(acnInsertSong, &QAction::triggered, this, [this] { FResultForm->InsertSong(); });
    acnFillSong = NewAction(u"acnFillSong"_s, u"Uzupełnij utwór"_s, u"Ctrl+F"_s);
    connect(acnFillSong, &QAction::triggered, this, [this] { FResultForm->FillRow(); });
    // Owned by the window, because QAction::setMenu does not take ownership.
    auto *AddMenu = new QMenu(this);
    AddMenu->addAction(acnInsertSong);
    AddMenu->addAction(acnFillSong);
    acnAddSong->setMenu(AddMenu);
    // The button itself fills or replaces, as its caption says.
    connect(acnAddSong, &QAction::triggered, this, [this] { FResultForm->FillRow(); });
    acnSwap = NewAction(u"acnSwap"_s, u"Zamień"_s, u"Ctrl+W"_s);
    connect(acnSwap, &QAction::triggered, this, [this] { FResultForm->SwapRows(); });
    acnStatistics = NewAction(u"acnStatistics"_s, u"Statystyki"_s, u"Ctrl+H"_s);
    // Qt flips the checked state before triggered is emitted, so ShowStatistics runs with the
    // action already toggled when it comes from the menu, button or key. It is also called
    // directly, from the focus change and from ShowView, with no toggle.
    acnStatistics->setCheckable(true);
    connect(acnStatistics, &QAction::triggered, this, &TMainForm::ShowStatistics);

    acnSaveToFile = NewAction(u"acnSaveToFile"_s, u"Zapisz do pliku"_s);
    connect(acnSaveToFile, &QAction::triggered, this, [this] { FExports->SaveAs(FDay->Day()); });
    // Placed in no menu or toolbar here; it is reached by Ctrl+S through the window. It goes
    // through SaveAs with a fixed format, whereas acnSaveToMixFile, with the same caption, calls
    // SaveMix.
    acnSavePlayListAsMix = NewAction(u"acnSavePlayListAsMix"_s, u"Całość"_s, u"Ctrl+S"_s);
    connect(acnSavePlayListAsMix, &QAction::triggered, this,
            [this] { FExports->SaveAs(FDay->Day(), TSaveFormat::Mix); });
    acnSaveToMixFile = NewAction(u"acnSaveToMixFile"_s, u"Całość"_s);
    // The flag chooses the rows: false exports the whole list, true only the selected lines, as in
    // the next action.
    connect(acnSaveToMixFile, &QAction::triggered, this, [this] { FExports->SaveMix(FDay->Day(), false); });
    acnSaveSelectedToMix = NewAction(u"acnSaveSelectedToMix"_s, u"Zaznaczone pozycje"_s);
    connect(acnSaveSelectedToMix, &QAction::triggered, this, [this] { FExports->SaveMix(FDay->Day(), true); });
    acnSaveToMixFromDays = NewAction(u"acnSaveToMixFromDays"_s, u"Zakres dni"_s);
    connect(acnSaveToMixFromDays, &QAction::triggered, this, [this] {
        // Edits of the pending day are written to its file first, so the file is current when the
        // export over several days starts.
        SavePendingPlaylist();
        FExports->SaveDays(FDay->Day());
    });
    acnSaveToMIXByRange = NewAction(u"acnSaveToMIXByRange"_s, u"Profil czasowy"_s);
    connect(acnSaveToMIXByRange, &QAction::triggered, this, [this] { FExports->SaveByProfile(FDay->Day()); });
    acnSaveToTxt = NewAction(u"acnSaveToTxt"_s, u"Zapisz do pliku &TXT"_s, u"Ctrl+T"_s);
    connect(acnSaveToTxt, &QAction::triggered, this, [this] { FExports->SaveAs(FDay->Day(), TSaveFormat::Text); });
    acnSaveToSimian = NewAction(u"acnSaveToSimian"_s, u"Zapisz do pliku &Simian"_s, u"Ctrl+M"_s);
    connect(acnSaveToSimian, &QAction::triggered, this, [this] { FExports->SaveAs(FDay->Day(), TSaveFormat::Simian); });
    mmMix = new QMenu(u"Zapisz do pliku &MIX"_s, this);
    mmMix->setObjectName(u"mmMix"_s);
    mmMix->addActions({acnSaveToMixFile, acnSaveSelectedToMix, acnSaveToMixFromDays, acnSaveToMIXByRange});

    // Made here rather than in CreateMenus, although it opens a registered window like the others
    // there; the operations menu then takes it as a ready member.
    acnZaiksReport = WindowAction(u"acnZaiksReport"_s, u"Raport do ZAIKS"_s);
    acnPrint = NewAction(u"acnPrint"_s, u"Drukuj"_s);
    connect(acnPrint, &QAction::triggered, this, [this] { Print(false); });
    acnPrintPreview = NewAction(u"acnPrintPreview"_s, u"Podgląd wydruku"_s);
    connect(acnPrintPreview, &QAction::triggered, this, [this] { Print(true); });
    acnClearHistory = NewAction(u"acnClearHistory"_s, u"Wyczyść historię"_s);
    connect(acnClearHistory, &QAction::triggered, this, &TMainForm::ClearHistory);
    acnClearDatabase = NewAction(u"acnClearDatabase"_s, u"Wyczyść &bazę danych"_s);
    connect(acnClearDatabase, &QAction::triggered, this, &TMainForm::ClearDatabase);
    acnAbout = NewAction(u"acnAbout"_s, u"&O programie"_s);
    connect(acnAbout, &QAction::triggered, this, [this] {
        ShowPlainMessage(this,
                         u"Rotaplanner %1\nProgram do układania play list stacji radiowej."_s.arg(ProgramVersion()));
    });
    acnDBClientTest = NewAction(u"acnDBClientTest"_s, u"DB Client Test"_s);
    acnDBClientTest->setVisible(false);
}

// Creates most of the window actions while it builds the menus. Needs the pages to exist already.
void TMainForm::CreateMenus()
{
    QMenuBar *Bar = menuBar();
    QMenu *Base = Bar->addMenu(u"&Baza"_s);
    Base->setObjectName(u"mmBase"_s);
    Base->addAction(WindowAction(u"acnSongsView"_s, u"&Utwory"_s, u"Ctrl+U"_s));
    Base->addAction(WindowAction(u"acnArtists"_s, u"&Wykonawcy"_s));
    Base->addAction(WindowAction(u"acnLabels"_s, u"&Etykiety"_s));
    Base->addSeparator();
    // The import formats are entries of their own submenu; its only one is the metadata files.
    QMenu *Import = Base->addMenu(u"&Import"_s);
    Import->setObjectName(u"mmImport"_s);
    Import->addAction(WindowAction(u"acnDatFiles"_s, u"Plik &Plyx dat"_s));
    Base->addSeparator();
    Base->addAction(acnClearDatabase);
    Base->addAction(acnDBClientTest);

    QMenu *Edit = Bar->addMenu(u"&Edycja"_s);
    Edit->setObjectName(u"mmEdit"_s);
    // These four actions belong to the pending list's form and are only shown here, so their
    // behaviour and state are set there.
    Edit->addAction(FResultForm->acnUndo);
    Edit->addAction(FResultForm->acnRedo);
    Edit->addSeparator();
    Edit->addAction(FResultForm->acnEdit);
    Edit->addAction(FResultForm->acnPlay);

    QMenu *Clock = Bar->addMenu(u"&Zegar"_s);
    Clock->setObjectName(u"mmClock"_s);
    Clock->addAction(WindowAction(u"acnBroadcasts"_s, u"&Audycje"_s));
    Clock->addAction(WindowAction(u"acnCategories"_s, u"&Kategorie"_s));
    QMenu *Clocks = Clock->addMenu(u"&Zegary"_s);
    Clocks->addAction(WindowAction(u"acnNewClock"_s, u"&Nowy"_s));
    Clocks->addAction(WindowAction(u"acnEditClock"_s, u"&Edycja"_s));
    Clocks->addAction(WindowAction(u"acnViewClock"_s, u"&Oglądaj"_s));
    Clock->addAction(WindowAction(u"acnClockPackages"_s, u"Zestawy zegarów"_s));
    Clock->addSeparator();
    Clock->addAction(WindowAction(u"acnCharacteristics"_s, u"&Charakterystyki utworów"_s));

    QMenu *Rules = Bar->addMenu(u"Blo&kady"_s);
    Rules->setObjectName(u"mmRules"_s);
    Rules->addAction(WindowAction(u"acnTimeRanges"_s, u"Blokady &czasowe"_s));
    Rules->addAction(WindowAction(u"acnFreqGroups"_s, u"Blokady c&zęstotliwościowe"_s));
    Rules->addAction(WindowAction(u"acnLabelRestrictions"_s, u"Blokady &etykiet"_s));
    Rules->addAction(WindowAction(u"acnTimeSeparation"_s, u"&Rozkład czasowy"_s));
    Rules->addAction(WindowAction(u"acnQuantitativeRequirements"_s, u"&Wymagania ilościowe"_s));
    Rules->addAction(WindowAction(u"acnFlowRules"_s, u"&Przepływ muzyki…"_s));
    Rules->addSeparator();
    Rules->addAction(WindowAction(u"acnGlobalRestrictions"_s, u"Blokady &globalne"_s));
    Rules->addAction(WindowAction(u"acnDefaultRestrictions"_s, u"Blokady &domyślne"_s));

    QMenu *Ops = Bar->addMenu(u"&Operacje"_s);
    Ops->setObjectName(u"mmOperations"_s);
    Ops->addActions({acnGenerate, acnAccept, acnRestoreClock, acnRestoreAccepted, acnChangeClock, acnSaveClock});
    Ops->addSeparator();
    Ops->addActions({acnMoveUp, acnMoveDown, acnDelete, acnAdd, acnInsertSong, acnFillSong, acnSwap, acnStatistics});
    Ops->addSeparator();
    Ops->addMenu(mmMix);
    Ops->addActions({acnSaveToTxt, acnSaveToSimian, acnZaiksReport});
    // Also on the accepted day's own list, where the editor looks at what was aired.
    const QList<QAction *> Reconcile = {WindowAction(u"acnReconcile"_s, u"Uzgodnij z emisją…"_s),
                                        WindowAction(u"acnUndoReconcile"_s, u"Cofnij uzgodnienie"_s)};
    Ops->addActions(Reconcile);
    FHistoryForm->List()->addActions(Reconcile);
    Ops->addSeparator();
    Ops->addActions({acnPrint, acnPrintPreview});
    Ops->addSeparator();
    Ops->addAction(acnClearHistory);

    // Stays empty until InstallDockedViews fills it with the clock page's own menu actions.
    mmView = new QMenu(u"&Widok"_s, this);
    mmView->setObjectName(u"mmView"_s);
    FViewMenuAction = Bar->addMenu(mmView);

    QMenu *Options = Bar->addMenu(u"&Opcje"_s);
    Options->setObjectName(u"mmOptions"_s);
    Options->addAction(WindowAction(u"acnImportOptions"_s, u"&Import"_s));
    Options->addAction(WindowAction(u"acnTimeProfiles"_s, u"&Profile czasowe"_s));
    Options->addAction(WindowAction(u"acnSettings"_s, u"&Konfiguracja"_s));

    QMenu *Help = Bar->addMenu(u"&Pomoc"_s);
    Help->setObjectName(u"mmHelp"_s);
    Help->addAction(acnAbout);
}

void TMainForm::CreateTopPanel()
{
    auto *Panel = new QWidget(centralWidget());
    Panel->setObjectName(u"pnlTop"_s);
    // The day on one line, the actions on their own below it: at 1280 pixels one line could
    // not hold them all without the overflow arrow.
    auto *Rows = new QVBoxLayout(Panel);
    Rows->setContentsMargins(6, 4, 6, 0);
    Rows->setSpacing(2);
    auto *Row = new QHBoxLayout;
    Rows->addLayout(Row);
    auto *DayLabel = new QLabel(u"Dzień:"_s, Panel);
    Row->addWidget(DayLabel);

    dtpDay = new QDateEdit(QDate::currentDate(), Panel);
    dtpDay->setObjectName(u"dtpDay"_s);
    // Must be set before calendarWidget() is used below: without the popup Qt returns no calendar
    // to connect to.
    dtpDay->setCalendarPopup(true);
    dtpDay->setLocale(QLocale(QLocale::Polish, QLocale::Poland));
    dtpDay->setDisplayFormat(u"dd MMMM yyyy (dddd)"_s);
    dtpDay->setMinimumWidth(230);
    DayLabel->setBuddy(dtpDay);
    auto *MenuKeys = new TMenuKeysFirst(this);
    dtpDay->installEventFilter(MenuKeys);
    // The field and its inner line edit both get the filter, since the override event may reach
    // either one.
    for (QLineEdit *Edit : dtpDay->findChildren<QLineEdit *>())
        Edit->installEventFilter(MenuKeys);
    // Fires on Enter and on loss of focus, also when the date is unchanged; DatePicked compares
    // with FLastPicked to ignore such calls.
    connect(dtpDay, &QDateEdit::editingFinished, this, &TMainForm::DatePicked);
    // The zero timer puts DatePicked off to the next pass of the event loop, when the field has
    // taken over the clicked date. Read at once, it could still be the old one.
    connect(dtpDay->calendarWidget(), &QCalendarWidget::clicked, this,
            [this] { QTimer::singleShot(0, this, &TMainForm::DatePicked); });
    Row->addWidget(dtpDay);

    for (QAction *Action : {acnPrevDay, acnNextDay}) {
        auto *Button = new QToolButton(Panel);
        // The button takes its text and enabled state from the action, so SetNavigationEnabled
        // reaches it through the action.
        Button->setDefaultAction(Action);
        Button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        Row->addWidget(Button);
    }

    tbActions = new QToolBar(Panel);
    tbActions->setObjectName(u"tbActions"_s);
    tbActions->setToolButtonStyle(Qt::ToolButtonTextOnly);
    tbActions->addActions({acnGenerate, acnAccept, acnRestoreClock, acnChangeClock, acnSaveClock});
    tbActions->addSeparator();
    tbActions->addActions({acnMoveUp, acnMoveDown, acnDelete, acnAdd});
    tbActions->addAction(acnAddSong);
    // The toolbar creates the button itself, so it has to be asked for it. MenuButtonPopup splits
    // it: the main part triggers acnAddSong, the arrow opens its menu.
    if (auto *Button = qobject_cast<QToolButton *>(tbActions->widgetForAction(acnAddSong)))
        Button->setPopupMode(QToolButton::MenuButtonPopup);
    tbActions->addActions({acnSwap, acnStatistics});
    sepEdit = tbActions->addSeparator();
    tbActions->addAction(acnSaveToFile);
    sepSave = tbActions->addSeparator();
    tbActions->addAction(acnPrint);
    // Inserted in front of acnPrint, which is already there, so the bar ends with acnSaveToFile,
    // sepSave, sepPrint, acnPrint.
    sepPrint = tbActions->insertSeparator(acnPrint);
    Row->addStretch(1);
    Rows->addWidget(tbActions);
    // The cast relies on FormCreate giving the central widget a QVBoxLayout; replacing that layout
    // type means changing this line and its twin in CreatePages.
    static_cast<QVBoxLayout *>(centralWidget()->layout())->addWidget(Panel);
}

// Builds the pages and wires them to the day model, so FDay must exist. The future page is left as
// an empty frame for InstallDockedViews.
void TMainForm::CreatePages()
{
    pgDays = new QStackedWidget(centralWidget());
    pgDays->setObjectName(u"pgDays"_s);
    tsEmpty = CreateEmptyPage();
    tsEmpty->setObjectName(u"tsEmpty"_s);

    tsHistory = new QWidget(pgDays);
    tsHistory->setObjectName(u"tsHistory"_s);
    FHistoryForm = new TDayHistoryForm(tsHistory);
    auto *HistoryLayout = new QVBoxLayout(tsHistory);
    HistoryLayout->setContentsMargins(0, 0, 0, 0);
    HistoryLayout->addWidget(FHistoryForm);

    tsPending = new QWidget(pgDays);
    tsPending->setObjectName(u"tsPending"_s);
    // Works on the day model's own playlist, not on one of its own, which is why FormDestroy
    // deletes this form before the model goes.
    FResultForm = new TResultForm(FDay->Playlist(), tsPending);
    FResultForm->SetSharedActions({acnMoveUp, acnMoveDown, acnDelete, acnSwap});
    auto *PendingLayout = new QVBoxLayout(tsPending);
    PendingLayout->setContentsMargins(0, 0, 0, 0);
    PendingLayout->addWidget(FResultForm);
    connect(FResultForm, &TResultForm::FocusChanged, this, [this] {
        UpdateActions();
        // An open statistics window follows the focused line.
        if (FStatistics && FDay->Playlist().CanShowStatistics())
            ShowStatistics();
    });
    // indexChanged comes after a push, an undo and a redo alike, so the actions follow an edit
    // without waiting for the idle timer.
    connect(FResultForm->UndoStack(), &QUndoStack::indexChanged, this, &TMainForm::UpdateActions);

    FExports = std::make_unique<TPlaylistExports>(*FResultForm, this);
    // The model argument is left unused: FExports works through FResultForm, which was built on
    // the same playlist. The lambda holds this, so the dialogs must not call it once the window is
    // gone.
    FDialogs->SetDayMixExport([this](TResultModel &, TDateTime Day) { return FExports->SaveMixBeforeAccept(Day); });
    // Every play-history task of the playlist passes the window first, so that undo knows
    // what an edit queued.
    const auto Queue = [](const ITaskDataPtr &Task) { AddGeneralTask(Task); };
    // Two routes to the same queue: tasks the form queues itself go straight there, while those
    // from the day model are first reported to the form through TaskQueued.
    FResultForm->SetTaskQueue(Queue);
    FDay->SetTaskSink([this, Queue](const ITaskDataPtr &Task) {
        FResultForm->TaskQueued(Task);
        Queue(Task);
    });

    tsFuture = new QWidget(pgDays);
    tsFuture->setObjectName(u"tsFuture"_s);
    auto *FutureLayout = new QVBoxLayout(tsFuture);
    FutureLayout->setContentsMargins(0, 0, 0, 0);

    // Insert in rising order. Qt appends when the index is beyond the end, so PageFuture (3) put
    // into an empty stack would land at 0 and ShowView would open the wrong page.
    pgDays->insertWidget(PageEmpty, tsEmpty);
    pgDays->insertWidget(PageHistory, tsHistory);
    pgDays->insertWidget(PagePending, tsPending);
    pgDays->insertWidget(PageFuture, tsFuture);
    // The stretch of 1 gives the pages the spare height; the panel above keeps its own.
    static_cast<QVBoxLayout *>(centralWidget()->layout())->addWidget(pgDays, 1);
}

QWidget *TMainForm::CreateEmptyPage()
{
    auto *Page = new QWidget(pgDays);
    auto *Row = new QHBoxLayout(Page);
    // Adds a captioned list as one column and returns the list. Equal stretch gives both columns
    // the same share of the width.
    const auto Column = [Page, Row](const QString &Caption, const QString &Name) {
        auto *Box = new QVBoxLayout;
        auto *Label = new QLabel(Caption, Page);
        auto *List = new QListWidget(Page);
        List->setObjectName(Name);
        Label->setBuddy(List);
        Box->addWidget(Label);
        Box->addWidget(List, 1);
        Row->addLayout(Box, 1);
        return List;
    };
    lbClocks = Column(u"Wybierz zegar:"_s, u"lbClocks"_s);
    lbPackages = Column(u"Wybierz zestaw zegarów:"_s, u"lbPackages"_s);
    connect(lbClocks, &QListWidget::itemActivated, this, &TMainForm::ClockChosen);
    connect(lbPackages, &QListWidget::itemActivated, this, &TMainForm::PackageChosen);
    acnOpenListedClock = new QAction(u"Otwórz"_s, lbClocks);
    acnOpenListedClock->setObjectName(u"acnOpenListedClock"_s);
    acnOpenListedClock->setShortcut(QKeySequence(u"Ctrl+O"_s));
    // The key works only while the clock list itself has the focus, so Ctrl+O does nothing on
    // other pages.
    acnOpenListedClock->setShortcutContext(Qt::WidgetShortcut);
    lbClocks->addAction(acnOpenListedClock);
    lbClocks->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(acnOpenListedClock, &QAction::triggered, this, &TMainForm::OpenListedClock);
    // Entries without a file path, for which ListedClockPath is empty, cannot be opened. The check
    // also runs when RefreshChoiceLists clears and refills the list.
    connect(lbClocks, &QListWidget::currentItemChanged, this,
            [this] { acnOpenListedClock->setEnabled(!ListedClockPath().isEmpty()); });
    return Page;
}

// The docked views exist once the modules are up: the clock editor may need the clock item
// definitions, the summary panel the rules.
void TMainForm::InstallDockedViews()
{
    // An empty factory means nobody registered a summary panel; the pending list then keeps its
    // full width.
    if (const TDaySummaryFactory &Summary = DaySummaryFactory())
        FResultForm->SetSideWidget(Summary(FDay->Playlist(), FResultForm));
    const TClockEditorFactory &Editor = ClockEditorFactory();
    FClockPage = Editor ? Editor(FDay->Clock(), tsFuture) : nullptr;
    // Covers both cases, no editor registered and a factory that returned null, so FClockPage is
    // set from here on.
    if (!FClockPage)
        FClockPage = std::make_unique<TClockListPage>(FDay->Clock(), tsFuture);
    tsFuture->layout()->addWidget(FClockPage->Widget());
    // The forwarding buttons take their enabling from the page's own actions: they follow each
    // change at once, so a button never acts on what the page no longer allows (or the reverse).
    for (QAction *Own : {FClockPage->MoveUpAction(), FClockPage->MoveDownAction(), FClockPage->DeleteAction()})
        if (Own)
            connect(Own, &QAction::changed, this, &TMainForm::UpdateActions);
    // Cleared first so that the menu holds just the entries of the page installed now.
    mmView->clear();
    mmView->addActions(FClockPage->MenuActions());
}

// Rebuilds both lists from scratch, so an earlier selection is lost and the first clock becomes
// current. Runs whenever the empty page is shown and after an opener returns.
void TMainForm::RefreshChoiceLists()
{
    lbClocks->clear();
    TTimerList Clocks;
    Clocks.Refresh(true);
    for (const TTimerChoice &Choice :
         Clocks.FillChoiceList(TTimerChoiceFlag::FromFile | TTimerChoiceFlag::CreateNew | TTimerChoiceFlag::EmptyClock))
        ChoiceItem(lbClocks, Choice.Caption, Choice.Key, Choice.Special);
    lbPackages->clear();
    TTimerPackageList Packages;
    // A package file that cannot be read costs only an error message: the clock list is already
    // filled, and the loop below adds whatever packages the list holds.
    try {
        Packages.Load(TTimerPackageList::FileName());
    } catch (const std::exception &E) {
        ShowErrorDialog(this, QString::fromUtf8(E.what()));
    }
    for (int I = 0; I < Packages.Count(); ++I)
        ChoiceItem(lbPackages, Packages.PackageAt(I)->Caption(), Packages.PackageAt(I)->Id, false);
    if (lbClocks->count() > 0)
        lbClocks->setCurrentRow(0);
}

// Activation is not reliable on every platform (no window manager, offscreen), so the first
// show asks for it as well; the flag keeps it to one run.
void TMainForm::showEvent(QShowEvent *Event)
{
    QMainWindow::showEvent(Event);
    // Queued, so that the start-up work begins after the show event is finished. This and the
    // activation event may both queue a call; FormActivate lets only the first one through.
    if (!FActivated)
        QMetaObject::invokeMethod(this, &TMainForm::FormActivate, Qt::QueuedConnection);
}

bool TMainForm::event(QEvent *Event)
{
    if (Event->type() == QEvent::WindowActivate && !FActivated)
        QMetaObject::invokeMethod(this, &TMainForm::FormActivate, Qt::QueuedConnection);
    return QMainWindow::event(Event);
}

// The one-time start: runs the modules, installs the docked views and shows today. If
// initialization fails, the window closes with FInitialized still false.
void TMainForm::FormActivate()
{
    if (FActivated)
        return;
    // Set before the modules run, because their dialogs can deactivate and reactivate the window,
    // which would otherwise queue a second start.
    FActivated = true;
    UpdateActions();
    // Days cannot be changed while the modules are starting; the controls come back only after
    // success.
    SetNavigationEnabled(false);
    TWindowStartupUi Ui(this, FErrorDialog);
    if (!FModules.RunInitialization(Ui)) {
        close();
        return;
    }
    FInitialized = true;
    SetNavigationEnabled(true);
    // Has to come before ShowDay, since ShowView passes the new clock to FClockPage and may switch
    // to its page.
    InstallDockedViews();
    // Set again because the field got its date when the window was built, and midnight may have
    // passed during start-up.
    dtpDay->setDate(QDate::currentDate());
    ShowDay(dtpDay->date(), true);
    FocusPage();
}

// The day's page is what the keys are for; the date field only when a day is picked.
void TMainForm::FocusPage()
{
    QWidget *Target = nullptr;
    switch (FDay->View()) {
    case TDayView::Empty: Target = lbClocks; break;
    case TDayView::History: Target = FHistoryForm->List(); break;
    case TDayView::Pending: Target = FResultForm->View(); break;
    case TDayView::Future: Target = FClockPage ? FClockPage->Widget() : nullptr; break;
    default: break;
    }
    if (Target)
        Target->setFocus(Qt::OtherFocusReason);
}

void TMainForm::SetNavigationEnabled(bool Enabled)
{
    acnNextDay->setEnabled(Enabled);
    acnPrevDay->setEnabled(Enabled);
    dtpDay->setEnabled(Enabled);
}

// The single way to change the day. FShownDate and FLastPicked move only after the model has
// accepted the change; on an error the date field goes back to the day still on screen.
void TMainForm::ShowDay(const QDate &Date, bool Force)
{
    try {
        FDay->ShowDay(EncodeDate(Date), Force);
    } catch (const EArError &E) {
        // The shown day's work could not be written: it stays on screen, nothing is lost.
        ShowErrorDialog(this, E.Message());
        // Set together with the field, so that the next editingFinished finds the two equal and
        // DatePicked does not try the refused day again.
        FLastPicked = FShownDate;
        dtpDay->setDate(FShownDate);
        return;
    }
    // Showing the same day again keeps the undo steps; another day drops them, as they refer to
    // the previous playlist.
    if (Date != FShownDate)
        FResultForm->ClearUndo();
    FShownDate = Date;
    FLastPicked = Date;
    if (dtpDay->date() != Date)
        dtpDay->setDate(Date);
    ShowView();
}

// Brings the window in line with the model's current view. FShownView still holds the previous
// view until near the end, so the comparison at the top can tell that the pending page is being
// left.
void TMainForm::ShowView()
{
    const TDayView View = FDay->View();
    if (FShownView == TDayView::Pending && View != TDayView::Pending)
        CloseStatistics();
    if (View != TDayView::Pending)
        FResultForm->ClearUndo();
    switch (View) {
    case TDayView::Empty:
        RefreshChoiceLists();
        pgDays->setCurrentIndex(PageEmpty);
        break;
    case TDayView::History:
        FHistoryForm->ShowHistory(FDay->HistoryView(), FDay->HistoryLoaded(), FDay->MissingHistoryText());
        pgDays->setCurrentIndex(PageHistory);
        break;
    case TDayView::Pending:
        // Reopens the statistics window once if it was open before. The zero timer waits until the
        // pending page is in place and this method is done.
        if (FStatisticsWasOpen && !FStatistics)
            QTimer::singleShot(0, this, &TMainForm::ShowStatistics);
        // Cleared at the first pending day, so closing the window later is respected. Until such a
        // day is shown, the flag stays as it was read from the settings.
        FStatisticsWasOpen = false;
        pgDays->setCurrentIndex(PagePending);
        break;
    case TDayView::Future: pgDays->setCurrentIndex(PageFuture); break;
    default: break;
    }
    if (View != TDayView::History)
        FHistoryForm->Clear();
    // Null until InstallDockedViews has run. Told on each view, not just the future one, so the
    // page does not keep an old clock.
    if (FClockPage)
        FClockPage->ClockChanged();
    FResultForm->Refresh();
    FShownView = View;
    SetViewCaptions(View);
    UpdateActions();
}

// The same add action inserts a song on the pending page but a category or broadcast on the future
// page, so its caption, tooltip and status tip change together.
void TMainForm::SetViewCaptions(TDayView View)
{
    acnRestoreClock->setText(FDay->StepBackCaption());
    const QString Add = View == TDayView::Future ? u"Dodaj kategorię/audycję"_s : u"Dodaj utwór"_s;
    acnAdd->setText(Add);
    acnAdd->setToolTip(Add);
    acnAdd->setStatusTip(Add);
}

void TMainForm::NextDay()
{
    ShowDay(dtpDay->date().addDays(1), true);
}

void TMainForm::PrevDay()
{
    // StartDay is the earliest day that can be reached this way: from the day after it one step
    // back still works, from StartDay itself nothing happens.
    if (EncodeDate(dtpDay->date()) <= TDayModel::StartDay())
        return;
    ShowDay(dtpDay->date().addDays(-1), true);
}

// Handles both typing and calendar clicks. A call with the date already shown returns at once, so
// merely leaving the field does not reload the day.
void TMainForm::DatePicked()
{
    if (!FInitialized || dtpDay->date() == FLastPicked)
        return;
    ShowDay(dtpDay->date(), false);
}

// Does nothing unless a pending day with a file name is shown. A failed save is reported but not
// passed on, so callers such as OpenWindow carry on.
void TMainForm::SavePendingPlaylist()
{
    TResultModel &Playlist = FDay->Playlist();
    if (FDay->View() != TDayView::Pending || Playlist.FileName().isEmpty())
        return;
    if (const TSaveResult Saved = Playlist.SaveCurrentFile(Playlist.FileName(), false); !Saved)
        ShowErrorDialog(this, Saved.Error());
}

void TMainForm::ReadWindowState()
{
    QSettings Settings;
    restoreGeometry(Settings.value(StateSection + u"/Geometry"_s).toByteArray());
    restoreState(Settings.value(StateSection + u"/State"_s).toByteArray());
    // Only remembered here; ShowView acts on it when the first pending day appears.
    FStatisticsWasOpen = Settings.value(HistoryFormActiveKey, false).toBool();
}

void TMainForm::WriteWindowState()
{
    QSettings Settings;
    Settings.setValue(StateSection + u"/Geometry"_s, saveGeometry());
    Settings.setValue(StateSection + u"/State"_s, saveState());
    // True also when the window was open last time but no pending day has come up since, so the
    // wish to reopen it survives a session without one.
    Settings.setValue(HistoryFormActiveKey, bool(FStatistics) || FStatisticsWasOpen);
}

// Never refuses: the queued background work is dropped so that shutdown does not wait for it,
// and the shown day's work is written to its file.
void TMainForm::closeEvent(QCloseEvent *Event)
{
    FModules.CloseTaskQueue();
    // Reads FStatistics, so it must come before CloseStatistics, or an open statistics window
    // would be stored as closed.
    WriteWindowState();
    // After a failed start no day was ever shown, so there is nothing to write.
    if (FInitialized)
        if (const TSaveResult Saved = FDay->LeaveDay(); !Saved)
            ShowErrorDialog(this, Saved.Error());
    CloseStatistics();
    Event->accept();
}

void TMainForm::FormDestroy()
{
    // The docked views refer to the day model, which goes before the window's children.
    FClockPage.reset();
    // Deleted by hand because Qt would delete it with the other children only after the members,
    // among them the day model whose playlist it shows, are gone.
    delete FResultForm;
    FResultForm = nullptr;
    TWindowStartupUi Ui(this, FErrorDialog);
    // The modules are finalized while the task processor still exists; it is freed after them.
    FModules.FinalizeModules(Ui);
    FModules.FreeTaskProcessor();
    // The globals are released only if they still refer to this window. The empty handler replaces
    // the cursor function, so later busy calls no longer touch the application's cursor.
    if (MainForm == this) {
        MainForm = nullptr;
        SetWaitCursorHandler({});
    }
}
