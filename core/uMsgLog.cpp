#include "core/uMsgLog.h"

#include <cstdio>

// Placeholder until the real log (file, lock, batching) lands.
void LogMessage(const QString &Source, TLogLevel Level, const QString &Text)
{
    std::fprintf(stderr, "%d %s: %s\n", int(Level), qPrintable(Source), qPrintable(Text));
}

void FlushLog() {}
