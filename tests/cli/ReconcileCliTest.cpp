// Reconciliation end to end on the demonstration station: a week accepted, an as-run log with
// known changes, and then the server, the history files and the ZAIKS report tell what aired;
// a second run has nothing to do and --undo gives the plan back byte for byte. And the same
// days survive a run killed at any moment: each is the old day or the new one.
#include "ServerProcessFixture.h"

#include "core/uFileUtils.h"
#include "core/uTimeUnits.h"
#include "playlists/uDayHistoryView.h"
#include "reconcile/uReconcile.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QRandomGenerator>

#include <algorithm>
#include <iostream>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// Every range, loop and expected total of these tests follows from this number, for example 3
// changes a day make 21 in all.
constexpr int ReconciledDays = 7;

// Holds the accepted week and the means to read it back from three places: the history files, the
// server and the ZAIKS report. The tests compare these with each other and with the state before
// reconciling.
class ReconcileCliTest : public TServerProcessFixture
{
protected:
    // Must run first in a test. It fills Planned with the history files as accepted, before any
    // reconciling, and then writes the log. Fixed seeds are passed to both commands.
    void AcceptWeek()
    {
        BuildStation(1500);
        ASSERT_EQ(RunCli({u"generate"_s, u"--date"_s, DateArg(Today), u"--days"_s, QString::number(ReconciledDays),
                          u"--accept"_s, u"--on-empty"_s, u"continue"_s, u"--seed"_s, u"5"_s}),
                  0)
            << Err.toStdString();
        for (int I = 0; I < ReconciledDays; ++I)
            Planned.append(ReadFileBytes(DayFileName(TDayFileKind::History, Day(I))));
        ASSERT_EQ(RunCli({u"demo-asrun"_s, u"--from"_s, DateArg(Today), u"--to"_s,
                          DateArg(Today.addDays(ReconciledDays - 1)), u"--out"_s, LogFile(), u"--seed"_s, u"7"_s}),
                  0)
            << Err.toStdString();
    }

    TDateTime Day(int I) const { return EncodeDate(Today.addDays(I)); }
    QString LogFile() const { return HomeFile(u"emisja.csv"_s); }

    // The minutes of the day's song rows in its history file, in order.
    static QList<int> HistoryMinutes(TDateTime Day)
    {
        TDayHistoryView View;
        QList<int> Minutes;
        // An unreadable history file gives an empty list, which then differs from the plays the
        // server holds for that day.
        if (!View.LoadHistoryView(DayFileName(TDayFileKind::History, Day)))
            return Minutes;
        // Blank rows are no plays. A song at 01:30:00 gives minute 90, the same unit that
        // ServerMinutes uses.
        for (const TDayHistoryView::TLine &L : View.Lines())
            if (!L.Blank)
                Minutes.append(TimeTextToMs(L.Hour) / MsPerMinute);
        // Both sides are sorted, so they compare as plain lists, with two plays in the same minute
        // still counted twice.
        std::sort(Minutes.begin(), Minutes.end());
        return Minutes;
    }
    static int HistoryCount(TDateTime Day, const QString &Artist, const QString &Title)
    {
        TDayHistoryView View;
        View.LoadHistoryView(DayFileName(TDayFileKind::History, Day));
        // Counts exact matches of artist and title, so a song listed twice in the day gives 2.
        return int(std::count_if(View.Lines().cbegin(), View.Lines().cend(), [&](const TDayHistoryView::TLine &L) {
            return !L.Blank && L.Artist == Artist && L.Title == Title;
        }));
    }

    // The minutes of every song play the server holds for each day, read while no child runs.
    QList<QList<int>> ServerMinutes()
    {
        QList<QList<int>> Result;
        auto Module = StartLoadedSongsModule(quint16(ChildPort()));
        // An empty result means that the server's data did not load. Otherwise there is one list
        // for each day, even for a day without plays, so callers can check the size.
        if (!Module->IsLoaded())
            return Result;
        for (int I = 0; I < ReconciledDays; ++I) {
            const TDateTime D = Day(I);
            QList<int> Minutes;
            // The window ends just short of the next midnight, so that a play at 00:00 is not
            // counted for two days.
            const QJsonObject Window{{u"from"_s, D}, {u"to"_s, D + 1 - 1e-9}};
            // Two requests for each day: the first finds which songs were played, the second asks
            // for the times of just those songs.
            QJsonObject Ask = Window;
            Ask.insert(u"played"_s, true);
            QJsonArray Ids;
            if (const auto Played = Module->SyncRequest(u"getSongsPlayStats"_s, Ask))
                for (const QJsonValue &S : Played->toArray())
                    Ids.append(S.toObject().value(u"id"_s).toInt());
            QJsonObject Times = Window;
            Times.insert(u"ids"_s, Ids);
            // A request without an answer adds no minutes, so it shows up as a difference in the
            // comparison.
            if (const auto Lists = Module->SyncRequest(u"getSongsPlayTimes"_s, Times))
                for (const QJsonValue &List : Lists->toArray())
                    for (const QJsonValue &Moment : List.toArray())
                        Minutes.append(int(std::lround((Moment.toDouble() - D) * MinutesPerDay)));
            // The times arrive in one list per song, so the joined minutes are not yet in order.
            // Each was rounded because the day fraction is not exact: 0.0625 of a day times 1440
            // is minute 90.
            std::sort(Minutes.begin(), Minutes.end());
            Result.append(Minutes);
        }
        return Result;
    }

    // ZAIKS lines of the week, "artist;title" -> count.
    QMap<QString, int> Zaiks(const QString &Name)
    {
        // The name differs for each call in a test, so each report has its own file.
        const QString File = HomeFile(Name);
        EXPECT_EQ(RunCli({u"zaiks"_s, u"--from"_s, DateArg(Today), u"--to"_s,
                          DateArg(Today.addDays(ReconciledDays - 1)), u"--out"_s, File}),
                  0)
            << Err.toStdString();
        QMap<QString, int> Counts;
        // The first two fields form the key and the last one is the count, whatever stands between
        // them: "A;B;x;3" gives "A;B" -> 3.
        for (const QString &Line : FromCp1250(ReadFileBytes(File)).split(u"\r\n"_s, Qt::SkipEmptyParts)) {
            const QStringList F = Line.split(u';');
            Counts.insert(F.at(0) + u';' + F.at(1), F.last().toInt());
        }
        return Counts;
    }

    // Output that is no JSON gives an empty object, so the caller's check of the number of days
    // fails.
    QJsonObject ReconcileJson(const QStringList &More, int Status)
    {
        EXPECT_EQ(RunCli(QStringList{u"reconcile"_s, u"--log"_s, LogFile(), u"--json"_s} + More), Status)
            << Err.toStdString() << Out.toStdString();
        return QJsonDocument::fromJson(Out.toUtf8()).object();
    }

    // Read once for each test, so a test that runs past midnight keeps working on the same week.
    const QDate Today = QDate::currentDate();
    // The exact bytes of each day's history file as accepted, against which dry runs, undo and
    // refused logs are checked.
    QList<QByteArray> Planned;
};

// One entry of the differences in the JSON report. Day is the index into the week, not a date.
struct TChange
{
    int Day;
    QString Kind;
    QString Artist;
    QString Title;
};

} // namespace

// Takes the plays and the report of the plan as a baseline, learns the changes from a dry run,
// applies them, and checks each place that tells what aired. Then it repeats the run and undoes
// it, which must bring back the baseline.
TEST_F(ReconcileCliTest, AWeekReconciledWithKnownChangesAndUndone)
{
    AcceptWeek();
    const QList<QList<int>> PlannedPlays = ServerMinutes();
    ASSERT_EQ(PlannedPlays.size(), ReconciledDays);
    const QMap<QString, int> ZaiksBefore = Zaiks(u"zaiks-plan.txt"_s);
    // The check reads every day (0) or lists rule findings (1), before and after.
    const int CheckBefore =
        RunCli({u"check"_s, u"--date"_s, DateArg(Today), u"--to"_s, DateArg(Today.addDays(ReconciledDays - 1))});
    ASSERT_TRUE(CheckBefore == 0 || CheckBefore == 1) << CheckBefore << Err.toStdString();

    // A dry run finds one change of each kind a day and changes nothing.
    const QJsonObject Dry = ReconcileJson({u"--dry-run"_s}, 1);
    // The dry run had to exit with 1 because there is work to do. Once the log is applied, the
    // same command exits with 0.
    const QJsonArray DayReports = Dry.value(u"days"_s).toArray();
    ASSERT_EQ(DayReports.size(), ReconciledDays) << Out.toStdString();
    QList<TChange> Changes;
    for (int I = 0; I < ReconciledDays; ++I) {
        const QJsonObject D = DayReports.at(I).toObject();
        EXPECT_EQ(D.value(u"date"_s).toString(), DateArg(Today.addDays(I)));
        const QJsonObject Counts = D.value(u"counts"_s).toObject();
        EXPECT_EQ(Counts.value(u"dropped"_s).toInt(), 1) << I;
        EXPECT_EQ(Counts.value(u"moved"_s).toInt(), 1) << I;
        EXPECT_EQ(Counts.value(u"added"_s).toInt(), 1) << I;
        EXPECT_EQ(Counts.value(u"addedUnknown"_s).toInt(), 0) << I;
        EXPECT_GT(Counts.value(u"asPlanned"_s).toInt(), 100) << I;
        // The differences hold the dropped, moved and added songs but not those aired as planned,
        // so the total must be 3 times 7.
        for (const QJsonValue &V : D.value(u"differences"_s).toArray()) {
            const QJsonObject C = V.toObject();
            Changes.append(
                {I, C.value(u"kind"_s).toString(), C.value(u"artist"_s).toString(), C.value(u"title"_s).toString()});
        }
        EXPECT_EQ(ReadFileBytes(DayFileName(TDayFileKind::History, Day(I))), Planned.at(I)) << I;
    }
    ASSERT_EQ(Changes.size(), 3 * ReconciledDays);

    ASSERT_EQ(RunCli({u"reconcile"_s, u"--log"_s, LogFile()}), 0) << Err.toStdString() << Out.toStdString();
    EXPECT_TRUE(Out.contains(u"(uzgodniony)"_s)) << Out.toStdString();
    // The server holds what the history files list, to the minute.
    const QList<QList<int>> AiredPlays = ServerMinutes();
    ASSERT_EQ(AiredPlays.size(), ReconciledDays);
    for (int I = 0; I < ReconciledDays; ++I) {
        EXPECT_EQ(AiredPlays.at(I), HistoryMinutes(Day(I))) << I;
        // The day must also differ from the plan, or a run that changed nothing would pass the
        // line above.
        EXPECT_NE(AiredPlays.at(I), PlannedPlays.at(I)) << I;
    }
    const QMap<QString, int> ZaiksAfter = Zaiks(u"zaiks-emisja.txt"_s);
    int ZaiksChecked = 0;
    // Moved songs are passed over, since a move within the day doesn't change the number of plays.
    for (const TChange &C : Changes) {
        const QString Key = C.Artist + u';' + C.Title;
        if (C.Kind == u"added"_s) {
            EXPECT_EQ(HistoryCount(Day(C.Day), C.Artist, C.Title), 1) << Key.toStdString();
            // The requests come from the reported category and no day planned them.
            EXPECT_FALSE(ZaiksBefore.contains(Key)) << Key.toStdString();
            EXPECT_EQ(ZaiksAfter.value(Key), 1) << Key.toStdString();
            ++ZaiksChecked;
        } else if (C.Kind == u"dropped"_s && ZaiksBefore.contains(Key)) {
            // A key missing from the report reads as 0, so a song planned once and dropped passes
            // with 1 - 1 = 0. Dropped songs that the plan's report doesn't list are not checked.
            EXPECT_EQ(ZaiksAfter.value(Key), ZaiksBefore.value(Key) - 1) << Key.toStdString();
            ++ZaiksChecked;
        }
    }
    // The added song of each day alone gives 7, so a lower count means that the loop missed some.
    EXPECT_GE(ZaiksChecked, ReconciledDays);
    // What aired may break a rule the plan kept: findings, never a failure to read a day.
    const int Check =
        RunCli({u"check"_s, u"--date"_s, DateArg(Today), u"--to"_s, DateArg(Today.addDays(ReconciledDays - 1))});
    EXPECT_TRUE(Check == 0 || Check == 1) << Check << Err.toStdString();

    // The same log again: nothing to do, also for a dry run.
    for (const QStringList &More : {QStringList(), QStringList{u"--dry-run"_s}}) {
        ASSERT_EQ(RunCli(QStringList{u"reconcile"_s, u"--log"_s, LogFile()} + More), 0) << Err.toStdString();
        EXPECT_TRUE(Out.contains(u"Nic do zrobienia"_s)) << Out.toStdString();
    }
    // The repeated runs must not add or remove plays a second time.
    EXPECT_EQ(ServerMinutes(), AiredPlays);

    ASSERT_EQ(RunCli({u"reconcile"_s, u"--log"_s, LogFile(), u"--undo"_s}), 0) << Err.toStdString();
    for (int I = 0; I < ReconciledDays; ++I) {
        EXPECT_EQ(ReadFileBytes(DayFileName(TDayFileKind::History, Day(I))), Planned.at(I)) << I;
        // Undo must also clear away the day's extra file and not only restore the history.
        EXPECT_FALSE(QFileInfo::exists(PlanFileName(Day(I)))) << I;
    }
    // Undo has to reach the server as well: its plays and the report are back at the baseline.
    EXPECT_EQ(ServerMinutes(), PlannedPlays);
    EXPECT_EQ(Zaiks(u"zaiks-cofniete.txt"_s), ZaiksBefore);
}

// No case may change a day. The check comes once after all of them, because a change by any case
// would still show in the files.
TEST_F(ReconcileCliTest, BadInputChangesNothing)
{
    AcceptWeek();
    const QString NotAccepted = HomeFile(u"jutro.csv"_s);
    // The good log plus one row for the day after the accepted week. The whole log must be
    // refused, so the seven valid days stay unchanged too.
    WriteFileBytes(NotAccepted,
                   ReadFileBytes(LogFile()) +
                       (DateArg(Today.addDays(ReconciledDays)) + u" 10:00:00;A;B;3:00;;1\r\n"_s).toUtf8());
    const QString NoStart = HomeFile(u"bez-startu.csv"_s);
    WriteFileBytes(NoStart, "wykonawca;tytuł\r\nA;B\r\n");
    struct TCase
    {
        QStringList Args;
        int Status;
        QString Error;
    };
    const TCase Cases[] = {
        {{u"--log"_s, NotAccepted}, 2, u"nie jest zatwierdzony: najpierw go zatwierdź."_s},
        {{u"--log"_s, NoStart}, 2, u"nie ma kolumny początku emisji"_s},
        {{u"--log"_s, HomeFile(u"brak.csv"_s)}, 2, u"Nie można odczytać pliku"_s},
        {{}, 2, u"Brak opcji --log PLIK."_s},
        {{u"--log"_s, LogFile(), u"--tolerance"_s, u"-1"_s}, 2, u"--tolerance"_s},
    };
    for (const TCase &C : Cases) {
        EXPECT_EQ(RunCli(QStringList{u"reconcile"_s} + C.Args), C.Status) << C.Args.join(u' ').toStdString();
        // The message is looked for in both outputs, so the test doesn't depend on which one
        // carries it.
        EXPECT_TRUE((Err + Out).contains(C.Error)) << C.Error.toStdString() << ": " << Err.toStdString();
    }
    for (int I = 0; I < ReconciledDays; ++I) {
        EXPECT_EQ(ReadFileBytes(DayFileName(TDayFileKind::History, Day(I))), Planned.at(I)) << I;
        EXPECT_FALSE(QFileInfo::exists(PlanFileName(Day(I)))) << I;
    }
}

// Runs of "reconcile" and "reconcile --undo" killed with SIGKILL at seeded moments: after each
// kill every day without a marker holds the same plays on the server as its history file lists,
// and the next run finishes the rest. ROTAPLANNER_KILL_TRIES sets a longer campaign.
TEST_F(ReconcileCliTest, ARunKilledAtAnyMomentLeavesNoDayHalfApplied)
{
    AcceptWeek();
    const QList<QList<int>> PlannedPlays = ServerMinutes();
    // An unset variable reads as 0, so at least 4 tries are made: two runs that reconcile and two
    // that undo.
    const int Tries = std::max(4, qEnvironmentVariableIntValue("ROTAPLANNER_KILL_TRIES"));
    // The fixed seed repeats the same waiting times, though where a run is hit still depends on
    // the speed of the machine.
    QRandomGenerator Random(20261218);
    int Killed = 0;
    int Stopped = 0;
    int HalfApplied = 0;
    // Each try starts from whatever the killed run before it left, so runs also have to cope with
    // days stopped halfway in the other direction.
    for (int Try = 0; Try < Tries; ++Try) {
        QStringList Args{u"reconcile"_s, u"--log"_s, LogFile()};
        if (Try % 2 == 1)
            Args.append(u"--undo"_s);
        StartCli(Args);
        // Waits 200 to 2499 ms, as the upper bound is not included.
        std::this_thread::sleep_for(std::chrono::milliseconds(Random.bounded(200, 2500)));
        SignalCli(SIGKILL);
        const int Status = WaitCli();
        Killed += Status == -1;
        // A killed run gives -1 and one that finished before the signal gives 0. A positive code
        // means that the run itself failed.
        EXPECT_LE(Status, 0) << "try " << Try << ": " << Err.toStdString();
        // ServerMinutes starts its own module on the same port, so the processes of the killed run
        // must be gone first.
        ASSERT_TRUE(WaitFor([this] { return ServerPids().isEmpty(); }, 5000));
        const QList<QList<int>> Held = ServerMinutes();
        ASSERT_EQ(Held.size(), ReconciledDays);
        for (int I = 0; I < ReconciledDays; ++I) {
            // The marker says that the day was being changed when the run died. Its two sides may
            // differ, so it is counted and left to the next run.
            if (QFileInfo::exists(ReconcilingFileName(Day(I)))) {
                ++Stopped;
                continue;
            }
            HalfApplied += Held.at(I) != HistoryMinutes(Day(I));
        }
    }
    // This last run is not killed and must finish all the days, whatever state the tries left
    // behind.
    ASSERT_EQ(RunCli({u"reconcile"_s, u"--log"_s, LogFile()}), 0) << Err.toStdString();
    const QList<QList<int>> Held = ServerMinutes();
    ASSERT_EQ(Held.size(), ReconciledDays);
    for (int I = 0; I < ReconciledDays; ++I) {
        // No day is passed over for a marker any more: after a complete run all seven must agree.
        HalfApplied += Held.at(I) != HistoryMinutes(Day(I));
        EXPECT_NE(Held.at(I), PlannedPlays.at(I)) << I;
    }
    std::cout << "reconcile kill campaign: tries " << Tries << ", killed " << Killed << ", days stopped " << Stopped
              << ", days half-applied " << HalfApplied << std::endl;
    // Checked after the summary is printed, so the figures of the campaign are seen on a failure
    // too.
    EXPECT_EQ(HalfApplied, 0);
}
