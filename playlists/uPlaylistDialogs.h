#pragma once

#include <QString>

#include <optional>

class TBaseClockObject;
class TResultModel;

// Icon and buttons of a message: errors and information have one OK button, questions (and
// errors asked as questions) Yes and No.
enum class TDialogKind { Error, Information, Confirmation };

// Where a picked song goes: the playlist line it fills or replaces, so that the picker can tell
// what each song would break there. No playlist when the song goes to no line of a day yet.
struct TPickPlace
{
    const TResultModel *Playlist = nullptr;
    int Line = -1;
};

// The user-facing side of day playlist work. The playlist window answers with dialogs and the
// songs window, the command line with its own prompts; tests answer directly.
class IPlaylistDialogs
{
public:
    virtual ~IPlaylistDialogs() = default;
    // True for Yes.
    virtual bool AskYesNo(TDialogKind Kind, const QString &Text) = 0;
    virtual void ShowMessage(TDialogKind Kind, const QString &Text) = 0;
    // Lets the user choose a song, the library sorted by "LastPlayDate"; with an Item only the
    // songs meeting its song category and characteristic conditions are offered. Nothing when
    // the user cancels.
    virtual std::optional<int> PickSong(const TBaseClockObject *Item, const TPickPlace &Place) = 0;
};
