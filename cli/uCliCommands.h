#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>
#include <functional>
#include <stdexcept>
#include <vector>

// Exit statuses of rotaplanner-cli.
enum TCliExitCode { ceSuccess = 0, ceFailure = 1, ceUsage = 2 };

struct TCliOutput
{
    QTextStream &Out;
    QTextStream &Err;
};

// Thrown by a handler for arguments it cannot use; the framework prints the text with a hint to
// the command's help and exits with ceUsage.
class ECliUsage : public std::runtime_error
{
public:
    explicit ECliUsage(const QString &Text) : std::runtime_error(Text.toStdString()), FText(Text) {}
    const QString &Text() const { return FText; }

private:
    QString FText;
};

// Gets the arguments left after the common options (--home, --help) and returns the exit status.
using TCliHandler = std::function<int(const QStringList &Args, TCliOutput &Io)>;

struct TCliCommand
{
    QString Name;
    QString Description; // one line, Polish
    QString OptionsHelp; // the command's own options, one per line; may be empty
    TCliHandler Handler;
};

// "rotaplanner-cli <command> [options]": picks the command, applies the common options and
// runs the handler. Errors the handler throws become a message on the error stream.
class TCliCommands
{
public:
    void Add(TCliCommand Command);
    const TCliCommand *Find(const QString &Name) const;
    // Arguments without the program name.
    int Run(const QStringList &Arguments, TCliOutput &Io) const;

    QString Usage() const;
    QString CommandHelp(const TCliCommand &Command) const;

private:
    int RunCommand(const TCliCommand &Command, QStringList Args, TCliOutput &Io) const;

    std::vector<TCliCommand> FCommands;
};

// Fails with ECliUsage when Args holds anything: for commands without options of their own.
void RequireNoArguments(const QStringList &Args);
