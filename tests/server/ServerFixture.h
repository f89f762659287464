#pragma once

#include "PgCluster.h"
#include "TestEnv.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QSslSocket>
#include <QTcpSocket>
#include <memory>
#include <optional>

class TDBStorage;

// The storage the server tests run against: SQLite unless the process was started with
// --storage=postgresql (ctest runs the whole suite both ways).
enum class TTestStorage { SQLite, PostgreSQL };
TTestStorage TestStorage();
// The PostgreSQL run's cluster (--pg-cluster=DIR, or one of this process's own).
TPgCluster &TestCluster();
// A fresh database on the test cluster; fails the test when there is none.
TPostgresConnection NewTestDatabase();
// Opens Storage on Folder (SQLite) or on a fresh database (PostgreSQL).
void OpenTestStorage(TDBStorage &Storage, const QString &Folder);

// What a group server's session logs in with.
struct TLogin
{
    QString User = QStringLiteral("redaktor");
    QString Password = QStringLiteral("tajne hasło testowe");
    QString Station = QStringLiteral("Główna");
};

// A group server's configuration in Folder: the given storage, loopback, a free port, one
// account from Login. Returns the configuration file. Extra lines go to [server].
QString WriteGroupConfig(const QString &Folder, quint16 Port, const std::optional<TPostgresConnection> &Postgres,
                         const TLogin &Login = {}, const QString &ServerExtra = {});

// A started RotaplannerDB process. Waits for its ready line, or for its end when it refuses to
// start; the deadlines only guard against a hung test, nothing is measured.
class TServerProcess
{
public:
    // What the tests' servers get on their standard input, as the program gives a fresh one.
    static QByteArray Secret() { return QByteArrayLiteral("0123456789abcdef-test"); }

    ~TServerProcess();
    // True when the server reported ready; false when it ended (see ExitCode, StdErr). The
    // secret line goes to its standard input first, unless SecretLine says otherwise.
    bool Start(const QStringList &Arguments, const std::optional<QByteArray> &SecretLine = Secret() + '\n');
    // The port from the ready line.
    quint16 Port() const { return FPort; }
    // Ends the server's standard input, as the end of the program that started it does.
    void CloseInput() { FProcess.closeWriteChannel(); }
    bool WaitForEnd();
    void Kill();
    int ExitCode() const { return FProcess.exitCode(); }
    QProcess::ExitStatus ExitStatus() const { return FProcess.exitStatus(); }
    QString StdErr() { return QString::fromLocal8Bit(FProcess.readAllStandardError()); }
    bool Running() const { return FProcess.state() != QProcess::NotRunning; }

private:
    QProcess FProcess;
    quint16 FPort = 0;
};

// The program's side of the connection, reduced to what the tests need: lines out, lines in.
class TLineClient
{
public:
    bool Connect(quint16 Port);
    bool Greet(const QByteArray &Secret = TServerProcess::Secret())
    {
        return Exchange("RotaplannerDBv1 " + Secret) == "OK_RotaplannerDBv1";
    }
    // A group server's greeting and login; the login's reply.
    QJsonObject GreetGroup(const TLogin &Login);
    // Over TLS, trusting the tests' own certificate only.
    bool ConnectTls(quint16 Port);
    // Sends one line and reads one non-empty reply line (empty when the connection ended).
    QByteArray Exchange(const QByteArray &Line);
    QByteArray ReadLine();
    void SendRaw(const QByteArray &Bytes);
    bool WaitForDisconnected();
    // {"req": name,"params": params} exactly as the program writes it; the reply parsed.
    QJsonObject Request(const QString &Name, const QByteArray &ParamsJson);
    QJsonObject Request(const QString &Name, const QJsonObject &Params);
    QJsonObject Request(const QString &Name, const QJsonArray &Params);
    // The reply's "data" after checking that "code" is not "error".
    QJsonValue Data(const QString &Name, const QJsonObject &Params);
    QJsonValue Data(const QString &Name, const QJsonArray &Params);

private:
    std::unique_ptr<QTcpSocket> FSocket = std::make_unique<QTcpSocket>();
};

bool IsError(const QJsonObject &Reply);

// A server on a free port with one greeted client: with --storage=postgresql a group server on
// a fresh database of the test cluster, logged in to the station "Główna"; otherwise the
// program's own server with its database in Home()/DB.
class TServerTest : public TTestEnv
{
protected:
    void SetUp() override;
    void TearDown() override;

    QString DbFolder() const { return HomeFile(QStringLiteral("DB")); }
    QStringList ServerArguments(quint16 Port) const { return {QString::number(Port), DbFolder()}; }
    // Starts (again) on a new port and connects a greeted client.
    void StartServer();
    bool Group() const { return TestStorage() == TTestStorage::PostgreSQL; }
    // A further client of the same server, greeted (and logged in to Login's station).
    std::unique_ptr<TLineClient> NewClient(const TLogin &Login = {});
    // Every page of one kind, following prevId until "eof"; fails the test on a bad page.
    QJsonArray AllRecords(const QString &Request, int *Pages = nullptr);

    quint16 FPort = 0;
    std::unique_ptr<TServerProcess> FServer;
    std::unique_ptr<TLineClient> FClient;
    std::optional<TPostgresConnection> FPostgres;
    QString FConfigFile;
};

// For the tests of the program's own server only (the secret, the one session, "Close" ending
// the server, the database folder).
#define SKIP_IN_GROUP_MODE()                                                                                           \
    if (TestStorage() == TTestStorage::PostgreSQL)                                                                     \
    GTEST_SKIP() << "the program's own server only"
