#pragma once

#include <QList>
#include <QString>

// A music row of a day as matching sees it, planned or aired.
struct TDayRow
{
    int Hour = 0; // start, ms since midnight
    int LengthMs = 0;
    QString Artist;
    QString Title;
    int SongId = -1;  // -1: not known
    QString FileName; // audio file name without folder
    bool Music = true;
};

enum class TMatchKind : quint8 {
    AsPlanned,   // aired within the tolerance of its planned start
    Moved,       // aired at another time of the day
    Dropped,     // planned, not aired
    Added,       // aired, not planned: a library song
    AddedUnknown // aired, not planned, and not in the library
};

struct TMatch
{
    TMatchKind Kind = TMatchKind::AsPlanned;
    int Planned = -1; // index into the planned rows; -1 for an added row
    int Aired = -1;   // index into the aired rows; -1 for a dropped row
    int SongId = -1;  // the song of the row, -1 when unknown
};

// The library as the matching needs it for rows that were not planned.
class IAsRunSongs
{
public:
    virtual ~IAsRunSongs() = default;
    virtual bool HasSong(int SongId) const = 0;
    // By MatchText of the file name, or of artist and title; -1 when none.
    virtual int SongByFile(const QString &FileKey) const = 0;
    virtual int SongByName(const QString &ArtistKey, const QString &TitleKey) const = 0;
};

// Matches the aired music rows of one day to its planned music rows; rows that are not music on
// either side take no part. An aired row is compared by song id when it has one, else by file
// name when it has one, else by artist and title without case and diacritics. It is as planned
// when its start lies within Tolerance of an unmatched planned row of the same song (the
// nearest), moved when only one at another time is left (the nearest again), otherwise added.
// Aired rows are taken in order of their start; the result is ordered by time (the aired start,
// or the planned one for a dropped row). Deterministic; Songs may be null (every added row is
// then unknown).
QList<TMatch> MatchDay(const QList<TDayRow> &Planned, const QList<TDayRow> &Aired, int ToleranceMs,
                       const IAsRunSongs *Songs);

// The ids of TMatchKind as the reports and the JSON use them.
QString MatchKindKey(TMatchKind Kind);
// The Polish name of a class as the reports show it.
QString MatchKindText(TMatchKind Kind);
