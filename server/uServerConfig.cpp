/*
 * Turns an INI-like text file into a checked TServerConfig. ParseIni flattens the file into a hash
 * keyed by "section/key"; ReadServerConfig then refuses unknown keys, chooses the storage driver
 * and fills in the server settings, keeping defaults for what is optional. The first problem found
 * ends the reading with an EStorageError, so the caller gets either a configuration that passed
 * every check or none. Of the files it names, only the database password file is opened here.
 */
#include "server/uServerConfig.h"

#include "server/uStorageError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

namespace {

using TValues = QHash<QString, QString>; // "section/key" -> value

// Section and key names are lower-cased, values keep their case, and a repeated key replaces the
// earlier one. Under [Storage], the line "Port = 5433 ; test" is split at the "=", cut at " ;" and
// stored as "storage/port" -> "5433".
TValues ParseIni(const QString &File)
{
    QFile F(File);
    if (!F.open(QIODevice::ReadOnly))
        throw EStorageError(
            QStringLiteral("Nie można odczytać pliku konfiguracji \"%1\": %2").arg(File, F.errorString()));
    TValues Values;
    QString Section;
    int LineNo = 0;
    for (const QByteArray &Raw : F.readAll().split('\n')) {
        ++LineNo;
        const QString Line = QString::fromUtf8(Raw).trimmed();
        if (Line.isEmpty() || Line.startsWith(u'#') || Line.startsWith(u';'))
            continue;
        if (Line.startsWith(u'[') && Line.endsWith(u']')) {
            Section = Line.mid(1, Line.size() - 2).trimmed().toLower();
            continue;
        }
        const qsizetype Eq = Line.indexOf(u'=');
        // Refuses a line without "=" (-1), one with nothing before it (0), and a key that comes
        // before the first section header.
        if (Eq <= 0 || Section.isEmpty())
            throw EStorageError(QStringLiteral("Błędny wiersz %1 w pliku konfiguracji \"%2\".").arg(LineNo).arg(File));
        // Only the first "=" separates, so "options = sslmode=verify-full" keeps
        // "sslmode=verify-full" as its value.
        QString Value = Line.mid(Eq + 1).trimmed();
        // A comment may follow a value only after a blank, so "a;b" stays a value.
        for (const QString &Mark :
             {QStringLiteral(" ;"), QStringLiteral(" #"), QStringLiteral("\t;"), QStringLiteral("\t#")}) {
            const qsizetype At = Value.indexOf(Mark);
            if (At >= 0)
                Value = Value.left(At).trimmed();
        }
        Values.insert(Section + u'/' + Line.left(Eq).trimmed().toLower(), Value);
    }
    return Values;
}

// A missing key and an empty value both give Default. Other text must be a number from 1 to 65535:
// "0", "70000" and "12a" all throw.
int ReadPort(const TValues &Values, const QString &Key, int Default, const QString &File)
{
    const QString Text = Values.value(Key);
    if (Text.isEmpty())
        return Default;
    bool Ok = false;
    const int Port = Text.toInt(&Ok);
    if (!Ok || Port <= 0 || Port > 65535)
        throw EStorageError(
            QStringLiteral("Nieprawidłowy port \"%1\" (%2) w pliku konfiguracji \"%3\".").arg(Text, Key, File));
    return Port;
}

} // namespace

TServerConfig ReadServerConfig(const QString &File)
{
    const TValues Values = ParseIni(File);
    const QDir Base = QFileInfo(File).absoluteDir();
    // Resolves a path against the configuration file's folder: with /etc/rp/server.conf,
    // "../db-password" becomes /etc/db-password. An empty text must stay empty, because resolving
    // it would give the folder itself and the checks for missing settings below would no longer
    // notice.
    const auto Path = [&](const QString &Key) {
        const QString Text = Values.value(Key);
        return Text.isEmpty() ? Text : QDir::cleanPath(Base.absoluteFilePath(Text));
    };
    // Checked before any value is used, so a misspelt key is reported instead of silently leaving
    // a default in force. The list covers both drivers: a key of the driver not chosen is accepted
    // and ignored. A new setting must be added here too.
    static const QStringList Known = {QStringLiteral("storage/driver"),        QStringLiteral("storage/host"),
                                      QStringLiteral("storage/port"),          QStringLiteral("storage/database"),
                                      QStringLiteral("storage/user"),          QStringLiteral("storage/options"),
                                      QStringLiteral("storage/password_file"), QStringLiteral("storage/folder"),
                                      QStringLiteral("server/address"),        QStringLiteral("server/port"),
                                      QStringLiteral("server/certificate"),    QStringLiteral("server/key"),
                                      QStringLiteral("server/accounts")};
    for (auto It = Values.cbegin(); It != Values.cend(); ++It)
        if (!Known.contains(It.key()))
            throw EStorageError(
                QStringLiteral("Nieznany klucz \"%1\" w pliku konfiguracji \"%2\".").arg(It.key(), File));

    TServerConfig Config;
    // The default stands in for a missing key only; "driver =" with no value ends in the unknown
    // driver error.
    const QString Driver = Values.value(QStringLiteral("storage/driver"), QStringLiteral("postgresql")).toLower();
    if (Driver == QStringLiteral("postgresql")) {
        Config.Driver = TStorageDriver::PostgreSQL;
        TPostgresConnection &P = Config.Postgres;
        // For the text settings a missing key keeps the default of TPostgresConnection, while a
        // key with an empty value overrides it with an empty text.
        P.Host = Values.value(QStringLiteral("storage/host"), P.Host);
        P.Port = ReadPort(Values, QStringLiteral("storage/port"), P.Port, File);
        P.Database = Values.value(QStringLiteral("storage/database"), P.Database);
        P.User = Values.value(QStringLiteral("storage/user"), P.User);
        P.Options = Values.value(QStringLiteral("storage/options"));
        const QString PasswordFile = Path(QStringLiteral("storage/password_file"));
        if (!PasswordFile.isEmpty()) {
            QFile F(PasswordFile);
            if (!F.open(QIODevice::ReadOnly))
                throw EStorageError(QStringLiteral("Nie można odczytać pliku hasła bazy danych \"%1\": %2")
                                        .arg(PasswordFile, F.errorString()));
            // Trimming drops the line end, and with it any blanks around the password.
            P.Password = QString::fromUtf8(F.readLine()).trimmed();
        }
    } else if (Driver == QStringLiteral("sqlite")) {
        Config.Driver = TStorageDriver::SQLite;
        Config.DbFolder = Path(QStringLiteral("storage/folder"));
        if (Config.DbFolder.isEmpty())
            throw EStorageError(
                QStringLiteral("Brak folderu bazy danych (storage/folder) w pliku konfiguracji \"%1\".").arg(File));
    } else {
        throw EStorageError(
            QStringLiteral("Nieznany rodzaj bazy danych \"%1\" w pliku konfiguracji \"%2\".").arg(Driver, File));
    }

    const QString Address = Values.value(QStringLiteral("server/address"), QStringLiteral("127.0.0.1"));
    // setAddress takes a numeric IPv4 or IPv6 address and resolves no names, so "localhost" is
    // refused.
    if (!Config.Address.setAddress(Address))
        throw EStorageError(
            QStringLiteral("Nieprawidłowy adres \"%1\" w pliku konfiguracji \"%2\".").arg(Address, File));
    // The cast loses nothing, since ReadPort returns at most 65535.
    Config.Port = quint16(ReadPort(Values, QStringLiteral("server/port"), Config.Port, File));
    Config.Certificate = Path(QStringLiteral("server/certificate"));
    Config.Key = Path(QStringLiteral("server/key"));
    Config.AccountsFile = Path(QStringLiteral("server/accounts"));
    if (Config.AccountsFile.isEmpty())
        throw EStorageError(QStringLiteral("Brak pliku kont (server/accounts) w pliku konfiguracji \"%1\".").arg(File));
    // Both or neither. Tls() looks only at the certificate, so this check has to come before the
    // one below for its answer to cover the key as well.
    if (Config.Certificate.isEmpty() != Config.Key.isEmpty())
        throw EStorageError(QStringLiteral("Certyfikat i klucz (server/certificate, server/key) podaje się razem "
                                           "(plik konfiguracji \"%1\").")
                                .arg(File));
    // Passwords and the library must not cross a network in the clear.
    if (!Config.Address.isLoopback() && !Config.Tls())
        throw EStorageError(QStringLiteral("Serwer nasłuchujący na adresie %1 wymaga TLS: podaj certyfikat i klucz "
                                           "(server/certificate, server/key) w pliku konfiguracji \"%2\".")
                                .arg(Config.Address.toString(), File));
    return Config;
}
