/*
 * Keeps one process-wide table of four hooks through which other areas supply the main window's
 * widgets and windows. A setter replaces its entry and a getter returns a reference to it; an
 * unset hook is an empty std::function, which callers must test before calling.
 */
#include "ui/uMainFormHooks.h"

namespace {

struct THooks
{
    TClockEditorFactory ClockEditor;
    TDaySummaryFactory DaySummary;
    TStatisticsWindowOpener Statistics;
    TClockFileEditor ClockFile;
};

THooks &Hooks()
{
    // Built on first use, so a setter may run even during static initialization.
    static THooks Table;
    return Table;
}

} // namespace

void SetClockEditorFactory(TClockEditorFactory Factory)
{
    Hooks().ClockEditor = std::move(Factory);
}

const TClockEditorFactory &ClockEditorFactory()
{
    return Hooks().ClockEditor;
}

void SetDaySummaryFactory(TDaySummaryFactory Factory)
{
    Hooks().DaySummary = std::move(Factory);
}

const TDaySummaryFactory &DaySummaryFactory()
{
    return Hooks().DaySummary;
}

void SetStatisticsWindowOpener(TStatisticsWindowOpener Opener)
{
    Hooks().Statistics = std::move(Opener);
}

const TStatisticsWindowOpener &StatisticsWindowOpener()
{
    return Hooks().Statistics;
}

void SetClockFileEditor(TClockFileEditor Editor)
{
    Hooks().ClockFile = std::move(Editor);
}

const TClockFileEditor &ClockFileEditor()
{
    return Hooks().ClockFile;
}
