#pragma once

#include "core/uTDateTime.h"
#include "rules/uArFlowRules.h"

#include <array>
#include <memory>
#include <vector>

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// How a station's generated days read to a music director: how evenly each song category
// rotates, whether long songs crowd the air, whether hours end on time and days reach midnight,
// and how close the same artist or the same title come back. Pure computation over plain rows,
// so the command line, a window and tests share it; StationReportFromFiles fills it from a
// program folder.
class TStationReport
{
public:
    // A hour counts as on time within these limits around 60:00.
    static constexpr int EarlyLimitMs = 30000;
    static constexpr int LateLimitMs = 3000;
    // Songs this long or longer are the ones a fitting that reaches for length would overplay.
    static constexpr int LongSongMs = 320000;

    struct TSong
    {
        int Id = -1;
        int Category = -1;
        int LengthMs = 0;
        int ArtistId = -1;
        QString Title;
    };
    // What the flow rules read of a song.
    struct TSongFlow
    {
        int Id = -1;
        int AlbumId = -1;
        // Option ids of type, mood, tempo, vocal, language (-1 none) and the tempo of the intro
        // and of the ending.
        std::array<int, 5> Options{-1, -1, -1, -1, -1};
        int TempoIn = -1;
        int TempoOut = -1;
    };
    struct TRow
    {
        int StartMs = 0;
        int LengthMs = 0;   // as played
        int SongId = -1;    // -1: a blank, an unfilled position or a song the library no longer has
        bool Fixed = false; // starts at a fixed time of the clock
    };
    struct TDay
    {
        TDateTime Date = 0;
        QList<TRow> Rows;
    };

    struct TCategoryFigures
    {
        int Category = -1;
        int Songs = 0;
        int Plays = 0;
        int MinPlays = 0;
        double MedianPlays = 0;
        int MaxPlays = 0;
        double NeverPlayedPercent = 0;
    };
    // One stretch between fixed times, measured against its planned length.
    struct TRangeFigures
    {
        TDateTime Date = 0;
        int StartMs = 0;
        int PlannedMs = 0;
        int FilledMs = 0; // where its last item ends, from its start
        int DeviationMs() const { return FilledMs - PlannedMs; }
    };
    // Two plays of one artist (or title) closer than allowed; the gap in minutes.
    struct TRepeat
    {
        TDateTime Date = 0;
        int StartMs = 0;
        int SongId = -1;
        int GapMinutes = 0;
        int RequiredMinutes = 0;
    };

    void SetLibrary(const QList<TSong> &Songs);
    // Days in any order; they are read in date order.
    void AddDay(const TDay &Day);
    // The least distance between two plays of an artist, in minutes; nothing when it may come
    // back any time. Without it artists are not checked.
    void SetArtistSeparation(std::function<std::optional<int>(int ArtistId)> Minutes)
    {
        FArtistSeparation = std::move(Minutes);
    }

    // The flow rules the days are measured against; OptionOrder: each kind's option ids in list
    // order. Without them there are no flow figures.
    void SetFlowRules(const TArFlowRules &Rules, std::array<QList<int>, 5> OptionOrder);
    void SetSongFlow(const QList<TSongFlow> &Songs);

    // Per run rule, the longest run of its songs within one day (a rule's limit may be broken).
    struct TRunFigures
    {
        QString Name;
        int Limit = 0;
        int Longest = 0;
        TDateTime Date = 0; // where the longest ends
        int StartMs = 0;
    };
    QList<TRunFigures> LongestRuns() const;
    // Neighbouring songs whose step breaks a transition rule.
    QList<TRepeat> BrokenTransitions() const;
    // The closest two plays of one album came (of any songs); RequiredMinutes: the separation of
    // the later song's category. Nothing when no album came twice.
    std::optional<TRepeat> ClosestAlbumRepeat() const;

    QList<TCategoryFigures> Categories() const;
    // Per cent of the library's songs (of the played categories) that are long, and of the plays.
    double LongLibraryPercent() const;
    double LongPlayedPercent() const;
    // Every range of every day, fixed time to fixed time; the last one ends at midnight.
    QList<TRangeFigures> Ranges() const;
    QList<TRangeFigures> RangesOffTime() const;
    // Days whose playlist does not run from 00:00:00 to midnight.
    QList<TDateTime> IncompleteDays() const;
    // Artist repeats closer than the artist's separation, the shortest first.
    QList<TRepeat> ArtistRepeatsBroken() const;
    // The closest the same title (of any artist) came back; nothing when no title came twice.
    std::optional<TRepeat> ClosestTitleRepeat() const;
    int DayCount() const { return int(FDays.size()); }

    // The report as the command line prints it; CategoryName names a song category.
    QStringList Lines(const std::function<QString(int Category)> &CategoryName) const;

private:
    const TSong *Song(int Id) const;
    // Every song play of all days in time order: (minute since the first day, day, row).
    struct TPlay
    {
        qint64 Minute;
        const TDay *Day;
        const TRow *Row;
        const TSong *Song;
    };
    QList<TPlay> Plays() const;

    QMap<int, TSong> FSongs;
    QMap<TDateTime, TDay> FDays;
    std::function<std::optional<int>(int ArtistId)> FArtistSeparation;
    const TSongFlow *FlowOf(int Id) const;

    std::shared_ptr<const TArFlowRules> FFlow;
    QHash<int, TSongFlow> FSongFlow;
    std::array<QList<int>, 5> FOptionOrder;
};

// The report of the days from First to Last (inclusive) of the program folder: each day's
// pending playlist when there is one, else its accepted history; days with neither are left out.
// Needs the running songs module and rules. History files keep no song ids: their rows are
// matched to the library by artist and title, and rows starting on a whole minute count as
// fixed times.
TStationReport StationReportFromFiles(TDateTime First, TDateTime Last);
