#pragma once

#include "clocks/uClockModel.h"

#include <QAbstractItemModel>

#include <functional>

class TBaseClockObject;

// Drag data of a definition or broadcast from the editor's right-hand list: "D <id>" or "B <id>".
inline const QString ClockItemMimeType = QStringLiteral("application/x-rotaplanner-clock-item");
QByteArray ClockItemMimeData(const TBaseClockObject &Item);
// The definition or broadcast named by such data, when it still exists.
TBaseClockObject *ClockItemFromMime(const QByteArray &Data);

// The clock view: one row per position, a broadcast position with its items as child rows.
// Every change to the clock goes through here so that views follow; the rules themselves are
// TClockModel's. Fonts, colours and icons are the view's: the model gives them as roles.
class TClockTreeModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    enum TRole {
        // The number of the icon's kind (the item's, or a broadcast row's master's); -1 without item.
        KindRole = Qt::UserRole + 1,
        BoldRole,        // the cell's flag is set (own start, own time, override)
        VioletRole,      // a fixed start, or the play time of an exact-time item
        BroadcastRowRole // a row of a broadcast
    };

    explicit TClockTreeModel(TClockModel &Clock, QObject *Parent = nullptr);

    TClockModel &Clock() { return FClock; }
    const TClockModel &Clock() const { return FClock; }

    QModelIndex index(int Row, int Column, const QModelIndex &Parent = QModelIndex()) const override;
    QModelIndex CellIndex(int Row, TClockColumn Column, const QModelIndex &Parent = QModelIndex()) const;
    QModelIndex parent(const QModelIndex &Index) const override;
    int rowCount(const QModelIndex &Parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &Parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &Index, int Role = Qt::DisplayRole) const override;
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &Index) const override;

    QStringList mimeTypes() const override;
    Qt::DropActions supportedDropActions() const override;
    bool canDropMimeData(const QMimeData *Data, Qt::DropAction Action, int Row, int Column,
                         const QModelIndex &Parent) const override;
    bool dropMimeData(const QMimeData *Data, Qt::DropAction Action, int Row, int Column,
                      const QModelIndex &Parent) override;

    static QString ColumnCaption(TClockColumn Column);
    // The position index and the child index (-1 for a top-level row) of a view index.
    static std::pair<int, int> Locate(const QModelIndex &Index);
    TClockObjData *RowAt(const QModelIndex &Index) const;
    QString CellText(const TClockObjData &Row, TClockColumn Column) const;

    // Where a drop at (Row, Parent) puts the new position; -1 where nothing may be dropped.
    int DropIndex(int Row, const QModelIndex &Parent) const;
    // Places Item at Index; the new row, or an invalid index with the refusal in ErrorText.
    QModelIndex Drop(const TBaseClockObject &Item, int Index, QString *ErrorText = nullptr);
    QString MoveUp(const QModelIndex &Index);
    QString MoveDown(const QModelIndex &Index);
    bool CanMoveUp(const QModelIndex &Index) const;
    bool CanMoveDown(const QModelIndex &Index) const;
    // Removes the position; the row to focus afterwards.
    QModelIndex Delete(const QModelIndex &Index);
    QString SetStart(const QModelIndex &Index, int Start, bool OwnStart);
    void SetPlayTime(const QModelIndex &Index, int PlayTime, bool ExactTime);
    void SetCondition(const QModelIndex &Index, TClockColumn Column, const QString &Text);
    void SetAny(const QModelIndex &Index, bool Any);
    void SetUserInfo(const QModelIndex &Index, const QString &Text);
    void SetBroadcastLength(const QModelIndex &Index, int Begin, int Minutes);
    QString SetBroadcastBegin(int Seconds);
    void SetBroadcastEnd(int Seconds);
    void SetName(const QString &Name);

    bool LoadClock(const QString &Path, QString *ErrorText = nullptr);
    void LoadBroadcast(const TBroadcast &Broadcast);
    void ClearClock();
    // Any other change of the whole clock (a day's clock, a new mode).
    void ResetWith(const std::function<void()> &Change);
    // A definition or broadcast changed or went.
    void ObjectChanged(TObjectChange Change, const TBaseClockObject *Item);

Q_SIGNALS:
    // After every change of the clock, for the totals, the pickers and the modified mark.
    void ClockChanged();
    // A drop from a view was refused with this text.
    void DropRefused(const QString &Text);
    // A drop from a view added this row.
    void Dropped(const QModelIndex &Index);

private:
    void AllChanged();

    TClockModel &FClock;
};
