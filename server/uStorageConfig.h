#pragma once

#include <QString>

// Where the library lives. SQLite is the program's own file in its database folder; PostgreSQL
// is a group's shared database that many servers and sessions may use at once.
enum class TStorageDriver { SQLite, PostgreSQL };

struct TPostgresConnection
{
    QString Host = QStringLiteral("127.0.0.1");
    int Port = 5432;
    QString Database = QStringLiteral("rotaplanner");
    QString User = QStringLiteral("rotaplanner");
    // Read from a file named in the configuration, never written in it.
    QString Password;
    // libpq connection options, e.g. "sslmode=verify-full".
    QString Options;
};
