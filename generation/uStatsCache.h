#pragma once

#include "core/uTDateTime.h"
#include "playlists/uPlayStatsCache.h"
#include "playlists/uPlaylistLibrary.h"

#include <QList>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

// Count and newest play of one id in a window, as the server answers it for many ids at once.
struct TPlayStat
{
    int Id = -1;
    int Count = 0;
    TDateTime Newest = 0; // meaningful only when Count > 0
};

// The server's play history as the statistics cache asks it. Every operation treats a failed
// or missing answer as "no plays". The program's source is SongsModule (SongsModuleHistory).
class IPlayHistory
{
public:
    virtual ~IPlayHistory() = default;
    // Plays within [From, To], or all of them with Total; nothing when the server did not answer.
    virtual std::optional<QList<TDateTime>> PlayMoments(int Id, bool IsArtist, TDateTime From, TDateTime To,
                                                        bool Total) = 0;
    virtual int CountPlays(int Id, bool IsArtist, TDateTime From, TDateTime To, bool Total) = 0;
    virtual bool LastPlayDate(int Id, bool IsArtist, TDateTime &Date) = 0;
    // One answer per id, in the order of Ids, in one exchange.
    virtual std::optional<std::vector<TPlayStat>> PlayStats(const QList<int> &Ids, bool IsArtist, TDateTime From,
                                                            TDateTime To, bool Total) = 0;
    // PlayMoments for many ids, one list per id in the order of Ids. Sources without a batch
    // question answer it id by id.
    virtual std::optional<std::vector<QList<TDateTime>>> ManyPlayMoments(const QList<int> &Ids, bool IsArtist,
                                                                         TDateTime From, TDateTime To, bool Total);
    // One answer per id with at least one play in the window, ascending by id, in one exchange:
    // the questions about the whole library, of which most has no play.
    virtual std::optional<std::vector<TPlayStat>> PlayedStats(bool IsArtist, TDateTime From, TDateTime To,
                                                              bool Total) = 0;
};
using IPlayHistoryPtr = std::shared_ptr<IPlayHistory>;

IPlayHistoryPtr SongsModuleHistory();

// Answers remembered per song id. The generation asks about every candidate of every draw, so
// the common ids (the database hands them out from 1 upwards) sit in a vector indexed by id;
// the rare others go to a map.
template <class T>
class TSongMemo
{
public:
    const T *Find(int Id) const
    {
        if (IsDense(Id))
            return FDense[size_t(Id)] ? &*FDense[size_t(Id)] : nullptr;
        const auto It = FSparse.find(Id);
        return It != FSparse.end() ? &It->second : nullptr;
    }
    void Set(int Id, T Value)
    {
        if (Id < 0 || Id >= DenseLimit) {
            FSparse[Id] = Value;
            return;
        }
        if (size_t(Id) >= FDense.size())
            FDense.resize(std::max(size_t(Id) + 1, FDense.size() * 2));
        FDense[size_t(Id)] = Value;
    }
    void Clear()
    {
        FDense.clear();
        FSparse.clear();
    }

private:
    static constexpr int DenseLimit = 1 << 22;
    bool IsDense(int Id) const { return Id >= 0 && size_t(Id) < FDense.size(); }

    std::vector<std::optional<T>> FDense;
    std::unordered_map<int, T> FSparse;
};

// Plays of one song or one artist, in the order they were loaded (not sorted).
struct TCacheItem
{
    int Id = -1;
    std::vector<TDateTime> Moments;

    int Count() const { return int(Moments.size()); }
};

// The server's plays from a given moment on, fetched in a handful of exchanges so that a
// generation's many window questions are answered from memory. Only ids with plays are sent; an
// id that played more than once has its moments fetched when first asked about, together with
// every other such id. Answers equal those of the per-id requests as long as the server's
// history does not change meanwhile.
class TPreloadedPlays
{
public:
    bool Load(IPlayHistory &History, TDateTime From);
    void Clear();
    bool IsLoaded() const { return FLoaded; }
    // Plays within [From, To]; nothing when not loaded or the window starts before the loaded span.
    std::optional<int> Count(IPlayHistory &History, int Id, bool IsArtist, TDateTime From, TDateTime To);
    // The song's newest play of all time: (found, moment); nothing when not loaded.
    std::optional<std::pair<bool, TDateTime>> Newest(int Id) const;

private:
    struct TEntry
    {
        TPlayStat Stat;
        std::optional<std::vector<TDateTime>> Moments; // fetched on demand when Count > 1
    };
    using TEntries = std::unordered_map<int, TEntry>;

    static bool Fill(IPlayHistory &History, bool IsArtist, TDateTime From, TEntries &Entries);
    bool FetchMoments(IPlayHistory &History, bool IsArtist, TEntries &Entries) const;

    bool FLoaded = false;
    TDateTime FFrom = 0;
    TEntries FSongs;
    TEntries FArtists;
    std::unordered_map<int, TPlayStat> FNewest; // every play of the song, not just from FFrom
};

// The play statistics cache: the plays of the open days (generated but not yet accepted, read
// from their current day files) in memory, everything older from the server's history.
//
// Used by one thread at a time (the generation on the main thread, or the last-play task on
// the task processor's worker); it takes no lock.
class TStatsCache : public IPlayStatsCache
{
public:
    using TProgress = IPlayStatsCache::TProgress;

    explicit TStatsCache(IPlayHistoryPtr History = {}, IPlaylistLibraryPtr Library = {});
    ~TStatsCache() override;
    TStatsCache(const TStatsCache &) = delete;
    TStatsCache &operator=(const TStatsCache &) = delete;

    bool FindOpenRange();
    bool LoadDays(bool Light, TDateTime From, TDateTime To, const TProgress &Progress = {});
    bool LoadRecentDays(const TProgress &Progress) override;
    // The open days a generation of Day reads: the recent ones, and the year before Day too
    // when Day lies far from the wall clock (a day generated long after or before its time
    // must still see the pending days just before it).
    bool LoadDaysFor(TDateTime Day, const TProgress &Progress);
    virtual void LoadDay(bool Light, TDateTime Day);
    // Fetches the server's plays from From on in a few batch requests, so that later questions
    // about windows starting at or after From need no request per song.
    bool PreloadDatabasePlays(TDateTime From) override;

    // A day whose plays are added after the load is open from then on, like the days the load
    // found: without that, its plays would be held but never counted.
    void SetLoadingDay(TDateTime Day) override
    {
        FLoadingDay = Day;
        OpenDay(Day);
    }
    void AddItemPlay(std::unique_ptr<TResultSongData> Item) override;
    void AddSongPlay(int SongId, TDateTime Moment) override;
    bool RemoveSongPlay(int SongId, TDateTime Moment) override;

    bool HasCachedPlay(int Id, bool BySong, TDateTime From, TDateTime To) const;
    bool SongPlayedBetween(int Id, TDateTime From, TDateTime To);
    bool ArtistPlayedBetween(int Id, TDateTime From, TDateTime To);
    int CountCachedPlays(int Id, bool BySong, TDateTime From, TDateTime To) const;
    int SongPlayCount(int SongId, bool UseMemo, TDateTime From, TDateTime To) override;
    // SongPlayCount with the memo, answered inline once remembered: a draw asks it for every
    // one of tens of thousands of candidates.
    int MemoSongPlayCount(int SongId, TDateTime From, TDateTime To)
    {
        if (const int *Memo = FPlayCounts.Find(SongId))
            return *Memo;
        return SongPlayCount(SongId, true, From, To);
    }
    int ArtistPlayCount(int Id, TDateTime From, TDateTime To);
    bool PlayedInDailyWindow(int SongId, int Days, TDateTime Day, TDateTime TimeFrom, TDateTime TimeTo);
    bool LastSongPlay(int SongId, TDateTime &Moment) override;
    void ClearMemos() override;

    TDateTime FirstDay() const { return FFirstDay; }
    TDateTime LastMoment() const { return FLastMoment; }
    TDateTime LoadingDay() const { return FLoadingDay; }
    const TCacheItem *SongItem(int Id) const { return FindItem(FSongs, Id); }
    const TCacheItem *ArtistItem(int Id) const { return FindItem(FArtists, Id); }

protected:
    using TItems = std::map<int, TCacheItem>;

    static const TCacheItem *FindItem(const TItems &Items, int Id);
    bool Covers(TDateTime From, TDateTime To) const;
    IPlayHistory &History() const { return *FHistory; }
    IPlaylistLibrary &Library() const { return *FLibrary; }

    TItems FSongs;
    TItems FArtists;

private:
    static void AddMoment(TItems &Items, int Id, TDateTime Moment);
    void OpenDay(TDateTime Day);
    bool PlayedBetween(int Id, bool IsArtist, TDateTime From, TDateTime To);
    int DatabaseCount(int Id, bool IsArtist, TDateTime From, TDateTime To);

    IPlayHistoryPtr FHistory;
    IPlaylistLibraryPtr FLibrary;
    TSongMemo<int> FPlayCounts;
    TSongMemo<TDateTime> FLastPlays; // 0: the song has no play
    TPreloadedPlays FPreloaded;
    TDateTime FFirstDay = 0;
    TDateTime FLastMoment = 0;
    TDateTime FLoadingDay = 0;
};
