// rp-test-pgcluster start|stop DIR: the test run's PostgreSQL cluster, started before the server
// tests and stopped after them (ctest fixtures).
#include "../PgCluster.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication App(argc, argv);
    const QStringList Args = App.arguments();
    if (Args.size() != 3 || (Args[1] != QStringLiteral("start") && Args[1] != QStringLiteral("stop"))) {
        std::fprintf(stderr, "usage: rp-test-pgcluster start|stop DIR\n");
        return 2;
    }
    QString Error;
    if (Args[1] == QStringLiteral("start")) {
        QString Ignored;
        // What an interrupted run left behind goes first.
        TPgCluster::Stop(Args[2], Ignored);
        if (!TPgCluster::Start(Args[2], Error)) {
            std::fprintf(stderr, "%s\n", qPrintable(Error));
            return 1;
        }
        return 0;
    }
    if (!TPgCluster::Stop(Args[2], Error)) {
        std::fprintf(stderr, "%s\n", qPrintable(Error));
        return 1;
    }
    return 0;
}
