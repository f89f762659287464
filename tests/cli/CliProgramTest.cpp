#include "TestEnv.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

// The built rotaplanner-cli, as CI and scripts call it.
class CliProgramTest : public TTestEnv
{
protected:
    int RunCli(const QStringList &Args)
    {
        // The child reads its settings from its own folder, with a free port for its server, so
        // the test never meets the user's settings or another test's server.
        if (!QFile::exists(FChildConfig.filePath(u"Rotaplanner3DBServer.conf"_s))) {
            QSettings ServerKey(FChildConfig.filePath(u"Rotaplanner3DBServer.conf"_s), QSettings::IniFormat);
            ServerKey.setValue(u"Port"_s, FreeTcpPort());
        }
        return RunBuiltProgram(u"rotaplanner-cli"_s, Args, FChildConfig.path(), Out, Err);
    }

    QString Out;
    QString Err;

private:
    QTemporaryDir FChildConfig;
};

TEST_F(CliProgramTest, InitRunsStartUpAndShutdownAndPrintsTheLog)
{
    ASSERT_EQ(RunCli({u"init"_s, u"--home"_s, Home()}), 0) << Err.toStdString();
    const qsizetype Done = Out.indexOf(u"Inicjalizacja : Inicjalizacja zakończona pomyślnie."_s);
    const qsizetype Finalizing = Out.indexOf(u"Finalizacja : Finalizowanie modulów..."_s);
    EXPECT_GE(Done, 0) << Out.toStdString();
    EXPECT_GT(Finalizing, Done);
    EXPECT_TRUE(QFile::exists(HomeFile(u"rotaplanner.log"_s)));

    // A second run prints only its own lines although the log file keeps both.
    ASSERT_EQ(RunCli({u"init"_s, u"--home"_s, Home()}), 0);
    EXPECT_EQ(Out.count(u"Finalizowanie modulów..."_s), 1);
    EXPECT_EQ(ReadFileBytes(HomeFile(u"rotaplanner.log"_s)).count("Finalizowanie modul"), 2);
}

TEST_F(CliProgramTest, ExitStatusTellsSuccessFromUsageErrors)
{
    EXPECT_EQ(RunCli({u"version"_s}), 0);
    EXPECT_TRUE(Out.startsWith(u"Rotaplanner "_s)) << Out.toStdString();

    EXPECT_EQ(RunCli({}), 2);
    EXPECT_TRUE(Err.contains(u"Użycie: rotaplanner-cli"_s)) << Err.toStdString();

    EXPECT_EQ(RunCli({u"generuj-wszystko"_s, u"--home"_s, Home()}), 2);
    EXPECT_TRUE(Err.contains(u"Nieznane polecenie: generuj-wszystko"_s)) << Err.toStdString();

    EXPECT_EQ(RunCli({u"init"_s, u"--home"_s, Home(), u"--help"_s}), 0);
    EXPECT_TRUE(Out.contains(u"Użycie: rotaplanner-cli init [opcje]"_s));
    // Help runs nothing, so nothing is logged.
    EXPECT_FALSE(QFile::exists(HomeFile(u"rotaplanner.log"_s)));
}
