/*
 * Sets up and tears down a throwaway PostgreSQL cluster by running its command line tools, and
 * creates databases in it through Qt's SQL driver. Start leaves the data, the password and finally
 * a port file in one folder; Attach, possibly in another process, needs only that folder to fill
 * in the connection. NewDatabase then logs in as the administrator to create a database with its
 * own name. Stop shuts the server down and removes the folder.
 */
#include "PgCluster.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpServer>

#include <unistd.h>

namespace {

const QString AdminUser = QStringLiteral("rp_test");
// Known to the tests only; the cluster listens on 127.0.0.1 for as long as the tests run.
const QString AdminPassword = QStringLiteral("rp-test-cluster-password");

// Returns the newest installed version's folder that holds both initdb and pg_ctl, or an empty
// string when there is none.
QString BinDir()
{
    QDir Root(QStringLiteral("/usr/lib/postgresql"));
    QStringList Versions = Root.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Folder names are compared as numbers, because as text "16" would sort before "9". A name
    // that is not a number counts as 0 and so is tried last.
    std::sort(Versions.begin(), Versions.end(),
              [](const QString &A, const QString &B) { return A.toInt() < B.toInt(); });
    for (auto It = Versions.crbegin(); It != Versions.crend(); ++It) {
        const QString Bin = Root.filePath(*It + QStringLiteral("/bin"));
        if (QFile::exists(Bin + QStringLiteral("/initdb")) && QFile::exists(Bin + QStringLiteral("/pg_ctl")))
            return Bin;
    }
    return {};
}

// Asks for the effective user, since that is the one a started tool would run as.
bool Root()
{
    return ::geteuid() == 0;
}

// Runs a PostgreSQL tool, as "postgres" when we are root.
bool RunTool(const QString &Tool, const QStringList &Args, QString &Error, int TimeoutMs = 120000)
{
    const QString Bin = BinDir();
    if (Bin.isEmpty()) {
        Error = QStringLiteral("PostgreSQL not installed (no /usr/lib/postgresql/*/bin/initdb); run tools/setup.sh");
        return false;
    }
    QProcess P;
    P.setProcessChannelMode(QProcess::MergedChannels);
    if (Root())
        P.start(QStringLiteral("runuser"),
                QStringList{QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--"), Bin + u'/' + Tool} +
                    Args);
    else
        P.start(Bin + u'/' + Tool, Args);
    // This is also false when the program could not be started at all, so a missing runuser ends
    // here as well.
    if (!P.waitForFinished(TimeoutMs)) {
        P.kill();
        // The killed process must be waited for, or the QProcess would be destroyed while it is
        // still running.
        P.waitForFinished();
        Error = Tool + QStringLiteral(" did not finish");
        return false;
    }
    // The exit code means nothing after a crash, so the exit status is checked first. Standard
    // error is merged into the output, so the message carries both.
    if (P.exitStatus() != QProcess::NormalExit || P.exitCode() != 0) {
        Error = Tool + QStringLiteral(" failed: ") + QString::fromLocal8Bit(P.readAll());
        return false;
    }
    return true;
}

bool WriteText(const QString &Path, const QByteArray &Text)
{
    QFile F(Path);
    return F.open(QIODevice::WriteOnly | QIODevice::Truncate) && F.write(Text) == Text.size();
}

// Files made by root would be closed to the server's user, so the whole folder changes owner.
// Without root the tools run as the current user, who already owns it.
bool HandToPostgres(const QString &Path)
{
    if (!Root())
        return true;
    QProcess P;
    P.start(QStringLiteral("chown"), {QStringLiteral("-R"), QStringLiteral("postgres:"), Path});
    return P.waitForFinished() && P.exitCode() == 0;
}

// Listening on port 0 lets the system pick a free port. The probe closes on return, which frees
// the port for the cluster; 0 means that none was found.
quint16 FreePort()
{
    QTcpServer Probe;
    return Probe.listen(QHostAddress::LocalHost, 0) ? Probe.serverPort() : 0;
}

} // namespace

bool TPgCluster::Start(const QString &Dir, QString &Error)
{
    if (!QDir().mkpath(Dir)) {
        Error = QStringLiteral("cannot create ") + Dir;
        return false;
    }
    const QString Data = Dir + QStringLiteral("/data");
    const QString PwFile = Dir + QStringLiteral("/password");
    // initdb reads the password from this file, so the file must exist and belong to the tool's
    // user before initdb runs.
    if (!WriteText(PwFile, AdminPassword.toUtf8() + '\n') || !HandToPostgres(Dir)) {
        Error = QStringLiteral("cannot prepare ") + Dir;
        return false;
    }
    if (!RunTool(QStringLiteral("initdb"),
                 {QStringLiteral("-D"), Data, QStringLiteral("-U"), AdminUser, QStringLiteral("--pwfile=") + PwFile,
                  QStringLiteral("--auth=scram-sha-256"), QStringLiteral("-E"), QStringLiteral("UTF8"),
                  QStringLiteral("--locale=C"), QStringLiteral("--no-sync")},
                 Error))
        return false;
    // A port free now may be taken before the cluster binds it; a few tries settle that.
    for (int Attempt = 0; Attempt < 5; ++Attempt) {
        const quint16 Port = FreePort();
        // Turning off fsync and full page writes trades crash safety for speed, which is fine for
        // data that is thrown away. The whole string goes to pg_ctl as one argument after -o.
        const QString Options = QStringLiteral("-p %1 -c listen_addresses=127.0.0.1 -k %2 -c fsync=off "
                                               "-c full_page_writes=off -c max_connections=200")
                                    .arg(Port)
                                    .arg(Dir);
        // pg_ctl waits up to 60 seconds for the server to accept connections, less than RunTool's
        // own 120, so pg_ctl gives up first and can report why.
        if (RunTool(QStringLiteral("pg_ctl"),
                    {QStringLiteral("-D"), Data, QStringLiteral("-l"), Dir + QStringLiteral("/log"),
                     QStringLiteral("-o"), Options, QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("60"),
                     QStringLiteral("start")},
                    Error)) {
            // The port is written only once the server answers, because Attach takes this file as
            // the sign of a running cluster. The second change of owner covers the new file.
            return WriteText(Dir + QStringLiteral("/port"), QByteArray::number(Port)) && HandToPostgres(Dir);
        }
    }
    return false;
}

bool TPgCluster::Stop(const QString &Dir, QString &Error)
{
    // initdb writes PG_VERSION, so without it there is no server to stop, and removing what is
    // left counts as success.
    if (!QFile::exists(Dir + QStringLiteral("/data/PG_VERSION"))) {
        QDir(Dir).removeRecursively();
        return true;
    }
    // An immediate stop skips the clean shutdown, as the data is deleted right after.
    const bool Stopped = RunTool(QStringLiteral("pg_ctl"),
                                 {QStringLiteral("-D"), Dir + QStringLiteral("/data"), QStringLiteral("-m"),
                                  QStringLiteral("immediate"), QStringLiteral("-w"), QStringLiteral("stop")},
                                 Error);
    QDir(Dir).removeRecursively();
    return Stopped;
}

bool TPgCluster::Attach(const QString &Dir, TPgCluster &Cluster, QString &Error)
{
    QFile PortFile(Dir + QStringLiteral("/port"));
    if (!PortFile.open(QIODevice::ReadOnly)) {
        Error = QStringLiteral("no running test cluster in ") + Dir;
        return false;
    }
    Cluster.FDir = Dir;
    Cluster.FPort = PortFile.readAll().trimmed().toInt();
    Cluster.FUser = AdminUser;
    Cluster.FPassword = AdminPassword;
    // Text that is not a number reads as port 0 and makes the call fail.
    return Cluster.FPort > 0;
}

TPostgresConnection TPgCluster::Admin() const
{
    TPostgresConnection C;
    C.Host = QStringLiteral("127.0.0.1");
    C.Port = FPort;
    C.Database = QStringLiteral("postgres");
    C.User = FUser;
    C.Password = FPassword;
    return C;
}

bool TPgCluster::NewDatabase(TPostgresConnection &Connection, QString &Error)
{
    // Shared by all cluster objects in the process, so process 4711 gets rp_4711_0, then
    // rp_4711_1.
    static QAtomicInt Counter;
    // Test processes run side by side on one cluster: the process id keeps their names apart.
    const QString Name =
        QStringLiteral("rp_%1_%2").arg(QCoreApplication::applicationPid()).arg(Counter.fetchAndAddRelaxed(1));
    const QString ConnectionName = QStringLiteral("pgcluster_admin_") + Name;
    bool Ok = false;
    {
        // The inner block destroys the connection and its query before removeDatabase, which must
        // not be called while either is in use.
        QSqlDatabase Db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), ConnectionName);
        const TPostgresConnection A = Admin();
        Db.setHostName(A.Host);
        Db.setPort(A.Port);
        Db.setDatabaseName(A.Database);
        Db.setUserName(A.User);
        Db.setPassword(A.Password);
        if (!Db.open()) {
            Error = Db.lastError().text();
        } else {
            // A database name cannot be a bound value, so it goes into the statement's text.
            // template0 carries no local additions and accepts an encoding of its own.
            QSqlQuery Q(Db);
            // The name is ours, made of digits and letters above.
            Ok = Q.exec(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8'").arg(Name));
            if (!Ok)
                Error = Q.lastError().text();
        }
        Db.close();
    }
    QSqlDatabase::removeDatabase(ConnectionName);
    if (!Ok)
        return false;
    // The caller's connection is touched only after the database exists.
    Connection = Admin();
    Connection.Database = Name;
    return true;
}
