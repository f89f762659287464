#pragma once

#include "server/uStorageConfig.h"

#include <QByteArray>
#include <QLockFile>
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <optional>

// Records as the server keeps them. An absent optional member was absent in the request and is
// left out of the reply, so the program reads its own default for it.
//
// Version: the record's version as the editor last saw it. Given, the write is refused when
// the stored record has another one (someone else changed or deleted it meanwhile).
struct TArtistRecord
{
    int Id = -1;
    std::optional<QString> Name;
    std::optional<int> Alias1, Alias2, FreqGroup;
    std::optional<qint64> Version;
};

struct TAlbumRecord
{
    int Id = -1;
    std::optional<QString> Title;
    std::optional<int> ArtistId, Year;
    std::optional<qint64> Version;
};

struct TLabelRecord
{
    int Id = -1;
    std::optional<QString> Value;
    std::optional<qint64> Version;
};

// A song: its JSON object as the program sent it, without "id", in compact ASCII form (kept as a
// blob so reading a page involves no text conversion).
struct TSongRecord
{
    int Id = -1;
    int ArtistId = -1;
    int AlbumId = -1;
    QByteArray Json;
    std::optional<qint64> Version;
};

enum class TRecordKind { Artists, Albums, Labels, Songs };
enum class TPlayKind { Songs, Artists };

// What changed in the library after a version: records as the pages give them plus their
// "version", as JSON arrays; ids of deleted records by kind; Cleared when the whole library
// was emptied (the reader starts again from nothing).
struct TChanges
{
    qint64 Version = 0;
    bool Cleared = false;
    std::map<TRecordKind, QByteArray> Records;
    std::map<TRecordKind, QList<int>> Deleted;
};

struct TPlay
{
    int Id;
    double Time;
};

struct TPlayStats
{
    int Id = -1;
    int Count = 0;
    double Newest = 0; // meaningful only when Count > 0
};

// One page of records in ascending id order: Content is the JSON array text.
struct TPage
{
    QByteArray Content;
    qint64 LastId = -1;
    bool Eof = true;
};

// The library in one SQLite file inside the database folder, or in a group's PostgreSQL
// database. Used by the server's one thread only, like its connection. Every public write runs
// in its own transaction and returns only after the commit, which is then on disk (SQLite: WAL
// with synchronous=FULL; PostgreSQL: its own write-ahead log). Throws EStorageError.
class TDBStorage
{
public:
    static constexpr const char *FileName = "library.sqlite";
    // Above this many ids a play statistics question scans the window once instead of per id.
    static constexpr int ManyIdsThreshold = 500;
    // The largest id the program can address. Records above it (a database written before
    // ids were checked) are never handed out, so paging always advances.
    static constexpr qint64 MaxId = 2147483647;
    // The one station of an embedded library, which every play of a library older than
    // stations belongs to.
    static constexpr int DefaultStation = 1;

    TDBStorage();
    ~TDBStorage();
    TDBStorage(const TDBStorage &) = delete;
    TDBStorage &operator=(const TDBStorage &) = delete;

    // Opens or creates the database in Folder (creating Folder itself, not its parents) and
    // brings its schema up to date. Throws EStorageError with the reason.
    void Open(const QString &Folder);
    // Connects to a PostgreSQL database and brings its schema up to date. Throws EStorageError.
    void OpenPostgres(const TPostgresConnection &Connection);
    // Empty for PostgreSQL: the library is nobody's folder.
    QString Folder() const { return FFolder; }
    TStorageDriver Driver() const { return FDriver; }
    // After a failed request: when the connection to PostgreSQL is gone (the database server
    // restarted, the network dropped), connects again so the next request can succeed. The
    // failed request itself is not repeated: whether its commit arrived is not known.
    void RecoverAfterError();

    // HeadRoom bytes before the content are left free for the reply's head: the page then goes
    // out without being copied into a reply of its own.
    TPage Page(TRecordKind Kind, qint64 PrevId, int Limit, qsizetype HeadRoom = 0);

    QList<int> UpdateSongs(const QList<TSongRecord> &Songs);
    void DeleteSong(int Id);
    int UpdateArtist(const TArtistRecord &Artist);
    // Many artists (albums) in one transaction: a new library of thousands costs one commit.
    QList<int> UpdateArtists(const QList<TArtistRecord> &Artists);
    QList<int> UpdateAlbums(const QList<TAlbumRecord> &Albums);
    // Removes the artist with its songs and albums and clears other artists' aliases naming it.
    void DeleteArtist(int Id);
    // An existing album keeps its artist whatever the record says.
    int UpdateAlbum(const TAlbumRecord &Album);
    void DeleteAlbum(int Id);
    int UpdateLabel(const TLabelRecord &Label);
    void DeleteLabel(int Id);
    // Empties songs, artists, albums and labels; the play history stays.
    void ClearAll();

    // Every change of a record moves the library's version on; the record then carries it.
    // Plays do not count. LastVersion is the version of the last write of this storage.
    qint64 LibraryVersion();
    qint64 LastVersion() const { return FLastVersion; }
    // The changes after Since (-1: every record).
    TChanges Changes(qint64 Since);

    void AddPlays(TPlayKind Kind, const QList<TPlay> &Plays);
    // The plays of an accepted day, songs and artists in one transaction. A play is one (id,
    // minute) slot; slots the history already holds are not added again, so an acceptance that
    // was interrupted at any point can simply be repeated. The numbers of plays added.
    std::pair<int, int> AddDayPlays(const QList<TPlay> &Songs, const QList<TPlay> &Artists);
    // Every song and artist play within [From, To] is replaced by the given ones, all in one
    // transaction: a reconciled day never holds part of the plan and part of what aired.
    // Repeating it changes nothing. The numbers of plays removed (songs, artists).
    std::pair<int, int> ReplacePlays(double From, double To, const QList<TPlay> &Songs, const QList<TPlay> &Artists);
    // Play moments of Id within [From, To] in ascending order; no bounds means all of them.
    QList<double> PlayTimes(TPlayKind Kind, int Id, std::optional<double> From, std::optional<double> To);
    // The same for many ids at once, one list per id in the order of Ids.
    QList<QList<double>> PlayTimes(TPlayKind Kind, const QList<int> &Ids, std::optional<double> From,
                                   std::optional<double> To);
    TPlayStats PlayStats(TPlayKind Kind, int Id, std::optional<double> From, std::optional<double> To);
    QList<TPlayStats> PlayStats(TPlayKind Kind, const QList<int> &Ids, std::optional<double> From,
                                std::optional<double> To);
    // Every id with at least one play within the window, ascending.
    QList<TPlayStats> PlayedStats(TPlayKind Kind, std::optional<double> From, std::optional<double> To);
    void ClearHistory();

    // Play history requests read and write the plays of this station only; the library is
    // shared by all of them.
    void SetStation(int StationId) { FStation = StationId; }
    int Station() const { return FStation; }
    std::optional<int> StationId(const QString &Name);
    // Adds a station (or finds it) and returns its id. Throws EStorageError.
    int AddStation(const QString &Name);
    QStringList StationNames();

private:
    QSqlDatabase Db() const;
    // Prepared once per SQL text and reused; only bound parameters ever reach the SQL.
    QSqlQuery &Prepared(const QString &Sql);
    void Exec(QSqlQuery &Query);
    void ExecWrite(const QString &Sql, const QVariantList &Values);
    int Upsert(const QString &Table, const QString &Sql, int Id, const QVariantList &Values);
    // Inside a write's transaction: the next library version, held until the commit.
    qint64 NextVersion();
    void CheckVersion(TRecordKind Kind, int Id, std::optional<qint64> Expected);
    void LogDeleted(TRecordKind Kind, const QString &Where, const QVariantList &Values);
    // The id for a new record of Table: null (the table's next number) while that stays within
    // MaxId, otherwise the lowest free one; throws when none is left.
    QVariant NewRecordId(const QString &Table);
    int AddMissingPlays(TPlayKind Kind, const QList<TPlay> &Plays);
    int PlayedStatsCount(TPlayKind Kind, double From, double To);
    void AppendRecordJson(TRecordKind Kind, const QSqlQuery &Query, QByteArray &Out) const;

    void SetUpPostgresSession(QSqlDatabase &D);

    std::unique_ptr<QLockFile> FLock;
    QString FConnection;
    QString FFolder;
    TStorageDriver FDriver = TStorageDriver::SQLite;
    int FStation = DefaultStation;
    qint64 FLastVersion = 0;
    std::map<QString, QSqlQuery> FStatements;
};
