#pragma once

#include "core/uTDateTime.h"
#include "rules/uArRestrictions.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <memory>
#include <set>
#include <vector>

class TTagNode;

// A pair of whole hours (0..24) or of day numbers of a common year (1 = 1 January).
struct TArSmallRange
{
    int Start = 0;
    int Stop = 0;
    friend bool operator==(const TArSmallRange &, const TArSmallRange &) = default;
};

// One time restriction: hours of the day, days of the year and week days in which a song that
// carries it may not be played.
class TArTimeRange
{
public:
    int Id = -1;
    QString Name;

    // Reads the range element of blokady.xml (id, name, hours, dates, days below it). Hours
    // outside 0..24, day numbers outside 1..366 and week days outside 1..7 are clamped or
    // skipped and noted in State.
    void LoadFromNode(const TTagNode *Node, TRuleFileState *State = nullptr);

    int HourRangeCount() const { return int(FHours.size()); }
    TArSmallRange HourRange(int Index) const { return FHours.at(Index); }
    void AddHourRange(int Start, int Stop) { FHours.push_back({Start, Stop}); }
    void ClearHourRanges() { FHours.clear(); }

    // Day numbers count in a common year, as the editor converts day and month.
    int DateRangeCount() const { return int(FDates.size()); }
    TArSmallRange DateRange(int Index) const { return FDates.at(Index); }
    void AddDateRange(int Start, int Stop) { FDates.push_back({Start, Stop}); }
    void ClearDateRanges() { FDates.clear(); }

    // Week days 1 = Sunday ... 7 = Saturday; other numbers are ignored.
    bool IsDayForbidden(int WeekDay) const { return FDays.count(WeekDay) > 0; }
    void SetDayForbidden(int WeekDay, bool Forbidden);
    const std::set<int> &ForbiddenDays() const { return FDays; }

    // True when the restriction does not block a song at MinuteOfDay of Date. Both ends of an
    // hour range block (6-9 blocks 06:00 to 09:00 inclusive). Date ranges hold days of a common
    // year and compare by month and day, so a range blocks the same calendar days in a leap year;
    // 29 February counts as 28 February.
    bool IsFree(int MinuteOfDay, const QDate &Date) const;
    bool IsFree(int MinuteOfDay, TDateTime Date) const { return IsFree(MinuteOfDay, DecodeDate(Date)); }

    // The range element with its hours, dates and days, indented by Indent blanks.
    void AppendLines(QStringList &Lines, int Indent) const;

private:
    std::vector<TArSmallRange> FHours;
    std::vector<TArSmallRange> FDates;
    std::set<int> FDays;
};

// The time restrictions of blokady.xml, kept in the order of the decimal text of their ids
// ("10" before "2"), which is also the order of the file. Also holds the first day of the
// schedule. Used on the main thread only.
class TArTimeRanges
{
public:
    TArTimeRanges();

    // Replaces the content with blokady.xml of the program folder; a missing file leaves the
    // list empty and is reported as a warning.
    void Load();
    // Writes blokady.xml; the modified flag stays set when the write fails.
    TSaveResult Save();
    // At exit the file is written only when modified, or when it gave no first day (then the
    // schedule started at the load, which the next start must find): rewriting an unchanged
    // file would turn a load that had to skip something into a loss.
    TSaveResult Shutdown() { return FModified || (!FFirstRead && !FUnreadable) ? Save() : TSaveResult(); }

    // Gives a range with id -1 the id lastId + 1 and replaces a range of the same id.
    int Add(std::unique_ptr<TArTimeRange> Range);
    void RemoveById(int Id);
    void Delete(int Index);
    void Clear();

    int Count() const { return int(FRanges.size()); }
    TArTimeRange *RangeAt(int Index) const { return FRanges.at(Index).get(); }
    TArTimeRange *FindById(int Id) const;
    int IndexOfId(int Id) const;

    int LastId() const { return FLastId; }
    TDateTime First() const { return FFirst; }
    // Resetting the statistics moves the first day; it must survive a crash, so it is saved
    // at once. A failed save leaves the list modified, so the exit tries again.
    TSaveResult SetFirst(TDateTime Moment);

    bool Modified() const { return FModified; }
    void MarkModified() { FModified = true; }

    QStringList FileLines() const;
    static QString FileName();

private:
    void ReadRoot(const TTagNode *Root);

    std::vector<std::unique_ptr<TArTimeRange>> FRanges;
    int FLastId = 0;
    TDateTime FFirst = 0;
    bool FFirstRead = false; // the file holds FFirst
    // The file is there but could not be read: only an edit of the user's writes over it, not
    // the start date a missing file gets at exit.
    bool FUnreadable = false;
    bool FModified = false;
    TRuleFileState FFileState;
};

// "first" is written with the decimal comma of the program's locale and read with either a
// comma or a point; false when Text holds no number.
QString FirstDateToText(TDateTime Value);
bool TextToFirstDate(const QString &Text, TDateTime &Value);

extern std::unique_ptr<TArTimeRanges> ArTimeRanges;
