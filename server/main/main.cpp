#include "server/uDBServer.h"
#include "server/uDBStorage.h"
#include "server/uParentWatch.h"
#include "server/uServerOptions.h"
#include "server/uStorageError.h"

#include <QCoreApplication>
#include <cstdio>

namespace {

int Fail(int Status, const QString &Text)
{
    std::fprintf(stderr, "RotaplannerDB: %s\n", qPrintable(Text));
    return Status;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication App(argc, argv);
    const TServerOptions Options = ParseServerArguments(App.arguments().mid(1));
    if (!Options.Error.isEmpty())
        return Fail(2, Options.Error);
    // Only the program that started us knows the secret; without one nobody could be served.
    const std::optional<QByteArray> Secret = TParentWatch::ReadFirstLine();
    if (!Secret || Secret->isEmpty())
        return Fail(5, QStringLiteral("Brak hasła sesji w pierwszym wierszu wejścia standardowego."));

    TDBStorage Storage;
    TRequestHandler Handler(Storage);
    TDBServer Server(Handler, *Secret);
    QString Error;
    if (!Server.Listen(Options.Port, &Error))
        return Fail(3, QStringLiteral("Nie można nasłuchiwać na 127.0.0.1:%1: %2").arg(Options.Port).arg(Error));
    try {
        Storage.Open(Options.DbFolder);
    } catch (const EStorageError &E) {
        return Fail(4, QStringLiteral("Nie można otworzyć bazy danych w \"%1\": %2").arg(Options.DbFolder, E.Reason()));
    }
    QObject::connect(&Server, &TDBServer::Finished, &App, &QCoreApplication::quit, Qt::QueuedConnection);
    TParentWatch Parent;
    QObject::connect(&Parent, &TParentWatch::ParentGone, &App, &QCoreApplication::quit, Qt::QueuedConnection);

    // The program reads the port from this line: it may differ from the one asked for.
    std::printf("RotaplannerDB ready on 127.0.0.1:%u\n", unsigned(Server.Port()));
    std::fflush(stdout);
    return App.exec();
}
