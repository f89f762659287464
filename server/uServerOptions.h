#pragma once

#include <QString>
#include <QStringList>

// The command line of the server: [--home DIR] [PORT ["DATABASE FOLDER"]]. The program passes
// the port and the folder; a missing port is the default one, a missing folder is "DB" in the
// program folder. The session secret is not an argument: it is the first line of standard
// input (see TParentWatch).
//
// A group's server instead: --config FILE, optionally with one administrative command,
// --add-user NAME (the password is read from standard input, never an argument) or
// --add-station NAME.
struct TServerOptions
{
    static constexpr quint16 DefaultPort = 14890;

    quint16 Port = DefaultPort;
    QString DbFolder;
    QString ConfigFile; // group mode when not empty
    QString AddUser;
    QString AddStation;
    QString Error; // not empty when the command line cannot be used
};

// Arguments without the program name. Applies --home at once, so the default folder follows it.
TServerOptions ParseServerArguments(const QStringList &Arguments);

// The one form two spellings of the same folder share: "/" separators, doubled separators
// collapsed (the program doubles every backslash), no trailing separator, absolute (relative
// paths are taken from the program folder).
QString NormaliseFolder(const QString &Folder);
bool SameFolder(const QString &A, const QString &B);
