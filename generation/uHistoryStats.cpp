/*
 * Lists when a song or an artist was played within a period, joining the moments cached from day
 * files with those that History returns. LoadPeriod has to run before either query, because
 * PlayTimes filters by the period it stores.
 */
#include "generation/uHistoryStats.h"

#include "core/uArUtils.h"
#include "playlists/uDayPlaylistFiles.h"

void THistoryStats::LoadPeriod(TDateTime From, TDateTime To)
{
    FPeriodFrom = From;
    FPeriodTo = To;
    LoadDays(true, From, To);
}

void THistoryStats::LoadDay(bool Light, TDateTime Day)
{
    // A window may load overlapping periods one after another; a day read twice would count
    // its plays twice.
    const QString FileName = DateToFileName(DayFileExt(TDayFileKind::Current), Day);
    if (FLoadedFiles.contains(FileName))
        return;
    FLoadedFiles.insert(FileName);
    TStatsCache::LoadDay(Light, Day);
}

void THistoryStats::SongPlayTimes(int Id, QStringList &List)
{
    PlayTimes(Id, false, List);
}

void THistoryStats::ArtistPlayTimes(int Id, QStringList &List)
{
    PlayTimes(Id, true, List);
}

void THistoryStats::PlayTimes(int Id, bool IsArtist, QStringList &List)
{
    List.clear();
    // The cache is searched only when something is loaded (FirstDay is not 0) and its span
    // overlaps the period. Its items may hold moments outside the period, hence the test on each.
    if (FirstDay() != 0 && FirstDay() <= FPeriodTo && LastMoment() >= FPeriodFrom) {
        if (const TCacheItem *Item = IsArtist ? ArtistItem(Id) : SongItem(Id))
            for (const TDateTime T : Item->Moments)
                if (FPeriodFrom <= T && T <= FPeriodTo)
                    List.append(DefaultDateTimeText(T));
    }
    if (const auto Moments = History().PlayMoments(Id, IsArtist, FPeriodFrom, FPeriodTo, false))
        for (const TDateTime T : *Moments)
            List.append(DefaultDateTimeText(T));
}
