#pragma once

#include "reconcile/uReconcile.h"

#include <QJsonObject>
#include <QStringList>

// The reconciliation report: per day the count of each class and the list of differences with
// their planned and aired times, as text lines and as JSON. The same for a dry run and an
// applied one; "zmiany" / "changed" says whether the day differs from what it holds now.
QStringList ReconcileReportLines(const TReconcileRun &Run);
QJsonObject ReconcileReportJson(const TReconcileRun &Run);

// One difference of a day as the reports and the window show it.
struct TDifference
{
    TMatchKind Kind = TMatchKind::AsPlanned;
    QString Planned; // start as "HH:mm:ss", empty for an added row
    QString Aired;   // empty for a dropped row
    QString Artist;
    QString Title;
    int SongId = -1;
};
// Every match but those aired as planned, in the order of the day.
QList<TDifference> DayDifferences(const TDayReconciliation &Day);
