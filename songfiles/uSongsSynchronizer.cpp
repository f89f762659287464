/*
 * Compares library songs with their ".dat" files and copies chosen differences in either
 * direction. BuildDifferences creates a TSynchSong per id, lets it load both sides, and keeps
 * those that differ or have no file. Update then works through choices given as an index into that
 * list plus captions, so the list has to be built first. The caption is the common key: it names a
 * difference, selects the library member to change and leads to the key in the file. After a write
 * is attempted, the song is compared again, so its differences show what is still open.
 */
#include "songfiles/uSongsSynchronizer.h"

#include "core/uArError.h"
#include "core/uArUtils.h"
#include "db/uDBSongsModule.h"
#include "rules/uArOptions.h"
#include "songfiles/uDatFile.h"
#include "songfiles/uImportUtils.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

// Every 20th kept or updated song is shown, so the progress text moves without costing time.
constexpr int InfoEvery = 20;

const QString ArtistCaption = QStringLiteral("Artysta");
const QString AlbumCaption = QStringLiteral("Album");

// Pairs a caption with a TSongData member. Library and file are both loaded into that type, so one
// pointer reads either side.
struct TTextField
{
    const char16_t *Caption;
    QString TSongData::*Value;
};

// Each caption here needs a counterpart in the Apply functions and in DatKeys; without one, a
// chosen difference would be skipped silently when it is written.
const TTextField TextFields[] = {
    {u"Artysta", &TSongData::ArtName},
    {u"Tytuł", &TSongData::Title},
    {u"Album", &TSongData::AlbumTitle},
    {u"Producent", &TSongData::Producer},
    {u"Kompozytor", &TSongData::Composer},
    {u"Autor", &TSongData::Author},
    {u"Wytwórnia", &TSongData::Company},
    {u"Kategoria", &TSongData::CategoryName},
    {u"Typ", &TSongData::TypeStr},
    {u"Tempo", &TSongData::TempoStr},
    {u"Tempo początkowe:", &TSongData::TempoInStr},
    {u"Tempo końcowe", &TSongData::TempoOutStr},
    {u"Wokal", &TSongData::VocalStr},
    {u"Nastrój", &TSongData::AtmosphereStr},
    {u"Język", &TSongData::LanguageStr},
    {u"Jakość", &TSongData::Quality},
    {u"Kod", &TSongData::Code},
};

// Song is the member that is compared, Cue the one that is written in the stored record.
struct TTimeField
{
    const char16_t *Caption;
    int TSongData::*Song;
    int TDBSongCues::*Cue; // nullptr for the play time
};

// "Czas" compares the play time as stored, not the span between the new beginning and end.
const TTimeField TimeFields[] = {
    {u"Czas", &TSongData::FullPlayTime, nullptr},
    {u"Fade IN", &TSongData::FadeIn, &TDBSongCues::FadeIn},
    {u"Fade OUT", &TSongData::FadeOut, &TDBSongCues::FadeOut},
    {u"Mix", &TSongData::Mix, &TDBSongCues::Mix},
    {u"Intro", &TSongData::Intro, &TDBSongCues::Intro},
    {u"Outro", &TSongData::Outro, &TDBSongCues::Outro},
    {u"Nowy początek", &TSongData::NBegin, &TDBSongCues::NBegin},
    {u"Nowy koniec", &TSongData::NEnd, &TDBSongCues::NEnd},
};

struct TCharField
{
    const char16_t *Caption;
    TCharKind Kind;
    int TDBSongChars::*Id;
};

// The three tempo entries share one kind, and so one set of options, but each writes its own id.
const TCharField CharFields[] = {
    {u"Typ", TCharKind::Type, &TDBSongChars::TypeId},
    {u"Nastrój", TCharKind::Atmosphere, &TDBSongChars::AtmosphereId},
    {u"Tempo", TCharKind::Tempo, &TDBSongChars::TempoId},
    {u"Tempo początkowe:", TCharKind::Tempo, &TDBSongChars::TempoInId},
    {u"Tempo końcowe", TCharKind::Tempo, &TDBSongChars::TempoOutId},
    {u"Wokal", TCharKind::Vocal, &TDBSongChars::VocalId},
    {u"Język", TCharKind::Language, &TDBSongChars::LanguageId},
};

// Returns a pointer into Song for captions whose text is copied as it stands. Null means the
// caption needs other handling, which ApplyOther relies on.
QString *PlainText(TDBSong &Song, const QString &Caption)
{
    const std::pair<const char16_t *, QString *> Fields[] = {
        {u"Tytuł", &Song.Title},
        {u"Jakość", &Song.Details.Quality},
        {u"Kod", &Song.Details.Code},
        {u"Kompozytor", &Song.ZAIKS.Composer},
        {u"Producent", &Song.ZAIKS.Producer},
        {u"Autor", &Song.ZAIKS.Author},
        {u"Wytwórnia", &Song.ZAIKS.Company},
    };
    for (const auto &[Name, Text] : Fields)
        if (Caption == QStringView(Name))
            return Text;
    return nullptr;
}

// An unset year becomes an empty text, and YearOfText turns an empty text back into -1, so the
// value survives the way through a difference.
QString YearText(int Year)
{
    return Year == -1 ? QString() : QString::number(Year);
}

int YearOfText(const QString &Text)
{
    bool Ok = false;
    const int Year = Text.trimmed().toInt(&Ok);
    return Ok ? Year : -1;
}

// A space counts too, so an ordinary value of two words is quoted.
bool NeedsQuotes(const QString &Item)
{
    return std::any_of(Item.cbegin(), Item.cend(),
                       [](QChar C) { return C == u',' || C == u'"' || C.unicode() <= 0x20; });
}

QString ItemLine(const TAddFields::TItem &Item)
{
    return Item.Name + u'=' + Item.Value;
}

// A library field the file cannot hold as itself: a name that is a key of the file would
// overwrite the song's own value, and one with "=" or no name would read back differently.
bool IsWritableField(const TAddFields::TItem &Item)
{
    return !Item.Name.isEmpty() && !Item.Name.contains(u'=') && !IsDatKey(Item.Name);
}

// Sets the artist's id only when one was found or added; otherwise Error holds the message and
// Song is unchanged.
bool ApplyArtist(TDBSong &Song, const QString &Name, QString &Error)
{
    const int Id = SongsModule->FindArtistId(Name, true);
    if (Id < 0) {
        Error = QStringLiteral("Nie udało się dodać wykonawcy \"%1\"").arg(Name);
        return false;
    }
    Song.Art_Id = Id;
    return true;
}

bool ApplyAlbum(TDBSong &Song, const QString &Title, QString &Error)
{
    // A file without an album takes the song off its album rather than creating a nameless one.
    if (Title.isEmpty()) {
        Song.Album_Id = -1;
        return true;
    }
    // The lookup depends on Art_Id, so a chosen change of artist must already have been applied.
    const int Id = SongsModule->FindAlbumId(Title, Song.Art_Id, true);
    if (Id < 0) {
        Error = QStringLiteral("Nie udało się dodać albumu \"%1\"").arg(Title);
        return false;
    }
    Song.Album_Id = Id;
    return true;
}

bool ApplyTime(TDBSong &Song, const TSynchProperties &Property)
{
    // The milliseconds come from the property itself, not from its display text. Any other kind of
    // property gives false, and the caller tries the next handler.
    const auto *Time = dynamic_cast<const TSynchTimeProperties *>(&Property);
    if (!Time)
        return false;
    for (const TTimeField &F : TimeFields) {
        if (Property.Caption != QStringView(F.Caption))
            continue;
        // Only "Czas" has no cue member; it goes to the song's own play time.
        if (F.Cue)
            Song.Cues.*F.Cue = Time->DatMs;
        else
            Song.Song_Time = Time->DatMs;
        return true;
    }
    return false;
}

bool ApplyCharacteristic(TDBSong &Song, const TSynchProperties &Property)
{
    for (const TCharField &F : CharFields) {
        if (Property.Caption != QStringView(F.Caption))
            continue;
        // A name that is no option keeps what the library has: the file cannot unset it.
        const int Id = Property.DatValue.isEmpty() ? -1 : CharOptionId(F.Kind, Property.DatValue);
        if (Id >= 0)
            Song.Chars.*F.Id = Id;
        // The caption is handled even when the name was unknown and nothing changed; the
        // difference then shows up again after the refresh.
        return true;
    }
    return false;
}

void ApplyOther(TDBSong &Song, const TSynchProperties &Property)
{
    const QString &Value = Property.DatValue;
    if (QString *Text = PlainText(Song, Property.Caption)) {
        *Text = Value;
    } else if (Property.Caption == u"Rok wydania") {
        // The file has one year, so both year members receive it, as when a file is read.
        Song.SYear = YearOfText(Value);
        Song.ZAIKS.PublYear = Song.SYear;
    } else if (Property.Caption == u"Kategoria") {
        Song.Category = QString::number(ArOptions ? ArOptions->Categories().IdByName(Value) : 1);
    } else if (const auto *List = dynamic_cast<const TSynchListProperties *>(&Property)) {
        // The file's list replaces the library's as a whole: fields that only the library had are
        // gone. UpdateDatFile, in contrast, merges.
        if (List->Dat.IsEmpty())
            Song.ClearAddFields();
        else
            Song.SetAddFields(List->Dat);
    }
}

// Only artist and album can fail, since they may have to be added to the library. For the rest,
// the first handler that knows the caption ends the search.
bool ApplyProperty(TDBSong &Song, const TSynchProperties &Property, QString &Error)
{
    if (Property.Caption == ArtistCaption)
        return ApplyArtist(Song, Property.DatValue, Error);
    if (Property.Caption == AlbumCaption)
        return ApplyAlbum(Song, Property.DatValue, Error);
    if (!ApplyTime(Song, Property) && !ApplyCharacteristic(Song, Property))
        ApplyOther(Song, Property);
    return true;
}

// The artist first: the album is looked up under the song's artist as it will be.
QList<const TSynchProperties *> ChosenInApplyOrder(const TSynchSong &Song, const QStringList &Captions)
{
    // Captions without a difference drop out, and a repeated one counts once. The pointers belong
    // to Song and become invalid with its next comparison.
    QList<const TSynchProperties *> List;
    for (const QString &Caption : Captions)
        if (const TSynchProperties *P = Song.Difference(Caption))
            if (!List.contains(P))
                List.append(P);
    // Stable, so the rest keep their order: Album, Kod, Artysta becomes Artysta, Album, Kod.
    std::stable_partition(List.begin(), List.end(),
                          [](const TSynchProperties *P) { return P->Caption == ArtistCaption; });
    return List;
}

} // namespace

// ---- Properties ----------------------------------------------------------------------------

TSynchProperties::TSynchProperties(QString ACaption, QString ACurrentValue, QString ADatValue)
    : Caption(std::move(ACaption)), CurrentValue(std::move(ACurrentValue)), DatValue(std::move(ADatValue))
{}

// The base is built before the members, so the texts are made from the parameters. The numbers are
// kept beside them for comparing and applying without parsing.
TSynchTimeProperties::TSynchTimeProperties(const QString &ACaption, int ACurrentMs, int ADatMs)
    : TSynchProperties(ACaption, DatTimeText(ACurrentMs), DatTimeText(ADatMs)), CurrentMs(ACurrentMs), DatMs(ADatMs)
{}

TSynchListProperties::TSynchListProperties(const QString &ACaption, const TAddFields &ACurrent, const TAddFields &ADat)
    : TSynchProperties(ACaption, AddFieldsText(ACurrent), AddFieldsText(ADat)), Current(ACurrent), Dat(ADat)
{}

// Builds one comma-separated line for display. An item that needs it is put in quotes with its
// inner quotes doubled: Tag=a "b" becomes "Tag=a ""b""", while Tag=b stays bare.
QString AddFieldsText(const TAddFields &Fields)
{
    QStringList Items;
    for (const TAddFields::TItem &Item : Fields.Items()) {
        QString Text = ItemLine(Item);
        if (NeedsQuotes(Text))
            Text = u'"' + Text.replace(u'"', u"\"\""_qs) + u'"';
        Items << Text;
    }
    if (Items.size() == 1 && Items.first().isEmpty())
        return u"\"\""_qs;
    return Items.join(u',');
}

// Compares whole "name=value" lines without regard to order or letter case: A=1, B=2 equals b=2,
// a=1. The count is checked first because the search below runs only from the file's items to the
// library's and would miss extra library fields.
bool AddFieldsDiffer(const TAddFields &Library, const TAddFields &File)
{
    if (Library.Count() != File.Count())
        return true;
    QStringList LibraryLines;
    for (const TAddFields::TItem &Item : Library.Items())
        LibraryLines << ItemLine(Item);
    return std::any_of(File.Items().cbegin(), File.Items().cend(), [&](const TAddFields::TItem &Item) {
        return !LibraryLines.contains(ItemLine(Item), Qt::CaseInsensitive);
    });
}

// ---- One song ------------------------------------------------------------------------------

TSynchSong::TSynchSong(int SongId) : FSongId(SongId)
{}

// Null when the song does not differ in that caption. The result is owned by the song and dies
// when its differences are cleared.
const TSynchProperties *TSynchSong::Difference(const QString &Caption) const
{
    for (const TSynchPropertiesPtr &P : FDifferences)
        if (P->Caption.compare(Caption, Qt::CaseInsensitive) == 0)
            return P.get();
    return nullptr;
}

bool TSynchSong::LoadFromLibrary()
{
    // Loaded into a local object, so that a failed load cannot spoil the data already held.
    TSongData Data;
    FExists = SongsModule && SongsModule->LoadSongData(Data, FSongId);
    // A song deleted meanwhile keeps the names it was shown with.
    if (FExists) {
        // The comparison reads these texts from FLibrary, so they are brought up to date before
        // the data is stored.
        Data.UpdateDisplayTexts();
        FLibrary = std::move(Data);
    }
    return FExists;
}

// Derives the metadata file from the audio file: folder "D:\Muzyka" and name "a.b.mp3" give
// "D:/Muzyka/a.b.dat". An empty result means there is no place to look, either because the song
// has no audio file or because its folder does not exist.
QString TSynchSong::ExpectedDatFileName() const
{
    if (!FExists || FLibrary.FileName.isEmpty() || FLibrary.Path.isEmpty())
        return QString();
    // Folders stored by the playout system's machines may use either separator.
    QString Folder = FLibrary.Path;
    Folder.replace(u'\\', u'/');
    if (!QFileInfo(Folder).isDir())
        return QString();
    if (!Folder.endsWith(u'/'))
        Folder += u'/';
    const QString &Name = FLibrary.FileName;
    const qsizetype Dot = Name.lastIndexOf(u'.');
    return Folder + (Dot < 0 ? Name : Name.left(Dot)) + u".dat"_qs;
}

// Starts from the state of a song without a file, so every early return leaves it valid. A file
// chosen earlier through LocateDatFile is forgotten here; Refresh is the call that keeps it.
void TSynchSong::FindAndCompare()
{
    FDifferences.clear();
    FNoFile = true;
    FDatFileName.clear();
    if (!LoadFromLibrary())
        return;
    const QString FileName = ExpectedDatFileName();
    if (!FileName.isEmpty() && QFileInfo(FileName).isFile())
        CompareWith(FileName);
}

void TSynchSong::AddDifference(TSynchPropertiesPtr Property)
{
    FDifferences.push_back(std::move(Property));
}

void TSynchSong::CompareTexts(const TSongData &File)
{
    for (const TTextField &F : TextFields) {
        const QString &Current = FLibrary.*F.Value;
        const QString &Dat = File.*F.Value;
        // Texts that differ only in letter case count as equal, so "ROCK" against "Rock" is not
        // offered for an update in either direction.
        if (Current.compare(Dat, Qt::CaseInsensitive) != 0)
            AddDifference(std::make_unique<TSynchProperties>(QString::fromUtf16(F.Caption), Current, Dat));
    }
    if (FLibrary.PublYear != File.PublYear)
        AddDifference(std::make_unique<TSynchProperties>(u"Rok wydania"_qs, YearText(FLibrary.PublYear),
                                                         YearText(File.PublYear)));
}

void TSynchSong::CompareTimes(const TSongData &File)
{
    for (const TTimeField &F : TimeFields) {
        const int Current = FLibrary.*F.Song;
        const int Dat = File.*F.Song;
        if (Current != Dat)
            AddDifference(std::make_unique<TSynchTimeProperties>(QString::fromUtf16(F.Caption), Current, Dat));
    }
}

// True means that the comparison took place, not that the sides agree. A file without a title or
// an artist fails to load and counts as no file. On failure FDatFileName keeps its earlier value,
// so a later Refresh tries that file again.
bool TSynchSong::CompareWith(const QString &FileName)
{
    FDifferences.clear();
    TSongData File;
    // Without a finder no audio file is searched; its location plays no part in the comparison.
    if (!FExists || FileName.isEmpty() || !LoadSongFromDatFile(File, FileName)) {
        FNoFile = true;
        return false;
    }
    FNoFile = false;
    FDatFileName = FileName;
    CompareTexts(File);
    CompareTimes(File);
    if (AddFieldsDiffer(FLibrary.AddFields, File.AddFields))
        AddDifference(std::make_unique<TSynchListProperties>(AddFieldsCaption, FLibrary.AddFields, File.AddFields));
    // The differences were collected table by table; sorting puts them in caption order, which
    // DefaultCaptions passes on.
    std::stable_sort(FDifferences.begin(), FDifferences.end(), [](const auto &A, const auto &B) {
        return A->Caption.compare(B->Caption, Qt::CaseInsensitive) < 0;
    });
    return true;
}

bool TSynchSong::LocateDatFile(const QString &FileName)
{
    // A song that did not load earlier gets another attempt, since CompareWith refuses one that
    // does not exist.
    if (!FExists)
        LoadFromLibrary();
    return CompareWith(FileName.trimmed());
}

// Reloads the library side and compares with the same file as before, without searching for it
// again. Without a remembered file the state stays as it was, with no differences.
void TSynchSong::Refresh()
{
    FDifferences.clear();
    if (!LoadFromLibrary()) {
        FNoFile = true;
        return;
    }
    if (!FDatFileName.isEmpty())
        CompareWith(FDatFileName);
}

// ---- The synchroniser ----------------------------------------------------------------------

QString SynchSongText(const TSynchSong &Song)
{
    return QStringLiteral("%1 - %2").arg(Song.ArtName(), Song.Title());
}

TSynchRowState SynchRowState(const TSynchSong &Song)
{
    TSynchRowState State;
    const QString File = QDir::toNativeSeparators(Song.DatFileName());
    // Tested first because a song without a file has no differences either and would otherwise
    // appear as identical.
    if (Song.NoFile()) {
        State.Kind = TSynchRowKind::NoFile;
        State.Detail = NoDatFileText;
    } else if (!Song.HasDifferences()) {
        State.Kind = TSynchRowKind::Same;
        State.Detail = QStringLiteral("%1   (bez różnic)").arg(File);
    } else {
        State.Detail = File;
    }
    State.Checkable = Song.HasDifferences();
    return State;
}

QString LibraryWriteErrorText(const TSynchSong &Song, const QString &Error)
{
    return QStringLiteral("%1 - %2.\rBłąd zapisu do bazy danych: \"%3\".").arg(Song.ArtName(), Song.Title(), Error);
}

QString TSongsSynchronizer::KeyOfCaption(const QString &Caption)
{
    return DatKeyOfCaption(Caption);
}

QStringList TSongsSynchronizer::DefaultCaptions(const TSynchSong &Song)
{
    QStringList Captions;
    for (const TSynchPropertiesPtr &P : Song.Differences())
        if (P->CheckedByDefault())
            Captions << P->Caption;
    return Captions;
}

// Returns true when cancelled. The list then holds the songs found so far in the order of the ids,
// as sorting comes only at the end.
bool TSongsSynchronizer::BuildDifferences(const QList<int> &SongIds)
{
    FSongs.clear();
    FCancelled = false;
    // The extra step is for the sorting: 100 songs give a maximum of 101.
    DoSetMax(int(SongIds.size()) + 1);
    for (const int Id : SongIds) {
        DoStep();
        if (FCancelled)
            break;
        auto Song = std::make_unique<TSynchSong>(Id);
        Song->FindAndCompare();
        if (!Song->HasDifferences() && !Song->NoFile())
            continue;
        // The size before the song is added decides, so the 1st, 21st and 41st kept songs are
        // shown. After a stop the current song is still added, and the loop ends at the next
        // check.
        if (FSongs.size() % InfoEvery == 0) {
            bool Stop = false;
            DoInfo(SynchSongText(*Song), Stop);
            FCancelled = FCancelled || Stop;
        }
        FSongs.push_back(std::move(Song));
    }
    if (FCancelled)
        return true;
    DoStep();
    // Sorted by artist, then title, ignoring case. Choices refer to positions in this order, so
    // sorting again would make them point to other songs.
    std::stable_sort(FSongs.begin(), FSongs.end(), [](const TSynchSongPtr &A, const TSynchSongPtr &B) {
        if (const int C = A->ArtName().compare(B->ArtName(), Qt::CaseInsensitive); C != 0)
            return C < 0;
        return A->Title().compare(B->Title(), Qt::CaseInsensitive) < 0;
    });
    return false;
}

bool TSongsSynchronizer::UpdateLibrary(int Index, const QStringList &Captions, QString &ErrorText)
{
    TSynchSong &S = Song(Index);
    bool Ok = false;
    try {
        if (!SongsModule)
            throw EArError(QStringLiteral("Brak połączenia z bazą danych."));
        // Held from the lookup to the save, because Stored points at the library's own record. The
        // guard ends with the try block, before Refresh loads the song again.
        std::lock_guard Guard(SongsModule->LibraryLock());
        TDBSong *Stored = SongsModule->FindSong(S.SongId());
        // A song without a readable file has no file values to apply.
        if (!Stored || S.NoFile())
            throw EArError(QStringLiteral("Nagranie nie istnieje w bazie danych lub nie ma pliku DAT."));
        // Changes are made to a copy, so a property that fails halfway, such as an artist that
        // cannot be added, leaves the stored song as it was.
        TDBSong Changed(*Stored);
        for (const TSynchProperties *P : ChosenInApplyOrder(S, Captions))
            if (!ApplyProperty(Changed, *P, ErrorText))
                throw EArError(ErrorText);
        *Stored = Changed;
        SongsModule->SaveSong(Stored);
        Ok = true;
    } catch (const EArError &E) {
        ErrorText = E.Message();
        Ok = false;
    }
    // Runs after a failure too, so the list shows what the library holds now.
    S.Refresh();
    return Ok;
}

bool TSongsSynchronizer::UpdateDatFile(int Index, const QStringList &Captions)
{
    TSynchSong &S = Song(Index);
    if (S.NoFile() || S.DatFileName().isEmpty())
        return false;
    TDatFile File;
    // Read afresh, so lines changed or added since the comparison are kept. If this fails, the
    // loop does nothing and the save is skipped.
    bool Ok = File.LoadFromFile(S.DatFileName());
    for (const QString &Caption : Captions) {
        const TSynchProperties *P = S.Difference(Caption);
        if (!Ok || !P)
            continue;
        if (const auto *List = dynamic_cast<const TSynchListProperties *>(P)) {
            // Lines of the file that the library lacks stay: only the library's items are set.
            for (const TAddFields::TItem &Item : List->Current.Items())
                if (IsWritableField(Item))
                    File.SetValue(Item.Name, Item.Value);
        } else if (const QString Key = KeyOfCaption(P->Caption); !Key.isEmpty()) {
            // CurrentValue is already in the file's form: times were made by DatTimeText, and an
            // unset year is an empty text.
            File.SetValue(Key, P->CurrentValue);
        }
    }
    Ok = Ok && File.SaveToFile(S.DatFileName());
    // Comes last because it destroys the differences that the loop's pointers refer to.
    S.Refresh();
    return Ok;
}

// Returns how many songs were written. Failures do not stop the run; those of the library go to
// OnError with a reason, while a failed file only lowers the count.
int TSongsSynchronizer::Update(TTarget Target, const QList<TChoice> &Choices, const TErrorEvent &OnError)
{
    FCancelled = false;
    DoSetMax(int(Choices.size()));
    int Updated = 0;
    int Started = 0;
    for (const TChoice &C : Choices) {
        if (FCancelled)
            break;
        DoStep();
        // Skipped after the step, so the progress still reaches its maximum.
        if (C.Index < 0 || C.Index >= Count() || C.Captions.isEmpty())
            continue;
        TSynchSong &S = Song(C.Index);
        // Counts only the choices actually tried, so skipped ones do not shift the rhythm of the
        // 1st, 21st and 41st.
        if (Started++ % InfoEvery == 0) {
            bool Stop = false;
            DoInfo(SynchSongText(S), Stop);
            // A stop takes effect with the next choice; the song just shown is still updated.
            FCancelled = FCancelled || Stop;
        }
        QString Error;
        const bool Ok =
            Target == TTarget::Library ? UpdateLibrary(C.Index, C.Captions, Error) : UpdateDatFile(C.Index, C.Captions);
        if (Ok)
            ++Updated;
        else if (Target == TTarget::Library && OnError)
            OnError(S, LibraryWriteErrorText(S, Error));
    }
    return Updated;
}
