#include "startup/uModules.h"
#include "cli/uCliCommandList.h"
#include "core/uMsgLog.h"

#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>

using namespace Qt::StringLiterals;

int main(int argc, char **argv)
{
    QCoreApplication App(argc, argv);
    QCoreApplication::setApplicationName(u"Rotaplanner"_s);
    QCoreApplication::setApplicationVersion(ProgramVersion());

    QTextStream Out(stdout);
    QTextStream Err(stderr);
    TCliOutput Io{Out, Err};
    SetAlertHandler([&Err](const QString &Text) { Err << Text << u'\n' << Qt::flush; });
    SetFlushErrorHandler([&Err](const QString &Text) { Err << Text << u'\n' << Qt::flush; });

    const int Result = AllCommands().Run(App.arguments().mid(1), Io);
    Out.flush();
    Err.flush();
    FlushLog();
    // The streams die with this scope; a late flush at exit falls back to the log's default.
    SetAlertHandler({});
    SetFlushErrorHandler({});
    return Result;
}
