// Stands in for an external program in the tests: writes the arguments it was given, one JSON
// array, to the file named by RP_ARGDUMP_OUT.
#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

int main(int argc, char **argv)
{
    QCoreApplication App(argc, argv);
    QStringList Args = QCoreApplication::arguments();
    Args.removeFirst();
    QFile Out(qEnvironmentVariable("RP_ARGDUMP_OUT"));
    if (!Out.open(QIODevice::WriteOnly))
        return 2;
    Out.write(QJsonDocument(QJsonArray::fromStringList(Args)).toJson(QJsonDocument::Compact));
    return 0;
}
