/*
 * Reads process figures from Linux's /proc and runs programs under measurement. RunMeasured polls
 * the child's status file while it runs, through the same reader that ResidentMegabytes uses for a
 * single look. The output it collects can be passed to DaySeconds for the times printed in it.
 */
#include "bench/uBenchProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

// The kernel writes a line such as "VmRSS: 20480 kB"; the first word after the key, divided by
// 1024, gives 20. A process that has gone or a missing key gives 0.
double StatusMegabytes(qint64 Pid, const QByteArray &Key)
{
    QFile F(u"/proc/%1/status"_s.arg(Pid));
    if (!F.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &Line : F.readAll().split('\n'))
        if (Line.startsWith(Key))
            return Line.mid(Key.size()).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

} // namespace

double ResidentMegabytes(qint64 Pid)
{
    return StatusMegabytes(Pid, "VmRSS:");
}

TMeasuredRun RunMeasured(const QString &Program, const QStringList &Args, const QProcessEnvironment &Env)
{
    TMeasuredRun Run;
    QProcess Child;
    Child.setProcessEnvironment(Env);
    // Errors go straight to this program's stderr, so Output holds standard output alone.
    Child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer T;
    T.start();
    Child.start(Program, Args);
    // A program that cannot start returns the default result, with exit code -1 and no output.
    if (!Child.waitForStarted(-1))
        return Run;
    // The high-water mark only grows: its last reading before the end is the peak, give or
    // take the last tenth of a second.
    while (!Child.waitForFinished(100))
        Run.PeakMegabytes = std::max(Run.PeakMegabytes, StatusMegabytes(Child.processId(), "VmHWM:"));
    Run.Seconds = double(T.nsecsElapsed()) / 1e9;
    // A crash gives -1, the same code as a failed start.
    Run.ExitCode = Child.exitStatus() == QProcess::NormalExit ? Child.exitCode() : -1;
    Run.Output = Child.readAllStandardOutput();
    return Run;
}

qint64 ChildProcessId(const QString &ExecutableName)
{
    const qint64 Self = QCoreApplication::applicationPid();
    const QStringList Entries = QDir(u"/proc"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &Entry : Entries) {
        bool Ok = false;
        const qint64 Pid = Entry.toLongLong(&Ok);
        if (!Ok)
            continue;
        QFile Stat(u"/proc/%1/stat"_s.arg(Pid));
        // A process may end between the listing and this open, so a failure just moves on to the
        // next entry.
        if (!Stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold spaces, so read after its bracket.
        const QByteArray Text = Stat.readAll();
        const qsizetype Open = Text.indexOf('('), Close = Text.lastIndexOf(')');
        if (Open < 0 || Close < Open)
            continue;
        // Skipping the bracket and the space after it leaves the state at 0 and the parent at 1:
        // "12 (a b) S 7" gives S and 7.
        const QList<QByteArray> Rest = Text.mid(Close + 2).split(' ');
        // Linux cuts this name to 15 characters, so a longer ExecutableName finds nothing.
        if (Text.mid(Open + 1, Close - Open - 1) == ExecutableName.toLocal8Bit() && Rest.size() > 1 &&
            Rest.at(1).toLongLong() == Self)
            return Pid;
    }
    return 0;
}

QList<double> DaySeconds(const QByteArray &Output)
{
    static const QRegularExpression Time(u"czas ([0-9.]+) s"_s);
    QList<double> Result;
    // Times keep the order of the output, so the last one belongs to the last day printed.
    for (auto It = Time.globalMatch(QString::fromUtf8(Output)); It.hasNext();)
        Result.append(It.next().captured(1).toDouble());
    return Result;
}

double Since(const QElapsedTimer &T)
{
    return double(T.nsecsElapsed()) / 1e9;
}
