#pragma once

#include "core/uTDateTime.h"

#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <optional>

// The program folder: the executable's folder unless SetAppHome (from --home DIR) or the
// environment variable ROTAPLANNER_HOME names another. AppFilePath(Name) is that folder
// followed by Name; every relative file and folder of the program is resolved with it.
QString AppFilePath(const QString &Name = QString());
void SetAppHome(const QString &Dir);
// False only before the application object exists (or after it is gone) when neither
// SetAppHome nor ROTAPLANNER_HOME names the folder.
bool AppFolderKnown();

// ---- Duration and time texts ------------------------------------------------------------
// Fixed forms that file formats and displays depend on; every width-2 field is zero-padded.

QString DateTimeToHMS(TDateTime Value);             // "hh:mm:ss", hours = days * 24 + hour
QString SecondsToHMS(int Seconds);                  // "hh:mm:ss"
QString MsToHHMM(int Ms);                           // "hh:mm", "00:00" when Ms <= 0
QString MsToMMSS(int Ms);                           // "mm:ss" of whole seconds, halves to even
QString MsToMMSSmmm(int Ms);                        // "mm:ss.zzz"
QString MsToHHMMSSmmm(int Ms);                      // "hh:mm:ss.zzz"
QString HourRangeText(int FirstHour, int LastHour); // "hh:00 - hh:00"
// Days of the year (1 = 1 January) in a year of 365 days: "dd <long month> - dd <long month>".
QString DayRangeText(int FirstDay, int LastDay);
// Replaces "$H", "$M", "$S" (any case) by the two-digit hours, minutes and seconds of Ms.
QString FormatTimeTemplate(const QString &Template, int Ms);

// ---- Reading time texts -----------------------------------------------------------------

struct TTimeFields
{
    int Hours = 0;
    int Minutes = 0;
    int Seconds = 0;
    int Ms = 0;
};

// "h:m:s.z", "h:m:s", "m:s.z" or "m:s"; missing or unreadable fields are 0.
TTimeFields SplitTimeText(const QString &Text);
// Sum of SplitTimeText in milliseconds, saturated to the int range.
int TimeTextToMs(const QString &Text);
// Time of day of Text; false when a field is out of its clock range.
bool TryTimeTextToDateTime(const QString &Text, TDateTime &Value);
// As TryTimeTextToDateTime, raising EArError for a text that is no time of day.
TDateTime TimeTextToDateTime(const QString &Text);
// "h:m:s" in seconds; a text with a single ":" is hours and seconds.
int HMSToSeconds(const QString &Text);

// ---- Conversions ------------------------------------------------------------------------

qint64 DateTimeToSeconds(TDateTime Value); // whole days * 86400 + seconds of the day
TDateTime SecondsToDateTime(qint64 Seconds);
int MsToHourOfDay(int Ms); // 0..23, wraps after 24 hours
int MsToMinutes(int Ms);   // rounded, halves to even
int SecondsToMinutes(int Seconds);
// High in the upper 16 bits, the low 16 bits of Low below it. UnpackSmallInts gives High back
// with its sign and Low as 0..65535.
int PackSmallInts(int High, int Low);
void UnpackSmallInts(int Value, int &High, int &Low);

// ---- Text helpers -----------------------------------------------------------------------

QString TwoDigits(int N);
QString QuoteItems(const QString &Text); // a, b -> "a","b"
QString RemoveQuotes(const QString &Text);
QString FileTitle(const QString &Path); // file name without folder, cut before first "."
QString TextBeforeDot(const QString &Text);
int CountChar(QChar C, const QString &Text);
bool TextToBool(const QString &Text, bool Default); // "1"/"true" and "0"/"false", any case
QString BoolToText(bool Value);                     // "1" or "0"

// ---- Wait cursor ------------------------------------------------------------------------
// A nesting counter. Core shows no cursor itself: the window layer installs a handler that is
// told Busy=true on the first BeginWait and Busy=false when the count falls back to 0.
using TWaitCursorHandler = std::function<void(bool Busy)>;
void SetWaitCursorHandler(TWaitCursorHandler Handler);
void BeginWait();
void EndWait();
int WaitCount();

// Keeps the wait cursor for the lifetime of a scope, so an exception cannot leave it on.
class TWaitCursor
{
public:
    TWaitCursor() { BeginWait(); }
    ~TWaitCursor() { EndWait(); }
    TWaitCursor(const TWaitCursor &) = delete;
    TWaitCursor &operator=(const TWaitCursor &) = delete;
};

// ---- Characteristic lookups -------------------------------------------------------------
// The six characteristics of a song. Files, clock conditions and song records store the
// number; it is turned into a kind where it is read.
enum class TCharKind : quint8 {
    Type,       // "Typ"
    Atmosphere, // "Nastrój"
    Tempo,      // "Tempo": song tempo and the tempi of intro and ending share its options
    Vocal,      // "Wokal"
    Language,   // "Język"
    Years       // "Lata": options are year ranges matched against the song's year
};
constexpr int CharKindCount = 6;
inline constexpr std::array<TCharKind, CharKindCount> AllCharKinds = {
    TCharKind::Type, TCharKind::Atmosphere, TCharKind::Tempo, TCharKind::Vocal, TCharKind::Language, TCharKind::Years};
constexpr int CharKindNumber(TCharKind Kind)
{
    return int(Kind);
}
std::optional<TCharKind> CharKindFromNumber(int Number); // nothing outside 0..5

QString CharKindName(TCharKind Kind);
QString CharKindKey(TCharKind Kind);

// The option lists live with the rules (ArOptions), which core cannot see; the rules module
// installs itself here at start-up. Without a source every lookup finds nothing.
class ICharOptionLists
{
public:
    virtual ~ICharOptionLists() = default;
    virtual bool HasKind(TCharKind Kind) const = 0;
    virtual int OptionCount(TCharKind Kind) const = 0;
    virtual int OptionId(TCharKind Kind, int Index) const = 0;
    virtual QString OptionName(TCharKind Kind, int Index) const = 0;
    virtual void AppendOption(TCharKind Kind, int Id, const QString &Name) = 0;
    virtual int GetLastId(TCharKind Kind) const = 0;
    virtual void SetLastId(TCharKind Kind, int Id) = 0;
};
void SetCharOptionLists(std::shared_ptr<ICharOptionLists> Lists);
std::shared_ptr<ICharOptionLists> CharOptionLists();

QString CharOptionName(TCharKind Kind, int Id);         // empty when absent
QString CharOptionNameOrEmpty(TCharKind Kind, int Id);  // empty for -1 without looking
int CharOptionId(TCharKind Kind, const QString &Name);  // case-insensitive, -1 when absent
int CharOptionIndex(TCharKind Kind, int Id);            // -1 when absent
int AddCharOption(TCharKind Kind, const QString &Name); // new id, -1 when the kind has no list

// "1980 - 1989" -> 1980, 1989, true; "1985" -> 1985, -1, false; unreadable years are 2000.
bool ParseYearRange(const QString &Text, int &From, int &To);

// ---- Day files --------------------------------------------------------------------------
// One file per day, named by the date as eight digits, in a folder per kind below "Plan".

enum class TDayFileKind : quint8 { History = 1, Current, Plan };

QString DateToFileName(const QString &Ext, TDateTime Date); // "20201221.plh"; no dot without Ext
TDateTime FileNameToDate(const QString &Name);              // 0 when the name is no date
// AppFilePath(Folder + "/" + DateToFileName(Ext, Date)), creating the folder when missing.
QString DatedFileName(const QString &Folder, const QString &Ext, TDateTime Date);
QString DayFolderName(TDayFileKind Kind);                       // "Plan/Historia" ...; empty otherwise
QString DayFileExt(TDayFileKind Kind);                          // "plh" ...; empty otherwise
QString DayFileName(TDayFileKind Kind, TDateTime Date);         // empty for unknown kinds
QString ExistingDayFileName(TDayFileKind Kind, TDateTime Date); // empty when the file is missing
void ListDayFiles(QStringList &List, TDayFileKind Kind);        // file names, file-system order
void DeleteDayFile(TDayFileKind Kind, TDateTime Date);
// After a day is accepted: its current and plan files and the fixed-list positions of the
// day before go.
void DeleteWorkDayFiles(TDateTime Date);
