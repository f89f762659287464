/*
 * Presents a TClockModel to Qt views as a tree of two levels: the clock's positions, and under a
 * broadcast its rows. Locate turns an index into the position and child pair the clock works with,
 * and the editing methods pass that on to FClock and then emit signals. Changes in the number or
 * order of rows are wrapped in the matching begin and end calls, while a changed value is
 * announced through AllChanged, since one edit can shift the starts of many rows. The clock is
 * held by reference and must outlive this model; changes made to it directly are not seen by the
 * views unless they go through ResetWith.
 */
#include "clocks/uClockTreeModel.h"

#include "clocks/uBroadcastList.h"
#include "clocks/uClockObjList.h"
#include "core/uArUtils.h"

#include <QMimeData>

using namespace Qt::StringLiterals;

// The text is a kind letter, a space and the id, such as "B 12" for a broadcast or "D 7" for a
// definition. ClockItemFromMime reads the same form, so the two must change together.
QByteArray ClockItemMimeData(const TBaseClockObject &Item)
{
    const char *Kind = Item.ObjType() == TClockObjType::Broadcast ? "B " : "D ";
    return QByteArray(Kind) + QByteArray::number(Item.Id());
}

// Looks the object up afresh, so one deleted during the drag gives null. Null is also the answer
// for a text without exactly two parts, an id that is not a number or an unknown letter.
TBaseClockObject *ClockItemFromMime(const QByteArray &Data)
{
    const QList<QByteArray> Parts = Data.split(' ');
    if (Parts.size() != 2)
        return nullptr;
    bool Ok = false;
    const int Id = Parts[1].toInt(&Ok);
    if (!Ok)
        return nullptr;
    if (Parts[0] == "B")
        return BroadcastList ? BroadcastList->FindById(Id) : nullptr;
    if (Parts[0] == "D")
        return ClockObjList ? ClockObjList->FindById(Id) : nullptr;
    return nullptr;
}

TClockTreeModel::TClockTreeModel(TClockModel &Clock, QObject *Parent) : QAbstractItemModel(Parent), FClock(Clock)
{}

// Top-level rows carry 0, a broadcast's rows their position's index + 1.
QModelIndex TClockTreeModel::index(int Row, int Column, const QModelIndex &Parent) const
{
    if (!hasIndex(Row, Column, Parent))
        return {};
    if (!Parent.isValid())
        return createIndex(Row, Column, quintptr(0));
    // The position is stored plus one because 0 already marks the top level. Rows under position 3
    // carry 4, and parent() takes one off to get back to row 3.
    return createIndex(Row, Column, quintptr(Parent.row() + 1));
}

QModelIndex TClockTreeModel::parent(const QModelIndex &Index) const
{
    if (!Index.isValid() || Index.internalId() == 0)
        return {};
    return createIndex(int(Index.internalId() - 1), 0, quintptr(0));
}

int TClockTreeModel::rowCount(const QModelIndex &Parent) const
{
    if (!Parent.isValid())
        return FClock.Count();
    // Only column 0 of a top-level row has children, which is the usual Qt convention and keeps
    // the tree at two levels.
    if (Parent.internalId() != 0 || Parent.column() != 0)
        return 0;
    const TClockObjData *P = FClock.Position(Parent.row());
    return P ? int(P->Children.size()) : 0;
}

int TClockTreeModel::columnCount(const QModelIndex &) const
{
    return ClockColumnCount;
}

// The first number is the position, the second the row inside its broadcast or -1 for the position
// itself. An invalid index gives -1 twice, for which RowAt finds no row.
std::pair<int, int> TClockTreeModel::Locate(const QModelIndex &Index)
{
    if (!Index.isValid())
        return {-1, -1};
    if (Index.internalId() == 0)
        return {Index.row(), -1};
    return {int(Index.internalId() - 1), Index.row()};
}

TClockObjData *TClockTreeModel::RowAt(const QModelIndex &Index) const
{
    const auto [Position, Child] = Locate(Index);
    return FClock.Row(Position, Child);
}

// The captions stand in the order of TClockColumn's numbers, so a column added or moved there
// needs the same change here.
QString TClockTreeModel::ColumnCaption(TClockColumn Column)
{
    static const std::array<QString, ClockColumnCount> Captions = {
        u"Godzina"_s, u"Kategoria"_s, u"Czas"_s, u"Nastrój"_s, u"Tempo"_s,
        u"Język"_s,   u"Wokal"_s,     u"Lata"_s, u"Typ"_s,     u"Łącznik"_s};
    return Captions.at(size_t(Column));
}

QModelIndex TClockTreeModel::CellIndex(int Row, TClockColumn Column, const QModelIndex &Parent) const
{
    return index(Row, ClockColumnNumber(Column), Parent);
}

QString TClockTreeModel::CellText(const TClockObjData &Row, TClockColumn Column) const
{
    switch (Column) {
    case TClockColumn::Start: return SecondsToHMS(Row.Start);
    case TClockColumn::Name: return Row.ItemName();
    case TClockColumn::PlayTime: return SecondsToHMS(Row.PlayTime);
    case TClockColumn::Link: return Row.HasConditions() ? (Row.Any ? u"AND"_s : u"OR"_s) : QString();
    default:
        // A row without conditions leaves these cells empty, while a row that has them but sets
        // none for this column shows the text for "any".
        if (!Row.HasConditions())
            return {};
        return Row.Conditions[Column].isEmpty() ? AnyConditionText(Column) : Row.Conditions[Column];
    }
}

QVariant TClockTreeModel::data(const QModelIndex &Index, int Role) const
{
    const TClockObjData *Row = RowAt(Index);
    const std::optional<TClockColumn> At = ClockColumnAt(Index.column());
    if (!Row || !At)
        return {};
    const TClockColumn Column = *At;
    switch (Role) {
    case Qt::DisplayRole: return CellText(*Row, Column);
    case Qt::ToolTipRole:
        // Only the columns from Mood to Type get a tooltip, with the same text as the cell; Link
        // is left out.
        if (Column >= TClockColumn::Mood && Column <= TClockColumn::Type)
            return CellText(*Row, Column);
        return {};
    case KindRole: {
        const std::optional<TClockObjType> Kind = Row->DisplayKind();
        // A row without a kind answers -1, so a delegate gets a number for every row.
        return Kind ? ClockObjTypeNumber(*Kind) : -1;
    }
    case BoldRole:
        // Bold marks what the row sets for itself: a fixed start, its own play time or an
        // overridden condition.
        if (Column == TClockColumn::Start)
            return Row->OwnStart;
        if (Column == TClockColumn::PlayTime)
            return Row->OwnPlayTime;
        return Column >= TClockColumn::Mood && Row->Overridden[Column];
    case VioletRole:
        if (Column == TClockColumn::Start)
            return Row->OwnStart;
        return Column == TClockColumn::PlayTime && Row->Item && Row->Item->ExTime();
    case BroadcastRowRole: return Index.internalId() != 0;
    default: return {};
    }
}

QVariant TClockTreeModel::headerData(int Section, Qt::Orientation Orientation, int Role) const
{
    if (Orientation != Qt::Horizontal || Role != Qt::DisplayRole)
        return {};
    const std::optional<TClockColumn> Column = ClockColumnAt(Section);
    return Column ? ColumnCaption(*Column) : QString();
}

Qt::ItemFlags TClockTreeModel::flags(const QModelIndex &Index) const
{
    // The invalid index stands for the empty area of the view. Accepting drops there lets an item
    // be added to an empty clock or after the last row.
    if (!Index.isValid())
        return FClock.ReadOnly() ? Qt::NoItemFlags : Qt::ItemIsDropEnabled;
    Qt::ItemFlags Flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const auto [Position, Child] = Locate(Index);
    const std::optional<TClockColumn> Column = ClockColumnAt(Index.column());
    // The clock decides which cells can be edited, so the view offers an editor exactly where
    // CanEdit allows one.
    if (Column && FClock.CanEdit(Position, Child, *Column))
        Flags |= Qt::ItemIsEditable;
    if (Child < 0 && !FClock.ReadOnly())
        Flags |= Qt::ItemIsDropEnabled;
    return Flags;
}

QStringList TClockTreeModel::mimeTypes() const
{
    return {ClockItemMimeType};
}

Qt::DropActions TClockTreeModel::supportedDropActions() const
{
    return Qt::CopyAction;
}

// Translates Qt's drop place into an insertion index, or -1 when refused. With 5 rows, a drop on
// the empty area gives 5, one between rows 1 and 2 gives 2, and one on row 2 itself gives 3.
int TClockTreeModel::DropIndex(int Row, const QModelIndex &Parent) const
{
    if (FClock.ReadOnly())
        return -1;
    if (!Parent.isValid())
        return Row < 0 ? FClock.Count() : std::min(Row, FClock.Count());
    // On a top-level row: after it. Among a broadcast's rows: not accepted.
    if (Parent.internalId() != 0 || Row >= 0)
        return -1;
    return Parent.row() + 1;
}

bool TClockTreeModel::canDropMimeData(const QMimeData *Data, Qt::DropAction Action, int Row, int,
                                      const QModelIndex &Parent) const
{
    // This runs repeatedly while the mouse moves, so it checks only the format and the place.
    // Whether the object still exists is found out in dropMimeData.
    return Action == Qt::CopyAction && Data && Data->hasFormat(ClockItemMimeType) && DropIndex(Row, Parent) >= 0;
}

bool TClockTreeModel::dropMimeData(const QMimeData *Data, Qt::DropAction Action, int Row, int Column,
                                   const QModelIndex &Parent)
{
    // Asking again here guarantees that DropIndex is not negative when it is used below.
    if (!canDropMimeData(Data, Action, Row, Column, Parent))
        return false;
    const TBaseClockObject *Item = ClockItemFromMime(Data->data(ClockItemMimeType));
    if (!Item)
        return false;
    QString Error;
    const QModelIndex Added = Drop(*Item, DropIndex(Row, Parent), &Error);
    if (!Added.isValid()) {
        Q_EMIT DropRefused(Error);
        return false;
    }
    Q_EMIT Dropped(Added);
    return true;
}

// Announces new values in every cell. It says nothing about added or removed rows, so those must
// have been reported first.
void TClockTreeModel::AllChanged()
{
    const int Rows = FClock.Count();
    if (Rows > 0) {
        // One dataChanged covers cells of a single parent, so the rows of each broadcast need a
        // signal of their own. The test for rows avoids building an index for row -1.
        Q_EMIT dataChanged(index(0, 0), index(Rows - 1, ClockColumnCount - 1));
        for (int I = 0; I < Rows; ++I) {
            const int Children = int(FClock.Position(I)->Children.size());
            if (Children > 0) {
                const QModelIndex P = index(I, 0);
                Q_EMIT dataChanged(index(0, 0, P), index(Children - 1, ClockColumnCount - 1, P));
            }
        }
    }
    Q_EMIT ClockChanged();
}

QModelIndex TClockTreeModel::Drop(const TBaseClockObject &Item, int Index, QString *ErrorText)
{
    Index = std::clamp(Index, 0, FClock.Count());
    // Asked before beginInsertRows, because an insertion once announced to Qt cannot be withdrawn.
    if (const QString Error = FClock.DropError(Item, Index); !Error.isEmpty()) {
        if (ErrorText)
            *ErrorText = Error;
        return {};
    }
    beginInsertRows(QModelIndex(), Index, Index);
    FClock.DropItem(Item, Index, nullptr, false);
    endInsertRows();
    // Start times are recalculated only after the insertion is closed, so nothing reads them
    // through the model while views are still adjusting. AllChanged then refreshes the rows that
    // moved.
    FClock.Reflow(Index);
    AllChanged();
    return index(Index, 0);
}

// Only whole positions can be moved; rows inside a broadcast keep their order.
bool TClockTreeModel::CanMoveUp(const QModelIndex &Index) const
{
    const auto [Position, Child] = Locate(Index);
    return Child < 0 && Position > 0 && Position < FClock.Count();
}

bool TClockTreeModel::CanMoveDown(const QModelIndex &Index) const
{
    const auto [Position, Child] = Locate(Index);
    return Child < 0 && Position >= 0 && Position + 1 < FClock.Count();
}

QString TClockTreeModel::MoveUp(const QModelIndex &Index)
{
    if (!CanMoveUp(Index))
        return {};
    const int Row = Index.row();
    // A refusal changes nothing, so it is asked before the view is told of a move.
    if (FClock.Position(Row)->OwnStart && FClock.Position(Row - 1)->OwnStart)
        return FClock.MoveUp(Row);
    beginMoveRows(QModelIndex(), Row, Row, QModelIndex(), Row - 1);
    const QString Error = FClock.MoveUp(Row);
    endMoveRows();
    AllChanged();
    return Error;
}

QString TClockTreeModel::MoveDown(const QModelIndex &Index)
{
    if (!CanMoveDown(Index))
        return {};
    const int Row = Index.row();
    // Two fixed starts cannot trade places, so the clock's refusal is fetched without announcing a
    // move.
    if (FClock.Position(Row)->OwnStart && FClock.Position(Row + 1)->OwnStart)
        return FClock.MoveDown(Row);
    // Qt counts the destination before the row is taken out. Moving row 1 below row 2 therefore
    // needs destination 3; Row + 1 would mean no move, and Qt rejects that.
    beginMoveRows(QModelIndex(), Row, Row, QModelIndex(), Row + 2);
    const QString Error = FClock.MoveDown(Row);
    endMoveRows();
    AllChanged();
    return Error;
}

// Removes a whole position; a row inside a broadcast cannot be deleted alone. Returns the index of
// the row the clock names as next, or an invalid one when it names none.
QModelIndex TClockTreeModel::Delete(const QModelIndex &Index)
{
    const auto [Position, Child] = Locate(Index);
    if (Child >= 0 || !FClock.Position(Position))
        return {};
    beginRemoveRows(QModelIndex(), Position, Position);
    const int Next = FClock.Delete(Position, false);
    endRemoveRows();
    // Recalculation begins at the row before the gap, since the rows after it now follow that one:
    // deleting row 3 starts from 2, deleting row 0 from 0.
    FClock.Reflow(Position > 0 ? Position - 1 : 0);
    AllChanged();
    return Next >= 0 ? index(Next, 0) : QModelIndex();
}

QString TClockTreeModel::SetStart(const QModelIndex &Index, int Start, bool OwnStart)
{
    const auto [Position, Child] = Locate(Index);
    if (Child >= 0)
        return {};
    const QString Error = FClock.SetStart(Position, Start, OwnStart);
    // A refused start leaves the rows as they were, so only a successful one is announced. The
    // caller shows the returned text.
    if (Error.isEmpty())
        AllChanged();
    return Error;
}

void TClockTreeModel::SetPlayTime(const QModelIndex &Index, int PlayTime, bool ExactTime)
{
    const auto [Position, Child] = Locate(Index);
    if (Child >= 0)
        return;
    FClock.SetPlayTime(Position, PlayTime, ExactTime);
    AllChanged();
}

// Unlike a start or a play time, a condition can also be set on a row inside a broadcast, so Child
// is passed on.
void TClockTreeModel::SetCondition(const QModelIndex &Index, TClockColumn Column, const QString &Text)
{
    const auto [Position, Child] = Locate(Index);
    FClock.SetCondition(Position, Column, Text, Child);
    AllChanged();
}

void TClockTreeModel::SetAny(const QModelIndex &Index, bool Any)
{
    const auto [Position, Child] = Locate(Index);
    FClock.SetAny(Position, Any, Child);
    AllChanged();
}

void TClockTreeModel::SetUserInfo(const QModelIndex &Index, const QString &Text)
{
    const auto [Position, Child] = Locate(Index);
    FClock.SetUserInfo(Position, Text, Child);
    AllChanged();
}

void TClockTreeModel::SetBroadcastLength(const QModelIndex &Index, int Begin, int Minutes)
{
    const auto [Position, Child] = Locate(Index);
    if (Child >= 0)
        return;
    FClock.SetBroadcastLength(Position, Begin, Minutes);
    AllChanged();
}

QString TClockTreeModel::SetBroadcastBegin(int Seconds)
{
    const QString Error = FClock.SetBroadcastBegin(Seconds);
    // Sent even when the begin was refused, because the clock then puts its begin back to the
    // first row's start and the begin picker has to follow.
    AllChanged();
    return Error;
}

void TClockTreeModel::SetBroadcastEnd(int Seconds)
{
    FClock.SetBroadcastEnd(Seconds);
    // No cell shows the broadcast's end, so the rows need no refresh.
    Q_EMIT ClockChanged();
}

void TClockTreeModel::SetName(const QString &Name)
{
    FClock.SetName(Name);
    Q_EMIT ClockChanged();
}

bool TClockTreeModel::LoadClock(const QString &Path, QString *ErrorText)
{
    // The reset is closed and ClockChanged sent whether or not loading succeeds, as a failed load
    // may still have changed the rows.
    beginResetModel();
    const bool Ok = FClock.LoadClock(Path, ErrorText);
    endResetModel();
    Q_EMIT ClockChanged();
    return Ok;
}

void TClockTreeModel::LoadBroadcast(const TBroadcast &Broadcast)
{
    beginResetModel();
    FClock.LoadBroadcast(Broadcast);
    endResetModel();
    Q_EMIT ClockChanged();
}

void TClockTreeModel::ClearClock()
{
    beginResetModel();
    FClock.Clear();
    endResetModel();
    Q_EMIT ClockChanged();
}

// Wraps a change made to the clock from outside that may add or remove rows. Change runs inside
// the reset, so it must work on the clock itself and not call methods here that announce changes
// of their own.
void TClockTreeModel::ResetWith(const std::function<void()> &Change)
{
    beginResetModel();
    Change();
    endResetModel();
    Q_EMIT ClockChanged();
}

void TClockTreeModel::ObjectChanged(TObjectChange Change, const TBaseClockObject *Item)
{
    // The clock takes in the change first, so the views read updated rows when AllChanged makes
    // them ask again.
    FClock.ObjectChanged(Change, Item);
    AllChanged();
}
