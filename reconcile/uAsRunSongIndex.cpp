/*
 * Keeps a sorted copy of the library's songs and answers lookups by id, file name, or artist and
 * title from hash tables. FromLibrary copies the songs and the constructor builds the tables; the
 * other methods only read, so a pointer from Song holds as long as its index does.
 */
#include "reconcile/uAsRunSongIndex.h"

#include "db/uDBSong.h"
#include "playlists/uPlaylistLibrary.h"
#include "reconcile/uAsRunLog.h"

#include <algorithm>

using namespace Qt::StringLiterals;

TAsRunSongIndex::TAsRunSongIndex(std::vector<TIndexedSong> Songs) : FSongs(std::move(Songs))
{
    // Ascending order makes Ids sorted and lets the contains checks below keep the lowest id of a
    // key.
    std::sort(FSongs.begin(), FSongs.end(), [](const TIndexedSong &A, const TIndexedSong &B) { return A.Id < B.Id; });
    FById.reserve(qsizetype(FSongs.size()));
    for (qsizetype I = 0; I < qsizetype(FSongs.size()); ++I) {
        const TIndexedSong &S = FSongs[size_t(I)];
        FById.insert(S.Id, I);
        if (const QString File = MatchText(S.FileName); !File.isEmpty() && !FByFile.contains(File))
            FByFile.insert(File, S.Id);
        if (const QString Name = MatchText(S.Artist) + u'\n' + MatchText(S.Title); !FByName.contains(Name))
            FByName.insert(Name, S.Id);
    }
}

TAsRunSongIndex TAsRunSongIndex::FromLibrary(IPlaylistLibrary &Library)
{
    std::vector<TIndexedSong> Songs;
    Library.ForEachSong([&Songs](TDBSong &S) {
        Songs.push_back({S.Id, S.Art_Id, S.Art_Name, S.Title, S.Details.FileName, qMax(0, S.Song_Time),
                         S.Category.trimmed(), true});
    });
    return TAsRunSongIndex(std::move(Songs));
}

QList<int> TAsRunSongIndex::Ids() const
{
    QList<int> Result;
    Result.reserve(qsizetype(FSongs.size()));
    for (const TIndexedSong &S : FSongs)
        Result.append(S.Id);
    return Result;
}

const TIndexedSong *TAsRunSongIndex::Song(int Id) const
{
    const auto It = FById.constFind(Id);
    return It == FById.cend() ? nullptr : &FSongs[size_t(*It)];
}

// The line feed keeps the two keys apart, so AB with C and A with BC differ; the constructor joins
// them the same way.
int TAsRunSongIndex::SongByName(const QString &ArtistKey, const QString &TitleKey) const
{
    return FByName.value(ArtistKey + u'\n' + TitleKey, -1);
}
