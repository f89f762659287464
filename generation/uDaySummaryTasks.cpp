/*
 * Runs two background tasks over a playlist's rows and lets the owner poll for their results.
 * Start copies the needed values from the rows into the tasks before queuing them, so the rows are
 * not needed afterwards. Each Take method releases its task on success, and Pending turns false
 * once both are taken.
 */
#include "generation/uDaySummaryTasks.h"

#include "core/uTimeUnits.h"
#include "db/uTaskProcessor.h"
#include "playlists/uResultSongData.h"

using namespace Qt::Literals::StringLiterals;

namespace {

std::vector<TQRequirement> ProgramRequirements()
{
    return QuantitativeRequirements ? QuantitativeRequirements->Snapshot() : std::vector<TQRequirement>();
}

} // namespace

TDaySummaryTasks::TDaySummaryTasks(ISongSourcePtr Songs, TRequirementSource Requirements)
    : FSongs(Songs ? std::move(Songs) : SongsModuleSource()),
      FRequirementSource(Requirements ? std::move(Requirements) : ProgramRequirements),
      FProcessor(std::make_unique<TTaskProcessor>())
{}

TDaySummaryTasks::~TDaySummaryTasks()
{
    // Stops the processor while the other members still exist.
    FProcessor->Shutdown();
}

void TDaySummaryTasks::Start(const QList<const TResultSongData *> &Rows)
{
    // Results of the older tasks would describe rows that no longer exist.
    if (FRequirements)
        FRequirements->Cancel();
    FRequirements = std::make_shared<TCalcRequirementsTask>(FRequirementSource(), FSongs);
    FCounts = std::make_shared<TCalcSummaryByCategoryTask>();
    for (const TResultSongData *Row : Rows) {
        // Hour is in milliseconds from the day's start: 9,000,000 falls in hour 2.
        if (Row->Category == u"1"_s)
            FRequirements->AddPlay(Row->Hour / MsPerHour, Row->Song_Id);
        FCounts->AddCategory(Row->CategoryName);
    }
    // Queued only when filled, as the processor may start a task at once.
    FProcessor->AddTask(FRequirements);
    FProcessor->AddTask(FCounts);
}

bool TDaySummaryTasks::TakeRequirements(std::vector<TQRequirementStat> &Stats)
{
    if (!FRequirements || !FRequirements->GetResults(Stats))
        return false;
    FRequirements.reset();
    return true;
}

bool TDaySummaryTasks::TakeCounts(QStringList &Lines)
{
    if (!FCounts || !FCounts->IsFinished())
        return false;
    FCounts->GetResults(Lines);
    FCounts.reset();
    return true;
}
