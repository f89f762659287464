#pragma once

#include "server/uRequestHandler.h"

#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

// The listening side: 127.0.0.1 only, one session at a time (a second connection gets an error
// line and is closed while the first is open), the version handshake, then one reply line per
// request line. Lives on the main thread with its sockets; requests are answered synchronously,
// so replies go out in request order.
class TDBServer : public QObject
{
    Q_OBJECT

public:
    static constexpr qsizetype MaxLineLength = 64 * 1024 * 1024;

    explicit TDBServer(TRequestHandler &Handler, QObject *Parent = nullptr);

    // False with the system's reason when the port cannot be bound (for example in use).
    bool Listen(quint16 Port, QString *ErrorText);

Q_SIGNALS:
    // "Close" was answered and the session closed: the program wants the server gone.
    void Finished();

private:
    void OnNewConnection();
    void OnReadyRead();
    void OnDisconnected();
    void HandleLine(const QByteArray &Line);
    void SendLine(const QByteArray &Line);
    void EndSession();

    TRequestHandler &FHandler;
    QTcpServer FListener;
    QPointer<QTcpSocket> FSession;
    QByteArray FBuffer;
    qsizetype FScanned = 0;   // bytes of FBuffer already known to hold no line end
    bool FDiscarding = false; // inside an over-long line that was already answered
    bool FGreeted = false;
    bool FEnding = false; // the session is being closed
    bool FClosing = false;
};
