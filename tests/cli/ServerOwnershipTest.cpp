// The database server belongs to the program that started it: it ends with that program
// however the program ends, it serves only that program's folder, and nothing else on the
// machine can take it over or lock the program out.
#include "ServerProcessFixture.h"

#include <QFileInfo>
#include <QTcpServer>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

using ServerOwnershipTest = TServerProcessFixture;

TEST_F(ServerOwnershipTest, EndingTheProgramAnyWayEndsItsServer)
{
    BuildStation(300);
    const QDate Today = QDate::currentDate();
    for (const int Signal : {SIGTERM, SIGKILL}) {
        SCOPED_TRACE(Signal == SIGTERM ? "SIGTERM" : "SIGKILL");
        StartCli({u"generate"_s, u"--date"_s, DateArg(Today), u"--days"_s, u"365"_s, u"--on-empty"_s, u"continue"_s});
        ASSERT_TRUE(WaitFor([this] { return !ServerPids().isEmpty(); }, 30000)) << "the program started no server";
        ASSERT_EQ(FChild.state(), QProcess::Running) << "the program ended before it could be stopped";
        SignalCli(Signal);
        ASSERT_TRUE(FChild.waitForFinished(10000));
        // No process serves this folder any more. Whether the port is still unused is not asked: the
        // tests run side by side, and another test's server may take a freed port at once.
        EXPECT_TRUE(WaitFor([this] { return ServerPids().isEmpty(); }, 2000)) << "the server outlived its program";
    }
}

TEST_F(ServerOwnershipTest, EndingTheWindowedProgramAnyWayEndsItsServer)
{
    if (!QFileInfo::exists(BuiltExecutableDir() + u"/rotaplanner"_s))
        GTEST_SKIP() << "the windowed program is not built";
    BuildStation(300);
    for (const int Signal : {SIGTERM, SIGKILL}) {
        SCOPED_TRACE(Signal == SIGTERM ? "SIGTERM" : "SIGKILL");
        StartWindow();
        ASSERT_TRUE(WaitFor([this] { return !ServerPids().isEmpty(); }, 30000)) << "the window started no server";
        ASSERT_EQ(FChild.state(), QProcess::Running) << FChild.readAllStandardError().toStdString();
        SignalCli(Signal);
        ASSERT_TRUE(FChild.waitForFinished(10000));
        EXPECT_TRUE(WaitFor([this] { return ServerPids().isEmpty(); }, 2000)) << "the server outlived its window";
    }
}

TEST_F(ServerOwnershipTest, ASecondFolderNeverSeesTheFirstsData)
{
    // The first program runs on the stored port with one song in its library.
    auto First = StartLoadedSongsModule(Port);
    ASSERT_TRUE(First->IsLoaded());
    auto Song = std::make_unique<TDBSong>();
    Song->Title = u"Tylko pierwszy"_s;
    ASSERT_TRUE(First->SaveSong(Song));

    // A second program on another folder, configured with the same port.
    QTemporaryDir Second;
    ASSERT_EQ(RunCli({u"demo"_s, u"--songs"_s, u"50"_s, u"--seed"_s, u"3"_s}, Second.path()), 0) << Err.toStdString();
    EXPECT_NE(ChildPort(), int(Port)) << "the second program stored the free port its server took";
    EXPECT_TRUE(QFileInfo::exists(Second.filePath(u"DB/library.sqlite"_s)));

    const auto Songs = First->Client().RequestObj(u"getNextSongs"_s, QJsonObject{{u"prevId"_s, -1}});
    ASSERT_TRUE(Songs);
    const QJsonArray Content = Songs->value(u"data"_s).toObject().value(u"content"_s).toArray();
    ASSERT_EQ(Content.size(), 1) << "the demonstration's songs went into the first folder";
    EXPECT_EQ(Content.first().toObject().value(u"title"_s).toString(), u"Tylko pierwszy"_s);
}

// Something that accepts connections on the stored port and never answers (a hung server of
// another program, or anything else) must not keep the program from starting its own.
TEST_F(ServerOwnershipTest, ASilentListenerOnTheStoredPortDoesNotLockTheProgramOut)
{
    QTcpServer Silent;
    ASSERT_TRUE(Silent.listen(QHostAddress::LocalHost, Port));
    BuildStation(50);
    EXPECT_NE(ChildPort(), int(Port));
}

TEST_F(ServerOwnershipTest, ARelativeHomeIsTheFolderNamedFromWhereTheProgramStarted)
{
    BuildStation(1500);
    const QFileInfo HomeInfo(Home());
    StartCli({u"generate"_s, u"--date"_s, DateArg(QDate::currentDate()), u"--on-empty"_s, u"continue"_s, u"--seed"_s,
              u"5"_s},
             HomeInfo.absolutePath(), HomeInfo.fileName());
    ASSERT_EQ(WaitCli(), 0) << Err.toStdString();
    EXPECT_TRUE(Out.contains(QRegularExpression(u"pozycje [1-9]\\d*, puste 0,"_s))) << Out.toStdString();
    EXPECT_FALSE(QFileInfo::exists(Home() + u'/' + HomeInfo.fileName()))
        << "nothing was read or made below the program folder";
}
