#include "server/uDBStorage.h"

#include "core/uFileUtils.h"
#include "core/uTimeUnits.h"
#include "server/uDBSchema.h"
#include "server/uJsonText.h"
#include "server/uScopedTransaction.h"
#include "server/uStorageError.h"

#include <QAtomicInt>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QJsonObject>
#include <QLockFile>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <map>
#include <QSqlError>
#include <QSqlRecord>
#include <limits>

namespace {

QVariant Nullable(const std::optional<int> &Value)
{
    return Value ? QVariant(*Value) : QVariant(QMetaType::fromType<int>());
}

QVariant Nullable(const std::optional<QString> &Value)
{
    return Value ? QVariant(*Value) : QVariant(QMetaType::fromType<QString>());
}

void Bind(QSqlQuery &Query, const QVariantList &Values)
{
    for (int I = 0; I < Values.size(); ++I)
        Query.bindValue(I, Values[I]);
}

QString PlayTable(TPlayKind Kind)
{
    return Kind == TPlayKind::Songs ? QStringLiteral("song_plays") : QStringLiteral("artist_plays");
}

QString PlayIdColumn(TPlayKind Kind)
{
    return Kind == TPlayKind::Songs ? QStringLiteral("song_id") : QStringLiteral("artist_id");
}

// The station, the id and the bounds of a play question, in the order the queries bind them.
QVariantList Window(int Station, int Id, std::optional<double> From, std::optional<double> To)
{
    return {Station, Id, From.value_or(std::numeric_limits<double>::lowest()),
            To.value_or(std::numeric_limits<double>::max())};
}

// The same without an id, for questions over every id of the station.
QVariantList Window(int Station, std::optional<double> From, std::optional<double> To)
{
    return {Station, From.value_or(std::numeric_limits<double>::lowest()),
            To.value_or(std::numeric_limits<double>::max())};
}

QString PageSql(TRecordKind Kind, TStorageDriver Driver)
{
    switch (Kind) {
    case TRecordKind::Artists:
        return QStringLiteral(
            "SELECT id, name, alias1, alias2, freq_group FROM artists WHERE id > ? AND id <= ? ORDER BY id LIMIT ?");
    case TRecordKind::Albums:
        return QStringLiteral(
            "SELECT id, title, artist_id, year FROM albums WHERE id > ? AND id <= ? ORDER BY id LIMIT ?");
    case TRecordKind::Labels:
        return QStringLiteral("SELECT id, value FROM labels WHERE id > ? AND id <= ? ORDER BY id LIMIT ?");
    case TRecordKind::Songs: break;
    }
    // As a blob the stored text comes as its bytes, not through a UTF-16 string and back.
    if (Driver == TStorageDriver::SQLite)
        return QStringLiteral("SELECT id, CAST(json AS BLOB) FROM songs WHERE id > ? AND id <= ? ORDER BY id LIMIT ?");
    return QStringLiteral("SELECT id, json FROM songs WHERE id > ? AND id <= ? ORDER BY id LIMIT ?");
}

} // namespace

TDBStorage::TDBStorage()
{
    static QAtomicInt Counter;
    FConnection = QStringLiteral("rp_server_%1").arg(Counter.fetchAndAddRelaxed(1));
}

TDBStorage::~TDBStorage()
{
    FStatements.clear();
    if (QSqlDatabase::contains(FConnection)) {
        {
            QSqlDatabase D = Db();
            D.close();
        }
        QSqlDatabase::removeDatabase(FConnection);
    }
}

QSqlDatabase TDBStorage::Db() const
{
    return QSqlDatabase::database(FConnection, false);
}

void TDBStorage::Open(const QString &Folder)
{
    const QFileInfo Info(Folder);
    if (Info.exists() && !Info.isDir())
        throw EStorageError(QStringLiteral("\"%1\" nie jest folderem.").arg(Folder));
    // Only the folder itself is created: a missing parent means a wrong path, not a first start.
    errno = 0;
    if (!Info.exists() && !QDir().mkdir(Folder))
        throw EStorageError(QStringLiteral("Nie można utworzyć folderu bazy danych \"%1\" (%2).")
                                .arg(Folder, LastSystemErrorText(Folder, QStringLiteral("brak dostępu"))));
    // The library and its history are the station's alone: other users of the machine may
    // neither read nor change them.
    QFile::setPermissions(Folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Two servers on one folder would each serve their own program a library the other one
    // changes behind its back. The lock of a server that was killed goes with its process.
    auto Lock = std::make_unique<QLockFile>(QDir(Folder).filePath(QStringLiteral("library.lock")));
    Lock->setStaleLockTime(0);
    errno = 0;
    if (!Lock->tryLock(0)) {
        if (Lock->error() == QLockFile::LockFailedError)
            throw EStorageError(QStringLiteral("Baza danych w \"%1\" jest już używana przez inny serwer.").arg(Folder));
        // The lock is the first file a start writes: a full disk shows here first.
        const QString Why = errno == ENOSPC || DiskHasNoRoomFor(Folder, 1024 * 1024)
            ? DiskFullText(Folder)
            : LastSystemErrorText(Folder, QStringLiteral("brak dostępu do folderu"));
        throw EStorageError(QStringLiteral("Nie można założyć blokady bazy danych w \"%1\": %2.").arg(Folder, Why));
    }
    FLock = std::move(Lock);
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")))
        throw EStorageError(QStringLiteral("Brak sterownika SQLite (QSQLITE)."));

    FFolder = Folder;
    QSqlDatabase D = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), FConnection);
    D.setDatabaseName(QDir(Folder).filePath(QString::fromUtf8(FileName)));
    if (!D.open())
        throw EStorageError(D.lastError().text());

    // WAL with synchronous=FULL syncs the log at every commit: a confirmed write survives a
    // crash of the server or of the machine.
    // Page size only takes effect on a new file; bigger pages keep a full library load from
    // costing one read call per 4 KiB. The file is read, not memory-mapped, and the page cache
    // stays small: a load touches every page once, and mapped or cached pages would keep the
    // whole library resident in the server for nothing (the program holds it anyway).
    QSqlQuery Pragma(D);
    for (const QString &Sql : {QStringLiteral("PRAGMA page_size=16384"), QStringLiteral("PRAGMA journal_mode=WAL"),
                               QStringLiteral("PRAGMA synchronous=FULL"), QStringLiteral("PRAGMA cache_size=-8192"),
                               QStringLiteral("PRAGMA mmap_size=0")})
        if (!Pragma.exec(Sql))
            throw EStorageError(Pragma.lastError().text());
    Pragma.finish();

    UpgradeSchema(D);
    CheckSchema(D);
    const QString Db = QString::fromUtf8(FileName);
    for (const QString &Name :
         {Db, Db + QStringLiteral("-wal"), Db + QStringLiteral("-shm"), QStringLiteral("library.lock")})
        QFile::setPermissions(QDir(Folder).filePath(Name), QFile::ReadOwner | QFile::WriteOwner);
}

void TDBStorage::OpenPostgres(const TPostgresConnection &Connection)
{
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")))
        throw EStorageError(QStringLiteral("Brak sterownika PostgreSQL (QPSQL)."));
    FDriver = TStorageDriver::PostgreSQL;
    FFolder.clear();
    QSqlDatabase D = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), FConnection);
    D.setHostName(Connection.Host);
    D.setPort(Connection.Port);
    D.setDatabaseName(Connection.Database);
    D.setUserName(Connection.User);
    D.setPassword(Connection.Password);
    // A server that cannot be reached must not hang the start for minutes.
    QString Options = QStringLiteral("connect_timeout=10");
    if (!Connection.Options.trimmed().isEmpty())
        Options += u';' + Connection.Options.trimmed();
    D.setConnectOptions(Options);
    if (!D.open())
        throw EStorageError(D.lastError().text());
    SetUpPostgresSession(D);
    UpgradeSchema(D);
    CheckSchema(D);
}

void TDBStorage::SetUpPostgresSession(QSqlDatabase &D)
{
    // Every commit waits for its log record on disk, whatever the cluster's default: the
    // program treats an answered write as kept.
    QSqlQuery Setting(D);
    if (!Setting.exec(QStringLiteral("SET synchronous_commit = on")))
        throw EStorageError(Setting.lastError().text());
}

void TDBStorage::RecoverAfterError()
{
    if (FDriver != TStorageDriver::PostgreSQL)
        return;
    QSqlDatabase D = Db();
    {
        QSqlQuery Probe(D);
        if (Probe.exec(QStringLiteral("SELECT 1")))
            return;
    }
    // Statements prepared on the old connection do not exist on the new one.
    FStatements.clear();
    D.close();
    if (D.open()) {
        try {
            SetUpPostgresSession(D);
        } catch (const EStorageError &) {
            D.close();
        }
    }
}

QSqlQuery &TDBStorage::Prepared(const QString &Sql)
{
    auto It = FStatements.find(Sql);
    if (It == FStatements.end()) {
        QSqlQuery Query(Db());
        Query.setForwardOnly(true);
        if (!Query.prepare(Sql))
            throw EStorageError(QStringLiteral("%1 (%2)").arg(Query.lastError().text(), Sql));
        It = FStatements.emplace(Sql, std::move(Query)).first;
    }
    return It->second;
}

void TDBStorage::Exec(QSqlQuery &Query)
{
    if (Query.exec())
        return;
    // SQLite's own words for a full disk ("database or disk is full") do not say which disk.
    constexpr int SqliteFull = 13;
    if (Query.lastError().nativeErrorCode().toInt() == SqliteFull)
        throw EStorageError(DiskFullText(FFolder));
    throw EStorageError(Query.lastError().text());
}

void TDBStorage::ExecWrite(const QString &Sql, const QVariantList &Values)
{
    QSqlQuery &Query = Prepared(Sql);
    Bind(Query, Values);
    Exec(Query);
    Query.finish();
}

QVariant TDBStorage::NewRecordId(const QString &Table)
{
    // The usual case: the table's own next number, as long as it stays addressable.
    QSqlQuery &Next =
        Prepared(QStringLiteral("SELECT max(COALESCE((SELECT seq FROM sqlite_sequence WHERE name = '%1'), 0), "
                                "COALESCE((SELECT max(id) FROM %1), 0))")
                     .arg(Table));
    Exec(Next);
    const qint64 Last = Next.next() ? Next.value(0).toLongLong() : 0;
    Next.finish();
    if (Last < MaxId)
        return QVariant(QMetaType::fromType<int>());
    // One record at the top of the range must not block every later one: the lowest number no
    // record uses, nor any play of the history (a play must never pass to another record).
    QString Taken = QStringLiteral("EXISTS (SELECT 1 FROM %1 WHERE id = c)").arg(Table);
    QString Candidates = QStringLiteral("SELECT 1 AS c UNION SELECT id + 1 FROM %1").arg(Table);
    const auto Plays = [&](const QString &PlayTable, const QString &Column) {
        Taken += QStringLiteral(" OR EXISTS (SELECT 1 FROM %1 WHERE %2 = c)").arg(PlayTable, Column);
        Candidates += QStringLiteral(" UNION SELECT %2 + 1 FROM %1").arg(PlayTable, Column);
    };
    if (Table == u"songs")
        Plays(QStringLiteral("song_plays"), QStringLiteral("song_id"));
    else if (Table == u"artists")
        Plays(QStringLiteral("artist_plays"), QStringLiteral("artist_id"));
    QSqlQuery &Free = Prepared(QStringLiteral("SELECT c FROM (%1) WHERE c <= %2 AND NOT (%3) ORDER BY c LIMIT 1")
                                   .arg(Candidates)
                                   .arg(MaxId)
                                   .arg(Taken));
    Exec(Free);
    const QVariant Id = Free.next() ? Free.value(0) : QVariant();
    Free.finish();
    if (Id.isNull())
        throw EStorageError(QStringLiteral("Wyczerpany zakres identyfikatorów (największy to %1).").arg(MaxId));
    return QVariant(Id.toInt());
}

int TDBStorage::Upsert(const QString &Table, const QString &Sql, int Id, const QVariantList &Values)
{
    const bool Postgres = FDriver == TStorageDriver::PostgreSQL;
    const QString Sequence = Table + QStringLiteral("_id_seq");
    if (Postgres && Id < 0) {
        // The sequence is always past every id stored, so a new id is never one in use or one
        // that was deleted.
        QSqlQuery &Next = Prepared(QStringLiteral("SELECT nextval('%1')").arg(Sequence));
        Exec(Next);
        const qint64 NewId = Next.next() ? Next.value(0).toLongLong() : -1;
        Next.finish();
        if (NewId < 0 || NewId > MaxId)
            throw EStorageError(QStringLiteral("Wyczerpany zakres identyfikatorów (największy to %1).").arg(MaxId));
        ExecWrite(Sql, QVariantList{NewId} + Values);
        return int(NewId);
    }
    if (Postgres) {
        ExecWrite(Sql, QVariantList{Id} + Values);
        // A record stored under an id of the caller's choice moves the sequence past it, as
        // AUTOINCREMENT does.
        ExecWrite(QStringLiteral("SELECT setval('%1', GREATEST(?, (SELECT CASE WHEN is_called THEN last_value "
                                 "ELSE 0 END FROM %1)))")
                      .arg(Sequence),
                  {Id});
        return Id;
    }
    const QVariant GivenId = Id >= 0 ? QVariant(Id) : NewRecordId(Table);
    QSqlQuery &Query = Prepared(Sql);
    Bind(Query, QVariantList{GivenId} + Values);
    Exec(Query);
    const qint64 NewId = !GivenId.isNull() ? GivenId.toLongLong() : Query.lastInsertId().toLongLong();
    Query.finish();
    // Ids travel as 32-bit numbers; a record the program could not address must not exist.
    // Throwing rolls the caller's transaction back.
    if (NewId < 0 || NewId > MaxId)
        throw EStorageError(QStringLiteral("Wyczerpany zakres identyfikatorów (największy to %1).").arg(MaxId));
    return int(NewId);
}

void TDBStorage::AppendRecordJson(TRecordKind Kind, const QSqlQuery &Query, QByteArray &Out) const
{
    const qint64 Id = Query.value(0).toLongLong();
    if (Kind == TRecordKind::Songs) {
        // The stored text is already compact ASCII JSON; splicing the id in front of its members
        // saves parsing and re-writing every song of a page.
        const QByteArray Stored = Query.value(1).toByteArray();
        Out.append("{\"id\":").append(QByteArray::number(Id));
        if (Stored.size() > 2)
            Out.append(',').append(Stored.constData() + 1, Stored.size() - 1);
        else
            Out.append('}');
        return;
    }
    // Members in name order, as a JSON object writes them; absent (NULL) columns are left out.
    struct TMember
    {
        const char *Name;
        int Column; // 0: the id
    };
    static constexpr TMember ArtistMembers[] = {{"alias1", 2}, {"alias2", 3}, {"freqGroup", 4}, {"id", 0}, {"name", 1}};
    static constexpr TMember AlbumMembers[] = {{"artistId", 2}, {"id", 0}, {"title", 1}, {"year", 3}};
    static constexpr TMember LabelMembers[] = {{"id", 0}, {"value", 1}};
    const auto Write = [&](const auto &Members) {
        char Separator = '{';
        for (const TMember &Member : Members) {
            const QVariant Value = Member.Column == 0 ? QVariant(Id) : Query.value(Member.Column);
            if (Value.isNull())
                continue;
            Out.append(Separator).append('"').append(Member.Name, qsizetype(std::strlen(Member.Name))).append("\":", 2);
            Separator = ',';
            if (Member.Column == 0)
                Out.append(QByteArray::number(Id));
            else if (Value.typeId() == QMetaType::QString)
                AppendJsonString(Out, Value.toString());
            else
                Out.append(QByteArray::number(Value.toInt()));
        }
        Out.append('}');
    };
    if (Kind == TRecordKind::Artists)
        Write(ArtistMembers);
    else if (Kind == TRecordKind::Albums)
        Write(AlbumMembers);
    else
        Write(LabelMembers);
}

TPage TDBStorage::Page(TRecordKind Kind, qint64 PrevId, int Limit, qsizetype HeadRoom)
{
    QSqlQuery &Query = Prepared(PageSql(Kind, FDriver));
    // One row more than the page tells whether this page is the last, so a library of an exact
    // multiple of the page size needs no empty page at the end.
    Bind(Query, {PrevId, MaxId, Limit + 1});
    Exec(Query);
    TPage Result;
    Result.Content.reserve(HeadRoom + (Kind == TRecordKind::Songs ? Limit * 700 : Limit * 60));
    Result.Content.fill(' ', HeadRoom);
    Result.Content.append('[');
    int Count = 0;
    while (Query.next()) {
        if (Count == Limit) {
            Result.Eof = false;
            break;
        }
        if (Count > 0)
            Result.Content.append(',');
        AppendRecordJson(Kind, Query, Result.Content);
        Result.LastId = Query.value(0).toLongLong();
        ++Count;
    }
    Query.finish();
    Result.Content.append(']');
    return Result;
}

namespace {

QString TableOf(TRecordKind Kind)
{
    switch (Kind) {
    case TRecordKind::Artists: return QStringLiteral("artists");
    case TRecordKind::Albums: return QStringLiteral("albums");
    case TRecordKind::Labels: return QStringLiteral("labels");
    case TRecordKind::Songs: break;
    }
    return QStringLiteral("songs");
}

// The kind's number in deleted_records; -1 there marks a cleared library.
int KindNumber(TRecordKind Kind)
{
    return int(Kind);
}

constexpr int ClearedMark = -1;

QString ConflictText(TRecordKind Kind, bool Deleted)
{
    switch (Kind) {
    case TRecordKind::Artists:
        return Deleted ? QStringLiteral("Wykonawca został usunięty przez innego użytkownika")
                       : QStringLiteral("Wykonawca został zmieniony przez innego użytkownika");
    case TRecordKind::Albums:
        return Deleted ? QStringLiteral("Album został usunięty przez innego użytkownika")
                       : QStringLiteral("Album został zmieniony przez innego użytkownika");
    case TRecordKind::Labels:
        return Deleted ? QStringLiteral("Wytwórnia została usunięta przez innego użytkownika")
                       : QStringLiteral("Wytwórnia została zmieniona przez innego użytkownika");
    case TRecordKind::Songs: break;
    }
    return Deleted ? QStringLiteral("Utwór został usunięty przez innego użytkownika")
                   : QStringLiteral("Utwór został zmieniony przez innego użytkownika");
}

} // namespace

qint64 TDBStorage::NextVersion()
{
    // The row stays locked until the commit, so writers take versions in the order they commit
    // and a reader of the changes never skips one that commits late.
    ExecWrite(QStringLiteral("UPDATE library_version SET version = version + 1"), {});
    QSqlQuery &Query = Prepared(QStringLiteral("SELECT version FROM library_version"));
    Exec(Query);
    FLastVersion = Query.next() ? Query.value(0).toLongLong() : 0;
    Query.finish();
    return FLastVersion;
}

qint64 TDBStorage::LibraryVersion()
{
    QSqlQuery &Query = Prepared(QStringLiteral("SELECT version FROM library_version"));
    Exec(Query);
    const qint64 Version = Query.next() ? Query.value(0).toLongLong() : 0;
    Query.finish();
    return Version;
}

void TDBStorage::CheckVersion(TRecordKind Kind, int Id, std::optional<qint64> Expected)
{
    if (!Expected || Id < 0)
        return;
    QSqlQuery &Query = Prepared(QStringLiteral("SELECT version FROM %1 WHERE id = ?").arg(TableOf(Kind)));
    Bind(Query, {Id});
    Exec(Query);
    const std::optional<qint64> Stored =
        Query.next() ? std::optional<qint64>(Query.value(0).toLongLong()) : std::nullopt;
    Query.finish();
    if (!Stored || *Stored != *Expected)
        throw EVersionConflict(ConflictText(Kind, !Stored));
}

void TDBStorage::LogDeleted(TRecordKind Kind, const QString &Where, const QVariantList &Values)
{
    ExecWrite(QStringLiteral("INSERT INTO deleted_records (kind, record_id, version) SELECT %1, id, ? FROM %2 WHERE %3")
                  .arg(KindNumber(Kind))
                  .arg(TableOf(Kind), Where),
              QVariantList{FLastVersion} + Values);
}

QList<int> TDBStorage::UpdateSongs(const QList<TSongRecord> &Songs)
{
    static const QString Sql = QStringLiteral(
        "INSERT INTO songs (id, artist_id, album_id, json, version) VALUES (?, ?, ?, ?, ?) ON CONFLICT (id) DO "
        "UPDATE SET artist_id = excluded.artist_id, album_id = excluded.album_id, json = excluded.json, "
        "version = excluded.version");
    TScopedTransaction Transaction(Db());
    const qint64 Version = NextVersion();
    QList<int> Ids;
    Ids.reserve(Songs.size());
    for (const TSongRecord &Song : Songs) {
        CheckVersion(TRecordKind::Songs, Song.Id, Song.Version);
        Ids.append(Upsert(
            QStringLiteral("songs"), Sql, Song.Id,
            {Song.ArtistId, Song.AlbumId,
             // PostgreSQL keeps text as text; the stored JSON is ASCII.
             FDriver == TStorageDriver::PostgreSQL ? QVariant(QString::fromLatin1(Song.Json)) : QVariant(Song.Json),
             Version}));
    }
    Transaction.Commit();
    return Ids;
}

void TDBStorage::DeleteSong(int Id)
{
    TScopedTransaction Transaction(Db());
    NextVersion();
    LogDeleted(TRecordKind::Songs, QStringLiteral("id = ?"), {Id});
    ExecWrite(QStringLiteral("DELETE FROM songs WHERE id = ?"), {Id});
    Transaction.Commit();
}

int TDBStorage::UpdateArtist(const TArtistRecord &Artist)
{
    return UpdateArtists({Artist}).constFirst();
}

QList<int> TDBStorage::UpdateArtists(const QList<TArtistRecord> &Artists)
{
    static const QString Sql =
        QStringLiteral("INSERT INTO artists (id, name, alias1, alias2, freq_group, version) VALUES (?, ?, ?, ?, ?, ?) "
                       "ON CONFLICT (id) DO UPDATE SET name = excluded.name, alias1 = excluded.alias1, "
                       "alias2 = excluded.alias2, freq_group = excluded.freq_group, version = excluded.version");
    TScopedTransaction Transaction(Db());
    const qint64 Version = NextVersion();
    QList<int> Ids;
    Ids.reserve(Artists.size());
    for (const TArtistRecord &Artist : Artists) {
        CheckVersion(TRecordKind::Artists, Artist.Id, Artist.Version);
        Ids.append(Upsert(QStringLiteral("artists"), Sql, Artist.Id,
                          {Nullable(Artist.Name), Nullable(Artist.Alias1), Nullable(Artist.Alias2),
                           Nullable(Artist.FreqGroup), Version}));
    }
    Transaction.Commit();
    return Ids;
}

void TDBStorage::DeleteArtist(int Id)
{
    TScopedTransaction Transaction(Db());
    const qint64 Version = NextVersion();
    LogDeleted(TRecordKind::Songs, QStringLiteral("artist_id = ?"), {Id});
    LogDeleted(TRecordKind::Albums, QStringLiteral("artist_id = ?"), {Id});
    LogDeleted(TRecordKind::Artists, QStringLiteral("id = ?"), {Id});
    ExecWrite(QStringLiteral("DELETE FROM songs WHERE artist_id = ?"), {Id});
    ExecWrite(QStringLiteral("DELETE FROM albums WHERE artist_id = ?"), {Id});
    ExecWrite(QStringLiteral("DELETE FROM artists WHERE id = ?"), {Id});
    // Artists whose alias was the deleted one changed too.
    ExecWrite(QStringLiteral("UPDATE artists SET alias1 = NULL, version = ? WHERE alias1 = ?"), {Version, Id});
    ExecWrite(QStringLiteral("UPDATE artists SET alias2 = NULL, version = ? WHERE alias2 = ?"), {Version, Id});
    Transaction.Commit();
}

int TDBStorage::UpdateAlbum(const TAlbumRecord &Album)
{
    return UpdateAlbums({Album}).constFirst();
}

QList<int> TDBStorage::UpdateAlbums(const QList<TAlbumRecord> &Albums)
{
    static const QString Sql = QStringLiteral(
        "INSERT INTO albums (id, title, artist_id, year, version) VALUES (?, ?, ?, ?, ?) "
        "ON CONFLICT (id) DO UPDATE SET title = excluded.title, year = excluded.year, version = excluded.version");
    TScopedTransaction Transaction(Db());
    const qint64 Version = NextVersion();
    QList<int> Ids;
    Ids.reserve(Albums.size());
    for (const TAlbumRecord &Album : Albums) {
        CheckVersion(TRecordKind::Albums, Album.Id, Album.Version);
        Ids.append(Upsert(QStringLiteral("albums"), Sql, Album.Id,
                          {Nullable(Album.Title), Nullable(Album.ArtistId), Nullable(Album.Year), Version}));
    }
    Transaction.Commit();
    return Ids;
}

void TDBStorage::DeleteAlbum(int Id)
{
    TScopedTransaction Transaction(Db());
    NextVersion();
    LogDeleted(TRecordKind::Albums, QStringLiteral("id = ?"), {Id});
    ExecWrite(QStringLiteral("DELETE FROM albums WHERE id = ?"), {Id});
    Transaction.Commit();
}

int TDBStorage::UpdateLabel(const TLabelRecord &Label)
{
    TScopedTransaction Transaction(Db());
    const qint64 Version = NextVersion();
    CheckVersion(TRecordKind::Labels, Label.Id, Label.Version);
    const int Id = Upsert(QStringLiteral("labels"),
                          QStringLiteral("INSERT INTO labels (id, value, version) VALUES (?, ?, ?) "
                                         "ON CONFLICT (id) DO UPDATE SET value = excluded.value, "
                                         "version = excluded.version"),
                          Label.Id, {Nullable(Label.Value), Version});
    Transaction.Commit();
    return Id;
}

void TDBStorage::DeleteLabel(int Id)
{
    TScopedTransaction Transaction(Db());
    NextVersion();
    LogDeleted(TRecordKind::Labels, QStringLiteral("id = ?"), {Id});
    ExecWrite(QStringLiteral("DELETE FROM labels WHERE id = ?"), {Id});
    Transaction.Commit();
}

void TDBStorage::ClearAll()
{
    TScopedTransaction Transaction(Db());
    const qint64 Version = NextVersion();
    // One mark instead of a row per record: a reader of the changes starts again from nothing.
    ExecWrite(QStringLiteral("INSERT INTO deleted_records (kind, record_id, version) VALUES (?, -1, ?)"),
              {ClearedMark, Version});
    for (const QString &Table :
         {QStringLiteral("songs"), QStringLiteral("albums"), QStringLiteral("artists"), QStringLiteral("labels")})
        ExecWrite(QStringLiteral("DELETE FROM %1").arg(Table), {});
    Transaction.Commit();
}

TChanges TDBStorage::Changes(qint64 Since)
{
    TChanges Result;
    // One snapshot: the version answered covers exactly the records answered.
    TScopedTransaction Snapshot(Db());
    Result.Version = LibraryVersion();
    for (const TRecordKind Kind :
         {TRecordKind::Artists, TRecordKind::Albums, TRecordKind::Labels, TRecordKind::Songs}) {
        QString Sql = PageSql(Kind, FDriver);
        // The page's columns and the version after them, every record changed after Since.
        Sql.replace(QStringLiteral(" FROM "), QStringLiteral(", version FROM "));
        Sql = Sql.left(Sql.indexOf(QStringLiteral(" WHERE "))) + QStringLiteral(" WHERE version > ? ORDER BY id");
        QSqlQuery &Query = Prepared(Sql);
        Bind(Query, {Since});
        Exec(Query);
        QByteArray &Out = Result.Records[Kind];
        Out = "[";
        const int VersionColumn = Query.record().count() - 1;
        while (Query.next()) {
            if (Out.size() > 1)
                Out.append(',');
            AppendRecordJson(Kind, Query, Out);
            Out.chop(1);
            Out.append(Out.endsWith('{') ? "" : ",").append("\"version\":");
            Out.append(QByteArray::number(Query.value(VersionColumn).toLongLong())).append('}');
        }
        Query.finish();
        Out.append(']');
    }
    QSqlQuery &Deleted = Prepared(
        QStringLiteral("SELECT kind, record_id FROM deleted_records WHERE version > ? ORDER BY version, record_id"));
    Bind(Deleted, {Since});
    Exec(Deleted);
    while (Deleted.next()) {
        const int Kind = Deleted.value(0).toInt();
        if (Kind == ClearedMark) {
            // What was deleted before the library was emptied no longer matters.
            Result.Cleared = true;
            Result.Deleted.clear();
            continue;
        }
        Result.Deleted[TRecordKind(Kind)].append(Deleted.value(1).toInt());
    }
    Deleted.finish();
    return Result;
}

void TDBStorage::AddPlays(TPlayKind Kind, const QList<TPlay> &Plays)
{
    const QString Sql = QStringLiteral("INSERT INTO %1 (station_id, %2, play_time) VALUES (?, ?, ?)")
                            .arg(PlayTable(Kind), PlayIdColumn(Kind));
    TScopedTransaction Transaction(Db());
    for (const TPlay &Play : Plays)
        ExecWrite(Sql, {FStation, Play.Id, Play.Time});
    Transaction.Commit();
}

int TDBStorage::AddMissingPlays(TPlayKind Kind, const QList<TPlay> &Plays)
{
    // Well inside one minute, so plays of neighbouring minutes never count.
    constexpr double Margin = 20.0 / SecondsPerDay;
    std::map<std::pair<int, qint64>, QList<double>> Slots;
    for (const TPlay &Play : Plays)
        Slots[{Play.Id, qint64(std::llround(Play.Time * MinutesPerDay))}].append(Play.Time);
    const QString Sql = QStringLiteral("INSERT INTO %1 (station_id, %2, play_time) VALUES (?, ?, ?)")
                            .arg(PlayTable(Kind), PlayIdColumn(Kind));
    int Added = 0;
    for (const auto &[Slot, Times] : Slots) {
        const double Moment = Times.constFirst();
        const int Held = PlayStats(Kind, Slot.first, Moment - Margin, Moment + Margin).Count;
        for (qsizetype I = Held; I < Times.size(); ++I) {
            ExecWrite(Sql, {FStation, Slot.first, Times.at(I)});
            ++Added;
        }
    }
    return Added;
}

std::pair<int, int> TDBStorage::AddDayPlays(const QList<TPlay> &Songs, const QList<TPlay> &Artists)
{
    TScopedTransaction Transaction(Db());
    const std::pair<int, int> Added{AddMissingPlays(TPlayKind::Songs, Songs),
                                    AddMissingPlays(TPlayKind::Artists, Artists)};
    Transaction.Commit();
    return Added;
}

std::pair<int, int> TDBStorage::ReplacePlays(double From, double To, const QList<TPlay> &Songs,
                                             const QList<TPlay> &Artists)
{
    TScopedTransaction Transaction(Db());
    std::pair<int, int> Removed;
    for (const TPlayKind Kind : {TPlayKind::Songs, TPlayKind::Artists}) {
        (Kind == TPlayKind::Songs ? Removed.first : Removed.second) = PlayedStatsCount(Kind, From, To);
        // Another station's plays of the same hours are that station's air, not this day's.
        ExecWrite(
            QStringLiteral("DELETE FROM %1 WHERE station_id = ? AND play_time BETWEEN ? AND ?").arg(PlayTable(Kind)),
            {FStation, From, To});
        const QString Sql = QStringLiteral("INSERT INTO %1 (station_id, %2, play_time) VALUES (?, ?, ?)")
                                .arg(PlayTable(Kind), PlayIdColumn(Kind));
        for (const TPlay &Play : Kind == TPlayKind::Songs ? Songs : Artists)
            ExecWrite(Sql, {FStation, Play.Id, Play.Time});
    }
    Transaction.Commit();
    return Removed;
}

int TDBStorage::PlayedStatsCount(TPlayKind Kind, double From, double To)
{
    QSqlQuery &Query =
        Prepared(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE station_id = ? AND play_time BETWEEN ? AND ?")
                     .arg(PlayTable(Kind)));
    Query.addBindValue(FStation);
    Query.addBindValue(From);
    Query.addBindValue(To);
    Exec(Query);
    const int Count = Query.next() ? Query.value(0).toInt() : 0;
    Query.finish();
    return Count;
}

QList<double> TDBStorage::PlayTimes(TPlayKind Kind, int Id, std::optional<double> From, std::optional<double> To)
{
    QSqlQuery &Query = Prepared(
        QStringLiteral("SELECT play_time FROM %1 WHERE station_id = ? AND %2 = ? AND play_time BETWEEN ? AND ? "
                       "ORDER BY play_time")
            .arg(PlayTable(Kind), PlayIdColumn(Kind)));
    Bind(Query, Window(FStation, Id, From, To));
    Exec(Query);
    QList<double> Times;
    while (Query.next())
        Times.append(Query.value(0).toDouble());
    Query.finish();
    return Times;
}

QList<QList<double>> TDBStorage::PlayTimes(TPlayKind Kind, const QList<int> &Ids, std::optional<double> From,
                                           std::optional<double> To)
{
    QList<QList<double>> Result;
    Result.reserve(Ids.size());
    TScopedTransaction Snapshot(Db());
    if (Ids.size() <= ManyIdsThreshold) {
        for (const int Id : Ids)
            Result.append(PlayTimes(Kind, Id, From, To));
        return Result;
    }
    QSqlQuery &Query =
        Prepared(QStringLiteral("SELECT %2, play_time FROM %1 WHERE station_id = ? AND play_time BETWEEN ? AND ? "
                                "ORDER BY play_time")
                     .arg(PlayTable(Kind), PlayIdColumn(Kind)));
    Bind(Query, Window(FStation, From, To));
    Exec(Query);
    QHash<int, QList<double>> Found;
    while (Query.next())
        Found[Query.value(0).toInt()].append(Query.value(1).toDouble());
    Query.finish();
    for (const int Id : Ids)
        Result.append(Found.value(Id));
    return Result;
}

TPlayStats TDBStorage::PlayStats(TPlayKind Kind, int Id, std::optional<double> From, std::optional<double> To)
{
    QSqlQuery &Query =
        Prepared(QStringLiteral("SELECT COUNT(*), MAX(play_time) FROM %1 WHERE station_id = ? AND %2 = ? "
                                "AND play_time BETWEEN ? AND ?")
                     .arg(PlayTable(Kind), PlayIdColumn(Kind)));
    Bind(Query, Window(FStation, Id, From, To));
    Exec(Query);
    TPlayStats Stats;
    Stats.Id = Id;
    if (Query.next()) {
        Stats.Count = Query.value(0).toInt();
        Stats.Newest = Query.value(1).toDouble();
    }
    Query.finish();
    return Stats;
}

QList<TPlayStats> TDBStorage::PlayStats(TPlayKind Kind, const QList<int> &Ids, std::optional<double> From,
                                        std::optional<double> To)
{
    QList<TPlayStats> Result;
    Result.reserve(Ids.size());
    // Reading under one transaction gives every id the same snapshot and spares SQLite a lock per query.
    TScopedTransaction Snapshot(Db());
    if (Ids.size() <= ManyIdsThreshold) {
        for (const int Id : Ids)
            Result.append(PlayStats(Kind, Id, From, To));
        return Result;
    }
    // For a large part of the library one pass over the window beats an index lookup per id.
    QHash<int, TPlayStats> Found;
    for (const TPlayStats &Stats : PlayedStats(Kind, From, To))
        Found.insert(Stats.Id, Stats);
    for (const int Id : Ids)
        Result.append(Found.value(Id, TPlayStats{Id, 0, 0}));
    return Result;
}

QList<TPlayStats> TDBStorage::PlayedStats(TPlayKind Kind, std::optional<double> From, std::optional<double> To)
{
    QSqlQuery &Query = Prepared(
        QStringLiteral("SELECT %2, COUNT(*), MAX(play_time) FROM %1 WHERE station_id = ? AND play_time BETWEEN ? AND ? "
                       "GROUP BY %2 ORDER BY %2")
            .arg(PlayTable(Kind), PlayIdColumn(Kind)));
    Bind(Query, Window(FStation, From, To));
    Exec(Query);
    QList<TPlayStats> Result;
    while (Query.next())
        Result.append({Query.value(0).toInt(), Query.value(1).toInt(), Query.value(2).toDouble()});
    Query.finish();
    return Result;
}

void TDBStorage::ClearHistory()
{
    TScopedTransaction Transaction(Db());
    ExecWrite(QStringLiteral("DELETE FROM song_plays WHERE station_id = ?"), {FStation});
    ExecWrite(QStringLiteral("DELETE FROM artist_plays WHERE station_id = ?"), {FStation});
    Transaction.Commit();
}

std::optional<int> TDBStorage::StationId(const QString &Name)
{
    QSqlQuery &Query = Prepared(QStringLiteral("SELECT id FROM stations WHERE name = ?"));
    Bind(Query, {Name});
    Exec(Query);
    std::optional<int> Id;
    if (Query.next())
        Id = Query.value(0).toInt();
    Query.finish();
    return Id;
}

int TDBStorage::AddStation(const QString &Name)
{
    if (Name.trimmed().isEmpty() || Name.trimmed() != Name)
        throw EStorageError(QStringLiteral("Nieprawidłowa nazwa stacji \"%1\".").arg(Name));
    if (const std::optional<int> Existing = StationId(Name))
        return *Existing;
    TScopedTransaction Transaction(Db());
    const int Id = Upsert(QStringLiteral("stations"),
                          QStringLiteral("INSERT INTO stations (id, name) VALUES (?, ?) "
                                         "ON CONFLICT (id) DO UPDATE SET name = excluded.name"),
                          -1, {Name});
    Transaction.Commit();
    return Id;
}

QStringList TDBStorage::StationNames()
{
    QSqlQuery &Query = Prepared(QStringLiteral("SELECT name FROM stations ORDER BY id"));
    Exec(Query);
    QStringList Names;
    while (Query.next())
        Names.append(Query.value(0).toString());
    Query.finish();
    return Names;
}
