#include "server/uAccounts.h"
#include "server/uDBServer.h"
#include "server/uDBStorage.h"
#include "server/uParentWatch.h"
#include "server/uServerConfig.h"
#include "server/uServerOptions.h"
#include "server/uStorageError.h"

#include <QCoreApplication>
#include <QFile>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>

#include <cstdio>
#include <iostream>
#include <string>

#ifdef Q_OS_UNIX
#include <termios.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Hands Status back so that a caller can report and leave in one return statement.
int Fail(int Status, const QString &Text)
{
    std::fprintf(stderr, "RotaplannerDB: %s\n", qPrintable(Text));
    return Status;
}

// One line of standard input, not echoed when it is a terminal.
std::optional<QByteArray> ReadPassword()
{
#ifdef Q_OS_UNIX
    termios Saved{};
    // Piped input fails this test, so a script gets no prompt and no terminal settings are
    // touched. The prompt goes to stderr, which keeps stdout for results.
    const bool Terminal = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &Saved) == 0;
    if (Terminal) {
        std::fprintf(stderr, "Hasło: ");
        termios Quiet = Saved;
        Quiet.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &Quiet);
    }
#endif
    std::string Line;
    const bool Read = bool(std::getline(std::cin, Line));
#ifdef Q_OS_UNIX
    // Restored before the result of the read is looked at, so the echo also comes back when the
    // input ended without a line.
    if (Terminal) {
        tcsetattr(STDIN_FILENO, TCSANOW, &Saved);
        std::fprintf(stderr, "\n");
    }
#endif
    if (!Read)
        return std::nullopt;
    QByteArray Password = QByteArray::fromStdString(Line);
    // getline removes only the line feed; a line ending in CR LF would otherwise leave the CR as
    // part of the password.
    if (Password.endsWith('\r'))
        Password.chop(1);
    return Password;
}

// Gives the server's TLS settings, or nothing with the reason in Error.
std::optional<QSslConfiguration> TlsConfiguration(const TServerConfig &Config, QString &Error)
{
    if (!QSslSocket::supportsSsl()) {
        Error = QStringLiteral("TLS niedostępny: brak biblioteki OpenSSL.");
        return std::nullopt;
    }
    const QList<QSslCertificate> Chain = QSslCertificate::fromPath(Config.Certificate, QSsl::Pem);
    if (Chain.isEmpty() || Chain.constFirst().isNull()) {
        Error = QStringLiteral("Nie można odczytać certyfikatu \"%1\".").arg(Config.Certificate);
        return std::nullopt;
    }
    QFile KeyFile(Config.Key);
    if (!KeyFile.open(QIODevice::ReadOnly)) {
        Error = QStringLiteral("Nie można odczytać klucza \"%1\": %2").arg(Config.Key, KeyFile.errorString());
        return std::nullopt;
    }
    const QByteArray KeyPem = KeyFile.readAll();
    QSslKey Key;
    // The QSslKey constructor has to be told the algorithm, so each is tried until one yields a
    // key. No passphrase is passed, so an encrypted key ends in the error below.
    for (const QSsl::KeyAlgorithm Algorithm : {QSsl::Rsa, QSsl::Ec, QSsl::Dsa}) {
        Key = QSslKey(KeyPem, Algorithm, QSsl::Pem, QSsl::PrivateKey);
        if (!Key.isNull())
            break;
    }
    if (Key.isNull()) {
        Error = QStringLiteral("Nie można odczytać klucza \"%1\" (PEM bez hasła).").arg(Config.Key);
        return std::nullopt;
    }
    QSslConfiguration Ssl = QSslConfiguration::defaultConfiguration();
    Ssl.setLocalCertificateChain(Chain);
    Ssl.setPrivateKey(Key);
    Ssl.setProtocol(QSsl::TlsV1_2OrLater);
    // Clients prove who they are with their account, not with certificates.
    Ssl.setPeerVerifyMode(QSslSocket::VerifyNone);
    return Ssl;
}

// Errors leave as EStorageError, which RunGroup turns into status 4.
void OpenStorage(TDBStorage &Storage, const TServerConfig &Config)
{
    if (Config.Driver == TStorageDriver::PostgreSQL)
        Storage.OpenPostgres(Config.Postgres);
    else
        Storage.Open(Config.DbFolder);
}

// Names the database for error messages: the folder for SQLite, or user, host, port and database
// name for PostgreSQL.
QString StorageText(const TServerConfig &Config)
{
    if (Config.Driver == TStorageDriver::SQLite)
        return QStringLiteral("\"%1\"").arg(Config.DbFolder);
    return QStringLiteral("PostgreSQL %1@%2:%3/%4")
        .arg(Config.Postgres.User, Config.Postgres.Host)
        .arg(Config.Postgres.Port)
        .arg(Config.Postgres.Database);
}

// The order of the steps decides what each command needs: adding an account needs only the
// configuration, adding a station also needs the database, and serving needs accounts as well.
int RunGroup(QCoreApplication &App, const TServerOptions &Options)
{
    TServerConfig Config;
    try {
        Config = ReadServerConfig(Options.ConfigFile);
    } catch (const EStorageError &E) {
        return Fail(2, E.Reason());
    }
    // Handled before the database is opened, so the first account can be created while the
    // database cannot be reached. Serving refuses to start until there is one.
    if (!Options.AddUser.isEmpty()) {
        const std::optional<QByteArray> Password = ReadPassword();
        if (!Password || Password->isEmpty())
            return Fail(2, QStringLiteral("Brak hasła w pierwszym wierszu wejścia standardowego."));
        // The file is written beside and renamed into place: made private from the start, no
        // other user can read the hashes in the moment before its permissions are set.
        umask(077);
        try {
            TAccounts::SetPassword(Config.AccountsFile, Options.AddUser, *Password);
        } catch (const EStorageError &E) {
            return Fail(6, E.Reason());
        }
        std::printf("Zapisano konto \"%s\" w \"%s\".\n", qPrintable(Options.AddUser), qPrintable(Config.AccountsFile));
        return 0;
    }

    TDBStorage Storage;
    try {
        OpenStorage(Storage, Config);
    } catch (const EStorageError &E) {
        return Fail(4, QStringLiteral("Nie można otworzyć bazy danych %1: %2").arg(StorageText(Config), E.Reason()));
    }
    // Returns before the accounts are loaded, so stations can be added while there are none yet.
    if (!Options.AddStation.isEmpty()) {
        try {
            const int Id = Storage.AddStation(Options.AddStation);
            std::printf("Stacja \"%s\" ma numer %d.\n", qPrintable(Options.AddStation), Id);
        } catch (const EStorageError &E) {
            return Fail(4, E.Reason());
        }
        return 0;
    }

    TAccounts Accounts;
    try {
        Accounts.Load(Config.AccountsFile);
    } catch (const EStorageError &E) {
        return Fail(6, E.Reason());
    }
    if (Accounts.IsEmpty())
        return Fail(6,
                    QStringLiteral("Brak kont w \"%1\": dodaj je poleceniem RotaplannerDB --config PLIK "
                                   "--add-user NAZWA.")
                        .arg(Config.AccountsFile));
    // Stays empty when the configuration asks for no TLS, and ListenGroup then gets no settings; a
    // configuration that asks for it but cannot be read stops the start instead of falling back to
    // plain connections.
    std::optional<QSslConfiguration> Tls;
    if (Config.Tls()) {
        QString Error;
        Tls = TlsConfiguration(Config, Error);
        if (!Tls)
            return Fail(7, Error);
    }

    // Storage and Accounts are declared earlier and so are destroyed after the server that was
    // given them.
    TDBServer Server(Storage, Accounts);
    QString Error;
    if (!Server.ListenGroup(Config.Address, Config.Port, Tls, &Error))
        return Fail(3,
                    QStringLiteral("Nie można nasłuchiwać na %1:%2: %3")
                        .arg(Config.Address.toString())
                        .arg(Config.Port)
                        .arg(Error));
    std::printf("RotaplannerDB ready on %s:%u%s\n", qPrintable(Config.Address.toString()), unsigned(Server.Port()),
                Tls ? " (TLS)" : "");
    // Output to a pipe is buffered in blocks, so without the flush a waiting reader would not see
    // the line while exec runs.
    std::fflush(stdout);
    return App.exec();
}

} // namespace

int main(int argc, char **argv)
{
    // Created before anything else, since the sockets and the event loop used below need the
    // application object.
    QCoreApplication App(argc, argv);
    const TServerOptions Options = ParseServerArguments(App.arguments().mid(1));
    if (!Options.Error.isEmpty())
        return Fail(2, Options.Error);
    // A configuration file selects the group server; everything after this belongs to the local
    // one.
    if (!Options.ConfigFile.isEmpty())
        return RunGroup(App, Options);
    // Only the program that started us knows the secret; without one nobody could be served.
    const std::optional<QByteArray> Secret = TParentWatch::ReadFirstLine();
    if (!Secret || Secret->isEmpty())
        return Fail(5, QStringLiteral("Brak hasła sesji w pierwszym wierszu wejścia standardowego."));

    TDBStorage Storage;
    TDBServer Server(Storage, *Secret);
    QString Error;
    // Listening comes before the database is opened, so a start that cannot get its port leaves
    // the folder alone. The ready line is printed only after both have succeeded.
    if (!Server.Listen(Options.Port, &Error))
        return Fail(3, QStringLiteral("Nie można nasłuchiwać na 127.0.0.1:%1: %2").arg(Options.Port).arg(Error));
    try {
        Storage.Open(Options.DbFolder);
    } catch (const EStorageError &E) {
        return Fail(4, QStringLiteral("Nie można otworzyć bazy danych w \"%1\": %2").arg(Options.DbFolder, E.Reason()));
    }
    // Queued, because a quit called before exec has started would be lost; as a posted event it
    // waits for the loop and then ends it.
    QObject::connect(&Server, &TDBServer::Finished, &App, &QCoreApplication::quit, Qt::QueuedConnection);
    // Created only after the secret has been read, so the first line of standard input has already
    // been taken by then.
    TParentWatch Parent;
    QObject::connect(&Parent, &TParentWatch::ParentGone, &App, &QCoreApplication::quit, Qt::QueuedConnection);

    // The program reads the port from this line: it may differ from the one asked for.
    std::printf("RotaplannerDB ready on 127.0.0.1:%u\n", unsigned(Server.Port()));
    std::fflush(stdout);
    return App.exec();
}
