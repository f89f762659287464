#pragma once

#include <QElapsedTimer>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// Process-level figures of the benchmark: memory read from /proc (Linux), programs run as the
// user runs them.
struct TMeasuredRun
{
    int ExitCode = -1;
    double Seconds = 0;
    double PeakMegabytes = 0; // the process's resident high-water mark
    QByteArray Output;
};

// Runs Program with Args and Env to its end, watching its resident memory.
TMeasuredRun RunMeasured(const QString &Program, const QStringList &Args, const QProcessEnvironment &Env);
// Resident memory of a process now (VmRSS), 0 when unknown.
double ResidentMegabytes(qint64 Pid);
// The child of this process started from the named executable, 0 when there is none.
qint64 ChildProcessId(const QString &ExecutableName);
// Seconds since T started.
double Since(const QElapsedTimer &T);
// The per-day generation times from the summary lines of "generate" ("..., czas 0.42 s").
QList<double> DaySeconds(const QByteArray &Output);
