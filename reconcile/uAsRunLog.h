#pragma once

#include "core/uTDateTime.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// One row of a playout system's as-run log: what went to air and when.
struct TAsRunRow
{
    int Line = 0;        // line of the file (CSV) or element number (JSON), from 1
    TDateTime Start = 0; // date and time the row went to air
    QString Artist;
    QString Title;
    int LengthMs = -1; // -1: the log gives none
    int SongId = -1;   // -1: the log gives none
    QString FileName;  // audio file name without folder; empty when the log gives none
    bool Music = true;
};

// A read log: its rows in file order and the rows that could not be read, each already worded
// for the user with its line number.
struct TAsRunLog
{
    QString FileName;
    QList<TAsRunRow> Rows;
    QStringList Skipped;
    // The first and last day with a music row (date part); 0 when there is none.
    TDateTime FirstDay() const;
    TDateTime LastDay() const;
};

// Reads an as-run log: CSV (header line naming the columns, ";", "," or tab, UTF-8 with or
// without a byte-order mark or Windows-1250) or a JSON array of objects with the same names,
// Polish or English. Unreadable rows are skipped and listed. Throws EArError naming the file
// when it cannot be read, its encoding is unknown, it has no start column or no readable music
// row.
TAsRunLog ReadAsRunLog(const QString &FileName);
TAsRunLog ParseAsRunLog(const QByteArray &Bytes, const QString &FileName);

// Artist and title as the matching compares them: without case, diacritics and repeated blanks.
QString MatchText(const QString &Text);
// "1:02:03", "3:25", "205" or "205.5" (seconds) as milliseconds; -1 when it is none of these.
int LengthTextToMs(const QString &Text);
