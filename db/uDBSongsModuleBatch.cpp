// Adding many artists or albums at once: a library built from scratch would otherwise wait for
// one server round trip and one commit per record.
#include "db/uDBSongsModule.h"

#include <QJsonArray>

namespace {

// The ids of an "updateArtists"/"updateAlbums" reply, empty unless there is one per record.
QList<int> ReplyIds(const std::optional<QJsonValue> &Reply, qsizetype Count)
{
    const QJsonArray Ids = Reply ? Reply->toObject().value(QStringLiteral("ids")).toArray() : QJsonArray();
    QList<int> Result;
    if (Ids.size() != Count)
        return Result;
    for (const QJsonValue &Id : Ids)
        Result.append(Id.toInt(-1));
    if (Result.contains(-1))
        Result.clear();
    return Result;
}

} // namespace

bool TDBSongsModule::AddArtists(QList<TDBArtistData> &Artists)
{
    if (Artists.isEmpty())
        return true;
    QJsonArray Params;
    for (const TDBArtistData &Artist : Artists)
        Params.append(Artist.ToJSON(false));
    std::lock_guard Guard(FLock);
    const QList<int> Ids = ReplyIds(SyncRequest(QStringLiteral("updateArtists"), Params), Artists.size());
    if (Ids.isEmpty())
        return false;
    for (qsizetype I = 0; I < Artists.size(); ++I) {
        Artists[I].Id = Ids.at(I);
        FArtists.Add(std::make_unique<TDBArtistData>(Artists.at(I)));
    }
    return true;
}

bool TDBSongsModule::AddAlbums(QList<TDBAlbum> &Albums)
{
    if (Albums.isEmpty())
        return true;
    QJsonArray Params;
    for (const TDBAlbum &Album : Albums) {
        QJsonObject Object{{QStringLiteral("title"), Album.Title},
                           {QStringLiteral("id"), -1},
                           {QStringLiteral("artistId"), Album.ArtistId}};
        if (Album.Year != -1)
            Object.insert(QStringLiteral("year"), Album.Year);
        Params.append(Object);
    }
    std::lock_guard Guard(FLock);
    const QList<int> Ids = ReplyIds(SyncRequest(QStringLiteral("updateAlbums"), Params), Albums.size());
    if (Ids.isEmpty())
        return false;
    for (qsizetype I = 0; I < Albums.size(); ++I) {
        Albums[I].Id = Ids.at(I);
        FAlbums.Add(std::make_unique<TDBAlbum>(Albums.at(I)));
    }
    return true;
}
