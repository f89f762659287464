/*
 * Loads, edits and saves packages of clocks, and writes a package onto a run of days. The list
 * owns its packages and hands out plain pointers, which stay valid while it grows but not after
 * Load or after Delete of that package. ApplyPackage works in a fixed order: look for existing day
 * files, ask, read the clocks, and only then delete and save, so a refusal or an unreadable clock
 * leaves the day files as they were.
 */
#include "clocks/uTimerPackeges.h"

#include "clocks/uClockFiles.h"
#include "clocks/uClockModel.h"
#include "core/uArError.h"
#include "core/uArUtils.h"
#include "core/uFileUtils.h"
#include "core/uMsgLog.h"
#include "rules/HTMLParser.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

const QString LogSource = u"Zestawy zegarow"_s;

QString DateText(TDateTime Day)
{
    return DecodeDate(Day).toString(u"dd.MM.yyyy"_s);
}

// One file of any kind is enough. The kinds must match those ApplyPackage deletes, or files could
// go without the user being asked about overwriting.
bool HasDayFiles(TDateTime Day)
{
    for (TDayFileKind Kind : {TDayFileKind::History, TDayFileKind::Current, TDayFileKind::Plan})
        if (QFileInfo::exists(DayFileName(Kind, Day)))
            return true;
    return false;
}

} // namespace

void TTimerPackage::SetClocks(const QStringList &Paths)
{
    FItems.clear();
    for (const QString &Path : Paths)
        AddClock(Path);
}

void TTimerPackage::DeleteClock(int Index)
{
    if (Index >= 0 && Index < ClockCount())
        FItems.erase(FItems.begin() + Index);
}

QString TTimerPackage::Caption() const
{
    // Only 1 takes the singular, so an empty package reads "Name (0 dni)".
    const QString Days = ClockCount() == 1 ? u"1 dzień"_s : u"%1 dni"_s.arg(ClockCount());
    return u"%1 (%2)"_s.arg(Name, Days);
}

QString TTimerPackageList::FileName()
{
    return AppFilePath(u"zestawy.xml"_s);
}

TTimerPackage *TTimerPackageList::Insert(std::unique_ptr<TTimerPackage> Package)
{
    // Ids compare as text, so "10" stands before "2". For an id already listed the result is
    // nullptr and the new package is dropped.
    auto Pos = std::lower_bound(FItems.begin(), FItems.end(), Package->Id,
                                [](const auto &P, const QString &Id) { return P->Id < Id; });
    if (Pos != FItems.end() && (*Pos)->Id == Package->Id)
        return nullptr;
    return FItems.insert(Pos, std::move(Package))->get();
}

void TTimerPackageList::Load(const QString &Path)
{
    // Cleared before anything can fail, so a missing or damaged file leaves an empty list, not the
    // previous one.
    FItems.clear();
    FLastId = 0;
    if (!QFileInfo::exists(Path))
        return;
    std::unique_ptr<THTMLParser> Parser;
    try {
        Parser = ParseXmlFile(Path);
    } catch (...) {
        ReportDamagedFile(LogSource, Path, CurrentExceptionText());
        throw;
    }
    const TTagNode *Root = FindChildTag(Parser->Root(), u"packages"_s);
    if (!Root) {
        ReportDamagedFile(LogSource, Path, MissingRootReason(Path, u"packages"_s));
        return;
    }
    ReportIfDamaged(LogSource, Path);
    FLastId = Root->AttrInt(u"lastId"_s, 0);
    for (const TTagNode *Node : FindTags(Root, u"package"_s)) {
        auto Package = std::make_unique<TTimerPackage>();
        Package->Id = Node->Attr(u"id"_s);
        Package->Name = Node->AttrText(u"name"_s);
        for (const TTagNode *Clock : FindTags(Node, u"clock"_s))
            Package->AddClock(Clock->AttrText(u"file"_s));
        bool IsNumber = false;
        // Read before the package is moved into the list. The counter ends at the highest number
        // seen: lastId 3 with ids "2" and "7" gives 7, so the next new package gets "8". Ids that
        // are not numbers leave it alone.
        const int Number = Package->Id.toInt(&IsNumber);
        if (Insert(std::move(Package)) && IsNumber)
            FLastId = std::max(FLastId, Number);
    }
}

QString TTimerPackageList::Text() const
{
    QStringList Lines;
    Lines << u"<packages lastId=\"%1\">"_s.arg(FLastId);
    for (const auto &P : FItems) {
        const QString Head = u"  <package id=\"%1\" name=\"%2\""_s.arg(EscapeXmlText(P->Id), EscapeXmlText(P->Name));
        if (P->ClockCount() == 0) {
            Lines << Head + u"/>"_s;
            continue;
        }
        Lines << Head + u">"_s;
        for (int I = 0; I < P->ClockCount(); ++I)
            Lines << u"    <clock file=\"%1\"/>"_s.arg(EscapeXmlText(P->ClockAt(I).Path));
        Lines << u"  </package>"_s;
    }
    Lines << u"</packages>"_s;
    return Lines.join(u"\r\n"_s) + u"\r\n"_s;
}

bool TTimerPackageList::Save(const QString &Path, QString *ErrorText) const
{
    QString Why;
    if (WriteFileAtomically(Path, ToCp1250(Text()), &Why))
        return true;
    const QString Message = SaveErrorText(Path, Why);
    LogMessage(LogSource, llError, Message);
    if (ErrorText)
        *ErrorText = Message;
    return false;
}

TTimerPackage *TTimerPackageList::NewPackage()
{
    auto Package = std::make_unique<TTimerPackage>();
    // The counter does not go back on Delete and is written as lastId, so a deleted package's id
    // is not handed out again.
    Package->Id = QString::number(++FLastId);
    return Insert(std::move(Package));
}

bool TTimerPackageList::Delete(const QString &Id)
{
    return std::erase_if(FItems, [&Id](const auto &P) { return P->Id == Id; }) > 0;
}

TTimerPackage *TTimerPackageList::FindById(const QString &Id) const
{
    for (const auto &P : FItems)
        if (P->Id == Id)
            return P.get();
    return nullptr;
}

TTimerPackage *TTimerPackageList::PackageAt(int Index) const
{
    return Index >= 0 && Index < Count() ? FItems[Index].get() : nullptr;
}

std::optional<TDateTime> ApplyPackage(const TTimerPackage &Package, TDateTime Day, const TPackageQuestion &Ask)
{
    const int N = Package.ClockCount();
    if (N == 0)
        return std::nullopt;
    Day = std::floor(Day);
    const TDateTime LastDay = Day + N - 1;
    bool Existing = false;
    for (int I = 0; I < N && !Existing; ++I)
        Existing = HasDayFiles(Day + I);
    const QString Question = Existing ? u"Zestaw na dni od %1 do %2. Czy nadpisać istniejące ustawienia?"_s
                                      : u"Zegary zostaną ustawione na dni od %1 do %2."_s;
    // Without a callback nothing is applied, just as when the user declines.
    if (!Ask || !Ask(Question.arg(DateText(Day), DateText(LastDay)), Existing))
        return std::nullopt;
    // Every clock is read before any day file is touched: a damaged clock must not cost the
    // days of the range their files.
    std::vector<std::unique_ptr<TClockModel>> Clocks(static_cast<size_t>(N));
    for (int I = 0; I < N; ++I) {
        // Entries run backwards against the days: with three entries, the first day takes entry 2,
        // the next entry 1 and the last entry 0. An entry without a clock leaves its slot null.
        const TTimerItem &Entry = Package.ClockAt(N - 1 - I);
        if (!Entry.HasClock())
            continue;
        auto Clock = std::make_unique<TClockModel>();
        QString Error;
        if (!Clock->SetDayClock(Day + I, Entry.Path, &Error))
            throw EArError(Error);
        Clocks[size_t(I)] = std::move(Clock);
    }
    for (int I = 0; I < N; ++I) {
        // Existing speaks for the whole range, so each day is cleared even if only one had files.
        // A day with a null slot is cleared too but gets no new clock. A failed save throws and
        // ends the loop, with the earlier days already written.
        if (Existing)
            for (TDayFileKind Kind : {TDayFileKind::History, TDayFileKind::Current, TDayFileKind::Plan})
                DeleteDayFile(Kind, Day + I);
        if (const auto &Clock = Clocks[size_t(I)])
            Clock->SaveClock(Clock->FileName(), true).ThrowIfFailed();
    }
    return LastDay;
}
