/*
 * Pictures the rules, settings, statistics and report windows, after making sure there are plays
 * for them to show. GalleryRules first fills in accepted history where there is none, then loads
 * or generates today's playlist, and only then takes the pictures; the day views use both.
 * GenerateDay serves past days and today alike: it picks a clock, draws songs through TRandTimer
 * and saves the current file. Two small classes answer questions in the user's place, so nothing
 * waits for a click. Generated days, a schedule start moved back and sample time profiles are
 * written to the station and stay there.
 */
#include "ui/gallery/uGallery.h"

#include "clocks/uClockModel.h"
#include "clocks/uTimerList.h"
#include "core/uArUtils.h"
#include "db/uDBSongQuery.h"
#include "db/uDBSongsModule.h"
#include "generation/uRandTimer.h"
#include "generation/uStatsCache.h"
#include "playlists/uResultModel.h"
#include "rules/uArFlowRules.h"
#include "rules/uArFreqGroups.h"
#include "rules/uArTimeRanges.h"
#include "rules/uTimeProfilesManager.h"
#include "startup/uModules.h"
#include "ui/exports/uReportToZAIKSDlg.h"
#include "ui/generation/uASHistoryForm.h"
#include "ui/generation/uDaySummaryForm.h"
#include "ui/generation/uStatistcForm.h"
#include "ui/rules/uAppConfigForm.h"
#include "ui/rules/uFlowRulesForm.h"
#include "ui/rules/uFreqGroupsForm.h"
#include "ui/rules/uLabelRestForm.h"
#include "ui/rules/uQuantitativeRequirementsDlg.h"
#include "ui/rules/uSongCharOptForm.h"
#include "ui/rules/uTimeProfilesForm.h"
#include "ui/rules/uTimeRangesForm.h"
#include "ui/rules/uTimeSeparationForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QTabWidget>
#include <QThread>
#include <QTreeWidget>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

// Ties together the days generated, the schedule start, the statistics range and the first day of
// the report, so they change as one.
constexpr int HistoryDays = 14;

// Unattended generation for the pictures: an empty draw is left for manual filling and a
// restricted label is never put on the air.
class TGalleryQuestions : public IGenerationQuestions
{
public:
    // The suggested action is ignored and the bool stays as the caller set it.
    TRandErrorAction AskEmptyDraw(const QString &, TRandErrorAction, bool &) override { return reContinue; }
    bool AskRestrictedLabel(const QString &) override { return false; }
};

// Declines everything: questions get no, messages are dropped and a song pick returns nothing. The
// model then follows the path of a user who refused.
class TGalleryDialogs : public IPlaylistDialogs
{
public:
    bool AskYesNo(TDialogKind, const QString &) override { return false; }
    void ShowMessage(TDialogKind, const QString &) override {}
    std::optional<int> PickSong(const TBaseClockObject *, const TPickPlace &) override { return std::nullopt; }
};

QString FirstClock()
{
    TTimerList Clocks;
    Clocks.Refresh(true);
    return Clocks.Count() > 0 ? Clocks.At(0).Path : QString();
}

// Generates Day into Model from the day's plan or the first clock; saves its current file.
bool GenerateDay(TResultModel &Model, TDateTime Day)
{
    TClockModel Clock;
    const QString Plan = ExistingDayFileName(TDayFileKind::Plan, Day);
    // Without a clock the function leaves here, before the model or the global RandErrorAction has
    // been touched.
    const bool Loaded = Plan.isEmpty() ? Clock.SetDayClock(Day, FirstClock()) : Clock.LoadClock(Plan);
    if (!Loaded)
        return false;
    Model.SetTaskSink(AddGeneralTask);
    Model.SetDay(Day);
    // The global action is switched to reAsk for the draw, so that empty draws reach
    // TGalleryQuestions and not a fixed setting, and it is put back afterwards for the rest of the
    // program.
    const TRandErrorAction Saved = RandErrorAction;
    RandErrorAction = reAsk;
    {
        TRandTimer Timer(std::make_shared<TGalleryQuestions>());
        Timer.ResultWindow = &Model;
        // The seed is the Julian day number, so a date gets the same seed on every run and
        // neighbouring days differ by one: 1 January 2000 gives 2451545.
        Timer.FixedSeed = quint32(DecodeDate(Day).toJulianDay());
        Timer.SetDay(Day);
        // If the slots cannot be built nothing is drawn, and the line count at the end decides the
        // result.
        if (Timer.BuildSlots(Clock.Positions()).Ok)
            Timer.Generate();
    }
    RandErrorAction = Saved;
    // The name must be set before the save, which reads it back from the model. A playlist without
    // lines is not saved and counts as failure.
    Model.SetFileName(DayFileName(TDayFileKind::Current, Day));
    return Model.LineCount() > 0 && Model.SaveCurrentFile(Model.FileName(), true);
}

// The chart needs play history: a demo station starts today, so when the last two weeks were
// never accepted, the schedule is moved back and they are generated and accepted as the
// editor would, day after day.
void EnsureAcceptedHistory()
{
    const QDate Today = QDate::currentDate();
    // Looks from yesterday back to fourteen days ago. A single accepted day is enough to leave the
    // station's history alone.
    for (int D = 1; D <= HistoryDays; ++D)
        if (!ExistingDayFileName(TDayFileKind::History, EncodeDate(Today.addDays(-D))).isEmpty())
            return;
    // The start only ever moves back. On 20 March a start of 15 March becomes 6 March, while one
    // of 1 March stays. If the move fails, no history is made.
    if (ArTimeRanges && ArTimeRanges->First() > EncodeDate(Today.addDays(-HistoryDays)))
        if (!ArTimeRanges->SetFirst(EncodeDate(Today.addDays(-HistoryDays))))
            return;
    // Oldest day first, because each day is checked against the one before it; a non-empty answer
    // from CheckPreviousDay ends the run.
    for (int D = HistoryDays; D >= 1; --D) {
        const TDateTime Day = EncodeDate(Today.addDays(-D));
        if (!CheckPreviousDay(Day).isEmpty())
            return;
        TResultModel Model(std::make_shared<TGalleryDialogs>());
        // The order counts: generate and save, check that no position is left unfilled, then
        // accept. The first failure stops the whole run, since later days build on this one; days
        // already accepted remain.
        if (!GenerateDay(Model, Day) || !Model.CheckFilled() || !Model.AcceptDay(Day))
            return;
        // Lets the module finish its queued work before the next day is drawn, so that the draw
        // does not run alongside it.
        if (SongsModule)
            SongsModule->WaitForQueue();
    }
}

// Today's pending playlist, generated when the day has none yet.
void LoadPendingToday(TResultModel &Model)
{
    const TDateTime Today = EncodeDate(QDate::currentDate());
    Model.SetArtistDirectory(SongsModuleArtists());
    // An existing playlist is loaded as it stands and not generated again, so a user's pending day
    // is kept.
    if (!ExistingDayFileName(TDayFileKind::Current, Today).isEmpty()) {
        Model.SetDay(Today);
        Model.LoadCurrentDay(Today);
        return;
    }
    // When the previous day stands in the way, the model is left without a playlist and the
    // pictures still go on.
    if (CheckPreviousDay(Today).isEmpty())
        GenerateDay(Model, Today);
}

// The songs played most often in the accepted weeks, as "Statystyki" lists songs and artists:
// a generation keeps recently played songs away, so today's songs would show empty charts.
TStatLists MostPlayedSongs(int Count)
{
    TStatLists Lists;
    const QDate Today = QDate::currentDate();
    const auto Stats =
        SongsModuleHistory()->PlayedStats(false, EncodeDate(Today.addDays(-HistoryDays)), EncodeDate(Today), false);
    // Without statistics both lists come back empty, and the callers show them that way.
    if (!Stats)
        return Lists;
    std::vector<TPlayStat> Sorted = *Stats;
    // The stable sort keeps songs with equal counts in their original order, so counts 3, 5, 5
    // become the two fives as they came, then the three.
    std::stable_sort(Sorted.begin(), Sorted.end(),
                     [](const TPlayStat &A, const TPlayStat &B) { return A.Count > B.Count; });
    const IArtistDirectoryPtr Artists = SongsModuleArtists();
    const ISongSourcePtr Songs = SongsModuleSource();
    for (const TPlayStat &Stat : Sorted) {
        // The limit counts songs added, not songs looked at, because the category test below skips
        // some.
        if (Lists.Songs.size() >= Count)
            break;
        Songs->WithSong(Stat.Id, [&](const TDBSong &Song) {
            if (Song.Category != u"1"_s)
                return; // jingles play every hour and would fill the chart
            const QString Artist = Artists->ArtistName(Song.Art_Id);
            Lists.Songs.append({Artist + u" - "_s + Song.Title, Song.Id});
            // Added together with the song, so both lists share their indexes. An artist with two
            // songs in the list appears twice.
            Lists.Artists.append({Artist, Song.Art_Id});
        });
    }
    return Lists;
}

void WaitForSummary(TDaySummaryForm &Summary)
{
    QElapsedTimer Clock;
    Clock.start();
    // Events are processed and results collected in turns, with a 20 ms pause to spare the
    // processor. After 10000 ms the wait ends and the summary is pictured as far as it got.
    while (Summary.Pending() && Clock.elapsed() < 10000) {
        QApplication::processEvents();
        QThread::msleep(20);
        Summary.CollectResults();
    }
}

void ShotSettings(TGallery &Gallery)
{
    TAppConfigForm Form;
    const QStringList Names = {u"paths"_s, u"default-groups"_s, u"global-groups"_s, u"generation"_s};
    for (int Tab = 0; Tab < Names.size(); ++Tab) {
        // The index is cast straight to the tab, so the names above must keep the order of
        // TAppConfigTab: index 2 is pictured as global-groups.
        Form.ShowTab(TAppConfigTab(Tab));
        Gallery.Shot(&Form, u"TAppConfigForm-"_s + Names[Tab], true);
    }
    Form.hide();
}

void ShotTimeRestrictions(TGallery &Gallery)
{
    TRestrictionForm Form;
    if (Form.lvRestrictions->topLevelItemCount() > 0)
        Form.lvRestrictions->setCurrentItem(Form.lvRestrictions->topLevelItem(0));
    Gallery.Shot(&Form, u"TRestrictionForm"_s, true);
    Form.hide();

    TTimeRestDlg Rest;
    // Without a stored range the dialog is pictured with the values it starts with.
    if (ArTimeRanges && ArTimeRanges->Count() > 0)
        Rest.Load(*ArTimeRanges->RangeAt(0));
    Gallery.Shot(&Rest, u"TTimeRestDlg"_s, true);
    Rest.hide();
    THourRangeForm Hours;
    Hours.edtFrom->setValue(6);
    Hours.edtTo->setValue(9);
    Gallery.Shot(&Hours, u"THourRangeForm"_s, true);
    Hours.hide();
    TDateRangeForm Dates;
    // Both combos get index 11, the twelfth entry, so the range runs from day 20 to day 31 of one
    // month.
    Dates.cmbFromMonth->setCurrentIndex(11);
    Dates.edtFromDay->setValue(20);
    Dates.cmbToMonth->setCurrentIndex(11);
    Dates.edtToDay->setValue(31);
    Gallery.Shot(&Dates, u"TDateRangeForm"_s, true);
    Dates.hide();
}

void ShotFreqGroups(TGallery &Gallery)
{
    TFreqGroupsForm Form;
    if (Form.lvGroups->topLevelItemCount() > 0)
        Form.lvGroups->setCurrentItem(Form.lvGroups->topLevelItem(0));
    Gallery.Shot(&Form, u"TFreqGroupsForm"_s, true);
    Form.hide();
    TFreqEditForm Edit;
    if (ArFreqGroups && ArFreqGroups->Count() > 0)
        Edit.Load(*ArFreqGroups->GroupAt(0));
    Gallery.Shot(&Edit, u"TFreqEditForm"_s, true);
    Edit.hide();
}

void ShotFlowRules(TGallery &Gallery)
{
    TFlowRulesForm Form;
    if (Form.lvRules->topLevelItemCount() > 0)
        Form.lvRules->setCurrentItem(Form.lvRules->topLevelItem(0));
    Gallery.Shot(&Form, u"TFlowRulesForm"_s, true);
    Form.hide();
    // One picture for each rule, numbered from 1: rule 0 becomes TFlowRuleEditForm-1. A new form
    // each round keeps one rule's values out of the next picture. Without a rule list the loop
    // does not start.
    for (int I = 0; ArFlowRules && I < ArFlowRules->Count(); ++I) {
        TFlowRuleEditForm Edit;
        Edit.Load(ArFlowRules->RuleAt(I));
        Gallery.Shot(&Edit, u"TFlowRuleEditForm-%1"_s.arg(I + 1), true);
        Edit.hide();
    }
}

void ShotOtherRules(TGallery &Gallery)
{
    TLabelRestForm Labels;
    Gallery.Shot(&Labels, u"TLabelRestForm"_s, true);
    Labels.hide();
    TTimeSeparationForm Separation;
    Gallery.Shot(&Separation, u"TTimeSeparationForm"_s, true);
    Separation.hide();

    TSongCharOptForm Options;
    // The kind is chosen before the options are counted, so that the selection falls in the list
    // shown for it.
    Options.cmbKind->setCurrentIndex(4);
    if (Options.lbOptions->count() > 0)
        Options.lbOptions->setCurrentRow(0);
    Gallery.Shot(&Options, u"TSongCharOptForm"_s, true);
    Options.hide();
    TNewCharPropForm Years(TCharKind::Years);
    Years.chbRange->setChecked(true);
    Gallery.Shot(&Years, u"TNewCharPropForm-years"_s, true);
    Years.hide();
}

void ShotRequirementsAndProfiles(TGallery &Gallery)
{
    TQuantitativeRequirementsDlg Requirements;
    Gallery.Shot(&Requirements, u"TQuantitativeRequirementsDlg"_s, true);
    Requirements.hide();
    // The editor and the dialog work on this local object, which is not saved here, so the raised
    // end below stays in the picture.
    TQuantitativeRequirements Copy;
    Copy.Load(false);
    TRequirementsEditor Editor(Copy);
    TQRequirementEditEdlg Edit(Editor, -1);
    if (Copy.Count() > 0) {
        // Starting from an existing requirement makes the entry cover the same span; an end of 10,
        // for example, is then shown as 11.
        Edit.SetForm(TRequirementsEditor::FormOf(*Copy.ItemAt(0)));
        Edit.edtEnd->setValue(Copy.ItemAt(0)->End() + 1); // shows the overlap warning
    }
    Gallery.Shot(&Edit, u"TQRequirementEditEdlg-overlap"_s, true);
    Edit.hide();

    // The demo has no profiles; the window is shown on a profile of its own.
    TTimeProfilesManager Profiles;
    Profiles.Load();
    if (Profiles.Count() == 0) {
        TTimeProfileData *Day = Profiles.AddProfile(u"Dzień"_s);
        Day->AddRange(QTime(6, 0), QTime(12, 0));
        Day->AddRange(QTime(12, 0), QTime(18, 0));
        Profiles.AddProfile(u"Noc"_s)->AddRange(QTime(0, 0), QTime(6, 0));
        // TTimeProfilesForm below is not given this manager, so the samples must be stored for it
        // to find them. If the save fails, the remaining profile pictures are skipped. Past this
        // block there is at least one profile, which ProfileAt(0) relies on.
        if (!Profiles.Save())
            return;
    }
    TTimeProfilesForm Form;
    Gallery.Shot(&Form, u"TTimeProfilesForm"_s, true);
    Form.hide();
    TTimeProfileAddDlg Add(Profiles, Profiles.ProfileAt(0));
    Add.Load(*Profiles.ProfileAt(0));
    Gallery.Shot(&Add, u"TTimeProfileAddDlg"_s, true);
    Add.hide();
    TProfTimeRangeAddDlg Range;
    Range.dtpFrom->setTime(QTime(18, 0));
    // QTime has no 24:00, so the range ends at the last full second of the day.
    Range.dtpTo->setTime(QTime(23, 59, 59));
    Gallery.Shot(&Range, u"TProfTimeRangeAddDlg"_s, true);
    Range.hide();
    TChooseTimeProfileDlg Choose(Profiles);
    Gallery.Shot(&Choose, u"TChooseTimeProfileDlg"_s, true);
    Choose.hide();
}

void ShotDayViews(TGallery &Gallery, TResultModel &Model)
{
    TDaySummaryForm Summary;
    Summary.Attach(&Model);
    WaitForSummary(Summary);
    Summary.resize(280, 560);
    Gallery.Shot(&Summary, u"TDaySummaryForm"_s, true);
    // Detaches the form from the caller's model, which goes on living after this window is gone.
    Summary.Attach(nullptr);
    Summary.hide();

    const TStatLists Lists = MostPlayedSongs(3);
    TStatistcForm Stats;
    Stats.SetKind(TStatisticsModel::TKind::Songs);
    Stats.ShowList(Lists.Songs, true);
    Stats.SetMode(TStatisticsModel::TMode::Months);
    Stats.SetPeriod(EncodeDate(QDate::currentDate()));
    Gallery.Shot(&Stats, u"TStatistcForm-month"_s);
    Stats.SetMode(TStatisticsModel::TMode::Weeks);
    // The current week may have only a day or two behind it; a date seven days back falls in the
    // week before, which is over.
    Stats.SetPeriod(EncodeDate(QDate::currentDate().addDays(-7)));
    Gallery.Shot(&Stats, u"TStatistcForm-week"_s);
    Stats.hide();

    TStatistcForm Embedded;
    Embedded.EmbedChartOnly(TStatisticsModel::TKind::Artists);
    // mid takes at most one artist and gives an empty list when there is none, so no check is
    // needed.
    Embedded.ShowList(Lists.Artists.mid(0, 1), true);
    Embedded.resize(640, 320);
    Gallery.Shot(&Embedded, u"TStatistcForm-embedded"_s, true);
    Embedded.hide();

    ShowASHistory(nullptr, Lists, EncodeDate(QDate::currentDate()));
    // ShowASHistory opens a window this function does not own. It is fetched here, may be absent,
    // and is closed where the local forms are only hidden.
    if (TASHistoryForm *History = ASHistoryForm()) {
        Gallery.Shot(History, u"TASHistoryForm-songs"_s);
        History->pgcTabs->setCurrentIndex(1);
        Gallery.Shot(History, u"TASHistoryForm-artists"_s);
        History->close();
    }
}

void ShotZaiks(TGallery &Gallery)
{
    // Yesterday and the date set below are the last and first days that EnsureAcceptedHistory can
    // generate.
    TReportToZAIKSDlg Dialog(EncodeDate(QDate::currentDate().addDays(-1)));
    Dialog.dtpFrom->setDate(QDate::currentDate().addDays(-HistoryDays));
    Gallery.Shot(&Dialog, u"TReportToZAIKSDlg"_s, true);
    Dialog.hide();
}

} // namespace

void GalleryRules(TGallery &Gallery)
{
    // History must come before today's playlist, since today is generated only when the previous
    // day raises no objection.
    EnsureAcceptedHistory();
    // Declared here so that the playlist outlives the day views that attach to it.
    TResultModel Model(std::make_shared<TGalleryDialogs>());
    LoadPendingToday(Model);

    ShotSettings(Gallery);
    ShotTimeRestrictions(Gallery);
    ShotFreqGroups(Gallery);
    ShotFlowRules(Gallery);
    ShotOtherRules(Gallery);
    ShotRequirementsAndProfiles(Gallery);
    ShotDayViews(Gallery, Model);
    ShotZaiks(Gallery);
}
