/*
 * Edits a clock or a broadcast in a window with the positions on the left and the definitions that
 * can be added on the right. Most edits go through FTree, which changes FClock and reports back;
 * UpdateView then refreshes the texts and pickers, and UpdateActions decides what is enabled. The
 * window can own its clock or work on one passed in, and can run modally or embedded in a host.
 * While it lives it listens to the shared definition and broadcast lists.
 */
#include "ui/clocks/uTimerForm.h"

#include "clocks/uBroadcastList.h"
#include "clocks/uClockObjChoiceModel.h"
#include "clocks/uClockObjList.h"
#include "clocks/uClockTreeModel.h"
#include "clocks/uNotifyForwarder.h"
#include "clocks/uTimerList.h"
#include "core/uArUtils.h"
#include "core/uTimeUnits.h"
#include "core/uGraphicsBox.h"
#include "ui/clocks/uCharacterForm.h"
#include "ui/clocks/uClockIcons.h"
#include "ui/clocks/uClockPrompts.h"
#include "ui/clocks/uClockViewDelegate.h"
#include "ui/clocks/uNewClockObjDlg.h"
#include "ui/clocks/uTimeEditDlg.h"
#include "ui/clocks/uTimerFormDialogs.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QEventLoop>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenuBar>
#include <QPushButton>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTimeEdit>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Indexed by column; the three empty entries at the front belong to columns without a text for the
// view menu.
const TClockColumnArray<QString> ViewMenuTexts = {
    {{{}, {}, {}, u"&Nastrój"_s, u"&Tempo"_s, u"&Język"_s, u"&Wokal"_s, u"&Lata"_s, u"&Typ"_s, u"&Łącznk"_s}}};
// Used by RestoreColumns when no stored setting of the right length exists.
constexpr TClockColumnArray<bool> VisibleAtFirst = {{{true, true, true, true, true, true, false, false, false, false}}};
constexpr std::array<int, 10> ColumnWidths = {80, 220, 70, 110, 110, 110, 110, 110, 110, 70};

// The right-hand list shows each definition with the icon of its kind.
class TChoiceDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // The icon is set after the base call, which fills the option from the index and would
    // overwrite it. HasDecoration has to be set as well, or the style draws no icon.
    void initStyleOption(QStyleOptionViewItem *Option, const QModelIndex &Index) const override
    {
        QStyledItemDelegate::initStyleOption(Option, Index);
        Option->icon = ClockKindIcon(ClockObjTypeFromNumber(Index.data(TClockObjChoiceModel::KindRole).toInt()));
        Option->features |= QStyleOptionViewItem::HasDecoration;
    }
};

int TimeSeconds(const QTime &Time)
{
    return Time.msecsSinceStartOfDay() / 1000;
}

// The second addition and modulo bring negative values into the day, as % keeps the sign in C++.
// With 86400 seconds a day, 90000 becomes 01:00:00 and -60 becomes 23:59:00.
QTime SecondsTime(int Seconds)
{
    return QTime(0, 0).addSecs(((Seconds % SecondsPerDay) + SecondsPerDay) % SecondsPerDay);
}

// Adverts come in two forms: a broadcast item recognised by its master id and a blank item
// recognised by its own id. A null row or a row without an item counts as no advert.
bool IsAdvertRow(const TClockObjData *Row)
{
    if (!Row || !Row->Item)
        return false;
    if (auto *B = dynamic_cast<const TBroadcastItem *>(Row->Item.get()))
        return B->MasterId() == AdvertisementId;
    return Row->Item->ObjType() == TClockObjType::Blank && Row->Item->Id() == AdvertisementId;
}

} // namespace

// The form owns this clock. FClock is a reference to it, so FOwnClock must be declared before
// FClock in the class to exist when the reference is bound.
TTimerForm::TTimerForm(QWidget *Parent, TClockModel::TMode Mode)
    : QMainWindow(Parent), FOwnClock(std::make_unique<TClockModel>(Mode)), FClock(*FOwnClock)
{
    Init();
}

// Works directly on the caller's clock, which must outlive the form.
TTimerForm::TTimerForm(TClockModel &Clock, QWidget *Parent) : QMainWindow(Parent), FClock(Clock)
{
    Init();
}

// The order matters: the panels need the models and the actions, ConnectModels needs the views
// with their selection models, and RestoreColumns needs the tree and its column actions.
void TTimerForm::Init()
{
    const TClockModel::TMode Mode = FClock.Mode();
    setObjectName(u"TimerForm"_s);
    FTree = new TClockTreeModel(FClock, this);
    FChoices = new TClockObjChoiceModel(Mode == TClockModel::TMode::Clock, this);
    CreateActions();
    CreateWidgets();
    CreateMenus();
    ConnectModels();
    // The callback holds this, so the destructor has to take the listener out of both lists again.
    FListener = std::make_shared<TNotifyForwarder>(
        [this](TObjectChange Change, TBaseClockObject *Item) { ObjectChanged(Change, Item); });
    if (ClockObjList)
        ClockObjList->AddListener(FListener);
    if (BroadcastList)
        BroadcastList->AddListener(FListener);
    RestoreColumns();
    // The clock has this mode already, so SetMode keeps its contents and just fits the widgets to
    // it.
    SetMode(Mode);
    resize(1100, 700);
}

// The column actions are children of the form and are deleted later, in the base class, so
// StoreColumns can still read them here. The lists are tested for null again, as they may have
// come or gone since Init.
TTimerForm::~TTimerForm()
{
    StoreColumns();
    if (ClockObjList)
        ClockObjList->RemoveListener(FListener.get());
    if (BroadcastList)
        BroadcastList->RemoveListener(FListener.get());
}

void TTimerForm::CreateActions()
{
    // The form is the actions' parent and deletes them. The object name is set for finding an
    // action, and an empty key leaves it without a shortcut.
    auto Make = [this](const QString &Name, const QString &Text, const QKeySequence &Key = {}) {
        auto *A = new QAction(Text, this);
        A->setObjectName(Name);
        if (!Key.isEmpty())
            A->setShortcut(Key);
        return A;
    };
    acnOpen = Make(u"acnOpen"_s, u"Otwórz"_s, QKeySequence::Open);
    acnSave = Make(u"acnSave"_s, u"Zapisz"_s, QKeySequence::Save);
    acnSaveAs = Make(u"acnSaveAs"_s, u"Zapisz jako ..."_s);
    acnDelete = Make(u"acnDelete"_s, u"Usuń"_s, QKeySequence(Qt::Key_Delete));
    acnMoveUp = Make(u"acnMoveUp"_s, u"Przesuń w górę"_s, QKeySequence(Qt::CTRL | Qt::Key_Up));
    acnMoveDown = Make(u"acnMoveDown"_s, u"Przesuń w dół"_s, QKeySequence(Qt::CTRL | Qt::Key_Down));
    acnBroadcastProps = Make(u"acnBroadcastProps"_s, u"Właściwości audycji"_s);
    acnProps = Make(u"acnProps"_s, u"Właściwości"_s);
    acnEditDef = Make(u"acnEditDef"_s, u"Edytuj"_s, QKeySequence(Qt::CTRL | Qt::Key_E));
    acnAdd = Make(u"acnAdd"_s, u"Dodaj do zegara"_s, QKeySequence(Qt::CTRL | Qt::Key_Insert));
    connect(acnOpen, &QAction::triggered, this, [this] { OpenClock(); });
    connect(acnSave, &QAction::triggered, this, [this] { Save(); });
    connect(acnSaveAs, &QAction::triggered, this, [this] { SaveClockAs(); });
    connect(acnDelete, &QAction::triggered, this, &TTimerForm::DeletePosition);
    connect(acnMoveUp, &QAction::triggered, this, [this] { MovePosition(true); });
    connect(acnMoveDown, &QAction::triggered, this, [this] { MovePosition(false); });
    connect(acnBroadcastProps, &QAction::triggered, this, &TTimerForm::EditBroadcastProps);
    connect(acnProps, &QAction::triggered, this, &TTimerForm::EditAdvertProps);
    connect(acnEditDef, &QAction::triggered, this, &TTimerForm::EditDefinition);
    connect(acnAdd, &QAction::triggered, this, &TTimerForm::AddChosenItem);
    for (TClockColumn Column : OverridableColumns) {
        QAction *A = Make(u"meColumn%1"_s.arg(ClockColumnNumber(Column)), ViewMenuTexts[Column]);
        A->setCheckable(true);
        // Column is captured by value, so each action keeps its own column after the loop has
        // moved on.
        connect(A, &QAction::toggled, this, [this, Column](bool On) { SetColumnVisible(Column, On); });
        acnColumns[Column] = A;
    }
}

// Creates the panels before adding them to the layout, since each Create function stores or
// returns the panel used on the next lines.
void TTimerForm::CreateWidgets()
{
    auto *Central = new QWidget(this);
    auto *Layout = new QVBoxLayout(Central);

    CreateTopPanel(Central);
    Layout->addWidget(pnlTop);
    auto *Splitter = new QSplitter(Central);
    QWidget *Left = CreateClockPanel(Splitter);
    CreateChoicePanel(Splitter);
    Splitter->addWidget(Left);
    Splitter->addWidget(pnlRight);
    // Extra width goes to the clock and the definitions in the ratio 3 to 1.
    Splitter->setStretchFactor(0, 3);
    Splitter->setStretchFactor(1, 1);
    Layout->addWidget(Splitter, 1);

    CreateButtonPanel(Central);
    Layout->addWidget(pnlButtons);
    setCentralWidget(Central);
    // The search field exists by now, so the hint can be shown from the start.
    UpdateSearchLook();
}

void TTimerForm::CreateTopPanel(QWidget *Central)
{
    pnlTop = new QWidget(Central);
    pnlTop->setObjectName(u"pnlTop"_s);
    auto *Top = new QHBoxLayout(pnlTop);
    Top->setContentsMargins(0, 0, 0, 0);
    edtName = new QLineEdit(pnlTop);
    edtName->setObjectName(u"edtName"_s);
    edtName->setMaxLength(200);
    Top->addWidget(new QLabel(u"Nazwa:"_s, pnlTop));
    Top->addWidget(edtName, 1);
    dtpBegin = new QTimeEdit(pnlTop);
    dtpBegin->setObjectName(u"dtpBegin"_s);
    dtpBegin->setDisplayFormat(u"HH:mm:ss"_s);
    dtpBegin->setToolTip(u"Początek audycji"_s);
    dtpEnd = new QTimeEdit(pnlTop);
    dtpEnd->setObjectName(u"dtpEnd"_s);
    dtpEnd->setDisplayFormat(u"HH:mm:ss"_s);
    dtpEnd->setToolTip(u"Koniec audycji"_s);
    auto *BeginLabel = new QLabel(u"Początek:"_s, pnlTop);
    auto *EndLabel = new QLabel(u"Koniec:"_s, pnlTop);
    // SetMode finds both labels by these names to show or hide them with the pickers; a renamed
    // label must be renamed there too.
    BeginLabel->setObjectName(u"lblBegin"_s);
    EndLabel->setObjectName(u"lblEnd"_s);
    Top->addWidget(BeginLabel);
    Top->addWidget(dtpBegin);
    Top->addWidget(EndLabel);
    Top->addWidget(dtpEnd);
}

// The clock's positions with their count and total time below.
QWidget *TTimerForm::CreateClockPanel(QSplitter *Splitter)
{
    auto *Left = new QWidget(Splitter);
    auto *LeftLayout = new QVBoxLayout(Left);
    LeftLayout->setContentsMargins(0, 0, 0, 0);
    tvClock = new QTreeView(Left);
    tvClock->setObjectName(u"tvClock"_s);
    tvClock->setModel(FTree);
    FDelegate = new TClockViewDelegate(tvClock);
    tvClock->setItemDelegate(FDelegate);
    tvClock->setUniformRowHeights(true);
    tvClock->setAcceptDrops(true);
    tvClock->setDropIndicatorShown(true);
    // The tree takes drops but starts no drags, and the copy action leaves the definition in the
    // right-hand list.
    tvClock->setDragDropMode(QAbstractItemView::DropOnly);
    tvClock->setDefaultDropAction(Qt::CopyAction);
    tvClock->setSelectionMode(QAbstractItemView::SingleSelection);
    // SetReadOnly(false) sets the same triggers again, so a change here belongs there as well.
    tvClock->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::SelectedClicked);
    tvClock->setAllColumnsShowFocus(true);
    // Fixed starts are drawn in bold and the tree indents the first column: it still holds a
    // whole time, as the playlist view's time columns do.
    QFont Bold = tvClock->font();
    Bold.setBold(true);
    // Measures a whole time in bold, then adds the tree's indentation and 12 pixels of room. The
    // first column gets this width or 80, whichever is greater.
    const int StartWidth = QFontMetrics(Bold).horizontalAdvance(u"00:00:00"_s) + tvClock->indentation() + 12;
    for (int Column = 0; Column < ClockColumnCount; ++Column)
        tvClock->header()->resizeSection(
            Column, Column == 0 ? std::max(ColumnWidths.at(0), StartWidth) : ColumnWidths.at(Column));
    for (QAction *A : {acnDelete, acnMoveUp, acnMoveDown, acnBroadcastProps, acnProps})
        tvClock->addAction(A);
    // The Delete key then works while the tree itself has the focus, so pressing it in the search
    // field or the definitions list does not remove a position.
    acnDelete->setShortcutContext(Qt::WidgetShortcut);
    tvClock->setContextMenuPolicy(Qt::ActionsContextMenu);
    LeftLayout->addWidget(tvClock, 1);
    auto *Totals = new QHBoxLayout;
    lblCount = new QLabel(Left);
    lblCount->setObjectName(u"lblCount"_s);
    lblTotal = new QLabel(Left);
    lblTotal->setObjectName(u"lblTotal"_s);
    Totals->addWidget(lblCount);
    Totals->addSpacing(24);
    Totals->addWidget(lblTotal, 1);
    LeftLayout->addLayout(Totals);
    return Left;
}

// The definitions that may be dragged into the clock, with the search above them.
void TTimerForm::CreateChoicePanel(QSplitter *Splitter)
{
    pnlRight = new QWidget(Splitter);
    pnlRight->setObjectName(u"pnlRight"_s);
    auto *Right = new QVBoxLayout(pnlRight);
    Right->setContentsMargins(0, 0, 0, 0);
    edtSearch = new QLineEdit(pnlRight);
    edtSearch->setObjectName(u"edtSearch"_s);
    // Focus changes have no signal in QLineEdit, so eventFilter watches for them to switch the
    // hint.
    edtSearch->installEventFilter(this);
    lvItems = new QListView(pnlRight);
    lvItems->setObjectName(u"lvItems"_s);
    lvItems->setModel(FChoices);
    lvItems->setItemDelegate(new TChoiceDelegate(lvItems));
    lvItems->setDragEnabled(true);
    lvItems->setDragDropMode(QAbstractItemView::DragOnly);
    lvItems->setDefaultDropAction(Qt::CopyAction);
    // Leaves the double click free for opening the definition, which ConnectModels sets up.
    lvItems->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvItems->addActions({acnAdd, acnEditDef});
    lvItems->setContextMenuPolicy(Qt::ActionsContextMenu);
    Right->addWidget(edtSearch);
    Right->addWidget(lvItems, 1);
}

void TTimerForm::CreateButtonPanel(QWidget *Central)
{
    pnlButtons = new QWidget(Central);
    pnlButtons->setObjectName(u"pnlButtons"_s);
    auto *Buttons = new QHBoxLayout(pnlButtons);
    Buttons->setContentsMargins(0, 0, 0, 0);
    btnSaveBroadcast = new QPushButton(u"Zapisz audycję"_s, pnlButtons);
    btnSaveBroadcast->setObjectName(u"btnSaveBroadcast"_s);
    btnCancel = new QPushButton(u"Anuluj"_s, pnlButtons);
    btnCancel->setObjectName(u"btnCancel"_s);
    Buttons->addStretch(1);
    Buttons->addWidget(btnSaveBroadcast);
    Buttons->addWidget(btnCancel);
}

// The actions in the menus, the toolbar and the context menus are the same objects, so
// UpdateActions sets their state in all these places at once.
void TTimerForm::CreateMenus()
{
    mmFile = menuBar()->addMenu(u"&Plik"_s);
    mmFile->setObjectName(u"mmFile"_s);
    mmFile->addActions({acnOpen, acnSave, acnSaveAs});
    QMenu *Position = menuBar()->addMenu(u"P&ozycja"_s);
    Position->setObjectName(u"mmPosition"_s);
    Position->addActions({acnMoveUp, acnMoveDown, acnDelete});
    Position->addSeparator();
    Position->addActions({acnAdd, acnBroadcastProps, acnProps, acnEditDef});
    mmView = menuBar()->addMenu(u"&Widok"_s);
    mmView->setObjectName(u"mmView"_s);
    for (TClockColumn Column : OverridableColumns)
        mmView->addAction(acnColumns[Column]);
    QToolBar *Tools = addToolBar(u"Pozycje"_s);
    Tools->setObjectName(u"tbPositions"_s);
    Tools->setMovable(false);
    Tools->addActions({acnAdd, acnMoveUp, acnMoveDown, acnDelete, acnEditDef});
}

// Ties the models to the window: ClockChanged leads to UpdateView, and a new current row or the
// start or end of a cell edit leads to UpdateActions. It runs after the panels are built, because
// setModel gives a view the selection model that is connected here.
void TTimerForm::ConnectModels()
{
    connect(FTree, &TClockTreeModel::ClockChanged, this, &TTimerForm::UpdateView);
    connect(FTree, &TClockTreeModel::DropRefused, this,
            [this](const QString &Text) { ClockPrompts().Error(this, Text); });
    // A dropped item is opened and made current, so the move and delete actions apply to it at
    // once.
    connect(FTree, &TClockTreeModel::Dropped, this, [this](const QModelIndex &Index) {
        tvClock->expand(Index);
        Focus(Index);
    });
    connect(tvClock->selectionModel(), &QItemSelectionModel::currentChanged, this, &TTimerForm::UpdateActions);
    connect(lvItems->selectionModel(), &QItemSelectionModel::currentChanged, this, &TTimerForm::UpdateActions);
    connect(FDelegate, &TClockViewDelegate::EditingChanged, this, &TTimerForm::UpdateActions);
    connect(FDelegate, &TClockViewDelegate::CellDialogRequested, this, &TTimerForm::EditCell);
    connect(FDelegate, &TClockViewDelegate::LinkChosen, this,
            [this](const QModelIndex &Index, bool Any) { FTree->SetAny(Index, Any); });
    connect(tvClock, &QTreeView::doubleClicked, this, &TTimerForm::RowDoubleClicked);
    // Broadcasts are left out because EditDefinition does not edit them.
    connect(lvItems, &QListView::doubleClicked, this, [this](const QModelIndex &Index) {
        if (!FChoices->IsBroadcast(Index))
            EditDefinition();
    });
    connect(edtSearch, &QLineEdit::textChanged, this, [this](const QString &Text) {
        FChoices->SetFilter(Text);
        UpdateSearchLook();
    });
    // textEdited answers typing but not setText, so the name that UpdateView writes does not go
    // back to the model.
    connect(edtName, &QLineEdit::textEdited, this, [this](const QString &Text) { FTree->SetName(Text); });
    // editingFinished comes with Enter or the loss of focus, so the clock is not recalculated for
    // half-typed times.
    connect(dtpBegin, &QTimeEdit::editingFinished, this, &TTimerForm::BeginChanged);
    connect(dtpEnd, &QTimeEdit::editingFinished, this, &TTimerForm::EndChanged);
    connect(btnSaveBroadcast, &QPushButton::clicked, this, &TTimerForm::ConfirmBroadcast);
    connect(btnCancel, &QPushButton::clicked, this, &TTimerForm::CancelBroadcast);
}

// ---- modes ------------------------------------------------------------------------------

void TTimerForm::SetMode(TClockModel::TMode Mode)
{
    const bool Broadcast = Mode == TClockModel::TMode::Broadcast;
    // Replacing the clock drops its contents, so it happens only for a real change of mode.
    // ResetWith encloses the swap, because the views must not keep indexes into the old clock.
    if (FClock.Mode() != Mode)
        FTree->ResetWith([&] { FClock = TClockModel(Mode); });
    mmFile->menuAction()->setVisible(!Broadcast);
    pnlButtons->setVisible(Broadcast);
    // The pickers and their labels belong to broadcasts; a clock has no use for them.
    for (QWidget *W : {static_cast<QWidget *>(dtpBegin), static_cast<QWidget *>(dtpEnd),
                       pnlTop->findChild<QWidget *>(u"lblBegin"_s), pnlTop->findChild<QWidget *>(u"lblEnd"_s)})
        W->setVisible(Broadcast);
    // The definitions offered for a broadcast leave out broadcasts, which only a clock takes from
    // this list.
    FChoices->SetWithBroadcasts(!Broadcast);
    UpdateView();
}

TClockModel::TMode TTimerForm::Mode() const
{
    return FClock.Mode();
}

// Sets the flag in the clock and then hides what could change it. The button panel and the file
// menu also depend on the mode, so both conditions are joined when the flag is cleared again. The
// two property actions are left to UpdateActions, as they depend on the row.
void TTimerForm::SetReadOnly(bool Value)
{
    FClock.SetReadOnly(Value);
    pnlRight->setVisible(!Value);
    pnlTop->setVisible(!Value);
    pnlButtons->setVisible(!Value && Mode() == TClockModel::TMode::Broadcast);
    for (QAction *A : {acnDelete, acnMoveUp, acnMoveDown, acnSave, acnSaveAs, acnOpen, acnEditDef, acnAdd})
        A->setVisible(!Value);
    mmFile->menuAction()->setVisible(!Value && Mode() == TClockModel::TMode::Clock);
    tvClock->setEditTriggers(Value ? QAbstractItemView::NoEditTriggers
                                   : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                     QAbstractItemView::SelectedClicked);
    tvClock->setAcceptDrops(!Value);
    UpdateActions();
}

void TTimerForm::SetEmbedded(bool Value)
{
    FEmbedded = Value;
    // The host keeps the day's file: opening or saving other files here would confuse it.
    menuBar()->setVisible(!Value);
    // A QMainWindow is a window of its own by default; Qt::Widget lets it sit inside its parent.
    // Changing the flags makes Qt hide the widget, so the host has to show it afterwards.
    if (Value)
        setWindowFlags(Qt::Widget);
}

// ---- view state -------------------------------------------------------------------------

void TTimerForm::UpdateView()
{
    // While this is set, BeginChanged and EndChanged ignore signals from the pickers being filled
    // here.
    FUpdating = true;
    // setText moves the cursor to the end, so an equal text is left alone and typing in the middle
    // of the name is not disturbed.
    if (edtName->text() != FClock.Name())
        edtName->setText(FClock.Name());
    lblCount->setText(u"Pozycji: %1"_s.arg(FClock.Count()));
    lblTotal->setText(u"Łączny czas: %1"_s.arg(TotalTimeText(FClock.TotalSeconds())));
    UpdatePickers();
    UpdateCaption();
    FUpdating = false;
    // Comes last, as the save actions depend on whether the clock is modified and has a file.
    UpdateActions();
}

// Shows the broadcast's limits. A begin set by the user and an exact end are in bold; the times
// are brought into one day for the pickers.
void TTimerForm::UpdatePickers()
{
    if (Mode() != TClockModel::TMode::Broadcast)
        return;
    dtpBegin->setTime(SecondsTime(FClock.BeginShown()));
    QFont Font = dtpBegin->font();
    Font.setBold(FClock.UserBegin().has_value());
    dtpBegin->setFont(Font);
    // EndChanged ignores a disabled picker, so this line also decides whether an end can be
    // entered.
    dtpEnd->setEnabled(FClock.EndEnabled() && !FClock.ReadOnly());
    dtpEnd->setTime(SecondsTime(FClock.EndShown()));
    Font.setBold(FClock.EndExact());
    dtpEnd->setFont(Font);
}

// A broadcast has a fixed title; a clock shows its file once it has one.
void TTimerForm::UpdateCaption()
{
    if (Mode() == TClockModel::TMode::Broadcast)
        setWindowTitle(u"Audycja"_s);
    else if (FClock.FileName().isEmpty())
        setWindowTitle(u"Zegar"_s);
    else
        setWindowTitle(u"%1 - %2"_s.arg(u"Zegar"_s, QDir::toNativeSeparators(FClock.FileName())));
}

void TTimerForm::UpdateSearchLook()
{
    // The hint shows only while the field is empty and somewhere else has the focus.
    const bool Hint = edtSearch->text().isEmpty() && !edtSearch->hasFocus();
    edtSearch->setPlaceholderText(Hint ? u"Szukaj..."_s : QString());
    QFont Font = edtSearch->font();
    // Only the hint is in italics; a typed search stays upright.
    Font.setItalic(Hint);
    edtSearch->setFont(Font);
}

// The look is updated through the event queue, after the field has dealt with the focus change.
// The event is passed on, so the field still receives it.
bool TTimerForm::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == edtSearch && (Event->type() == QEvent::FocusIn || Event->type() == QEvent::FocusOut))
        QMetaObject::invokeMethod(this, &TTimerForm::UpdateSearchLook, Qt::QueuedConnection);
    return QMainWindow::eventFilter(Watched, Event);
}

QModelIndex TTimerForm::Current() const
{
    return tvClock->currentIndex();
}

// Makes the row current, visible and ready for the keyboard. An invalid index is ignored, so
// callers can pass on a result without testing it.
void TTimerForm::Focus(const QModelIndex &Index)
{
    if (!Index.isValid())
        return;
    tvClock->setCurrentIndex(Index);
    tvClock->scrollTo(Index);
    tvClock->setFocus();
}

// Works out the state of the actions from the current rows, the read-only flag and a running cell
// edit. Several methods test an action's enabled state instead of repeating these conditions, so
// changing them here changes what those methods permit.
void TTimerForm::UpdateActions()
{
    const QModelIndex Index = Current();
    const auto [Position, Child] = TClockTreeModel::Locate(Index);
    const TClockObjData *Row = FClock.Row(Position, Child);
    // Child below 0 means a position of the clock itself; rows inside a broadcast cannot be
    // deleted or moved. The selection is tested too, because Qt can keep a current index that is
    // no longer selected.
    const bool CanDelete = !FClock.ReadOnly() && !FDelegate->Editing() && Row && Child < 0 &&
        tvClock->selectionModel()->isSelected(Index.siblingAtColumn(Index.column()));
    acnDelete->setEnabled(CanDelete);
    acnMoveUp->setEnabled(CanDelete && FTree->CanMoveUp(Index));
    acnMoveDown->setEnabled(CanDelete && FTree->CanMoveDown(Index));
    // A clock without a file has to go through saving under a new name first.
    acnSave->setEnabled(FClock.Modified() && !FClock.FileName().isEmpty());
    btnSaveBroadcast->setEnabled(FClock.Modified());
    const bool IsBroadcast = Row && Child < 0 && Row->Broadcast();
    // Hidden as well as disabled, so that the context menu shows the entry just for broadcast
    // rows.
    acnBroadcastProps->setVisible(IsBroadcast && !FClock.ReadOnly());
    acnBroadcastProps->setEnabled(IsBroadcast && !FClock.ReadOnly());
    // There is no test of Child here, so an advert inside a broadcast has its properties too.
    const bool Advert = IsAdvertRow(Row) && !FClock.ReadOnly();
    acnProps->setVisible(Advert);
    acnProps->setEnabled(Advert);
    const QModelIndex Choice = lvItems->currentIndex();
    acnEditDef->setEnabled(!FClock.ReadOnly() && Choice.isValid() && !FChoices->IsBroadcast(Choice));
    acnAdd->setEnabled(!FClock.ReadOnly() && Choice.isValid() && !FDelegate->Editing());
}

void TTimerForm::SetColumnVisible(TClockColumn Column, bool Visible)
{
    tvClock->setColumnHidden(ClockColumnNumber(Column), !Visible);
}

// The setting holds one character per column, 1 for shown. A text of another length is ignored in
// favour of VisibleAtFirst.
void TTimerForm::RestoreColumns()
{
    const auto Settings = OpenRegistryRoot();
    const QString Stored = Settings->value(u"TimerForm/Columns"_s).toString();
    for (TClockColumn Column : OverridableColumns) {
        bool Visible = VisibleAtFirst[Column];
        if (Stored.size() == ClockColumnCount)
            Visible = Stored.at(ClockColumnNumber(Column)) == u'1';
        acnColumns[Column]->setChecked(Visible);
        // toggled is emitted when the state changes, and a new action is unchecked; a column to be
        // hidden would emit nothing, so it is hidden directly.
        SetColumnVisible(Column, Visible);
    }
}

// Writes a flag for the columns without an action too, so that a position in the text equals the
// column number. Columns before Mood count as shown; the first defaults give 1111110000.
void TTimerForm::StoreColumns() const
{
    QString Flags;
    for (int Number = 0; Number < ClockColumnCount; ++Number) {
        const TClockColumn Column = *ClockColumnAt(Number);
        Flags += Column < TClockColumn::Mood || acnColumns[Column]->isChecked() ? u'1' : u'0';
    }
    OpenRegistryRoot()->setValue(u"TimerForm/Columns"_s, Flags);
}

// ---- files ------------------------------------------------------------------------------

bool TTimerForm::LoadClock(const QString &Path)
{
    QString Error;
    // Loading goes through the tree model, so the view learns of the new rows. After a failure the
    // message is shown, the view is still refreshed and false is returned.
    const bool Ok = FTree->LoadClock(Path, &Error);
    if (!Ok)
        ClockPrompts().Error(this, Error);
    tvClock->expandAll();
    UpdateView();
    return Ok;
}

bool TTimerForm::SaveClock(const QString &Path, bool Force)
{
    // Saving goes straight to the clock and not through the tree model, so UpdateView is called
    // below to renew the caption and the save action.
    if (const TSaveResult Saved = FClock.SaveClock(Path, Force); !Saved) {
        ClockPrompts().Error(this, Saved.Error());
        return false;
    }
    UpdateView();
    return true;
}

bool TTimerForm::OpenClock()
{
    const QString Path = ClockPrompts().OpenFile(this, u"Otwórz zegar"_s, TTimerList().Folder());
    return !Path.isEmpty() && LoadClock(Path);
}

// Needs a name first, because the proposed file is made from it: a clock named Poranek is offered
// as Poranek.ctm in the clock folder. Closing the file dialog without a path returns false.
bool TTimerForm::SaveClockAs()
{
    if (FClock.Name().trimmed().isEmpty()) {
        ClockPrompts().Warning(
            this, Mode() == TClockModel::TMode::Broadcast ? u"Wpisz nazwę dla audycji."_s : u"Wpisz nazwę zegara."_s);
        return false;
    }
    const QString Proposed = QDir(TTimerList().Folder()).filePath(FClock.Name() + u".ctm"_s);
    const QString Path = ClockPrompts().SaveFile(this, u"Zapisz jako ..."_s, Proposed);
    return !Path.isEmpty() && SaveClock(Path, true);
}

// CanClose calls this directly, so a clock that has no file yet can get here and is asked for one.
bool TTimerForm::Save()
{
    if (FClock.FileName().isEmpty())
        return SaveClockAs();
    return SaveClock(FClock.FileName(), true);
}

void TTimerForm::ClearClock()
{
    FTree->ClearClock();
}

// An empty reset makes the views read the rows again without changing the clock. A reset collapses
// the tree, hence the expandAll.
void TTimerForm::Refresh()
{
    FTree->ResetWith([] {});
    tvClock->expandAll();
}

bool TTimerForm::SetDayClock(TDateTime Day, const QString &ClockPath)
{
    QString Error;
    bool Ok = true;
    // Ok and Error are filled inside the reset, and the message waits until it is over, so no
    // dialog runs while the model is being rebuilt.
    FTree->ResetWith([&] { Ok = FClock.SetDayClock(Day, ClockPath, &Error); });
    if (!Ok)
        ClockPrompts().Error(this, Error);
    tvClock->expandAll();
    return Ok;
}

void TTimerForm::SetEmptyDayClock(TDateTime Day)
{
    FTree->ResetWith([&] { FClock.SetEmptyDayClock(Day); });
}

void TTimerForm::LoadBroadcast(const TBroadcast &Broadcast)
{
    FTree->LoadBroadcast(Broadcast);
    tvClock->expandAll();
    UpdateView();
}

void TTimerForm::BuildBroadcast(TBroadcast &Broadcast) const
{
    FClock.BuildBroadcast(Broadcast);
}

// ---- modal use --------------------------------------------------------------------------

bool TTimerForm::ExecModal()
{
    // Cleared so that a second run does not return the result of the first. It turns true in
    // ConfirmBroadcast, or in CanClose when the user agrees to save and that succeeds.
    FResult = false;
    // Qt applies the modality when a window is shown, so it is set before show.
    setWindowModality(Qt::ApplicationModal);
    show();
    // Blocks the caller until closeEvent emits Closed; a refused close emits nothing and the loop
    // goes on. The form itself still exists afterwards, so the caller can read the clock from it.
    QEventLoop Loop;
    connect(this, &TTimerForm::Closed, &Loop, &QEventLoop::quit);
    Loop.exec();
    return FResult;
}

// Escape leaves the modal editor as it leaves a dialog (with the question about unsaved
// changes); an open cell editor takes its Escape first and never gets here.
void TTimerForm::keyPressEvent(QKeyEvent *Event)
{
    // Only a modal window that is not embedded closes on a plain Escape; otherwise the key goes to
    // the base class.
    if (Event->key() == Qt::Key_Escape && Event->modifiers() == Qt::NoModifier && !FEmbedded &&
        windowModality() != Qt::NonModal) {
        close();
        return;
    }
    QMainWindow::keyPressEvent(Event);
}

void TTimerForm::closeEvent(QCloseEvent *Event)
{
    // The question is skipped after ConfirmBroadcast, which has set FClosing, and for an embedded
    // editor.
    if (!FClosing && !FEmbedded && !CanClose()) {
        Event->ignore();
        return;
    }
    // Reset so that a form shown again asks about changes the next time.
    FClosing = false;
    Event->accept();
    Q_EMIT Closed();
}

// Returns whether the window may close, not whether something was saved; FResult carries that.
// Refusing to save gives true with FResult still false, while a missing name gives false and keeps
// the window open.
bool TTimerForm::CanClose()
{
    if (FClock.ReadOnly() || !FClock.Modified())
        return true;
    if (Mode() == TClockModel::TMode::Broadcast) {
        if (!ClockPrompts().Ask(this, u"Czy chcesz zapisać zmiany?"_s))
            return true;
        if (FClock.Name().trimmed().isEmpty()) {
            ClockPrompts().Warning(this, u"Wpisz nazwę dla audycji."_s);
            return false;
        }
        // A broadcast is not written here: the result tells the caller that the changes are
        // wanted.
        FResult = true;
        return true;
    }
    if (!ClockPrompts().Ask(this, u"Czy chcesz zapisać zmiany?"_s))
        return true;
    if (FClock.Name().trimmed().isEmpty()) {
        ClockPrompts().Warning(this, u"Wpisz nazwę zegara."_s);
        return false;
    }
    // When the save fails or its file dialog is cancelled, the window stays open and the changes
    // are kept.
    FResult = Save();
    return FResult;
}

void TTimerForm::ConfirmBroadcast()
{
    if (FClock.Name().trimmed().isEmpty()) {
        ClockPrompts().Warning(this, u"Wpisz nazwę dla audycji."_s);
        return;
    }
    // FClosing must be set before close, or closeEvent would ask about saving although the user
    // has just confirmed.
    FResult = true;
    FClosing = true;
    close();
}

// Goes through closeEvent, so a changed broadcast still brings the question, and agreeing there
// has the same result as confirming.
void TTimerForm::CancelBroadcast()
{
    close();
}

// ---- position operations ----------------------------------------------------------------

void TTimerForm::DeletePosition()
{
    // The enabled state covers a read-only clock, a running cell edit and rows inside a broadcast.
    if (!acnDelete->isEnabled())
        return;
    if (!ClockPrompts().Ask(this, u"Czy usunąć pozycję z zegara?"_s))
        return;
    // Delete returns the row to go to next; Focus ignores an invalid one.
    Focus(FTree->Delete(Current()));
}

void TTimerForm::AddChosenItem()
{
    const TBaseClockObject *Item = FChoices->ItemAt(lvItems->currentIndex());
    if (!Item || FClock.ReadOnly())
        return;
    const auto [Position, Child] = TClockTreeModel::Locate(Current());
    QString Error;
    // Inserts after the current position, or at the end when there is none. In a clock of 5
    // positions, current position 2 gives place 3 and no current position gives place 5.
    const QModelIndex Added = FTree->Drop(*Item, Position < 0 ? FClock.Count() : Position + 1, &Error);
    if (!Added.isValid()) {
        ClockPrompts().Error(this, Error);
        return;
    }
    tvClock->expand(Added);
    Focus(Added);
}

void TTimerForm::MovePosition(bool Up)
{
    const QModelIndex Index = Current();
    if (!(Up ? acnMoveUp : acnMoveDown)->isEnabled())
        return;
    // The row number is noted before the move, because Index still names the old place afterwards.
    const int Row = Index.row();
    const QString Error = Up ? FTree->MoveUp(Index) : FTree->MoveDown(Index);
    if (!Error.isEmpty()) {
        ClockPrompts().Error(this, Error);
        return;
    }
    // The focus follows the moved position: from row 3 up to row 2, or down to row 4. Pressing the
    // shortcut again moves the same one.
    Focus(FTree->index(Up ? Row - 1 : Row + 1, Index.column()));
}

// Called when the delegate asks for a dialog. CanEdit is tested before the cell's editor is
// chosen, so the Edit methods below can rely on an editable cell.
void TTimerForm::EditCell(const QModelIndex &Index)
{
    const auto [Position, Child] = TClockTreeModel::Locate(Index);
    const std::optional<TClockColumn> Column = ClockColumnAt(Index.column());
    if (!Column || !FClock.CanEdit(Position, Child, *Column))
        return;
    switch (*Column) {
    case TClockColumn::Start: EditStart(Index); break;
    case TClockColumn::PlayTime: EditPlayTime(Index); break;
    // The link is edited inside the cell, and LinkChosen brings the answer back; the other columns
    // use a dialog.
    case TClockColumn::Link: tvClock->edit(Index); break;
    default: EditCondition(Index); break;
    }
    UpdateActions();
}

void TTimerForm::EditStart(const QModelIndex &Index)
{
    const TClockObjData *Row = FTree->RowAt(Index);
    // A clock's starts can pass 24 hours, so they get three hour digits. The box stands for a
    // start of the row's own, and the time field is enabled only with it.
    const auto Value = TTimeEditDlg::Edit(this, {Row->Start, Row->OwnStart}, Mode() == TClockModel::TMode::Clock, true);
    if (!Value)
        return;
    const QString Error = FTree->SetStart(Index, Value->Seconds, Value->Checked);
    if (!Error.isEmpty())
        ClockPrompts().Error(this, Error);
}

void TTimerForm::EditPlayTime(const QModelIndex &Index)
{
    const TClockObjData *Row = FTree->RowAt(Index);
    // The box means an exact play time here and leaves the field enabled; two hour digits are
    // used.
    const auto Value = TTimeEditDlg::Edit(this, {Row->PlayTime, Row->Item->ExTime()}, false, false);
    if (Value)
        FTree->SetPlayTime(Index, Value->Seconds, Value->Checked);
}

void TTimerForm::EditCondition(const QModelIndex &Index)
{
    const auto [Position, Child] = TClockTreeModel::Locate(Index);
    const TClockColumn Column = *ClockColumnAt(Index.column());
    const auto Text = TCharacterForm::Choose(this, FClock.ConditionCandidates(Position, Child, Column),
                                             FTree->CellText(*FTree->RowAt(Index), Column));
    // No value means cancelled and changes nothing, while an empty text means no restriction and
    // is stored as the column's text for any value.
    if (Text)
        FTree->SetCondition(Index, Column, Text->isEmpty() ? AnyConditionText(Column) : *Text);
}

void TTimerForm::RowDoubleClicked(const QModelIndex &Index)
{
    const auto [Position, Child] = TClockTreeModel::Locate(Index);
    const std::optional<TClockColumn> Column = ClockColumnAt(Index.column());
    // A double click on an editable cell already starts its editor through the edit triggers, so
    // no property dialog is opened on top of it.
    if (Column && FClock.CanEdit(Position, Child, *Column))
        return;
    const TClockObjData *Row = FTree->RowAt(Index);
    if (Row && Child < 0 && Row->Broadcast())
        EditBroadcastProps();
    else if (IsAdvertRow(Row))
        EditAdvertProps();
}

void TTimerForm::EditBroadcastProps()
{
    const QModelIndex Index = Current();
    TClockObjData *Row = FTree->RowAt(Index);
    if (FClock.ReadOnly() || !Row || !Row->Broadcast() || TClockTreeModel::Locate(Index).second >= 0)
        return;
    const TBroadcast &B = *Row->Broadcast();
    // A broadcast without times of its own takes them from its row in the clock, so the dialog
    // starts from what is shown.
    const int Begin = B.Begin() != BroadcastTimeNotSet ? B.BeginSeconds() : Row->Start;
    const int End = B.End() != BroadcastTimeNotSet ? B.EndSeconds() : Row->End();
    // Begin is passed on unchanged; the dialog decides the length in minutes.
    if (const auto Minutes = TBroadcastPropsDlg::Edit(this, B.Name(), Begin, End))
        FTree->SetBroadcastLength(Index.siblingAtColumn(0), Begin, *Minutes);
}

void TTimerForm::EditAdvertProps()
{
    const QModelIndex Index = Current();
    const TClockObjData *Row = FTree->RowAt(Index);
    // The row is tested again, as this is reached from a double click as well as from the action.
    if (FClock.ReadOnly() || !IsAdvertRow(Row))
        return;
    if (const auto Text = TAdvertPropsDlg::Edit(this, Row->Item->UserInfo()))
        FTree->SetUserInfo(Index, *Text);
}

void TTimerForm::EditDefinition()
{
    TBaseClockObject *Item = FChoices->ItemAt(lvItems->currentIndex());
    if (FClock.ReadOnly() || !Item || Item->ObjType() == TClockObjType::Broadcast || !ClockObjList)
        return;
    // The name is locked and therefore needs no check, which is why nullptr is passed. The edit
    // changes the shared definition itself, not a copy for this clock.
    if (!TNewClockObjDlg::ShowForEdit(this, *Item, nullptr, true))
        return;
    // The users of the definition are updated before the list is saved, and after a failed save
    // the change stays in memory.
    Item->UpdateUsers();
    if (const TSaveResult Saved = ClockObjList->Save(true); !Saved)
        ClockPrompts().Error(this, Saved.Error());
}

void TTimerForm::BeginChanged()
{
    if (FUpdating || Mode() != TClockModel::TMode::Broadcast)
        return;
    const int Seconds = TimeSeconds(dtpBegin->time());
    // Compared with the begin set by the user, not with the one shown: confirming the shown time
    // when none is set still makes it the user's own.
    if (FClock.UserBegin() && *FClock.UserBegin() == Seconds)
        return;
    const QString Error = FTree->SetBroadcastBegin(Seconds);
    if (!Error.isEmpty())
        ClockPrompts().Error(this, Error);
    // After a refusal this puts the clock's begin back into the picker.
    UpdateView();
}

void TTimerForm::EndChanged()
{
    // A disabled picker means that the end is not for the user to set.
    if (FUpdating || Mode() != TClockModel::TMode::Broadcast || !dtpEnd->isEnabled())
        return;
    const int Seconds = TimeSeconds(dtpEnd->time());
    if (Seconds == FClock.EndShown())
        return;
    FTree->SetBroadcastEnd(Seconds);
}

// Called through FListener when a definition or broadcast list reports a change. The tree is
// updated first and the choices are rebuilt; the actions follow, because the rebuild can change
// the current choice. A notice without an item is ignored.
void TTimerForm::ObjectChanged(TObjectChange Change, TBaseClockObject *Item)
{
    if (!Item)
        return;
    FTree->ObjectChanged(Change, Item);
    FChoices->Rebuild();
    UpdateActions();
}
