#pragma once

#include "generation/uStatsCache.h"

#include <QSet>
#include <QStringList>

// The plays of one song or artist within a period, for the statistics windows: the open days'
// files are read once each, the accepted days come from the server.
class THistoryStats : public TStatsCache
{
public:
    using TStatsCache::TStatsCache;

    void LoadPeriod(TDateTime From, TDateTime To);
    void LoadDay(bool Light, TDateTime Day) override;
    // The play moments within the period as texts, the open days' first.
    void SongPlayTimes(int Id, QStringList &List);
    void ArtistPlayTimes(int Id, QStringList &List);

    TDateTime PeriodFrom() const { return FPeriodFrom; }
    TDateTime PeriodTo() const { return FPeriodTo; }

private:
    void PlayTimes(int Id, bool IsArtist, QStringList &List);

    TDateTime FPeriodFrom = 0;
    TDateTime FPeriodTo = 0;
    QSet<QString> FLoadedFiles;
};
