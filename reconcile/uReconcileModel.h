#pragma once

#include "core/uTDateTime.h"
#include "reconcile/uReconcile.h"
#include "reconcile/uReconcileReport.h"

#include <QAbstractTableModel>
#include <QStringList>

#include <memory>
#include <optional>

// What the reconciliation window shows for one accepted day: the differences between the day and
// an as-run log, one row each, and the moves the window offers (apply, undo). The window shows
// the rows, colours them by KindRole and asks this model for everything else. Main thread only.
class TReconcileModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum class TColumn : quint8 { Kind, Planned, Aired, Artist, Title };
    static constexpr int ColumnCount = 5;
    // The row's TMatchKind as an int.
    static constexpr int KindRole = Qt::UserRole + 1;

    explicit TReconcileModel(TDateTime Day, std::shared_ptr<TReconciler> Reconciler = {}, QObject *Parent = nullptr);
    ~TReconcileModel() override;

    TDateTime Day() const { return FDay; }

    // Reads the log and compares the day with it; false with Error() when the log cannot be
    // read, the day is not accepted or the log has nothing for it.
    bool LoadLog(const QString &FileName, int ToleranceMinutes);
    // Whether applying would change the day.
    bool CanApply() const;
    // Puts what aired in place of the day; false with Error().
    bool Apply();
    bool CanUndo() const;
    // Gives back the planned day; false with Error().
    bool Undo();

    const QString &Error() const { return FError; }
    // The counts of each class ("zgodnie z planem 150, …"), or why nothing is shown.
    QString Summary() const;
    // The log's rows that could not be read.
    const QStringList &Skipped() const { return FSkipped; }

    int rowCount(const QModelIndex &Parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &Parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &Index, int Role = Qt::DisplayRole) const override;
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role = Qt::DisplayRole) const override;

private:
    void Clear();

    TDateTime FDay;
    std::shared_ptr<TReconciler> FReconciler;
    std::optional<TDayReconciliation> FDayReconciliation;
    QList<TDifference> FRows;
    QStringList FSkipped;
    QString FError;
};
