/*
 * Tracks how well each hour meets its song requirement while a day is drawn, and sums up a
 * finished playlist in two background tasks. In the watchdog, RegisterSlot raises an hour's
 * target, CountMatch raises its hits and IsSatisfied compares the two, so the answer shifts as
 * slots are registered. The tasks are filled first, computed in DoExecute and emptied by
 * GetResults, which gives nothing until they have finished.
 */
#include "generation/uRequirementWatchDog.h"

#include "generation/uSongCache.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

using namespace Qt::Literals::StringLiterals;

QString NoCategoryName()
{
    return u"Bez kategorii"_s;
}

// ---- Watchdog

TRequirementWatchDog::TWatchDogItem::TWatchDogItem(const TQRequirement &Requirement, int Hour)
    : TQRequirement(Requirement)
{
    // Overwrites the copied range, so a requirement for hours 6 to 9 ends up as three items, 6-7,
    // 7-8 and 8-9, each with counters of its own.
    FBegin = Hour;
    FEnd = Hour + 1;
}

TRequirementWatchDog::TRequirementWatchDog(const std::vector<TQRequirement> &Requirements)
{
    // A day has 24 hours, whatever range a requirement was given.
    for (const TQRequirement &Requirement : Requirements)
        for (int Hour = std::max(Requirement.Begin(), 0); Hour < std::min(Requirement.End(), 24); ++Hour)
            FItems.emplace_back(Requirement, Hour);
}

// The pointer leads into FItems, which does not grow after construction. Null means no requirement
// covers the hour.
TRequirementWatchDog::TWatchDogItem *TRequirementWatchDog::ItemOfHour(int Hour)
{
    const auto It =
        std::find_if(FItems.begin(), FItems.end(), [Hour](const TWatchDogItem &Item) { return Item.CoversHour(Hour); });
    return It == FItems.end() ? nullptr : &*It;
}

void TRequirementWatchDog::RegisterSlot(int Hour, bool)
{
    TWatchDogItem *Item = ItemOfHour(Hour);
    if (!Item)
        return;
    // The target is worked out again from the running total: 8 slots at 30 percent give 2.4,
    // rounded to 2, plus one makes 3.
    ++Item->Slots;
    // One match more than the share asks, so a share that rounds down is still met.
    Item->Needed = Item->Percent() > 0 ? int(std::nearbyint(double(Item->Slots) * Item->Percent() / 100.0)) + 1 : 0;
}

void TRequirementWatchDog::CountMatch(int Hour)
{
    if (TWatchDogItem *Item = ItemOfHour(Hour))
        ++Item->Matched;
}

// An hour without a requirement is never satisfied, while one with no slots registered yet needs 0
// matches and is satisfied at once.
bool TRequirementWatchDog::IsSatisfied(int Hour)
{
    const TWatchDogItem *Item = ItemOfHour(Hour);
    return Item && Item->Matched >= Item->Needed;
}

TRequirementWatchDog::TRequirementWatchDog()
    : TRequirementWatchDog(QuantitativeRequirements ? QuantitativeRequirements->Snapshot()
                                                    : std::vector<TQRequirement>())
{}

// ---- Requirements achieved

TCalcRequirementsTask::TCalcRequirementsTask(std::vector<TQRequirement> Requirements, ISongSourcePtr Source)
    : FSource(Source ? std::move(Source) : SongsModuleSource())
{
    FStats.reserve(Requirements.size());
    for (const TQRequirement &Requirement : Requirements)
        FStats.emplace_back(Requirement);
}

TCalcRequirementsTask::TCalcRequirementsTask()
    : TCalcRequirementsTask(QuantitativeRequirements ? QuantitativeRequirements->Snapshot()
                                                     : std::vector<TQRequirement>())
{}

void TCalcRequirementsTask::DoExecute()
{
    // Several requirements look at the same songs; each is read from the library once.
    std::unordered_map<int, std::optional<TSongCharValues>> Songs;
    // A song that cannot be read is remembered as an empty value, so it is not asked for again.
    // The returned reference stays valid while the map grows.
    const auto ValuesOf = [&](int SongId) -> const std::optional<TSongCharValues> & {
        auto [It, New] = Songs.try_emplace(SongId);
        if (New) {
            TSongCharValues Values;
            if (ReadSongCharValues(*FSource, SongId, Values))
                It->second = Values;
        }
        return It->second;
    };
    for (TQRequirementStat &Stat : FStats) {
        // Cancelling is noticed between requirements; the ones not reached keep their counts
        // untouched.
        if (FCancelled)
            return;
        const std::optional<TCharKind> Kind = Stat.Kind();
        if (!Kind)
            continue;
        const TYearRange Years = *Kind == TCharKind::Years ? TYearRange::OfOption(Stat.Value()) : TYearRange();
        for (const auto &[Hour, SongId] : std::as_const(FPlays)) {
            if (!Stat.CoversHour(Hour))
                continue;
            const auto &Values = ValuesOf(SongId);
            // An unreadable song counts neither as a match nor in the total, so it does not lower
            // the share.
            if (!Values)
                continue;
            ++Stat.Total;
            if (CharValuesMatch(*Values, *Kind, Stat.Value(), Years))
                ++Stat.Matched;
        }
    }
}

// The stats are moved out, so a second call returns true but adds nothing.
bool TCalcRequirementsTask::GetResults(std::vector<TQRequirementStat> &List)
{
    if (!IsFinished())
        return false;
    List.insert(List.end(), std::make_move_iterator(FStats.begin()), std::make_move_iterator(FStats.end()));
    FStats.clear();
    return true;
}

// ---- Rows per category

void TCalcSummaryByCategoryTask::AddCategory(const QString &Name)
{
    FNames.append(Name.isEmpty() ? NoCategoryName() : Name);
}

void TCalcSummaryByCategoryTask::DoExecute()
{
    // The map sorts by name, which the stable sort below relies on: Pop 3, Jazz 3 and Rock 5 come
    // out as Rock, Jazz, Pop.
    std::map<QString, int> Counts;
    for (const QString &Name : std::as_const(FNames))
        ++Counts[Name];
    FStats.clear();
    for (const auto &[Name, Count] : Counts)
        FStats.push_back({Count, Name});
    // Equal counts keep name order.
    std::stable_sort(FStats.begin(), FStats.end(),
                     [](const TCountSummaryStat &A, const TCountSummaryStat &B) { return A.Count > B.Count; });
}

void TCalcSummaryByCategoryTask::GetResults(QStringList &Strings)
{
    if (!IsFinished())
        return;
    for (const TCountSummaryStat &Stat : FStats)
        Strings.append(Stat.Name + u'=' + QString::number(Stat.Count));
    FStats.clear();
}
