/*
 * Keeps the time restrictions that block songs by hour, date and week day, and moves them between
 * memory and XML. Load empties the list and hands the root element to ReadRoot, which builds one
 * TArTimeRange per range element and passes it to Add; Add settles its id and its place. Save goes
 * the other way, joining in FileLines what AppendLines of each range writes. Notes about bad
 * values gather in FFileState, which is passed to both the load and the save. IsFree answers from
 * a single range and does not need the list.
 */
#include "rules/uArTimeRanges.h"

#include "core/uArUtils.h"
#include "rules/HTMLParser.h"
#include "rules/uArRestrictions.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

std::unique_ptr<TArTimeRanges> ArTimeRanges;

namespace {

const QString RootTag = QStringLiteral("ranges");

// Reads at most the declared count of Item elements: hand-edited files often keep stale items
// after the count was lowered, and the count is what the editor meant.
void ReadSmallRanges(const TTagNode *Parent, const QString &Tag, int Min, int Max, std::vector<TArSmallRange> &Ranges,
                     TRuleFileState &State)
{
    Ranges.clear();
    const TTagNode *Section = FindChildTag(Parent, Tag);
    if (!Section)
        return;
    // A missing count reads as 0, so such a section gives no ranges even when it holds items.
    const int Declared = Section->AttrInt(QStringLiteral("count"), 0);
    if (Declared <= 0)
        return;
    const TTagNodeList Items = FindTags(Section, QStringLiteral("Item"));
    if (Declared > Items.size())
        State.Note(QStringLiteral("<%1 count=\"%2\"> ma %3 elementów").arg(Tag).arg(Declared).arg(Items.size()));
    // With count 2 and three items the first two are read; with count 5 and three items all three
    // are, after the note above.
    const int Count = std::min<int>(Declared, int(Items.size()));
    for (int I = 0; I < Count; ++I)
        Ranges.push_back({ReadBoundedInt(Items[I], QStringLiteral("start"), 0, Min, Max, State),
                          ReadBoundedInt(Items[I], QStringLiteral("stop"), 0, Min, Max, State)});
}

void AppendSmallRanges(QStringList &Lines, int Indent, const QString &Tag, const std::vector<TArSmallRange> &Ranges)
{
    Lines << QStringLiteral("%1<%2 count=\"%3\">").arg(IndentText(Indent), Tag).arg(Ranges.size());
    for (const TArSmallRange &R : Ranges)
        Lines << QStringLiteral("%1<Item start=\"%2\" stop=\"%3\"/>")
                     .arg(IndentText(Indent + 1))
                     .arg(R.Start)
                     .arg(R.Stop);
    Lines << QStringLiteral("%1</%2>").arg(IndentText(Indent), Tag);
}

// Month and day of a day number of a common year, as month * 100 + day, so that every year
// compares the same calendar days. Numbers outside the year stay outside it.
int MonthDayKey(int CommonYearDay)
{
    constexpr int DaysInCommonYear = 365;
    // Day 0 gives 100, just below the 101 of 1 January, and day 366 gives 1232, just above the
    // 1231 of 31 December, so neither equals the key of a real day.
    if (CommonYearDay < 1)
        return 100 + CommonYearDay;
    if (CommonYearDay > DaysInCommonYear)
        return 1231 + CommonYearDay - DaysInCommonYear;
    // 2023 is a common year, so day 59 gives 228 and day 60 gives 301, with no 229 between them.
    const QDate Day = QDate(2023, 1, 1).addDays(CommonYearDay - 1);
    return Day.month() * 100 + Day.day();
}

// The editor offers only the days of a common year: a range that reaches 28 February reaches
// the end of February, so 29 February counts as the 28th.
bool DateInRange(const TArSmallRange &R, const QDate &Date)
{
    const int Key = Date.month() * 100 + std::min(Date.day(), Date.month() == 2 ? 28 : 31);
    // Both ends belong to the range. One whose start key is above its stop key holds no date, so a
    // period across New Year takes two ranges.
    return MonthDayKey(R.Start) <= Key && Key <= MonthDayKey(R.Stop);
}

// 1 = Sunday ... 7 = Saturday.
int WeekDayNumber(const QDate &Date)
{
    // Qt counts Monday as 1 and Sunday as 7: Sunday gives 7 % 7 + 1 = 1 and Saturday 6 % 7 + 1 =
    // 7.
    return Date.dayOfWeek() % 7 + 1;
}

bool KeyLess(int A, int B)
{
    return QString::number(A) < QString::number(B);
}

} // namespace

// ---- TArTimeRange -------------------------------------------------------------------------

void TArTimeRange::SetDayForbidden(int WeekDay, bool Forbidden)
{
    if (WeekDay < 1 || WeekDay > 7)
        return;
    if (Forbidden)
        FDays.insert(WeekDay);
    else
        FDays.erase(WeekDay);
}

void TArTimeRange::LoadFromNode(const TTagNode *Node, TRuleFileState *State)
{
    // Without a State the notes go to this local object and are dropped, so the code below needs
    // no null checks.
    TRuleFileState Unreported;
    TRuleFileState &Notes = State ? *State : Unreported;
    // A missing id becomes -1, which Add takes as a request for a new one.
    Id = Node->AttrInt(QStringLiteral("id"), -1);
    Name = Node->AttrText(QStringLiteral("name"));
    ReadSmallRanges(Node, QStringLiteral("hours"), 0, 24, FHours, Notes);
    // 0 is what a missing value reads as; it matches no day.
    ReadSmallRanges(Node, QStringLiteral("dates"), 0, 366, FDates, Notes);
    // SetDayForbidden only inserts here, so days from an earlier load would stay without this.
    FDays.clear();
    if (const TTagNode *Days = FindChildTag(Node, QStringLiteral("days"))) {
        for (const TTagNode *Item : FindTags(Days, QStringLiteral("Item"))) {
            const int Day = Item->AttrInt(QStringLiteral("id"), -1);
            if (Day < 1 || Day > 7)
                Notes.Note(QStringLiteral("dzień tygodnia %1 pominięty").arg(Item->Attr(QStringLiteral("id"))));
            // A day outside 1..7 needs no skip after the note, since SetDayForbidden ignores it.
            SetDayForbidden(Day, true);
        }
    }
}

// The date ranges, the hour ranges and the week days each block on their own; the result is true
// only when none of them does. With an invalid Date only the hours are checked.
bool TArTimeRange::IsFree(int MinuteOfDay, const QDate &Date) const
{
    if (Date.isValid()) {
        if (std::any_of(FDates.begin(), FDates.end(), [&Date](const auto &R) { return DateInRange(R, Date); }))
            return false;
    }
    if (std::any_of(FHours.begin(), FHours.end(), [MinuteOfDay](const auto &R) {
            // AddHourRange does not limit its values, so the product is taken in 64 bits. Hours 6
            // to 9 become minutes 360 to 540: 540 is blocked, 541 is free.
            return qint64(R.Start) * 60 <= MinuteOfDay && MinuteOfDay <= qint64(R.Stop) * 60;
        }))
        return false;
    return !(Date.isValid() && IsDayForbidden(WeekDayNumber(Date)));
}

void TArTimeRange::AppendLines(QStringList &Lines, int Indent) const
{
    // The name is filled in last, so a "%1" typed into it is not taken for a placeholder.
    Lines << QStringLiteral("%1<range id=\"%2\" name=\"%3\">").arg(IndentText(Indent)).arg(Id).arg(EscapeXmlText(Name));
    AppendSmallRanges(Lines, Indent + 1, QStringLiteral("hours"), FHours);
    AppendSmallRanges(Lines, Indent + 1, QStringLiteral("dates"), FDates);
    // The day items stand at the level of "days" itself; existing files look like that.
    const QString DaysIndent = IndentText(Indent + 1);
    Lines << DaysIndent + QStringLiteral("<days>");
    for (int Day : FDays)
        Lines << QStringLiteral("%1<Item id=\"%2\"/>").arg(DaysIndent).arg(Day);
    Lines << DaysIndent + QStringLiteral("</days>");
    Lines << QStringLiteral("%1</range>").arg(IndentText(Indent));
}

// ---- TArTimeRanges ------------------------------------------------------------------------

TArTimeRanges::TArTimeRanges() : FFirst(NowDateTime())
{}

QString TArTimeRanges::FileName()
{
    return QStringLiteral("blokady.xml");
}

void TArTimeRanges::Load()
{
    Clear();
    FLastId = 0;
    // Set before the read, so a file that is missing or has no usable first day leaves the moment
    // of the load as the start.
    FFirst = NowDateTime();
    FFirstRead = false;
    const bool Read = LoadRestrictionFile(
        FileName(), RootTag, [this](TTagNode *Root) { ReadRoot(Root); }, FFileState);
    // Shutdown tells the two failures apart by this flag: a missing file gets written at exit, an
    // unreadable one does not unless something was modified.
    FUnreadable = !Read && QFileInfo::exists(AppFilePath(FileName()));
    // Must follow the read, because Add marks the list as modified for each range it takes from
    // the file.
    FModified = false;
}

void TArTimeRanges::ReadRoot(const TTagNode *Root)
{
    // Has to come before the ranges: Add numbers a range without an id from FLastId and raises it
    // where an id is higher. With lastId 5 and a range of id 9 it ends at 9.
    FLastId = Root->AttrInt(QStringLiteral("lastId"), 0);
    TDateTime First = 0;
    FFirstRead = TextToFirstDate(Root->Attr(QStringLiteral("first")), First);
    if (FFirstRead)
        FFirst = First;
    else
        FFileState.Note(QStringLiteral("first=\"%1\" nie jest datą").arg(Root->Attr(QStringLiteral("first"))));
    for (const TTagNode *Node : FindTags(Root, QStringLiteral("range"))) {
        auto Range = std::make_unique<TArTimeRange>();
        Range->LoadFromNode(Node, &FFileState);
        // When two elements carry the same id, the later one replaces the earlier.
        Add(std::move(Range));
    }
}

QStringList TArTimeRanges::FileLines() const
{
    QStringList Lines;
    Lines << QStringLiteral("<%1 lastId=\"%2\" first=\"%3\">").arg(RootTag).arg(FLastId).arg(FirstDateToText(FFirst));
    for (const auto &Range : FRanges)
        Range->AppendLines(Lines, 1);
    Lines << QStringLiteral("</%1>").arg(RootTag);
    return Lines;
}

TSaveResult TArTimeRanges::Save()
{
    TSaveResult Result = SaveRestrictionFile(FileName(), FileLines(), FFileState);
    if (Result) {
        FModified = false;
        // The file now holds FFirst, so Shutdown has no reason left to write an unmodified list.
        FFirstRead = true;
    }
    return Result;
}

// Takes ownership of Range, which must not be null, and returns the id it ended up with. A range
// already held under that id is destroyed, so pointers to it become invalid.
int TArTimeRanges::Add(std::unique_ptr<TArTimeRange> Range)
{
    if (Range->Id == -1)
        Range->Id = FLastId + 1;
    // An id above lastId (a hand-edited file) must not be handed out again to a new range,
    // which would then replace this one.
    FLastId = std::max(FLastId, Range->Id);
    RemoveById(Range->Id);
    // Copied because Range is empty once it has been moved into the list.
    const int Id = Range->Id;
    // Searched only after the removal above, which would invalidate the position. The search
    // relies on the list being in KeyLess order, so changing the Id of a held range in place would
    // break it.
    auto Pos = std::upper_bound(FRanges.begin(), FRanges.end(), Id,
                                [](int Key, const auto &R) { return KeyLess(Key, R->Id); });
    FRanges.insert(Pos, std::move(Range));
    FModified = true;
    return Id;
}

void TArTimeRanges::RemoveById(int Id)
{
    const int Index = IndexOfId(Id);
    if (Index >= 0)
        Delete(Index);
}

void TArTimeRanges::Delete(int Index)
{
    if (Index < 0 || Index >= Count())
        return;
    FRanges.erase(FRanges.begin() + Index);
    FModified = true;
}

// FLastId stays as it is, so later ranges do not reuse old ids; Load resets it separately.
void TArTimeRanges::Clear()
{
    FRanges.clear();
}

int TArTimeRanges::IndexOfId(int Id) const
{
    for (int I = 0; I < Count(); ++I)
        if (FRanges[I]->Id == Id)
            return I;
    return -1;
}

TArTimeRange *TArTimeRanges::FindById(int Id) const
{
    const int Index = IndexOfId(Id);
    return Index >= 0 ? FRanges[Index].get() : nullptr;
}

TSaveResult TArTimeRanges::SetFirst(TDateTime Moment)
{
    FFirst = Moment;
    FModified = true;
    return Save();
}

// ---- first --------------------------------------------------------------------------------

QString FirstDateToText(TDateTime Value)
{
    // Fifteen significant digits keep the time of day along with the day: 45000.5 is written as
    // "45000,5".
    return QString::number(Value, 'g', 15).replace(u'.', u',');
}

bool TextToFirstDate(const QString &Text, TDateTime &Value)
{
    QString Number = Text.trimmed();
    Number.replace(u',', u'.');
    bool Ok = false;
    const double Read = Number.toDouble(&Ok);
    // Beyond year 9999 a date cannot be decoded; such a value is as unreadable as text.
    if (!Ok || !std::isfinite(Read) || std::fabs(Read) > 2958465.0)
        return false;
    Value = Read;
    return true;
}
