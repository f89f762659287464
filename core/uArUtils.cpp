/*
 * Resolves the program folder and supplies the conversions between times, numbers and texts, plus
 * two process-wide registries, the wait counter and the source of characteristic options. Text
 * reading goes through SplitTimeText, which yields raw fields that TimeTextToMs sums and
 * TryTimeTextToDateTime range-checks; HMSToSeconds has its own rules. The output functions share
 * the padding and rounding helpers at the top. The registries sit in function-local statics, each
 * with its own mutex, and are filled from outside: until a handler or an option source is
 * installed, waits are merely counted and option lookups find nothing.
 */
#include "core/uArUtils.h"

#include "core/uAppHome.h"
#include "core/uArError.h"
#include "core/uTimeUnits.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>

#include <climits>
#include <cmath>

namespace {

// An empty value means that no folder was set, and AppFilePath then moves on to the environment.
QString &HomeOverride()
{
    static QString Home;
    return Home;
}

// A "%2d" field with its blank turned into "0": negative numbers keep their sign unpadded.
QString Pad2(qint64 N)
{
    return QString::number(N).rightJustified(2, u'0');
}

QString Pad3(qint64 N)
{
    return QString::number(N).rightJustified(3, u'0');
}

// a / b rounded to the nearest integer, halves to the even one (b > 0).
qint64 RoundDivHalfEven(qint64 A, qint64 B)
{
    // C++ division truncates toward zero, so a negative remainder is moved up into 0..B-1 and Q
    // becomes the floor. For -1500 / 1000, Q = -1 and R = -500 turn into -2 and 500.
    qint64 Q = A / B;
    qint64 R = A % B;
    if (R < 0) {
        --Q;
        R += B;
    }
    // On an exact half Q goes up only when odd: 2500 / 1000 stays 2, 3500 / 1000 becomes 4.
    // Testing against != 0 also catches negative odd values, whose remainder is -1.
    if (2 * R > B || (2 * R == B && (Q % 2 != 0)))
        ++Q;
    return Q;
}

int Saturate(qint64 Value)
{
    return int(qBound(qint64(INT_MIN), Value, qint64(INT_MAX)));
}

// A time field: blanks were already made "0"; anything but a whole number 0..65535 counts as 0,
// since the fields are 16-bit and a wrapped negative would be a huge time.
int TimeField(const QString &Text)
{
    bool Ok = false;
    const uint Value = Text.toUInt(&Ok);
    return (Ok && Value <= 65535) ? int(Value) : 0;
}

// Cuts Text at the first Sep: returns the part before it and leaves the rest in Text. Without
// Sep the part is empty and Text stays whole.
QString TakeBefore(QString &Text, QChar Sep)
{
    const qsizetype P = Text.indexOf(Sep);
    if (P < 0)
        return {};
    const QString Part = Text.left(P);
    Text.remove(0, P + 1);
    return Part;
}

// Unlike TimeField this accepts a minus sign, so callers can receive negative numbers.
qint64 IntOr(const QString &Text, qint64 Default)
{
    bool Ok = false;
    const qint64 Value = Text.trimmed().toLongLong(&Ok);
    return Ok ? Value : Default;
}

// Lock guards both Count and Handler, as the decision to notify depends on the two together.
struct TWaitState
{
    QMutex Lock;
    int Count = 0;
    TWaitCursorHandler Handler;
};

TWaitState &WaitState()
{
    static TWaitState State;
    return State;
}

// Lock covers the pointer, not the lists it points to.
struct TCharState
{
    QMutex Lock;
    std::shared_ptr<ICharOptionLists> Lists;
};

TCharState &CharState()
{
    static TCharState State;
    return State;
}

} // namespace

// ---- Program folder ---------------------------------------------------------------------

void SetAppHome(const QString &Dir)
{
    // Taken against the folder the program was started in, once: the database server runs in
    // the program folder and would read a relative path against that folder instead.
    HomeOverride() = Dir.isEmpty() ? Dir : QDir(Dir).absolutePath();
}

QString DefaultAppHome(const QString &ExeDir, const QString &DataHome)
{
    // Both conditions must hold: a folder that merely happens to be called "bin", without the
    // sibling share folder, still counts as the program's own.
    const QDir Exe(ExeDir);
    if (Exe.dirName() != QStringLiteral("bin") ||
        !QFileInfo::exists(Exe.filePath(QStringLiteral("../share/rotaplanner"))))
        return ExeDir;
    return QDir::cleanPath(DataHome + QStringLiteral("/Rotaplanner"));
}

namespace {

// The folder of an installed program is made on its first use; the database server creates
// only its own folder inside it.
QString InstalledOrOwnFolder()
{
    const QString ExeDir = QCoreApplication::applicationDirPath();
    // Leaving before the static below is initialised matters: with no application object the path
    // is empty, and that empty result would otherwise be kept for the rest of the run.
    if (ExeDir.isEmpty())
        return ExeDir;
    // Computed once per process, so the folder is created at most once and later changes to
    // XDG_DATA_HOME have no effect.
    static const QString Folder = [&ExeDir] {
        QString DataHome = qEnvironmentVariable("XDG_DATA_HOME");
        if (DataHome.isEmpty())
            DataHome = QDir::homePath() + QStringLiteral("/.local/share");
        const QString Home = DefaultAppHome(ExeDir, DataHome);
        if (Home != ExeDir)
            QDir().mkpath(Home);
        return Home;
    }();
    return Folder;
}

} // namespace

bool AppFolderKnown()
{
    // Tests the same three sources that AppFilePath tries; a new source there has to be added here
    // too.
    return !HomeOverride().isEmpty() || !qEnvironmentVariableIsEmpty("ROTAPLANNER_HOME") ||
        QCoreApplication::instance() != nullptr;
}

QString AppFilePath(const QString &Name)
{
    // Precedence is SetAppHome, then ROTAPLANNER_HOME, then the default folder. The result has
    // forward slashes and exactly one is added when the base lacks it, so an empty Name gives the
    // folder with a trailing slash.
    QString Base = HomeOverride();
    if (Base.isEmpty()) {
        Base = qEnvironmentVariable("ROTAPLANNER_HOME");
        if (!Base.isEmpty())
            Base = QDir(Base).absolutePath();
    }
    if (Base.isEmpty())
        Base = InstalledOrOwnFolder();
    Base = QDir::fromNativeSeparators(Base);
    if (!Base.endsWith(u'/'))
        Base += u'/';
    return Base + Name;
}

// ---- Duration and time texts ------------------------------------------------------------

QString DateTimeToHMS(TDateTime Value)
{
    // Converting NaN or infinity to an integer is undefined, so such values are shown as zero
    // time.
    if (!std::isfinite(Value))
        Value = 0;
    const qint64 Days = qint64(std::trunc(Value));
    const int Ms = TimeOfDayMs(Value);
    // Whole days are folded into the hours: 1.5 gives 24 + 12 and the text "36:00:00".
    const qint64 Hours = Days * 24 + Ms / MsPerHour;
    return Pad2(Hours) + u':' + Pad2(Ms / MsPerMinute % 60) + u':' + Pad2(Ms / MsPerSecond % 60);
}

QString SecondsToHMS(int Seconds)
{
    // Without the sign in front every field would carry its own minus ("00:-1:-5").
    if (Seconds < 0)
        return u'-' + SecondsToHMS(-qint64(Seconds) > INT_MAX ? INT_MAX : -Seconds);
    return Pad2(Seconds / SecondsPerHour) + u':' + Pad2(Seconds % SecondsPerHour / 60) + u':' + Pad2(Seconds % 60);
}

QString MsToHHMM(int Ms)
{
    if (Ms <= 0)
        return QStringLiteral("00:00");
    // Truncates rather than rounds, so 59999 ms is still "00:00". Hours run on past 24.
    return TwoDigits(Ms / MsPerHour) + u':' + TwoDigits(Ms / MsPerMinute % 60);
}

QString MsToMMSS(int Ms)
{
    // Rounding comes before the split into fields, so 59500 ms carries over to "01:00" instead of
    // showing 60 seconds.
    const qint64 Seconds = RoundDivHalfEven(Ms, 1000);
    if (Seconds < 0)
        return QStringLiteral("00:00");
    return Pad2(Seconds / 60) + u':' + Pad2(Seconds % 60);
}

QString MsToMMSSmmm(int Ms)
{
    if (Ms < 0)
        return QStringLiteral("00:00:000");
    // Minutes are not wrapped at 60, as there is no hour field: 3723004 ms gives "62:03.004".
    return TwoDigits(Ms / MsPerMinute) + u':' + Pad2(Ms / MsPerSecond % 60) + u'.' + Pad3(Ms % 1000);
}

QString MsToHHMMSSmmm(int Ms)
{
    if (Ms < 0)
        return QStringLiteral("00:00:00:000");
    return TwoDigits(Ms / MsPerHour) + u':' + Pad2(Ms / MsPerMinute % 60) + u':' + Pad2(Ms / MsPerSecond % 60) + u'.' +
        Pad3(Ms % 1000);
}

QString HourRangeText(int FirstHour, int LastHour)
{
    return Pad2(FirstHour) + QStringLiteral(":00 - ") + Pad2(LastHour) + QStringLiteral(":00");
}

QString DayRangeText(int FirstDay, int LastDay)
{
    // A year that is not a leap year, so that day numbers map onto 365 days.
    const QDate NewYear(2001, 1, 1);
    // The locale is fixed to Polish so that the month names do not follow the system settings.
    const QLocale Polish(QLocale::Polish, QLocale::Poland);
    auto DayText = [&](int Day) {
        // Day 1 adds nothing to 1 January, and day 60 lands on 1 March (31 + 28 + 1).
        const QDate D = NewYear.addDays(Day - 1);
        return Pad2(D.day()) + u' ' + Polish.standaloneMonthName(D.month(), QLocale::LongFormat);
    };
    return DayText(FirstDay) + QStringLiteral(" - ") + DayText(LastDay);
}

QString FormatTimeTemplate(const QString &Template, int Ms)
{
    QString Result = Template;
    // The inserted texts contain no "$", so a later replacement cannot hit the result of an
    // earlier one. Case is ignored, which makes "$m" minutes as well.
    Result.replace(QStringLiteral("$H"), TwoDigits(Ms / MsPerHour), Qt::CaseInsensitive);
    Result.replace(QStringLiteral("$M"), TwoDigits(Ms / MsPerMinute % 60), Qt::CaseInsensitive);
    Result.replace(QStringLiteral("$S"), TwoDigits(Ms / MsPerSecond % 60), Qt::CaseInsensitive);
    return Result;
}

// ---- Reading time texts -----------------------------------------------------------------

TTimeFields SplitTimeText(const QString &Text)
{
    TTimeFields F;
    QString Rest = Text;
    // Blank-padded fields such as " 5:03" become readable numbers this way.
    Rest.replace(u' ', u'0');
    // Exactly one colon means minutes and seconds. With no colon both TakeBefore calls return an
    // empty part, so "75" ends up whole in the seconds.
    if (CountChar(u':', Rest) != 1)
        F.Hours = TimeField(TakeBefore(Rest, u':'));
    F.Minutes = TimeField(TakeBefore(Rest, u':'));
    const qsizetype Dot = Rest.indexOf(u'.');
    if (Dot >= 0) {
        // Seconds are capped at 59 only when a fraction follows; "90" stays 90, while "90.5" gives
        // 59 s. The digits after the dot are a plain count of milliseconds, so ".5" is 5 ms.
        F.Seconds = qMin(59, TimeField(Rest.left(Dot)));
        F.Ms = TimeField(Rest.mid(Dot + 1));
    } else {
        F.Seconds = TimeField(Rest);
    }
    return F;
}

int TimeTextToMs(const QString &Text)
{
    const TTimeFields F = SplitTimeText(Text);
    // The sum is built in 64 bits because 65535 hours alone is far beyond an int of milliseconds.
    return Saturate(qint64(F.Hours) * MsPerHour + qint64(F.Minutes) * MsPerMinute + qint64(F.Seconds) * MsPerSecond +
                    F.Ms);
}

bool TryTimeTextToDateTime(const QString &Text, TDateTime &Value)
{
    const TTimeFields F = SplitTimeText(Text);
    // Value is left untouched on failure. Past this check the largest sum is 86399999 ms, which
    // fits an int.
    if (F.Hours > 23 || F.Minutes > 59 || F.Seconds > 59 || F.Ms > 999)
        return false;
    const int Ms = F.Hours * MsPerHour + F.Minutes * MsPerMinute + F.Seconds * MsPerSecond + F.Ms;
    Value = Ms / double(MsPerDay);
    return true;
}

TDateTime TimeTextToDateTime(const QString &Text)
{
    TDateTime Value = 0;
    if (!TryTimeTextToDateTime(Text, Value))
        throw EArError(QStringLiteral("Niepoprawny czas: \"%1\"").arg(Text));
    return Value;
}

int HMSToSeconds(const QString &Text)
{
    QString Rest = Text;
    Rest.replace(u' ', u'0');
    qint64 Hours = 0, Minutes = 0, Seconds = 0;
    // Reads a single colon differently from SplitTimeText: "1:30" is 1 hour and 30 seconds here,
    // 3630 s, but 1 minute and 30 seconds there. Without a colon the whole text is seconds, capped
    // at 59.
    if (Rest.contains(u':')) {
        Hours = IntOr(TakeBefore(Rest, u':'), 0);
        if (Rest.contains(u':'))
            Minutes = qMin<qint64>(59, IntOr(TakeBefore(Rest, u':'), 0));
    }
    if (!Rest.isEmpty())
        Seconds = qMin<qint64>(59, IntOr(Rest, 0));
    // Hours could be any size; clamping keeps the product from overflowing.
    Hours = qBound(qint64(-INT_MAX / SecondsPerHour), Hours, qint64(INT_MAX / SecondsPerHour));
    // Clamped hours can still pass the int range once the rest is added: 596523 h is 2147482800 s,
    // and 59:59 more exceeds INT_MAX, hence Saturate.
    return Saturate(Hours * SecondsPerHour + Minutes * 60 + Seconds);
}

// ---- Conversions ------------------------------------------------------------------------

qint64 DateTimeToSeconds(TDateTime Value)
{
    if (!std::isfinite(Value))
        return 0;
    // Milliseconds are dropped, not rounded: 1.5 gives 86400 + 43200 = 129600.
    return qint64(std::trunc(Value)) * SecondsPerDay + TimeOfDayMs(Value) / MsPerSecond;
}

TDateTime SecondsToDateTime(qint64 Seconds)
{
    return double(Seconds) / SecondsPerDay;
}

int MsToHourOfDay(int Ms)
{
    // 25 hours in ms gives 1. The remainder keeps the sign of Ms, so -1 hour is lifted to 23.
    const int Hour = Ms / MsPerHour % 24;
    return Hour < 0 ? Hour + 24 : Hour;
}

int MsToMinutes(int Ms)
{
    // 90000 ms is 1.5 minutes and gives 2; 150000 ms is 2.5 and also gives 2. SecondsToMinutes
    // truncates instead.
    return int(RoundDivHalfEven(Ms, MsPerMinute));
}

int SecondsToMinutes(int Seconds)
{
    return Seconds / 60;
}

int PackSmallInts(int High, int Low)
{
    // Shifting as unsigned avoids signed overflow. Only the low 16 bits of High survive, so values
    // outside -32768..32767 do not come back from UnpackSmallInts.
    return int((quint32(High) << 16) | (quint32(Low) & 0xFFFFu));
}

void UnpackSmallInts(int Value, int &High, int &Low)
{
    High = Value >> 16;
    Low = Value & 0xFFFF;
}

// ---- Text helpers -----------------------------------------------------------------------

QString TwoDigits(int N)
{
    // Pads behind the sign, "-05", where Pad2 alone would give "-5". Widening first lets INT_MIN
    // be negated.
    if (N < 0)
        return u'-' + Pad2(-qint64(N));
    return Pad2(N);
}

QString QuoteItems(const QString &Text)
{
    // Empty items are kept, so "a,,b" yields three quoted items and an empty text yields one empty
    // pair of quotes.
    QStringList Items = Text.split(u',');
    for (QString &Item : Items)
        Item = u'"' + Item.trimmed() + u'"';
    return Items.join(u',');
}

QString RemoveQuotes(const QString &Text)
{
    QString Result = Text;
    return Result.remove(u'"');
}

QString FileTitle(const QString &Path)
{
    // Either separator is accepted, whatever the platform. Without one, Sep is -1 and the whole
    // text is taken as the name.
    const qsizetype Sep = qMax(Path.lastIndexOf(u'/'), Path.lastIndexOf(u'\\'));
    return TextBeforeDot(Path.mid(Sep + 1));
}

QString TextBeforeDot(const QString &Text)
{
    const qsizetype Dot = Text.indexOf(u'.');
    return Dot < 0 ? Text : Text.left(Dot);
}

int CountChar(QChar C, const QString &Text)
{
    return int(Text.count(C));
}

bool TextToBool(const QString &Text, bool Default)
{
    const QString T = Text.trimmed();
    if (T == u"1" || T.compare(u"true", Qt::CaseInsensitive) == 0)
        return true;
    if (T == u"0" || T.compare(u"false", Qt::CaseInsensitive) == 0)
        return false;
    return Default;
}

QString BoolToText(bool Value)
{
    return Value ? QStringLiteral("1") : QStringLiteral("0");
}

// ---- Wait cursor ------------------------------------------------------------------------

void SetWaitCursorHandler(TWaitCursorHandler Handler)
{
    TWaitState &S = WaitState();
    QMutexLocker Guard(&S.Lock);
    // A handler installed during a wait is not told of it; its first call comes with the next
    // change between 0 and 1.
    S.Handler = std::move(Handler);
}

void BeginWait()
{
    TWaitState &S = WaitState();
    TWaitCursorHandler Handler;
    {
        // The handler is copied under the lock but called after it is released. The mutex is not
        // recursive, so a handler that itself calls BeginWait or WaitCount would otherwise
        // deadlock.
        QMutexLocker Guard(&S.Lock);
        if (S.Count++ == 0)
            Handler = S.Handler;
    }
    if (Handler)
        Handler(true);
}

void EndWait()
{
    TWaitState &S = WaitState();
    TWaitCursorHandler Handler;
    {
        QMutexLocker Guard(&S.Lock);
        // An unmatched EndWait is ignored. A negative count would keep the next BeginWait from
        // seeing 0 and notifying the handler.
        if (S.Count == 0)
            return;
        if (--S.Count == 0)
            Handler = S.Handler;
    }
    if (Handler)
        Handler(false);
}

int WaitCount()
{
    TWaitState &S = WaitState();
    QMutexLocker Guard(&S.Lock);
    return S.Count;
}

// ---- Characteristic lookups -------------------------------------------------------------

std::optional<TCharKind> CharKindFromNumber(int Number)
{
    // The range is checked before the cast, since stored numbers come from files and may match no
    // kind.
    if (Number < 0 || Number >= CharKindCount)
        return std::nullopt;
    return TCharKind(Number);
}

QString CharKindKey(TCharKind Kind)
{
    switch (Kind) {
    case TCharKind::Type: return QStringLiteral("Typ");
    case TCharKind::Atmosphere: return QStringLiteral("Nastrój");
    case TCharKind::Tempo: return QStringLiteral("Tempo");
    case TCharKind::Vocal: return QStringLiteral("Wokal");
    case TCharKind::Language: return QStringLiteral("Język");
    case TCharKind::Years: return QStringLiteral("Lata");
    }
    return {};
}

QString CharKindName(TCharKind Kind)
{
    return CharKindKey(Kind);
}

void SetCharOptionLists(std::shared_ptr<ICharOptionLists> Lists)
{
    TCharState &S = CharState();
    QMutexLocker Guard(&S.Lock);
    // Callers that already fetched the previous source keep it alive through their shared pointer
    // until they finish.
    S.Lists = std::move(Lists);
}

std::shared_ptr<ICharOptionLists> CharOptionLists()
{
    TCharState &S = CharState();
    QMutexLocker Guard(&S.Lock);
    return S.Lists;
}

int CharOptionIndex(TCharKind Kind, int Id)
{
    const auto Lists = CharOptionLists();
    if (!Lists || !Lists->HasKind(Kind))
        return -1;
    // The first match wins if an id occurs twice.
    for (int I = 0, N = Lists->OptionCount(Kind); I < N; ++I)
        if (Lists->OptionId(Kind, I) == Id)
            return I;
    return -1;
}

QString CharOptionName(TCharKind Kind, int Id)
{
    const int Index = CharOptionIndex(Kind, Id);
    if (Index < 0)
        return {};
    // CharOptionIndex used its own copy of the pointer, so the source is fetched and tested for
    // null again.
    const auto Lists = CharOptionLists();
    return Lists ? Lists->OptionName(Kind, Index) : QString();
}

QString CharOptionNameOrEmpty(TCharKind Kind, int Id)
{
    return Id == -1 ? QString() : CharOptionName(Kind, Id);
}

int CharOptionId(TCharKind Kind, const QString &Name)
{
    const auto Lists = CharOptionLists();
    if (!Lists || !Lists->HasKind(Kind))
        return -1;
    for (int I = 0, N = Lists->OptionCount(Kind); I < N; ++I)
        if (Lists->OptionName(Kind, I).compare(Name, Qt::CaseInsensitive) == 0)
            return Lists->OptionId(Kind, I);
    return -1;
}

int AddCharOption(TCharKind Kind, const QString &Name)
{
    const auto Lists = CharOptionLists();
    if (!Lists || !Lists->HasKind(Kind))
        return -1;
    // The id follows the stored last id, not the ids present in the list: after 7 comes 8. Storing
    // it back keeps the next call from handing out the same id. Name is not checked for
    // duplicates.
    const int Id = Lists->GetLastId(Kind) + 1;
    Lists->AppendOption(Kind, Id, Name);
    Lists->SetLastId(Kind, Id);
    return Id;
}

bool ParseYearRange(const QString &Text, int &From, int &To)
{
    auto Year = [](const QString &Part) {
        bool Ok = false;
        const int Value = Part.trimmed().toInt(&Ok);
        return Ok ? Value : 2000;
    };
    // Splits at the first dash. An open end such as "1980 -" gives 1980 and 2000 with true, and
    // the two years are not put in order.
    const qsizetype Dash = Text.indexOf(u'-');
    if (Dash < 0) {
        From = Year(Text);
        To = -1;
        return false;
    }
    From = Year(Text.left(Dash));
    To = Year(Text.mid(Dash + 1));
    return true;
}
