// Acceptance survives the program and the server dying at any moment: the plays reach the
// server (and are confirmed) before the history file marks the day as accepted, so the next
// run completes whatever was left, and no play is ever recorded twice or lost.
#include "ServerProcessFixture.h"

#include <QFileInfo>
#include <QRandomGenerator>

#include <iostream>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

class DurableAcceptanceTest : public TServerProcessFixture
{
protected:
    QStringList GenerateArgs(int Days) const
    {
        return {u"generate"_s, u"--date"_s,     DateArg(Today), u"--days"_s, QString::number(Days),
                u"--accept"_s, u"--on-empty"_s, u"continue"_s,  u"--seed"_s, u"5"_s};
    }
    TDateTime Day(int I) const { return EncodeDate(Today.addDays(I)); }
    bool Accepted(int I) const { return QFileInfo::exists(DayFileName(TDayFileKind::History, Day(I))); }
    int AcceptedDays(int Days) const
    {
        int N = 0;
        while (N < Days && Accepted(N))
            ++N;
        return N;
    }

    struct TTally
    {
        int Checked = 0, Lost = 0, Twice = 0;
    };
    // Every accepted day's song rows against the plays the server holds for that day.
    TTally CheckDays(int Days)
    {
        QList<TDateTime> Dates;
        QList<int> Expected;
        for (int I = 0; I < Days; ++I) {
            Dates.append(Day(I));
            Expected.append(HistorySongRows(Day(I)));
        }
        const QList<int> Held = ServerSongPlays(Dates, quint16(ChildPort()));
        TTally Tally;
        if (Held.size() != Expected.size()) {
            ADD_FAILURE() << "the library could not be read";
            return Tally;
        }
        for (int I = 0; I < Days; ++I) {
            Tally.Checked += Expected[I];
            Tally.Lost += qMax(0, Expected[I] - Held[I]);
            Tally.Twice += qMax(0, Held[I] - Expected[I]);
        }
        return Tally;
    }

    const QDate Today = QDate::currentDate();
};

} // namespace

TEST_F(DurableAcceptanceTest, AProgramKilledRightAfterAHistoryFileIsWrittenIsCompletedByTheNextRun)
{
    BuildStation(1500);
    StartCli(GenerateArgs(3));
    ASSERT_TRUE(WaitFor([this] { return Accepted(0) || CliEnded(); }, 300000));
    SignalCli(SIGKILL);
    ASSERT_EQ(WaitCli(), -1) << "the run ended before it could be killed";
    ASSERT_TRUE(WaitFor([this] { return ServerPids().isEmpty(); }, 5000));

    // The same command again goes on where the killed one stopped.
    StartCli(GenerateArgs(3));
    ASSERT_EQ(WaitCli(), 0) << Err.toStdString() << Out.toStdString();
    EXPECT_TRUE(Out.contains(DateArg(Today) + u": zatwierdzony wcześniej"_s)) << Out.toStdString();
    for (int I = 0; I < 3; ++I) {
        EXPECT_TRUE(Accepted(I)) << I;
        EXPECT_FALSE(QFileInfo::exists(DayFileName(TDayFileKind::Current, Day(I)))) << I;
    }
    const TTally Tally = CheckDays(3);
    EXPECT_GT(Tally.Checked, 600);
    EXPECT_EQ(Tally.Lost, 0);
    EXPECT_EQ(Tally.Twice, 0);
}

TEST_F(DurableAcceptanceTest, AServerThatDiesDuringGenerateAcceptFailsTheCommand)
{
    BuildStation(1500);
    StartCli(GenerateArgs(10));
    ASSERT_TRUE(WaitFor([this] { return Accepted(0) || CliEnded(); }, 300000));
    const QList<qint64> Servers = ServerPids();
    ASSERT_EQ(Servers.size(), 1);
    ::kill(pid_t(Servers.first()), SIGKILL);

    const int Status = WaitCli();
    EXPECT_GT(Status, 0) << "the command must fail, not crash and not succeed";
    EXPECT_LE(Err.count(u"Problem z płączeniem do bazy danych"_s), 1) << Err.toStdString();
    EXPECT_TRUE(Err.contains(u"Połączenie z serwerem bazy danych zostało przerwane."_s)) << Err.toStdString();
    const int Done = AcceptedDays(10);
    ASSERT_LT(Done, 10);
    EXPECT_FALSE(Accepted(Done + 1)) << "no day is accepted after the failed one";
    // The failed day stays pending with its playlist; every accepted day has all its plays.
    EXPECT_TRUE(QFileInfo::exists(DayFileName(TDayFileKind::Current, Day(Done))));
    const TTally Tally = CheckDays(Done);
    EXPECT_EQ(Tally.Lost, 0);
    EXPECT_EQ(Tally.Twice, 0);
}

// The campaign behind the closing figures: ROTAPLANNER_KILL_TRIES runs of "generate --accept",
// each killed with SIGKILL either 0–30 ms after a history file appeared or at a random moment
// of the next day's work, every run resuming the one before; then the last run completes and
// every day is checked against the server. Off by default: it takes minutes.
TEST_F(DurableAcceptanceTest, KillCampaign)
{
    const int Tries = qEnvironmentVariableIntValue("ROTAPLANNER_KILL_TRIES");
    if (Tries <= 0)
        GTEST_SKIP() << "set ROTAPLANNER_KILL_TRIES to run it";
    BuildStation(1500);
    const int Days = Tries + 2;
    QRandomGenerator Random(20261215);
    int Killed = 0;
    for (int Try = 0; Try < Tries; ++Try) {
        const int Before = AcceptedDays(Days);
        StartCli(GenerateArgs(Days));
        const bool AfterFile = Try % 2 == 0;
        if (AfterFile)
            WaitFor([&] { return Accepted(Before) || CliEnded(); }, 300000);
        std::this_thread::sleep_for(std::chrono::milliseconds(AfterFile ? Random.bounded(31) : Random.bounded(1500)));
        SignalCli(SIGKILL);
        const int Status = WaitCli();
        Killed += Status == -1;
        EXPECT_LE(Status, 0) << "try " << Try << ": " << Err.toStdString() << Out.toStdString();
        ASSERT_TRUE(WaitFor([this] { return ServerPids().isEmpty(); }, 5000));
    }
    StartCli(GenerateArgs(Days));
    ASSERT_EQ(WaitCli(), 0) << Err.toStdString();
    const TTally Tally = CheckDays(Days);
    std::cout << "kill campaign: tries " << Tries << ", killed " << Killed << ", days " << Days << ", plays checked "
              << Tally.Checked << ", plays lost " << Tally.Lost << ", plays twice " << Tally.Twice << std::endl;
    EXPECT_EQ(Tally.Lost, 0);
    EXPECT_EQ(Tally.Twice, 0);
}
