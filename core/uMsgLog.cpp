#include "core/uMsgLog.h"

#include "core/uArUtils.h"
#include "core/uFileUtils.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>

#include <cstdio>
#include <optional>
#include <thread>

namespace {

// Every level prints as an empty text; the table keeps the line format's third field.
const QString LevelTexts[4] = {};

void PrintToStderr(const QString &Text)
{
    std::fprintf(stderr, "%s\n", Text.toLocal8Bit().constData());
    std::fflush(stderr);
}

// Lives for the whole process and is never destroyed, so a module that logs from its own
// static destructor still finds a valid lock (it simply logs nothing after CloseLog).
struct TLogState
{
    QMutex Lock;                       // guards Buffer and the handlers
    std::optional<QStringList> Buffer; // absent: not logging
    TLogUserHandler AlertHandler;
    TLogUserHandler FlushErrorHandler;
    std::thread::id MainThread = std::this_thread::get_id();
    QString LastFileName; // where the last flush went, for the flush at exit
};

TLogState &State()
{
    static TLogState *S = [] {
        auto *New = new TLogState;
        New->Buffer.emplace();
        return New;
    }();
    return *S;
}

// Captures the main thread's id while static initialisation runs on it.
const bool MainThreadKnown = (State(), true);

const QString LogName = QStringLiteral("rotaplanner.log");

QString LogFileName(const QString &Known = QString())
{
    if (!Known.isEmpty())
        return Known;
    return AppFolderKnown() ? AppFilePath(LogName) : LogName;
}

QString CurrentStamp()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
}

// Appends, never rewrites: the log is only ever extended, and an interrupted append leaves
// every earlier line intact.
bool AppendLines(const QString &FileName, const QStringList &Lines, QString &Error)
{
    QFile File(FileName);
    if (!File.open(QIODevice::ReadWrite | QIODevice::Append)) {
        Error = File.errorString();
        return false;
    }
    QString Text;
    for (const QString &Line : Lines)
        Text += Line + QStringLiteral("\r\n");
    const QByteArray Bytes = ToCp1250(Text);
    if (File.write(Bytes) != Bytes.size() || !File.flush()) {
        Error = File.errorString();
        return false;
    }
    return true;
}

// Runs CloseLog when the program's statics go, as the last chance to write buffered lines.
struct TLogFinaliser
{
    ~TLogFinaliser() { CloseLog(); }
} LogFinaliser;

} // namespace

bool IsMainThread()
{
    return std::this_thread::get_id() == State().MainThread;
}

void LogMessage(const QString &Source, TLogLevel Level, const QString &Text)
{
    TLogState &S = State();
    TLogUserHandler Alert;
    {
        QMutexLocker Guard(&S.Lock);
        if (S.Buffer) {
            const QString &LevelText = LevelTexts[qMin<int>(Level, 3)];
            S.Buffer->append(QStringLiteral("%1 %2 %3: %4").arg(CurrentStamp(), Source, LevelText, Text));
        }
        if (Level == llAlert && IsMainThread())
            Alert = S.AlertHandler;
    }
    // Outside the lock: the handler may show a modal dialog whose event loop logs again.
    if (Level == llAlert && IsMainThread()) {
        if (Alert)
            Alert(Text);
        else
            PrintToStderr(Text);
    }
}

void FlushLog()
{
    TLogState &S = State();
    QStringList Lines;
    QString FileName;
    TLogUserHandler OnError;
    {
        QMutexLocker Guard(&S.Lock);
        if (!S.Buffer || S.Buffer->isEmpty())
            return;
        Lines.swap(*S.Buffer);
        // After the application object is gone the program folder may no longer be known;
        // the last flush's file is then the right one.
        FileName = AppFolderKnown() ? LogFileName() : S.LastFileName;
        OnError = S.FlushErrorHandler;
        QString Error = QStringLiteral("program folder unknown");
        // Writing under the lock keeps two flushes from interleaving their lines in the file.
        if (!FileName.isEmpty() && AppendLines(FileName, Lines, Error)) {
            S.LastFileName = FileName;
            return;
        }
        // The lines wait for the next flush: a full disk or a locked file is often gone by then,
        // and the lines are what someone will need to find out what happened meanwhile.
        S.Buffer->swap(Lines);
        Lines = QStringList{QStringLiteral("%1: %2").arg(LogFileName(FileName), Error)};
    }
    if (OnError && IsMainThread())
        OnError(Lines.first());
    else
        PrintToStderr(Lines.first());
}

void CloseLog()
{
    FlushLog();
    TLogState &S = State();
    QMutexLocker Guard(&S.Lock);
    S.Buffer.reset();
}

void OpenLog()
{
    TLogState &S = State();
    QMutexLocker Guard(&S.Lock);
    if (!S.Buffer)
        S.Buffer.emplace();
}

void SetAlertHandler(TLogUserHandler Handler)
{
    TLogState &S = State();
    QMutexLocker Guard(&S.Lock);
    S.AlertHandler = std::move(Handler);
}

void SetFlushErrorHandler(TLogUserHandler Handler)
{
    TLogState &S = State();
    QMutexLocker Guard(&S.Lock);
    S.FlushErrorHandler = std::move(Handler);
}
