/*
 * Reads the bytes of an as-run log into rows, and holds the text normalisation that the matching
 * shares. ParseAsRunLog decodes the bytes, then the first visible character decides between JSON
 * and CSV. Both parsers map the names they find to column positions and hand MakeRow a callback
 * that returns a field's text, so the checks on a row are written once. Errors have two levels:
 * ERowError costs one row, which is listed in Skipped, while EArError gives up the whole file.
 */
#include "reconcile/uAsRunLog.h"

#include "core/uArError.h"
#include "core/uFileUtils.h"
#include "core/uTimeUnits.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <functional>
#include <array>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The values index TColumns, so a new column also needs a larger array there.
enum class TColumn : quint8 { Start, Date, Time, Artist, Title, Length, SongId, FileName, Music };

// Column names as logs write them, compared after MatchText (so "Początek" is "poczatek").
const QHash<QString, TColumn> &ColumnNames()
{
    // Built on first use. Keys pass through MatchText just as the names looked up do, so case,
    // accents and extra blanks don't matter, but underscores stay and need spellings of their own.
    static const QHash<QString, TColumn> Names = [] {
        QHash<QString, TColumn> N;
        const auto Add = [&N](TColumn Column, std::initializer_list<QString> Texts) {
            for (const QString &Text : Texts)
                N.insert(MatchText(Text), Column);
        };
        Add(TColumn::Start,
            {u"start"_s, u"początek"_s, u"start time"_s, u"starttime"_s, u"start_time"_s, u"aired"_s, u"emisja"_s,
             u"czas emisji"_s, u"data i godzina"_s, u"datetime"_s});
        Add(TColumn::Date, {u"date"_s, u"data"_s, u"dzień"_s, u"day"_s});
        Add(TColumn::Time, {u"time"_s, u"godzina"_s, u"hour"_s, u"start hour"_s});
        Add(TColumn::Artist, {u"artist"_s, u"wykonawca"_s, u"performer"_s});
        Add(TColumn::Title, {u"title"_s, u"tytuł"_s});
        Add(TColumn::Length, {u"length"_s, u"długość"_s, u"duration"_s, u"czas trwania"_s, u"czas"_s});
        Add(TColumn::SongId, {u"song id"_s, u"songid"_s, u"song_id"_s, u"id"_s, u"id utworu"_s});
        Add(TColumn::FileName, {u"file"_s, u"file name"_s, u"filename"_s, u"file_name"_s, u"plik"_s, u"nazwa pliku"_s});
        Add(TColumn::Music, {u"music"_s, u"muzyka"_s, u"is music"_s, u"type"_s, u"typ"_s, u"rodzaj"_s});
        return N;
    }();
    return Names;
}

using TColumns = std::array<int, 9>; // field index of each column, -1 when absent

int &Col(TColumns &Columns, TColumn Column)
{
    return Columns[size_t(Column)];
}
int Col(const TColumns &Columns, TColumn Column)
{
    return Columns[size_t(Column)];
}

// A bad row: its reason, in the words the user sees.
class ERowError
{
public:
    explicit ERowError(QString Why) : Reason(std::move(Why)) {}
    QString Reason;
};

// Clears Ok on failure but never sets it, so a caller can run several reads on one flag and test
// it once at the end. Only 0 to 9 count: signs and blanks fail.
int Digits(QStringView Text, qsizetype From, qsizetype Count, bool &Ok)
{
    int Value = 0;
    if (From + Count > Text.size()) {
        Ok = false;
        return 0;
    }
    for (qsizetype I = From; I < From + Count; ++I) {
        const QChar C = Text[I];
        if (C < u'0' || C > u'9') {
            Ok = false;
            return 0;
        }
        Value = Value * 10 + (C.unicode() - u'0');
    }
    return Value;
}

// "yyyy-MM-dd" or "dd.MM.yyyy".
std::optional<QDate> ParseDate(QStringView Text)
{
    bool Ok = true;
    QDate Date;
    if (Text.size() == 10 && Text[4] == u'-' && Text[7] == u'-')
        Date = QDate(Digits(Text, 0, 4, Ok), Digits(Text, 5, 2, Ok), Digits(Text, 8, 2, Ok));
    else if (Text.size() == 10 && Text[2] == u'.' && Text[5] == u'.')
        Date = QDate(Digits(Text, 6, 4, Ok), Digits(Text, 3, 2, Ok), Digits(Text, 0, 2, Ok));
    else
        return std::nullopt;
    // isValid rejects dates with good digits that the calendar lacks, such as 30.02.
    if (!Ok || !Date.isValid())
        return std::nullopt;
    return Date;
}

// "HH:mm", "HH:mm:ss" or "HH:mm:ss.zzz" (one to three digits of the fraction) as ms of the day.
std::optional<int> ParseTimeOfDay(QStringView Text)
{
    bool Ok = true;
    if (Text.size() < 5 || Text[2] != u':')
        return std::nullopt;
    const int H = Digits(Text, 0, 2, Ok);
    const int M = Digits(Text, 3, 2, Ok);
    int S = 0;
    int Ms = 0;
    if (Text.size() > 5) {
        // Lengths 6 and 7 are an unfinished seconds part, such as "12:30:".
        if (Text.size() < 8 || Text[5] != u':')
            return std::nullopt;
        S = Digits(Text, 6, 2, Ok);
        if (Text.size() > 8) {
            // Length 9 is a separator with no digits after it, and more than 12 means over three
            // digits of fraction.
            if ((Text[8] != u'.' && Text[8] != u',') || Text.size() > 12 || Text.size() == 9)
                return std::nullopt;
            const qsizetype N = Text.size() - 9;
            // Scales the fraction by its digit count: .5 gives 500, .25 gives 250 and .125 gives
            // 125.
            Ms = Digits(Text, 9, N, Ok) * (N == 1 ? 100 : N == 2 ? 10 : 1);
        }
    }
    // Ok covers all the Digits calls above. 24:00 and a leap second are rejected too.
    if (!Ok || H > 23 || M > 59 || S > 59)
        return std::nullopt;
    return ((H * 60 + M) * 60 + S) * MsPerSecond + Ms;
}

TDateTime DayMoment(const QDate &Date, int Ms)
{
    // The whole part of a TDateTime is the day and the fraction its time, so 06:00 adds 0.25.
    return EncodeDate(Date) + double(Ms) / MsPerDay;
}

// ISO 8601 or "yyyy-MM-dd HH:mm:ss"; a zone or offset is turned into local time.
std::optional<TDateTime> ParseStart(const QString &Text)
{
    const QStringView View(Text);
    // 16 characters is a date, one separator and HH:mm. The digits are taken as written, and
    // because ParseDate reads both forms, "dd.MM.yyyy HH:mm" works here as well. A trailing Z or
    // offset makes ParseTimeOfDay fail, which leads to the QDateTime branch below.
    if (View.size() >= 16 && (View[10] == u'T' || View[10] == u' ')) {
        const std::optional<QDate> Date = ParseDate(View.left(10));
        const std::optional<int> Ms = ParseTimeOfDay(View.mid(11));
        if (Date && Ms)
            return DayMoment(*Date, *Ms);
    }
    QDateTime Moment = QDateTime::fromString(Text, Qt::ISODateWithMs);
    if (!Moment.isValid())
        return std::nullopt;
    if (Moment.timeSpec() != Qt::LocalTime)
        Moment = Moment.toLocalTime();
    return EncodeDateTime(Moment);
}

// The result says whether the flag could be read, and the flag itself goes to Music. Empty text
// leaves Music as the caller set it, which is true in a fresh TAsRunRow.
bool ParseMusicFlag(const QString &Text, bool &Music)
{
    // The entries must be in MatchText form, lower case and without accents, or they would never
    // match Key.
    static const QStringList Yes = {u"1"_s,     u"tak"_s,    u"t"_s, u"yes"_s,  u"y"_s,    u"true"_s,
                                    u"music"_s, u"muzyka"_s, u"m"_s, u"song"_s, u"utwor"_s};
    static const QStringList No = {u"0"_s,    u"nie"_s,     u"n"_s,       u"no"_s,     u"false"_s, u"other"_s,
                                   u"inne"_s, u"reklama"_s, u"jingiel"_s, u"jingle"_s, u"spot"_s,  u"ad"_s,
                                   u"news"_s, u"serwis"_s,  u"mowa"_s,    u"speech"_s};
    const QString Key = MatchText(Text);
    if (Key.isEmpty())
        return true; // no flag: music
    if (Yes.contains(Key)) {
        Music = true;
        return true;
    }
    if (No.contains(Key)) {
        Music = false;
        return true;
    }
    return false;
}

QString FileNameOnly(const QString &Path)
{
    // Accepts both kinds of slash. With neither, Cut is -1 and the whole text is kept.
    const qsizetype Cut = std::max(Path.lastIndexOf(u'/'), Path.lastIndexOf(u'\\'));
    return Path.mid(Cut + 1).trimmed();
}

// Builds a row from the texts of its fields; ERowError on any that cannot be read.
TAsRunRow MakeRow(int Line, const TColumns &Columns, const std::function<QString(TColumn)> &Field)
{
    TAsRunRow Row;
    Row.Line = Line;
    if (const QString Flag = Field(TColumn::Music); !ParseMusicFlag(Flag, Row.Music))
        throw ERowError(u"nieznany rodzaj pozycji \"%1\""_s.arg(Flag));
    // A start column takes precedence over separate date and time columns. An empty start cell
    // then fails the row, even if the other two are filled.
    if (Col(Columns, TColumn::Start) >= 0) {
        const QString Text = Field(TColumn::Start).trimmed();
        const std::optional<TDateTime> Start = ParseStart(Text);
        if (!Start)
            throw ERowError(u"nieczytelny początek \"%1\""_s.arg(Text));
        Row.Start = *Start;
    } else {
        const QString DateText = Field(TColumn::Date).trimmed();
        const QString TimeText = Field(TColumn::Time).trimmed();
        const std::optional<QDate> Date = ParseDate(DateText);
        const std::optional<int> Ms = ParseTimeOfDay(TimeText);
        if (!Date)
            throw ERowError(u"nieczytelna data \"%1\""_s.arg(DateText));
        if (!Ms)
            throw ERowError(u"nieczytelna godzina \"%1\""_s.arg(TimeText));
        Row.Start = DayMoment(*Date, *Ms);
    }
    Row.Artist = Field(TColumn::Artist).trimmed();
    Row.Title = Field(TColumn::Title).trimmed();
    // An empty cell keeps the -1 that means no length, while text that can't be read fails the
    // row. The song id below follows the same rule.
    if (const QString Length = Field(TColumn::Length).trimmed(); !Length.isEmpty()) {
        Row.LengthMs = LengthTextToMs(Length);
        if (Row.LengthMs < 0)
            throw ERowError(u"nieczytelna długość \"%1\""_s.arg(Length));
    }
    if (const QString Id = Field(TColumn::SongId).trimmed(); !Id.isEmpty()) {
        bool Ok = false;
        Row.SongId = Id.toInt(&Ok);
        if (!Ok || Row.SongId < 0)
            throw ERowError(u"nieczytelny identyfikator utworu \"%1\""_s.arg(Id));
    }
    Row.FileName = FileNameOnly(Field(TColumn::FileName));
    // A music row must be identifiable by a song id, a file name, or artist and title together.
    // Other rows may lack all of these.
    if (Row.Music && Row.SongId < 0 && Row.FileName.isEmpty() && (Row.Artist.isEmpty() || Row.Title.isEmpty()))
        throw ERowError(u"brak wykonawcy i tytułu"_s);
    return Row;
}

QString SkippedText(int Line, const QString &Why)
{
    return u"Wiersz %1: %2 – pominięty."_s.arg(Line).arg(Why);
}

QString DecodeText(const QByteArray &Bytes, const QString &FileName)
{
    // Text of an unknown encoding (UTF-16, a binary file) holds NUL bytes; neither of ours does.
    if (Bytes.contains('\0'))
        throw EArError(u"Nieznane kodowanie pliku \"%1\"."_s.arg(FileName));
    // The mark settles the encoding, so no other is tried. Its three bytes are removed, or they
    // would stick to the first column name.
    if (Bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(Bytes.mid(3));
    // Stateless makes a character cut off at the end of the data an error instead of waiting for
    // more input.
    QStringDecoder Utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() returns a proxy that does its work when converted to QString, so the result must be
    // stored as a QString before hasError() means anything.
    const QString Text = Utf8.decode(Bytes);
    if (!Utf8.hasError())
        return Text;
    // Windows-1250 comes last because almost any bytes pass as it, while its Polish letters rarely
    // form valid UTF-8: "ł" is the byte B3, which can't begin a character there.
    return FromCp1250(Bytes);
}

// Fields of one CSV line; quotes may hold separators and doubled quotes.
QStringList SplitCsv(QStringView Line, QChar Separator)
{
    // With ";" as separator, a;"b;""c""" gives the two fields a and b;"c". An empty field still
    // counts, so positions keep in step with the header.
    QStringList Fields;
    QString Field;
    bool Quoted = false;
    for (qsizetype I = 0; I < Line.size(); ++I) {
        const QChar C = Line[I];
        if (Quoted) {
            if (C == u'"') {
                // A doubled quote stands for one quote, and the extra step skips its second half
                // so that it isn't taken as the closing one.
                if (I + 1 < Line.size() && Line[I + 1] == u'"') {
                    Field.append(u'"');
                    ++I;
                } else {
                    Quoted = false;
                }
            } else {
                Field.append(C);
            }
        } else if (C == u'"') {
            Quoted = true;
        } else if (C == Separator) {
            Fields.append(Field);
            Field.clear();
        } else {
            Field.append(C);
        }
    }
    Fields.append(Field);
    return Fields;
}

QChar DetectSeparator(QStringView Header)
{
    // The separator is what splits the header most; ";" wins a tie, as Polish spreadsheets write it.
    QChar Best = u';';
    qsizetype Most = Header.count(u';');
    for (const QChar C : {u'\t', u','})
        if (const qsizetype N = Header.count(C); N > Most) {
            Most = N;
            Best = C;
        }
    return Best;
}

TColumns FindColumns(const QStringList &Names)
{
    TColumns Columns;
    Columns.fill(-1);
    for (qsizetype I = 0; I < Names.size(); ++I) {
        const auto It = ColumnNames().constFind(MatchText(Names.at(I)));
        // Unknown names are ignored, and the first of two names for the same column wins. The
        // header "data;godzina;tytuł" gives Date 0, Time 1 and Title 2, with the rest at -1.
        if (It != ColumnNames().cend() && Col(Columns, *It) < 0)
            Col(Columns, *It) = int(I);
    }
    // A log with a date column and one time column reads "time" as the start hour; a log with
    // one combined start column and "czas" reads it as the length, as its Polish name says.
    return Columns;
}

void RequireStart(const TColumns &Columns, const QString &FileName)
{
    // Checked once per file, so that a missing column gives one clear error instead of every row
    // being skipped.
    if (Col(Columns, TColumn::Start) < 0 && (Col(Columns, TColumn::Date) < 0 || Col(Columns, TColumn::Time) < 0))
        throw EArError(u"Plik \"%1\" nie ma kolumny początku emisji (start lub data i godzina)."_s.arg(FileName));
}

void ParseCsv(const QString &Text, TAsRunLog &Log)
{
    const QStringList Lines = Text.split(u'\n');
    qsizetype HeaderAt = 0;
    while (HeaderAt < Lines.size() && Lines.at(HeaderAt).trimmed().isEmpty())
        ++HeaderAt;
    if (HeaderAt == Lines.size())
        throw EArError(u"Plik \"%1\" nie zawiera żadnej czytelnej pozycji muzycznej."_s.arg(Log.FileName));
    QString Header = Lines.at(HeaderAt);
    if (Header.endsWith(u'\r'))
        Header.chop(1);
    const QChar Separator = DetectSeparator(Header);
    const TColumns Columns = FindColumns(SplitCsv(Header, Separator));
    RequireStart(Columns, Log.FileName);
    Log.Rows.reserve(Lines.size());
    for (qsizetype I = HeaderAt + 1; I < Lines.size(); ++I) {
        QStringView Line(Lines.at(I));
        if (Line.endsWith(u'\r'))
            Line.chop(1);
        if (Line.trimmed().isEmpty())
            continue;
        // Counts from the top of the file, blank lines included, so the number matches what an
        // editor shows.
        const int Number = int(I + 1);
        const QStringList Fields = SplitCsv(Line, Separator);
        try {
            // MakeRow throws before append runs, so a bad row leaves nothing half filled in Rows.
            Log.Rows.append(MakeRow(Number, Columns, [&](TColumn Column) {
                const int At = Col(Columns, Column);
                // A row shorter than the header reads as empty in its missing fields, and surplus
                // fields are ignored.
                return At >= 0 && At < Fields.size() ? Fields.at(At) : QString();
            }));
        } catch (const ERowError &E) {
            Log.Skipped.append(SkippedText(Number, E.Reason));
        }
    }
}

QString JsonFieldText(const QJsonValue &Value)
{
    // Whole numbers are written without a fraction because the song id goes through toInt: 205.0
    // becomes "205". 205.5 becomes "205.500", which LengthTextToMs reads as 205500 ms.
    if (Value.isDouble()) {
        const double D = Value.toDouble();
        return D == double(qint64(D)) ? QString::number(qint64(D)) : QString::number(D, 'f', 3);
    }
    // "1" and "0" are among the flags that ParseMusicFlag knows.
    if (Value.isBool())
        return Value.toBool() ? u"1"_s : u"0"_s;
    // Null, a missing key, an array or an object all give empty text here, the same as an absent
    // column.
    return Value.toString();
}

void ParseJson(const QString &Text, TAsRunLog &Log)
{
    QJsonParseError Error;
    const QJsonDocument Doc = QJsonDocument::fromJson(Text.toUtf8(), &Error);
    if (Error.error != QJsonParseError::NoError || !Doc.isArray())
        throw EArError(u"Plik \"%1\" nie jest tablicą JSON. (%2)"_s.arg(Log.FileName, Error.errorString()));
    const QJsonArray Items = Doc.array();
    // The columns are the names the objects use; an object may leave any of them out.
    QStringList Names;
    // An element that isn't an object converts to an empty one and adds no names. It is reported
    // in the loop below.
    for (const QJsonValue &Item : Items)
        for (const QString &Key : Item.toObject().keys())
            if (!Names.contains(Key))
                Names.append(Key);
    // Positions refer to Names. The first key collected for a column serves all the objects.
    const TColumns Columns = FindColumns(Names);
    RequireStart(Columns, Log.FileName);
    for (qsizetype I = 0; I < Items.size(); ++I) {
        const int Number = int(I + 1);
        if (!Items.at(I).isObject()) {
            Log.Skipped.append(u"Element %1: nie jest obiektem – pominięty."_s.arg(Number));
            continue;
        }
        const QJsonObject Object = Items.at(I).toObject();
        try {
            Log.Rows.append(MakeRow(Number, Columns, [&](TColumn Column) {
                const int At = Col(Columns, Column);
                return At >= 0 ? JsonFieldText(Object.value(Names.at(At))) : QString();
            }));
        } catch (const ERowError &E) {
            Log.Skipped.append(u"Element %1: %2 – pominięty."_s.arg(Number).arg(E.Reason));
        }
    }
}

} // namespace

TDateTime TAsRunLog::FirstDay() const
{
    // Scans all rows because file order need not be time order. Rows other than music don't widen
    // the range.
    std::optional<TDateTime> First;
    for (const TAsRunRow &Row : Rows)
        if (Row.Music && (!First || Row.Start < *First))
            First = Row.Start;
    // floor drops the time of day: 45000.75 becomes 45000.
    return First ? std::floor(*First) : 0;
}

TDateTime TAsRunLog::LastDay() const
{
    std::optional<TDateTime> Last;
    for (const TAsRunRow &Row : Rows)
        if (Row.Music && (!Last || Row.Start > *Last))
            Last = Row.Start;
    return Last ? std::floor(*Last) : 0;
}

namespace {

// The letters of the Latin blocks that logs and libraries use, lower case and without their
// marks, worked out once: normalising every character on its own costs more than the matching.
constexpr char16_t TableEnd = 0x250;

const std::array<char16_t, TableEnd> &PlainLetters()
{
    static const std::array<char16_t, TableEnd> Table = [] {
        std::array<char16_t, TableEnd> T{};
        for (char16_t C = 0; C < TableEnd; ++C) {
            T[C] = QChar(C).toLower().unicode();
            // Takes the first character of the decomposition that isn't a mark: "Ó" splits into O
            // and an acute accent, and is stored as "o".
            for (const QChar D : QString(QChar(C)).normalized(QString::NormalizationForm_D))
                if (D.category() != QChar::Mark_NonSpacing) {
                    T[C] = D.toLower().unicode();
                    break;
                }
        }
        // Letters with a stroke have no decomposition.
        for (const char16_t C : {u'ł', u'Ł'})
            T[C] = u'l';
        for (const char16_t C : {u'đ', u'Đ'})
            T[C] = u'd';
        for (const char16_t C : {u'ø', u'Ø'})
            T[C] = u'o';
        return T;
    }();
    return Table;
}

} // namespace

QString MatchText(const QString &Text)
{
    const std::array<char16_t, TableEnd> &Plain = PlainLetters();
    QString Result;
    Result.reserve(Text.size());
    // A blank that has been seen but not yet written. It is written only when another character
    // follows, which drops blanks at the end and merges runs into one: "  Żółta   Łódź " becomes
    // "zolta lodz".
    bool Blank = false;
    const auto Append = [&](QChar C) {
        if (C.isSpace()) {
            // Stays false while nothing has been written, so blanks at the start vanish.
            Blank = !Result.isEmpty();
            return;
        }
        if (Blank)
            Result.append(u' ');
        Blank = false;
        Result.append(C);
    };
    for (const QChar C : Text) {
        if (C.unicode() < TableEnd) {
            Append(QChar(Plain[C.unicode()]));
            continue;
        }
        // Characters beyond the table are decomposed one by one, and here every character that
        // isn't a mark is kept, not just the first.
        for (const QChar D : QString(C).normalized(QString::NormalizationForm_D))
            if (D.category() != QChar::Mark_NonSpacing)
                Append(D.toLower());
    }
    return Result;
}

int LengthTextToMs(const QString &Text)
{
    const QString T = Text.trimmed();
    if (T.isEmpty())
        return -1;
    const QStringList Parts = T.split(u':');
    if (Parts.size() > 3)
        return -1;
    double Seconds = 0;
    for (qsizetype I = 0; I < Parts.size(); ++I) {
        const bool Last = I == Parts.size() - 1;
        bool Ok = false;
        const QString Part = Parts.at(I);
        // Signs are refused on the text itself, since "-0" would pass the test for a negative
        // value and "+5" would parse.
        if (Part.isEmpty() || Part.startsWith(u'-') || Part.startsWith(u'+'))
            return -1;
        // Only the last part may have a fraction, with a comma or a dot: "3:25,5" is 205500 ms.
        const double Value = Last ? QString(Part).replace(u',', u'.').toDouble(&Ok) : double(Part.toInt(&Ok));
        // The first part has no upper limit of 60, so "205" and "90:00" are fine, while "3:75" is
        // not.
        if (!Ok || Value < 0 || (I > 0 && Value >= 60))
            return -1;
        // Each further part moves the sum up by a factor of 60: "1:02:03" runs 1, 62, 3723.
        Seconds = Seconds * 60 + Value;
    }
    // The limit of one day also keeps the milliseconds within an int.
    if (Seconds > SecondsPerDay)
        return -1;
    return int(std::lround(Seconds * MsPerSecond));
}

TAsRunLog ParseAsRunLog(const QByteArray &Bytes, const QString &FileName)
{
    TAsRunLog Log;
    Log.FileName = FileName;
    const QString Text = DecodeText(Bytes, FileName);
    // The bytes decide the format, not the file name's extension. Trimming serves this test only,
    // and the parsers get the full text.
    if (Text.trimmed().startsWith(u'['))
        ParseJson(Text, Log);
    else
        ParseCsv(Text, Log);
    // A log returned from here holds at least one music row, so its FirstDay and LastDay have a
    // row to go by.
    if (std::none_of(Log.Rows.cbegin(), Log.Rows.cend(), [](const TAsRunRow &Row) { return Row.Music; }))
        throw EArError(u"Plik \"%1\" nie zawiera żadnej czytelnej pozycji muzycznej."_s.arg(FileName));
    return Log;
}

TAsRunLog ReadAsRunLog(const QString &FileName)
{
    QFile File(FileName);
    if (!File.open(QIODevice::ReadOnly))
        throw EArError(u"Nie można odczytać pliku \"%1\". (%2)"_s.arg(FileName, File.errorString()));
    return ParseAsRunLog(File.readAll(), FileName);
}
