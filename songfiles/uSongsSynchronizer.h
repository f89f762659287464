#pragma once

#include "core/uBasePrgressObject.h"
#include "db/uSongData.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

// Keeps library songs in step with their metadata files: lists every property whose library
// value differs from the file's and copies chosen properties one way or the other. Runs on the
// main thread; the library is read and written only through SongsModule, under its lock.

// One differing property: its caption and both values as the user sees them.
class TSynchProperties
{
public:
    TSynchProperties(QString ACaption, QString ACurrentValue, QString ADatValue);
    virtual ~TSynchProperties() = default;

    // A property the file lacks is not taken over unless the user asks for it.
    bool CheckedByDefault() const { return CurrentValue.isEmpty() || !DatValue.isEmpty(); }

    QString Caption;
    QString CurrentValue; // the library's ("Wartość bieżąca")
    QString DatValue;     // the file's ("Wartość DAT")
};

class TSynchTimeProperties : public TSynchProperties
{
public:
    TSynchTimeProperties(const QString &ACaption, int ACurrentMs, int ADatMs);

    int CurrentMs;
    int DatMs;
};

// The additional fields. The lists themselves are kept, so that applying them never has to
// parse the display text back.
class TSynchListProperties : public TSynchProperties
{
public:
    TSynchListProperties(const QString &ACaption, const TAddFields &ACurrent, const TAddFields &ADat);

    TAddFields Current;
    TAddFields Dat;
};

// name=value items joined by commas; an item holding a comma, a double quote, a space or a
// control character is put in double quotes with inner double quotes doubled.
QString AddFieldsText(const TAddFields &Fields);
// True when the two lists hold different name=value lines (letter case ignored).
bool AddFieldsDiffer(const TAddFields &Library, const TAddFields &File);

inline const QString AddFieldsCaption = QStringLiteral("Dodatkowe pola");

using TSynchPropertiesPtr = std::unique_ptr<TSynchProperties>;

// One library song under synchronisation and its differences from its metadata file.
class TSynchSong
{
public:
    explicit TSynchSong(int SongId);

    int SongId() const { return FSongId; }
    const TSongData &LibrarySong() const { return FLibrary; }
    QString ArtName() const { return FLibrary.ArtName; }
    QString Title() const { return FLibrary.Title; }
    bool Exists() const { return FExists; }
    QString DatFileName() const { return FDatFileName; }
    bool NoFile() const { return FNoFile; }

    // Sorted by caption without regard to letter case, one per caption.
    const std::vector<TSynchPropertiesPtr> &Differences() const { return FDifferences; }
    const TSynchProperties *Difference(const QString &Caption) const;
    bool HasDifferences() const { return !FDifferences.empty(); }

    // Reads the library side; false when the song is no longer in the library.
    bool LoadFromLibrary();
    // Where the song's audio file lies, with ".dat" for its extension; empty when the library
    // names no existing audio folder.
    QString ExpectedDatFileName() const;
    // Reads the library side and the file beside the audio file and compares them.
    void FindAndCompare();
    // Compares the library side with FileName. On failure the song has the no-file flag.
    bool CompareWith(const QString &FileName);
    // Another file chosen by the user: on success it becomes the song's file.
    bool LocateDatFile(const QString &FileName);
    // Reads the library side again and compares it with the current file again.
    void Refresh();

private:
    void AddDifference(TSynchPropertiesPtr Property);
    void CompareTexts(const TSongData &File);
    void CompareTimes(const TSongData &File);

    int FSongId;
    TSongData FLibrary;
    bool FExists = false;
    QString FDatFileName;
    bool FNoFile = true;
    std::vector<TSynchPropertiesPtr> FDifferences;
};

using TSynchSongPtr = std::unique_ptr<TSynchSong>;

// The comparison engine behind the synchronisation window and the command line. Owns the songs
// kept after comparison (those with differences or without a readable file). Progress and
// cancelling go through TBasePrgressObject; nothing here asks the user anything.
class TSongsSynchronizer : public TBasePrgressObject
{
public:
    enum class TTarget { Library, DatFile };
    // The chosen properties of one kept song.
    struct TChoice
    {
        int Index = -1;
        QStringList Captions;
    };
    // "%s - %s.\rBłąd zapisu do bazy danych: \"%s\"." for one song.
    using TErrorEvent = std::function<void(const TSynchSong &Song, const QString &Text)>;

    // From this many songs on, building the list is worth a cancellable progress window.
    static constexpr int ProgressWindowSongs = 26;
    // From this many selected rows on, updating is worth a cancellable progress window.
    static constexpr int ProgressWindowRows = 51;

    void Cancel() override { FCancelled = true; }
    bool Cancelled() const { return FCancelled; }

    // Compares every song; true when cancelled. Kept songs are sorted by artist and title.
    bool BuildDifferences(const QList<int> &SongIds);
    int Count() const { return int(FSongs.size()); }
    TSynchSong &Song(int Index) { return *FSongs.at(Index); }

    // Applies the file values of Captions to the library song and sends it to the library.
    bool UpdateLibrary(int Index, const QStringList &Captions, QString &ErrorText);
    // Sets the library values of Captions in the song's metadata file.
    bool UpdateDatFile(int Index, const QStringList &Captions);
    // Updates every choice in order, comparing each song again afterwards; the number of
    // songs updated. Stops early when cancelled.
    int Update(TTarget Target, const QList<TChoice> &Choices, const TErrorEvent &OnError = {});

    // The captions of a song's differences that start checked.
    static QStringList DefaultCaptions(const TSynchSong &Song);
    // The metadata key of a caption ("Mix" for "Mix"); empty for unknown captions and for the
    // additional fields, which have no single key.
    static QString KeyOfCaption(const QString &Caption);

private:
    std::vector<TSynchSongPtr> FSongs;
    bool FCancelled = false;
};

QString SynchSongText(const TSynchSong &Song); // "%s - %s" (artist, title)

// How a song's row of the synchronisation window reads: its metadata file (or that there is
// none), whether it differs, and whether it may be chosen for an update.
enum class TSynchRowKind { NoFile, Same, Differs };
struct TSynchRowState
{
    TSynchRowKind Kind = TSynchRowKind::Differs;
    QString Detail;
    bool Checkable = false;
};
TSynchRowState SynchRowState(const TSynchSong &Song);
QString LibraryWriteErrorText(const TSynchSong &Song, const QString &Error);

inline const QString NoDifferencesText = QStringLiteral("Nie znaleziono róznic dla wybranych wpisów");
inline const QString NoDatFileText = QStringLiteral("Nie znaleziono pliku DAT");
inline const QString LoadingDataText = QStringLiteral("Ładowanie danych...");
inline const QString SynchronizingText = QStringLiteral("Trwa synchronizacja...");
