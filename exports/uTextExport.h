#pragma once

#include "core/uTDateTime.h"
#include "playlists/uResultSongData.h"

#include <QList>
#include <QString>
#include <QStringList>

// Listings of the displayed playlist for people ("TXT") and for the Simian system: the rows in
// display order, read and never changed.

// Start of the row to the second ("07:03:15").
QString TextStartOf(const TResultSongData &Row);
// The song category's name, cut or filled with blanks to 7 characters.
QString PaddedCategoryName(const TResultSongData &Row);

QStringList TextExportLines(const QList<const TResultSongData *> &Rows, TDateTime Day);
QStringList SimianExportLines(const QList<const TResultSongData *> &Rows);

// Both write the file in one step; an error is logged (source "Wynik") and gives false.
bool ExportText(const QString &FileName, TDateTime Day, const QList<const TResultSongData *> &Rows);
bool ExportSimian(const QString &FileName, const QList<const TResultSongData *> &Rows);

// Windows-1250 bytes of the lines, each ended by CR LF: the form of every export file.
QByteArray ExportLinesToBytes(const QStringList &Lines);
