#pragma once

#include "db/uDBSong.h"
#include "db/uSongData.h"

#include <QHash>
#include <QString>
#include <QStringList>

// Song metadata files (".dat") as songs: reading one into a TSongData, writing a library song
// into one, and finding the audio file that belongs to one.

// The three-letter keys of the file and the captions the program shows for them.
struct TDatKey
{
    const char16_t *Key;
    const char16_t *Caption;
};
// In the order a song is written.
const QList<TDatKey> &DatKeys();
bool IsDatKey(const QString &Name);              // letter case ignored
QString DatKeyOfCaption(const QString &Caption); // empty for unknown captions

inline constexpr int DefaultDatMix = 3000;

struct TAudioFileLocation
{
    QString FileName; // the entry's name as listed, with its extension
    QString Folder;   // with a trailing "/"
    QString Ext;      // the extension that was tried ("mp3")
    bool IsEmpty() const { return FileName.isEmpty(); }
};

// Finds audio files for many metadata files at once: keeps each folder's listing, so that an
// import of thousands of files reads every folder once. Names compare without regard to
// letter case, as the playout system's file system does. Symbolic links to folders are not
// followed (a link loop would never end the search).
class TAudioFileFinder
{
public:
    TAudioFileFinder(QStringList SearchFolders, bool IncludeSubfolders);
    TAudioFileLocation Find(const QString &DatFileName);

private:
    struct TFolder
    {
        QHash<QString, QString> Files; // lower-case name -> name as listed
        QStringList Subfolders;        // full paths, listing order
    };
    const TFolder &Folder(const QString &Path);
    QString FindIn(const QString &Folder, const QString &Name);
    QString FindBelow(const QString &Folder, const QString &Name, int Depth, QString &FoundIn);

    QStringList FSearchFolders;
    bool FIncludeSubfolders;
    QHash<QString, TFolder> FFolders;
};

TAudioFileLocation FindSongAudioFile(const QString &DatFileName, const QStringList &SearchFolders,
                                     bool IncludeSubfolders);

// Reads FileName into Song. With a finder, the audio file is searched (and the metadata file's
// folder taken when none is found); without one the audio fields stay as they were. True when
// the file was read and holds both a title and an artist. Never raises.
bool LoadSongFromDatFile(TSongData &Song, const QString &FileName, TAudioFileFinder *Finder = nullptr);
bool LoadSongFromDatFile(TSongData &Song, const QString &FileName, const QStringList &SearchFolders,
                         bool IncludeSubfolders);

// Writes Song into FileName, creating it or updating its lines in place; lines of other
// programs and fields the song lacks stay. Raises EArError with the system's reason on failure.
void SaveSongToDatFile(const TDBSong &Song, const QString &FileName);

// Time values of the file: "mm:ss.zzz", unset (negative) as "00:00:000".
QString DatTimeText(int Ms);
int DatTimeToMs(const QString &Text);
