#include "server/uDBServer.h"

namespace {
const QByteArray Greeting = "RotaplannerDBv1";
const QByteArray GreetingReply = "OK_RotaplannerDBv1";
} // namespace

TDBServer::TDBServer(TRequestHandler &Handler, QObject *Parent) : QObject(Parent), FHandler(Handler)
{
    connect(&FListener, &QTcpServer::newConnection, this, &TDBServer::OnNewConnection);
}

bool TDBServer::Listen(quint16 Port, QString *ErrorText)
{
    if (FListener.listen(QHostAddress::LocalHost, Port))
        return true;
    if (ErrorText)
        *ErrorText = FListener.errorString();
    return false;
}

void TDBServer::OnNewConnection()
{
    while (QTcpSocket *Socket = FListener.nextPendingConnection()) {
        // A client that closed and came straight back must not be refused because its old
        // session's end is still unread: look at the old socket before deciding.
        if (FSession && !FEnding)
            FSession->waitForReadyRead(0);
        if (FSession) {
            // Replies of two clients on one library would interleave with their edits; the
            // second one learns why at its handshake.
            Socket->write(
                TRequestHandler::ErrorReply(QStringLiteral("Serwer bazy danych obsługuje już inne połączenie.")) +
                "\r\n");
            connect(Socket, &QTcpSocket::disconnected, Socket, &QObject::deleteLater);
            Socket->disconnectFromHost();
            if (Socket->state() == QAbstractSocket::UnconnectedState)
                Socket->deleteLater();
            continue;
        }
        FSession = Socket;
        FBuffer.clear();
        FScanned = 0;
        FDiscarding = false;
        FGreeted = false;
        FEnding = false;
        Socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        connect(Socket, &QTcpSocket::readyRead, this, &TDBServer::OnReadyRead);
        connect(Socket, &QTcpSocket::disconnected, this, &TDBServer::OnDisconnected);
        OnReadyRead();
    }
}

void TDBServer::OnReadyRead()
{
    if (!FSession)
        return;
    FBuffer.append(FSession->readAll());
    while (FSession && !FEnding) {
        const qsizetype End = FBuffer.indexOf('\n', FScanned);
        if (End < 0) {
            if (FBuffer.size() > MaxLineLength) {
                if (!FDiscarding)
                    SendLine(TRequestHandler::ErrorReply(
                        QStringLiteral("Wiersz żądania dłuższy niż %1 MiB.").arg(MaxLineLength / (1024 * 1024))));
                // The rest of that line is dropped as it comes; the reply above stands for it.
                FDiscarding = true;
                FBuffer.clear();
            }
            FScanned = FBuffer.size();
            return;
        }
        const QByteArray Line = FBuffer.left(End);
        FBuffer.remove(0, End + 1);
        FScanned = 0;
        if (FDiscarding) {
            FDiscarding = false;
            continue;
        }
        if (Line.size() > MaxLineLength) {
            SendLine(TRequestHandler::ErrorReply(
                QStringLiteral("Wiersz żądania dłuższy niż %1 MiB.").arg(MaxLineLength / (1024 * 1024))));
            continue;
        }
        HandleLine(Line.trimmed());
    }
}

void TDBServer::HandleLine(const QByteArray &Line)
{
    // Blank lines carry no request; answering them would put the client one reply behind.
    if (Line.isEmpty())
        return;
    if (!FGreeted) {
        if (Line != Greeting) {
            SendLine(TRequestHandler::ErrorReply(QStringLiteral("Oczekiwano powitania \"RotaplannerDBv1\".")));
            EndSession();
            return;
        }
        FGreeted = true;
        SendLine(GreetingReply);
        return;
    }
    SendLine(FHandler.Handle(Line));
    if (FHandler.CloseRequested()) {
        FClosing = true;
        EndSession();
    }
}

void TDBServer::SendLine(const QByteArray &Line)
{
    if (!FSession)
        return;
    FSession->write(Line);
    FSession->write("\r\n", 2);
    FSession->flush();
}

void TDBServer::EndSession()
{
    // Lines still buffered after this point are not answered: the session is over.
    FEnding = true;
    QTcpSocket *Socket = FSession;
    Socket->disconnectFromHost();
    if (Socket->state() == QAbstractSocket::UnconnectedState)
        OnDisconnected();
}

void TDBServer::OnDisconnected()
{
    if (FSession) {
        FSession->disconnect(this);
        FSession->deleteLater();
        FSession = nullptr;
    }
    FBuffer.clear();
    FScanned = 0;
    if (FClosing)
        Q_EMIT Finished();
}
