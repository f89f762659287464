#include "TestEnv.h"
#include "core/uArUtils.h"
#include "core/uFileUtils.h"
#include "core/uMsgLog.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <thread>
#include <vector>

namespace {

class MsgLogTest : public TTestEnv
{
protected:
    void SetUp() override
    {
        TTestEnv::SetUp();
        OpenLog();
        FlushLog(); // lines other tests left behind go to this folder's file, which goes next
        QFile::remove(LogPath());
        SetAlertHandler([this](const QString &Text) { FAlerts.append(Text); });
        SetFlushErrorHandler([this](const QString &Text) { FFlushErrors.append(Text); });
    }
    void TearDown() override
    {
        SetAlertHandler({});
        SetFlushErrorHandler({});
        OpenLog();
        TTestEnv::TearDown();
    }
    QString LogPath() const { return HomeFile(QStringLiteral("rotaplanner.log")); }
    QStringList LogLines() const
    {
        QString Text = FromCp1250(ReadFileBytes(LogPath()));
        EXPECT_TRUE(Text.isEmpty() || Text.endsWith(u"\r\n"));
        Text.chop(2);
        return Text.isEmpty() ? QStringList() : Text.split(QStringLiteral("\r\n"));
    }

    QStringList FAlerts;
    QStringList FFlushErrors;
};

} // namespace

TEST_F(MsgLogTest, LineIsDateTimeSourceBlankColonMessageInCp1250)
{
    LogMessage(QStringLiteral("Opcje"), llError, QStringLiteral("Błąd podczas ładowania"));
    EXPECT_FALSE(QFile::exists(LogPath())); // nothing reaches the file before a flush
    FlushLog();
    const QStringList Lines = LogLines();
    ASSERT_EQ(Lines.size(), 1);
    static const QRegularExpression Format(
        QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d Opcje : Błąd podczas ładowania$"));
    EXPECT_TRUE(Format.match(Lines.first()).hasMatch()) << Lines.first().toStdString();
    EXPECT_TRUE(ReadFileBytes(LogPath()).contains("\xB3\xB9")); // "ła" as Windows-1250 bytes
    EXPECT_TRUE(FAlerts.isEmpty());
}

TEST_F(MsgLogTest, FlushAppendsToAnExistingFileAndEmptiesTheBuffer)
{
    WriteFileBytes(LogPath(), "stara linia\r\n");
    LogMessage(QStringLiteral("DB"), llInfo, QStringLiteral("pierwsza"));
    FlushLog();
    FlushLog(); // an empty buffer adds nothing
    LogMessage(QStringLiteral("DB"), llWarning, QStringLiteral("druga"));
    CloseLog();
    const QStringList Lines = LogLines();
    ASSERT_EQ(Lines.size(), 3);
    EXPECT_EQ(Lines[0], u"stara linia");
    EXPECT_TRUE(Lines[1].endsWith(u" DB : pierwsza"));
    EXPECT_TRUE(Lines[2].endsWith(u" DB : druga"));
}

TEST_F(MsgLogTest, AfterCloseNothingIsLogged)
{
    LogMessage(QStringLiteral("Finalizacja"), llInfo, QStringLiteral("przed"));
    CloseLog();
    LogMessage(QStringLiteral("Finalizacja"), llInfo, QStringLiteral("po"));
    LogMessage(QStringLiteral("Finalizacja"), llAlert, QStringLiteral("alarm po"));
    FlushLog();
    OpenLog();
    FlushLog();
    const QStringList Lines = LogLines();
    ASSERT_EQ(Lines.size(), 1);
    EXPECT_TRUE(Lines[0].endsWith(u"przed"));
    EXPECT_EQ(FAlerts, QStringList{QStringLiteral("alarm po")}); // the dialog still shows
}

TEST_F(MsgLogTest, AlertReachesTheUserOnlyFromTheMainThread)
{
    LogMessage(QStringLiteral("Opcje"), llAlert, QStringLiteral("z głównego"));
    std::thread Worker([] { LogMessage(QStringLiteral("Task Processor: x"), llAlert, QStringLiteral("z wątku")); });
    Worker.join();
    EXPECT_EQ(FAlerts, QStringList{QStringLiteral("z głównego")});
    FlushLog();
    const QStringList Lines = LogLines();
    ASSERT_EQ(Lines.size(), 2);
    EXPECT_TRUE(Lines[1].endsWith(u"Task Processor: x : z wątku"));
}

TEST_F(MsgLogTest, FailedFlushIsReportedAndKeepsTheLinesForTheNextFlush)
{
    ASSERT_TRUE(QDir().mkpath(LogPath())); // a folder where the file should be
    LogMessage(QStringLiteral("Opcje"), llInfo, QStringLiteral("pierwsza"));
    FlushLog();
    ASSERT_EQ(FFlushErrors.size(), 1);
    EXPECT_TRUE(FFlushErrors.first().contains(u"rotaplanner.log"));
    LogMessage(QStringLiteral("Opcje"), llInfo, QStringLiteral("druga"));
    FlushLog(); // still failing: nothing lost, reported again
    EXPECT_EQ(FFlushErrors.size(), 2);
    ASSERT_TRUE(QDir(LogPath()).removeRecursively());
    LogMessage(QStringLiteral("Opcje"), llInfo, QStringLiteral("trzecia"));
    FlushLog();
    const QStringList Lines = LogLines();
    ASSERT_EQ(Lines.size(), 3);
    EXPECT_TRUE(Lines[0].endsWith(u" Opcje : pierwsza"));
    EXPECT_TRUE(Lines[1].endsWith(u" Opcje : druga"));
    EXPECT_TRUE(Lines[2].endsWith(u" Opcje : trzecia"));
}

TEST_F(MsgLogTest, ConcurrentWritersAndFlushesLoseAndMixNothing)
{
    constexpr int Writers = 4;
    constexpr int LinesEach = 300;
    std::vector<std::thread> Threads;
    for (int W = 0; W < Writers; ++W)
        Threads.emplace_back([W] {
            for (int I = 0; I < LinesEach; ++I)
                LogMessage(QStringLiteral("W%1").arg(W), llInfo, QStringLiteral("linia %1").arg(I));
        });
    for (int I = 0; I < 20; ++I)
        FlushLog();
    for (std::thread &T : Threads)
        T.join();
    FlushLog();
    const QStringList Lines = LogLines();
    ASSERT_EQ(Lines.size(), Writers * LinesEach);
    static const QRegularExpression Format(QStringLiteral("^[\\d.]+ [\\d:]+ W\\d : linia \\d+$"));
    QSet<QString> Distinct;
    for (const QString &Line : Lines) {
        ASSERT_TRUE(Format.match(Line).hasMatch()) << Line.toStdString();
        Distinct.insert(Line.section(u' ', 2));
    }
    EXPECT_EQ(Distinct.size(), Writers * LinesEach);
}
