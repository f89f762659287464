/*
 * Connects the rule windows with the rest of the program in both directions. RegisterRuleWindows
 * hands out openers under action names and installs the hooks for the day summary and the
 * statistics window. ShowRuleSongs goes the other way: it calls the opener that SetShowRuleSongs
 * put in one shared slot.
 */
#include "ui/rules/uRuleWindows.h"

#include "ui/exports/uReportToZAIKSDlg.h"
#include "ui/generation/uASHistoryForm.h"
#include "ui/generation/uDaySummaryForm.h"
#include "ui/uMainFormHooks.h"
#include "ui/uMainForm.h"
#include "ui/uWindowRegistry.h"

using namespace Qt::Literals::StringLiterals;

namespace {

TShowRuleSongs &InstalledSongsOpener()
{
    // Built on first use, so an opener can be installed at whatever point of start-up.
    static TShowRuleSongs Opener;
    return Opener;
}

} // namespace

void SetShowRuleSongs(TShowRuleSongs Opener)
{
    InstalledSongsOpener() = std::move(Opener);
}

void ShowRuleSongs(QWidget *Parent, TRuleSongsKind Kind, int Id)
{
    // Calling an empty std::function would throw, so a missing opener is skipped, as is an Id of
    // -1.
    if (InstalledSongsOpener() && Id != -1)
        InstalledSongsOpener()(Parent, Kind, Id);
}

void RegisterRuleWindows()
{
    RegisterWindow(u"acnCharacteristics"_s, EditCharacteristicOptions);
    RegisterWindow(u"acnTimeRanges"_s, EditTimeRestrictions);
    RegisterWindow(u"acnFreqGroups"_s, EditFrequencyGroups);
    RegisterWindow(u"acnLabelRestrictions"_s, EditLabelRestrictions);
    RegisterWindow(u"acnTimeSeparation"_s, EditSeparationSchedule);
    RegisterWindow(u"acnQuantitativeRequirements"_s, EditRequirements);
    RegisterWindow(u"acnTimeProfiles"_s, EditTimeProfiles);
    RegisterWindow(u"acnFlowRules"_s, EditFlowRules);
    RegisterWindow(u"acnSettings"_s, [](QWidget *Parent) { ShowAppConfig(Parent, TAppConfigTab::Paths); });
    RegisterWindow(u"acnGlobalRestrictions"_s,
                   [](QWidget *Parent) { ShowAppConfig(Parent, TAppConfigTab::GlobalGroups); });
    RegisterWindow(u"acnDefaultRestrictions"_s,
                   [](QWidget *Parent) { ShowAppConfig(Parent, TAppConfigTab::DefaultGroups); });
    SetDaySummaryFactory([](TResultModel &Playlist, QWidget *Parent) -> QWidget * {
        auto *Summary = new TDaySummaryForm(Parent);
        Summary->Attach(&Playlist);
        return Summary;
    });
    SetStatisticsWindowOpener([](QWidget *Parent, const TStatLists &Lists, TDateTime Day) -> QWidget * {
        // The hook has to answer a window, so ASHistoryForm() is asked for it after the show call.
        ShowASHistory(Parent, Lists, Day);
        return ASHistoryForm();
    });
    RegisterWindow(u"acnZaiksReport"_s, [](QWidget *Parent) {
        // Without a main window there is no shown day to take, so the report gets today's date.
        ShowReportToZAIKS(Parent, MainForm ? EncodeDate(MainForm->ShownDate()) : EncodeDate(QDate::currentDate()));
    });
}
