#pragma once

#include "db/uTaskProcessor.h"
#include "generation/uRuleAudit.h"
#include "playlists/uResultModel.h"
#include "ui/playlists/uResultCommands.h"

#include <QAbstractTableModel>
#include <QDateTime>
#include <QStyledItemDelegate>
#include <QWidget>

class QAction;
class QMenu;
class QSplitter;
class QTimer;
class QTreeView;
class QUndoStack;
class QVBoxLayout;
class TAuditPanel;

// The lines of a TResultModel as a table for the playlist view. The engine model tells of
// every change through its change hook; the table then resets, which keeps it simple and is
// cheap at the size of one day.
class TResultTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum TRole { CategoryColorRole = Qt::UserRole + 1 };

    explicit TResultTableModel(TResultModel &Model, QObject *Parent = nullptr);
    int rowCount(const QModelIndex &Parent = {}) const override;
    int columnCount(const QModelIndex &Parent = {}) const override;
    QVariant data(const QModelIndex &Index, int Role) const override;
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override;
    void Reset();

private:
    TResultModel &FModel;
    void ReadEmptyNotes();

    // Why the empty lines stayed empty, as the day's generation noted it; read again only when
    // the day or its file changes, not on every edit.
    std::vector<TEmptyPositionReport> FEmptyNotes;
    TDateTime FNotesDay = 0;
    QDateTime FNotesStamp;
};

// Paints the playlist's lines: every second line grey, lines of a coloured song category with a
// vertical gradient towards the category's colour.
class TResultDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *Painter, const QStyleOptionViewItem &Option, const QModelIndex &Index) const override;
    QSize sizeHint(const QStyleOptionViewItem &Option, const QModelIndex &Index) const override;
};

// "Rezultat": the pending day's playlist under review. Shows the engine model and forwards the
// user's edits to it, each as one command of its undo stack. Main thread only.
class TResultForm : public QWidget
{
    Q_OBJECT

public:
    explicit TResultForm(TResultModel &Model, QWidget *Parent = nullptr);
    ~TResultForm() override;

    TResultModel &Model() { return FModel; }
    QTreeView *View() const { return lvResult; }
    QUndoStack *UndoStack() const { return FUndo; }
    TResultTableModel *TableModel() const { return FTable; }

    // Where the opposite play-history tasks of undo and redo go.
    void SetTaskQueue(TResultEditCommand::TQueue Queue) { FQueue = std::move(Queue); }
    // Every task the playlist queues passes here first, so an edit's tasks are remembered.
    void TaskQueued(const ITaskDataPtr &Task) { FRecorder.Record(Task); }

    // The edits; each pushes one undo command when it changed the playlist.
    bool DeleteRow();
    bool MoveRowUp();
    bool MoveRowDown();
    bool SwapRows();
    bool FillRow();
    bool InsertSong();
    bool InsertBlank(int ItemId);
    bool EditRow();
    void PlayRow();
    // "Sprawdź regułę dnia": the day's findings into the panel below the list.
    void CheckRules();
    TAuditPanel *AuditPanel() const { return FAuditPanel; }

    // Recomputes the enabling of the window's own actions.
    void UpdateActions();
    // Scrolls Line into view and makes it the focused, only selected line.
    void RevealLine(int Line);
    // Takes the lines, focus and selection from the model again.
    void Refresh();
    // Undo history belongs to one day.
    void ClearUndo();
    // Hosts a widget at the right of the list (the day summary panel).
    void SetSideWidget(QWidget *Widget);
    QSplitter *splSide = nullptr; // the list and its findings | the summary
    QSplitter *splList = nullptr; // the list | the findings

    QAction *acnEdit = nullptr;
    QAction *acnFill = nullptr;
    QAction *acnInsert = nullptr;
    QAction *acnPlay = nullptr;
    QAction *acnCheckRules = nullptr;
    QAction *acnUndo = nullptr;
    QAction *acnRedo = nullptr;
    QMenu *mmAddNew = nullptr;
    QMenu *pmResult = nullptr;
    // The main window's move, delete and swap actions, shown in the popup menu too.
    void SetSharedActions(const QList<QAction *> &Actions) { FSharedActions = Actions; }

Q_SIGNALS:
    // The focused line changed (the statistics window follows it).
    void FocusChanged();

private:
    bool Push(const QString &Text, const std::function<bool()> &Edit);
    void SelectionChanged();
    void ApplySelection();
    void FillBlankMenu();
    void ShowPopup(const QPoint &Position);
    void ReadSplitterSizes();
    void WriteSplitterSizes();

    TResultModel &FModel;
    TResultTableModel *FTable = nullptr;
    QTreeView *lvResult = nullptr;
    QVBoxLayout *FLayout = nullptr;
    QWidget *FSide = nullptr;
    TAuditPanel *FAuditPanel = nullptr;
    QTimer *FAuditTimer = nullptr;
    QUndoStack *FUndo = nullptr;
    TResultEditRecorder FRecorder;
    TResultEditCommand::TQueue FQueue;
    QList<QAction *> FSharedActions;
    bool FSyncing = false;
};
