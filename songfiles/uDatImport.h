#pragma once

#include "core/uArUtils.h"
#include "db/uSongData.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class TCharAliases;

// Import of songs from metadata files: the options, the candidate list and the import into the
// library. The windows only show the candidates and answer the questions of IImportUI.

// Stored under the settings root in "ImportOpt".
struct TImportOptions
{
    static constexpr int LabelFromQuality = 0;
    static constexpr int LabelFromCode = 1;

    int ToLabel1Id = -1;
    int ToLabel2Id = -1;
    QStringList Paths;
    bool Subfolders = false;

    // Unreadable or mistyped values give the defaults of all four.
    static TImportOptions Load();
    void Save() const;
};

// The library as the import needs it (the songs module; a test gives its own).
class IImportLibrary
{
public:
    virtual ~IImportLibrary() = default;
    virtual int FindArtistId(const QString &Name) = 0;               // letter case ignored, -1 when none
    virtual bool SongExists(int ArtistId, const QString &Title) = 0; // exact title
    virtual int FindOrAddLabel(const QString &Value) = 0;
    // Creates artist and album by name when missing; the new song's id, -1 on failure.
    virtual int AddSong(const TSongData &Song) = 0;
};
std::shared_ptr<IImportLibrary> SongsModuleImportLibrary();

// The questions of the import, answered by the dialogs (or the command line).
class IImportUI
{
public:
    enum class TUnknownAction { AddToList, Ignore, Replace, Cancel };
    struct TUnknownAnswer
    {
        TUnknownAction Action = TUnknownAction::AddToList;
        QString Replacement; // option name for Replace
        bool AlwaysReplace = false;
    };

    virtual ~IImportUI() = default;
    // Text is longer than Limit; the answer may shorten it (or leave it).
    virtual void CutTooLongText(const QString &Caption, QString &Text, int Limit) = 0;
    virtual TUnknownAnswer UnknownOption(TCharKind Kind, const QString &Value) = 0;
    // "Utwór %s - %s już jest wpisany do bazy." as information.
    virtual void SongAlreadyInLibrary(const QString &Text) = 0;
};

// "Tekst w polu '%s' jest zbyt długi. ..." of the over-long text question.
QString TooLongTextMessage(const QString &Caption, int Limit);
// The automatic cut: the first Limit - 3 characters and "..." (below 4, the first Limit).
QString CutTextToLimit(const QString &Text, int Limit);

// Every entry in order: a folder gives its ".dat" files, its subfolders' ones included; any
// other entry is taken as it is.
QStringList CollectDatFiles(const QStringList &Entries);

class TDatSongData : public TSongData
{
public:
    bool Import = true;
};

struct TDatFileEntry
{
    QString FilePath;
    std::unique_ptr<TDatSongData> Song; // none when the file could not be read
    QString FileName;                   // without folder

    bool CanImport() const { return Song && !Song->ArtName.isEmpty() && !Song->Title.isEmpty(); }
    QString StatusText() const; // "OK", "Brak pliku muzycznego", "Błąd w pliku"
};

// One import run. Used on the main thread; labels are created in the library already while the
// candidates are read, as the user then sees them in the list.
class TDatImporter
{
public:
    TDatImporter(std::shared_ptr<IImportLibrary> Library, std::shared_ptr<IImportUI> UI);
    ~TDatImporter();

    void ReadCandidates(const QStringList &Files, const TImportOptions &Options);
    std::vector<TDatFileEntry> &Entries() { return FEntries; }

    // Imports the checked candidates; the number added to the library. The alias files used
    // are saved at the end.
    int Import();

    // The option id of Name within Kind: found, through an alias, or as the user decides.
    int ResolveOption(TCharKind Kind, const QString &Name, TCharAliases &Aliases, bool &OptionsChanged);

private:
    int LabelFor(int Source, const TSongData &Song);
    void ResolveCharacteristics(TSongData &Song, TCharAliases &Aliases);
    bool IsDuplicate(const TSongData &Song);

    std::shared_ptr<IImportLibrary> FLibrary;
    std::shared_ptr<IImportUI> FUI;
    std::vector<TDatFileEntry> FEntries;
};
