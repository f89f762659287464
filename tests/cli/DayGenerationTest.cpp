// The day flow the window and the command line share, on the demonstration station and the real
// server.
#include "DemoCliFixture.h"

#include "cli/uCliGenerate.h"
#include "cli/uCliSession.h"
#include "core/uArUtils.h"

#include <QDate>
#include <QFile>

#include <condition_variable>
#include <mutex>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

class DayGenerationTest : public TDemoCliFixture
{
protected:
    void BuildStation(int Songs)
    {
        ASSERT_EQ(RunCli({u"demo"_s, u"--songs"_s, QString::number(Songs), u"--seed"_s, u"3"_s}), 0)
            << Err.toStdString();
    }
    static QString DateArg(const QDate &Date) { return Date.toString(u"yyyy-MM-dd"_s); }
    static QString DayFile(int Kind, const QDate &Date) { return DayFileName(Kind, EncodeDate(Date)); }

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
    Worker.join();

    EXPECT_EQ(InfoThread, Worker.get_id());
    EXPECT_FALSE(Stopped.Ok);
    EXPECT_EQ(Stopped.Error, u"Losowanie przerwane."_s);
    EXPECT_TRUE(Stopped.Saved);
    EXPECT_TRUE(QFile::exists(DayFile(dfCurrent, Today)));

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
    ASSERT_TRUE(QFile::exists(DayFile(dfCurrent, Today)));

    EXPECT_EQ(
        RunCli({u"generate"_s, u"--date"_s, DateArg(Today.addDays(1)), u"--accept"_s, u"--on-empty"_s, u"continue"_s}),
        1);
    EXPECT_TRUE(Err.contains(u"Najpierw należy zaakceptować play liste na dzień poprzedni."_s)) << Err.toStdString();
    EXPECT_FALSE(QFile::exists(DayFile(dfCurrent, Today.addDays(1))));
    EXPECT_FALSE(QFile::exists(DayFile(dfHistory, Today.addDays(1))));

    // Without acceptance the pending day before is enough.
    EXPECT_EQ(RunCli({u"generate"_s, u"--date"_s, DateArg(Today.addDays(1)), u"--on-empty"_s, u"continue"_s}), 0)
        << Err.toStdString();
    EXPECT_TRUE(QFile::exists(DayFile(dfCurrent, Today.addDays(1))));
}

} // namespace
