#include "server/uDBServer.h"

#include <QTimer>

namespace {
const QByteArray Greeting = "RotaplannerDBv1";
const QByteArray GreetingReply = "OK_RotaplannerDBv1";
// Far longer than any greeting; a candidate sending more without a line end is not a client.
constexpr qsizetype MaxHandshakeLength = 4096;

// Takes as long for a near miss as for a far one, so the secret cannot be guessed byte by byte.
bool SameSecretLine(const QByteArray &A, const QByteArray &B)
{
    if (A.size() != B.size())
        return false;
    unsigned char Diff = 0;
    for (qsizetype I = 0; I < A.size(); ++I)
        Diff |= static_cast<unsigned char>(A[I] ^ B[I]);
    return Diff == 0;
}

QByteArray ErrorLine(const QString &Text)
{
    return TRequestHandler::ErrorReply(Text) + "\r\n";
}
} // namespace

TDBServer::TDBServer(TRequestHandler &Handler, QByteArray Secret, QObject *Parent)
    : QObject(Parent), FHandler(Handler), FHandshake(Greeting + ' ' + Secret)
{
    connect(&FListener, &QTcpServer::newConnection, this, &TDBServer::OnNewConnection);
}

bool TDBServer::Listen(quint16 Port, QString *ErrorText)
{
    if (FListener.listen(QHostAddress::LocalHost, Port))
        return true;
    if (FListener.serverError() == QAbstractSocket::AddressInUseError && FListener.listen(QHostAddress::LocalHost, 0))
        return true;
    if (ErrorText)
        *ErrorText = FListener.errorString();
    return false;
}

void TDBServer::OnNewConnection()
{
    while (QTcpSocket *Socket = FListener.nextPendingConnection()) {
        FCandidates.insert(Socket, QByteArray());
        Socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        connect(Socket, &QTcpSocket::readyRead, this, [this, Socket] { OnCandidateReadyRead(Socket); });
        connect(Socket, &QTcpSocket::disconnected, this, [this, Socket] {
            if (FCandidates.remove(Socket))
                Socket->deleteLater();
        });
        QTimer::singleShot(HandshakeTimeoutMs, Socket, [this, Socket] {
            if (FCandidates.contains(Socket))
                DropCandidate(Socket);
        });
        OnCandidateReadyRead(Socket);
    }
}

void TDBServer::OnCandidateReadyRead(QTcpSocket *Socket)
{
    const auto It = FCandidates.find(Socket);
    if (It == FCandidates.end())
        return;
    It->append(Socket->readAll());
    qsizetype End;
    while ((End = It->indexOf('\n')) >= 0) {
        const QByteArray Line = It->left(End).trimmed();
        QByteArray Rest = It->mid(End + 1);
        It->clear();
        // Blank lines carry nothing, as in a session.
        if (Line.isEmpty()) {
            *It = Rest;
            continue;
        }
        if (!SameSecretLine(Line, FHandshake)) {
            DropCandidate(Socket, ErrorLine(QStringLiteral("Oczekiwano powitania \"RotaplannerDBv1\".")));
            return;
        }
        if (SessionActive()) {
            // Replies of two clients on one library would interleave with their edits; the
            // second one learns why at its handshake.
            DropCandidate(Socket, ErrorLine(QStringLiteral("Serwer bazy danych obsługuje już inne połączenie.")));
            return;
        }
        FCandidates.erase(It);
        StartSession(Socket, std::move(Rest));
        return;
    }
    if (It->size() > MaxHandshakeLength)
        DropCandidate(Socket);
}

void TDBServer::DropCandidate(QTcpSocket *Socket, const QByteArray &Reply)
{
    FCandidates.remove(Socket);
    Socket->disconnect(this);
    if (!Reply.isEmpty())
        Socket->write(Reply);
    connect(Socket, &QTcpSocket::disconnected, Socket, &QObject::deleteLater);
    Socket->disconnectFromHost();
    if (Socket->state() == QAbstractSocket::UnconnectedState)
        Socket->deleteLater();
}

bool TDBServer::SessionActive()
{
    // A client that closed and came straight back must not be refused because its old
    // session's end is still unread: look at the old socket before deciding.
    if (FSession && !FEnding)
        FSession->waitForReadyRead(0);
    return FSession;
}

void TDBServer::StartSession(QTcpSocket *Socket, QByteArray Rest)
{
    Socket->disconnect(this);
    FSession = Socket;
    FBuffer = std::move(Rest);
    FScanned = 0;
    FDiscarding = false;
    FEnding = false;
    connect(Socket, &QTcpSocket::readyRead, this, &TDBServer::OnReadyRead);
    connect(Socket, &QTcpSocket::disconnected, this, &TDBServer::OnDisconnected);
    connect(Socket, &QTcpSocket::bytesWritten, this, &TDBServer::PrepareNextPage);
    SendLine(GreetingReply);
    OnReadyRead();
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
    SendLine(FHandler.Handle(Line));
    if (FHandler.CloseRequested()) {
        FClosing = true;
        EndSession();
        return;
    }
    // After the event loop has had its turn, so that a request already waiting is answered first.
    QTimer::singleShot(0, this, &TDBServer::PrepareNextPage);
}

void TDBServer::PrepareNextPage()
{
    // A reply still leaving would wait behind the page; bytesWritten comes back here.
    if (FSession && FSession->bytesToWrite() == 0 && !FClosing)
        FHandler.PrepareNextPage();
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
