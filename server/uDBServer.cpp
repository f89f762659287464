#include "server/uDBServer.h"

#include "server/uAccounts.h"
#include "server/uJsonText.h"
#include "server/uStorageError.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSslServer>
#include <QSslSocket>
#include <QTimer>

#include <cstdio>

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

// The service's log is its standard error, which the system's journal keeps.
void ServiceLog(const QString &Text)
{
    std::fprintf(stderr, "%s RotaplannerDB: %s\n", qPrintable(QDateTime::currentDateTime().toString(Qt::ISODate)),
                 qPrintable(Text));
    std::fflush(stderr);
}

QString PeerText(const QTcpSocket *Socket)
{
    return Socket ? QStringLiteral("%1:%2").arg(Socket->peerAddress().toString()).arg(Socket->peerPort()) : QString();
}
} // namespace

TServerSession::TServerSession(TDBServer &Server, QTcpSocket *Socket, QByteArray Rest)
    : QObject(&Server), FServer(Server), FSocket(Socket),
      FHandler(Server.FStorage, Server.Group() ? TSessionMode::Group : TSessionMode::Embedded), FBuffer(std::move(Rest))
{
    // The embedded server's only session needs no login: the secret already proved the program.
    FLoggedIn = !Server.Group();
}

TServerSession::~TServerSession()
{
    if (FSocket) {
        FSocket->disconnect(this);
        FSocket->deleteLater();
    }
}

void TServerSession::Start()
{
    connect(FSocket, &QTcpSocket::readyRead, this, &TServerSession::OnReadyRead);
    connect(FSocket, &QTcpSocket::disconnected, this, [this] { Q_EMIT Ended(this); });
    connect(FSocket, &QTcpSocket::bytesWritten, this, &TServerSession::PrepareNextPage);
    SendLine(GreetingReply);
    OnReadyRead();
}

void TServerSession::OnReadyRead()
{
    if (!FSocket)
        return;
    FBuffer.append(FSocket->readAll());
    ProcessLines();
}

void TServerSession::ProcessLines()
{
    while (FSocket && !FEnding && !FPaused) {
        const qsizetype End = FBuffer.indexOf('\n', FScanned);
        if (End < 0) {
            if (FBuffer.size() > TDBServer::MaxLineLength) {
                if (!FDiscarding)
                    SendLine(TRequestHandler::ErrorReply(QStringLiteral("Wiersz żądania dłuższy niż %1 MiB.")
                                                             .arg(TDBServer::MaxLineLength / (1024 * 1024))));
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
        if (Line.size() > TDBServer::MaxLineLength) {
            SendLine(TRequestHandler::ErrorReply(
                QStringLiteral("Wiersz żądania dłuższy niż %1 MiB.").arg(TDBServer::MaxLineLength / (1024 * 1024))));
            continue;
        }
        HandleLine(Line.trimmed());
    }
}

void TServerSession::HandleLine(const QByteArray &Line)
{
    // Blank lines carry no request; answering them would put the client one reply behind.
    if (Line.isEmpty())
        return;
    if (!FLoggedIn) {
        const QJsonObject Request = QJsonDocument::fromJson(Line).object();
        const QString Name = Request.value(QStringLiteral("req")).toString();
        if (Name == QStringLiteral("login")) {
            Login(Request.value(QStringLiteral("params")));
            return;
        }
        if (Name != QStringLiteral("Close")) {
            SendLine(TRequestHandler::ErrorReply(
                QStringLiteral("Najpierw zaloguj się (żądanie \"login\" z użytkownikiem, hasłem i stacją).")));
            return;
        }
    }
    SendLine(FHandler.Handle(Line));
    if (!FHandler.LastRequestWasRead())
        FServer.LibraryChangedBy(this);
    if (FHandler.CloseRequested()) {
        // Embedded: the program is done with us. Group: only this session ends.
        if (!FServer.Group())
            FServer.FClosing = true;
        End();
        return;
    }
    // After the event loop has had its turn, so that a request already waiting is answered first.
    QTimer::singleShot(0, this, &TServerSession::PrepareNextPage);
}

void TServerSession::Login(const QJsonValue &Params)
{
    const QJsonObject Object = Params.toObject();
    const QString User = Object.value(QStringLiteral("user")).toString();
    const QByteArray Password = Object.value(QStringLiteral("password")).toString().toUtf8();
    const QString Station = Object.value(QStringLiteral("station")).toString();
    if (FServer.FAccounts->Verify(User, Password)) {
        std::optional<int> StationId;
        QString Failure;
        try {
            StationId = FServer.FStorage.StationId(Station);
        } catch (const EStorageError &E) {
            Failure = QStringLiteral("Błąd bazy danych: %1").arg(E.Reason());
        }
        if (!StationId && Failure.isEmpty())
            Failure = QStringLiteral("Nieznana stacja \"%1\".").arg(Station);
        if (!Failure.isEmpty()) {
            ServiceLog(QStringLiteral("Logowanie użytkownika \"%1\" z %2 odrzucone: %3")
                           .arg(User, PeerText(FSocket), Failure));
            SendLine(TRequestHandler::ErrorReply(Failure));
            return;
        }
        FLoggedIn = true;
        FHandler.SetStation(*StationId);
        ServiceLog(
            QStringLiteral("Użytkownik \"%1\" zalogowany z %2, stacja \"%3\".").arg(User, PeerText(FSocket), Station));
        SendLine("{\"code\":\"ok\",\"data\":{\"station\":" + JsonString(Station) +
                 ",\"stationId\":" + QByteArray::number(*StationId) + ",\"user\":" + JsonString(User) + "}}");
        return;
    }
    ++FFailedLogins;
    ServiceLog(QStringLiteral("Nieudane logowanie użytkownika \"%1\" z %2 (%3. w tym połączeniu).")
                   .arg(User, PeerText(FSocket))
                   .arg(FFailedLogins));
    // Every refusal is answered later than the one before, and the lines behind it wait, so
    // guessing passwords over one connection is slow; many connections at once each pay the
    // password hash on the server's side first.
    FPaused = true;
    QTimer::singleShot(TDBServer::FailedLoginDelayMs * FFailedLogins, this, [this] {
        FPaused = false;
        SendLine(TRequestHandler::ErrorReply(QStringLiteral("Nieprawidłowa nazwa użytkownika lub hasło.")));
        if (FFailedLogins >= TDBServer::MaxFailedLogins) {
            End();
            return;
        }
        ProcessLines();
    });
}

void TServerSession::PrepareNextPage()
{
    // A reply still leaving would wait behind the page; bytesWritten comes back here.
    if (FSocket && FSocket->bytesToWrite() == 0 && !FEnding && !FServer.FClosing)
        FHandler.PrepareNextPage();
}

void TServerSession::SendLine(const QByteArray &Line)
{
    if (!FSocket)
        return;
    FSocket->write(Line);
    FSocket->write("\r\n", 2);
    FSocket->flush();
}

void TServerSession::End()
{
    // Lines still buffered after this point are not answered: the session is over.
    FEnding = true;
    QTcpSocket *Socket = FSocket;
    if (!Socket) {
        Q_EMIT Ended(this);
        return;
    }
    Socket->disconnectFromHost();
    if (Socket->state() == QAbstractSocket::UnconnectedState)
        Q_EMIT Ended(this);
}

TDBServer::TDBServer(TDBStorage &Storage, QByteArray Secret, QObject *Parent)
    : QObject(Parent), FStorage(Storage), FHandshake(Greeting + ' ' + Secret)
{}

TDBServer::TDBServer(TDBStorage &Storage, const TAccounts &Accounts, QObject *Parent)
    : QObject(Parent), FStorage(Storage), FAccounts(&Accounts), FHandshake(Greeting)
{}

TDBServer::~TDBServer()
{
    for (TServerSession *Session : std::as_const(FSessions))
        Session->disconnect(this);
}

bool TDBServer::Listen(quint16 Port, QString *ErrorText)
{
    FListener = std::make_unique<QTcpServer>();
    connect(FListener.get(), &QTcpServer::newConnection, this, &TDBServer::OnNewConnection);
    if (FListener->listen(QHostAddress::LocalHost, Port))
        return true;
    if (FListener->serverError() == QAbstractSocket::AddressInUseError && FListener->listen(QHostAddress::LocalHost, 0))
        return true;
    if (ErrorText)
        *ErrorText = FListener->errorString();
    return false;
}

bool TDBServer::ListenGroup(const QHostAddress &Address, quint16 Port, const std::optional<QSslConfiguration> &Tls,
                            QString *ErrorText)
{
    if (Tls) {
        auto Ssl = std::make_unique<QSslServer>();
        Ssl->setSslConfiguration(*Tls);
        // A connection that never finishes its handshake must not hold a socket for good.
        Ssl->setHandshakeTimeout(HandshakeTimeoutMs);
        connect(Ssl.get(), &QSslServer::errorOccurred, this, [](QSslSocket *Socket, QAbstractSocket::SocketError) {
            ServiceLog(QStringLiteral("Połączenie TLS z %1 nieudane: %2").arg(PeerText(Socket), Socket->errorString()));
        });
        FListener = std::move(Ssl);
    } else {
        FListener = std::make_unique<QTcpServer>();
    }
    // A TLS connection becomes pending only once its handshake is done.
    connect(FListener.get(), &QTcpServer::pendingConnectionAvailable, this, &TDBServer::OnNewConnection);
    if (FListener->listen(Address, Port))
        return true;
    if (ErrorText)
        *ErrorText = FListener->errorString();
    return false;
}

void TDBServer::OnNewConnection()
{
    while (QTcpSocket *Socket = FListener->nextPendingConnection()) {
        FCandidates.insert(Socket, QByteArray());
        Socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        // Group sessions may be long and quiet (an editor at lunch); the system notices a
        // machine that went away.
        if (Group())
            Socket->setSocketOption(QAbstractSocket::KeepAliveOption, 1);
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
        if (!Group() && SessionActive()) {
            // Replies of two clients on one library would interleave with their edits; the
            // second one learns why at its handshake.
            DropCandidate(Socket, ErrorLine(QStringLiteral("Serwer bazy danych obsługuje już inne połączenie.")));
            return;
        }
        FCandidates.erase(It);
        Socket->disconnect(this);
        auto *Session = new TServerSession(*this, Socket, std::move(Rest));
        FSessions.append(Session);
        connect(Session, &TServerSession::Ended, this, &TDBServer::OnSessionEnded, Qt::QueuedConnection);
        Session->Start();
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
    for (TServerSession *Session : std::as_const(FSessions)) {
        if (Session->Ending())
            continue;
        if (QTcpSocket *Socket = Session->Socket()) {
            Socket->waitForReadyRead(0);
            if (Socket->state() == QAbstractSocket::ConnectedState)
                return true;
        }
    }
    return false;
}

void TDBServer::OnSessionEnded(TServerSession *Session)
{
    if (!FSessions.removeOne(Session))
        return;
    Session->deleteLater();
    if (FClosing && !Group())
        Q_EMIT Finished();
}

void TDBServer::LibraryChangedBy(TServerSession *Session)
{
    for (TServerSession *Other : std::as_const(FSessions))
        if (Other != Session)
            Other->ForgetNextPage();
}
