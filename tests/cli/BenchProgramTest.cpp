// The benchmark program's options: help and mistakes answer at once instead of starting a run
// that takes minutes.
#include "TestEnv.h"

#include <QFileInfo>
#include <QProcess>

using namespace Qt::StringLiterals;

namespace {

struct TBenchRun
{
    bool Finished = false;
    int Code = -1;
    QString Out;
    QString Err;
};

TBenchRun RunBench(const QStringList &Args)
{
    QProcess P;
    P.start(BuiltExecutableDir() + u"/rotaplanner-bench"_s, Args);
    TBenchRun Run;
    Run.Finished = P.waitForFinished(20000);
    if (!Run.Finished) {
        // The whole benchmark started; it must not keep running after the test.
        P.kill();
        P.waitForFinished();
        return Run;
    }
    Run.Code = P.exitCode();
    Run.Out = QString::fromUtf8(P.readAllStandardOutput());
    Run.Err = QString::fromUtf8(P.readAllStandardError());
    return Run;
}

} // namespace

TEST(BenchProgramTest, HelpAndBadOptionsAnswerWithoutRunning)
{
    if (!QFileInfo::exists(BuiltExecutableDir() + u"/rotaplanner-bench"_s))
        GTEST_SKIP() << "rotaplanner-bench is built only where the benchmark library is installed";
    const struct
    {
        QStringList Args;
        int Code;
        QString Text; // on the output for help, on the error stream otherwise
    } Cases[] = {
        {{u"--help"_s}, 0, u"Użycie: rotaplanner-bench"_s},
        {{u"--songs"_s, u"5000"_s, u"-h"_s}, 0, u"--history D"_s},
        {{u"--songs"_s}, 2, u"Opcja --songs wymaga liczby większej od zera."_s},
        {{u"--days"_s, u"zero"_s}, 2, u"Opcja --days wymaga liczby"_s},
        {{u"--history"_s, u"0"_s}, 2, u"Opcja --history wymaga liczby"_s},
        {{u"--szybko"_s}, 2, u"Nieznana opcja: --szybko"_s},
    };
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.Args.join(u' ').toStdString());
        const TBenchRun Run = RunBench(C.Args);
        ASSERT_TRUE(Run.Finished);
        EXPECT_EQ(Run.Code, C.Code);
        EXPECT_TRUE((C.Code == 0 ? Run.Out : Run.Err).contains(C.Text))
            << Run.Out.toStdString() << Run.Err.toStdString();
    }
}
