#include "ui/db/uLibraryStatistics.h"

#include "db/uDBSongsModule.h"

#include <mutex>

using namespace Qt::StringLiterals;

namespace {

struct THooks
{
    TLibraryChartFactory Chart;
    TLibraryStatisticsOpener Opener;
};

THooks &Hooks()
{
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
    std::lock_guard Guard(SongsModule->LibraryLock());
    for (int Id : SongIds)
        if (const TDBSong *Song = SongsModule->FindSong(Id))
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
