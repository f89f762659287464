#pragma once

#include "songfiles/Execfile.h"

#include <QString>
#include <QStringList>
#include <functional>

// The external audio player configured in "odtwarzacz.dat" (program folder): line 1 the player
// program, line 2 the parameter pattern in which "%s" stands for the audio file. The program
// only reads that file.

inline constexpr const char16_t *PlayerConfigName = u"odtwarzacz.dat";

struct TPlayerConfig
{
    QString Program; // trimmed
    QString Pattern; // as written
};

// False with the reason in ErrorText when the file cannot be read; a file of fewer lines
// leaves the missing parts empty.
bool ReadPlayerConfig(const QString &FileName, TPlayerConfig &Config, QString &ErrorText);
// Exactly one "%", and it is the one of "%s".
bool IsValidPlayerPattern(const QString &Pattern);
// The pattern is split into arguments first and the audio path is put in afterwards, so the
// path stays one argument whatever it holds (spaces, quotes, "%", shell characters). Quotes
// around "%s" in the pattern only group, as they would on a command line.
QStringList PlayerArguments(const QString &Pattern, const QString &AudioPath);
// Folder, a separator when the folder lacks one, and the file name.
QString SongAudioPath(const QString &Folder, const QString &FileName);

// Plays a song's audio file. Every problem is handed to the error handler (the window shows it
// as an error box, the command line prints it); nothing is raised.
class TSongPlayer
{
public:
    using TErrorHandler = std::function<void(const QString &Text)>;

    explicit TSongPlayer(TErrorHandler OnError, QString ConfigFileName = QString());
    virtual ~TSongPlayer() = default;

    // True when the player was started.
    bool Play(const QString &Folder, const QString &FileName);

protected:
    // The start itself, separate so that a caller can wait for the player.
    virtual bool Start(TExecFile &Exec);

private:
    bool LoadPlayer(TPlayerConfig &Config);
    void Error(const QString &Text) const;

    TErrorHandler FOnError;
    QString FConfigFileName;
};
