#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <functional>

enum class TWaitStyle { wRegular, wSuspend };
enum class TWindowStyle { wsNorm, wsMinimize, wsMaximize, wsHide, wsMinNoActivate, wsShowNoActivate };
enum class TPriorityClass { pcNormal, pcIdle, pcHigh, pcRealTime };

// Starts a program, optionally waiting for it to end. The program is always started directly
// with an argument list, never through a command interpreter, so no character of a parameter
// can change what is run. Used on the main thread; the QProcess it waits on lives only for the
// duration of Execute.
//
// WindowStyle is kept for callers but has no portable meaning: a started program chooses its
// own first window state. Priority lowers (or, with the rights for it, raises) the program's
// scheduling priority where the system offers one.
class TExecFile
{
public:
    // Opens File with the desktop's associated program; installed by the window layer (the
    // engine cannot reach the desktop services). Returns whether it succeeded.
    using TShellOpen = std::function<bool(const QString &File, const QStringList &Arguments, const QString &Folder)>;
    static void SetShellOpenHandler(TShellOpen Handler);

    QString CommandLine;
    // Parameters as one text, split the way a command line is split (double quotes group).
    QString Parameters;
    // Further parameters passed each as exactly one argument, after those of Parameters.
    QStringList Arguments;
    bool Associate = false;
    bool Wait = false;
    TWaitStyle WaitStyle = TWaitStyle::wRegular;
    TWindowStyle WindowStyle = TWindowStyle::wsNorm;
    TPriorityClass Priority = TPriorityClass::pcNormal;
    std::function<void(TExecFile *Sender)> OnFail;
    // Called repeatedly while waiting with wRegular, so that the caller can keep its own
    // window responsive; without it wRegular waits like wSuspend.
    std::function<void()> OnWaiting;

    bool Execute();

    // The process error of the last failure (QProcess::ProcessError) and its text.
    int LastError() const { return FLastError; }
    QString LastErrorText() const { return FLastErrorText; }
    int ExitCode() const { return FExitCode; }

    QStringList EffectiveArguments() const;
    QString WorkingFolder() const;

private:
    void Prepare(QProcess &Process) const;
    bool StartDetached();
    bool StartAndWait();
    bool ShellOpen();
    void Fail(const QProcess &Process);

    int FLastError = 0;
    QString FLastErrorText;
    int FExitCode = 0;
};
