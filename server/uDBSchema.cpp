/*
 * Brings a SQLite or PostgreSQL database to the table layout the server expects and verifies the
 * result. SchemaMigrations holds the ordered steps, each with one statement list per database
 * kind, and the schema_version table records which of them have run. UpgradeSchema compares the
 * two and runs what is missing, under a lock when the database is PostgreSQL. CheckSchema does not
 * trust the recorded number: it looks for the tables, columns and indexes themselves, and it
 * expects the layout after the last migration, so it belongs after a full upgrade.
 */
#include "server/uDBSchema.h"

#include "core/uTDateTime.h"
#include "server/uScopedTransaction.h"
#include "server/uStorageError.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// Executes one complete statement without bound values and turns a failure into an exception that
// carries both the driver's message and the SQL, which shows which statement of a migration broke.
void Run(QSqlDatabase &Db, const QString &Sql)
{
    QSqlQuery Query(Db);
    if (!Query.exec(Sql))
        throw EStorageError(QStringLiteral("%1 (%2)").arg(Query.lastError().text(), Sql));
}

// Servers sharing a database exclude each other only while they all use this same number. If it
// changed, a server with the old value and one with the new could upgrade side by side.
constexpr int UpgradeLockKey = 7243032;

// A table CheckSchema looks for, with the columns it must have. One entry serves both databases
// because their migrations use the same table and column names.
struct TExpectedTable
{
    const char *Name;
    QStringList Columns;
};

} // namespace

// The list is built on the first call and lives until the program ends, so the reference stays
// valid. Versions must ascend, since later steps build on earlier ones: 3 drops two indexes that 2
// created, and 4 adds columns to tables from 1. In migration 3 the default station_id of 1 must
// match the id of the inserted station. PostgreSQL sequences do not notice ids inserted by hand,
// hence the setval there: after it the next id drawn is 2, not a second 1.
const std::vector<TMigration> &SchemaMigrations()
{
    // Songs are kept as the JSON object the program sent (without "id"), so members the program
    // left out come back left out; artist and album ids are copied into columns for deletes.
    // AUTOINCREMENT keeps ids of deleted records from being handed out again, because the play
    // history still refers to them. PostgreSQL gets the same from a sequence per table that the
    // server moves past every id it stores (see TDBStorage::Upsert).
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
          QStringLiteral("CREATE TABLE artist_plays (artist_id INTEGER NOT NULL, play_time REAL NOT NULL)")},
         {QStringLiteral("CREATE SEQUENCE artists_id_seq MINVALUE 0 START 1"),
          QStringLiteral("CREATE SEQUENCE albums_id_seq MINVALUE 0 START 1"),
          QStringLiteral("CREATE SEQUENCE labels_id_seq MINVALUE 0 START 1"),
          QStringLiteral("CREATE SEQUENCE songs_id_seq MINVALUE 0 START 1"),
          QStringLiteral("CREATE TABLE artists (id BIGINT PRIMARY KEY, name TEXT, "
                         "alias1 INTEGER, alias2 INTEGER, freq_group INTEGER)"),
          QStringLiteral("CREATE TABLE albums (id BIGINT PRIMARY KEY, title TEXT, artist_id INTEGER, year INTEGER)"),
          QStringLiteral("CREATE TABLE labels (id BIGINT PRIMARY KEY, value TEXT)"),
          QStringLiteral("CREATE TABLE songs (id BIGINT PRIMARY KEY, artist_id INTEGER, "
                         "album_id INTEGER, json TEXT NOT NULL)"),
          QStringLiteral("CREATE TABLE song_plays (song_id INTEGER NOT NULL, play_time DOUBLE PRECISION NOT NULL)"),
          QStringLiteral(
              "CREATE TABLE artist_plays (artist_id INTEGER NOT NULL, play_time DOUBLE PRECISION NOT NULL)")}},
        {2,
         "Indexes for play history questions and artist deletes",
         {QStringLiteral("CREATE INDEX song_plays_song_time ON song_plays (song_id, play_time)"),
          QStringLiteral("CREATE INDEX artist_plays_artist_time ON artist_plays (artist_id, play_time)"),
          QStringLiteral("CREATE INDEX songs_artist ON songs (artist_id)"),
          QStringLiteral("CREATE INDEX albums_artist ON albums (artist_id)")},
         {QStringLiteral("CREATE INDEX song_plays_song_time ON song_plays (song_id, play_time)"),
          QStringLiteral("CREATE INDEX artist_plays_artist_time ON artist_plays (artist_id, play_time)"),
          QStringLiteral("CREATE INDEX songs_artist ON songs (artist_id)"),
          QStringLiteral("CREATE INDEX albums_artist ON albums (artist_id)")}},
        // Every play belongs to a station. The plays a library had before belong to its one
        // station, so nothing is lost or moved; the library itself stays shared.
        {3,
         "Stations and their play history",
         {QStringLiteral("CREATE TABLE stations (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL UNIQUE)"),
          QStringLiteral("INSERT INTO stations (id, name) VALUES (1, 'Główna')"),
          QStringLiteral("ALTER TABLE song_plays ADD COLUMN station_id INTEGER NOT NULL DEFAULT 1"),
          QStringLiteral("ALTER TABLE artist_plays ADD COLUMN station_id INTEGER NOT NULL DEFAULT 1"),
          QStringLiteral("DROP INDEX song_plays_song_time"), QStringLiteral("DROP INDEX artist_plays_artist_time"),
          QStringLiteral("CREATE INDEX song_plays_station_song_time ON song_plays (station_id, song_id, play_time)"),
          QStringLiteral(
              "CREATE INDEX artist_plays_station_artist_time ON artist_plays (station_id, artist_id, play_time)")},
         {QStringLiteral("CREATE SEQUENCE stations_id_seq MINVALUE 0 START 1"),
          QStringLiteral("CREATE TABLE stations (id BIGINT PRIMARY KEY, name TEXT NOT NULL UNIQUE)"),
          QStringLiteral("INSERT INTO stations (id, name) VALUES (1, 'Główna')"),
          QStringLiteral("SELECT setval('stations_id_seq', 1)"),
          QStringLiteral("ALTER TABLE song_plays ADD COLUMN station_id INTEGER NOT NULL DEFAULT 1"),
          QStringLiteral("ALTER TABLE artist_plays ADD COLUMN station_id INTEGER NOT NULL DEFAULT 1"),
          QStringLiteral("DROP INDEX song_plays_song_time"), QStringLiteral("DROP INDEX artist_plays_artist_time"),
          QStringLiteral("CREATE INDEX song_plays_station_song_time ON song_plays (station_id, song_id, play_time)"),
          QStringLiteral(
              "CREATE INDEX artist_plays_station_artist_time ON artist_plays (station_id, artist_id, play_time)")}},
        // Editors at the same time: every record carries the library version of its last
        // change, deletions are remembered, and the change feed asks for what is newer.
        {4,
         "Record versions and the change feed",
         {QStringLiteral("CREATE TABLE library_version (version INTEGER NOT NULL)"),
          QStringLiteral("INSERT INTO library_version (version) VALUES (0)"),
          QStringLiteral("ALTER TABLE songs ADD COLUMN version INTEGER NOT NULL DEFAULT 0"),
          QStringLiteral("ALTER TABLE artists ADD COLUMN version INTEGER NOT NULL DEFAULT 0"),
          QStringLiteral("ALTER TABLE albums ADD COLUMN version INTEGER NOT NULL DEFAULT 0"),
          QStringLiteral("ALTER TABLE labels ADD COLUMN version INTEGER NOT NULL DEFAULT 0"),
          QStringLiteral("CREATE TABLE deleted_records (kind INTEGER NOT NULL, record_id INTEGER NOT NULL, version "
                         "INTEGER NOT NULL)"),
          QStringLiteral("CREATE INDEX songs_version ON songs (version)"),
          QStringLiteral("CREATE INDEX artists_version ON artists (version)"),
          QStringLiteral("CREATE INDEX albums_version ON albums (version)"),
          QStringLiteral("CREATE INDEX labels_version ON labels (version)"),
          QStringLiteral("CREATE INDEX deleted_records_version ON deleted_records (version)")},
         {QStringLiteral("CREATE TABLE library_version (version BIGINT NOT NULL)"),
          QStringLiteral("INSERT INTO library_version (version) VALUES (0)"),
          QStringLiteral("ALTER TABLE songs ADD COLUMN version BIGINT NOT NULL DEFAULT 0"),
          QStringLiteral("ALTER TABLE artists ADD COLUMN version BIGINT NOT NULL DEFAULT 0"),
          QStringLiteral("ALTER TABLE albums ADD COLUMN version BIGINT NOT NULL DEFAULT 0"),
          QStringLiteral("ALTER TABLE labels ADD COLUMN version BIGINT NOT NULL DEFAULT 0"),
          QStringLiteral("CREATE TABLE deleted_records (kind INTEGER NOT NULL, record_id INTEGER NOT NULL, version "
                         "BIGINT NOT NULL)"),
          QStringLiteral("CREATE INDEX songs_version ON songs (version)"),
          QStringLiteral("CREATE INDEX artists_version ON artists (version)"),
          QStringLiteral("CREATE INDEX albums_version ON albums (version)"),
          QStringLiteral("CREATE INDEX labels_version ON labels (version)"),
          QStringLiteral("CREATE INDEX deleted_records_version ON deleted_records (version)")}},
    };
    return Migrations;
}

bool IsPostgres(const QSqlDatabase &Db)
{
    return Db.driverName() == QStringLiteral("QPSQL");
}

// Reads the last entry, so it relies on the list being in ascending order and never empty.
int LatestSchemaVersion()
{
    return SchemaMigrations().back().Version;
}

// Not a pure read: it creates schema_version when the table is missing, so even asking for the
// version needs write access on a new database. Db is passed by value, but copies of a
// QSqlDatabase share the same connection.
int SchemaVersion(QSqlDatabase Db)
{
    // REAL is an 8-byte number in SQLite but only 4 bytes in PostgreSQL, too coarse for a time
    // stamp, so PostgreSQL gets DOUBLE PRECISION.
    Run(Db,
        QStringLiteral("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER PRIMARY KEY, "
                       "description TEXT NOT NULL, applied %1 NOT NULL)")
            .arg(IsPostgres(Db) ? QStringLiteral("DOUBLE PRECISION") : QStringLiteral("REAL")));
    QSqlQuery Query(Db);
    // MAX over an empty table is NULL, which COALESCE turns into 0, the version of a new database.
    // The aggregate returns one row even then, so a missing row counts as an error.
    if (!Query.exec(QStringLiteral("SELECT COALESCE(MAX(version), 0) FROM schema_version")) || !Query.next())
        throw EStorageError(Query.lastError().text());
    return Query.value(0).toInt();
}

// Runs the migrations numbered above the stored version, in list order. With version 2 stored and
// no limit, 3 and 4 run; with MaxVersion 3, only 3 does. A negative MaxVersion means no limit,
// while 0 applies nothing but still creates schema_version. If a migration throws, the ones
// committed before it stay, and the next call continues from there.
void UpgradeSchema(QSqlDatabase Db, int MaxVersion)
{
    // Several servers may share one PostgreSQL database: one upgrades, the others wait and then
    // find nothing left to do.
    struct TUpgradeLock
    {
        QSqlDatabase &Db;
        // The lock belongs to the database session, not to a transaction, so it holds across the
        // separate commits of all migrations. The call blocks until another holder lets go.
        explicit TUpgradeLock(QSqlDatabase &D) : Db(D)
        {
            if (IsPostgres(Db))
                Run(Db, QStringLiteral("SELECT pg_advisory_lock(%1)").arg(UpgradeLockKey));
        }
        // Runs on every way out, exceptions included. It calls exec directly because Run may
        // throw, and a throw from a destructor would end the program.
        ~TUpgradeLock()
        {
            if (IsPostgres(Db))
                QSqlQuery(Db).exec(QStringLiteral("SELECT pg_advisory_unlock(%1)").arg(UpgradeLockKey));
        }
    } Lock(Db);
    // Must be read after the lock is taken. A server that waited would otherwise go by the version
    // from before the other's upgrade and run the same migrations again.
    const int Current = SchemaVersion(Db);
    if (Current > LatestSchemaVersion())
        throw EStorageError(QStringLiteral("Baza danych ma nowszą wersję schematu (%1) niż obsługiwana (%2).")
                                .arg(Current)
                                .arg(LatestSchemaVersion()));
    for (const TMigration &M : SchemaMigrations()) {
        // Current stays as read before the loop; that is enough because each migration is visited
        // once. Comparing with the highest recorded version also means that a migration inserted
        // below it later would be skipped.
        if (M.Version <= Current || (MaxVersion >= 0 && M.Version > MaxVersion))
            continue;
        // Declared inside the loop so that each migration has its own transaction, which is over
        // before Lock is released.
        TScopedTransaction Transaction(Db);
        for (const QString &Sql : IsPostgres(Db) ? M.PostgresStatements : M.Statements)
            Run(Db, Sql);
        // The version row goes into the same transaction as the statements it stands for, so a
        // migration cannot be recorded without its changes, nor changed tables be left without
        // their record. Both databases allow table changes inside a transaction.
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

// Compares by name only: column types are not examined and additional columns or tables pass. A
// database stopped at version 3 fails here with "artists.version", the first column in the list
// that migration 4 adds.
void CheckSchema(QSqlDatabase Db)
{
    // Describes the state after the last migration, so a migration that adds, renames or drops
    // something listed here needs the matching change in this list.
    static const std::vector<TExpectedTable> Tables = {
        {"schema_version", {QStringLiteral("version"), QStringLiteral("description"), QStringLiteral("applied")}},
        {"artists",
         {QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("alias1"), QStringLiteral("alias2"),
          QStringLiteral("freq_group"), QStringLiteral("version")}},
        {"albums",
         {QStringLiteral("id"), QStringLiteral("title"), QStringLiteral("artist_id"), QStringLiteral("year"),
          QStringLiteral("version")}},
        {"labels", {QStringLiteral("id"), QStringLiteral("value"), QStringLiteral("version")}},
        {"songs",
         {QStringLiteral("id"), QStringLiteral("artist_id"), QStringLiteral("album_id"), QStringLiteral("json"),
          QStringLiteral("version")}},
        {"song_plays", {QStringLiteral("song_id"), QStringLiteral("play_time"), QStringLiteral("station_id")}},
        {"artist_plays", {QStringLiteral("artist_id"), QStringLiteral("play_time"), QStringLiteral("station_id")}},
        {"stations", {QStringLiteral("id"), QStringLiteral("name")}},
        {"library_version", {QStringLiteral("version")}},
        {"deleted_records", {QStringLiteral("kind"), QStringLiteral("record_id"), QStringLiteral("version")}},
    };
    // The two station indexes come from migration 3, which dropped their predecessors without
    // station_id; the other two date from migration 2.
    static const char *const Indexes[] = {"song_plays_station_song_time", "artist_plays_station_artist_time",
                                          "songs_artist", "albums_artist"};

    for (const TExpectedTable &T : Tables) {
        const QString Name = QString::fromUtf8(T.Name);
        // For a table that does not exist the driver returns an empty record rather than an error,
        // which is why emptiness is the test for a missing table.
        const QSqlRecord Record = Db.record(Name);
        if (Record.isEmpty())
            throw EStorageError(QStringLiteral("Brak tabeli \"%1\" w bazie danych.").arg(Name));
        for (const QString &Column : T.Columns)
            if (!Record.contains(Column))
                throw EStorageError(QStringLiteral("Brak kolumny \"%1.%2\" w bazie danych.").arg(Name, Column));
    }
    QSqlQuery Query(Db);
    // Index names in PostgreSQL are unique only within a schema, so the search is limited to the
    // current one, where unqualified CREATE statements put them. sqlite_master lists tables and
    // other objects as well, hence the type condition.
    Query.prepare(IsPostgres(Db) ? QStringLiteral("SELECT 1 FROM pg_indexes WHERE schemaname = current_schema() AND "
                                                  "indexname = ?")
                                 : QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?"));
    for (const char *Index : Indexes) {
        // The statement is prepared once and run for each name. exec resets the position for
        // addBindValue, so every round fills the single placeholder again.
        Query.addBindValue(QString::fromUtf8(Index));
        if (!Query.exec())
            throw EStorageError(Query.lastError().text());
        if (!Query.next())
            throw EStorageError(QStringLiteral("Brak indeksu \"%1\" w bazie danych.").arg(QString::fromUtf8(Index)));
        // Only the first row is read, so the result is closed here; an unfinished SELECT could
        // keep a read lock on a SQLite database.
        Query.finish();
    }
}
