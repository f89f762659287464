/*
 * Runs an external program through QProcess, detached or waited for, and falls back on an
 * installed shell-open handler when it cannot be started. Execute drives it all: it resets the
 * last results, picks StartDetached or StartAndWait, then tries ShellOpen and finally calls
 * OnFail. Prepare gives both ways of starting the same program, arguments, folder and priority.
 */
#include "songfiles/Execfile.h"

#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

// One handler serves all TExecFile objects. As a local static it is constructed on first use, so
// it can be set even during static initialisation.
TExecFile::TShellOpen &ShellOpenHandler()
{
    static TExecFile::TShellOpen Handler;
    return Handler;
}

#ifdef Q_OS_UNIX
int NiceIncrement(TPriorityClass Priority)
{
    switch (Priority) {
    case TPriorityClass::pcIdle: return 19;
    case TPriorityClass::pcHigh: return -10;
    case TPriorityClass::pcRealTime: return -20;
    case TPriorityClass::pcNormal: break;
    }
    return 0;
}
#endif

constexpr int WaitSliceMs = 50;

} // namespace

void TExecFile::SetShellOpenHandler(TShellOpen Handler)
{
    ShellOpenHandler() = std::move(Handler);
}

QStringList TExecFile::EffectiveArguments() const
{
    // Parameters of -a "b c" with Arguments holding "d e" give three arguments: -a, b c and d e.
    return QProcess::splitCommand(Parameters) + Arguments;
}

QString TExecFile::WorkingFolder() const
{
    // A bare program name says nothing about its folder; with an empty result the program starts
    // in our own current folder.
    if (!CommandLine.contains(u'/') && !CommandLine.contains(u'\\'))
        return QString();
    return QFileInfo(CommandLine).absolutePath();
}

void TExecFile::Prepare(QProcess &Process) const
{
    Process.setProgram(CommandLine);
    Process.setArguments(EffectiveArguments());
    Process.setWorkingDirectory(WorkingFolder());
    // The started program gets no standard handles of ours.
    Process.setStandardInputFile(QProcess::nullDevice());
    Process.setStandardOutputFile(QProcess::nullDevice());
    Process.setStandardErrorFile(QProcess::nullDevice());
#ifdef Q_OS_UNIX
    // The modifier runs in the child process after the fork, so our own priority stays as it is.
    // An increment of 0 needs no modifier.
    if (const int Increment = NiceIncrement(Priority)) {
        // Raising the priority needs rights the user may not have; the program then runs at
        // normal priority rather than not at all.
        Process.setChildProcessModifier([Increment] { (void)::nice(Increment); });
    }
#endif
}

bool TExecFile::Execute()
{
    FLastError = 0;
    FLastErrorText.clear();
    FExitCode = 0;
    // Associate overrides Wait. Success means the program started, whatever its exit code; after a
    // detached start ExitCode stays 0.
    const bool Started = (Wait && !Associate) ? StartAndWait() : StartDetached();
    if (Started)
        return true;
    // If this succeeds, LastError still holds the failed start, so only the result of Execute
    // tells whether anything was opened.
    if (ShellOpen())
        return true;
    if (OnFail)
        OnFail(this);
    return false;
}

bool TExecFile::StartDetached()
{
    QProcess Process;
    Prepare(Process);
    if (Process.startDetached())
        return true;
    Fail(Process);
    return false;
}

bool TExecFile::StartAndWait()
{
    QProcess Process;
    Prepare(Process);
    Process.start();
    if (!Process.waitForStarted(-1)) {
        Fail(Process);
        return false;
    }
    if (WaitStyle == TWaitStyle::wRegular && OnWaiting) {
        // waitForFinished returns false both on a timeout and when the process has already ended;
        // the state check keeps the second case from looping forever.
        while (!Process.waitForFinished(WaitSliceMs) && Process.state() != QProcess::NotRunning)
            OnWaiting();
    } else {
        Process.waitForFinished(-1);
    }
    FExitCode = Process.exitCode();
    return true;
}

bool TExecFile::ShellOpen()
{
    const TShellOpen &Handler = ShellOpenHandler();
    if (!Handler || CommandLine.isEmpty())
        return false;
    // An associated document is passed alone; Parameters, Arguments and the folder are left out.
    if (Associate)
        return Handler(CommandLine, QStringList(), QString());
    return Handler(CommandLine, EffectiveArguments(), WorkingFolder());
}

void TExecFile::Fail(const QProcess &Process)
{
    FLastError = int(Process.error());
    FLastErrorText = Process.errorString();
}
