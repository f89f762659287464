#pragma once

#include "TestEnv.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QTcpSocket>
#include <memory>
#include <optional>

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
    QTcpSocket FSocket;
};

bool IsError(const QJsonObject &Reply);

// A server on a free port with its database in Home()/DB and one greeted client.
class TServerTest : public TTestEnv
{
protected:
    void SetUp() override;
    void TearDown() override;

    QString DbFolder() const { return HomeFile(QStringLiteral("DB")); }
    QStringList ServerArguments(quint16 Port) const { return {QString::number(Port), DbFolder()}; }
    // Starts (again) on a new port and connects a greeted client.
    void StartServer();
    // Every page of one kind, following prevId until "eof"; fails the test on a bad page.
    QJsonArray AllRecords(const QString &Request, int *Pages = nullptr);

    quint16 FPort = 0;
    std::unique_ptr<TServerProcess> FServer;
    std::unique_ptr<TLineClient> FClient;
};
