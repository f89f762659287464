/*
 * Starts the windowed program, runs its event loop and returns the loop's result as the exit
 * status. The home folder from the command line, the Qt texts and the log dialogs are set up
 * before the main form is built, and the log is flushed after the form is destroyed.
 */
#include "startup/uModules.h"
#include "ui/startup/uAppDialogs.h"
#include "ui/uMainForm.h"
#include "core/uArUtils.h"
#include "core/uMsgLog.h"

#include <QApplication>
#include <QCommandLineParser>

using namespace Qt::StringLiterals;

namespace {

void ReadArguments(const QApplication &App)
{
    QCommandLineParser Parser;
    const QCommandLineOption Home(u"home"_s, u"Folder programu."_s, u"DIR"_s);
    Parser.addOption(Home);
    // Unknown arguments are ignored: the program has always started whatever it is given.
    Parser.parse(App.arguments());
    // Without --home, SetAppHome is not called. A relative path is passed on as given.
    if (Parser.isSet(Home))
        SetAppHome(Parser.value(Home));
}

} // namespace

int main(int argc, char **argv)
{
    QApplication App(argc, argv);
    QApplication::setApplicationName(u"Rotaplanner"_s);
    QApplication::setApplicationVersion(ProgramVersion());
    ReadArguments(App);
    InstallPolishQtTexts();
    InstallLogDialogs();

    int Result = 0;
    {
        TMainForm Form(DefaultModuleSequence());
        Form.show();
        Result = App.exec();
    }
    FlushLog();
    return Result;
}
