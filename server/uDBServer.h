#pragma once

#include "server/uRequestHandler.h"

#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>
#include <optional>

class TAccounts;
class TDBServer;

// One greeted connection: its own request handler, the lines it sent and not yet answered.
// Requests are answered synchronously in the order they came, so replies go out in order.
class TServerSession : public QObject
{
    Q_OBJECT

public:
    TServerSession(TDBServer &Server, QTcpSocket *Socket, QByteArray Rest);
    ~TServerSession() override;

    QTcpSocket *Socket() const { return FSocket; }
    bool Ending() const { return FEnding; }
    // Another session changed the library: a page built ahead may be stale.
    void ForgetNextPage() { FHandler.ForgetNextPage(); }
    void Start();

Q_SIGNALS:
    void Ended(TServerSession *Session);

private:
    void OnReadyRead();
    void ProcessLines();
    void HandleLine(const QByteArray &Line);
    // Group mode: the session's first request names the user and the station.
    void Login(const QJsonValue &Params);
    void SendLine(const QByteArray &Line);
    void PrepareNextPage();
    void End();

    TDBServer &FServer;
    QPointer<QTcpSocket> FSocket;
    TRequestHandler FHandler;
    QByteArray FBuffer;
    qsizetype FScanned = 0;   // bytes of FBuffer already known to hold no line end
    bool FDiscarding = false; // inside an over-long line that was already answered
    bool FEnding = false;     // the session is being closed
    bool FPaused = false;     // a refused login's answer is held back; lines wait
    bool FLoggedIn = false;
    int FFailedLogins = 0;
};

// The listening side.
//
// Embedded (the program's own server): 127.0.0.1 only. A connection first presents the
// handshake with the session secret the program gave the server at start ("RotaplannerDBv1
// <secret>"); until it does, it is only a candidate and holds nothing, so a silent or foreign
// connection cannot lock the program out, and it is dropped after HandshakeTimeoutMs. One greeted
// session at a time: a second greeted client gets an error line while the first is open.
//
// Group (a station group's service): the configured address, TLS when a certificate is given;
// the greeting is the plain "RotaplannerDBv1", then every session logs in ("login" with user,
// password and station) before anything else, and any number of sessions are served at once.
class TDBServer : public QObject
{
    Q_OBJECT

public:
    static constexpr qsizetype MaxLineLength = 64 * 1024 * 1024;
    static constexpr int HandshakeTimeoutMs = 3000;
    // A refused login is answered this much later, times the session's refusals so far.
    static constexpr int FailedLoginDelayMs = 1000;
    // After this many refused logins the connection is closed.
    static constexpr int MaxFailedLogins = 5;

    // Embedded mode.
    TDBServer(TDBStorage &Storage, QByteArray Secret, QObject *Parent = nullptr);
    // Group mode; Accounts outlives the server.
    TDBServer(TDBStorage &Storage, const TAccounts &Accounts, QObject *Parent = nullptr);
    ~TDBServer() override;

    // Embedded: listens on Port; when another program holds that port, on a free one instead,
    // so that this server never leaves its program talking to someone else's. False with the
    // system's reason when neither works.
    bool Listen(quint16 Port, QString *ErrorText);
    // Group: exactly Address and Port; with Tls every connection is encrypted first.
    bool ListenGroup(const QHostAddress &Address, quint16 Port, const std::optional<QSslConfiguration> &Tls,
                     QString *ErrorText);
    quint16 Port() const { return FListener ? FListener->serverPort() : 0; }
    bool Group() const { return FAccounts != nullptr; }
    int SessionCount() const { return int(FSessions.size()); }

Q_SIGNALS:
    // Embedded: "Close" was answered and the session closed: the program wants the server gone.
    void Finished();

private:
    friend class TServerSession;

    void OnNewConnection();
    void OnCandidateReadyRead(QTcpSocket *Socket);
    void DropCandidate(QTcpSocket *Socket, const QByteArray &Reply = {});
    bool SessionActive();
    void OnSessionEnded(TServerSession *Session);
    void LibraryChangedBy(TServerSession *Session);

    TDBStorage &FStorage;
    const TAccounts *FAccounts = nullptr;
    const QByteArray FHandshake; // embedded: the greeting with the secret
    std::unique_ptr<QTcpServer> FListener;
    // Connections that have not presented the handshake yet, with what they sent so far.
    QHash<QTcpSocket *, QByteArray> FCandidates;
    QList<TServerSession *> FSessions;
    bool FClosing = false;
};
