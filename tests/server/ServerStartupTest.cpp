/*
 * Runs real server processes to check how they start, refuse to start, stop and recover, and what
 * they leave in the database folder. A test usually calls Start, works through FClient, then ends
 * the process and starts another on the same folder to see what was kept. Where a state cannot be
 * reached through the protocol, WithDatabase edits the SQLite file directly, and only while no
 * server is running on it. Tests that expect a refusal, or a port or folder other than the one
 * asked for, use a TServerProcess of their own instead of Start.
 */
#include "ServerFixture.h"

#include "server/uDBSchema.h"
#include "server/uDBStorage.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpServer>

#include <optional>

namespace {

const QString Id = QStringLiteral("id");

// Taking the file name from the storage class keeps the tests on the file the server itself opens.
QString DatabaseFile(const QString &Folder)
{
    return QDir(Folder).filePath(QString::fromUtf8(TDBStorage::FileName));
}

// Runs Work on a connection of its own to the database file, closed before returning.
template <typename F>
void WithDatabase(const QString &File, F Work)
{
    // Qt keeps connections in a registry by name. The address of the local Work differs between
    // calls that are active at once, so nested calls would not share a connection.
    const QString Name = QStringLiteral("test_%1").arg(quintptr(&Work));
    {
        // Db lives only in this inner block, because Qt expects no QSqlDatabase handle to remain
        // when the connection is removed below.
        QSqlDatabase Db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), Name);
        Db.setDatabaseName(File);
        ASSERT_TRUE(Db.open());
        Work(Db);
        Db.close();
    }
    QSqlDatabase::removeDatabase(Name);
}

} // namespace

// The program's own server: its command line, its folder and its SQLite file.
class ServerStartupTest : public TTestEnv
{
protected:
    void SetUp() override
    {
        TTestEnv::SetUp();
        SKIP_IN_GROUP_MODE();
    }

    // Only a path: a test that prepares a database before the first server runs has to make the
    // folder with mkpath.
    QString DbFolder() const { return HomeFile(QStringLiteral("DB")); }

    // Starts a server on Folder and connects a greeted client.
    void Start(const QString &Folder)
    {
        // The old client goes first, then the assignment destroys the old process object, and only
        // then is the new server started. Tests that reuse a folder kill the old server
        // beforehand, since a folder admits one server at a time.
        FClient.reset();
        FServer = std::make_unique<TServerProcess>();
        const quint16 Port = FreeTcpPort();
        ASSERT_TRUE(FServer->Start({QString::number(Port), Folder})) << FServer->StdErr().toStdString();
        FClient = std::make_unique<TLineClient>();
        ASSERT_TRUE(FClient->Connect(Port));
        ASSERT_TRUE(FClient->Greet());
    }

    // Members are destroyed in reverse order, so FClient, declared last, disconnects before the
    // server object goes away.
    std::unique_ptr<TServerProcess> FServer;
    std::unique_ptr<TLineClient> FClient;
};

TEST_F(ServerStartupTest, RefusesToStartWithAClearMessageAndNonZeroStatus)
{
    WriteFileBytes(HomeFile(QStringLiteral("file")), "not a folder");
    WriteFileBytes(HomeFile(QStringLiteral("Garbage/library.sqlite")), QByteArray(8192, 'g'));
    const QString Port = QString::number(FreeTcpPort());
    // SecretLine defaults to the correct secret, so a case that leaves it out can be refused only
    // for its arguments or folder. The first two cases override it: std::nullopt for no secret and
    // a lone line end for an empty one.
    struct TCase
    {
        const char *Name;
        QStringList Arguments;
        std::optional<QByteArray> SecretLine = TServerProcess::Secret() + '\n';
    };
    const TCase Cases[] = {
        {"no secret on standard input", {Port, DbFolder()}, std::nullopt},
        {"empty secret", {Port, DbFolder()}, QByteArray("\n")},
        {"folder is a file", {Port, HomeFile(QStringLiteral("file"))}},
        {"parent folder missing", {Port, HomeFile(QStringLiteral("missing/DB"))}},
        {"not a database", {Port, HomeFile(QStringLiteral("Garbage"))}},
        {"port not a number", {QStringLiteral("port"), DbFolder()}},
        {"unknown option", {QStringLiteral("--frobnicate"), Port, DbFolder()}},
    };
    for (const TCase &C : Cases) {
        TServerProcess Server;
        EXPECT_FALSE(Server.Start(C.Arguments, C.SecretLine)) << C.Name;
        // The exit code and the complete error text are to be had only once the process has ended.
        ASSERT_TRUE(Server.WaitForEnd()) << C.Name;
        // NormalExit together with a non-zero code tells a deliberate refusal from a crash.
        EXPECT_EQ(Server.ExitStatus(), QProcess::NormalExit) << C.Name;
        EXPECT_NE(Server.ExitCode(), 0) << C.Name;
        EXPECT_FALSE(Server.StdErr().trimmed().isEmpty()) << C.Name;
    }
    // Nothing was created for the refused starts.
    EXPECT_FALSE(QFileInfo::exists(HomeFile(QStringLiteral("missing"))));
    // Several refused cases name this folder, so the secret and the arguments must be checked
    // before it is created.
    EXPECT_FALSE(QFileInfo::exists(DbFolder()));
}

// Another program holding the stored port must not leave this one without a server (or, worse,
// talking to that program's server): the server takes a free port and says which.
TEST_F(ServerStartupTest, ATakenPortGivesAFreeOneNamedOnTheReadyLine)
{
    // Port 0 lets the system pick a free port. Occupier is declared before Server and therefore
    // holds the port until the server object is gone.
    QTcpServer Occupier;
    ASSERT_TRUE(Occupier.listen(QHostAddress::LocalHost, 0));
    TServerProcess Server;
    ASSERT_TRUE(Server.Start({QString::number(Occupier.serverPort()), DbFolder()})) << Server.StdErr().toStdString();
    // Port() gives the port in use, not the one asked for, so clients must connect to that.
    EXPECT_NE(Server.Port(), Occupier.serverPort());
    TLineClient Client;
    ASSERT_TRUE(Client.Connect(Server.Port()));
    EXPECT_TRUE(Client.Greet());
}

TEST_F(ServerStartupTest, TheEndOfStandardInputEndsTheServer)
{
    Start(DbFolder());
    // Nobody sends Close here; the end of input alone must lead to an orderly exit with code 0.
    FServer->CloseInput();
    ASSERT_TRUE(FServer->WaitForEnd());
    EXPECT_EQ(FServer->ExitStatus(), QProcess::NormalExit);
    EXPECT_EQ(FServer->ExitCode(), 0);
}

TEST_F(ServerStartupTest, OneServerPerDatabaseFolder)
{
    Start(DbFolder());
    TServerProcess Second;
    // The second server gets a free port of its own, so the shared folder is the only thing left
    // to refuse it for.
    EXPECT_FALSE(Second.Start({QString::number(FreeTcpPort()), DbFolder()}));
    ASSERT_TRUE(Second.WaitForEnd());
    EXPECT_NE(Second.ExitCode(), 0);
    EXPECT_TRUE(Second.StdErr().contains(QStringLiteral("używana")));

    // A killed server leaves its lock behind, but not its claim.
    FServer->Kill();
    // Starting on the same folder works only if the lock left by the killed process is recognised
    // as stale.
    Start(DbFolder());
    EXPECT_TRUE(FServer->Running());
}

// Ids travel as 32-bit numbers. Once the largest one is taken a new record gets the lowest id
// free, never one the program cannot hold, and a record beyond it (left by an older server) is
// never paged, so a load always ends.
TEST_F(ServerStartupTest, IdsStayWithinTheProtocolsRange)
{
    Start(DbFolder());
    const auto NewArtist = [this](const QJsonObject &Artist) {
        return FClient->Request(QStringLiteral("updateArtist"), Artist);
    };
    // An explicit id is accepted for a new record. This one is the largest id minus one, so the
    // next artist gets 2147483647 and the one after that, with the top taken, falls back to 1.
    EXPECT_FALSE(IsError(NewArtist({{Id, 2147483646}, {QStringLiteral("name"), QStringLiteral("Przedostatni")}})));
    EXPECT_EQ(NewArtist({{QStringLiteral("name"), QStringLiteral("Ostatni")}})
                  .value(QStringLiteral("data"))
                  .toObject()
                  .value(Id)
                  .toInt(),
              2147483647);
    EXPECT_EQ(NewArtist({{QStringLiteral("name"), QStringLiteral("Pierwszy wolny")}})
                  .value(QStringLiteral("data"))
                  .toObject()
                  .value(Id)
                  .toInt(),
              1);
    // 2147483648 is one past the largest signed 32-bit number; it is written as a double because
    // it does not fit an int.
    EXPECT_TRUE(IsError(NewArtist({{Id, 2147483648.0}, {QStringLiteral("name"), QStringLiteral("Za daleko")}})));
    FServer->Kill();

    // The server has just refused this id, so the row can only be planted in the file, after the
    // server has been killed.
    WithDatabase(DatabaseFile(DbFolder()), [](QSqlDatabase &Db) {
        QSqlQuery Q(Db);
        EXPECT_TRUE(Q.exec(QStringLiteral("INSERT INTO artists (id, name) VALUES (2147483648, 'Dawny błąd')")));
    });
    Start(DbFolder());
    QJsonArray Ids;
    for (const QJsonValue &Artist :
         FClient->Data(QStringLiteral("getNextArtists"), QJsonObject{{QStringLiteral("prevId"), -1}})
             .toObject()
             .value(QStringLiteral("content"))
             .toArray())
        Ids.append(Artist.toObject().value(Id));
    // The page is in ascending id order and leaves out 2147483648.
    EXPECT_EQ(Ids, (QJsonArray{1, 2147483646, 2147483647}));
    // Paging passes the last id received as prevId. The planted row has a greater id, yet the
    // answer must be an empty page with eof set, or a client would keep asking.
    const QJsonObject Last =
        FClient->Data(QStringLiteral("getNextArtists"), QJsonObject{{QStringLiteral("prevId"), 2147483647}}).toObject();
    EXPECT_TRUE(Last.value(QStringLiteral("content")).toArray().isEmpty());
    EXPECT_TRUE(Last.value(QStringLiteral("eof")).toBool());
}

// A song at the top of the range blocks no later song, and a new song never takes the id of
// a deleted one whose plays the history still holds.
TEST_F(ServerStartupTest, ANewSongTakesTheLowestIdNoRecordOrPlayUses)
{
    Start(DbFolder());
    const auto NewSong = [this](const QJsonObject &Song) {
        // The fallback -1 marks a reply without an id and equals none of the ids expected below.
        return FClient->Data(QStringLiteral("updateSong"), Song).toObject().value(Id).toInt(-1);
    };
    ASSERT_EQ(NewSong({{QStringLiteral("title"), QStringLiteral("Pierwsza")}}), 1);
    FClient->Data(QStringLiteral("addSongsPlayTime"),
                  QJsonArray{QJsonObject{{Id, 1}, {QStringLiteral("date"), 45000.25}}});
    // Deleting the song leaves its play in the history, so id 1 now belongs to no song but is
    // still referred to.
    FClient->Data(QStringLiteral("deleteSong"), QJsonObject{{Id, 1}});
    // With the top id taken, the next one cannot be found by adding 1 to the largest, and the
    // search for a gap begins.
    ASSERT_EQ(NewSong({{Id, 2147483647}, {QStringLiteral("title"), QStringLiteral("Ostatnia")}}), 2147483647);
    // Id 1 is skipped because of the remaining play, so the two new songs get 2 and then 3.
    for (const int Expected : {2, 3})
        EXPECT_EQ(NewSong({{QStringLiteral("title"), QStringLiteral("Nowa")}}), Expected);
}

// Other users of the machine can neither read nor change the library.
TEST_F(ServerStartupTest, TheDatabaseFolderIsPrivate)
{
    Start(DbFolder());
    FClient->Data(QStringLiteral("updateSong"), QJsonObject{{QStringLiteral("title"), QStringLiteral("Prywatna")}});
    // The mask leaves out the owner's bits, and what remains must be empty. Execute counts for the
    // folder, where it means the right to enter it.
    EXPECT_EQ(QFileInfo(DbFolder()).permissions() &
                  (QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther | QFile::WriteGroup |
                   QFile::WriteOther),
              QFileDevice::Permissions());
    // Going through the whole folder also covers files that SQLite may keep beside the database,
    // such as a journal. The song stored above makes sure there is something to look at.
    for (const QString &Name : QDir(DbFolder()).entryList(QDir::Files))
        EXPECT_EQ(QFileInfo(QDir(DbFolder()).filePath(Name)).permissions() &
                      (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
                  QFileDevice::Permissions())
            << Name.toStdString();
}

TEST_F(ServerStartupTest, HomeOptionPutsTheDefaultDatabaseInTheProgramFolder)
{
    TServerProcess Server;
    const quint16 Port = FreeTcpPort();
    // No database folder is passed, only the home folder and the port, so the server has to derive
    // DB inside it.
    ASSERT_TRUE(Server.Start({QStringLiteral("--home"), Home(), QString::number(Port)}))
        << Server.StdErr().toStdString();
    TLineClient Client;
    ASSERT_TRUE(Client.Connect(Port));
    ASSERT_TRUE(Client.Greet());
    // A server accepts load only for its own folder, so success here proves which one it chose.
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
    // The kill gives the server no chance to write anything out on the way down, so the song and
    // play must have been stored by the time they were answered. CrashExit confirms it did not end
    // in an orderly way.
    FServer->Kill();
    EXPECT_EQ(FServer->ExitStatus(), QProcess::CrashExit);

    Start(DbFolder());
    // The song must come back exactly as sent, with nothing but its id added.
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
    // With a single schema version there would be nothing to upgrade and the test would prove
    // nothing.
    ASSERT_GT(LatestSchemaVersion(), 1);
    ASSERT_TRUE(QDir().mkpath(DbFolder()));
    WithDatabase(DatabaseFile(DbFolder()), [](QSqlDatabase &Db) {
        // The second argument stops the upgrade at version 1, which gives a file as the first
        // version would have laid it out.
        UpgradeSchema(Db, 1);
        QSqlQuery Q(Db);
        EXPECT_TRUE(Q.exec(QStringLiteral("INSERT INTO songs (id, artist_id, album_id, json) "
                                          "VALUES (5, 2, -1, '{\"title\":\"Stara\"}')")));
        EXPECT_TRUE(Q.exec(QStringLiteral("INSERT INTO artists (id, name) VALUES (2, 'Dawny')")));
        EXPECT_TRUE(Q.exec(QStringLiteral("INSERT INTO song_plays (song_id, play_time) VALUES (5, 44000.5)")));
    });

    Start(DbFolder());
    // The reply is the stored json with the id added: song 5 comes back with its title only,
    // although its row also has an artist and an album column.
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
    // Song 5 belongs to artist 2 and must disappear together with it.
    EXPECT_TRUE(FClient->Data(QStringLiteral("getNextSongs"), QJsonObject{{QStringLiteral("prevId"), -1}})
                    .toObject()
                    .value(QStringLiteral("content"))
                    .toArray()
                    .isEmpty());
    // The server has to be gone before the file is opened directly again.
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
    // Without a version argument the schema is brought up to the latest, so the row for 999 is the
    // only thing that sets this file apart from a usable one.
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
    // The message must name the version found, so that the user can tell why the database was
    // refused.
    EXPECT_TRUE(Server.StdErr().contains(QStringLiteral("999")));
}
