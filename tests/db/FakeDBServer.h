#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

// A scripted stand-in for the database server, on its own thread with its own socket: answers
// the handshake, hands every request to a handler and records what arrived.
class TFakeDBServer
{
public:
    // The reply line for one request (without line end); an empty result sends nothing.
    using THandler = std::function<QByteArray(const QString &Req, const QJsonValue &Params)>;

    explicit TFakeDBServer(THandler Handler, QByteArray HandshakeReply = "OK_RotaplannerDBv1");
    ~TFakeDBServer();

    quint16 Port() const { return FPort; }
    QList<QByteArray> Lines() const;  // every line received, without its line end
    QStringList RequestNames() const; // "req" of every request after the handshake
    QList<QJsonValue> ParamsOf(const QString &Req) const;

    static QByteArray Ok(const QJsonValue &Data);
    static QByteArray Error(const QString &Text);

private:
    void Run();
    QByteArray Answer(const QByteArray &Line, bool &Close);

    THandler FHandler;
    QByteArray FHandshakeReply;
    std::atomic<quint16> FPort{0};
    std::atomic<bool> FStop{false};
    mutable std::mutex FLock;
    QList<QByteArray> FLines;
    std::thread FThread;
};
