#include "playlists/uStatTasks.h"

#include "core/uTimeUnits.h"
#include "db/uDBSong.h"
#include "playlists/uDayPlaylistFiles.h"
#include "playlists/uResultSongData.h"

#include <QDateTime>

#include <algorithm>
#include <set>

using namespace Qt::Literals::StringLiterals;

std::shared_ptr<TLastSongPlayTask> LastSongPlayTask;

TDateTime PlayMoment(TDateTime Day, int StartMs)
{
    return Day + double(StartMs / MsPerSecond) / SecondsPerDay;
}

// ---- TPlayStatTask

TPlayStatTask::TPlayStatTask(std::shared_ptr<TLastSongPlayTask> LastPlay, IPlaylistLibraryPtr Library)
    : FLastPlay(std::move(LastPlay)), FLibrary(Library ? std::move(Library) : SongsModuleLibrary())
{}

IPlayStatsCachePtr TPlayStatTask::BorrowCache() const
{
    return FLastPlay ? FLastPlay->Cache() : nullptr;
}

void TPlayStatTask::DoExecute()
{
    const IPlayStatsCachePtr Cache = BorrowCache();
    if (!Cache)
        return;
    // Both memos go stale as soon as a moment is added or removed.
    Cache->ClearMemos();
    // Once per run: reading the clock and time zone for each of a whole library's songs costs
    // more than the counting.
    FYearAgo = EncodeDateTime(QDateTime::currentDateTime().addYears(-1));
    Run(*Cache);
}

void TPlayStatTask::RefreshSong(IPlayStatsCache &Cache, int SongId)
{
    if (Cancelled())
        return;
    TDateTime Last = 0;
    const bool HasLast = Cache.LastSongPlay(SongId, Last);
    const int Count = Cache.SongPlayCount(SongId, false, FYearAgo, 0);
    Library().ChangeSong(SongId, [&](TDBSong &Song) {
        if (HasLast)
            Song.LastPlayDate = Last;
        Song.PlayCount = Count;
    });
}

// ---- TLastSongPlayTask

TLastSongPlayTask::TLastSongPlayTask(IPlayStatsCachePtr Cache, IPlaylistLibraryPtr Library)
    : TPlayStatTask(nullptr, std::move(Library)), FCache(std::move(Cache))
{}

QString TLastSongPlayTask::GetName() const
{
    return u"Song last play count"_s;
}

void TLastSongPlayTask::Run(IPlayStatsCache &Cache)
{
    // The songs to refresh are not there before the library load has finished.
    FRepeat = Library().Exists() && !Library().IsLoaded();
    if (FRepeat)
        return;
    Cache.LoadRecentDays([this](int, bool &Cancel) {
        if (Cancelled())
            Cancel = true;
    });
    if (!Library().Exists())
        return;
    // Every song is asked about: a few batch exchanges instead of two questions per song.
    Cache.PreloadDatabasePlays(YearAgo());
    std::vector<TRefresh> Refreshed;
    Library().ForEachSong([&Refreshed](TDBSong &Song) { Refreshed.push_back({Song.Id}); });
    // A whole library takes long enough that shutdown must not wait for the rest of it. The
    // answers are found first and then set in one pass under the library lock: a lock per song
    // would keep a generation running meanwhile waiting a hundred thousand times.
    size_t Done = 0;
    for (; Done < Refreshed.size() && !Cancelled(); ++Done) {
        TRefresh &Song = Refreshed[Done];
        Song.HasLast = Cache.LastSongPlay(Song.Id, Song.Last);
        Song.Count = Cache.SongPlayCount(Song.Id, false, YearAgo(), 0);
    }
    Refreshed.resize(Done);
    ApplyRefreshed(std::move(Refreshed));
}

void TLastSongPlayTask::ApplyRefreshed(std::vector<TRefresh> Refreshed)
{
    const auto ById = [](const TRefresh &A, const TRefresh &B) { return A.Id < B.Id; };
    std::sort(Refreshed.begin(), Refreshed.end(), ById);
    // Songs added meanwhile are not in the list and keep what they have.
    Library().ForEachSong([&](TDBSong &Song) {
        const auto It = std::lower_bound(Refreshed.begin(), Refreshed.end(), TRefresh{Song.Id}, ById);
        if (It == Refreshed.end() || It->Id != Song.Id)
            return;
        if (It->HasLast)
            Song.LastPlayDate = It->Last;
        Song.PlayCount = It->Count;
    });
}

// ---- TAddSongPlay / TRemoveSongPlay

void TAddSongPlay::Run(IPlayStatsCache &Cache)
{
    Library().ChangeSong(FSongId, [&](TDBSong &Song) {
        Cache.AddSongPlay(FSongId, FMoment);
        Song.LastPlayDate = FMoment;
        ++Song.PlayCount;
    });
}

void TRemoveSongPlay::Run(IPlayStatsCache &Cache)
{
    if (!Cache.RemoveSongPlay(FSongId, FMoment))
        return;
    TDateTime Last = 0;
    const bool HasLast = Cache.LastSongPlay(FSongId, Last);
    Library().ChangeSong(FSongId, [&](TDBSong &Song) {
        if (!HasLast) {
            Song.LastPlayDate = 0;
            Song.PlayCount = 0;
            return;
        }
        Song.LastPlayDate = Last;
        Song.PlayCount = Song.PlayCount > 0 ? Song.PlayCount - 1 : 1;
    });
}

// ---- TAddSongsPlay / TRemoveSongsPlay

void TAddSongsPlay::Run(IPlayStatsCache &Cache)
{
    Cache.SetLoadingDay(FDay);
    std::set<int> Ids;
    ReadDayPlaylist(
        FileName(), nullptr, true,
        [&](std::unique_ptr<TResultSongData> Row) {
            if (Row->Song_Id != -1)
                Ids.insert(Row->Song_Id);
            Cache.AddItemPlay(std::move(Row));
        },
        &Library());
    for (int Id : Ids)
        RefreshSong(Cache, Id);
}

void TRemoveSongsPlay::Run(IPlayStatsCache &Cache)
{
    std::set<int> Removed;
    const TDoubleIntegerList &Starts = FSource;
    for (int I = 0; I < Starts.Count(); ++I)
        if (Cache.RemoveSongPlay(Starts.Keys(I), PlayMoment(FDay, Starts.Values(I))))
            Removed.insert(Starts.Keys(I));
    for (int Id : Removed)
        RefreshSong(Cache, Id);
}
