/*
 * Turns the server's command line into TServerOptions and brings folder paths to one comparable
 * form. ParseServerArguments walks the arguments once, storing option values and collecting the
 * rest as positional, and only then checks whether the combination makes sense. Mistakes in the
 * arguments are reported through Error, which the caller has to test before using the other
 * fields.
 */
#include "server/uServerOptions.h"

#include "core/uArUtils.h"

#include <QDir>

// Backslashes are turned first, so that cleanPath can collapse doubled ones: on Windows
// "C:\\Rota\\DB\" ends as "C:/Rota/DB". Empty text comes back empty instead of being resolved to
// some folder.
QString NormaliseFolder(const QString &Folder)
{
    QString Path = Folder.trimmed();
    Path.replace(u'\\', u'/');
    if (Path.isEmpty())
        return Path;
    if (QDir::isRelativePath(Path))
        Path = AppFilePath(Path);
    return QDir::cleanPath(Path);
}

bool SameFolder(const QString &A, const QString &B)
{
#ifdef Q_OS_WIN
    constexpr Qt::CaseSensitivity Case = Qt::CaseInsensitive;
#else
    constexpr Qt::CaseSensitivity Case = Qt::CaseSensitive;
#endif
    const QString NA = NormaliseFolder(A);
    // An empty folder matches nothing, not even another empty one.
    return !NA.isEmpty() && NA.compare(NormaliseFolder(B), Case) == 0;
}

TServerOptions ParseServerArguments(const QStringList &Arguments)
{
    TServerOptions Options;
    QStringList Positional;
    for (int I = 0; I < Arguments.size(); ++I) {
        const QString &Arg = Arguments[I];
        if (Arg == QStringLiteral("--home")) {
            if (I + 1 >= Arguments.size()) {
                Options.Error = QStringLiteral("Brak folderu po --home.");
                return Options;
            }
            // Positional folders are resolved after the loop, so --home also counts for a folder
            // written before it.
            SetAppHome(Arguments[++I]);
        } else if (Arg == QStringLiteral("--config") || Arg == QStringLiteral("--add-user") ||
                   Arg == QStringLiteral("--add-station")) {
            if (I + 1 >= Arguments.size() || Arguments[I + 1].isEmpty()) {
                Options.Error = QStringLiteral("Brak wartości po %1.").arg(Arg);
                return Options;
            }
            // A repeated option overwrites the earlier value. As empty values were refused above,
            // an empty field reliably means "not given" in the checks below.
            QString &Target = Arg == QStringLiteral("--config") ? Options.ConfigFile
                : Arg == QStringLiteral("--add-user")           ? Options.AddUser
                                                                : Options.AddStation;
            Target = Arguments[++I];
        } else if (Arg.startsWith(QStringLiteral("--"))) {
            Options.Error = QStringLiteral("Nieznana opcja \"%1\".").arg(Arg);
            return Options;
        } else {
            Positional.append(Arg);
        }
    }
    // In group mode Port and DbFolder keep their initial values; the configuration file supplies
    // the real ones.
    if (!Options.ConfigFile.isEmpty()) {
        if (!Positional.isEmpty())
            Options.Error = QStringLiteral("Z --config nie podaje się portu ani folderu: są w pliku konfiguracji.");
        else if (!Options.AddUser.isEmpty() && !Options.AddStation.isEmpty())
            Options.Error = QStringLiteral("Jedno polecenie naraz: --add-user albo --add-station.");
        return Options;
    }
    if (!Options.AddUser.isEmpty() || !Options.AddStation.isEmpty()) {
        Options.Error = QStringLiteral("--add-user i --add-station wymagają --config PLIK.");
        return Options;
    }
    if (Positional.size() > 2) {
        Options.Error = QStringLiteral("Za dużo argumentów; oczekiwano: [--home FOLDER] [PORT [\"FOLDER BAZY\"]].");
        return Options;
    }
    if (!Positional.isEmpty()) {
        bool Ok = false;
        // The program keeps the port as a 32-bit number and uses its low 16 bits; so do we.
        const qint64 Value = Positional[0].trimmed().toLongLong(&Ok);
        // For example 80426 gives 80426 - 65536 = 14890, while 65536 gives 0 and is refused.
        const quint16 Port = quint16(Value & 0xFFFF);
        if (!Ok || Port == 0) {
            Options.Error = QStringLiteral("Nieprawidłowy port \"%1\".").arg(Positional[0]);
            return Options;
        }
        Options.Port = Port;
    }
    // Only a missing folder gets the default; one given as "" stays empty and is reported below.
    Options.DbFolder = NormaliseFolder(Positional.size() > 1 ? Positional[1] : AppFilePath(QStringLiteral("DB")));
    if (Options.DbFolder.isEmpty())
        Options.Error = QStringLiteral("Pusty folder bazy danych.");
    return Options;
}
