#pragma once

#include "reconcile/uReconcile.h"

#include <QByteArray>
#include <QList>
#include <QString>

// An as-run log made up from accepted days, for trying reconciliation on the demonstration
// station: every row aired a few seconds after its planned start, and on each day the last
// song of one hour dropped (the hour overran), one song moved a quarter of an hour on, and a
// request added that no day of the range plans. The same days and seed give the same log.
struct TAsRunDemo
{
    struct TChange
    {
        TDateTime Day = 0;
        TMatchKind Kind = TMatchKind::Dropped;
        int PlannedHour = -1;
        int AiredHour = -1;
        QString Artist;
        QString Title;
        int SongId = -1;
    };
    QList<TChange> Changes;
    int Rows = 0;
    QByteArray Bytes; // CSV, UTF-8 with a byte-order mark, ";" and CR LF
};

// Requests are taken from the songs of RequestCategory when it has any unplanned one.
TAsRunDemo MakeAsRunDemo(const QList<TDayReconciliation> &Days, const TAsRunSongIndex &Songs, quint32 Seed,
                         const QString &RequestCategory = QStringLiteral("1"));
