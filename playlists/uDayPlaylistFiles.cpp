/*
 * Turns day playlists into tagged text files and back. Reading parses a current file, checks that
 * its root element is there and complete, then hands the rows one by one to a callback: light rows
 * carry ids and the start, full rows merge the file's attributes with library data. Writing has
 * two formats, a current one that can be read back into rows and a history one with only the text
 * to display. Readers throw on a damaged file, while saving the history reports a failed write
 * through its result.
 */
#include "playlists/uDayPlaylistFiles.h"

#include "core/uAppConfig.h"
#include "core/uArError.h"
#include "core/uArUtils.h"
#include "core/uFileUtils.h"
#include "core/uMsgLog.h"
#include "playlists/uPlaylistDialogs.h"
#include "playlists/uPlaylistLibrary.h"
#include "rules/HTMLParser.h"

#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace PlaylistTexts {
QString CurrentRoot()
{
    return u"CurrentRoot"_s;
}
// The spelling is part of the file format: the history view looks for this very root, so changing
// it would make existing files unreadable.
QString HistoryRoot()
{
    return u"PalyList"_s;
}
QString ResultLogSource()
{
    return u"Wynik"_s;
}
QString DeletedSongQuestion(const QString &Artist, const QString &Title)
{
    return u"Utwór %1 - %2 został skasowany z bazy danych. Czy usunąć go z play listy?"_s.arg(Artist, Title);
}
QString HistoryExists(TDateTime Day)
{
    return u"Play lista na dzień %1 już istnieje."_s.arg(DefaultDateTimeText(Day));
}
} // namespace PlaylistTexts

namespace {

IPlaylistLibrary &LibraryOrDefault(IPlaylistLibrary *Library)
{
    return Library ? *Library : *SongsModuleLibrary();
}

// Value goes between the quotes as it is, so free text such as titles is passed through
// EscapeXmlText first.
QString Pair(const QString &Name, const QString &Value)
{
    return Name + u"=\""_s + Value + u'"';
}

QString Pair(const QString &Name, int Value)
{
    return Pair(Name, QString::number(Value));
}

QString Flag(bool Value)
{
    return BoolToText(Value);
}

// Full mode of one item; false when the row is to be dropped.
bool ReadFullRow(const TTagNode &Item, TResultSongData &Row, IPlaylistDialogs *AskDeleted, IPlaylistLibrary &Library)
{
    Row.ArtName = Item.AttrText(u"artist"_s);
    Row.Title = Item.AttrText(u"title"_s);
    Row.CategoryName = Item.AttrText(u"categoryName"_s);
    Row.OwnHour = TextToBool(Item.Attr(u"ownHour"_s), false);
    // Without the attribute, a row that has no song counts as blank.
    Row.Blank = TextToBool(Item.Attr(u"blank"_s), Row.Song_Id == -1);
    Row.Empty = TextToBool(Item.Attr(u"empty"_s), false);
    Row.MixedOverlap = Item.AttrInt(u"mixed"_s, -1);

    const int Time = Item.AttrInt(u"time"_s, 0);
    // Stands in for the library's length when the row has no song there, so DbTime can fall back
    // to the file's own time.
    int LibraryLength = Time;
    if (Row.Song_Id == -1) {
        const QString SCat = Item.Attr(u"sCat"_s);
        if (!SCat.isEmpty())
            Row.Category = SCat;
    } else if (Library.LoadSongData(Row, Row.Song_Id)) {
        // Taken now because SetPlayTime below puts the file's time into the row. With time 180000
        // in the file, 200000 in the library and no dbtime, DbTime becomes 200000.
        LibraryLength = Row.PlayTime;
    } else {
        const QString Question = PlaylistTexts::DeletedSongQuestion(Row.ArtName, Row.Title);
        // With no dialogs to ask, the row of a deleted song is dropped. Answering no keeps it with
        // the texts from the file, but as a row without a song.
        if (!AskDeleted || AskDeleted->AskYesNo(TDialogKind::Error, Question))
            return false;
        Row.Song_Id = -1;
    }

    // Set after the library load, so the file's category id and time win over whatever the load
    // put into the row.
    Row.CatId = Item.AttrInt(u"catId"_s, -1);
    Row.SetPlayTime(Time);
    Row.DbTime = Item.AttrInt(u"dbtime"_s, LibraryLength);
    // A stored -1 means the same as a missing attribute.
    if (Row.DbTime == -1)
        Row.DbTime = LibraryLength;
    const QString PlayFile = Item.AttrText(u"playFile"_s);
    if (!PlayFile.isEmpty())
        Row.SetPlayFileText(PlayFile);
    return true;
}

QString CurrentItemLine(const TResultSongData &Row)
{
    QString Attrs = Pair(u"songId"_s, Row.Song_Id) + u' ';
    // Written only when the row has a play file; the reader leaves the row's play file alone when
    // the attribute is absent.
    if (Row.HasPlayFile)
        Attrs += Pair(u"playFile"_s, EscapeXmlText(Row.PlayFileText())) + u' ';
    const QStringList Rest = {
        Pair(u"ownHour"_s, Flag(Row.OwnHour)),
        Pair(u"hour"_s, Row.Hour),
        Pair(u"time"_s, Row.PlayTime),
        Pair(u"dbtime"_s, Row.DbTime),
        Pair(u"categoryName"_s, EscapeXmlText(Row.CategoryName)),
        Pair(u"blank"_s, Flag(Row.Blank)),
        Pair(u"artist"_s, EscapeXmlText(Row.ArtName)),
        Pair(u"title"_s, EscapeXmlText(Row.Title)),
        Pair(u"sCat"_s, Row.Category),
        Pair(u"mixed"_s, Row.MixedOverlap),
        Pair(u"empty"_s, Flag(Row.Empty)),
        Pair(u"catId"_s, Row.CatId),
    };
    return u"  <Item "_s + Attrs + Rest.join(u' ') + u"/>"_s;
}

QString HistoryItemLine(const TResultSongData &Row)
{
    // A row without an artist shows its category name in that column instead.
    const QString Artist = Row.ArtName.isEmpty() ? Row.CategoryName : Row.ArtName;
    const QStringList Attrs = {
        Pair(u"hour"_s, MsToHHMMSSmmm(Row.Hour)),   Pair(u"artist"_s, EscapeXmlText(Artist)),
        Pair(u"title"_s, EscapeXmlText(Row.Title)), Pair(u"time"_s, MsToHHMMSSmmm(Row.PlayTime)),
        Pair(u"Blank"_s, Flag(Row.Blank)),
    };
    return u"  <Item "_s + Attrs.join(u' ') + u"/>"_s;
}

} // namespace

bool ReadDayPlaylist(const QString &FileName, IPlaylistDialogs *AskDeleted, bool Light, const TDayRowCallback &OnRow,
                     IPlaylistLibrary *Library)
{
    // False means there was nothing to read; a file without a complete list throws instead, so
    // callers have to handle both.
    if (!OnRow || FileName.isEmpty() || !QFileInfo::exists(FileName))
        return false;
    THTMLParser Parser;
    Parser.LoadFromFile(FileName);
    const TTagNode *Root = FindChildTag(Parser.Root(), PlaylistTexts::CurrentRoot());
    // Every playlist the program writes has its root element, an empty one too.
    if (!Root)
        throw EArError(u"plik nie zawiera play listy"_s);
    // Checked before the loop, so no row of a cut-off file reaches the callback.
    if (!Root->Complete)
        throw EArError(u"plik play listy jest niekompletny"_s);
    IPlaylistLibrary &Lib = LibraryOrDefault(Library);
    for (const TTagNode *Item : FindTags(Root, u"Item"_s)) {
        auto Row = std::make_unique<TResultSongData>();
        Row->Song_Id = Item->AttrInt(u"songId"_s, -1);
        Row->Hour = Item->AttrInt(u"hour"_s, 0);
        // Light mode skips the texts, lengths and the deleted-song question, so it drops no rows.
        // Items without a song come through too, with Song_Id -1, and the callback has to filter
        // them.
        if (Light)
            Row->Art_Id = Lib.SongArtistId(Row->Song_Id);
        else if (!ReadFullRow(*Item, *Row, AskDeleted, Lib))
            continue;
        // The callback takes ownership of the row.
        OnRow(std::move(Row));
    }
    return true;
}

bool ReadCurrentDay(IPlaylistDialogs *AskDeleted, bool Light, const TDayRowCallback &OnRow, TDateTime Day,
                    IPlaylistLibrary *Library)
{
    const QString FileName = ExistingDayFileName(TDayFileKind::Current, Day);
    if (FileName.isEmpty())
        return false;
    return ReadDayPlaylist(FileName, AskDeleted, Light, OnRow, Library);
}

QStringList CurrentFileLines(const QList<const TResultSongData *> &Rows)
{
    QStringList Lines;
    // Two more than the rows, for the opening and closing root tags.
    Lines.reserve(Rows.size() + 2);
    Lines.append(u'<' + PlaylistTexts::CurrentRoot() + u'>');
    for (const TResultSongData *Row : Rows)
        Lines.append(CurrentItemLine(*Row));
    Lines.append(u"</"_s + PlaylistTexts::CurrentRoot() + u'>');
    return Lines;
}

QStringList HistoryFileLines(const QList<const TResultSongData *> &Rows, TDateTime Day)
{
    QStringList Lines;
    // One line more than the current format, for the comment naming the day.
    Lines.reserve(Rows.size() + 3);
    Lines.append(u"<!-- "_s + EscapeXmlText(u"Play lista na dzień"_s) + u' ' + DefaultDateTimeText(Day) + u" -->"_s);
    Lines.append(u'<' + PlaylistTexts::HistoryRoot() + u'>');
    for (const TResultSongData *Row : Rows)
        Lines.append(HistoryItemLine(*Row));
    Lines.append(u"</"_s + PlaylistTexts::HistoryRoot() + u'>');
    return Lines;
}

bool SaveHistoryFile(const QList<const TResultSongData *> &Rows, bool Overwrite, TDateTime Day,
                     IPlaylistDialogs *Dialogs, QString *ErrorText)
{
    const QString FileName = DayFileName(TDayFileKind::History, Day);
    // An existing file is left as it is when Overwrite is false. ErrorText stays untouched then,
    // so a caller can tell this refusal from a failed write.
    if (!Overwrite && QFileInfo::exists(FileName)) {
        if (Dialogs)
            Dialogs->ShowMessage(TDialogKind::Information, PlaylistTexts::HistoryExists(Day));
        return false;
    }
    QString Error;
    if (WriteFileAtomically(FileName, XmlLinesToBytes(HistoryFileLines(Rows, Day)), &Error))
        return true;
    LogMessage(u"Play list file"_s, llError, u"Nie można zapisać pliku %1. (%2)"_s.arg(FileName, Error));
    if (ErrorText)
        *ErrorText = Error;
    return false;
}

QString DefaultDateTimeText(TDateTime Value)
{
    const QDateTime Moment = DecodeDateTime(Value);
    // Exactly midnight is taken as a plain date: 15.03.2024 00:00:00 gives "15.03.2024", while
    // half past twelve gives "15.03.2024 12:30:00".
    if (Moment.time() == QTime(0, 0))
        return Moment.date().toString(u"dd.MM.yyyy"_s);
    return Moment.toString(u"dd.MM.yyyy HH:mm:ss"_s);
}
