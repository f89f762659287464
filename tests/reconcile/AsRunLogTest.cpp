// The as-run log reader: both formats, both encodings, every separator, and bad rows reported
// with the line they are on while the rest of the log is read.
#include "TestEnv.h"

#include "core/uArError.h"
#include "core/uFileUtils.h"
#include "reconcile/uAsRunLog.h"

#include <QDateTime>

using namespace Qt::StringLiterals;

namespace {

// A row as the tests compare it: start as text, then the fields.
struct TRowText
{
    // Text to the millisecond, so that a lost or misread fraction such as ".250" shows up as a
    // difference.
    QString Start;
    QString Artist;
    QString Title;
    // Milliseconds, -1 when the log gives no length. SongId below uses -1 the same way for a row
    // without an id.
    int LengthMs;
    int SongId;
    QString FileName;
    bool Music;
    int Line;
    bool operator==(const TRowText &) const = default;
};

// GoogleTest picks this up to print rows when a comparison fails. It has to stay in the namespace
// of TRowText to be found, and the QStrings go out as std::string because std::ostream cannot take
// them.
std::ostream &operator<<(std::ostream &Out, const TRowText &R)
{
    return Out << R.Line << ' ' << R.Start.toStdString() << " [" << R.Artist.toStdString() << "] ["
               << R.Title.toStdString() << "] " << R.LengthMs << ' ' << R.SongId << " [" << R.FileName.toStdString()
               << "] " << R.Music;
}

// Turns the encoded start of each row into fixed-format text and keeps the order of the log, so a
// whole log is compared with one EXPECT_EQ.
QList<TRowText> RowTexts(const TAsRunLog &Log)
{
    QList<TRowText> Rows;
    for (const TAsRunRow &R : Log.Rows)
        Rows.append({DecodeDateTime(R.Start).toString(u"yyyy-MM-dd HH:mm:ss.zzz"_s), R.Artist, R.Title, R.LengthMs,
                     R.SongId, R.FileName, R.Music, R.Line});
    return Rows;
}

QByteArray Utf8(const QString &Text)
{
    return Text.toUtf8();
}

// One input with what must come out of it: the rows kept and the messages for those skipped, both
// complete and in order.
struct TReadCase
{
    const char *Name;
    QByteArray Bytes;
    QList<TRowText> Rows;
    QStringList Skipped;
};

} // namespace

TEST(AsRunLog, ReadsEachFormatEncodingAndSeparator)
{
    const TReadCase Cases[] = {
        {"CSV, semicolons, UTF-8 with a byte-order mark, Polish names, a non-music row",
         "\xEF\xBB\xBF" +
             Utf8(u"Początek;Wykonawca;Tytuł;Długość;ID utworu;Plik;Muzyka\r\n"
                  u"2026-03-02 10:03:12;Łzy;Agnieszka;3:25;17;C:\\Audio\\000017.mp2;tak\r\n"
                  u"2026-03-02 10:06:40;;Blok reklamowy;1:00:00;;;nie\r\n"_s),
         {{u"2026-03-02 10:03:12.000"_s, u"Łzy"_s, u"Agnieszka"_s, 205000, 17, u"000017.mp2"_s, true, 2},
          {u"2026-03-02 10:06:40.000"_s, QString(), u"Blok reklamowy"_s, 3600000, -1, QString(), false, 3}},
         {}},
        {"CSV, commas, English names, quoted fields, ISO start with a fraction, decimal seconds",
         Utf8(u"start,artist,title,length\n"
              u"2026-03-02T23:59:58.250,\"Smith, John\",\"Say \"\"Hi\"\"\",205.5\n"_s),
         {{u"2026-03-02 23:59:58.250"_s, u"Smith, John"_s, u"Say \"Hi\""_s, 205500, -1, QString(), true, 2}},
         {}},
        {"CSV, tabs, Windows-1250, a date and a time column",
         ToCp1250(u"data\tgodzina\twykonawca\ttytuł\tczas\r\n"
                  u"02.03.2026\t07:05\tŻuki\tŹródło\t4:01\r\n"_s),
         {{u"2026-03-02 07:05:00.000"_s, u"Żuki"_s, u"Źródło"_s, 241000, -1, QString(), true, 2}},
         {}},
        {"JSON, with a song id and a flag as truth values; elements that cannot be read",
         Utf8(uR"([{"start":"2026-03-02 10:03:12","artist":"A","title":"T","length":205,"songId":5,"music":true},
                   {"start":"wczoraj","artist":"B","title":"U"},
                   5,
                   {"start":"2026-03-02 10:09:00","title":"Serwis","music":false}])"_s),
         {{u"2026-03-02 10:03:12.000"_s, u"A"_s, u"T"_s, 205000, 5, QString(), true, 1},
          {u"2026-03-02 10:09:00.000"_s, QString(), u"Serwis"_s, -1, -1, QString(), false, 4}},
         {u"Element 2: nieczytelny początek \"wczoraj\" – pominięty."_s,
          u"Element 3: nie jest obiektem – pominięty."_s}},
        {"bad rows are reported with their line numbers, empty lines counted",
         Utf8(u"\nstart;artist;title;length;music\n"
              u"2026-03-02 10:00:00;A;T;3:00;1\n"
              u"2026-03-02 25:00:00;B;U;3:00;1\n"
              u"\n"
              u"2026-03-02 10:10:00;C;V;3:75;1\n"
              u"2026-03-02 10:20:00;;;3:00;1\n"
              u"2026-03-02 10:30:00;D;W;3:00;może\n"
              u"2026-03-02 10:40:00;E;X;;1\n"_s),
         {{u"2026-03-02 10:00:00.000"_s, u"A"_s, u"T"_s, 180000, -1, QString(), true, 3},
          {u"2026-03-02 10:40:00.000"_s, u"E"_s, u"X"_s, -1, -1, QString(), true, 9}},
         {u"Wiersz 4: nieczytelny początek \"2026-03-02 25:00:00\" – pominięty."_s,
          u"Wiersz 6: nieczytelna długość \"3:75\" – pominięty."_s, u"Wiersz 7: brak wykonawcy i tytułu – pominięty."_s,
          u"Wiersz 8: nieznany rodzaj pozycji \"może\" – pominięty."_s}},
    };
    // The JSON case goes in under the name log.csv as well, so the reader has to tell the format
    // from the content and not from the extension.
    for (const TReadCase &C : Cases) {
        const TAsRunLog Log = ParseAsRunLog(C.Bytes, u"log.csv"_s);
        EXPECT_EQ(RowTexts(Log), C.Rows) << C.Name;
        // An empty list here matters as much as a full one: a good log must not produce messages.
        EXPECT_EQ(Log.Skipped, C.Skipped) << C.Name;
    }
}

TEST(AsRunLog, AFileThatCannotServeIsAnErrorNamingIt)
{
    // Error is the whole message, file name included, so a change of wording in the reader has to
    // be made here too.
    struct TCase
    {
        const char *Name;
        QByteArray Bytes;
        QString Error;
    };
    // A date column alone gives the same error as no start column, since a start needs both date
    // and time. One readable row is not enough either: "Reklama" parses but is not music. The
    // UTF-16 bytes carry an explicit length of 12 (a 2-byte mark and five 2-byte letters), because
    // without it QByteArray would stop at the first zero byte.
    const TCase Cases[] = {
        {"no start column", Utf8(u"wykonawca;tytuł\nA;B\n"_s),
         u"Plik \"dziennik.csv\" nie ma kolumny początku emisji (start lub data i godzina)."_s},
        {"a date without a time column", Utf8(u"data;wykonawca;tytuł\n2026-03-02;A;B\n"_s),
         u"Plik \"dziennik.csv\" nie ma kolumny początku emisji (start lub data i godzina)."_s},
        {"only rows that are not music", Utf8(u"start;title;music\n2026-03-02 10:00:00;Reklama;0\n"_s),
         u"Plik \"dziennik.csv\" nie zawiera żadnej czytelnej pozycji muzycznej."_s},
        {"every row unreadable", Utf8(u"start;artist;title\njutro;A;B\n"_s),
         u"Plik \"dziennik.csv\" nie zawiera żadnej czytelnej pozycji muzycznej."_s},
        {"a header alone", Utf8(u"start;artist;title\n"_s),
         u"Plik \"dziennik.csv\" nie zawiera żadnej czytelnej pozycji muzycznej."_s},
        {"an empty file", QByteArray(), u"Plik \"dziennik.csv\" nie zawiera żadnej czytelnej pozycji muzycznej."_s},
        {"UTF-16", QByteArray("\xFF\xFEs\0t\0a\0r\0t\0", 12), u"Nieznane kodowanie pliku \"dziennik.csv\"."_s},
    };
    // ADD_FAILURE does not end the test, so a case that fails to throw is named and the remaining
    // ones still run.
    for (const TCase &C : Cases) {
        try {
            ParseAsRunLog(C.Bytes, u"dziennik.csv"_s);
            ADD_FAILURE() << C.Name << ": no error";
        } catch (const EArError &E) {
            EXPECT_EQ(E.Message(), C.Error) << C.Name;
        }
    }
    // Input cut off in the middle of an object. Just the start of the message is compared, so the
    // reader may add details after it.
    try {
        ParseAsRunLog(Utf8(u"[{\"start\": 1,"_s), u"dziennik.json"_s);
        ADD_FAILURE() << "broken JSON read";
    } catch (const EArError &E) {
        EXPECT_TRUE(E.Message().startsWith(u"Plik \"dziennik.json\" nie jest tablicą JSON."_s))
            << E.Message().toStdString();
    }
    // ReadAsRunLog takes a path instead of bytes. A file that cannot be opened must surface as the
    // same exception type as bad content, so that callers need one handler.
    EXPECT_THROW(ReadAsRunLog(u"/nonexistent/folder/dziennik.csv"_s), EArError);
}

TEST(AsRunLog, MatchTextAndLengths)
{
    // Case and diacritics go, outer spaces are trimmed and inner runs shrink to one space, but
    // punctuation stays, as in "ac/dc". The Ł needs care: Unicode gives it no decomposition, so
    // dropping combining marks alone would leave it in place.
    const std::pair<QString, QString> Texts[] = {
        {u"Łzy"_s, u"lzy"_s},
        {u"  Zażółć   GĘŚLĄ jaźń "_s, u"zazolc gesla jazn"_s},
        {u"Été"_s, u"ete"_s},
        {u"AC/DC"_s, u"ac/dc"_s},
    };
    for (const auto &[Text, Expected] : Texts)
        EXPECT_EQ(MatchText(Text), Expected) << Text.toStdString();
    // -1 means unreadable and is distinct from 0, which "0:00" gives. "1:02:03" is 3600 + 120 + 3
    // = 3723 s. A fraction may follow a dot or a comma: "3:25,12" is 205.12 s, so 205120. Seconds
    // of 75, a missing first part, four parts and 25 hours are all refused.
    const std::pair<QString, int> Lengths[] = {
        {u"205"_s, 205000},     {u"3:25"_s, 205000}, {u"1:02:03"_s, 3723000}, {u"205.5"_s, 205500},
        {u"3:25,12"_s, 205120}, {u"0:00"_s, 0},      {u"3:75"_s, -1},         {u"-3"_s, -1},
        {u"abc"_s, -1},         {u"1:2:3:4"_s, -1},  {u":30"_s, -1},          {u"25:00:00"_s, -1},
    };
    for (const auto &[Text, Expected] : Lengths)
        EXPECT_EQ(LengthTextToMs(Text), Expected) << Text.toStdString();
}
