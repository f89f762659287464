/*
 * Builds two plain-text layouts from the same playlist rows and saves them through one shared
 * path. Each export function first makes a list of lines, which can be used without touching the
 * disk, then hands it to a common save step that encodes and writes it. The small formatters for
 * start time and category are shared by both layouts, and no state is kept between calls.
 */
#include "exports/uTextExport.h"

#include "core/uArUtils.h"
#include "core/uFileUtils.h"
#include "core/uMsgLog.h"
#include "playlists/uDayPlaylistFiles.h"
#include "rules/uArOptions.h"

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int CategoryWidth = 7;
const QString Rule = QString(57, u'-');

QString CategoryNameOf(const TResultSongData &Row)
{
    // Without loaded options the name is empty, so an export still works with a blank category
    // column.
    if (!ArOptions)
        return QString();
    bool Ok = false;
    const int Id = Row.Category.toInt(&Ok);
    // On failure toInt gives 0, which could pass for a real id; -1 is looked up instead.
    return ArOptions->Categories().NameOf(Ok ? Id : -1);
}

QString FileBaseName(const QString &Name)
{
    // Either separator counts, whichever comes last. With none, Sep is -1 and the whole name is
    // kept. Only the last extension goes: "C:\music\a.b.mp3" gives "a.b".
    const qsizetype Sep = qMax(Name.lastIndexOf(u'/'), Name.lastIndexOf(u'\\'));
    const QString File = Name.mid(Sep + 1);
    const qsizetype Dot = File.lastIndexOf(u'.');
    return Dot < 0 ? File : File.left(Dot);
}

QString TextLine(const TResultSongData &Row)
{
    const QString Start = TextStartOf(Row);
    const QString Category = PaddedCategoryName(Row);
    const QString Length = MsToHHMMSSmmm(Row.Duration);
    // Without an artist the " - " is dropped too. The multi-argument arg() replaces all places in
    // one pass, so a "%1" inside a title stays as text.
    if (Row.ArtName.isEmpty())
        return u"%1 %2 %3 (%4)"_s.arg(Start, Category, Row.Title, Length);
    return u"%1 %2 %3 - %4 (%5)"_s.arg(Start, Category, Row.ArtName, Row.Title, Length);
}

bool SaveLines(const QString &FileName, const QStringList &Lines)
{
    QString Error;
    if (WriteFileAtomically(FileName, ExportLinesToBytes(Lines), &Error))
        return true;
    LogMessage(PlaylistTexts::ResultLogSource(), llError, u"Błąd przy zapisie pliku mix. (%1)"_s.arg(Error));
    return false;
}

} // namespace

QString TextStartOf(const TResultSongData &Row)
{
    return TextBeforeDot(MsToHHMMSSmmm(Row.Hour));
}

QString PaddedCategoryName(const TResultSongData &Row)
{
    return CategoryNameOf(Row).leftJustified(CategoryWidth, u' ', true);
}

QStringList TextExportLines(const QList<const TResultSongData *> &Rows, TDateTime Day)
{
    QStringList Lines = {
        u"Play Lista wygenerowana przez program Rotaplanner."_s,
        QString(),
        u"Dzień %1"_s.arg(DefaultDateTimeText(Day)),
        QString(),
        Rule,
        u"godzina kategoria nazwa (rzeczywisty czas)"_s,
        Rule,
        QString(),
    };
    for (const TResultSongData *Row : Rows)
        Lines.append(TextLine(*Row));
    return Lines;
}

QStringList SimianExportLines(const QList<const TResultSongData *> &Rows)
{
    QStringList Lines;
    for (const TResultSongData *Row : Rows)
        Lines.append(u"%1\t%2\t%3\t%4"_s.arg(TextStartOf(*Row), FileBaseName(Row->FileName), CategoryNameOf(*Row),
                                             MsToMMSS(Row->Duration)));
    return Lines;
}

bool ExportText(const QString &FileName, TDateTime Day, const QList<const TResultSongData *> &Rows)
{
    return SaveLines(FileName, TextExportLines(Rows, Day));
}

bool ExportSimian(const QString &FileName, const QList<const TResultSongData *> &Rows)
{
    return SaveLines(FileName, SimianExportLines(Rows));
}

QByteArray ExportLinesToBytes(const QStringList &Lines)
{
    QString Text;
    for (const QString &Line : Lines)
        Text += Line + u"\r\n"_s;
    // The last line gets its CR LF as well, and an empty list gives no bytes.
    return ToCp1250(Text);
}
