/*
 * Serves one TCP client at a time on a background thread and answers newline-ended requests. The
 * thread passes each line to Answer, which records it and picks the reply, then sends that reply
 * with CR LF. FLines is written by that thread and read by the test's, so both sides take FLock;
 * RequestNames and ParamsOf parse a copy of it afresh on each call.
 */
#include "FakeDBServer.h"

#include <QJsonDocument>
#include <QTcpServer>
#include <QTcpSocket>

#include <future>

TFakeDBServer::TFakeDBServer(THandler Handler, QByteArray HandshakeReply)
    : FHandler(std::move(Handler)), FHandshakeReply(std::move(HandshakeReply))
{
    // The constructor waits on this until the port is known, so Port() can be used as soon as the
    // object exists.
    std::promise<void> Listening;
    auto Ready = Listening.get_future();
    FThread = std::thread([this, &Listening] {
        QTcpServer Server;
        Server.listen(QHostAddress::LocalHost, 0);
        FPort = Server.serverPort();
        Listening.set_value();
        while (!FStop) {
            // The short waits here and in the read loop let the thread notice FStop; an endless
            // wait would hang the destructor's join.
            if (!Server.waitForNewConnection(20))
                continue;
            std::unique_ptr<QTcpSocket> Socket(Server.nextPendingConnection());
            QByteArray Buffer;
            bool Close = false;
            while (!FStop && !Close && Socket->state() == QAbstractSocket::ConnectedState) {
                if (!Socket->waitForReadyRead(20) && Socket->bytesAvailable() == 0)
                    continue;
                Buffer += Socket->readAll();
                qsizetype Eol;
                // One read may bring several lines or part of one; an unfinished tail stays in
                // Buffer for the next read.
                while (!Close && (Eol = Buffer.indexOf('\n')) >= 0) {
                    const QByteArray Line = Buffer.left(Eol).trimmed();
                    Buffer.remove(0, Eol + 1);
                    const QByteArray Reply = Answer(Line, Close);
                    if (!Reply.isEmpty()) {
                        Socket->write(Reply + "\r\n");
                        Socket->waitForBytesWritten(1000);
                    }
                }
            }
            Socket->disconnectFromHost();
        }
    });
    Ready.wait();
}

TFakeDBServer::~TFakeDBServer()
{
    FStop = true;
    FThread.join();
}

QByteArray TFakeDBServer::Answer(const QByteArray &Line, bool &Close)
{
    {
        // Released before the handler runs, so a handler may call Lines() without deadlock.
        std::lock_guard Guard(FLock);
        FLines.append(Line);
    }
    if (Line == "RotaplannerDBv1" || Line.startsWith("RotaplannerDBv1 "))
        return FHandshakeReply;
    const QJsonObject Request = QJsonDocument::fromJson(Line).object();
    const QString Req = Request.value(QStringLiteral("req")).toString();
    if (Req == QStringLiteral("Close")) {
        Close = true;
        return Ok(QJsonValue());
    }
    return FHandler ? FHandler(Req, Request.value(QStringLiteral("params"))) : QByteArray();
}

QList<QByteArray> TFakeDBServer::Lines() const
{
    std::lock_guard Guard(FLock);
    return FLines;
}

QStringList TFakeDBServer::RequestNames() const
{
    QStringList Names;
    for (const QByteArray &Line : Lines()) {
        const QJsonObject R = QJsonDocument::fromJson(Line).object();
        // The handshake line is not JSON, so it drops out here.
        if (R.contains(QStringLiteral("req")))
            Names.append(R.value(QStringLiteral("req")).toString());
    }
    return Names;
}

QList<QJsonValue> TFakeDBServer::ParamsOf(const QString &Req) const
{
    QList<QJsonValue> Result;
    for (const QByteArray &Line : Lines()) {
        const QJsonObject R = QJsonDocument::fromJson(Line).object();
        if (R.value(QStringLiteral("req")).toString() == Req)
            Result.append(R.value(QStringLiteral("params")));
    }
    return Result;
}

QByteArray TFakeDBServer::Ok(const QJsonValue &Data)
{
    // Compact form has no line breaks, which would split the reply for a reader of lines.
    return QJsonDocument(QJsonObject{{QStringLiteral("code"), QStringLiteral("ok")}, {QStringLiteral("data"), Data}})
        .toJson(QJsonDocument::Compact);
}

QByteArray TFakeDBServer::Error(const QString &Text)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("code"), QStringLiteral("error")}, {QStringLiteral("data"), Text}})
        .toJson(QJsonDocument::Compact);
}
