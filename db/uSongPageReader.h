#pragma once

#include "db/uDBSong.h"

#include <QByteArrayView>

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

// Reads a "getNextSongs" reply straight into songs. Building a JSON document of a page and then
// the songs from it cost more than everything else of a library load. Every song equals what
// TDBSong::FromJSON makes of its record. Nothing when the reply is not a plain page in the
// form the server writes (an error, an unexpected member, text the reader leaves to the JSON
// parser): the caller then reads it the general way.
std::optional<TSongPage> ReadSongPage(QByteArrayView Reply);
