#pragma once

#include "clocks/uClockModel.h"
#include "core/uTDateTime.h"

#include <QMainWindow>

#include <array>
#include <memory>

class QAction;
class QLabel;
class QLineEdit;
class QListView;
class QMenu;
class QPushButton;
class QTimeEdit;
class QSplitter;
class QTreeView;
class QWidget;
class TBroadcast;
class TClockObjChoiceModel;
class TClockTreeModel;
class TClockViewDelegate;
class TNotifyForwarder;

// "Zegar": the clock editor. A thin view over TClockModel (through TClockTreeModel): the clock
// view on the left, the definitions and broadcasts to drag onto it on the right. One window
// serves the day's clock in the main window, the modal editor of clock files and, in broadcast
// mode, the modal editor of a broadcast.
class TTimerForm : public QMainWindow
{
    Q_OBJECT

public:
    explicit TTimerForm(QWidget *Parent = nullptr, TClockModel::TMode Mode = TClockModel::TMode::Clock);
    // Edits a clock that another window owns (the day's clock of the main window).
    TTimerForm(TClockModel &Clock, QWidget *Parent);
    ~TTimerForm() override;

    void SetMode(TClockModel::TMode Mode);
    TClockModel::TMode Mode() const;
    // "&Oglądaj": nothing can be changed; the side panels and editing actions are hidden.
    void SetReadOnly(bool Value);
    // Embedded in another window: no close question, the host saves.
    void SetEmbedded(bool Value);

    TClockModel &Clock() { return FClock; }
    TClockTreeModel &Tree() { return *FTree; }

    bool LoadClock(const QString &Path);
    bool SaveClock(const QString &Path, bool Force = false);
    bool OpenClock();
    bool SaveClockAs();
    bool Save();
    void ClearClock();
    // The clock was loaded or replaced by its owner.
    void Refresh();
    // The day's clock chosen from a list, kept in the day's plan file.
    bool SetDayClock(TDateTime Day, const QString &ClockPath);
    void SetEmptyDayClock(TDateTime Day);
    void LoadBroadcast(const TBroadcast &Broadcast);
    void BuildBroadcast(TBroadcast &Broadcast) const;

    // Runs the window modally until it closes; true when it was confirmed ("Zapisz audycję")
    // or, in clock mode, saved.
    bool ExecModal();

    // Opens the dialog of the cell (start, play time or a characteristic).
    void EditCell(const QModelIndex &Index);

    QTreeView *tvClock = nullptr;
    QListView *lvItems = nullptr;
    QLineEdit *edtSearch = nullptr;
    QLineEdit *edtName = nullptr;
    QTimeEdit *dtpBegin = nullptr;
    QTimeEdit *dtpEnd = nullptr;
    QLabel *lblCount = nullptr;
    QLabel *lblTotal = nullptr;
    QPushButton *btnSaveBroadcast = nullptr;
    QPushButton *btnCancel = nullptr;
    QWidget *pnlTop = nullptr;
    QWidget *pnlRight = nullptr;
    QWidget *pnlButtons = nullptr;
    QMenu *mmFile = nullptr;
    QMenu *mmView = nullptr;
    QAction *acnOpen = nullptr;
    QAction *acnSave = nullptr;
    QAction *acnSaveAs = nullptr;
    QAction *acnDelete = nullptr;
    QAction *acnMoveUp = nullptr;
    QAction *acnMoveDown = nullptr;
    QAction *acnBroadcastProps = nullptr;
    QAction *acnProps = nullptr;
    QAction *acnEditDef = nullptr;
    QAction *acnAdd = nullptr;               // places the right-hand list's row, as a drop on the focused row
    TClockColumnArray<QAction *> acnColumns; // view menu items of the overridable columns

Q_SIGNALS:
    void Closed();

protected:
    void closeEvent(QCloseEvent *Event) override;
    void keyPressEvent(QKeyEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void CreateActions();
    void CreateWidgets();
    void CreateTopPanel(QWidget *Central);
    QWidget *CreateClockPanel(QSplitter *Splitter);
    void CreateChoicePanel(QSplitter *Splitter);
    void CreateButtonPanel(QWidget *Central);
    void CreateMenus();
    void ConnectModels();
    void UpdateActions();
    void UpdateView();
    void UpdatePickers();
    void UpdateCaption();
    void UpdateSearchLook();
    void SetColumnVisible(TClockColumn Column, bool Visible);
    void RestoreColumns();
    void StoreColumns() const;
    QModelIndex Current() const;
    void Focus(const QModelIndex &Index);

    void DeletePosition();
    void AddChosenItem();
    void MovePosition(bool Up);
    void EditStart(const QModelIndex &Index);
    void EditPlayTime(const QModelIndex &Index);
    void EditCondition(const QModelIndex &Index);
    void EditBroadcastProps();
    void EditAdvertProps();
    void EditDefinition();
    void BeginChanged();
    void EndChanged();
    void ConfirmBroadcast();
    void CancelBroadcast();
    bool CanClose();
    void RowDoubleClicked(const QModelIndex &Index);
    void ObjectChanged(TObjectChange Change, class TBaseClockObject *Item);

    void Init();

    std::unique_ptr<TClockModel> FOwnClock;
    TClockModel &FClock;
    TClockTreeModel *FTree = nullptr;
    TClockObjChoiceModel *FChoices = nullptr;
    TClockViewDelegate *FDelegate = nullptr;
    std::shared_ptr<TNotifyForwarder> FListener;
    bool FEmbedded = false;
    bool FResult = false;
    bool FClosing = false;
    bool FUpdating = false;
};
