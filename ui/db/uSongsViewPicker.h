#pragma once

#include "ui/playlists/uSongPicker.h"

// The playlist window's song picker as the songs view: the songs a position may take (its song
// category and conditions, without the play-time one), the longest unplayed first.
class TSongsViewPicker : public ISongPicker
{
public:
    std::optional<int> PickSong(QWidget *Parent, const TBaseClockObject *Item) override;
};
