#pragma once

#include "core/uTDateTime.h"

#include <functional>
#include <memory>

class TResultSongData;

// The play statistics cache as the play-history tasks use it: the generation's TStatsCache
// implements it, so the tasks here need not know the generation code. Used by one thread at a
// time (the task processor's worker); it takes no lock.
class IPlayStatsCache
{
public:
    // Percentage done and a flag the callback may set to cancel.
    using TProgress = std::function<void(int Percent, bool &Cancel)>;

    virtual ~IPlayStatsCache() = default;
    virtual void ClearMemos() = 0;
    // Loads the current playlists of the open days of the last year; false when cancelled.
    virtual bool LoadRecentDays(const TProgress &Progress) = 0;
    // Fetches the database's plays from From on in a few exchanges, so that questions about the
    // whole library need not ask the database song by song. False when it could not; the
    // questions are then answered song by song as before.
    virtual bool PreloadDatabasePlays(TDateTime From) = 0;
    virtual bool LastSongPlay(int SongId, TDateTime &Moment) = 0;
    // From and To of 0 leave that end open.
    virtual int SongPlayCount(int SongId, bool UseMemo, TDateTime From, TDateTime To) = 0;
    virtual void AddSongPlay(int SongId, TDateTime Moment) = 0;
    // False when no such play was held.
    virtual bool RemoveSongPlay(int SongId, TDateTime Moment) = 0;
    // The day that AddItemPlay adds the rows' starts to.
    virtual void SetLoadingDay(TDateTime Day) = 0;
    // Records the row's play for its song and its artist; the cache takes the row.
    virtual void AddItemPlay(std::unique_ptr<TResultSongData> Item) = 0;
};
using IPlayStatsCachePtr = std::shared_ptr<IPlayStatsCache>;
