#include "server/uDBSchema.h"

#include "core/uTDateTime.h"
#include "server/uScopedTransaction.h"
#include "server/uStorageError.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

void Run(QSqlDatabase &Db, const QString &Sql)
{
    QSqlQuery Query(Db);
    if (!Query.exec(Sql))
        throw EStorageError(QStringLiteral("%1 (%2)").arg(Query.lastError().text(), Sql));
}

struct TExpectedTable
{
    const char *Name;
    QStringList Columns;
};

} // namespace

const std::vector<TMigration> &SchemaMigrations()
{
    // Songs are kept as the JSON object the program sent (without "id"), so members the program
    // left out come back left out; artist and album ids are copied into columns for deletes.
    // AUTOINCREMENT keeps ids of deleted records from being handed out again, because the play
    // history still refers to them.
    static const std::vector<TMigration> Migrations = {
        {1,
         "Library tables and play history",
         {QStringLiteral("CREATE TABLE artists (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT, "
                         "alias1 INTEGER, alias2 INTEGER, freq_group INTEGER)"),
          QStringLiteral("CREATE TABLE albums (id INTEGER PRIMARY KEY AUTOINCREMENT, title TEXT, "
                         "artist_id INTEGER, year INTEGER)"),
          QStringLiteral("CREATE TABLE labels (id INTEGER PRIMARY KEY AUTOINCREMENT, value TEXT)"),
          QStringLiteral("CREATE TABLE songs (id INTEGER PRIMARY KEY AUTOINCREMENT, artist_id INTEGER, "
                         "album_id INTEGER, json TEXT NOT NULL)"),
          QStringLiteral("CREATE TABLE song_plays (song_id INTEGER NOT NULL, play_time REAL NOT NULL)"),
          QStringLiteral("CREATE TABLE artist_plays (artist_id INTEGER NOT NULL, play_time REAL NOT NULL)")}},
        {2,
         "Indexes for play history questions and artist deletes",
         {QStringLiteral("CREATE INDEX song_plays_song_time ON song_plays (song_id, play_time)"),
          QStringLiteral("CREATE INDEX artist_plays_artist_time ON artist_plays (artist_id, play_time)"),
          QStringLiteral("CREATE INDEX songs_artist ON songs (artist_id)"),
          QStringLiteral("CREATE INDEX albums_artist ON albums (artist_id)")}},
    };
    return Migrations;
}

int LatestSchemaVersion()
{
    return SchemaMigrations().back().Version;
}

int SchemaVersion(QSqlDatabase Db)
{
    Run(Db,
        QStringLiteral("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER PRIMARY KEY, "
                       "description TEXT NOT NULL, applied REAL NOT NULL)"));
    QSqlQuery Query(Db);
    if (!Query.exec(QStringLiteral("SELECT COALESCE(MAX(version), 0) FROM schema_version")) || !Query.next())
        throw EStorageError(Query.lastError().text());
    return Query.value(0).toInt();
}

void UpgradeSchema(QSqlDatabase Db, int MaxVersion)
{
    const int Current = SchemaVersion(Db);
    if (Current > LatestSchemaVersion())
        throw EStorageError(QStringLiteral("Baza danych ma nowszą wersję schematu (%1) niż obsługiwana (%2).")
                                .arg(Current)
                                .arg(LatestSchemaVersion()));
    for (const TMigration &M : SchemaMigrations()) {
        if (M.Version <= Current || (MaxVersion >= 0 && M.Version > MaxVersion))
            continue;
        TScopedTransaction Transaction(Db);
        for (const QString &Sql : M.Statements)
            Run(Db, Sql);
        QSqlQuery Insert(Db);
        Insert.prepare(QStringLiteral("INSERT INTO schema_version (version, description, applied) VALUES (?, ?, ?)"));
        Insert.addBindValue(M.Version);
        Insert.addBindValue(QString::fromUtf8(M.Description));
        Insert.addBindValue(NowDateTime());
        if (!Insert.exec())
            throw EStorageError(Insert.lastError().text());
        Transaction.Commit();
    }
}

void CheckSchema(QSqlDatabase Db)
{
    static const std::vector<TExpectedTable> Tables = {
        {"schema_version", {QStringLiteral("version"), QStringLiteral("description"), QStringLiteral("applied")}},
        {"artists",
         {QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("alias1"), QStringLiteral("alias2"),
          QStringLiteral("freq_group")}},
        {"albums",
         {QStringLiteral("id"), QStringLiteral("title"), QStringLiteral("artist_id"), QStringLiteral("year")}},
        {"labels", {QStringLiteral("id"), QStringLiteral("value")}},
        {"songs",
         {QStringLiteral("id"), QStringLiteral("artist_id"), QStringLiteral("album_id"), QStringLiteral("json")}},
        {"song_plays", {QStringLiteral("song_id"), QStringLiteral("play_time")}},
        {"artist_plays", {QStringLiteral("artist_id"), QStringLiteral("play_time")}},
    };
    static const char *const Indexes[] = {"song_plays_song_time", "artist_plays_artist_time", "songs_artist",
                                          "albums_artist"};

    for (const TExpectedTable &T : Tables) {
        const QString Name = QString::fromUtf8(T.Name);
        const QSqlRecord Record = Db.record(Name);
        if (Record.isEmpty())
            throw EStorageError(QStringLiteral("Brak tabeli \"%1\" w bazie danych.").arg(Name));
        for (const QString &Column : T.Columns)
            if (!Record.contains(Column))
                throw EStorageError(QStringLiteral("Brak kolumny \"%1.%2\" w bazie danych.").arg(Name, Column));
    }
    QSqlQuery Query(Db);
    Query.prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?"));
    for (const char *Index : Indexes) {
        Query.addBindValue(QString::fromUtf8(Index));
        if (!Query.exec())
            throw EStorageError(Query.lastError().text());
        if (!Query.next())
            throw EStorageError(QStringLiteral("Brak indeksu \"%1\" w bazie danych.").arg(QString::fromUtf8(Index)));
        Query.finish();
    }
}
