#pragma once

#include <QString>

enum TLogLevel { llInfo, llWarning, llError, llAlert };

// The one way modules report load and save failures; thread-safe. The line format, batching and
// the alert handling live in uMsgLog.cpp.
void LogMessage(const QString &Source, TLogLevel Level, const QString &Text);
void FlushLog();
