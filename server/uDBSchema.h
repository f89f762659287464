#pragma once

#include <QSqlDatabase>
#include <QStringList>
#include <vector>

// Numbered schema migrations. A database records every migration applied to it in
// schema_version; opening runs the missing ones in order, each in its own transaction, and then
// checks that the tables, columns and indexes the server uses are all there. Append new
// migrations at the end; never edit one that has shipped.
struct TMigration
{
    int Version;
    const char *Description;
    QStringList Statements; // SQLite
    // PostgreSQL: the same tables, columns and indexes; only the types and id allocation differ.
    QStringList PostgresStatements;
};

// Whether Db is a PostgreSQL connection (otherwise SQLite).
bool IsPostgres(const QSqlDatabase &Db);

const std::vector<TMigration> &SchemaMigrations();
int LatestSchemaVersion();

// The highest applied migration, 0 for a new database. Throws EStorageError.
int SchemaVersion(QSqlDatabase Db);
// Applies the migrations above the stored version (all of them, up to MaxVersion when given).
// Refuses a database written by a newer server. Throws EStorageError.
void UpgradeSchema(QSqlDatabase Db, int MaxVersion = -1);
// Throws EStorageError naming the first missing table, column or index.
void CheckSchema(QSqlDatabase Db);
