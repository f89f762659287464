/*
 * Presents the pending playlist as a table, with editing, undo, playback and a rule check.
 * TResultModel holds the lines, the selection and the focus; the table model and delegate only
 * draw them, and the form copies selection between view and model in both directions, with
 * FSyncing stopping the echo. Edits started here go through Push, which runs them on the model and
 * puts an undo command on the stack. A change in the model comes back through the change hook,
 * which refreshes the view and, while the findings are open, schedules a new check.
 */
#include "ui/playlists/uResultForm.h"

#include "clocks/uCategory.h"
#include "clocks/uClockObjList.h"
#include "core/uEmptyPositionsFile.h"
#include "rules/uArOptions.h"
#include "songfiles/uSongPlayer.h"
#include "generation/uDayGeneration.h"
#include "ui/playlists/uAuditPanel.h"
#include "ui/playlists/uResultItemEditForm.h"
#include "ui/startup/uAppDialogs.h"

#include <QAction>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QSettings>
#include <QSplitter>
#include <QTimer>
#include <QTreeView>
#include <QUndoStack>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Prefix of two settings keys, MainWnd/SplitterSide and MainWnd/SplitterList. With another prefix
// the sizes already stored would no longer be found.
const QString SplitterKey = u"MainWnd/Splitter"_s;

// Shared by the rows and the header so that both have the same height.
constexpr int LineHeight = 24;
const QColor EvenLineColor(0xEE, 0xEE, 0xEE);
const QColor GradientEdge(0xF0, 0xF0, 0xF0);

// The category's own colour, or nothing: system colours and the special values do not count.
std::optional<QColor> CategoryColor(const TResultSongData &Row)
{
    if (!ArOptions)
        return std::nullopt;
    bool Ok = false;
    const int Id = Row.Category.toInt(&Ok);
    const TArSongCategories &Cats = ArOptions->Categories();
    // A category that is not a number is looked up as id 1.
    const int Index = Cats.IndexOfId(Ok ? Id : 1);
    if (Index == TArSongCategories::NoIndex)
        return std::nullopt;
    // The lowest byte is red: 0x00FF8000 gives red 0x00, green 0x80 and blue 0xFF. A value with
    // anything in its top byte is not a plain colour and is turned down before the bytes are
    // split.
    const TColor Color = Cats.ColorAt(Index);
    if (Color == clNone || Color == clDefault || (quint32(Color) & 0xFF000000u) != 0)
        return std::nullopt;
    // Stored as 0x00BBGGRR.
    return QColor(Color & 0xFF, (Color >> 8) & 0xFF, (Color >> 16) & 0xFF);
}

} // namespace

// ---- Table

TResultTableModel::TResultTableModel(TResultModel &Model, QObject *Parent) : QAbstractTableModel(Parent), FModel(Model)
{}

// The table is flat, so a valid Parent, which means a row, has no children. A tree view asks this
// for rows too.
int TResultTableModel::rowCount(const QModelIndex &Parent) const
{
    return Parent.isValid() ? 0 : FModel.LineCount();
}

int TResultTableModel::columnCount(const QModelIndex &Parent) const
{
    return Parent.isValid() ? 0 : TResultModel::ColumnCount;
}

QVariant TResultTableModel::data(const QModelIndex &Index, int Role) const
{
    const TResultSongData *Row = FModel.Line(Index.row());
    if (!Row)
        return {};
    // Stays empty for a column the model does not know. An empty optional equals no column, so the
    // comparisons below fail and such a cell gets no text and no emphasis.
    const std::optional<TResultModel::TColumn> Column = TResultModel::ColumnAt(Index.column());
    switch (Role) {
    case Qt::DisplayRole: return Column ? FModel.CellText(Index.row(), *Column) : QString();
    case Qt::FontRole: {
        QFont Font;
        if (Column == TResultModel::TColumn::Hour && Row->OwnHour)
            Font.setBold(true);
        if (Column == TResultModel::TColumn::Title && Row->Empty) {
            Font.setBold(true);
            Font.setItalic(true);
        }
        return Font;
    }
    case Qt::ForegroundRole:
        if (Row->Empty && (Column == TResultModel::TColumn::Title || Column == TResultModel::TColumn::ClockCategory))
            return QColor(Qt::red);
        return {};
    // A role of the table's own, read by TResultDelegate::paint; an invalid value there means the
    // row has no category colour.
    case CategoryColorRole:
        if (const std::optional<QColor> Color = CategoryColor(*Row))
            return *Color;
        return {};
    case Qt::ToolTipRole:
        // Only empty lines are looked up in the notes, and a line without a report gets no tip.
        if (const TEmptyPositionReport *Report = Row->Empty ? EmptyLineReport(*Row, FEmptyNotes) : nullptr)
            return EmptyLineTip(*Report);
        return {};
    default: return {};
    }
}

QVariant TResultTableModel::headerData(int Section, Qt::Orientation Orientation, int Role) const
{
    if (Orientation == Qt::Horizontal && Role == Qt::DisplayRole)
        if (const std::optional<TResultModel::TColumn> Column = TResultModel::ColumnAt(Section))
            return TResultModel::ColumnTitle(*Column);
    return QAbstractTableModel::headerData(Section, Orientation, Role);
}

// The notes are read inside the reset, so when the view asks for data again the tips already
// belong to the lines it shows.
void TResultTableModel::Reset()
{
    beginResetModel();
    ReadEmptyNotes();
    endResetModel();
}

void TResultTableModel::ReadEmptyNotes()
{
    const TDateTime Day = FModel.Day();
    // A new generation of the same day rewrites the file; acceptance removes it.
    const QDateTime Stamp = Day > 0 ? QFileInfo(EmptyPositionsFileName(Day)).lastModified() : QDateTime();
    // Reset runs after each change of the list, so the file is read again only when the day or its
    // modification time differs. A missing file has an invalid stamp, which leads to empty notes
    // below.
    if (Day == FNotesDay && Stamp == FNotesStamp)
        return;
    FNotesDay = Day;
    FNotesStamp = Stamp;
    FEmptyNotes = Day > 0 && Stamp.isValid() ? ReadEmptyPositions(Day) : std::vector<TEmptyPositionReport>();
}

// ---- Painting

void TResultDelegate::paint(QPainter *Painter, const QStyleOptionViewItem &Option, const QModelIndex &Index) const
{
    const QVariant Color = Index.data(TResultTableModel::CategoryColorRole);
    const QRect R = Option.rect;
    if (Color.isValid()) {
        const QColor C = Color.value<QColor>();
        // Halfway between the light edge and the category colour, which keeps dark categories
        // readable: a channel of 0 becomes (240 + 0) / 2 = 120, and one of 255 becomes 247.
        const QColor Middle((GradientEdge.red() + C.red()) / 2, (GradientEdge.green() + C.green()) / 2,
                            (GradientEdge.blue() + C.blue()) / 2);
        QLinearGradient Gradient(R.topLeft(), R.bottomLeft());
        Gradient.setColorAt(0, GradientEdge);
        Gradient.setColorAt(0.5, Middle);
        Gradient.setColorAt(1, GradientEdge);
        Painter->fillRect(R, Gradient);
    } else if (Index.row() % 2 == 1) {
        Painter->fillRect(R, EvenLineColor);
    }
    QStyledItemDelegate::paint(Painter, Option, Index);
}

// The view uses uniform row heights, so one fixed height applies to the whole list.
QSize TResultDelegate::sizeHint(const QStyleOptionViewItem &Option, const QModelIndex &Index) const
{
    QSize Size = QStyledItemDelegate::sizeHint(Option, Index);
    Size.setHeight(LineHeight);
    return Size;
}

// ---- Window

TResultForm::TResultForm(TResultModel &Model, QWidget *Parent) : QWidget(Parent), FModel(Model)
{
    setObjectName(u"TResultForm"_s);
    setWindowTitle(u"Rezultat"_s);
    FTable = new TResultTableModel(Model, this);
    FUndo = new QUndoStack(this);

    lvResult = new QTreeView(this);
    lvResult->setObjectName(u"lvResult"_s);
    lvResult->setModel(FTable);
    lvResult->setItemDelegate(new TResultDelegate(lvResult));
    lvResult->setRootIsDecorated(false);
    lvResult->setUniformRowHeights(true);
    lvResult->setAllColumnsShowFocus(true);
    lvResult->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvResult->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvResult->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvResult->setContextMenuPolicy(Qt::CustomContextMenu);
    lvResult->header()->setFixedHeight(LineHeight);
    lvResult->header()->setStretchLastSection(false);
    // The given widths were measured for a smaller font: a time column still fits a whole time in
    // bold (own hours), so no start time is cut short on screen.
    QFont Bold = lvResult->font();
    Bold.setBold(true);
    // Measured in bold because own hours are drawn bold; the extra 12 pixels leave room around the
    // text.
    const int TimeWidth = QFontMetrics(Bold).horizontalAdvance(u"00:00:00.000"_s) + 12;
    for (int C = 0; C < TResultModel::ColumnCount; ++C) {
        // Dereferenced without a check, so ColumnAt must give a column for each index below
        // ColumnCount.
        const TResultModel::TColumn Column = *TResultModel::ColumnAt(C);
        const bool IsTime = Column == TResultModel::TColumn::Hour || Column == TResultModel::TColumn::Time ||
            Column == TResultModel::TColumn::Mix;
        // Nor is a column narrower than its caption.
        const int Least = std::max(IsTime ? TimeWidth : 0, lvResult->header()->sectionSizeHint(C));
        lvResult->header()->resizeSection(C, std::max(TResultModel::ColumnWidth(Column), Least));
    }
    // One click can raise both signals, and the selection may change before the current index
    // does. SelectionChanged reads both each time, so the last call leaves the model right.
    connect(lvResult->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TResultForm::SelectionChanged);
    connect(lvResult->selectionModel(), &QItemSelectionModel::currentChanged, this, &TResultForm::SelectionChanged);
    connect(lvResult, &QTreeView::activated, this, [this] { EditRow(); });
    connect(lvResult, &QWidget::customContextMenuRequested, this, &TResultForm::ShowPopup);

    acnEdit = new QAction(u"&Edytuj"_s, this);
    acnEdit->setObjectName(u"acnEdit"_s);
    connect(acnEdit, &QAction::triggered, this, [this] { EditRow(); });
    acnFill = new QAction(u"Wypełnij"_s, this);
    acnFill->setObjectName(u"acnFill"_s);
    connect(acnFill, &QAction::triggered, this, [this] { FillRow(); });
    acnInsert = new QAction(u"Wstaw"_s, this);
    acnInsert->setObjectName(u"acnInsert"_s);
    connect(acnInsert, &QAction::triggered, this, [this] { InsertSong(); });
    acnPlay = new QAction(u"&Graj"_s, this);
    acnPlay->setObjectName(u"acnPlay"_s);
    acnPlay->setShortcut(QKeySequence(u"Ctrl+P"_s));
    acnPlay->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(acnPlay, &QAction::triggered, this, &TResultForm::PlayRow);
    acnUndo = FUndo->createUndoAction(this, u"&Cofnij"_s);
    acnUndo->setObjectName(u"acnUndo"_s);
    acnUndo->setShortcut(QKeySequence::Undo);
    acnRedo = FUndo->createRedoAction(this, u"&Ponów"_s);
    acnRedo->setObjectName(u"acnRedo"_s);
    // Both keys people know for redo, whichever system they came from.
    acnRedo->setShortcuts({QKeySequence(u"Ctrl+Shift+Z"_s), QKeySequence(u"Ctrl+Y"_s)});
    acnCheckRules = CheckRulesAction(this);
    connect(acnCheckRules, &QAction::triggered, this, &TResultForm::CheckRules);
    // A shortcut limited to a widget and its children works only once the action is added to that
    // widget; Ctrl+P then plays while the focus is anywhere in this form.
    addAction(acnPlay);

    pmResult = new QMenu(this);
    pmResult->setObjectName(u"pmResult"_s);
    mmAddNew = new QMenu(u"&Dodaj nowy utwór"_s, this);
    mmAddNew->setObjectName(u"mmAddNew"_s);
    // Built when opened, so it follows the blank clock items as they are now.
    connect(mmAddNew, &QMenu::aboutToShow, this, &TResultForm::FillBlankMenu);

    // The list takes the room; the findings go below it and the summary to its right, each
    // behind a splitter the user sizes and the window remembers.
    splSide = new QSplitter(Qt::Horizontal, this);
    splSide->setObjectName(u"splSide"_s);
    splSide->setChildrenCollapsible(false);
    splList = new QSplitter(Qt::Vertical, splSide);
    splList->setObjectName(u"splList"_s);
    splList->setChildrenCollapsible(false);
    splList->addWidget(lvResult);
    FAuditPanel = new TAuditPanel(splList);
    FAuditPanel->hide();
    connect(FAuditPanel, &TAuditPanel::LineChosen, this, &TResultForm::RevealLine);
    splList->addWidget(FAuditPanel);
    splList->setStretchFactor(0, 1);
    splList->setStretchFactor(1, 0);
    splSide->addWidget(splList);
    splSide->setStretchFactor(0, 1);
    FLayout = new QVBoxLayout(this);
    FLayout->setContentsMargins(0, 0, 0, 0);
    FLayout->addWidget(splSide, 1);
    // Only the list side is in splSide at this point, so SetSideWidget reads the sizes again once
    // the second pane exists.
    ReadSplitterSizes();

    // Findings name lines: after any change of the list they are checked again (once per turn
    // of the event loop, however many rows changed), and an emptied list has none.
    FAuditTimer = new QTimer(this);
    FAuditTimer->setSingleShot(true);
    FAuditTimer->setInterval(0);
    connect(FAuditTimer, &QTimer::timeout, this, [this] {
        // The panel may have been closed or the list emptied between the start of the timer and
        // this call.
        if (!FAuditPanel->isHidden() && FModel.LineCount() > 0)
            CheckRules();
    });
    // The view is refreshed at once, as its rows must match the model, while the check waits for
    // the timer. Starting a timer that is already running restarts it, so a burst of changes ends
    // in one check.
    FModel.SetChangeHook([this] {
        Refresh();
        if (FAuditPanel->isHidden())
            return;
        if (FModel.LineCount() == 0) {
            FAuditPanel->Clear();
            FAuditPanel->hide();
        } else {
            FAuditTimer->start();
        }
    });
    // The hook runs only on later changes, so the lines already in the model are shown here.
    Refresh();
}

TResultForm::~TResultForm()
{
    WriteSplitterSizes();
    // The model is held by reference and can outlive the form, while the hook captures this form.
    // Left in place, the next change would call into a destroyed window.
    FModel.SetChangeHook({});
}

void TResultForm::ReadSplitterSizes()
{
    QSettings Settings;
    splSide->restoreState(Settings.value(SplitterKey + u"Side"_s).toByteArray());
    splList->restoreState(Settings.value(SplitterKey + u"List"_s).toByteArray());
}

void TResultForm::WriteSplitterSizes()
{
    QSettings Settings;
    Settings.setValue(SplitterKey + u"Side"_s, splSide->saveState());
    Settings.setValue(SplitterKey + u"List"_s, splList->saveState());
}

// LineChosen leads straight to RevealLine, so a finding's Row has to be a line number of FModel.
// After an edit the numbers may no longer fit, which is why the change hook starts the check
// again.
void TResultForm::CheckRules()
{
    const std::vector<TRuleFinding> Findings =
        CheckPlaylist(FModel, FModel.Day(), FAuditPanel->History(), FAuditPanel->Songs());
    FAuditPanel->ShowFindings(Findings, AuditRows(FModel));
}

void TResultForm::SetSideWidget(QWidget *Widget)
{
    // The previous side widget is destroyed before the new one goes in, so Widget must not be the
    // one already set. The splitter becomes the parent of the new one, and null simply leaves the
    // side empty.
    delete FSide;
    FSide = Widget;
    if (!Widget)
        return;
    splSide->addWidget(Widget);
    splSide->setStretchFactor(1, 0);
    // Without a remembered size the summary gets what it asks for and the list the rest.
    if (QSettings().value(SplitterKey + u"Side"_s).toByteArray().isEmpty()) {
        // With a form 1000 wide and a summary asking for 300 the panes get 700 and 300. In a form
        // 600 wide with a summary asking for 200 the minimums apply, 400 and 260, and the splitter
        // scales them to the room it has.
        const int Side = std::max(Widget->sizeHint().width(), 260);
        splSide->setSizes({std::max(width() - Side, 400), Side});
    } else {
        ReadSplitterSizes();
    }
}

void TResultForm::Refresh()
{
    // Resetting and reselecting would otherwise reach SelectionChanged, which would write a
    // half-restored selection back into the model.
    FSyncing = true;
    FTable->Reset();
    ApplySelection();
    FSyncing = false;
    UpdateActions();
}

void TResultForm::ApplySelection()
{
    QItemSelection Selection;
    // The range covers the whole row because selectedRows, used in SelectionChanged, returns only
    // rows selected in all their columns.
    for (int Line : FModel.SelectedLines())
        Selection.select(FTable->index(Line, 0), FTable->index(Line, TResultModel::ColumnCount - 1));
    QItemSelectionModel *Model = lvResult->selectionModel();
    const int Focused = FModel.FocusedLine();
    // NoUpdate moves the focus without touching the selection, which is set as a whole just below;
    // the focused line need not be a selected one.
    if (Focused >= 0)
        Model->setCurrentIndex(FTable->index(Focused, 0), QItemSelectionModel::NoUpdate);
    Model->select(Selection, QItemSelectionModel::ClearAndSelect);
    if (Focused >= 0)
        lvResult->scrollTo(FTable->index(Focused, 0));
}

// Carries the user's selection from the view to the model. It ignores the changes the form makes
// itself, as those came from the model in the first place.
void TResultForm::SelectionChanged()
{
    if (FSyncing)
        return;
    QList<int> Lines;
    for (const QModelIndex &Index : lvResult->selectionModel()->selectedRows())
        Lines.append(Index.row());
    FModel.SetSelectedLines(Lines);
    const QModelIndex Current = lvResult->selectionModel()->currentIndex();
    FModel.SetFocusedLine(Current.isValid() ? Current.row() : -1);
    UpdateActions();
    Q_EMIT FocusChanged();
}

// Goes the other way from SelectionChanged: the model's focus is set first and the view follows.
// The table is not reset, since no line has changed.
void TResultForm::RevealLine(int Line)
{
    FModel.FocusLine(Line);
    FSyncing = true;
    ApplySelection();
    FSyncing = false;
    UpdateActions();
    // The main window's actions act on the focused line too; without this they would keep the
    // enabling and captions of the line focused before until the next idle update.
    Q_EMIT FocusChanged();
}

void TResultForm::UpdateActions()
{
    const int Focused = FModel.FocusedLine();
    // Editing and filling work on one line, so they are off when several lines or none are
    // selected.
    const bool One = Focused >= 0 && FModel.SelectedLines().size() == 1;
    const TResultSongData *Row = FModel.Line(Focused);
    acnEdit->setEnabled(One);
    acnFill->setEnabled(One);
    acnFill->setText(FModel.FillCaption());
    acnPlay->setEnabled(One && Row && !Row->Empty);
}

void TResultForm::ClearUndo()
{
    FUndo->clear();
}

// Runs Edit through the recorder and returns whether it changed something. An edit without effect
// leaves the stack alone, so undo never has an empty step and the commands waiting for redo are
// kept.
bool TResultForm::Push(const QString &Text, const std::function<bool()> &Edit)
{
    std::unique_ptr<TResultEditCommand> Command = FRecorder.Run(Text, FModel, FQueue, Edit);
    if (!Command)
        return false;
    // The stack takes ownership and calls redo at once; the command skips that first call because
    // the edit has been made.
    FUndo->push(Command.release());
    return true;
}

bool TResultForm::DeleteRow()
{
    return Push(u"Usuń"_s, [this] { return FModel.DeleteRow(); });
}

bool TResultForm::MoveRowUp()
{
    return Push(u"Przesuń w górę"_s, [this] { return FModel.MoveRowUp(); });
}

bool TResultForm::MoveRowDown()
{
    return Push(u"Przesuń w dół"_s, [this] { return FModel.MoveRowDown(); });
}

bool TResultForm::SwapRows()
{
    return Push(u"Zamień"_s, [this] { return FModel.SwapRows(); });
}

bool TResultForm::FillRow()
{
    // The caption is read before the edit runs, so the undo text names the action as it was
    // offered for the line in its earlier state.
    return Push(FModel.FillCaption(), [this] { return FModel.FillRow(); });
}

bool TResultForm::InsertSong()
{
    return Push(u"Wstaw"_s, [this] { return FModel.InsertSong(); });
}

bool TResultForm::InsertBlank(int ItemId)
{
    return Push(u"Dodaj nowy utwór"_s, [this, ItemId] { return FModel.InsertBlank(ItemId); });
}

// The dialog runs before Push, so cancelling it takes no snapshot and leaves no undo step. The
// values are copied out, and the edit itself no longer needs the dialog.
bool TResultForm::EditRow()
{
    const int Line = FModel.FocusedLine();
    // Activating a row in the list calls this directly, past the enabled state of acnEdit, so the
    // condition is tested here as well.
    if (Line < 0 || FModel.SelectedLines().size() != 1)
        return false;
    TResultItemEditForm Dialog(FModel, Line, window());
    if (Dialog.exec() != QDialog::Accepted)
        return false;
    const TResultModel::TRowEdit Values = Dialog.Values();
    return Push(u"Edytuj"_s, [this, Line, Values] { return FModel.ApplyEdit(Line, Values); });
}

void TResultForm::PlayRow()
{
    const TResultSongData *Row = FModel.Line(FModel.FocusedLine());
    // An empty line has no song to play.
    if (!Row || Row->Empty)
        return;
    TSongPlayer Player([this](const QString &Text) { ShowErrorDialog(window(), Text); });
    Player.Play(Row->Path, Row->FileName);
}

void TResultForm::FillBlankMenu()
{
    // Destroys the entries of the previous opening together with their connections. With no clock
    // list loaded the menu stays empty.
    mmAddNew->clear();
    if (!ClockObjList)
        return;
    for (int I = 0; I < ClockObjList->Count(); ++I) {
        const auto *Blank = dynamic_cast<const TBlankCategory *>(ClockObjList->ItemAt(I));
        if (!Blank)
            continue;
        QAction *Entry = mmAddNew->addAction(Blank->Name());
        Entry->setData(Blank->Id());
        // The entry keeps the id and not the pointer, so it does not depend on the clock item
        // still existing when it is chosen.
        const int Id = Blank->Id();
        connect(Entry, &QAction::triggered, this, [this, Id] { InsertBlank(Id); });
    }
}

void TResultForm::ShowPopup(const QPoint &Position)
{
    // The caption of the fill action depends on the focused line, so it is brought up to date
    // before the menu shows it.
    UpdateActions();
    // Takes the actions out without deleting them, because they belong to the form; only the
    // separators, which the menu made itself, are destroyed.
    pmResult->clear();
    pmResult->addAction(acnEdit);
    pmResult->addAction(acnFill);
    const TResultSongData *Row = FModel.Line(FModel.FocusedLine());
    // On an empty line, or with no line focused, filling is the highlighted choice; a line with a
    // song has none.
    pmResult->setDefaultAction(!Row || Row->Empty ? acnFill : nullptr);
    pmResult->addAction(acnInsert);
    pmResult->addMenu(mmAddNew);
    pmResult->addSeparator();
    pmResult->addActions(FSharedActions);
    pmResult->addSeparator();
    pmResult->addAction(acnPlay);
    pmResult->addAction(acnCheckRules);
    pmResult->addSeparator();
    pmResult->addAction(acnUndo);
    pmResult->addAction(acnRedo);
    // A scroll area reports the position relative to its viewport, so mapping it from the view
    // itself would shift the menu by the header's height.
    pmResult->popup(lvResult->viewport()->mapToGlobal(Position));
}
