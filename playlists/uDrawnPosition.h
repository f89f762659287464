#pragma once

#include <QString>

// One position of a generated day as the day playlist receives it.
struct TDrawnPosition
{
    int SongId = -1; // -1: an empty position
    int Start = 0;   // ms after midnight
    bool Empty = false;
    int Overlap = 0;
    bool Mixed = false;
    int ItemId = -1;
    QString Comment{};
    int SongCategory = 1;
    bool StartsRange = false;
    int Length = 0;
    int PlayLength = 0;
};
