#include "ServerFixture.h"

#include "server/uDBSchema.h"
#include "server/uDBStorage.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpServer>

namespace {

const QString Id = QStringLiteral("id");

QString DatabaseFile(const QString &Folder)
{
    return QDir(Folder).filePath(QString::fromUtf8(TDBStorage::FileName));
}

// Runs Work on a connection of its own to the database file, closed before returning.
template <typename F>
void WithDatabase(const QString &File, F Work)
{
    const QString Name = QStringLiteral("test_%1").arg(quintptr(&Work));
    {
        QSqlDatabase Db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), Name);
        Db.setDatabaseName(File);
        ASSERT_TRUE(Db.open());
        Work(Db);
        Db.close();
    }
    QSqlDatabase::removeDatabase(Name);
}

} // namespace

class ServerStartupTest : public TTestEnv
{
protected:
    QString DbFolder() const { return HomeFile(QStringLiteral("DB")); }

    // Starts a server on Folder and connects a greeted client.
    void Start(const QString &Folder)
    {
        FClient.reset();
        FServer = std::make_unique<TServerProcess>();
        const quint16 Port = FreeTcpPort();
        ASSERT_TRUE(FServer->Start({QString::number(Port), Folder})) << FServer->StdErr().toStdString();
        FClient = std::make_unique<TLineClient>();
        ASSERT_TRUE(FClient->Connect(Port));
        ASSERT_TRUE(FClient->Greet());
    }

    std::unique_ptr<TServerProcess> FServer;
    std::unique_ptr<TLineClient> FClient;
};

TEST_F(ServerStartupTest, RefusesToStartWithAClearMessageAndNonZeroStatus)
{
    QTcpServer Occupier;
    ASSERT_TRUE(Occupier.listen(QHostAddress::LocalHost, 0));
    WriteFileBytes(HomeFile(QStringLiteral("file")), "not a folder");
    WriteFileBytes(HomeFile(QStringLiteral("Garbage/library.sqlite")), QByteArray(8192, 'g'));
    const QString Port = QString::number(FreeTcpPort());
    struct TCase
    {
        const char *Name;
        QStringList Arguments;
    };
    const TCase Cases[] = {
        {"port in use", {QString::number(Occupier.serverPort()), DbFolder()}},
        {"folder is a file", {Port, HomeFile(QStringLiteral("file"))}},
        {"parent folder missing", {Port, HomeFile(QStringLiteral("missing/DB"))}},
        {"not a database", {Port, HomeFile(QStringLiteral("Garbage"))}},
        {"port not a number", {QStringLiteral("port"), DbFolder()}},
        {"unknown option", {QStringLiteral("--frobnicate"), Port, DbFolder()}},
    };
    for (const TCase &C : Cases) {
        TServerProcess Server;
        EXPECT_FALSE(Server.Start(C.Arguments)) << C.Name;
        ASSERT_TRUE(Server.WaitForEnd()) << C.Name;
        EXPECT_EQ(Server.ExitStatus(), QProcess::NormalExit) << C.Name;
        EXPECT_NE(Server.ExitCode(), 0) << C.Name;
        EXPECT_FALSE(Server.StdErr().trimmed().isEmpty()) << C.Name;
    }
    // Nothing was created for the refused starts.
    EXPECT_FALSE(QFileInfo::exists(HomeFile(QStringLiteral("missing"))));
    EXPECT_FALSE(QFileInfo::exists(DbFolder()));
}

TEST_F(ServerStartupTest, HomeOptionPutsTheDefaultDatabaseInTheProgramFolder)
{
    TServerProcess Server;
    const quint16 Port = FreeTcpPort();
    ASSERT_TRUE(Server.Start({QStringLiteral("--home"), Home(), QString::number(Port)}))
        << Server.StdErr().toStdString();
    TLineClient Client;
    ASSERT_TRUE(Client.Connect(Port));
    ASSERT_TRUE(Client.Greet());
    EXPECT_FALSE(IsError(Client.Request(QStringLiteral("load"), QByteArray("\"" + DbFolder().toUtf8() + "\""))));
    EXPECT_TRUE(QFileInfo::exists(DatabaseFile(DbFolder())));
}

TEST_F(ServerStartupTest, ConfirmedWritesSurviveAKilledServer)
{
    Start(DbFolder());
    const QJsonObject Song{{QStringLiteral("title"), QStringLiteral("Przetrwa")}, {QStringLiteral("playTime"), 1000}};
    const int SongId = FClient->Data(QStringLiteral("updateSong"), Song).toObject().value(Id).toInt(-1);
    FClient->Data(QStringLiteral("addSongsPlayTime"),
                  QJsonArray{QJsonObject{{Id, SongId}, {QStringLiteral("date"), 45000.25}}});
    FServer->Kill();
    EXPECT_EQ(FServer->ExitStatus(), QProcess::CrashExit);

    Start(DbFolder());
    QJsonObject Expected = Song;
    Expected.insert(Id, SongId);
    EXPECT_EQ(FClient->Data(QStringLiteral("getNextSongs"), QJsonObject{{QStringLiteral("prevId"), -1}})
                  .toObject()
                  .value(QStringLiteral("content"))
                  .toArray(),
              QJsonArray{Expected});
    EXPECT_EQ(
        FClient->Data(QStringLiteral("getSongPlayTimes"), QJsonObject{{Id, SongId}, {QStringLiteral("total"), true}})
            .toArray(),
        QJsonArray{45000.25});
}

TEST_F(ServerStartupTest, OpensADatabaseOfTheFirstSchemaVersionAndUpgradesIt)
{
    ASSERT_GT(LatestSchemaVersion(), 1);
    ASSERT_TRUE(QDir().mkpath(DbFolder()));
    WithDatabase(DatabaseFile(DbFolder()), [](QSqlDatabase &Db) {
        UpgradeSchema(Db, 1);
        QSqlQuery Q(Db);
        EXPECT_TRUE(Q.exec(QStringLiteral("INSERT INTO songs (id, artist_id, album_id, json) "
                                          "VALUES (5, 2, -1, '{\"title\":\"Stara\"}')")));
        EXPECT_TRUE(Q.exec(QStringLiteral("INSERT INTO artists (id, name) VALUES (2, 'Dawny')")));
        EXPECT_TRUE(Q.exec(QStringLiteral("INSERT INTO song_plays (song_id, play_time) VALUES (5, 44000.5)")));
    });

    Start(DbFolder());
    EXPECT_EQ(FClient->Data(QStringLiteral("getNextSongs"), QJsonObject{{QStringLiteral("prevId"), -1}})
                  .toObject()
                  .value(QStringLiteral("content"))
                  .toArray(),
              QJsonArray{QJsonObject({{Id, 5}, {QStringLiteral("title"), QStringLiteral("Stara")}})});
    EXPECT_EQ(FClient->Data(QStringLiteral("getSongPlayTimes"), QJsonObject{{Id, 5}, {QStringLiteral("total"), true}})
                  .toArray(),
              QJsonArray{44000.5});
    // Deleting the artist relies on what the upgrade added.
    FClient->Data(QStringLiteral("deleteArtist"), QJsonObject{{Id, 2}});
    EXPECT_TRUE(FClient->Data(QStringLiteral("getNextSongs"), QJsonObject{{QStringLiteral("prevId"), -1}})
                    .toObject()
                    .value(QStringLiteral("content"))
                    .toArray()
                    .isEmpty());
    FClient->Request(QStringLiteral("Close"), QByteArrayLiteral("\"\""));
    ASSERT_TRUE(FServer->WaitForEnd());

    WithDatabase(DatabaseFile(DbFolder()), [](QSqlDatabase &Db) {
        EXPECT_EQ(SchemaVersion(Db), LatestSchemaVersion());
        EXPECT_NO_THROW(CheckSchema(Db));
    });
}

TEST_F(ServerStartupTest, RefusesADatabaseOfANewerSchema)
{
    ASSERT_TRUE(QDir().mkpath(DbFolder()));
    WithDatabase(DatabaseFile(DbFolder()), [](QSqlDatabase &Db) {
        UpgradeSchema(Db);
        QSqlQuery Q(Db);
        EXPECT_TRUE(Q.exec(QStringLiteral("INSERT INTO schema_version (version, description, applied) "
                                          "VALUES (999, 'from the future', 0)")));
    });
    TServerProcess Server;
    EXPECT_FALSE(Server.Start({QString::number(FreeTcpPort()), DbFolder()}));
    ASSERT_TRUE(Server.WaitForEnd());
    EXPECT_NE(Server.ExitCode(), 0);
    EXPECT_TRUE(Server.StdErr().contains(QStringLiteral("999")));
}
