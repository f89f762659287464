#pragma once

#include "db/uDBSongQuery.h"
#include "db/uTaskProcessor.h"
#include "rules/uQuantitativeRequirements.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <vector>

// Counts, hour by hour during one generation, the music positions and the ones filled with a
// song that meets the hour's quantitative requirement, so the draw knows whether such songs
// should still be preferred.
class IRequirementWatchDog
{
public:
    virtual ~IRequirementWatchDog() = default;
    virtual void RegisterSlot(int Hour, bool HasRequirement) = 0;
    virtual void CountMatch(int Hour) = 0;
    virtual bool IsSatisfied(int Hour) = 0;
};
using IRequirementWatchDogPtr = std::shared_ptr<IRequirementWatchDog>;

// Lives with one generation driver and is used by the generating thread only.
class TRequirementWatchDog : public IRequirementWatchDog
{
public:
    // One requirement narrowed to a single hour, with that hour's counters.
    class TWatchDogItem : public TQRequirement
    {
    public:
        TWatchDogItem(const TQRequirement &Requirement, int Hour);
        int Slots = 0;
        int Matched = 0;
        int Needed = 0;
    };

    explicit TRequirementWatchDog(const std::vector<TQRequirement> &Requirements);
    // Over a copy of the program's requirements (none when the list does not exist).
    TRequirementWatchDog();

    void RegisterSlot(int Hour, bool HasRequirement) override;
    void CountMatch(int Hour) override;
    bool IsSatisfied(int Hour) override;

    const std::vector<TWatchDogItem> &Items() const { return FItems; }

private:
    // Where requirements overlap, the earlier one rules the hour.
    TWatchDogItem *ItemOfHour(int Hour);

    std::vector<TWatchDogItem> FItems;
};

// ---- Summary tasks of a day playlist
// Both run on the playlist window's own task processor. They work on their own copies of the
// playlist data and the requirements, read the library under its lock, and hand their results
// over only once finished.

// How many music positions of the playlist met each requirement.
class TCalcRequirementsTask : public TTaskData
{
public:
    // Requirements default to a copy of the program's list.
    explicit TCalcRequirementsTask(std::vector<TQRequirement> Requirements, ISongSourcePtr Source = {});
    TCalcRequirementsTask();

    void AddPlay(int Hour, int SongId) { FPlays.append({Hour, SongId}); }
    QString GetName() const override { return QStringLiteral("CalcRequirementsTask"); }
    void Cancel() override { FCancelled = true; }
    // Moves the results into List once the task has finished; false before.
    bool GetResults(std::vector<TQRequirementStat> &List);
    using TTaskData::GetResults;

protected:
    void DoExecute() override;

private:
    ISongSourcePtr FSource;
    QList<QPair<int, int>> FPlays; // hour, song id
    std::vector<TQRequirementStat> FStats;
    std::atomic<bool> FCancelled{false};
};

// What the summary shows for one category: its name and number of rows.
struct TCountSummaryStat
{
    int Count = 0;
    QString Name;
};

// How many rows of the playlist each category has, most frequent first.
class TCalcSummaryByCategoryTask : public TTaskData
{
public:
    // An empty name stands for rows without a category.
    void AddCategory(const QString &Name);
    QString GetName() const override { return QStringLiteral("CalcSummaryByCategoryTask"); }
    // Once finished: one "name=count" line per category, the highest count first; the stats
    // are handed over only once.
    void GetResults(QStringList &Strings) override;

protected:
    void DoExecute() override;

private:
    QStringList FNames;
    std::vector<TCountSummaryStat> FStats; // highest count first
};

QString NoCategoryName(); // "Bez kategorii"
