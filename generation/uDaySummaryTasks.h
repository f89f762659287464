#pragma once

#include "db/uDBSongQuery.h"
#include "generation/uRequirementWatchDog.h"

#include <QList>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class TResultSongData;
class TTaskProcessor;

// Computes the day summary of a playlist off the main thread: the share each quantitative
// requirement reaches and the rows per clock item name. Owns the task processor of one playlist
// view; the main thread starts the tasks and collects the results (each handed over once).
class TDaySummaryTasks
{
public:
    using TRequirementSource = std::function<std::vector<TQRequirement>()>;

    // Without arguments: the program's requirements and the songs module's library.
    explicit TDaySummaryTasks(ISongSourcePtr Songs = {}, TRequirementSource Requirements = {});
    ~TDaySummaryTasks();
    TDaySummaryTasks(const TDaySummaryTasks &) = delete;
    TDaySummaryTasks &operator=(const TDaySummaryTasks &) = delete;

    // Drops the previous tasks and queues new ones over copies of Rows: every row counts under
    // its clock item name, the music rows (song category "1") also towards the requirements.
    void Start(const QList<const TResultSongData *> &Rows);
    // The results once the tasks finished; false while running or after they were taken.
    bool TakeRequirements(std::vector<TQRequirementStat> &Stats);
    bool TakeCounts(QStringList &Lines);
    bool Pending() const { return FRequirements || FCounts; }

private:
    ISongSourcePtr FSongs;
    TRequirementSource FRequirementSource;
    std::unique_ptr<TTaskProcessor> FProcessor;
    std::shared_ptr<TCalcRequirementsTask> FRequirements;
    std::shared_ptr<TCalcSummaryByCategoryTask> FCounts;
};
