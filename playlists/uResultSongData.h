#pragma once

#include "db/uSongData.h"

#include <QString>

// One row of a day playlist: a song (or a blank or unfilled position) with its place in the
// day. Times are milliseconds; Hour counts from midnight.
//
// CategoryName here is the name of the clock item the row came from; the song category's
// display name inherited from TSongData stays reachable as TSongData::CategoryName.
class TResultSongData : public TSongData
{
public:
    // The effective length follows every new play time until the timing recomputes it.
    void SetPlayTime(int Ms) override
    {
        TSongData::SetPlayTime(Ms);
        Duration = Ms;
    }

    // Folder (with its trailing separator) followed by the file name, as "playFile" holds it.
    QString PlayFileText() const;
    // Splits Text into folder and file name; a file name ending in "." loses that dot.
    void SetPlayFileText(const QString &Text);

    bool Blank = false;
    int Hour = 0;
    QString CategoryName;
    bool OwnHour = false;
    bool HasPlayFile = false;
    int Duration = 0;
    int CatId = -1;
    int DbTime = 0;
    int MixedOverlap = -1;
    bool Empty = false;
};
