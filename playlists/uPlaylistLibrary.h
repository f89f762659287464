#pragma once

#include <QJsonArray>
#include <QString>

#include <functional>
#include <memory>

class TDBSong;
class TSongData;

// What day playlists and the play-history tasks need of the song library. The program answers
// with SongsModule (SongsModuleLibrary); tests bring a small library of their own.
// Song objects reached through ChangeSong and ForEachSong are only valid inside the callback,
// which runs under the library lock.
class IPlaylistLibrary
{
public:
    virtual ~IPlaylistLibrary() = default;
    // Fills Data from the library song (also its play time and Duration); false when unknown.
    virtual bool LoadSongData(TSongData &Data, int SongId) = 0;
    virtual int SongArtistId(int SongId) = 0; // -1 when unknown
    // Records the plays of an accepted day in the server's history and returns once the server
    // holds them all (songs and artists in one transaction); only acceptance sends plays there.
    // A play the history already holds for the same id and minute is not recorded again, so an
    // interrupted acceptance can be repeated. Empty on success, otherwise the reason.
    virtual QString AddDayPlays(const QJsonArray &Songs, const QJsonArray &Artists) = 0;
    // Whether a library exists at all, and whether its load has finished.
    virtual bool Exists() = 0;
    virtual bool IsLoaded() = 0;
    // Runs Change on the song under the library lock; false when the song is unknown.
    virtual bool ChangeSong(int SongId, const std::function<void(TDBSong &Song)> &Change) = 0;
    virtual void ForEachSong(const std::function<void(TDBSong &Song)> &Callback) = 0;
};
using IPlaylistLibraryPtr = std::shared_ptr<IPlaylistLibrary>;

// The program-wide songs module seen through IPlaylistLibrary; behaves as an empty library
// while SongsModule does not exist.
IPlaylistLibraryPtr SongsModuleLibrary();
