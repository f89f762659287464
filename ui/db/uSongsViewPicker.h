#pragma once

#include "ui/playlists/uSongPicker.h"

// The playlist window's song picker as the songs view: the songs a position may take (its song
// category and conditions, without the play-time one), the longest unplayed first.
struct TObjProperties;

class TSongsViewPicker : public ISongPicker
{
public:
    std::optional<int> PickSong(QWidget *Parent, const TBaseClockObject *Item) override;
};

// The songs a category item's conditions match for the song category, in the songs view
// (what "Test" of the definition dialog shows); no new song can be made there.
void ShowConditionSongs(QWidget *Parent, const TObjProperties &Conditions, int SongCategory);
