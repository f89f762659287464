/*
 * Offers the objects that can be placed in a clock as a flat, filtered and sorted Qt list that
 * rows can be dragged from. Rebuild copies id, kind and name out of the two global lists, and the
 * view is served from that copy. Pointers are not kept: ItemAt looks the object up again by id, so
 * a row can outlive its object until the next Rebuild. A change of filter or of the broadcast
 * switch also goes through Rebuild, which resets the model, so indexes held from before are no
 * longer valid.
 */
#include "clocks/uClockObjChoiceModel.h"

#include "clocks/uBroadcastList.h"
#include "clocks/uClockObjList.h"
#include "clocks/uClockTreeModel.h"

#include <QMimeData>

#include <algorithm>

TClockObjChoiceModel::TClockObjChoiceModel(bool WithBroadcasts, QObject *Parent)
    : QAbstractListModel(Parent), FWithBroadcasts(WithBroadcasts)
{
    Rebuild();
}

int TClockObjChoiceModel::rowCount(const QModelIndex &Parent) const
{
    // The list is flat, so a valid parent has no rows beneath it.
    return Parent.isValid() ? 0 : int(FEntries.size());
}

QVariant TClockObjChoiceModel::data(const QModelIndex &Index, int Role) const
{
    if (!Index.isValid() || Index.row() >= rowCount())
        return {};
    const TEntry &E = FEntries[Index.row()];
    switch (Role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: return E.Name;
    case KindRole: return ClockObjTypeNumber(E.Kind);
    case IdRole: return E.Id;
    default: return {};
    }
}

Qt::ItemFlags TClockObjChoiceModel::flags(const QModelIndex &Index) const
{
    if (!Index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

QStringList TClockObjChoiceModel::mimeTypes() const
{
    return {ClockItemMimeType};
}

// Gives null when nothing is selected or the object has gone since the last Rebuild, and then no
// drag starts. The caller owns the returned object, as Qt expects.
QMimeData *TClockObjChoiceModel::mimeData(const QModelIndexList &Indexes) const
{
    // One row is placed at a time.
    const TBaseClockObject *Item = Indexes.isEmpty() ? nullptr : ItemAt(Indexes.first());
    if (!Item)
        return nullptr;
    auto *Data = new QMimeData;
    Data->setData(ClockItemMimeType, ClockItemMimeData(*Item));
    return Data;
}

Qt::DropActions TClockObjChoiceModel::supportedDragActions() const
{
    return Qt::CopyAction;
}

void TClockObjChoiceModel::SetWithBroadcasts(bool Value)
{
    if (FWithBroadcasts == Value)
        return;
    FWithBroadcasts = Value;
    Rebuild();
}

void TClockObjChoiceModel::SetFilter(const QString &Text)
{
    // The filter is kept in upper case, so changing "rock" to "Rock" is no change and causes no
    // reset.
    const QString Upper = Text.toUpper();
    if (Upper == FFilter)
        return;
    FFilter = Upper;
    Rebuild();
}

// The new rows are prepared in a local vector and swapped in between beginResetModel and
// endResetModel, so views never see a half-built list.
void TClockObjChoiceModel::Rebuild()
{
    std::vector<TEntry> Entries;
    auto Take = [&](const TBaseClockObject *Item, bool Broadcast) {
        const QString Name = Item->GetName();
        if (FFilter.isEmpty() || Name.toUpper().contains(FFilter))
            Entries.push_back({Item->Id(), Broadcast, Item->ObjType(), Name});
    };
    if (ClockObjList) {
        for (int I = 0; I < ClockObjList->Count(); ++I) {
            const TBaseClockObject *Item = ClockObjList->ItemAt(I);
            const TClockObjType Kind = Item->ObjType();
            if (Kind == TClockObjType::Category || Kind == TClockObjType::DetailPlayList ||
                Kind == TClockObjType::Blank)
                Take(Item, false);
        }
    }
    if (FWithBroadcasts && BroadcastList)
        for (int I = 0; I < BroadcastList->Count(); ++I)
            Take(BroadcastList->ItemAt(I), true);
    // Broadcasts come before definitions whatever their names. Names that differ only in case
    // count as equal, and the stable sort leaves them in the order of their source list.
    std::stable_sort(Entries.begin(), Entries.end(), [](const TEntry &A, const TEntry &B) {
        if (A.Broadcast != B.Broadcast)
            return A.Broadcast;
        return A.Name.compare(B.Name, Qt::CaseInsensitive) < 0;
    });
    beginResetModel();
    FEntries = std::move(Entries);
    endResetModel();
}

TBaseClockObject *TClockObjChoiceModel::ItemAt(const QModelIndex &Index) const
{
    if (!Index.isValid() || Index.row() >= rowCount())
        return nullptr;
    // The Broadcast flag picks the list to search, because the same id can occur in both.
    const TEntry &E = FEntries[Index.row()];
    if (E.Broadcast)
        return BroadcastList ? BroadcastList->FindById(E.Id) : nullptr;
    return ClockObjList ? ClockObjList->FindById(E.Id) : nullptr;
}

bool TClockObjChoiceModel::IsBroadcast(const QModelIndex &Index) const
{
    return Index.isValid() && Index.row() < rowCount() && FEntries[Index.row()].Broadcast;
}

// Both id and kind must match. The result is an invalid index when the object is filtered out or
// not listed, so callers can use it to restore a selection after a reset.
QModelIndex TClockObjChoiceModel::IndexOf(int Id, bool Broadcast) const
{
    for (size_t I = 0; I < FEntries.size(); ++I)
        if (FEntries[I].Id == Id && FEntries[I].Broadcast == Broadcast)
            return index(int(I));
    return {};
}
