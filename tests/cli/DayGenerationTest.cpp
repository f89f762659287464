// The day flow the window and the command line share, on the demonstration station and the real
// server.
#include "DemoCliFixture.h"

#include "cli/uCliGenerate.h"
#include "cli/uCliSession.h"
#include "core/uArUtils.h"
#include "core/uEmptyPositionsFile.h"

#include <QDate>
#include <QFile>
#include <QRegularExpression>

#include <climits>

#include <condition_variable>
#include <mutex>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

class DayGenerationTest : public TDemoCliFixture
{
protected:
    const QDate Today = QDate::currentDate();
};

// The window runs the generation on a worker: progress arrives there, a cancel from the window's
// thread stops it, and what was drawn is still saved.
TEST_F(DayGenerationTest, RunsOnAWorkerAndStopsWhenCancelledFromAnotherThread)
{
    BuildStation(600);
    QString Text;
    QTextStream Stream(&Text);
    TCliOutput Io{Stream, Stream};
    TCliSession Session(Io);
    TUnattendedGeneration Unattended;
    TDayGeneration &Generation = *Unattended.Generation;

    std::mutex Lock;
    std::condition_variable Changed;
    bool InfoSeen = false;
    bool CancelSent = false;
    std::thread::id InfoThread;
    Generation.OnInfo = [&](TBasePrgressObject *, const QString &, bool &) {
        std::unique_lock Guard(Lock);
        if (InfoSeen)
            return;
        InfoSeen = true;
        InfoThread = std::this_thread::get_id();
        Changed.notify_all();
        // Holds the generation until the cancel is in, so the test does not race it.
        Changed.wait(Guard, [&] { return CancelSent; });
    };

    TDayGenerationOptions Options;
    Options.EmptyDrawAnswer = reContinue;
    Options.Seed = 1;
    TDayGenerationResult Stopped;
    std::thread Worker([&] { Stopped = Generation.Run(EncodeDate(Today), Options); });
    {
        std::unique_lock Guard(Lock);
        Changed.wait(Guard, [&] { return InfoSeen; });
    }
    Generation.Cancel();
    {
        std::lock_guard Guard(Lock);
        CancelSent = true;
    }
    Changed.notify_all();
    const std::thread::id WorkerId = Worker.get_id();
    Worker.join();

    EXPECT_EQ(InfoThread, WorkerId);
    EXPECT_FALSE(Stopped.Ok);
    EXPECT_EQ(Stopped.Error, u"Losowanie przerwane."_s);
    EXPECT_TRUE(Stopped.Saved);
    EXPECT_TRUE(QFile::exists(DayFile(TDayFileKind::Current, Today)));

    // The next run of the same object starts without the old cancel.
    Generation.OnInfo = {};
    TDayGenerationResult Full;
    std::thread Again([&] { Full = Generation.Run(EncodeDate(Today), Options); });
    Again.join();
    EXPECT_TRUE(Full.Ok) << Full.Error.toStdString();
    EXPECT_GT(Full.Positions, Stopped.Positions);
    EXPECT_GT(Full.Positions, 300);
    EXPECT_TRUE(Session.Close()) << Text.toStdString();
}

// "generate --accept" checks the day before as acceptance does: it must be accepted, not just
// generated, and the refused day is not generated either.
TEST_F(DayGenerationTest, GenerateAndAcceptNeedsTheDayBeforeAccepted)
{
    BuildStation(600);
    ASSERT_EQ(RunCli({u"generate"_s, u"--date"_s, DateArg(Today), u"--on-empty"_s, u"continue"_s}), 0)
        << Err.toStdString();
    ASSERT_TRUE(QFile::exists(DayFile(TDayFileKind::Current, Today)));

    EXPECT_EQ(
        RunCli({u"generate"_s, u"--date"_s, DateArg(Today.addDays(1)), u"--accept"_s, u"--on-empty"_s, u"continue"_s}),
        1);
    EXPECT_TRUE(Err.contains(u"Najpierw należy zaakceptować play liste na dzień poprzedni."_s)) << Err.toStdString();
    EXPECT_FALSE(QFile::exists(DayFile(TDayFileKind::Current, Today.addDays(1))));
    EXPECT_FALSE(QFile::exists(DayFile(TDayFileKind::History, Today.addDays(1))));

    // Without acceptance the pending day before is enough.
    EXPECT_EQ(RunCli({u"generate"_s, u"--date"_s, DateArg(Today.addDays(1)), u"--on-empty"_s, u"continue"_s}), 0)
        << Err.toStdString();
    EXPECT_TRUE(QFile::exists(DayFile(TDayFileKind::Current, Today.addDays(1))));
}

// A station too small for its rules: every position left empty says how many candidates were
// tried and which rule refused each, and the notes stay beside the day until it is dropped.
TEST_F(DayGenerationTest, EmptyPositionsTellWhichRulesRefusedTheCandidates)
{
    BuildStation(40);
    ASSERT_EQ(RunCli({u"generate"_s, u"--date"_s, DateArg(Today), u"--on-empty"_s, u"continue"_s, u"--seed"_s, u"4"_s}),
              0)
        << Err.toStdString();
    static const QRegularExpression Line(u"^  (\\d\\d:\\d\\d:\\d\\d) (.+): kandydaci (\\d+); (.*)$"_s,
                                         QRegularExpression::MultilineOption);
    static const QRegularExpression Count(u"([^,]+) (\\d+)(?:, |$)"_s);
    int Lines = 0;
    for (auto Match = Line.globalMatch(Out); Match.hasNext(); ++Lines) {
        const auto M = Match.next();
        const int Candidates = M.captured(3).toInt();
        int Sum = 0;
        int Previous = INT_MAX;
        for (auto C = Count.globalMatch(M.captured(4)); C.hasNext();) {
            const int N = C.next().captured(2).toInt();
            EXPECT_LE(N, Previous) << "biggest first: " << M.captured(0).toStdString();
            Previous = N;
            Sum += N;
        }
        EXPECT_EQ(Sum, Candidates) << M.captured(0).toStdString();
    }
    EXPECT_GT(Lines, 0) << Out.toStdString();
    static const QRegularExpression Empty(u"puste (\\d+)"_s);
    const int EmptyRows = Empty.match(Out).captured(1).toInt();
    EXPECT_GE(Lines, EmptyRows) << Out.toStdString();

    const TDateTime Day = EncodeDate(Today);
    const std::vector<TEmptyPositionReport> Kept = ReadEmptyPositions(Day);
    EXPECT_EQ(int(Kept.size()), Lines);
    DeleteDayFile(TDayFileKind::Current, Day);
    EXPECT_FALSE(QFile::exists(EmptyPositionsFileName(Day)));
    EXPECT_TRUE(ReadEmptyPositions(Day).empty());
}

} // namespace
