/*
 * Dispatches a command line to one of the registered commands and turns the outcome into an exit
 * status. Run handles an empty line and general help and looks the name up; RunCommand then
 * answers a command's help, takes out --home, sets the program folder and calls the handler. Usage
 * mistakes give 2 and other exceptions 1, so nothing a handler throws gets past it.
 */
#include "cli/uCliCommands.h"

#include "startup/uModuleSequence.h"
#include "core/uArUtils.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QString ProgramName = u"rotaplanner-cli"_s;

bool IsHelpOption(const QString &Arg)
{
    return Arg == u"--help"_s || Arg == u"-h"_s;
}

QString CommonOptionsHelp()
{
    return u"  --home KATALOG   folder programu (pliki, ustawienia, dziennik)\n"
           u"  --help           pomoc do polecenia\n"_s;
}

// Takes --home DIR / --home=DIR out of Args. False when the value is missing.
bool TakeHomeOption(QStringList &Args, QString &Home, bool &Found)
{
    // Only the first --home is taken; a second one stays in Args for the handler. Both spellings
    // work: "--home=/srv/a" is cut after the 7 characters of "--home=", and "--home /srv/a" loses
    // two arguments. Home is copied before the removal, because Arg refers into the list being
    // changed.
    for (qsizetype I = 0; I < Args.size(); ++I) {
        const QString &Arg = Args.at(I);
        if (Arg.startsWith(u"--home="_s)) {
            Home = Arg.mid(7);
            Args.removeAt(I);
        } else if (Arg == u"--home"_s) {
            if (I + 1 >= Args.size())
                return false;
            Home = Args.at(I + 1);
            Args.remove(I, 2);
        } else {
            continue;
        }
        Found = true;
        // An empty value, as in a bare "--home=", counts as missing.
        return !Home.isEmpty();
    }
    return true;
}

} // namespace

void RequireNoArguments(const QStringList &Args)
{
    if (!Args.isEmpty())
        throw ECliUsage(u"Nieznany argument: %1"_s.arg(Args.first()));
}

void TCliCommands::Add(TCliCommand Command)
{
    FCommands.push_back(std::move(Command));
}

// The pointer refers into the vector, so a later Add() may leave it dangling.
const TCliCommand *TCliCommands::Find(const QString &Name) const
{
    for (const TCliCommand &C : FCommands)
        if (C.Name == Name)
            return &C;
    return nullptr;
}

QString TCliCommands::Usage() const
{
    QString Text = u"Użycie: %1 <polecenie> [opcje]\n\nPolecenia:\n"_s.arg(ProgramName);
    for (const TCliCommand &C : FCommands)
        Text += u"  %1 %2\n"_s.arg(C.Name, -16).arg(C.Description);
    Text += u"\nOpcje każdego polecenia:\n"_s + CommonOptionsHelp();
    return Text;
}

QString TCliCommands::CommandHelp(const TCliCommand &Command) const
{
    QString Text = u"Użycie: %1 %2 [opcje]\n\n%3\n\nOpcje:\n"_s.arg(ProgramName, Command.Name, Command.Description);
    if (!Command.OptionsHelp.isEmpty())
        Text += Command.OptionsHelp.endsWith(u'\n') ? Command.OptionsHelp : Command.OptionsHelp + u'\n';
    return Text + CommonOptionsHelp();
}

int TCliCommands::Run(const QStringList &Arguments, TCliOutput &Io) const
{
    if (Arguments.isEmpty()) {
        Io.Err << Usage();
        return ceUsage;
    }
    const QString &Name = Arguments.first();
    if (IsHelpOption(Name) || Name == u"help"_s) {
        Io.Out << Usage();
        return ceSuccess;
    }
    const TCliCommand *Command = Find(Name);
    if (!Command) {
        Io.Err << u"Nieznane polecenie: %1\n\n"_s.arg(Name) << Usage();
        return ceUsage;
    }
    return RunCommand(*Command, Arguments.mid(1), Io);
}

int TCliCommands::RunCommand(const TCliCommand &Command, QStringList Args, TCliOutput &Io) const
{
    // Help is looked for before anything else, so it works beside missing or wrong options and
    // starts no handler.
    if (std::any_of(Args.cbegin(), Args.cend(), IsHelpOption)) {
        Io.Out << CommandHelp(Command);
        return ceSuccess;
    }
    QString Home;
    bool HomeGiven = false;
    if (!TakeHomeOption(Args, Home, HomeGiven)) {
        Io.Err << u"Opcja --home wymaga nazwy katalogu.\n"_s;
        return ceUsage;
    }
    // The folder is set before the handler runs, so that the handler already works in the chosen
    // one.
    if (HomeGiven)
        SetAppHome(Home);
    try {
        return Command.Handler(Args, Io);
    } catch (const ECliUsage &E) {
        Io.Err << E.Text() << u"\nPomoc: %1 %2 --help\n"_s.arg(ProgramName, Command.Name);
        return ceUsage;
    } catch (...) {
        Io.Err << u"Błąd: "_s << CurrentErrorText() << u'\n';
        return ceFailure;
    }
}
