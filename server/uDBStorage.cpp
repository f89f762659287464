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

QVariantList Window(int Id, std::optional<double> From, std::optional<double> To)
{
    return {Id, From.value_or(std::numeric_limits<double>::lowest()), To.value_or(std::numeric_limits<double>::max())};
}

QString PageSql(TRecordKind Kind)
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
    return QStringLiteral("SELECT id, CAST(json AS BLOB) FROM songs WHERE id > ? AND id <= ? ORDER BY id LIMIT ?");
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

int TDBStorage::Upsert(const QString &Sql, int Id, const QVariantList &Values)
{
    // Every caller's statement starts "INSERT INTO <table> (".
    const QVariant GivenId = Id >= 0 ? QVariant(Id) : NewRecordId(Sql.section(u' ', 2, 2));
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
    QSqlQuery &Query = Prepared(PageSql(Kind));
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

QList<int> TDBStorage::UpdateSongs(const QList<TSongRecord> &Songs)
{
    static const QString Sql = QStringLiteral(
        "INSERT INTO songs (id, artist_id, album_id, json) VALUES (?, ?, ?, ?) ON CONFLICT (id) DO UPDATE SET "
        "artist_id = excluded.artist_id, album_id = excluded.album_id, json = excluded.json");
    TScopedTransaction Transaction(Db());
    QList<int> Ids;
    Ids.reserve(Songs.size());
    for (const TSongRecord &Song : Songs)
        Ids.append(Upsert(Sql, Song.Id, {Song.ArtistId, Song.AlbumId, Song.Json}));
    Transaction.Commit();
    return Ids;
}

void TDBStorage::DeleteSong(int Id)
{
    TScopedTransaction Transaction(Db());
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
        QStringLiteral("INSERT INTO artists (id, name, alias1, alias2, freq_group) VALUES (?, ?, ?, ?, ?) "
                       "ON CONFLICT (id) DO UPDATE SET name = excluded.name, alias1 = excluded.alias1, "
                       "alias2 = excluded.alias2, freq_group = excluded.freq_group");
    TScopedTransaction Transaction(Db());
    QList<int> Ids;
    Ids.reserve(Artists.size());
    for (const TArtistRecord &Artist : Artists)
        Ids.append(Upsert(
            Sql, Artist.Id,
            {Nullable(Artist.Name), Nullable(Artist.Alias1), Nullable(Artist.Alias2), Nullable(Artist.FreqGroup)}));
    Transaction.Commit();
    return Ids;
}

void TDBStorage::DeleteArtist(int Id)
{
    TScopedTransaction Transaction(Db());
    ExecWrite(QStringLiteral("DELETE FROM songs WHERE artist_id = ?"), {Id});
    ExecWrite(QStringLiteral("DELETE FROM albums WHERE artist_id = ?"), {Id});
    ExecWrite(QStringLiteral("DELETE FROM artists WHERE id = ?"), {Id});
    ExecWrite(QStringLiteral("UPDATE artists SET alias1 = NULL WHERE alias1 = ?"), {Id});
    ExecWrite(QStringLiteral("UPDATE artists SET alias2 = NULL WHERE alias2 = ?"), {Id});
    Transaction.Commit();
}

int TDBStorage::UpdateAlbum(const TAlbumRecord &Album)
{
    return UpdateAlbums({Album}).constFirst();
}

QList<int> TDBStorage::UpdateAlbums(const QList<TAlbumRecord> &Albums)
{
    static const QString Sql =
        QStringLiteral("INSERT INTO albums (id, title, artist_id, year) VALUES (?, ?, ?, ?) "
                       "ON CONFLICT (id) DO UPDATE SET title = excluded.title, year = excluded.year");
    TScopedTransaction Transaction(Db());
    QList<int> Ids;
    Ids.reserve(Albums.size());
    for (const TAlbumRecord &Album : Albums)
        Ids.append(Upsert(Sql, Album.Id, {Nullable(Album.Title), Nullable(Album.ArtistId), Nullable(Album.Year)}));
    Transaction.Commit();
    return Ids;
}

void TDBStorage::DeleteAlbum(int Id)
{
    TScopedTransaction Transaction(Db());
    ExecWrite(QStringLiteral("DELETE FROM albums WHERE id = ?"), {Id});
    Transaction.Commit();
}

int TDBStorage::UpdateLabel(const TLabelRecord &Label)
{
    TScopedTransaction Transaction(Db());
    const int Id = Upsert(QStringLiteral("INSERT INTO labels (id, value) VALUES (?, ?) "
                                         "ON CONFLICT (id) DO UPDATE SET value = excluded.value"),
                          Label.Id, {Nullable(Label.Value)});
    Transaction.Commit();
    return Id;
}

void TDBStorage::DeleteLabel(int Id)
{
    TScopedTransaction Transaction(Db());
    ExecWrite(QStringLiteral("DELETE FROM labels WHERE id = ?"), {Id});
    Transaction.Commit();
}

void TDBStorage::ClearAll()
{
    TScopedTransaction Transaction(Db());
    for (const QString &Table :
         {QStringLiteral("songs"), QStringLiteral("albums"), QStringLiteral("artists"), QStringLiteral("labels")})
        ExecWrite(QStringLiteral("DELETE FROM %1").arg(Table), {});
    Transaction.Commit();
}

void TDBStorage::AddPlays(TPlayKind Kind, const QList<TPlay> &Plays)
{
    const QString Sql =
        QStringLiteral("INSERT INTO %1 (%2, play_time) VALUES (?, ?)").arg(PlayTable(Kind), PlayIdColumn(Kind));
    TScopedTransaction Transaction(Db());
    for (const TPlay &Play : Plays)
        ExecWrite(Sql, {Play.Id, Play.Time});
    Transaction.Commit();
}

int TDBStorage::AddMissingPlays(TPlayKind Kind, const QList<TPlay> &Plays)
{
    // Well inside one minute, so plays of neighbouring minutes never count.
    constexpr double Margin = 20.0 / SecondsPerDay;
    std::map<std::pair<int, qint64>, QList<double>> Slots;
    for (const TPlay &Play : Plays)
        Slots[{Play.Id, qint64(std::llround(Play.Time * MinutesPerDay))}].append(Play.Time);
    const QString Sql =
        QStringLiteral("INSERT INTO %1 (%2, play_time) VALUES (?, ?)").arg(PlayTable(Kind), PlayIdColumn(Kind));
    int Added = 0;
    for (const auto &[Slot, Times] : Slots) {
        const double Moment = Times.constFirst();
        const int Held = PlayStats(Kind, Slot.first, Moment - Margin, Moment + Margin).Count;
        for (qsizetype I = Held; I < Times.size(); ++I) {
            ExecWrite(Sql, {Slot.first, Times.at(I)});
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

QList<double> TDBStorage::PlayTimes(TPlayKind Kind, int Id, std::optional<double> From, std::optional<double> To)
{
    QSqlQuery &Query = Prepared(QStringLiteral("SELECT play_time FROM %1 WHERE %2 = ? AND play_time BETWEEN ? AND ? "
                                               "ORDER BY play_time")
                                    .arg(PlayTable(Kind), PlayIdColumn(Kind)));
    Bind(Query, Window(Id, From, To));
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
    QSqlQuery &Query = Prepared(QStringLiteral("SELECT %2, play_time FROM %1 WHERE play_time BETWEEN ? AND ? "
                                               "ORDER BY play_time")
                                    .arg(PlayTable(Kind), PlayIdColumn(Kind)));
    Bind(Query, Window(0, From, To).mid(1));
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
    QSqlQuery &Query = Prepared(QStringLiteral("SELECT COUNT(*), MAX(play_time) FROM %1 WHERE %2 = ? AND "
                                               "play_time BETWEEN ? AND ?")
                                    .arg(PlayTable(Kind), PlayIdColumn(Kind)));
    Bind(Query, Window(Id, From, To));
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
    QSqlQuery &Query =
        Prepared(QStringLiteral("SELECT %2, COUNT(*), MAX(play_time) FROM %1 WHERE play_time BETWEEN ? AND ? "
                                "GROUP BY %2 ORDER BY %2")
                     .arg(PlayTable(Kind), PlayIdColumn(Kind)));
    Bind(Query, Window(0, From, To).mid(1));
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
    ExecWrite(QStringLiteral("DELETE FROM song_plays"), {});
    ExecWrite(QStringLiteral("DELETE FROM artist_plays"), {});
    Transaction.Commit();
}
