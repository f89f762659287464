#pragma once

#include "core/uTDateTime.h"
#include "db/uDBSongQuery.h"

#include <QList>
#include <QString>

class TBaseClockObject;
struct TObjProperties;

// The songs of a song category that meet a category item's label and characteristic
// conditions (what "Test" of the item's dialog shows).
ISongQueryPtr ConditionsSongQuery(int SongCategory, const TObjProperties &Conditions);
// The songs a clock item may take: a category item's conditions, a fixed list or a blank item
// only by its song category.
ISongQueryPtr ItemSongQuery(const TBaseClockObject &Item);

// One song a picker offers.
struct TPickerSong
{
    int Id = -1;
    QString Artist;
    QString Title;
    int Time = 0; // ms
    TDateTime LastPlay = 0;
};

// The songs a position may take by hand: with an Item, those of its song category that meet
// its label and characteristic conditions (a fixed list or a blank item only by category);
// without one, the whole library. Ordered by the last play, never played first, then by
// artist and title, so the songs the station has rested longest come first.
QList<TPickerSong> PickerSongs(const TBaseClockObject *Item, ISongSourcePtr Source = {});
