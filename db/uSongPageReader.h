#pragma once

#include "db/uDBAlbumList.h"
#include "db/uDBArtistList.h"
#include "db/uDBSong.h"

#include <QByteArrayView>
#include <QHash>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

// A page of songs as the "getNextSongs" reply carries it.
struct TSongPage
{
    std::vector<std::unique_ptr<TDBSong>> Songs; // records with an id of 0 or more, in order
    int LastId = -1;                             // the id of the page's last record, -1 for none
    bool Eof = true;
};

// Texts that many songs of a library share (a folder, a category, a composer) are kept once per
// load: songs with equal texts share one string instead of holding a copy each, which at a
// national-size library is tens of megabytes and as many allocations fewer.
class TSongTextPool
{
public:
    static constexpr qsizetype MaxTexts = 1 << 16;
    // By the text as the reply writes it (escapes and all).
    const QString *Find(QByteArrayView Raw) const;
    void Add(QByteArrayView Raw, const QString &Text);

private:
    QHash<QByteArray, QString> FTexts;
};

// Reads a "getNextSongs" reply straight into songs. Building a JSON document of a page and then
// the songs from it cost more than everything else of a library load. Every song equals what
// TDBSong::FromJSON makes of its record. Nothing when the reply is not a plain page in the
// form the server writes (an error, an unexpected member, text the reader leaves to the JSON
// parser): the caller then reads it the general way. Pool, when given, is used for the texts
// that repeat across songs.
std::optional<TSongPage> ReadSongPage(QByteArrayView Reply, TSongTextPool *Pool = nullptr);

// The frame of a page reply in the form the server writes: the id of its last record (the
// server's "lastId") and whether it is the last page. It lets the next page be asked for while
// this one is still being read; nothing for any other reply.
struct TPageFrame
{
    int LastId = -1;
    bool Eof = true;
};
std::optional<TPageFrame> PeekPageFrame(QByteArrayView Reply);

// A page of artists or albums as "getNextArtists" and "getNextAlbums" carry it, read the same way:
// each record equals what the general reading of its JSON object makes of it.
template <class TRecord>
struct TRecordPage
{
    std::vector<std::unique_ptr<TRecord>> Records; // records with an id of 0 or more, in order
    int LastId = -1;
    bool Eof = true;
};
std::optional<TRecordPage<TDBArtistData>> ReadArtistPage(QByteArrayView Reply);
std::optional<TRecordPage<TDBAlbum>> ReadAlbumPage(QByteArrayView Reply);
