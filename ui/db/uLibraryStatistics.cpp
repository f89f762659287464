/*
 * Holds the chart factory and the statistics opener installed at run time, and turns song or
 * artist ids into the entries they take.
 */
#include "ui/db/uLibraryStatistics.h"

#include "db/uDBSongsModule.h"

#include <optional>

using namespace Qt::StringLiterals;

namespace {

struct THooks
{
    TLibraryChartFactory Chart;
    TLibraryStatisticsOpener Opener;
};

THooks &Hooks()
{
    // Built on the first call. Until SetLibraryStatistics runs both functions are empty, so a
    // caller must test one before calling it.
    static THooks Installed;
    return Installed;
}

} // namespace

void SetLibraryStatistics(TLibraryChartFactory Chart, TLibraryStatisticsOpener Opener)
{
    Hooks() = {std::move(Chart), std::move(Opener)};
}

const TLibraryChartFactory &LibraryChartFactory()
{
    return Hooks().Chart;
}

const TLibraryStatisticsOpener &LibraryStatisticsOpener()
{
    return Hooks().Opener;
}

QList<TStatEntry> SongStatEntries(const QList<int> &SongIds)
{
    QList<TStatEntry> Entries;
    if (!SongsModule)
        return Entries;
    // Ids without a song are skipped, so the result can be shorter than SongIds.
    for (int Id : SongIds)
        if (const std::optional<TDBSong> Song = SongsModule->SongCopy(Id))
            Entries.append({Song->Art_Name + u" - "_s + Song->Title, Id});
    return Entries;
}

QList<TStatEntry> ArtistStatEntries(const QList<int> &ArtistIds)
{
    QList<TStatEntry> Entries;
    const IArtistDirectoryPtr Artists = SongsModuleArtists();
    if (!Artists)
        return Entries;
    for (int Id : ArtistIds)
        Entries.append(ArtistEntries(Id, Artists->ArtistName(Id), *Artists));
    return Entries;
}
