#pragma once

#include "playlists/uResultModel.h"

#include <QList>

#include <functional>
#include <memory>

class QWidget;

// Whose plays a library window charts.
enum class TLibraryStatKind { Songs, Artists };

// The play-history chart a library window embeds beside its list.
class ILibraryChart
{
public:
    virtual ~ILibraryChart() = default;
    // Owned by the parent it was made for.
    virtual QWidget *Widget() = 0;
    // The plays of Entries over the month shown; an empty list leaves the chart empty.
    virtual void ShowEntries(const QList<TStatEntry> &Entries) = 0;
};

using TLibraryChartFactory = std::function<std::unique_ptr<ILibraryChart>(QWidget *Parent, TLibraryStatKind Kind)>;
using TLibraryStatisticsOpener =
    std::function<void(QWidget *Parent, TLibraryStatKind Kind, const QList<TStatEntry> &Entries)>;

// The statistics views install the embedded chart and the modal "Statystyka"; without them
// the library windows show the year's play counts as text.
void SetLibraryStatistics(TLibraryChartFactory Chart, TLibraryStatisticsOpener Opener);
const TLibraryChartFactory &LibraryChartFactory();
const TLibraryStatisticsOpener &LibraryStatisticsOpener();

// "artist - title" of each song still in the library.
QList<TStatEntry> SongStatEntries(const QList<int> &SongIds);
// Each artist followed by its named alias artists, whose plays count with it.
QList<TStatEntry> ArtistStatEntries(const QList<int> &ArtistIds);
