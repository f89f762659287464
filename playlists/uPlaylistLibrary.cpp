/*
 * Forwards the playlist library calls to the global SongsModule. The pointer is tested on each
 * call, so the one shared adapter can be handed out before the module exists and works as soon as
 * it does. Until then the calls answer false, -1, an error text or nothing at all.
 */
#include "playlists/uPlaylistLibrary.h"

#include "db/uDBSongsModule.h"
#include "db/uSongData.h"

namespace {

class TSongsModuleLibrary : public IPlaylistLibrary
{
public:
    bool LoadSongData(TSongData &Data, int SongId) override
    {
        return SongsModule && SongsModule->LoadSongData(Data, SongId);
    }
    int SongArtistId(int SongId) override { return SongsModule ? SongsModule->SongArtistId(SongId) : -1; }
    QString AddDayPlays(const QJsonArray &Songs, const QJsonArray &Artists) override
    {
        if (!SongsModule)
            return QStringLiteral("Brak połączenia z bazą danych.");
        return SongsModule->AddDayPlays(Songs, Artists);
    }
    bool Exists() override { return bool(SongsModule); }
    bool IsLoaded() override { return SongsModule && SongsModule->IsLoaded(); }
    bool ChangeSong(int SongId, const std::function<void(TDBSong &Song)> &Change) override
    {
        if (!SongsModule)
            return false;
        // The lock covers both the search and Change, because the pointer from FindSong is used in
        // both; Change must not keep the reference.
        std::lock_guard Guard(SongsModule->LibraryLock());
        TDBSong *Song = SongsModule->FindSong(SongId);
        if (!Song)
            return false;
        Change(*Song);
        return true;
    }
    void ForEachSong(const std::function<void(TDBSong &Song)> &Callback) override
    {
        if (SongsModule)
            SongsModule->ForEachSong(Callback);
    }
};

} // namespace

IPlaylistLibraryPtr SongsModuleLibrary()
{
    static const IPlaylistLibraryPtr Library = std::make_shared<TSongsModuleLibrary>();
    return Library;
}
