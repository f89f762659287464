#pragma once

#include "core/uTDateTime.h"
#include "playlists/uResultSongData.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class IPlaylistDialogs;
class IPlaylistLibrary;

// The two day playlist formats: the current (pending) playlist "CurrentRoot", which keeps
// everything needed to go on editing, and the accepted history "PalyList", which is only read
// back for viewing. Both are Windows-1250 text with CR LF lines.

using TDayRowCallback = std::function<void(std::unique_ptr<TResultSongData> Row)>;

// Reads a current-format file and hands each row to OnRow. Light mode takes only the song id,
// the start and the song's artist id (for play statistics). In full mode a song that left the
// library is dropped, or, when AskDeleted is given and the user says No, kept without a song.
// False when the file is missing, OnRow is empty or the root is absent. Throws EArError when
// the file cannot be read. Library defaults to SongsModuleLibrary().
bool ReadDayPlaylist(const QString &FileName, IPlaylistDialogs *AskDeleted, bool Light, const TDayRowCallback &OnRow,
                     IPlaylistLibrary *Library = nullptr);
// The same for the current file of Day; false when it does not exist.
bool ReadCurrentDay(IPlaylistDialogs *AskDeleted, bool Light, const TDayRowCallback &OnRow, TDateTime Day,
                    IPlaylistLibrary *Library = nullptr);

QStringList CurrentFileLines(const QList<const TResultSongData *> &Rows);
QStringList HistoryFileLines(const QList<const TResultSongData *> &Rows, TDateTime Day);

// Writes the history file of Day. Without Overwrite an existing file is left alone: the user
// is told "Play lista na dzień %s już istnieje." (when Dialogs is given) and false returned.
// A write error is logged and gives false, with the system's reason in ErrorText.
bool SaveHistoryFile(const QList<const TResultSongData *> &Rows, bool Overwrite, TDateTime Day,
                     IPlaylistDialogs *Dialogs = nullptr, QString *ErrorText = nullptr);

// The date-time as the program shows it by default: "dd.MM.yyyy", with " HH:mm:ss" only when
// there is a time of day.
QString DefaultDateTimeText(TDateTime Value);

// Texts of the formats and messages, shared with the history view and the playlist model.
namespace PlaylistTexts {
QString CurrentRoot();     // "CurrentRoot"
QString HistoryRoot();     // "PalyList"
QString ResultLogSource(); // "Wynik"
QString DeletedSongQuestion(const QString &Artist, const QString &Title);
QString HistoryExists(TDateTime Day);
} // namespace PlaylistTexts
