#pragma once

#include "server/uRequestHandler.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

// The listening side: 127.0.0.1 only. A connection first presents the handshake with the session
// secret the program gave the server at start ("RotaplannerDBv1 <secret>"); until it does, it is
// only a candidate and holds nothing, so a silent or foreign connection cannot lock the program
// out, and it is dropped after HandshakeTimeoutMs. One greeted session at a time: a second
// greeted client gets an error line while the first is open. Then one reply line per request
// line. Lives on the main thread with its sockets; requests are answered synchronously, so
// replies go out in request order.
class TDBServer : public QObject
{
    Q_OBJECT

public:
    static constexpr qsizetype MaxLineLength = 64 * 1024 * 1024;
    static constexpr int HandshakeTimeoutMs = 3000;

    TDBServer(TRequestHandler &Handler, QByteArray Secret, QObject *Parent = nullptr);

    // Listens on Port; when another program holds that port, on a free one instead, so that
    // this server never leaves its program talking to someone else's. False with the system's
    // reason when neither works.
    bool Listen(quint16 Port, QString *ErrorText);
    quint16 Port() const { return FListener.serverPort(); }

Q_SIGNALS:
    // "Close" was answered and the session closed: the program wants the server gone.
    void Finished();

private:
    void OnNewConnection();
    void OnCandidateReadyRead(QTcpSocket *Socket);
    void DropCandidate(QTcpSocket *Socket, const QByteArray &Reply = {});
    void StartSession(QTcpSocket *Socket, QByteArray Rest);
    bool SessionActive();
    void OnReadyRead();
    void OnDisconnected();
    void HandleLine(const QByteArray &Line);
    void SendLine(const QByteArray &Line);
    void PrepareNextPage();
    void EndSession();

    TRequestHandler &FHandler;
    const QByteArray FHandshake; // the greeting with the secret
    QTcpServer FListener;
    // Connections that have not presented the handshake yet, with what they sent so far.
    QHash<QTcpSocket *, QByteArray> FCandidates;
    QPointer<QTcpSocket> FSession;
    QByteArray FBuffer;
    qsizetype FScanned = 0;   // bytes of FBuffer already known to hold no line end
    bool FDiscarding = false; // inside an over-long line that was already answered
    bool FEnding = false;     // the session is being closed
    bool FClosing = false;
};
