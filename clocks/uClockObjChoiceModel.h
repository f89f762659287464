#pragma once

#include "clocks/uCategory.h"

#include <QAbstractListModel>

#include <vector>

class TBaseClockObject;

// What the clock editor can place: the definitions of ClockObjList of kinds 0, 2 and 3 and,
// when asked, every broadcast of BroadcastList; broadcasts first, then by name ignoring case.
// Rows whose name does not contain the filter text (both in upper case) are left out.
class TClockObjChoiceModel : public QAbstractListModel
{
    Q_OBJECT

public:
    // KindRole holds the kind number of the row's object.
    enum TRole { KindRole = Qt::UserRole + 1, IdRole };

    explicit TClockObjChoiceModel(bool WithBroadcasts, QObject *Parent = nullptr);

    int rowCount(const QModelIndex &Parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &Index, int Role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &Index) const override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &Indexes) const override;
    Qt::DropActions supportedDragActions() const override;

    void SetWithBroadcasts(bool Value);
    void SetFilter(const QString &Text);
    const QString &Filter() const { return FFilter; }
    // Re-reads the lists; the lists told of a change.
    void Rebuild();
    // The definition or broadcast of a row, when it still exists.
    TBaseClockObject *ItemAt(const QModelIndex &Index) const;
    bool IsBroadcast(const QModelIndex &Index) const;
    QModelIndex IndexOf(int Id, bool Broadcast) const;

private:
    struct TEntry
    {
        int Id;
        bool Broadcast;
        TClockObjType Kind;
        QString Name;
    };

    bool FWithBroadcasts;
    QString FFilter;
    std::vector<TEntry> FEntries;
};
