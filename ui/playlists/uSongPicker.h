#pragma once

#include "playlists/uPlaylistDialogs.h"

#include <QWidget>

#include <memory>
#include <optional>

class TBaseClockObject;

// How the playlist window lets the user choose a song for fill, replace and insert. With an
// Item only the songs meeting its song category and characteristic conditions are offered
// (without the play-time condition); without one, the whole library. Sorted by the last play,
// the longest unplayed first. With a Place (a line being filled or replaced) each song shows the
// rules it would break there, and the songs that break none come first. Nothing when the user
// cancels.
class ISongPicker
{
public:
    virtual ~ISongPicker() = default;
    virtual std::optional<int> PickSong(QWidget *Parent, const TBaseClockObject *Item,
                                        const TPickPlace &Place = {}) = 0;
};
using ISongPickerPtr = std::shared_ptr<ISongPicker>;

// The picker every playlist window uses from now on; null restores the plain list.
void SetSongPicker(ISongPickerPtr Picker);
ISongPickerPtr SongPicker();

// The plain list: a modal "Utwory" dialog listing artist, title, time and last play.
class TPlainSongPicker : public ISongPicker
{
public:
    std::optional<int> PickSong(QWidget *Parent, const TBaseClockObject *Item, const TPickPlace &Place = {}) override;
};
