#pragma once

#include "db/uDBAlbumList.h"
#include "db/uDBArtistList.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>

class TDBSongsModule;

// New artists (albums) in one exchange and one server transaction, for a library built from
// scratch, where one round trip and one commit per record would dominate. The module's own lists
// learn them at its next load. The new ids in the order given; empty when the server did not
// take them all.
QList<int> AddArtistRecords(TDBSongsModule &Module, const QList<TDBArtistData> &Artists);
QList<int> AddAlbumRecords(TDBSongsModule &Module, const QList<TDBAlbum> &Albums);
QList<int> AddSongRecords(TDBSongsModule &Module, const QJsonArray &Songs);

// What the server needs to create an album: a year only when one is known.
QJsonObject NewAlbumRecord(const TDBAlbum &Album);
