#pragma once

#include "playlists/uDayModel.h"
#include "startup/uModuleSequence.h"
#include "ui/startup/uAppDialogs.h"
#include "ui/uMainFormHooks.h"

#include <QDate>
#include <QMainWindow>
#include <QPointer>

#include <optional>

class QAction;
class QDateEdit;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QStackedWidget;
class QToolBar;
class QToolButton;
class TDayHistoryForm;
class TPlaylistExports;
class TResultForm;
class TWindowDayDialogs;

// The program's only top-level window. It owns the module life cycle (the modules are brought
// up on its first activation and taken down when it is destroyed) and shows one day at a time
// on one of four pages, by the day's files. The day's state and its moves live in TDayModel;
// the window shows what the model says and asks the user what the model needs to know.
class TMainForm : public QMainWindow
{
    Q_OBJECT

public:
    explicit TMainForm(TModuleSequence Modules, QWidget *Parent = nullptr);
    ~TMainForm() override;

    // Tests read the error texts through this instead of a modal box.
    void SetErrorDialog(TErrorDialog Dialog) { FErrorDialog = std::move(Dialog); }

    // Runs the start-up sequence on the first call only.
    void FormActivate();
    bool Initialized() const { return FInitialized; }

    void ShowDay(const QDate &Date, bool Force);
    QDate ShownDate() const { return FShownDate; }
    TDayView View() const { return FDay->View(); }
    TDayModel &Day() { return *FDay; }
    TResultForm *ResultForm() const { return FResultForm; }
    TDayHistoryForm *HistoryForm() const { return FHistoryForm; }
    IClockEditorPage *ClockPage() const { return FClockPage.get(); }
    QStackedWidget *Pages() const { return pgDays; }

    // The enabling and visibility of every action for the page shown.
    void UpdateActions();
    // What the statistics window asks for: the pending playlist written to its file.
    void SavePendingPlaylist();
    // "&Generuj" runs here; tests wait for it through this.
    bool Generating() const { return FGenerating; }
    // A fixed seed makes every "&Generuj" draw the same day from the same clock and library.
    void SetGenerationSeed(std::optional<quint32> Seed) { FGenerationSeed = Seed; }

    QAction *acnNextDay = nullptr;
    QAction *acnPrevDay = nullptr;
    QDateEdit *dtpDay = nullptr;
    QListWidget *lbClocks = nullptr;
    QListWidget *lbPackages = nullptr;
    // "Otwórz" on the clock list: the current clock file in the modal clock editor.
    QAction *acnOpenListedClock = nullptr;

protected:
    bool event(QEvent *Event) override;
    void showEvent(QShowEvent *Event) override;
    void closeEvent(QCloseEvent *Event) override;

private:
    void FormCreate();
    void FormDestroy();
    void CreateActions();
    void CreateMenus();
    void CreateTopPanel();
    void CreatePages();
    QWidget *CreateEmptyPage();
    QAction *NewAction(const QString &Name, const QString &Caption, const QString &Shortcut = QString());
    QAction *WindowAction(const QString &Name, const QString &Caption, const QString &Shortcut = QString());
    void OpenWindow(QAction *Action);
    void SetNavigationEnabled(bool Enabled);
    void NextDay();
    void PrevDay();
    void DatePicked();
    // Brings the window's pages and captions in line with the day model's page.
    void ShowView();
    void FocusPage();
    void SetViewCaptions(TDayView View);
    void RefreshChoiceLists();
    void InstallDockedViews();
    void ReadWindowState();
    void WriteWindowState();

    // ---- actions
    void Generate();
    void Accept();
    void StepBack();
    void RestoreAccepted();
    void ChangeClock();
    void SaveClockAs();
    void ClockChosen(QListWidgetItem *Item);
    void PackageChosen(QListWidgetItem *Item);
    void OpenListedClock();
    QString ListedClockPath() const;
    void ClearHistory();
    void ClearDatabase();
    // On the default printer, or in the preview.
    void Print(bool Preview);
    void ShowStatistics();
    void CloseStatistics();
    void Forward(QAction *PendingAction, bool (TResultForm::*Edit)(), QAction *(IClockEditorPage::*PageAction)());
    bool AskYesNo(const QString &Text);

    TModuleSequence FModules;
    TErrorDialog FErrorDialog;
    bool FActivated = false;
    bool FInitialized = false;
    bool FGenerating = false;
    std::optional<quint32> FGenerationSeed;
    QDate FShownDate;
    QDate FLastPicked;
    bool FStatisticsWasOpen = false;
    TDayView FShownView = TDayView::None;

    std::shared_ptr<TWindowDayDialogs> FDialogs;
    std::unique_ptr<TDayModel> FDay;
    std::unique_ptr<TPlaylistExports> FExports;
    std::unique_ptr<IClockEditorPage> FClockPage;
    QPointer<QWidget> FStatistics;

    QStackedWidget *pgDays = nullptr;
    QWidget *tsEmpty = nullptr;
    QWidget *tsHistory = nullptr;
    QWidget *tsPending = nullptr;
    QWidget *tsFuture = nullptr;
    TDayHistoryForm *FHistoryForm = nullptr;
    TResultForm *FResultForm = nullptr;
    QToolBar *tbActions = nullptr;
    QMenu *mmView = nullptr;
    QAction *FViewMenuAction = nullptr;
    QAction *sepEdit = nullptr;
    QAction *sepSave = nullptr;
    QAction *sepPrint = nullptr;
    QList<QAction *> FWindowActions;

public:
    // Toolbar and "&Operacje" actions (objectName = the member's name).
    QAction *acnGenerate = nullptr;
    QAction *acnAccept = nullptr;
    QAction *acnRestoreClock = nullptr;
    QAction *acnRestoreHistory = nullptr;
    QAction *acnRestoreAccepted = nullptr;
    QAction *acnChangeClock = nullptr;
    QAction *acnSaveClock = nullptr;
    QAction *acnMoveUp = nullptr;
    QAction *acnMoveDown = nullptr;
    QAction *acnDelete = nullptr;
    QAction *acnAdd = nullptr;
    QAction *acnAddSong = nullptr;
    QAction *acnInsertSong = nullptr;
    QAction *acnFillSong = nullptr;
    QAction *acnSwap = nullptr;
    QAction *acnStatistics = nullptr;
    QAction *acnSaveToFile = nullptr;
    QAction *acnSavePlayListAsMix = nullptr;
    QAction *acnSaveToMixFile = nullptr;
    QAction *acnSaveSelectedToMix = nullptr;
    QAction *acnSaveToMixFromDays = nullptr;
    QAction *acnSaveToMIXByRange = nullptr;
    QAction *acnSaveToTxt = nullptr;
    QAction *acnSaveToSimian = nullptr;
    QAction *acnZaiksReport = nullptr;
    QAction *acnPrint = nullptr;
    QAction *acnPrintPreview = nullptr;
    QAction *acnClearHistory = nullptr;
    QAction *acnClearDatabase = nullptr;
    QAction *acnAbout = nullptr;
    QAction *acnDBClientTest = nullptr;
    QMenu *mmMix = nullptr;
};

// The process-wide main window while it exists.
extern TMainForm *MainForm;
