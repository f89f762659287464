#pragma once

#include <QString>
#include <functional>

enum TLogLevel : quint8 { llInfo = 0, llWarning = 1, llError = 2, llAlert = 3 };

// The program's message log. Lines are kept in memory and appended to "rotaplanner.log" in the
// program folder only by FlushLog (end of start-up) and CloseLog (exit), so a file error
// cannot interrupt the work that reports it. Every routine is thread-safe: one lock guards the
// buffer, and no handler is ever called while it is held.

// Adds "<date> <time> <Source> <level text>: <Text>" (the level texts are empty). llAlert also
// hands Text to the alert handler, but only when called on the main thread.
void LogMessage(const QString &Source, TLogLevel Level, const QString &Text);
// Appends the buffered lines to the log file and empties the buffer. When writing fails the
// failure goes to the flush error handler and the lines stay for the next flush.
void FlushLog();
// FlushLog, then stops logging: later LogMessage calls add nothing.
void CloseLog();
// Starts logging again after CloseLog (the buffer exists from program start without it).
void OpenLog();

// The user-facing side of the log, filled in by the window layer (an error dialog and a plain
// message box) or the command line. Both default to printing on standard error. An empty
// function restores the default.
using TLogUserHandler = std::function<void(const QString &Text)>;
void SetAlertHandler(TLogUserHandler Handler);
void SetFlushErrorHandler(TLogUserHandler Handler);

// The thread the log counts as the main one (the thread that loaded the program); only there
// is the alert handler called.
bool IsMainThread();
