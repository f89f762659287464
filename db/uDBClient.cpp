#include "db/uDBClient.h"

#include "core/uArUtils.h"
#include "core/uMsgLog.h"
#include "db/uJSONObjWriter.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QJsonDocument>
#include <QProcess>
#include <QSettings>
#include <QTcpSocket>

#include <chrono>

using namespace std::chrono_literals;

namespace {
constexpr int ConnectTimeoutMs = 1000;
constexpr int ReadTimeoutMs = 2000;
// Opening a large library's database takes a moment; a server that has not said it is ready
// by then will not.
constexpr int StartTimeoutMs = 15000;
const QString LogSource = QStringLiteral("DB");

QString SettingsOrganization(const QString &RegistryRoot)
{
    QString Root = RegistryRoot;
    const QString Prefix = QStringLiteral("Software\\");
    if (Root.startsWith(Prefix, Qt::CaseInsensitive))
        Root = Root.mid(Prefix.size());
    return Root + QStringLiteral("DBServer");
}

// The first line of Buffer (without its end) taken out of it. A page of the library is
// megabytes long and nearly always the whole buffer: it is handed over, not copied.
QByteArray TakeLine(QByteArray &Buffer, qsizetype Eol)
{
    QByteArray Line;
    if (Eol + 1 == Buffer.size()) {
        Line = std::move(Buffer);
        Buffer = QByteArray();
        Line.truncate(Eol);
    } else {
        Line = Buffer.left(Eol);
        Buffer.remove(0, Eol + 1);
    }
    qsizetype B = 0, E = Line.size();
    while (B < E && uchar(Line[B]) <= 0x20)
        ++B;
    while (E > B && uchar(Line[E - 1]) <= 0x20)
        --E;
    if (B == 0) {
        Line.truncate(E);
        return Line;
    }
    return Line.mid(B, E - B);
}
} // namespace

TDBClient::TDBClient(const QString &RegistryRoot) : FSettingsOrganization(SettingsOrganization(RegistryRoot))
{
    FIoThread = std::thread([this] { IoLoop(); });
}

TDBClient::~TDBClient()
{
    Stop();
    RunOnIoThread([this] {
        FSocket.reset();
        FProcess.reset();
    });
    {
        std::lock_guard Guard(FJobLock);
        FQuit = true;
    }
    FJobEvent.notify_all();
    FIoThread.join();
}

void TDBClient::IoLoop()
{
    std::unique_lock Guard(FJobLock);
    while (true) {
        FJobEvent.wait(Guard, [this] { return FQuit || (FJob && !FJobDone); });
        if (FQuit)
            return;
        Guard.unlock();
        FJob();
        const bool Connected = FSocket && FSocket->state() == QAbstractSocket::ConnectedState;
        if (FConnected && !Connected && !FClosedByUs)
            FLost = true;
        FConnected = Connected;
        Guard.lock();
        FJobDone = true;
        FJobEvent.notify_all();
    }
}

void TDBClient::RunOnIoThread(const std::function<void()> &Job)
{
    std::lock_guard Request(FRequestLock);
    std::unique_lock Guard(FJobLock);
    FJob = Job;
    FJobDone = false;
    FJobEvent.notify_all();
    FJobEvent.wait(Guard, [this] { return FJobDone; });
    FJob = nullptr;
}

QString TDBClient::ServerExecutable() const
{
    if (!FServerExecutable.isEmpty())
        return FServerExecutable;
#ifdef Q_OS_WIN
    return AppFilePath(QStringLiteral("RotaplannerDB.exe"));
#else
    return AppFilePath(QStringLiteral("RotaplannerDB"));
#endif
}

QString TDBClient::DatabaseFolder()
{
    return AppFilePath(QStringLiteral("DB"));
}

int TDBClient::ReadPort() const
{
    const QSettings Settings(QSettings::NativeFormat, QSettings::UserScope, FSettingsOrganization);
    bool Ok = false;
    const int Port = Settings.value(QStringLiteral("Port")).toInt(&Ok);
    return Ok ? Port : DefaultPort;
}

void TDBClient::WritePort(int Port) const
{
    QSettings Settings(QSettings::NativeFormat, QSettings::UserScope, FSettingsOrganization);
    Settings.setValue(QStringLiteral("Port"), Port);
    Settings.sync();
}

bool TDBClient::StartServer(QString &ErrorText)
{
    std::lock_guard Guard(FRequestLock);
    FPort = ReadPort();
    FSecret = QByteArray::number(QRandomGenerator::system()->generate64(), 16) +
        QByteArray::number(QRandomGenerator::system()->generate64(), 16);
    bool Started = false;
    RunOnIoThread([&] { Started = StartProcessIo(ErrorText) && WaitForReadyIo(ErrorText); });
    if (!Started) {
        CloseServerProcess(true);
        return false;
    }
    WritePort(FPort);
    if (!Connect()) {
        ErrorText = QStringLiteral("Nie można połączyć się z bazą danych.");
        CloseServerProcess(true);
        return false;
    }
    if (!CheckFolder(ErrorText)) {
        Disconnect();
        CloseServerProcess(true);
        return false;
    }
    std::this_thread::sleep_for(50ms);
    return true;
}

bool TDBClient::CheckFolder(QString &ErrorText)
{
    const std::optional<QJsonObject> Reply = Request(QStringLiteral("getServerInfo"), QString());
    const QString Served =
        Reply ? Reply->value(QStringLiteral("data")).toObject().value(QStringLiteral("folder")).toString() : QString();
    const auto Canonical = [](const QString &Path) {
        const QString Real = QFileInfo(Path).canonicalFilePath();
        return Real.isEmpty() ? QDir::cleanPath(QDir::fromNativeSeparators(Path)) : Real;
    };
    if (!Served.isEmpty() && Canonical(Served) == Canonical(DatabaseFolder()))
        return true;
    ErrorText = QStringLiteral("Serwer bazy danych na porcie %1 obsługuje folder \"%2\" zamiast \"%3\".")
                    .arg(FPort)
                    .arg(Served, DatabaseFolder());
    return false;
}

bool TDBClient::StartProcessIo(QString &ErrorText)
{
    auto Process = std::make_unique<QProcess>();
    Process->setProgram(ServerExecutable());
    // An argument list, never a command line: the folder needs no quoting or escaping.
    Process->setArguments({QString::number(FPort & 0xFFFF), DatabaseFolder()});
    QString WorkDir = AppFilePath();
    if (WorkDir.size() > 1 && WorkDir.endsWith(u'/'))
        WorkDir.chop(1);
    Process->setWorkingDirectory(WorkDir);
    // Standard output carries the readiness line with the port; errors reach our own
    // standard error. Standard input stays open for the server's life: its end tells the
    // server that its program is gone.
    Process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    Process->start();
    if (!Process->waitForStarted(10000)) {
        ErrorText = Process->errorString();
        return false;
    }
    Process->write(FSecret + '\n');
    Process->waitForBytesWritten(StartTimeoutMs);
    FProcess = std::move(Process);
    return true;
}

bool TDBClient::WaitForReadyIo(QString &ErrorText)
{
    static const QByteArray Ready = "RotaplannerDB ready on 127.0.0.1:";
    const QDeadlineTimer Deadline(StartTimeoutMs);
    while (!FProcess->canReadLine()) {
        if (FProcess->state() == QProcess::NotRunning ||
            !FProcess->waitForReadyRead(int(qMax<qint64>(1, Deadline.remainingTime()))) || Deadline.hasExpired())
            break;
    }
    if (FProcess->canReadLine()) {
        const QByteArray Line = FProcess->readLine().trimmed();
        bool Ok = false;
        const int Port = Line.startsWith(Ready) ? Line.mid(Ready.size()).toInt(&Ok) : 0;
        if (Ok && Port > 0) {
            FPort = Port;
            return true;
        }
    }
    // Its own reason is already on our standard error; the log keeps how it ended.
    if (FProcess->state() == QProcess::NotRunning)
        LogMessage(
            LogSource, llError,
            QStringLiteral("Serwer bazy danych zakończył pracę przy starcie (kod %1).").arg(FProcess->exitCode()));
    ErrorText = QStringLiteral("Nie można połączyć się z bazą danych.");
    return false;
}

bool TDBClient::Connect()
{
    std::lock_guard Guard(FRequestLock);
    LogMessage(LogSource, llInfo, QStringLiteral("Łączenie z DB na %1").arg(FPort));
    if (IsConnected())
        return true;
    bool Ok = false;
    RunOnIoThread([&] { Ok = ConnectIo() || ConnectIo(); });
    if (!Ok)
        return false;
    LogMessage(LogSource, llInfo, QStringLiteral("Połączono"));
    const QString Greeting = FSecret.isEmpty() ? QStringLiteral("RotaplannerDBv1")
                                               : QStringLiteral("RotaplannerDBv1 ") + QString::fromLatin1(FSecret);
    if (Exchange(Greeting) != QStringLiteral("OK_RotaplannerDBv1")) {
        LogMessage(LogSource, llInfo, QStringLiteral("Zła wersja"));
        Disconnect();
        return false;
    }
    return IsConnected();
}

bool TDBClient::ConnectIo()
{
    if (!FSocket)
        FSocket = std::make_unique<QTcpSocket>();
    FReadBuffer.clear();
    FClosedByUs = false;
    // A refused connection returns at once here, while the freshly started server may still be
    // opening its port: keep trying until the attempt's time is used up.
    const QDeadlineTimer Deadline(ConnectTimeoutMs);
    while (true) {
        FSocket->abort();
        FSocket->connectToHost(QStringLiteral("127.0.0.1"), quint16(FPort & 0xFFFF));
        if (FSocket->waitForConnected(int(qMax<qint64>(1, Deadline.remainingTime())))) {
            FSocket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
            return true;
        }
        if (Deadline.hasExpired())
            return false;
        std::this_thread::sleep_for(20ms);
    }
}

QString TDBClient::Exchange(const QString &Line)
{
    QByteArray Reply;
    RunOnIoThread([&] { Reply = ExchangeIo(Line.toUtf8()); });
    return QString::fromUtf8(Reply);
}

QByteArray TDBClient::ExchangeIo(const QByteArray &Line)
{
    if (!FSocket || FSocket->state() != QAbstractSocket::ConnectedState)
        return {};
    // Whatever is left of an earlier reply (extra lines, a reply that came after its time-out)
    // belongs to no one; reading it as this request's answer would shift every later reply.
    FSocket->readAll();
    FReadBuffer.clear();
    FSocket->write(Line + "\r\n");
    while (FSocket->bytesToWrite() > 0) {
        if (!FSocket->waitForBytesWritten(ReadTimeoutMs))
            return {};
    }
    qsizetype Scanned = 0;
    while (true) {
        FReadBuffer += FSocket->readAll();
        qsizetype Eol;
        while ((Eol = FReadBuffer.indexOf('\n', Scanned)) >= 0) {
            const QByteArray Reply = TakeLine(FReadBuffer, Eol);
            Scanned = 0;
            if (!Reply.isEmpty())
                return Reply;
        }
        Scanned = FReadBuffer.size();
        // The time-out is per wait, as a socket read time-out is: a long reply that keeps
        // arriving is not cut off.
        if (FSocket->state() != QAbstractSocket::ConnectedState || !FSocket->waitForReadyRead(ReadTimeoutMs)) {
            FReadBuffer += FSocket->readAll();
            if (FReadBuffer.indexOf('\n', Scanned) >= 0)
                continue;
            return {};
        }
    }
}

QByteArray TDBClient::RequestLine(const QString &Name, const QByteArray &ParamsText)
{
    const QByteArray Line = "{\"req\": " + JsonStringLiteral(Name) + ",\"params\": " + ParamsText + '}';
    QByteArray Reply;
    RunOnIoThread([&] { Reply = ExchangeIo(Line); });
    return Reply;
}

std::optional<QJsonObject> TDBClient::RequestText(const QString &Name, const QByteArray &Params)
{
    return ParseReply(RequestLine(Name, Params));
}

std::optional<QJsonObject> TDBClient::ParseReply(const QByteArray &Line)
{
    if (Line.isEmpty())
        return std::nullopt;
    QJsonParseError Error;
    const QJsonDocument Doc = QJsonDocument::fromJson(Line, &Error);
    if (Error.error != QJsonParseError::NoError || !Doc.isObject())
        return std::nullopt;
    return Doc.object();
}

std::optional<QJsonObject> TDBClient::Request(const QString &Name, const QString &ParamsText)
{
    if (ParamsText.startsWith(u'{') || ParamsText.startsWith(u'['))
        return RequestText(Name, ParamsText.toUtf8());
    // Escaped, so that a quote or backslash in the text cannot change the request.
    return RequestText(Name, JsonStringLiteral(ParamsText));
}

std::optional<QJsonObject> TDBClient::RequestObj(const QString &Name, const QJsonObject &Params)
{
    return RequestText(Name, JsonToAsciiText(Params));
}

std::optional<QJsonObject> TDBClient::RequestObj(const QString &Name, const QJsonArray &Params)
{
    return RequestText(Name, JsonToAsciiText(Params));
}

void TDBClient::Disconnect()
{
    std::lock_guard Guard(FRequestLock);
    if (!IsConnected())
        return;
    Request(QStringLiteral("Close"), QString());
    std::this_thread::sleep_for(100ms);
    RunOnIoThread([this] { CloseSocketIo(); });
}

void TDBClient::CloseSocketIo()
{
    FClosedByUs = true;
    if (FSocket)
        FSocket->abort();
    FReadBuffer.clear();
}

void TDBClient::Stop()
{
    Disconnect();
    std::this_thread::sleep_for(100ms);
    CloseServerProcess(false);
}

void TDBClient::CloseServerProcess(bool Terminate)
{
    RunOnIoThread([this, Terminate] { CloseProcessIo(Terminate); });
}

void TDBClient::CloseProcessIo(bool Terminate)
{
    if (!FProcess)
        return;
    std::unique_ptr<QProcess> Process = std::move(FProcess);
    if (Terminate) {
        Process->kill();
        Process->waitForFinished(2000);
        return;
    }
    // The server was told to close, and the end of its input says the same; give it time to
    // finish writing its database, and end it only when it hangs, so that no orphan keeps the
    // port and the files.
    Process->closeWriteChannel();
    if (!Process->waitForFinished(3000)) {
        Process->kill();
        Process->waitForFinished(2000);
    }
}
