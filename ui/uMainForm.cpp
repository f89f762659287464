// Menu entries of the main window that open other areas' windows. Each action carries the
// objectName below; it is enabled and calls the opener when ui/uWindowRegistry.h has one
// registered under that name (RegisterWindow(u"acnSongsView"_s, ...)). Openers may be modal;
// when one returns, the main window re-reads its clock and package lists. An opener that needs
// the shown day reads MainForm->ShownDate().
//
//   "&Baza"       acnSongsView                "&Utwory" (Ctrl+U)
//                 acnArtists                  "&Wykonawcy" (with a single "Zamknij" button)
//                 acnLabels                   "&Etykiety"
//                 acnImport                   "&Import"
//                 acnDatFiles                 "Plik &Plyx dat"
//   "&Zegar"      acnBroadcasts               "&Audycje"
//                 acnCategories               "&Kategorie"
//                 acnClockNew                 "&Zegary" / "&Nowy"     (modal clock editor)
//                 acnClockEdit                "&Zegary" / "&Edycja"
//                 acnClockView                "&Zegary" / "&Oglądaj"  (read-only)
//                 acnClockPackages            "Zestawy zegarów"
//                 acnCharacteristics          "&Charakterystyki utworów"
//   "Blo&kady"    acnTimeRanges               "Blokady &czasowe"
//                 acnFreqGroups               "Blokady c&zęstotliwościowe"
//                 acnLabelRestrictions        "Blokady &etykiet"
//                 acnTimeSeparation           "&Rozkład czasowy"
//                 acnQuantitativeRequirements "&Wymagania ilościowe"
//                 acnGlobalRestrictions       "Blokady &globalne"  (settings window, that tab)
//                 acnDefaultRestrictions      "Blokady &domyślne"  (settings window, that tab)
//   "&Opcje"      acnImportOptions            "&Import"
//                 acnTimeProfiles             "&Profile czasowe"
//                 acnSettings                 "&Konfiguracja"
//   "&Operacje"   acnZaiksReport              "Raport do ZAIKS" (for MainForm->ShownDate())
//
// Richer hooks (ui/uMainFormHooks.h, ui/playlists/uSongPicker.h): the clock editor of the
// future page (SetClockEditorFactory), the day summary panel below the pending playlist
// (SetDaySummaryFactory), the statistics window of "Statystyki" (SetStatisticsWindowOpener)
// and the song picker of fill, replace and insert (SetSongPicker).

#include "ui/uMainForm.h"

#include "ui/startup/uWindowStartupUi.h"
#include "core/uArUtils.h"

#include <QAction>
#include <QCloseEvent>
#include <QDateEdit>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TMainForm *MainForm = nullptr;

TMainForm::TMainForm(TModuleSequence Modules, QWidget *Parent) : QMainWindow(Parent), FModules(std::move(Modules))
{
    setWindowTitle(u"Rotaplanner"_s);
    FormCreate();
}

TMainForm::~TMainForm()
{
    FormDestroy();
}

void TMainForm::FormCreate()
{
    QDir().mkpath(AppFilePath(u"Plan"_s));
    MainForm = this;

    acnPrevDay = new QAction(u"Dzień &poprzedni"_s, this);
    acnPrevDay->setObjectName(u"acnPrevDay"_s);
    connect(acnPrevDay, &QAction::triggered, this, &TMainForm::PrevDay);
    acnNextDay = new QAction(u"Dzień &następny"_s, this);
    acnNextDay->setObjectName(u"acnNextDay"_s);
    connect(acnNextDay, &QAction::triggered, this, &TMainForm::NextDay);

    auto *Central = new QWidget(this);
    auto *Layout = new QVBoxLayout(Central);
    Layout->setContentsMargins(0, 0, 0, 0);
    setCentralWidget(Central);
    CreateTopPanel();
    Layout->addStretch();
    statusBar();
    resize(1000, 700);
}

void TMainForm::CreateTopPanel()
{
    auto *Panel = new QWidget(centralWidget());
    Panel->setObjectName(u"pnlTop"_s);
    auto *Row = new QHBoxLayout(Panel);
    Row->addWidget(new QLabel(u"Dzień:"_s, Panel));

    dtpDay = new QDateEdit(QDate::currentDate(), Panel);
    dtpDay->setObjectName(u"dtpDay"_s);
    dtpDay->setCalendarPopup(true);
    dtpDay->setLocale(QLocale(QLocale::Polish, QLocale::Poland));
    dtpDay->setDisplayFormat(u"dd MMMM yyyy (dddd)"_s);
    Row->addWidget(dtpDay);

    for (QAction *Action : {acnPrevDay, acnNextDay}) {
        auto *Button = new QToolButton(Panel);
        Button->setDefaultAction(Action);
        Button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        Row->addWidget(Button);
    }
    Row->addStretch();
    static_cast<QVBoxLayout *>(centralWidget()->layout())->addWidget(Panel);
}

// Activation is not reliable on every platform (no window manager, offscreen), so the first
// show asks for it as well; the flag keeps it to one run.
void TMainForm::showEvent(QShowEvent *Event)
{
    QMainWindow::showEvent(Event);
    if (!FActivated)
        QMetaObject::invokeMethod(this, &TMainForm::FormActivate, Qt::QueuedConnection);
}

bool TMainForm::event(QEvent *Event)
{
    if (Event->type() == QEvent::WindowActivate && !FActivated)
        QMetaObject::invokeMethod(this, &TMainForm::FormActivate, Qt::QueuedConnection);
    return QMainWindow::event(Event);
}

void TMainForm::FormActivate()
{
    if (FActivated)
        return;
    FActivated = true;
    SetNavigationEnabled(false);
    TWindowStartupUi Ui(this, FErrorDialog);
    if (!FModules.RunInitialization(Ui)) {
        close();
        return;
    }
    FInitialized = true;
    SetNavigationEnabled(true);
    dtpDay->setDate(QDate::currentDate());
    ShowDay(dtpDay->date(), true);
}

void TMainForm::SetNavigationEnabled(bool Enabled)
{
    acnNextDay->setEnabled(Enabled);
    acnPrevDay->setEnabled(Enabled);
    dtpDay->setEnabled(Enabled);
}

void TMainForm::ShowDay(const QDate &Date, bool Force)
{
    Q_UNUSED(Force);
    FShownDate = Date;
}

void TMainForm::NextDay()
{
    dtpDay->setDate(dtpDay->date().addDays(1));
    ShowDay(dtpDay->date(), true);
}

void TMainForm::PrevDay()
{
    dtpDay->setDate(dtpDay->date().addDays(-1));
    ShowDay(dtpDay->date(), true);
}

// Never refuses: the queued background work is dropped so that shutdown does not wait for it.
void TMainForm::closeEvent(QCloseEvent *Event)
{
    FModules.CloseTaskQueue();
    Event->accept();
}

void TMainForm::FormDestroy()
{
    TWindowStartupUi Ui(this, FErrorDialog);
    FModules.FinalizeModules(Ui);
    FModules.FreeTaskProcessor();
    if (MainForm == this)
        MainForm = nullptr;
}
