#pragma once

#include "core/uIntegerList.h"
#include "core/uTDateTime.h"
#include "db/uTaskProcessor.h"
#include "playlists/uPlayStatsCache.h"
#include "playlists/uPlaylistLibrary.h"

#include <QString>

#include <atomic>
#include <memory>
#include <utility>
#include <vector>

class TLastSongPlayTask;

// The play-history tasks keep the songs' LastPlayDate and PlayCount in step with the last-play
// cache while playlists are pending. They run one at a time on the general task processor's
// worker, so the cache (owned by the last-play task) is only ever used by that thread; song
// objects are changed under the library lock. They never touch the server's play history.
class TPlayStatTask : public TTaskData
{
public:
    explicit TPlayStatTask(std::shared_ptr<TLastSongPlayTask> LastPlay, IPlaylistLibraryPtr Library = {});
    void Cancel() override { FCancelled = true; }
    bool Cancelled() const { return FCancelled; }

protected:
    void DoExecute() final;
    virtual void Run(IPlayStatsCache &Cache) = 0;
    virtual IPlayStatsCachePtr BorrowCache() const;
    // LastPlayDate and the play count of the last year from the cache.
    void RefreshSong(IPlayStatsCache &Cache, int SongId);
    IPlaylistLibrary &Library() const { return *FLibrary; }
    // Where "the last year" starts for this run of the task.
    TDateTime YearAgo() const { return FYearAgo; }

private:
    TDateTime FYearAgo = 0;
    std::shared_ptr<TLastSongPlayTask> FLastPlay;
    IPlaylistLibraryPtr FLibrary;
    std::atomic<bool> FCancelled{false};
};

// Owns the long-lived last-play cache. Runs once at start-up, after the library has loaded: it
// loads the pending playlists into the cache and refreshes every song.
class TLastSongPlayTask : public TPlayStatTask
{
public:
    explicit TLastSongPlayTask(IPlayStatsCachePtr Cache, IPlaylistLibraryPtr Library = {});
    QString GetName() const override;
    bool NeedsRepeat() override { return FRepeat; }
    IPlayStatsCachePtr Cache() const { return FCache; }

protected:
    void Run(IPlayStatsCache &Cache) override;
    IPlayStatsCachePtr BorrowCache() const override { return FCache; }

private:
    // What RefreshSong sets, found for a song ahead of setting it.
    struct TRefresh
    {
        int Id = -1;
        bool HasLast = false;
        TDateTime Last = 0;
        int Count = 0;
    };
    void ApplyRefreshed(std::vector<TRefresh> Refreshed);

    IPlayStatsCachePtr FCache;
    std::atomic<bool> FRepeat{false};
};

// One play of one song.
class TSongPlayTask : public TPlayStatTask
{
public:
    TSongPlayTask(std::shared_ptr<TLastSongPlayTask> LastPlay, int SongId, TDateTime Moment,
                  IPlaylistLibraryPtr Library = {})
        : TPlayStatTask(std::move(LastPlay), std::move(Library)), FSongId(SongId), FMoment(Moment)
    {}
    int SongId() const { return FSongId; }
    TDateTime Moment() const { return FMoment; }

protected:
    int FSongId;
    TDateTime FMoment;
};

class TAddSongPlay : public TSongPlayTask
{
public:
    using TSongPlayTask::TSongPlayTask;

protected:
    void Run(IPlayStatsCache &Cache) override;
};

class TRemoveSongPlay : public TSongPlayTask
{
public:
    using TSongPlayTask::TSongPlayTask;

protected:
    void Run(IPlayStatsCache &Cache) override;
};

// The plays of one day's playlist, found through Source.
template <class TSource>
class TDayPlaysTask : public TPlayStatTask
{
public:
    TDayPlaysTask(std::shared_ptr<TLastSongPlayTask> LastPlay, TSource Source, TDateTime Day,
                  IPlaylistLibraryPtr Library = {})
        : TPlayStatTask(std::move(LastPlay), std::move(Library)), FSource(std::move(Source)), FDay(Day)
    {}
    TDateTime Day() const { return FDay; }

protected:
    TSource FSource;
    TDateTime FDay;
};

// All plays of a current playlist file, after its first save.
class TAddSongsPlay : public TDayPlaysTask<QString>
{
public:
    using TDayPlaysTask::TDayPlaysTask;
    const QString &FileName() const { return FSource; }

protected:
    void Run(IPlayStatsCache &Cache) override;
};

// The plays of a dropped playlist: (song id, start in ms) pairs of Day.
class TRemoveSongsPlay : public TDayPlaysTask<TDoubleIntegerList>
{
public:
    using TDayPlaysTask::TDayPlaysTask;
    const TDoubleIntegerList &Starts() const { return FSource; }

protected:
    void Run(IPlayStatsCache &Cache) override;
};

// Day + whole seconds of a start in milliseconds: the moment the cache records a play at.
TDateTime PlayMoment(TDateTime Day, int StartMs);

// Created at start-up and kept for the program's life; the tasks of the playlists borrow its
// cache. Null until then (and in tests that do not need it).
extern std::shared_ptr<TLastSongPlayTask> LastSongPlayTask;
