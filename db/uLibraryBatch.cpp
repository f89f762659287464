/*
 * Adds artists, albums or songs with one request per call: the records travel as a JSON array and
 * ReplyIds reads the new ids from the reply. Ids belong to records by position alone, so a result
 * is either complete or empty.
 */
#include "db/uLibraryBatch.h"

#include "db/uDBSongsModule.h"

#include <QJsonArray>

namespace {

QList<int> ReplyIds(const std::optional<QJsonValue> &Reply, qsizetype Count)
{
    // A missing reply counts as no ids. An empty input also gives an empty list, so callers cannot
    // tell it from a failure by the result.
    const QJsonArray Ids = Reply ? Reply->toObject().value(QStringLiteral("ids")).toArray() : QJsonArray();
    QList<int> Result;
    if (Ids.size() != Count)
        return Result;
    // An element that is not an integer becomes -1, and one such element discards the list: [7,
    // null, 9] gives nothing.
    for (const QJsonValue &Id : Ids)
        Result.append(Id.toInt(-1));
    if (Result.contains(-1))
        Result.clear();
    return Result;
}

} // namespace

QList<int> AddArtistRecords(TDBSongsModule &Module, const QList<TDBArtistData> &Artists)
{
    QJsonArray Params;
    for (const TDBArtistData &Artist : Artists)
        Params.append(Artist.ToJSON(false));
    return ReplyIds(Module.SyncRequest(QStringLiteral("updateArtists"), Params), Artists.size());
}

QList<int> AddAlbumRecords(TDBSongsModule &Module, const QList<TDBAlbum> &Albums)
{
    QJsonArray Params;
    for (const TDBAlbum &Album : Albums)
        Params.append(NewAlbumRecord(Album));
    return ReplyIds(Module.SyncRequest(QStringLiteral("updateAlbums"), Params), Albums.size());
}

QList<int> AddSongRecords(TDBSongsModule &Module, const QJsonArray &Songs)
{
    return ReplyIds(Module.SyncRequest(QStringLiteral("updateSongs"), Songs), Songs.size());
}

QJsonObject NewAlbumRecord(const TDBAlbum &Album)
{
    QJsonObject Object{{QStringLiteral("title"), Album.Title},
                       {QStringLiteral("id"), -1},
                       {QStringLiteral("artistId"), Album.ArtistId}};
    if (Album.Year != -1)
        Object.insert(QStringLiteral("year"), Album.Year);
    return Object;
}
