/*
 * Renders the rows of a songs dataset, as the grid currently shows them, into one text in memory
 * and hands the encoded bytes to an atomic file write. ExportSongs drives this: BuildText goes
 * through the rows by index and collects lines, the text is encoded to suit the format, and
 * WriteFileAtomically supplies the error text. SongsExportFileName stands apart from that path:
 * ExportSongs writes to the name it is given, so the extension rules apply only when the caller
 * runs them first.
 */
#include "db/uSongsExport.h"

#include "core/uArUtils.h"
#include "core/uFileUtils.h"

#include <QFileInfo>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

// Cuts the last extension together with its dot before adding Ext: lista.2.txt with htm gives
// lista.2.htm. A name without an extension just gets Ext added.
QString ChangeExt(const QString &Name, const QString &Ext)
{
    const QFileInfo Info(Name);
    const QString Suffix = Info.suffix();
    return (Suffix.isEmpty() ? Name : Name.left(Name.size() - Suffix.size() - 1)) + u'.' + Ext;
}

QString HtmlEscape(const QString &Text)
{
    return Text.toHtmlEscaped();
}

// Quotes a field only when a comma, a quote or a line break would otherwise split it. Inner quotes
// are doubled, so a "b" becomes "a ""b""".
QString CsvField(const QString &Text)
{
    if (!Text.contains(u',') && !Text.contains(u'"') && !Text.contains(u'\n') && !Text.contains(u'\r'))
        return Text;
    QString Quoted = Text;
    Quoted.replace(u"\""_s, u"\"\""_s);
    return u'"' + Quoted + u'"';
}

// One arg call with all five texts fills the places in a single pass, so a %1 inside a title is
// not taken for a place. A negative year counts as unset and stays empty.
QString TextLine(const TDBSong &Song)
{
    return u"%1; %2; %3; %4; %5"_s.arg(Song.Art_Name, Song.Title, SongFieldText(Song, TSongField::Category),
                                       Song.SYear < 0 ? QString() : QString::number(Song.SYear),
                                       SongFieldText(Song, TSongField::Song_Time));
}

QString BuildText(const TSongsDataSet &DataSet, const QList<TSongField> &Columns, TSongsExportFormat Format)
{
    QStringList Lines;
    const int Rows = DataSet.rowCount();
    switch (Format) {
    case TSongsExportFormat::Text:
        for (int Row = 0; Row < Rows; ++Row)
            Lines << TextLine(*DataSet.SongAt(Row));
        break;
    case TSongsExportFormat::Csv: {
        QStringList Header;
        for (TSongField F : Columns)
            Header << CsvField(SongFieldCaption(F));
        Lines << Header.join(u',');
        for (int Row = 0; Row < Rows; ++Row) {
            QStringList Cells;
            for (TSongField F : Columns)
                Cells << CsvField(SongFieldExportText(*DataSet.SongAt(Row), F));
            Lines << Cells.join(u',');
        }
        break;
    }
    case TSongsExportFormat::Html: {
        // The charset named here has to match the encoding ExportSongs picks for this format, or
        // Polish letters show wrongly.
        Lines << u"<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1250\">"
                 u"<title>Utwory</title></head><body><table border=\"1\" cellspacing=\"0\">"_s;
        QString Header = u"<tr>"_s;
        for (TSongField F : Columns)
            Header += u"<th>"_s + HtmlEscape(SongFieldCaption(F)) + u"</th>"_s;
        Lines << Header + u"</tr>"_s;
        for (int Row = 0; Row < Rows; ++Row) {
            QString Line = u"<tr>"_s;
            for (TSongField F : Columns)
                Line += u"<td>"_s + HtmlEscape(SongFieldExportText(*DataSet.SongAt(Row), F)) + u"</td>"_s;
            Lines << Line + u"</tr>"_s;
        }
        Lines << u"</table></body></html>"_s;
        break;
    }
    case TSongsExportFormat::Excel: {
        Lines << u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>"_s << u"<?mso-application progid=\"Excel.Sheet\"?>"_s
              << u"<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
                 u"xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\">"_s
              << u"<Worksheet ss:Name=\"Utwory\"><Table>"_s;
        const auto Cell = [](const QString &Text) {
            // The escapes for angle brackets, ampersand and double quote are predefined in XML
            // too, so the HTML helper serves here. Each cell is typed as String, numbers and dates
            // included.
            return u"<Cell><Data ss:Type=\"String\">"_s + HtmlEscape(Text) + u"</Data></Cell>"_s;
        };
        QString Header = u"<Row>"_s;
        for (TSongField F : Columns)
            Header += Cell(SongFieldCaption(F));
        Lines << Header + u"</Row>"_s;
        for (int Row = 0; Row < Rows; ++Row) {
            QString Line = u"<Row>"_s;
            for (TSongField F : Columns)
                Line += Cell(SongFieldExportText(*DataSet.SongAt(Row), F));
            Lines << Line + u"</Row>"_s;
        }
        Lines << u"</Table></Worksheet></Workbook>"_s;
        break;
    }
    }
    // The last line is closed too, so a Text export of no rows is a lone CR LF.
    return Lines.join(u"\r\n"_s) + u"\r\n"_s;
}

} // namespace

QString SongsExportFileName(const QString &Chosen, TSongsExportFormat Format)
{
    // Lower case serves the comparison only: Lista.HTM is returned as typed, while lista.xlsx
    // becomes lista.xls.
    const QString Suffix = QFileInfo(Chosen).suffix().toLower();
    switch (Format) {
    case TSongsExportFormat::Text: return Suffix.isEmpty() ? Chosen + u".txt"_s : Chosen;
    case TSongsExportFormat::Csv: return Suffix.isEmpty() ? Chosen + u".csv"_s : Chosen;
    case TSongsExportFormat::Html:
        return Suffix == u"htm"_s || Suffix == u"html"_s ? Chosen : ChangeExt(Chosen, u"htm"_s);
    case TSongsExportFormat::Excel: return Suffix == u"xls"_s ? Chosen : ChangeExt(Chosen, u"xls"_s);
    }
    return Chosen;
}

bool ExportSongs(const TSongsDataSet &DataSet, const QList<TSongField> &Columns, TSongsExportFormat Format,
                 const QString &FileName, QString &ErrorText)
{
    const QString Text = BuildText(DataSet, Columns, Format);
    const QByteArray Bytes = Format == TSongsExportFormat::Excel ? Text.toUtf8() : ToCp1250(Text);
    return WriteFileAtomically(FileName, Bytes, &ErrorText);
}
