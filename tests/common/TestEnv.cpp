/*
 * Gives each test a temporary home folder and settings store, and offers helpers for files,
 * waiting, ports and running the built programs. SetUp points the process-wide home and QSettings
 * paths at the fixture's folders, and TearDown flushes the log before it lets go of the home.
 */
#include "TestEnv.h"

#include "core/uArUtils.h"
#include "core/uMsgLog.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTcpServer>

#include <thread>

void TTestEnv::SetUp()
{
    ASSERT_TRUE(FHome.isValid());
    ASSERT_TRUE(FSettings.isValid());
    SetAppHome(FHome.path());
    // QSettings keeps a separate path for each format, so both have to be redirected.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, FSettings.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, FSettings.path());
}

void TTestEnv::TearDown()
{
    // Write what the test logged into its own folder while it still exists.
    FlushLog();
    SetAppHome(QString());
}

// Done is tested before the deadline, so a condition that already holds succeeds even with a
// timeout of 0. The wait only sleeps, so Qt events are not processed unless Done does that itself.
bool WaitFor(const std::function<bool()> &Done, int TimeoutMs)
{
    const QDeadlineTimer Deadline(TimeoutMs);
    while (!Done()) {
        if (Deadline.hasExpired())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Port 0 lets the system choose. The probe closes on return, which frees the port for the caller;
// 0 means that listening failed.
quint16 FreeTcpPort()
{
    QTcpServer Probe;
    if (!Probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return Probe.serverPort();
}

QByteArray ReadFileBytes(const QString &Path)
{
    QFile F(Path);
    if (!F.open(QIODevice::ReadOnly))
        return {};
    return F.readAll();
}

void WriteFileBytes(const QString &Path, const QByteArray &Data)
{
    QDir().mkpath(QFileInfo(Path).absolutePath());
    QFile F(Path);
    // A failed ASSERT leaves only this helper: the calling test is marked as failed but runs on.
    ASSERT_TRUE(F.open(QIODevice::WriteOnly | QIODevice::Truncate)) << Path.toStdString();
    F.write(Data);
}

QString TestDataPath(const QString &Name)
{
    return QDir(QString::fromUtf8(RP_TEST_DATA_DIR)).filePath(Name);
}

QString BuiltExecutableDir()
{
    return QString::fromUtf8(RP_BINARY_DIR) + QStringLiteral("/bin");
}

int RunBuiltProgram(const QString &Name, const QStringList &Args, const QString &ConfigDir, QString &Out, QString &Err)
{
    QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
    Env.insert(QStringLiteral("XDG_CONFIG_HOME"), ConfigDir);
    Env.remove(QStringLiteral("ROTAPLANNER_HOME"));
    QProcess P;
    P.setProcessEnvironment(Env);
    P.setProgram(BuiltExecutableDir() + u'/' + Name);
    P.setArguments(Args);
    P.start();
    // Waits without a time limit. A program that cannot be started also gives -1, and Out and Err
    // then keep their old values.
    if (!P.waitForFinished(-1) || P.exitStatus() != QProcess::NormalExit)
        return -1;
    Out = QString::fromUtf8(P.readAllStandardOutput());
    Err = QString::fromUtf8(P.readAllStandardError());
    return P.exitCode();
}
