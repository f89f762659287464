#pragma once

#include "server/uStorageConfig.h"

#include <QString>

// A PostgreSQL cluster of the tests' own: initdb into a folder, started on a free port that
// listens on 127.0.0.1 and a socket in that folder only, stopped and removed at the end. Never
// a system database. When the tests run as root, the cluster runs as the unprivileged
// "postgres" user (the server refuses root).
//
// The ctest run starts one cluster for every test process (rp-test-pgcluster start DIR, the
// test processes get --pg-cluster=DIR); a test binary started by hand without it starts its
// own on first use and stops it at exit.
class TPgCluster
{
public:
    // Starts a cluster in Dir (created; must not hold one). False with the reason in Error.
    static bool Start(const QString &Dir, QString &Error);
    // Stops the cluster in Dir and removes Dir.
    static bool Stop(const QString &Dir, QString &Error);
    // Reads a running cluster's connection from Dir.
    static bool Attach(const QString &Dir, TPgCluster &Cluster, QString &Error);

    // A fresh, empty database for one test, owned by the cluster's user.
    bool NewDatabase(TPostgresConnection &Connection, QString &Error);
    // Connection to the administrative database (for a test that checks the tables).
    TPostgresConnection Admin() const;
    QString PasswordFile() const { return FDir + QStringLiteral("/password"); }

private:
    QString FDir;
    int FPort = 0;
    QString FUser;
    QString FPassword;
};
