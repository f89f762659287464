#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

class QProcess;
class QTcpSocket;

// Starts the library's database server and talks to it: one JSON line per request, one per
// reply, on a single TCP connection.
//
// Threads: requests come from the main thread and from task workers, but a Qt socket (and a
// QProcess) belongs to the thread that made it. So the client owns one I/O thread that creates
// and alone touches the socket and the server process; callers hand it a job and block until
// it is done. FRequestLock makes every exchange atomic, so replies cannot be mixed up.
// Lock order: the songs module's library lock may be held while taking FRequestLock, never the
// reverse (nothing called under FRequestLock takes the library lock).
class TDBClient
{
public:
    static constexpr int DefaultPort = 14890;

    // RegistryRoot is the program's settings root; the server key is that root followed
    // directly by "DBServer", a key of its own beside the root.
    explicit TDBClient(const QString &RegistryRoot = QStringLiteral("Software\\Rotaplanner3"));
    ~TDBClient(); // Stop
    TDBClient(const TDBClient &) = delete;
    TDBClient &operator=(const TDBClient &) = delete;

    // Starts the server from the program folder and connects; on failure ErrorText says why.
    // The server is this client's alone: it gets a fresh secret on its standard input (which
    // this client holds open, so the server ends with the program however the program ends),
    // the handshake presents that secret, and the server must serve this program's database
    // folder. When the stored port is taken the server picks a free one, which is stored.
    bool StartServer(QString &ErrorText);
    bool Connect();
    // Sends Line and returns the first non-empty reply line, trimmed; empty on any failure.
    QString Exchange(const QString &Line);
    // ParamsText that is not JSON object or array text is sent as a JSON string.
    std::optional<QJsonObject> Request(const QString &Name, const QString &ParamsText);
    // The reply line as it came, for callers that read large replies themselves; empty on any
    // failure. ParamsText must be JSON text.
    QByteArray RequestLine(const QString &Name, const QByteArray &ParamsText);
    // A reply line as an object; nothing for an empty line (a failed exchange) or broken text.
    static std::optional<QJsonObject> ParseReply(const QByteArray &Line);
    std::optional<QJsonObject> RequestObj(const QString &Name, const QJsonObject &Params);
    std::optional<QJsonObject> RequestObj(const QString &Name, const QJsonArray &Params);
    void Disconnect();
    void Stop();
    void CloseServerProcess(bool Terminate);
    bool IsConnected() const { return FConnected; }
    // True once a connection that was open has failed; stays true (a lost connection is not
    // re-established), so callers report the loss once.
    bool ConnectionLost() const { return FLost; }

    int ReadPort() const;
    void WritePort(int Port) const;
    int Port() const { return FPort; }
    // For connecting to a server that is already running (StartServer reads the port itself).
    void SetPort(int APort) { FPort = APort; }
    // The secret the handshake presents; StartServer makes a fresh one. Empty: the plain
    // greeting, for servers started elsewhere.
    void SetSecret(const QByteArray &Secret) { FSecret = Secret; }

    // The server executable; by default the program folder's "RotaplannerDB" (".exe" on
    // Windows). Tests point it at the build's copy.
    void SetServerExecutable(const QString &Path) { FServerExecutable = Path; }
    QString ServerExecutable() const;
    // The server's database folder, program folder + "DB".
    static QString DatabaseFolder();

private:
    void RunOnIoThread(const std::function<void()> &Job);
    void IoLoop();
    bool ConnectIo();
    QByteArray ExchangeIo(const QByteArray &Line);
    void CloseSocketIo();
    bool StartProcessIo(QString &ErrorText);
    bool WaitForReadyIo(QString &ErrorText);
    bool CheckFolder(QString &ErrorText);
    void CloseProcessIo(bool Terminate);
    std::optional<QJsonObject> RequestText(const QString &Name, const QByteArray &Params);

    QString FSettingsOrganization;
    QString FServerExecutable;
    int FPort = DefaultPort;
    QByteArray FSecret;
    std::atomic<bool> FConnected{false};
    std::atomic<bool> FLost{false};
    std::recursive_mutex FRequestLock;

    // Owned by the I/O thread; created and destroyed there.
    std::unique_ptr<QTcpSocket> FSocket;
    std::unique_ptr<QProcess> FProcess;
    QByteArray FReadBuffer;
    bool FClosedByUs = false; // the connection ended because we closed it

    std::mutex FJobLock;
    std::condition_variable FJobEvent;
    std::function<void()> FJob;
    bool FJobDone = false;
    bool FQuit = false;
    std::thread FIoThread;
};
