#pragma once

#include "reconcile/uAsRunMatcher.h"

#include <QHash>
#include <QList>
#include <QString>

#include <vector>

class IPlaylistLibrary;

// What reconciliation needs of each library song, copied once per run so that the matching of
// a long log never takes the library lock row by row.
struct TIndexedSong
{
    int Id = -1;
    int ArtistId = -1;
    QString Artist;
    QString Title;
    QString FileName;
    int LengthMs = 0;
    QString Category;
    // Every library song is music to the reconciliation, jingles included: what the plan does
    // not count as music are its blank positions (adverts, news, speech).
    bool Music = true;
};

class TAsRunSongIndex : public IAsRunSongs
{
public:
    TAsRunSongIndex() = default;
    explicit TAsRunSongIndex(std::vector<TIndexedSong> Songs);
    static TAsRunSongIndex FromLibrary(IPlaylistLibrary &Library);

    const TIndexedSong *Song(int Id) const;
    QList<int> Ids() const; // ascending
    bool HasSong(int SongId) const override { return FById.contains(SongId); }
    // The lowest id of each key wins: the same answer on every run.
    int SongByFile(const QString &FileKey) const override { return FByFile.value(FileKey, -1); }
    int SongByName(const QString &ArtistKey, const QString &TitleKey) const override;

private:
    std::vector<TIndexedSong> FSongs;
    QHash<int, qsizetype> FById;
    QHash<QString, int> FByFile;
    QHash<QString, int> FByName;
};
