#pragma once

#include "db/uSongsDataSet.h"

#include <QString>

// The songs grid written to a file, rows as the grid shows them (filtered and sorted).
enum class TSongsExportFormat { Text, Html, Csv, Excel };

// The name the export writes to: text and CSV add their extension only to a name without one,
// HTML keeps ".htm" and ".html" and puts ".htm" in place of any other, Excel always ".xls".
QString SongsExportFileName(const QString &Chosen, TSongsExportFormat Format);

// Text: "artist; title; category; year; time" per song. HTML, CSV and Excel: the given columns
// with a header row. Text, HTML and CSV are written in Windows-1250 with CR LF; Excel as an
// XML workbook in UTF-8. False with the reason in ErrorText when the file cannot be written.
bool ExportSongs(const TSongsDataSet &DataSet, const QList<TSongField> &Columns, TSongsExportFormat Format,
                 const QString &FileName, QString &ErrorText);
