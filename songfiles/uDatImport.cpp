/*
 * Imports the songs described by .dat files into the song library. CollectDatFiles expands folders
 * into file names, ReadCandidates loads them into FEntries, and Import then resolves the names of
 * characteristics to ids, skips duplicates and adds what is left, so ReadCandidates has to run
 * before Import. The library and the user's answers are reached through IImportLibrary and
 * IImportUI; the UI may be null, the library may not.
 */
#include "songfiles/uDatImport.h"

#include "core/uArUtils.h"
#include "core/uGraphicsBox.h"
#include "db/uDBSongsModule.h"
#include "rules/uArOptions.h"
#include "songfiles/uImportUtils.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString OptionsGroup = QStringLiteral("ImportOpt");
const QString StatusOk = QStringLiteral("OK");
const QString StatusNoAudio = QStringLiteral("Brak pliku muzycznego");
const QString StatusBadFile = QStringLiteral("Błąd w pliku");

// The starting folder is depth 0, so folders up to 64 levels below it are scanned and deeper ones
// are left out without a message.
constexpr int MaxFolderDepth = 64;

// False when the entry is missing or is not a number. In the second case Value has already been
// overwritten with 0, so the caller must discard it.
bool ReadInt(const QSettings &S, const QString &Name, int &Value)
{
    if (!S.contains(Name))
        return false;
    bool Ok = false;
    Value = S.value(Name).toInt(&Ok);
    return Ok;
}

void ScanFolder(const QString &Folder, QStringList &Files, int Depth)
{
    if (Depth > MaxFolderDepth)
        return;
    // Sorted by name with folders last, so a folder's own files come before those of its
    // subfolders. Hidden entries are included.
    const QFileInfoList Entries = QDir(Folder).entryInfoList(
        QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name | QDir::DirsLast);
    for (const QFileInfo &E : Entries) {
        if (E.isDir()) {
            // A link back up the tree would make the scan endless.
            if (!E.isSymLink())
                ScanFolder(E.absoluteFilePath(), Files, Depth + 1);
        } else if (E.fileName().endsWith(u".dat"_qs, Qt::CaseInsensitive)) {
            Files << E.absoluteFilePath();
        }
    }
}

// The characteristics the import resolves, in the order it asks about them.
struct TCharField
{
    TCharKind Kind;
    // Pointers to members let one loop read the name from a song and write the id back to it,
    // whichever field is meant.
    QString TSongData::*Name;
    int TBaseSong::*Id;
};
// The three tempo fields share one kind, so their names are looked up among the same options. A
// new characteristic needs only a row here.
const TCharField CharFields[] = {
    {TCharKind::Type, &TSongData::TypeStr, &TBaseSong::TypeId},
    {TCharKind::Atmosphere, &TSongData::AtmosphereStr, &TBaseSong::AtmosphereId},
    {TCharKind::Language, &TSongData::LanguageStr, &TBaseSong::LanguageId},
    {TCharKind::Tempo, &TSongData::TempoStr, &TBaseSong::TempoId},
    {TCharKind::Tempo, &TSongData::TempoInStr, &TBaseSong::TempoInId},
    {TCharKind::Tempo, &TSongData::TempoOutStr, &TBaseSong::TempoOutId},
    {TCharKind::Vocal, &TSongData::VocalStr, &TBaseSong::VocalId},
};

// Passes the calls on to the global SongsModule, testing it each time. While it is null, nothing
// is found and every add returns -1, so an import adds no songs instead of crashing.
class TSongsModuleImportLibrary : public IImportLibrary
{
public:
    int FindArtistId(const QString &Name) override { return SongsModule ? SongsModule->FindArtistId(Name, false) : -1; }
    bool SongExists(int ArtistId, const QString &Title) override
    {
        int Id = -1;
        return SongsModule && SongsModule->FindSongId(ArtistId, Title, Id);
    }
    int FindOrAddLabel(const QString &Value) override { return SongsModule ? SongsModule->FindOrAddLabel(Value) : -1; }
    int AddSong(const TSongData &Song) override { return SongsModule ? SongsModule->AddImportedSong(Song) : -1; }
};

} // namespace

// ---- Options ----------------------------------------------------------------------------

TImportOptions TImportOptions::Load()
{
    TImportOptions O;
    const auto Root = OpenRegistryRoot();
    Root->beginGroup(OptionsGroup);
    const QVariant Paths = Root->value(u"paths"_qs);
    const bool PathsOk = !Paths.isValid() || Paths.canConvert<QString>();
    // All or nothing: if either label id is missing or unreadable, the stored paths are dropped
    // too and the defaults are returned, as happens when nothing was saved yet. Missing paths are
    // accepted as an empty list.
    if (!ReadInt(*Root, u"toLabel1Id"_qs, O.ToLabel1Id) || !ReadInt(*Root, u"toLabel2Id"_qs, O.ToLabel2Id) || !PathsOk)
        return TImportOptions();
    // Save joins the paths with CR LF; splitting at LF leaves a CR that trimmed() removes, so
    // either line end can be read.
    for (const QString &Line : Paths.toString().split(u'\n')) {
        const QString Folder = Line.trimmed();
        if (!Folder.isEmpty())
            O.Paths << Folder;
    }
    O.Subfolders = TextToBool(Root->value(u"subfolders"_qs).toString(), false);
    return O;
}

void TImportOptions::Save() const
{
    const auto Root = OpenRegistryRoot();
    Root->beginGroup(OptionsGroup);
    Root->setValue(u"toLabel1Id"_qs, ToLabel1Id);
    Root->setValue(u"toLabel2Id"_qs, ToLabel2Id);
    Root->setValue(u"paths"_qs, Paths.join(u"\r\n"_qs));
    Root->setValue(u"subfolders"_qs, Subfolders);
}

std::shared_ptr<IImportLibrary> SongsModuleImportLibrary()
{
    return std::make_shared<TSongsModuleImportLibrary>();
}

// ---- Texts and files --------------------------------------------------------------------

QString TooLongTextMessage(const QString &Caption, int Limit)
{
    return QStringLiteral("Tekst w polu '%1' jest zbyt długi. Maksymalna tekstu w tym polu to %2 znaków.")
        .arg(Caption)
        .arg(Limit);
}

// The dots count towards the limit: "abcdefgh" with limit 6 becomes "abc...". Below 4 the dots
// would leave no room for any text, so it is simply cut, and a negative limit gives an empty text.
QString CutTextToLimit(const QString &Text, int Limit)
{
    if (Text.size() <= Limit)
        return Text;
    if (Limit < 4)
        return Text.left(qMax(0, Limit));
    return Text.left(Limit - 3) + u"..."_qs;
}

// Only folders are filtered by extension; an entry that is not a folder is taken as it stands,
// even if it does not exist. Repeats are kept, so a file named both directly and through its
// folder is listed twice.
QStringList CollectDatFiles(const QStringList &Entries)
{
    QStringList Files;
    for (const QString &Entry : Entries) {
        if (QFileInfo(Entry).isDir())
            ScanFolder(Entry, Files, 0);
        else
            Files << Entry;
    }
    return Files;
}

QString TDatFileEntry::StatusText() const
{
    // Has to come first: an entry whose file could not be loaded has no Song to look into. A
    // missing audio file changes only the text; it does not stop the import.
    if (!CanImport())
        return StatusBadFile;
    return Song->FileName.isEmpty() ? StatusNoAudio : StatusOk;
}

// ---- Import -----------------------------------------------------------------------------

TDatImporter::TDatImporter(std::shared_ptr<IImportLibrary> Library, std::shared_ptr<IImportUI> UI)
    : FLibrary(std::move(Library)), FUI(std::move(UI))
{}

TDatImporter::~TDatImporter() = default;

// Any Source other than the two tested here means no label, and the library is not asked.
int TDatImporter::LabelFor(int Source, const TSongData &Song)
{
    QString Text;
    if (Source == TImportOptions::LabelFromQuality)
        Text = Song.Quality;
    else if (Source == TImportOptions::LabelFromCode)
        Text = Song.Code;
    // A file without the value gives no label rather than a nameless one.
    return Text.isEmpty() ? -1 : FLibrary->FindOrAddLabel(Text);
}

void TDatImporter::ReadCandidates(const QStringList &Files, const TImportOptions &Options)
{
    TWaitCursor Wait;
    FEntries.clear();
    TAudioFileFinder Finder(Options.Paths, Options.Subfolders);
    const auto Cut = [this](const QString &Caption, QString &Text, int Limit) {
        if (FUI)
            FUI->CutTooLongText(Caption, Text, Limit);
    };
    for (const QString &File : Files) {
        TDatFileEntry Entry;
        Entry.FilePath = File;
        Entry.FileName = QFileInfo(File).fileName();
        auto Song = std::make_unique<TDatSongData>();
        // A file that fails to load still gets an entry, with no Song, so that StatusText can
        // report it.
        if (LoadSongFromDatFile(*Song, File, &Finder)) {
            // The library is asked for labels while reading, so this happens even for entries that
            // Import later skips. It also comes before the length check, so the label is made from
            // the text as loaded.
            Song->Label1_Id = LabelFor(Options.ToLabel1Id, *Song);
            Song->Label2_Id = LabelFor(Options.ToLabel2Id, *Song);
            Song->CheckTextLengths(Cut);
            Entry.Song = std::move(Song);
        }
        FEntries.push_back(std::move(Entry));
    }
}

// Tries the cheapest answer first: an existing option, then a remembered alias, then the user.
// Returns -1 when the field is left without an option. OptionsChanged is only ever set here, so
// one flag can collect the outcome of several calls.
int TDatImporter::ResolveOption(TCharKind Kind, const QString &Name, TCharAliases &Aliases, bool &OptionsChanged)
{
    if (Name.isEmpty())
        return -1;
    if (const int Id = CharOptionId(Kind, Name); Id >= 0)
        return Id;
    // An alias settles the matter even if its target is not an option; the user is not asked
    // again.
    if (const QString Alias = Aliases.AliasOf(Kind, Name); !Alias.isEmpty())
        return CharOptionId(Kind, Alias);
    if (!FUI)
        return -1;
    const IImportUI::TUnknownAnswer Answer = FUI->UnknownOption(Kind, Name);
    switch (Answer.Action) {
    case IImportUI::TUnknownAction::AddToList: OptionsChanged = true; return AddCharOption(Kind, Name);
    case IImportUI::TUnknownAction::Replace:
        // Remembered so that later songs with the same name can be settled by the alias step
        // above.
        if (Answer.AlwaysReplace && !Answer.Replacement.isEmpty())
            Aliases.AddAlias(Kind, Name, Answer.Replacement);
        return CharOptionId(Kind, Answer.Replacement);
    case IImportUI::TUnknownAction::Ignore:
    case IImportUI::TUnknownAction::Cancel: break;
    }
    return -1;
}

void TDatImporter::ResolveCharacteristics(TSongData &Song, TCharAliases &Aliases)
{
    bool OptionsChanged = false;
    for (const TCharField &F : CharFields)
        Song.*F.Id = ResolveOption(F.Kind, Song.*F.Name, Aliases, OptionsChanged);
    // Saved once per song, after all its fields, and only if an option was added.
    if (OptionsChanged && ArOptions)
        ArOptions->SaveCharacteristics();
}

bool TDatImporter::IsDuplicate(const TSongData &Song)
{
    // An unknown artist cannot have the song yet, so SongExists is never called with a negative
    // id.
    const int ArtistId = FLibrary->FindArtistId(Song.ArtName);
    if (ArtistId < 0 || !FLibrary->SongExists(ArtistId, Song.Title))
        return false;
    if (FUI)
        FUI->SongAlreadyInLibrary(
            QStringLiteral("Utwór %1 - %2 już jest wpisany do bazy.").arg(Song.ArtName, Song.Title));
    return true;
}

// Returns the number of songs really added; a negative id from AddSong is not counted, and the
// loop goes on with the next entry.
int TDatImporter::Import()
{
    TWaitCursor Wait;
    // Saves the alias lists it loaded when it goes, however the import ends.
    TCharAliases Aliases;
    int Added = 0;
    for (TDatFileEntry &Entry : FEntries) {
        if (!Entry.CanImport() || !Entry.Song->Import)
            continue;
        // Writes the ids into the song, so it must precede AddSong.
        ResolveCharacteristics(*Entry.Song, Aliases);
        // Asked right before each add and not once up front, so the check comes after earlier
        // songs of this run were handed to the library.
        if (IsDuplicate(*Entry.Song))
            continue;
        if (FLibrary->AddSong(*Entry.Song) >= 0)
            ++Added;
    }
    return Added;
}
