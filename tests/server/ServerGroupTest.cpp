/*
 * Runs the real server executable in group mode and checks it from outside, through its line
 * protocol, exit codes, error output and accounts file. A test usually writes a configuration, may
 * add stations or users with separate runs of the program, starts the server and then logs in one
 * or more clients. The fixture keeps the PostgreSQL database for the length of a test and the
 * SQLite library stays in the test's folder, so a second Start finds the data of the first. Each
 * Start picks a new port, which means clients made before it cannot be used afterwards.
 */
#include "ServerFixture.h"

#include "server/uDBServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace {

const QString Id = QStringLiteral("id");

// One play as the protocol carries it. Date is a day number with the time as its fraction:
// 46000.25 is a quarter of the way through day 46000.
QJsonObject Play(int SongId, double Date)
{
    return {{Id, SongId}, {QStringLiteral("date"), Date}};
}

// Gives an empty string for a success and for a missing reply alike. A comparison with an expected
// text therefore fails in both cases.
QString ErrorText(const QJsonObject &Reply)
{
    return IsError(Reply) ? Reply.value(QStringLiteral("data")).toString() : QString();
}

} // namespace

// A group's server: started from a configuration file, every session logs in and names its
// station. Runs on the storage of the run (SQLite in a folder, or the test cluster).
class ServerGroupTest : public TTestEnv
{
protected:
    QString Folder() const { return HomeFile(QStringLiteral("group")); }

    // Can be called more than once in a test. The first call creates the PostgreSQL database and
    // later ones keep it; the port is new each time, while the accounts file stays as it is.
    QString WriteConfig(const QString &ServerExtra = {})
    {
        if (TestStorage() == TTestStorage::PostgreSQL && !FPostgres)
            FPostgres = NewTestDatabase();
        FPort = FreeTcpPort();
        return WriteGroupConfig(Folder(), FPort, FPostgres, {}, ServerExtra);
    }

    void Start(const QString &ServerExtra = {})
    {
        const QString Config = WriteConfig(ServerExtra);
        // Assigning the new object destroys the previous one, which kills its process. The old
        // server is thus gone before the new one opens the same storage.
        FServer = std::make_unique<TServerProcess>();
        ASSERT_TRUE(FServer->Start({QStringLiteral("--config"), Config}, std::nullopt))
            << FServer->StdErr().toStdString();
    }

    std::unique_ptr<TLineClient> Client(const TLogin &Login = {})
    {
        auto C = std::make_unique<TLineClient>();
        EXPECT_TRUE(C->Connect(FPort));
        const QJsonObject Reply = C->GreetGroup(Login);
        // Reported without ending the test, since this function returns a value. The client is
        // handed back even when its login was refused.
        EXPECT_FALSE(IsError(Reply) || Reply.isEmpty()) << QJsonDocument(Reply).toJson().toStdString();
        return C;
    }

    // Runs RotaplannerDB with Args and Input on its standard input; the exit code.
    int RunServerCommand(const QStringList &Args, const QByteArray &Input, QString *Output = nullptr)
    {
        QProcess P;
        P.start(BuiltExecutableDir() + QStringLiteral("/RotaplannerDB"), Args);
        EXPECT_TRUE(P.waitForStarted());
        P.write(Input);
        // Closing the input lets a command that reads to the end of it finish, also when Input is
        // empty.
        P.closeWriteChannel();
        EXPECT_TRUE(P.waitForFinished(60000));
        if (Output)
            *Output = QString::fromLocal8Bit(P.readAllStandardOutput() + P.readAllStandardError());
        // A crash becomes -1, so it cannot be taken for an exit code that the program chose.
        return P.exitStatus() == QProcess::NormalExit ? P.exitCode() : -1;
    }

    // Needs the configuration file on disk, so a test calls WriteConfig first. The command works
    // on the storage named there, not through a running server.
    int AddStation(const QString &Name)
    {
        return RunServerCommand({QStringLiteral("--config"), Folder() + QStringLiteral("/rotaplanner-db.conf"),
                                 QStringLiteral("--add-station"), Name},
                                {});
    }

    // Empty in a SQLite run, and WriteGroupConfig takes that as the sign to write the sqlite
    // driver.
    std::optional<TPostgresConnection> FPostgres;
    quint16 FPort = 0;
    std::unique_ptr<TServerProcess> FServer;
};

TEST_F(ServerGroupTest, NothingButALoginIsAnsweredBeforeOne)
{
    Start();
    TLineClient C;
    ASSERT_TRUE(C.Connect(FPort));
    // The plain greeting of the program; a secret belongs to the program's own server only.
    ASSERT_EQ(C.Exchange("RotaplannerDBv1"), "OK_RotaplannerDBv1");
    // Reads and writes are both tried, clearAll among them. Each refusal must mention the login,
    // and the session must survive all four, because the login below uses the same connection.
    for (const char *Request : {"getStatus", "getNextSongs", "addDayPlays", "clearAll"})
        EXPECT_TRUE(ErrorText(C.Request(QString::fromUtf8(Request), QJsonObject{{QStringLiteral("prevId"), -1}}))
                        .contains(QStringLiteral("login")))
            << Request;
    const TLogin Good;
    const QJsonObject Reply = C.Request(QStringLiteral("login"),
                                        QJsonObject{{QStringLiteral("user"), Good.User},
                                                    {QStringLiteral("password"), Good.Password},
                                                    {QStringLiteral("station"), Good.Station}});
    ASSERT_FALSE(IsError(Reply));
    // The reply repeats the station, which shows the session which history it now works on.
    EXPECT_EQ(Reply[QStringLiteral("data")][QStringLiteral("station")].toString(), Good.Station);
    EXPECT_FALSE(IsError(C.Request(QStringLiteral("getStatus"), QByteArrayLiteral("\"\""))));
}

TEST_F(ServerGroupTest, BadLoginsAreRefusedSlowlyAndLogged)
{
    Start();
    const TLogin Good;
    struct TCase
    {
        const char *What;
        TLogin Login;
        QString Expected;
    };
    // A wrong password and an unknown name must give the same text, so that the answer does not
    // tell which names exist.
    const QString WrongCredentials = QStringLiteral("Nieprawidłowa nazwa użytkownika lub hasło.");
    const TCase Cases[] = {
        {"wrong password", {Good.User, QStringLiteral("zgadywane"), Good.Station}, WrongCredentials},
        {"unknown user", {QStringLiteral("obcy"), Good.Password, Good.Station}, WrongCredentials},
        {"empty password", {Good.User, QString(), Good.Station}, WrongCredentials},
        {"unknown station",
         {Good.User, Good.Password, QStringLiteral("Radio Nieistniejące")},
         QStringLiteral("Nieznana stacja \"Radio Nieistniejące\".")},
    };
    for (const TCase &Case : Cases) {
        // Each case has its own connection, so a delay or a refusal in one cannot affect the next.
        TLineClient C;
        ASSERT_TRUE(C.Connect(FPort));
        QElapsedTimer Waited;
        // Started after connecting, so the time covers the greeting and the login but not the
        // setup of the connection.
        Waited.start();
        const QJsonObject Reply = C.GreetGroup(Case.Login);
        EXPECT_EQ(ErrorText(Reply), Case.Expected) << Case.What;
        // A wrong password is answered late, so guessing is slow.
        if (Case.Expected == WrongCredentials) {
            // Only a lower bound is checked, so a slow machine cannot make this fail.
            EXPECT_GE(Waited.elapsed(), TDBServer::FailedLoginDelayMs) << Case.What;
        }
        // The session stays usable for a correct login.
        const QJsonObject Again = C.Request(QStringLiteral("login"),
                                            QJsonObject{{QStringLiteral("user"), Good.User},
                                                        {QStringLiteral("password"), Good.Password},
                                                        {QStringLiteral("station"), Good.Station}});
        EXPECT_FALSE(IsError(Again)) << Case.What;
    }
    // Kill waits for the process to end, so the text read next is the whole of what it wrote to
    // its error output.
    FServer->Kill();
    const QString Log = FServer->StdErr();
    EXPECT_TRUE(Log.contains(QStringLiteral("Nieudane logowanie użytkownika \"redaktor\""))) << Log.toStdString();
    EXPECT_TRUE(Log.contains(QStringLiteral("Nieudane logowanie użytkownika \"obcy\""))) << Log.toStdString();
    // Passwords never reach the log.
    EXPECT_FALSE(Log.contains(QStringLiteral("zgadywane")));
    // The correct password was sent with an unknown name, with an unknown station and in the good
    // logins, so this covers refused and accepted attempts.
    EXPECT_FALSE(Log.contains(Good.Password));
}

TEST_F(ServerGroupTest, RefusesToStartWithoutWhatItNeeds)
{
    struct TCase
    {
        const char *What;
        QString ServerExtra; // appended to [server]
        QString Mention;     // in the error text
        bool EmptyAccounts = false;
    };
    const QString Cert = TestDataPath(QStringLiteral("server/test-server.crt"));
    const QString Key = TestDataPath(QStringLiteral("server/test-server.key"));
    // Each case adds one fault to a configuration that otherwise works. Mention is a piece of the
    // expected message, which ties the refusal to that fault and not to some other one.
    const TCase Cases[] = {
        {"network address without TLS", QStringLiteral("address = 0.0.0.0\n"), QStringLiteral("TLS")},
        {"network address, key only", QStringLiteral("address = 0.0.0.0\nkey = %1\n").arg(Key),
         QStringLiteral("razem")},
        {"certificate that is not one", QStringLiteral("certificate = %1\nkey = %2\n").arg(Key, Key),
         QStringLiteral("certyfikatu")},
        {"unknown key", QStringLiteral("colour = blue\n"), QStringLiteral("colour")},
        {"bad port", QStringLiteral("port = 70000\n"), QStringLiteral("70000")},
        {"bad address", QStringLiteral("address = nowhere\n"), QStringLiteral("nowhere")},
        {"no accounts", QString(), QStringLiteral("--add-user"), true},
    };
    for (const TCase &Case : Cases) {
        // WriteGroupConfig keeps an accounts file that it finds, so the folder is removed to give
        // each case the same starting point.
        QDir(Folder()).removeRecursively();
        // A later key of the same name wins: the case's lines come after the defaults.
        const QString Config = WriteConfig(Case.ServerExtra);
        // Must come after WriteConfig, which creates a valid account. The comment line leaves a
        // file that exists but holds no account.
        if (Case.EmptyAccounts)
            WriteFileBytes(Folder() + QStringLiteral("/accounts"), "# nikt\n");
        TServerProcess Server;
        EXPECT_FALSE(Server.Start({QStringLiteral("--config"), Config}, std::nullopt)) << Case.What;
        // Start also returns false when the deadline passes, so the end of the process and its
        // exit code are checked separately to tell a refusal from a hang.
        ASSERT_TRUE(Server.WaitForEnd());
        EXPECT_NE(Server.ExitCode(), 0) << Case.What;
        const QString Error = Server.StdErr();
        EXPECT_TRUE(Error.contains(Case.Mention)) << Case.What << ": " << Error.toStdString();
    }

    // Group options make no sense on the program's own command line, and the other way round.
    QString Output;
    // Exit code 2 is expected for a wrong combination of options, here --add-user without
    // --config.
    EXPECT_EQ(RunServerCommand({QStringLiteral("--add-user"), QStringLiteral("ania")}, "x\n", &Output), 2);
    EXPECT_TRUE(Output.contains(QStringLiteral("--config"))) << Output.toStdString();
    // The configuration itself is valid, so the refusal has to come from the port argument given
    // next to it.
    EXPECT_EQ(RunServerCommand({QStringLiteral("--config"), WriteConfig(), QStringLiteral("14890")}, {}, &Output), 2);
}

TEST_F(ServerGroupTest, ANetworkAddressIsServedOverTlsOnly)
{
    Start(QStringLiteral("address = 0.0.0.0\ncertificate = %1\nkey = %2\n")
              .arg(TestDataPath(QStringLiteral("server/test-server.crt")),
                   TestDataPath(QStringLiteral("server/test-server.key"))));

    // A client that does not speak TLS never gets as far as the greeting.
    TLineClient Plain;
    // Connecting succeeds because TLS begins above TCP. The refusal can show only in the exchange
    // that follows.
    ASSERT_TRUE(Plain.Connect(FPort));
    EXPECT_NE(Plain.Exchange("RotaplannerDBv1"), "OK_RotaplannerDBv1");

    TLineClient Secure;
    ASSERT_TRUE(Secure.ConnectTls(FPort));
    // The empty braces stand for a default TLogin, the same account that WriteConfig stored.
    const QJsonObject Reply = Secure.GreetGroup({});
    EXPECT_FALSE(IsError(Reply) || Reply.isEmpty()) << QJsonDocument(Reply).toJson().toStdString();
    // A write with an answer shows that requests work over TLS after the login as well. The id
    // falls back to -1 when it is missing, which the check below rejects.
    const int SongId =
        Secure.Data(QStringLiteral("updateSong"), QJsonObject{{QStringLiteral("title"), QStringLiteral("Szyfrem")}})
            .toObject()
            .value(Id)
            .toInt(-1);
    EXPECT_GE(SongId, 0);
}

TEST_F(ServerGroupTest, AddUserTakesThePasswordFromStandardInputAndKeepsOnlyAHash)
{
    // Creates the accounts file with "redaktor" in it, so the command has an existing account to
    // preserve.
    const QString Config = WriteConfig();
    const QString Accounts = Folder() + QStringLiteral("/accounts");
    const QByteArray Password = "Hasło Ani 2026";
    ASSERT_EQ(
        RunServerCommand({QStringLiteral("--config"), Config, QStringLiteral("--add-user"), QStringLiteral("ania")},
                         Password + '\n'),
        0);
    const QByteArray Stored = ReadFileBytes(Accounts);
    // The line break in the search ties the name to the start of a line, and "$argon2id$" is how
    // libsodium begins such a hash. The same search for "redaktor" needs a line above that account
    // too.
    EXPECT_TRUE(Stored.contains("\nania:$argon2id$")) << Stored.toStdString();
    EXPECT_TRUE(Stored.contains("\nredaktor:$argon2id$")) << "other accounts stay";
    EXPECT_FALSE(Stored.contains(Password));
    // Masking leaves just the read rights of the group and of others, and none of them may be set.
    // The owner's rights are not checked.
    EXPECT_EQ(QFileInfo(Accounts).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
              QFileDevice::Permissions());

    struct TCase
    {
        const char *What;
        QString Name;
        QByteArray Input;
    };
    // A colon parts the name from the hash in the file, so a name that contains one could not be
    // read back.
    const TCase Refused[] = {
        {"empty password", QStringLiteral("bartek"), "\n"},
        {"no input", QStringLiteral("bartek"), ""},
        {"colon in the name", QStringLiteral("a:b"), "hasło\n"},
        {"blank around the name", QStringLiteral(" ania"), "hasło\n"},
    };
    for (const TCase &Case : Refused) {
        EXPECT_NE(
            RunServerCommand({QStringLiteral("--config"), Config, QStringLiteral("--add-user"), Case.Name}, Case.Input),
            0)
            << Case.What;
        // The file must be identical byte for byte, so a refused command may not even rewrite it.
        EXPECT_EQ(ReadFileBytes(Accounts), Stored) << Case.What;
    }

    // Start writes the configuration again but leaves the accounts file alone, so the account
    // added above is still there for this login.
    Start();
    EXPECT_FALSE(IsError(Client({QStringLiteral("ania"), QString::fromUtf8(Password), QStringLiteral("Główna")})
                             ->Request(QStringLiteral("getStatus"), QByteArrayLiteral("\"\""))));
}

// Two stations on one library: each accepts its days, each history holds only its own plays,
// and both see one library.
TEST_F(ServerGroupTest, StationsShareTheLibraryAndKeepTheirOwnHistory)
{
    // A library in SQLite is the server's alone: stations are added before it starts.
    WriteConfig();
    // The configuration must exist by now, as the command finds the library through it. "Główna"
    // is not added here, yet the default login below names it.
    ASSERT_EQ(AddStation(QStringLiteral("Radio Dwa")), 0);
    // Adding it again finds the same station.
    ASSERT_EQ(AddStation(QStringLiteral("Radio Dwa")), 0);
    Start();
    auto One = Client();
    // The same account as the first client: the station given at login, not the user, decides
    // which history a session sees.
    auto Two = Client({TLogin().User, TLogin().Password, QStringLiteral("Radio Dwa")});

    const int Song =
        One->Data(QStringLiteral("updateSong"), QJsonObject{{QStringLiteral("title"), QStringLiteral("Wspólny")}})
            .toObject()
            .value(Id)
            .toInt(-1);
    // Read through the other station, and -1 as the previous id asks from the beginning.
    const QJsonArray Seen = Two->Data(QStringLiteral("getNextSongs"), QJsonObject{{QStringLiteral("prevId"), -1}})
                                .toObject()
                                .value(QStringLiteral("content"))
                                .toArray();
    ASSERT_EQ(Seen.size(), 1);
    EXPECT_EQ(Seen[0][Id].toInt(), Song);

    // Sends one play of the song and one of artist 7 at the same time. No artist record is created
    // in this test, so the play has to be kept under the bare id.
    const auto Accept = [&](TLineClient &C, double Date) {
        return C.Data(QStringLiteral("addDayPlays"),
                      QJsonObject{{QStringLiteral("songs"), QJsonArray{Play(Song, Date)}},
                                  {QStringLiteral("artists"), QJsonArray{Play(7, Date)}}});
    };
    Accept(*One, 46000.25);
    Accept(*Two, 46001.5);
    Accept(*Two, 46002.5);

    // Returns the play times of one record as seen by the station of C, in the order the server
    // sends them.
    const auto Times = [&](TLineClient &C, const QString &Request, int RecordId) {
        return C.Data(Request, QJsonObject{{Id, RecordId}, {QStringLiteral("total"), true}}).toArray();
    };
    EXPECT_EQ(Times(*One, QStringLiteral("getSongPlayTimes"), Song), (QJsonArray{46000.25}));
    EXPECT_EQ(Times(*Two, QStringLiteral("getSongPlayTimes"), Song), (QJsonArray{46001.5, 46002.5}));
    EXPECT_EQ(Times(*One, QStringLiteral("getArtistPlayTimes"), 7), (QJsonArray{46000.25}));
    const auto Played = [&](TLineClient &C) {
        return C
            .Data(QStringLiteral("getSongsPlayStats"),
                  QJsonObject{{QStringLiteral("played"), true}, {QStringLiteral("total"), true}})
            .toArray();
    };
    // One has a single play. Two has plays at 46001.5 and 46002.5, so its count is 2 and its
    // newest is 46002.5.
    EXPECT_EQ(
        Played(*One),
        (QJsonArray{QJsonObject{{Id, Song}, {QStringLiteral("count"), 1}, {QStringLiteral("newest"), 46000.25}}}));
    EXPECT_EQ(Played(*Two),
              (QJsonArray{QJsonObject{{Id, Song}, {QStringLiteral("count"), 2}, {QStringLiteral("newest"), 46002.5}}}));

    // Reconciling one station's day replaces only that station's plays of those hours.
    One->Data(QStringLiteral("addDayPlays"),
              QJsonObject{{QStringLiteral("songs"), QJsonArray{Play(Song, 46001.25)}},
                          {QStringLiteral("artists"), QJsonArray()}});
    // The range from 46001 to 46002 holds Two's play at 46001.5 and also One's at 46001.25. Only
    // the first may go, so one song is removed, 46001.75 takes its place and 46002.5 lies outside
    // the range.
    const QJsonObject Replaced = Two->Data(QStringLiteral("replaceDayPlays"),
                                           QJsonObject{{QStringLiteral("from"), 46001.0},
                                                       {QStringLiteral("to"), 46002.0},
                                                       {QStringLiteral("songs"), QJsonArray{Play(Song, 46001.75)}},
                                                       {QStringLiteral("artists"), QJsonArray()}})
                                     .toObject();
    EXPECT_EQ(Replaced.value(QStringLiteral("removedSongs")).toInt(), 1);
    EXPECT_EQ(Times(*Two, QStringLiteral("getSongPlayTimes"), Song), (QJsonArray{46001.75, 46002.5}));
    EXPECT_EQ(Times(*One, QStringLiteral("getSongPlayTimes"), Song), (QJsonArray{46000.25, 46001.25}));

    // Clearing one station's history leaves the other's.
    Two->Data(QStringLiteral("clearHistory"), QJsonObject());
    // The song itself stays in the library; just its plays at this station are gone.
    EXPECT_TRUE(Times(*Two, QStringLiteral("getSongPlayTimes"), Song).isEmpty());
    EXPECT_EQ(Times(*One, QStringLiteral("getSongPlayTimes"), Song), (QJsonArray{46000.25, 46001.25}));
}

TEST_F(ServerGroupTest, ManySessionsAreServedAtOnceAndCloseEndsOnlyTheirOwn)
{
    // Starts on an empty library, which is why the ids checked below can be expected to begin at
    // 1.
    Start();
    std::vector<std::unique_ptr<TLineClient>> Clients;
    for (int I = 0; I < 6; ++I)
        Clients.push_back(Client());
    // Every session sends before any reads: none waits for another to finish.
    for (size_t I = 0; I < Clients.size(); ++I)
        Clients[I]->SendRaw("{\"req\": \"updateLabel\",\"params\": {\"value\":\"L" + QByteArray::number(qulonglong(I)) +
                            "\"}}\r\n");
    // Collected in the order of the clients, which need not be the order in which the server
    // handled them.
    QList<int> Ids;
    for (auto &C : Clients) {
        const QJsonObject Reply = QJsonDocument::fromJson(C->ReadLine()).object();
        ASSERT_FALSE(IsError(Reply));
        Ids.append(Reply[QStringLiteral("data")][Id].toInt(-1));
    }
    // Sorting removes that order. The ids 1 to 6 then show that no two sessions were given the
    // same one and that no write was lost.
    std::sort(Ids.begin(), Ids.end());
    EXPECT_EQ(Ids, (QList<int>{1, 2, 3, 4, 5, 6}));

    EXPECT_FALSE(IsError(Clients[0]->Request(QStringLiteral("Close"), QByteArrayLiteral("\"\""))));
    EXPECT_TRUE(Clients[0]->WaitForDisconnected());
    // In a group, "Close" ends one session. The program's own server would end altogether.
    EXPECT_TRUE(FServer->Running());
    // Another session must still be served, and it sees the labels of all six, including the one
    // written by the closed session.
    EXPECT_EQ(Clients[1]
                  ->Data(QStringLiteral("getNextLabels"), QJsonObject{{QStringLiteral("prevId"), -1}})
                  .toObject()
                  .value(QStringLiteral("content"))
                  .toArray()
                  .size(),
              6);
}

// A program that loses its connection while it sends the day's plays: the day is in the
// history with all its plays or not at all.
TEST_F(ServerGroupTest, ADroppedConnectionDuringAcceptanceLeavesAllOrNothing)
{
    Start();
    QJsonArray Songs, Artists;
    // Gives 300 songs and 300 artists one play each, spread over day 46100: I = 150 falls on
    // 46100.5. The ids in each list differ, so every play adds one entry to the statistics.
    for (int I = 0; I < 300; ++I) {
        Songs.append(Play(I + 1, 46100 + I / 300.0));
        Artists.append(Play(1000 + I, 46100 + I / 300.0));
    }
    // Built as raw bytes and not through Request, because the test has to cut the line and to
    // leave without reading the answer.
    const QByteArray Line = "{\"req\": \"addDayPlays\",\"params\": " +
        QJsonDocument(QJsonObject{{QStringLiteral("songs"), Songs}, {QStringLiteral("artists"), Artists}})
            .toJson(QJsonDocument::Compact) +
        "}\r\n";
    // Logs in a new client each time and adds the number of played songs to the number of played
    // artists. The full day gives 300 + 300 = 600.
    const auto Count = [&] {
        auto C = Client();
        return C->Data(QStringLiteral("getSongsPlayStats"),
                       QJsonObject{{QStringLiteral("played"), true}, {QStringLiteral("total"), true}})
                   .toArray()
                   .size() +
            C->Data(QStringLiteral("getArtistsPlayStats"),
                    QJsonObject{{QStringLiteral("played"), true}, {QStringLiteral("total"), true}})
                .toArray()
                .size();
    };
    {
        auto Cut = Client();
        // Half of the line contains no line end, so the server never has a complete request.
        // Leaving the block destroys the client and with it the connection.
        Cut->SendRaw(Line.left(Line.size() / 2));
    }
    EXPECT_EQ(Count(), 0);
    {
        // Sent whole, but gone before the answer.
        auto Gone = Client();
        Gone->SendRaw(Line);
    }
    const qsizetype After = Count();
    // The server may or may not have carried out the request by now, and both are accepted. A
    // value between 0 and 600 would mean that a part of the day was stored.
    EXPECT_TRUE(After == 0 || After == 600) << After;
    // Accepting the day again completes it without doubling anything.
    auto Again = Client();
    // Recovers the parameters from the line: the text "params" with its quotes, colon and space is
    // 10 characters long, and the closing brace with the line end makes the 3 cut off at the back.
    Again->Data(QStringLiteral("addDayPlays"),
                QJsonDocument::fromJson(Line.mid(Line.indexOf("\"params\": ") + 10).chopped(3)).object());
    EXPECT_EQ(Count(), 600);
}

// Several editors write at once and the server is killed: every write that was answered is
// there after the restart.
TEST_F(ServerGroupTest, AKilledServerLosesNoAnsweredWrite)
{
    Start();
    // Four editors send 40 titles each, 160 in all, but read just 25 answers each. So 100 writes
    // are known to be answered, and up to 60 may still be under way when the server is killed.
    constexpr int Editors = 4;
    constexpr int Sent = 40;
    constexpr int Read = 25;
    std::vector<std::unique_ptr<TLineClient>> Clients;
    for (int I = 0; I < Editors; ++I)
        Clients.push_back(Client());
    // Nothing is read while sending, so the requests pile up and the server has work from several
    // sessions at once.
    for (int Round = 0; Round < Sent; ++Round)
        for (int E = 0; E < Editors; ++E)
            Clients[size_t(E)]->SendRaw("{\"req\": \"updateSong\",\"params\": {\"title\":\"E" + QByteArray::number(E) +
                                        " R" + QByteArray::number(Round) + "\"}}\r\n");
    QHash<int, QString> Answered;
    for (int Round = 0; Round < Read; ++Round)
        for (int E = 0; E < Editors; ++E) {
            // The answers of one session come in the order of its requests, so the answer read in
            // round 7 by editor 2 belongs to the title "E2 R7". The id in it is the key for the
            // comparison after the restart.
            const QJsonObject Reply = QJsonDocument::fromJson(Clients[size_t(E)]->ReadLine()).object();
            ASSERT_FALSE(IsError(Reply));
            Answered.insert(Reply[QStringLiteral("data")][Id].toInt(-1), QStringLiteral("E%1 R%2").arg(E).arg(Round));
        }
    FServer->Kill();
    // Confirms that the process was cut off and did not shut down in an orderly way, which could
    // have saved data late.
    EXPECT_EQ(FServer->ExitStatus(), QProcess::CrashExit);
    Clients.clear();

    // Opens the same library or database again on another port, which is why the old clients were
    // dropped above.
    Start();
    auto C = Client();
    QHash<int, QString> Stored;
    int PrevId = -1;
    // Reads page by page, as there can be more songs than one page carries. The last id of a page
    // is where the next request continues.
    for (;;) {
        const QJsonObject Page =
            C->Data(QStringLiteral("getNextSongs"), QJsonObject{{QStringLiteral("prevId"), PrevId}}).toObject();
        for (const QJsonValue &Song : Page[QStringLiteral("content")].toArray()) {
            Stored.insert(Song[Id].toInt(), Song[QStringLiteral("title")].toString());
            PrevId = Song[Id].toInt();
        }
        if (Page[QStringLiteral("eof")].toBool())
            break;
    }
    // Only answered writes are required. Songs that were stored without their answer being read
    // are allowed and not looked at, while a missing id yields an empty title and fails.
    for (auto It = Answered.cbegin(); It != Answered.cend(); ++It)
        EXPECT_EQ(Stored.value(It.key()), It.value()) << It.key();
}

// The program's own database becomes a group's library: its plays are the first station's.
TEST_F(ServerGroupTest, AProgramsDatabaseServesAGroupWithItsHistoryAsTheFirstStation)
{
    if (TestStorage() == TTestStorage::PostgreSQL)
        GTEST_SKIP() << "a program's database is SQLite";
    // WriteGroupConfig names the folder "library" relative to the configuration, so the group
    // server later opens the very database that the program's own server fills here.
    const QString Library = Folder() + QStringLiteral("/library");
    ASSERT_TRUE(QDir().mkpath(Folder()));
    {
        TServerProcess Own;
        const quint16 Port = FreeTcpPort();
        // Started with a port and a folder in place of --config, and with the default secret on
        // its input, which Greet repeats below.
        ASSERT_TRUE(Own.Start({QString::number(Port), Library}));
        TLineClient C;
        ASSERT_TRUE(C.Connect(Port));
        ASSERT_TRUE(C.Greet());
        C.Data(QStringLiteral("updateSong"), QJsonObject{{QStringLiteral("title"), QStringLiteral("Dawny")}});
        // Stored by a server that has no stations. Artist 3 has no record here, just this play.
        C.Data(QStringLiteral("addDayPlays"),
               QJsonObject{{QStringLiteral("songs"), QJsonArray{Play(1, 45000.5)}},
                           {QStringLiteral("artists"), QJsonArray{Play(3, 45000.5)}}});
        C.Request(QStringLiteral("Close"), QByteArrayLiteral("\"\""));
        // The process must have ended before the next commands open the same SQLite database.
        ASSERT_TRUE(Own.WaitForEnd());
    }
    WriteConfig();
    // The second station is added before the group server runs, and the old plays must not move to
    // it.
    ASSERT_EQ(AddStation(QStringLiteral("Nowa")), 0);
    Start();
    // The default login names "Główna", which has to be the first station and therefore the owner
    // of the old plays.
    auto First = Client();
    EXPECT_EQ(First->Data(QStringLiteral("getSongPlayTimes"), QJsonObject{{Id, 1}, {QStringLiteral("total"), true}})
                  .toArray(),
              QJsonArray{45000.5});
    EXPECT_EQ(First->Data(QStringLiteral("getArtistPlayTimes"), QJsonObject{{Id, 3}, {QStringLiteral("total"), true}})
                  .toArray(),
              QJsonArray{45000.5});
    auto New = Client({TLogin().User, TLogin().Password, QStringLiteral("Nowa")});
    // The history is empty for the new station, while the check below still finds the one song:
    // the library is shared and the plays are not.
    EXPECT_TRUE(New->Data(QStringLiteral("getSongPlayTimes"), QJsonObject{{Id, 1}, {QStringLiteral("total"), true}})
                    .toArray()
                    .isEmpty());
    EXPECT_EQ(New->Data(QStringLiteral("getNextSongs"), QJsonObject{{QStringLiteral("prevId"), -1}})
                  .toObject()
                  .value(QStringLiteral("content"))
                  .toArray()
                  .size(),
              1);
}

// Two editors of two stations on one song: the other's edit shows in the change feed at once,
// and the editor who saves over it without having seen it is refused.
TEST_F(ServerGroupTest, EditorsSeeEachOthersEditsAndCannotOverwriteThem)
{
    WriteConfig();
    ASSERT_EQ(AddStation(QStringLiteral("Radio Dwa")), 0);
    Start();
    auto Ania = Client();
    auto Bartek = Client({TLogin().User, TLogin().Password, QStringLiteral("Radio Dwa")});
    // Asks for what changed after the version Since. With -1 that is everything, which the first
    // call uses as its starting point.
    const auto Feed = [](TLineClient &C, double Since) {
        return C.Data(QStringLiteral("getChanges"), QJsonObject{{QStringLiteral("since"), Since}}).toObject();
    };
    const QJsonObject Created =
        Ania->Data(QStringLiteral("updateSong"), QJsonObject{{QStringLiteral("title"), QStringLiteral("Wspólny")}})
            .toObject();
    const int Song = Created[Id].toInt();
    // The version both editors have seen. It is sent back with each edit to say which state the
    // edit is based on.
    const double Read = Created[QStringLiteral("version")].toDouble();
    const QJsonObject Seen = Feed(*Bartek, -1);
    ASSERT_EQ(Seen[QStringLiteral("songs")].toArray().size(), 1);
    EXPECT_EQ(Seen[QStringLiteral("songs")][0][QStringLiteral("version")].toDouble(), Read);

    // Read is still the current version here, so this edit is accepted and the song gets a new
    // version.
    const QJsonObject Edited = Ania->Data(QStringLiteral("updateSong"),
                                          QJsonObject{{Id, Song},
                                                      {QStringLiteral("title"), QStringLiteral("Poprawiony")},
                                                      {QStringLiteral("version"), Read}})
                                   .toObject();
    // Asks from the version that Bartek's first feed ended with, so just Ania's edit may appear.
    // The version in the feed must equal the one in her reply.
    const QJsonArray News =
        Feed(*Bartek, Seen[QStringLiteral("version")].toDouble())[QStringLiteral("songs")].toArray();
    ASSERT_EQ(News.size(), 1);
    EXPECT_EQ(News[0][QStringLiteral("title")].toString(), QStringLiteral("Poprawiony"));
    EXPECT_EQ(News[0][QStringLiteral("version")].toDouble(), Edited[QStringLiteral("version")].toDouble());

    // Still based on Read, which Ania's edit has made out of date. Request is used because Data
    // would fail the test on the error that is wanted here.
    const QJsonObject Late = Bartek->Request(QStringLiteral("updateSong"),
                                             QJsonObject{{Id, Song},
                                                         {QStringLiteral("title"), QStringLiteral("Nadpisany")},
                                                         {QStringLiteral("version"), Read}});
    EXPECT_EQ(ErrorText(Late), QStringLiteral("Utwór został zmieniony przez innego użytkownika"));
    // The refused edit must leave no trace: the full feed still shows Ania's title.
    EXPECT_EQ(Feed(*Ania, -1)[QStringLiteral("songs")][0][QStringLiteral("title")].toString(),
              QStringLiteral("Poprawiony"));
}

// The database server drops the group server's connection (a restart, a network fault): at
// most the request under way fails, the next ones are served again and nothing answered is lost.
TEST_F(ServerGroupTest, ALostDatabaseConnectionIsMadeAgain)
{
    if (TestStorage() != TTestStorage::PostgreSQL)
        GTEST_SKIP() << "a SQLite file has no connection to lose";
    Start();
    auto C = Client();
    const int Song =
        C->Data(QStringLiteral("updateSong"), QJsonObject{{QStringLiteral("title"), QStringLiteral("Przed")}})
            .toObject()[Id]
            .toInt();
    {
        // A separate connection is needed to cut the server's one from outside, and its rights
        // must allow ending sessions of other clients.
        const TPostgresConnection Admin = TestCluster().Admin();
        const QString Name = QStringLiteral("terminate_%1").arg(FPort);
        {
            // Named after the port, so that it does not take the place of another connection in
            // Qt's global list. The inner block makes Db and Q go away before removeDatabase,
            // which must not be called while they are in use.
            QSqlDatabase Db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), Name);
            Db.setHostName(Admin.Host);
            Db.setPort(Admin.Port);
            Db.setDatabaseName(Admin.Database);
            Db.setUserName(Admin.User);
            Db.setPassword(Admin.Password);
            ASSERT_TRUE(Db.open());
            QSqlQuery Q(Db);
            // COUNT turns the calls into a single row with the number of sessions that were told
            // to end. Only those on this test's database are matched.
            Q.prepare(
                QStringLiteral("SELECT COUNT(pg_terminate_backend(pid)) FROM pg_stat_activity WHERE datname = ?"));
            Q.addBindValue(FPostgres->Database);
            ASSERT_TRUE(Q.exec() && Q.next());
            // Exactly one is expected, the group server's own. None would mean that nothing was
            // cut and the rest of the test proves nothing.
            EXPECT_EQ(Q.value(0).toInt(), 1);
        }
        QSqlDatabase::removeDatabase(Name);
    }
    // The first request may learn of the loss; the second is served on a new connection.
    C->Request(QStringLiteral("getNextSongs"), QJsonObject{{QStringLiteral("prevId"), -1}});
    const QJsonArray Songs = C->Data(QStringLiteral("getNextSongs"), QJsonObject{{QStringLiteral("prevId"), -1}})
                                 .toObject()
                                 .value(QStringLiteral("content"))
                                 .toArray();
    // The song was answered before the loss, so it must be found again, and found once.
    ASSERT_EQ(Songs.size(), 1);
    EXPECT_EQ(Songs[0][Id].toInt(), Song);
    // A write is tried as well, since a connection that serves reads again does not yet show that
    // changes can be stored.
    EXPECT_FALSE(IsError(
        C->Request(QStringLiteral("updateSong"), QJsonObject{{QStringLiteral("title"), QStringLiteral("Po")}})));
}
