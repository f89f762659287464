/*
 * Finds or starts the storage, server processes and clients that the server tests share. Command
 * line arguments choose SQLite or PostgreSQL; for PostgreSQL one cluster serves the whole run and
 * NewTestDatabase asks it for a new database at each call. WriteGroupConfig turns a storage and a
 * login into files that TServerProcess::Start can be pointed at, and Start returns once the server
 * has printed its ready line. A TLineClient must then connect and greet before its requests are
 * served, which TServerTest::StartServer does in that order. The waits block on the sockets and
 * the process directly, so no event loop is needed.
 */
#include "ServerFixture.h"

#include "server/uDBStorage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSslConfiguration>
#include <QSslKey>
#include <QTemporaryDir>

#include <sodium.h>

namespace {
// Milliseconds for one single wait, not for a whole call: a loop that waits several times can take
// longer in total.
constexpr int Deadline = 30000;

// Returns the text after "Name=" in the first matching argument: "--storage=postgresql" asked for
// "--storage" gives "postgresql". An argument without the equals sign does not match, and no match
// gives an empty string.
QString ArgumentValue(const QString &Name)
{
    const QString Prefix = Name + u'=';
    for (const QString &Arg : QCoreApplication::arguments())
        if (Arg.startsWith(Prefix))
            return Arg.mid(Prefix.size());
    return {};
}

// A cluster this process started itself, stopped when the tests are over.
class TOwnCluster : public ::testing::Environment
{
public:
    explicit TOwnCluster(QString Dir) : FDir(std::move(Dir)) {}
    void TearDown() override
    {
        QString Error;
        TPgCluster::Stop(FDir, Error);
    }

private:
    QString FDir;
};
} // namespace

TTestStorage TestStorage()
{
    // Read once and kept for the whole process. A value other than "postgresql", a misspelt one
    // included, selects SQLite.
    static const TTestStorage Storage = ArgumentValue(QStringLiteral("--storage")) == QStringLiteral("postgresql")
        ? TTestStorage::PostgreSQL
        : TTestStorage::SQLite;
    return Storage;
}

TPgCluster &TestCluster()
{
    static TPgCluster Cluster;
    static QString Failure;
    // The lambda runs on the first call only, so the cluster is started or attached once. A
    // failure is remembered with its text, and each later call reports it again in the test that
    // asked.
    static bool Ready = [] {
        QString Dir = ArgumentValue(QStringLiteral("--pg-cluster"));
        if (Dir.isEmpty()) {
            QTemporaryDir Temp(QDir::tempPath() + QStringLiteral("/rp-pg-XXXXXX"));
            // Temp goes out of scope at the end of this block, while the cluster still lives in
            // its directory. With automatic removal on, the data would vanish under the running
            // server.
            Temp.setAutoRemove(false);
            Dir = Temp.path();
            if (!TPgCluster::Start(Dir, Failure))
                return false;
            ::testing::AddGlobalTestEnvironment(new TOwnCluster(Dir));
        }
        return TPgCluster::Attach(Dir, Cluster, Failure);
    }();
    if (!Ready)
        ADD_FAILURE() << "no PostgreSQL test cluster: " << Failure.toStdString();
    return Cluster;
}

TPostgresConnection NewTestDatabase()
{
    TPostgresConnection Connection;
    QString Error;
    // The failure is reported without ending the caller, because a function that returns a value
    // cannot use the ASSERT macros. The caller goes on with the connection as it stands.
    if (!TestCluster().NewDatabase(Connection, Error))
        ADD_FAILURE() << "cannot create a test database: " << Error.toStdString();
    return Connection;
}

void OpenTestStorage(TDBStorage &Storage, const QString &Folder)
{
    if (TestStorage() == TTestStorage::PostgreSQL)
        Storage.OpenPostgres(NewTestDatabase());
    else
        Storage.Open(Folder);
}

QString WriteGroupConfig(const QString &Folder, quint16 Port, const std::optional<TPostgresConnection> &Postgres,
                         const TLogin &Login, const QString &ServerExtra)
{
    QDir().mkpath(Folder);
    QByteArray Text = "[storage]\n";
    if (Postgres) {
        WriteFileBytes(Folder + QStringLiteral("/db-password"), Postgres->Password.toUtf8() + '\n');
        Text += "driver = postgresql\nhost = " + Postgres->Host.toUtf8() +
            "\nport = " + QByteArray::number(Postgres->Port) + "\ndatabase = " + Postgres->Database.toUtf8() +
            "\nuser = " + Postgres->User.toUtf8() + "\npassword_file = db-password\n";
    } else {
        Text += "driver = sqlite\nfolder = library\n";
    }
    // The [server] section is written last, so that the lines of ServerExtra fall into it. They
    // also follow the defaults, which lets them name a key a second time.
    Text += "\n[server]\naddress = 127.0.0.1\nport = " + QByteArray::number(Port) + "\naccounts = accounts\n" +
        ServerExtra.toUtf8();
    const QString Config = Folder + QStringLiteral("/rotaplanner-db.conf");
    WriteFileBytes(Config, Text);
    const QString Accounts = Folder + QStringLiteral("/accounts");
    // An existing accounts file is kept. A restart rewrites the configuration for its new port,
    // and accounts added in between must survive that.
    if (!QFile::exists(Accounts)) {
        // The hash names its own cost; the server checks it at that cost. The least one keeps
        // a login from costing the tests a second, and the real cost is tested with --add-user.
        const QByteArray Password = Login.Password.toUtf8();
        char Hash[crypto_pwhash_STRBYTES];
        // sodium_init gives 0 the first time and 1 when it has already run, so only a negative
        // result is a failure.
        EXPECT_EQ(sodium_init() < 0, false);
        EXPECT_EQ(crypto_pwhash_str(Hash, Password.constData(), quint64(Password.size()), crypto_pwhash_OPSLIMIT_MIN,
                                    crypto_pwhash_MEMLIMIT_MIN),
                  0);
        // One account is one line, the name and the hash parted by a colon. The hash ends at its
        // zero byte, so the unused rest of the buffer is not written.
        WriteFileBytes(Accounts, Login.User.toUtf8() + ':' + QByteArray(Hash) + '\n');
    }
    return Config;
}

TServerProcess::~TServerProcess()
{
    Kill();
}

bool TServerProcess::Start(const QStringList &Arguments, const std::optional<QByteArray> &SecretLine)
{
    // Launches the server and reads its first output line. A process that ends, or stays silent
    // past the deadline, makes the wait fail and the method return false; the caller can then use
    // WaitForEnd, ExitCode and StdErr to learn why.
    FProcess.start(BuiltExecutableDir() + QStringLiteral("/RotaplannerDB"), Arguments);
    if (!FProcess.waitForStarted(Deadline))
        return false;
    // With a secret the input stays open, so that CloseInput can end it later. Without one it is
    // closed at once and the server reads end of input.
    if (SecretLine)
        FProcess.write(*SecretLine);
    else
        FProcess.closeWriteChannel();
    while (!FProcess.canReadLine()) {
        if (!FProcess.waitForReadyRead(Deadline))
            return false;
    }
    static const QByteArray Ready = "RotaplannerDB ready on ";
    QByteArray Line = FProcess.readLine().trimmed();
    if (Line.endsWith(" (TLS)"))
        Line.chop(6);
    FPort = Line.startsWith(Ready) ? quint16(Line.mid(Line.lastIndexOf(':') + 1).toUInt()) : 0;
    return FPort != 0;
}

bool TServerProcess::WaitForEnd()
{
    // The state is checked first because waitForFinished returns false for a process that has
    // already ended.
    return FProcess.state() == QProcess::NotRunning || FProcess.waitForFinished(Deadline);
}

void TServerProcess::Kill()
{
    if (FProcess.state() != QProcess::NotRunning) {
        FProcess.kill();
        // Waiting here means the process is gone when Kill returns, so its exit status can be read
        // and a successor can open the same storage.
        FProcess.waitForFinished(Deadline);
    }
}

QJsonObject TLineClient::GreetGroup(const TLogin &Login)
{
    // A refused greeting gives an empty object, which IsError does not count as an error. Callers
    // therefore test for an empty reply as well.
    if (Exchange("RotaplannerDBv1") != "OK_RotaplannerDBv1")
        return {};
    return Request(QStringLiteral("login"),
                   QJsonObject{{QStringLiteral("user"), Login.User},
                               {QStringLiteral("password"), Login.Password},
                               {QStringLiteral("station"), Login.Station}});
}

bool TLineClient::ConnectTls(quint16 Port)
{
    auto Socket = std::make_unique<QSslSocket>();
    QSslConfiguration Ssl = QSslConfiguration::defaultConfiguration();
    Ssl.setCaCertificates(QSslCertificate::fromPath(TestDataPath(QStringLiteral("server/test-server.crt"))));
    Ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
    Socket->setSslConfiguration(Ssl);
    // The connection goes to the address, but the certificate is checked against the name
    // "localhost".
    Socket->connectToHostEncrypted(QStringLiteral("127.0.0.1"), Port, QStringLiteral("localhost"));
    const bool Ok = Socket->waitForEncrypted(Deadline);
    // The new socket replaces the old one even when the handshake failed, so an earlier connection
    // of this client is dropped either way.
    FSocket = std::move(Socket);
    return Ok;
}

bool TLineClient::Connect(quint16 Port)
{
    FSocket->connectToHost(QHostAddress::LocalHost, Port);
    return FSocket->waitForConnected(Deadline);
}

void TLineClient::SendRaw(const QByteArray &Bytes)
{
    FSocket->write(Bytes);
    // write only queues the bytes. Waiting until the queue is empty lets a caller drop the client
    // right after sending; an error or the deadline ends the wait without a report.
    while (FSocket->bytesToWrite() > 0)
        if (!FSocket->waitForBytesWritten(Deadline))
            break;
}

QByteArray TLineClient::ReadLine()
{
    for (;;) {
        // Buffered lines are taken before the connection is looked at, so a reply sent just before
        // the server hung up is still returned. Blank lines are skipped, since an empty result
        // means that no reply came.
        while (FSocket->canReadLine()) {
            const QByteArray Line = FSocket->readLine().trimmed();
            if (!Line.isEmpty())
                return Line;
        }
        if (FSocket->state() != QAbstractSocket::ConnectedState || !FSocket->waitForReadyRead(Deadline))
            return {};
    }
}

QByteArray TLineClient::Exchange(const QByteArray &Line)
{
    SendRaw(Line + "\r\n");
    return ReadLine();
}

bool TLineClient::WaitForDisconnected()
{
    return FSocket->state() == QAbstractSocket::UnconnectedState || FSocket->waitForDisconnected(Deadline);
}

QJsonObject TLineClient::Request(const QString &Name, const QByteArray &ParamsJson)
{
    // Name and ParamsJson are pasted in unescaped, so ParamsJson must already be valid JSON: two
    // quote characters send an empty string as the parameters. A reply that is not a JSON object
    // comes back as an empty object.
    const QByteArray Reply = Exchange("{\"req\": \"" + Name.toUtf8() + "\",\"params\": " + ParamsJson + "}");
    return QJsonDocument::fromJson(Reply).object();
}

QJsonObject TLineClient::Request(const QString &Name, const QJsonObject &Params)
{
    return Request(Name, QJsonDocument(Params).toJson(QJsonDocument::Compact));
}

QJsonObject TLineClient::Request(const QString &Name, const QJsonArray &Params)
{
    return Request(Name, QJsonDocument(Params).toJson(QJsonDocument::Compact));
}

QJsonValue TLineClient::Data(const QString &Name, const QJsonObject &Params)
{
    const QJsonObject Reply = Request(Name, Params);
    // "code" must be present too, because an empty reply from a lost connection would otherwise
    // pass as a success.
    EXPECT_TRUE(Reply.contains(QStringLiteral("code")) && !IsError(Reply))
        << Name.toStdString() << ": " << QJsonDocument(Reply).toJson().toStdString();
    return Reply.value(QStringLiteral("data"));
}

QJsonValue TLineClient::Data(const QString &Name, const QJsonArray &Params)
{
    const QJsonObject Reply = Request(Name, Params);
    EXPECT_TRUE(Reply.contains(QStringLiteral("code")) && !IsError(Reply))
        << Name.toStdString() << ": " << QJsonDocument(Reply).toJson().toStdString();
    return Reply.value(QStringLiteral("data"));
}

bool IsError(const QJsonObject &Reply)
{
    // False for an empty object, so "no error" alone does not prove that an answer came.
    return Reply.value(QStringLiteral("code")).toString() == QStringLiteral("error");
}

void TServerTest::SetUp()
{
    TTestEnv::SetUp();
    StartServer();
}

void TServerTest::TearDown()
{
    // Client and server go before the base class cleans up, so no server process is left running
    // at that point.
    FClient.reset();
    FServer.reset();
    TTestEnv::TearDown();
}

void TServerTest::StartServer()
{
    // The old server is ended before the new one starts, as both use the same database. Its port
    // is not reused: a new one is picked each time.
    FClient.reset();
    FServer.reset();
    FPort = FreeTcpPort();
    FServer = std::make_unique<TServerProcess>();
    if (Group()) {
        // The same database again when restarted, as a service is.
        if (!FPostgres)
            FPostgres = NewTestDatabase();
        FConfigFile = WriteGroupConfig(HomeFile(QStringLiteral("group")), FPort, FPostgres);
        ASSERT_TRUE(FServer->Start({QStringLiteral("--config"), FConfigFile}, std::nullopt))
            << FServer->StdErr().toStdString();
    } else {
        ASSERT_TRUE(FServer->Start(ServerArguments(FPort))) << FServer->StdErr().toStdString();
    }
    ASSERT_EQ(FServer->Port(), FPort);
    FClient = NewClient();
    ASSERT_TRUE(FClient);
}

std::unique_ptr<TLineClient> TServerTest::NewClient(const TLogin &Login)
{
    auto Client = std::make_unique<TLineClient>();
    if (!Client->Connect(FPort)) {
        ADD_FAILURE() << "cannot connect";
        return nullptr;
    }
    if (Group()) {
        const QJsonObject Reply = Client->GreetGroup(Login);
        if (IsError(Reply) || Reply.isEmpty()) {
            ADD_FAILURE() << "login refused: " << QJsonDocument(Reply).toJson().toStdString();
            return nullptr;
        }
    } else if (!Client->Greet()) {
        ADD_FAILURE() << "greeting refused";
        return nullptr;
    }
    return Client;
}

QJsonArray TServerTest::AllRecords(const QString &Request, int *Pages)
{
    QJsonArray All;
    int PrevId = -1;
    int Count = 0;
    for (;;) {
        // Each page is asked for with the last id already seen. If the pages hold 1, 2 and then 5
        // with "eof", the requests carry -1 and 2, and Pages becomes 2.
        const QJsonObject Data = FClient->Data(Request, QJsonObject{{QStringLiteral("prevId"), PrevId}}).toObject();
        ++Count;
        const QJsonArray Content = Data.value(QStringLiteral("content")).toArray();
        for (const QJsonValue &Record : Content) {
            const int Id = Record.toObject().value(QStringLiteral("id")).toInt(-1);
            EXPECT_GT(Id, PrevId) << "records must come in ascending id order after prevId";
            PrevId = Id;
            All.append(Record);
        }
        if (Data.value(QStringLiteral("eof")).toBool())
            break;
        EXPECT_FALSE(Content.isEmpty()) << "an empty page must carry eof";
        // Ends the loop when the server never sends "eof": an empty page would repeat the same
        // request for ever, and the count bounds the rest.
        if (Content.isEmpty() || Count > 10000)
            break;
    }
    if (Pages)
        *Pages = Count;
    return All;
}
