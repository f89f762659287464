/*
 * Turns a ".dat" metadata file into a song, writes a library song back into such a file, and finds
 * the audio file that goes with one. A read runs in stages over one TDatFile: the known keys are
 * taken first, and the lines left over become the song's additional fields. The audio search goes
 * through TAudioFileFinder, whose folder listings live as long as the finder, so a caller with
 * many files should share one. A write loads an existing file before it sets values, which is what
 * preserves foreign lines. DatKeys is the common table behind the key checks and the caption
 * lookups of the synchroniser.
 */
#include "songfiles/uImportUtils.h"

#include "core/uArError.h"
#include "core/uArUtils.h"
#include "rules/uArFreqGroups.h"
#include "rules/uArOptions.h"
#include "songfiles/uDatFile.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Depth limit of the subfolder search, so a pathological tree cannot exhaust the stack.
constexpr int MaxFolderDepth = 64;

const QStringList &AudioExtensions()
{
    // The order is a priority: Find tries one extension in all its folders before the next, so
    // "a.mp2" in a search folder wins over "a.mp3" next to the metadata file.
    static const QStringList Exts = {u"mp2"_qs, u"mp3"_qs, u"wav"_qs};
    return Exts;
}

QString WithSlash(const QString &Folder)
{
    return Folder.endsWith(u'/') ? Folder : Folder + u'/';
}

// Spaces and control characters, as the playout system pads its values.
QString TrimControl(const QString &Text)
{
    // Only the ends are cut; blanks inside stay. A text of nothing but padding gives an empty
    // string, because the second loop stops as soon as E meets B.
    qsizetype B = 0;
    qsizetype E = Text.size();
    while (B < E && Text.at(B).unicode() <= 0x20)
        ++B;
    while (E > B && Text.at(E - 1).unicode() <= 0x20)
        --E;
    return Text.mid(B, E - B);
}

// Gives -1 for an empty value or one that is not a whole number: " 1999 " gives 1999, "1999?"
// gives -1.
int YearOf(const QString &Text)
{
    bool Ok = false;
    const int Year = Text.trimmed().toInt(&Ok);
    return Ok ? Year : -1;
}

// "1 - Ballada" is how older files numbered the type; only the name is an option.
QString TypeName(const QString &Value)
{
    // Only a single character before the dash counts as the number: "1 - Ballada" gives "Ballada",
    // while "12 - Rock" has "2 -" at that place and stays whole.
    return Value.mid(1, 3) == u" - "_qs ? Value.mid(4) : Value;
}

int CategoryIdByName(const QString &Name)
{
    return ArOptions ? ArOptions->Categories().IdByName(Name) : 1;
}

// A song stores its category as the id in decimal text, so the text is converted before the
// lookup. Text that is no number, or options that are not loaded, give an empty name.
QString CategoryNameOf(const QString &CategoryText)
{
    bool Ok = false;
    const int Id = CategoryText.toInt(&Ok);
    if (!Ok || !ArOptions)
        return QString();
    return ArOptions->Categories().NameOf(Id);
}

void ReadTexts(TSongData &Song, TDatFile &File)
{
    Song.Title = TrimControl(File.Take(u"Tyt"_qs));
    Song.ArtName = TrimControl(File.Take(u"Wyk"_qs));
    Song.AlbumTitle = TrimControl(File.Take(u"Pta"_qs));
    Song.Author = TrimControl(File.Take(u"Aut"_qs));
    Song.Company = TrimControl(File.Take(u"Wyd"_qs));
    Song.Composer = TrimControl(File.Take(u"Kom"_qs));
    Song.Producer = TrimControl(File.Take(u"Pro"_qs));
    Song.PublYear = YearOf(File.Take(u"Rok"_qs));
    Song.Year = Song.PublYear;
}

// Stores names only. No option ids are looked up here, so a name that is no option passes through
// unchanged.
void ReadCharacteristics(TSongData &Song, TDatFile &File)
{
    Song.TypeStr = TypeName(File.Take(u"Typ"_qs));
    Song.TempoStr = File.Take(u"Tmc"_qs);
    Song.TempoInStr = File.Take(u"Tmi"_qs);
    Song.TempoOutStr = File.Take(u"Tmo"_qs);
    Song.VocalStr = File.Take(u"Gen"_qs);
    Song.AtmosphereStr = File.Take(u"Nas"_qs);
    Song.LanguageStr = File.Take(u"Nar"_qs);
}

void ReadTimes(TSongData &Song, TDatFile &File)
{
    Song.FadeIn = DatTimeToMs(File.Take(u"FIn"_qs));
    Song.FadeOut = DatTimeToMs(File.Take(u"FOu"_qs));
    const QString Mix = File.Take(u"Mix"_qs);
    // A missing or empty mix value gets the default of 3000 ms; the other times have no default at
    // this point.
    Song.Mix = Mix.isEmpty() ? DefaultDatMix : DatTimeToMs(Mix);
    Song.Intro = DatTimeToMs(File.Take(u"Int"_qs));
    Song.Outro = DatTimeToMs(File.Take(u"Out"_qs));
    Song.NBegin = DatTimeToMs(File.Take(u"NwP"_qs));
    Song.NEnd = DatTimeToMs(File.Take(u"NwK"_qs));
    const int Total = DatTimeToMs(File.Take(u"Tot"_qs));
    // The single total fills both play times; the synchroniser compares FullPlayTime as "Czas".
    Song.SetPlayTime(Total);
    Song.FullPlayTime = Total;
}

void ReadCategoryAndDetails(TSongData &Song, TDatFile &File)
{
    Song.CategoryName = File.Take(u"Ktg"_qs);
    // Both forms are kept, the name as read and the id as text. Without loaded options the id
    // becomes "1".
    Song.Category = QString::number(CategoryIdByName(Song.CategoryName));
    Song.Quality = TrimControl(File.Take(u"Jak"_qs));
    Song.Code = TrimControl(File.Take(u"Kod"_qs));
    // The library keeps these per song, but the file has no say in them.
    Song.Compress.clear();
    Song.Frequency = -1;
    Song.Mode = 0;
}

void ReadAudioLocation(TSongData &Song, const QString &FileName, TAudioFileFinder &Finder)
{
    const TAudioFileLocation Audio = Finder.Find(FileName);
    Song.SetFileName(Audio.FileName);
    // When nothing was found, the song has an empty file name but still a folder: that of the
    // metadata file.
    Song.Path = Audio.Folder.isEmpty() ? WithSlash(QFileInfo(FileName).absolutePath()) : Audio.Folder;
}

// Has to run after the known keys and "BPM" were taken, since it does not filter them: a known key
// still present would become an additional field too.
void ReadAdditionalFields(TSongData &Song, const TDatFile &File)
{
    for (int I = 0; I < File.Count(); ++I) {
        const TDatFile::TLine &L = File.Line(I);
        // Blank lines and lines without "=" carry no field; keeping them out of the field
        // names spares the user an unnamed field in every song.
        if (!L.HasSeparator || L.Name.isEmpty())
            continue;
        // Reading reaches beyond Song here: the field name also enters the shared list, even if
        // the caller later discards the song.
        if (ArAdditionalFields)
            ArAdditionalFields->Add(L.Name);
        Song.AddFields.SetValue(L.Name, L.Value);
    }
}

QString OptionName(TCharKind Kind, int Id)
{
    return CharOptionNameOrEmpty(Kind, Id);
}

// Keys and order follow DatKeys. A key added here needs an entry there as well, otherwise IsDatKey
// would let an additional field of the same name overwrite it in SaveSongToDatFile.
QList<QPair<QString, QString>> SongValues(const TDBSong &S)
{
    return {
        {u"Tyt"_qs, S.Title},
        {u"Wyk"_qs, S.Art_Name},
        {u"Pta"_qs, S.Album_Title},
        {u"Aut"_qs, S.ZAIKS.Author},
        {u"Pro"_qs, S.ZAIKS.Producer},
        {u"Wyd"_qs, S.ZAIKS.Company},
        {u"Kom"_qs, S.ZAIKS.Composer},
        {u"Rok"_qs, QString::number(S.ZAIKS.PublYear)},
        {u"Typ"_qs, OptionName(TCharKind::Type, S.Chars.TypeId)},
        {u"Tmc"_qs, OptionName(TCharKind::Tempo, S.Chars.TempoId)},
        {u"Tmi"_qs, OptionName(TCharKind::Tempo, S.Chars.TempoInId)},
        {u"Tmo"_qs, OptionName(TCharKind::Tempo, S.Chars.TempoOutId)},
        {u"Gen"_qs, OptionName(TCharKind::Vocal, S.Chars.VocalId)},
        {u"Nas"_qs, OptionName(TCharKind::Atmosphere, S.Chars.AtmosphereId)},
        {u"Nar"_qs, OptionName(TCharKind::Language, S.Chars.LanguageId)},
        {u"FIn"_qs, DatTimeText(S.Cues.FadeIn)},
        {u"FOu"_qs, DatTimeText(S.Cues.FadeOut)},
        {u"Mix"_qs, DatTimeText(S.Cues.Mix)},
        {u"Int"_qs, DatTimeText(S.Cues.Intro)},
        {u"Out"_qs, DatTimeText(S.Cues.Outro)},
        {u"NwP"_qs, DatTimeText(S.Cues.NBegin)},
        {u"NwK"_qs, DatTimeText(S.Cues.NEnd)},
        {u"Tot"_qs, DatTimeText(S.Song_Time)},
        {u"Ktg"_qs, CategoryNameOf(S.Category)},
        {u"Jak"_qs, S.Details.Quality},
        {u"Kod"_qs, S.Details.Code},
    };
}

} // namespace

const QList<TDatKey> &DatKeys()
{
    // The captions also serve as lookup keys: the synchroniser gets from a difference to its file
    // key through them. Its tables therefore have to spell them alike, down to the colon of "Tempo
    // początkowe:".
    static const QList<TDatKey> Keys = {
        {u"Tyt", u"Tytuł"},
        {u"Wyk", u"Artysta"},
        {u"Pta", u"Album"},
        {u"Aut", u"Autor"},
        {u"Pro", u"Producent"},
        {u"Wyd", u"Wytwórnia"},
        {u"Kom", u"Kompozytor"},
        {u"Rok", u"Rok wydania"},
        {u"Typ", u"Typ"},
        {u"Tmc", u"Tempo"},
        {u"Tmi", u"Tempo początkowe:"},
        {u"Tmo", u"Tempo końcowe"},
        {u"Gen", u"Wokal"},
        {u"Nas", u"Nastrój"},
        {u"Nar", u"Język"},
        {u"FIn", u"Fade IN"},
        {u"FOu", u"Fade OUT"},
        {u"Mix", u"Mix"},
        {u"Int", u"Intro"},
        {u"Out", u"Outro"},
        {u"NwP", u"Nowy początek"},
        {u"NwK", u"Nowy koniec"},
        {u"Tot", u"Czas"},
        {u"Ktg", u"Kategoria"},
        {u"Jak", u"Jakość"},
        {u"Kod", u"Kod"},
    };
    return Keys;
}

bool IsDatKey(const QString &Name)
{
    // The whole name has to match: "tyt" is a key, "Tyt2" is not.
    for (const TDatKey &K : DatKeys())
        if (Name.compare(QString::fromUtf16(K.Key), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString DatKeyOfCaption(const QString &Caption)
{
    for (const TDatKey &K : DatKeys())
        if (Caption.compare(QString::fromUtf16(K.Caption), Qt::CaseInsensitive) == 0)
            return QString::fromUtf16(K.Key);
    return QString();
}

QString DatTimeText(int Ms)
{
    return MsToMMSSmmm(Ms);
}

int DatTimeToMs(const QString &Text)
{
    return TimeTextToMs(Text);
}

// ---- Audio file search ------------------------------------------------------------------

TAudioFileFinder::TAudioFileFinder(QStringList SearchFolders, bool IncludeSubfolders)
    : FSearchFolders(std::move(SearchFolders)), FIncludeSubfolders(IncludeSubfolders)
{}

// Lists a folder on first use and answers from the cache afterwards, so files added later stay
// unseen by this finder. A folder that cannot be listed is remembered as empty. The returned
// reference points into FFolders and may not survive the next insertion.
const TAudioFileFinder::TFolder &TAudioFileFinder::Folder(const QString &Path)
{
    auto It = FFolders.find(Path);
    if (It != FFolders.end())
        return *It;
    TFolder F;
    QDir Dir(Path);
    // Sorting by name makes the result repeatable where several entries could match.
    const QFileInfoList Entries =
        Dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo &E : Entries) {
        if (E.isDir()) {
            if (!E.isSymLink())
                F.Subfolders << E.absoluteFilePath();
            continue;
        }
        // A name whose text after its first "." is "dat" is a metadata file, never audio.
        const QString Name = E.fileName();
        if (Name.section(u'.', 1).compare(u"dat"_qs, Qt::CaseInsensitive) == 0)
            continue;
        const QString Key = Name.toLower();
        // Names that differ only in letter case share one key, and the first one listed is kept.
        if (!F.Files.contains(Key))
            F.Files.insert(Key, Name);
    }
    return *FFolders.insert(Path, F);
}

QString TAudioFileFinder::FindIn(const QString &FolderPath, const QString &Name)
{
    return Folder(FolderPath).Files.value(Name.toLower());
}

// Searches depth first and leaves out FolderPath itself, which Find has already checked. With
// subfolders "a" and "b", a match in "a/x" is returned before one directly in "b". FoundIn is set
// only on a match. Find starts at Depth 0, so files down to 65 levels below the start are reached.
QString TAudioFileFinder::FindBelow(const QString &FolderPath, const QString &Name, int Depth, QString &FoundIn)
{
    if (Depth > MaxFolderDepth)
        return QString();
    // A copy, not a reference: the calls in the loop insert into FFolders, which can move the
    // entry this list came from.
    const QStringList Subfolders = Folder(FolderPath).Subfolders;
    for (const QString &Sub : Subfolders) {
        if (const QString Found = FindIn(Sub, Name); !Found.isEmpty()) {
            FoundIn = WithSlash(Sub);
            return Found;
        }
        if (const QString Found = FindBelow(Sub, Name, Depth + 1, FoundIn); !Found.isEmpty())
            return Found;
    }
    return QString();
}

TAudioFileLocation TAudioFileFinder::Find(const QString &DatFileName)
{
    const QFileInfo Info(DatFileName);
    // Only the last extension is dropped, so "a.b.dat" looks for "a.b.mp2". A file called just
    // ".dat" has no base name and finds nothing.
    const QString Base = Info.completeBaseName();
    if (Base.isEmpty())
        return {};
    for (const QString &Ext : AudioExtensions()) {
        const QString Name = Base + u'.' + Ext;
        // The metadata file's own folder is tried first in each round, then the search folders in
        // their given order.
        QStringList Folders = {Info.absolutePath()};
        for (const QString &F : FSearchFolders)
            Folders << QDir::fromNativeSeparators(F);
        for (int I = 0; I < Folders.size(); ++I) {
            if (const QString Found = FindIn(Folders[I], Name); !Found.isEmpty())
                return {Found, WithSlash(Folders[I]), Ext};
            // The own folder is not searched downwards. A search folder is searched with its
            // subfolders before the next one gets its turn.
            if (I == 0 || !FIncludeSubfolders)
                continue;
            QString FoundIn;
            if (const QString Found = FindBelow(Folders[I], Name, 0, FoundIn); !Found.isEmpty())
                return {Found, FoundIn, Ext};
        }
    }
    return {};
}

TAudioFileLocation FindSongAudioFile(const QString &DatFileName, const QStringList &SearchFolders,
                                     bool IncludeSubfolders)
{
    // The listings are dropped with this finder; loops over many files should keep their own.
    TAudioFileFinder Finder(SearchFolders, IncludeSubfolders);
    return Finder.Find(DatFileName);
}

// ---- Reading and writing ----------------------------------------------------------------

bool LoadSongFromDatFile(TSongData &Song, const QString &FileName, TAudioFileFinder *Finder)
{
    if (!QFileInfo(FileName).isFile())
        return false;
    TDatFile File;
    // Up to here Song is untouched. Past this point it is filled even when the result is false
    // because the title or artist is empty, so a caller can still show what was read.
    if (!File.LoadFromFile(FileName) || File.IsEmpty())
        return false;
    ReadTexts(Song, File);
    ReadCharacteristics(Song, File);
    ReadTimes(Song, File);
    ReadCategoryAndDetails(Song, File);
    if (Finder)
        ReadAudioLocation(Song, FileName, *Finder);
    Song.TempoBPM = File.Take(u"BPM"_qs);
    // The group does not come from the file: it is the default one, or -1 when no groups are
    // loaded.
    Song.FreqGroup = ArFreqGroups ? ArFreqGroups->DefSongGr() : -1;
    ReadAdditionalFields(Song, File);
    return !Song.Title.isEmpty() && !Song.ArtName.isEmpty();
}

bool LoadSongFromDatFile(TSongData &Song, const QString &FileName, const QStringList &SearchFolders,
                         bool IncludeSubfolders)
{
    TAudioFileFinder Finder(SearchFolders, IncludeSubfolders);
    return LoadSongFromDatFile(Song, FileName, &Finder);
}

void SaveSongToDatFile(const TDBSong &Song, const QString &FileName)
{
    TDatFile File;
    QString Error;
    // Loading first lets the new values replace lines in place. An existing file that cannot be
    // read raises before anything is written, so its content is not lost.
    if (QFileInfo::exists(FileName) && !File.LoadFromFile(FileName, &Error))
        throw EArError(Error);
    for (const auto &[Key, Value] : SongValues(Song))
        File.SetValue(Key, Value);
    if (const TAddFields *Fields = Song.AddFields()) {
        for (const TAddFields::TItem &Item : Fields->Items()) {
            // A field named like a key of the file (read from a file with a repeated key)
            // would overwrite the song's own value; one named with "=" or no name at all
            // cannot be written as a line that reads back as itself.
            if (Item.Name.isEmpty() || Item.Name.contains(u'=') || IsDatKey(Item.Name))
                continue;
            File.SetValue(Item.Name, Item.Value);
        }
    }
    if (!File.SaveToFile(FileName, &Error))
        throw EArError(Error);
}
