/*
 * Implements two commands that move song data between metadata files and the library. The import
 * reads candidates, drops those that cannot go in, imports the rest and then matches the results
 * back to the files; TCliImportUI answers the importer's questions from the options, and
 * TRecordingLibrary notes what each added song got. The sync builds the differences for the chosen
 * songs and either prints them or applies them in one direction. Both check their arguments before
 * opening a session, and both succeed only if no song failed and the session closed without an
 * error.
 */
#include "cli/uCliSongFiles.h"

#include "cli/uCliOptions.h"
#include "cli/uCliSession.h"
#include "core/uArUtils.h"
#include "db/uDBSongsModule.h"
#include "songfiles/uDatImport.h"
#include "songfiles/uSongsSynchronizer.h"

#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <map>

using namespace Qt::StringLiterals;

namespace {

// ---- import --------------------------------------------------------------------------------

class TCliImportUI : public IImportUI
{
public:
    TCliImportUI(TCliOutput &Io, bool AddUnknown, bool AutoCut) : FIo(Io), FAddUnknown(AddUnknown), FAutoCut(AutoCut) {}

    void CutTooLongText(const QString &, QString &Text, int Limit) override
    {
        // Left too long, the candidate is skipped afterwards.
        if (FAutoCut)
            Text = CutTextToLimit(Text, Limit);
    }
    // Answers from --unknown without asking, and prints the decision so that the user can see
    // which values were added or ignored.
    TUnknownAnswer UnknownOption(TCharKind Kind, const QString &Value) override
    {
        FIo.Out << u"Nieznana opcja: %1: %2 - %3\n"_s.arg(CharKindName(Kind), Value,
                                                          FAddUnknown ? u"dodano do listy"_s : u"zignorowano"_s);
        return {FAddUnknown ? TUnknownAction::AddToList : TUnknownAction::Ignore, {}, false};
    }
    // Songs the library already has are counted here and not in SkipTooLong or ReportBadFiles;
    // RunImport adds this count to theirs.
    void SongAlreadyInLibrary(const QString &Text) override
    {
        ++Skipped;
        FIo.Out << u"Pominięto: "_s << Text << u'\n';
    }

    int Skipped = 0;

private:
    TCliOutput &FIo;
    bool FAddUnknown;
    bool FAutoCut;
};

// Tells which candidates reached the library, which the import itself only counts.
class TRecordingLibrary : public IImportLibrary
{
public:
    explicit TRecordingLibrary(std::shared_ptr<IImportLibrary> Inner) : FInner(std::move(Inner)) {}

    int FindArtistId(const QString &Name) override { return FInner->FindArtistId(Name); }
    bool SongExists(int ArtistId, const QString &Title) override { return FInner->SongExists(ArtistId, Title); }
    int FindOrAddLabel(const QString &Value) override { return FInner->FindOrAddLabel(Value); }
    // The result is filed under the address of the song object. ReportAdded finds it again through
    // E.Song.get(), which works only while the importer passes on the very objects its entries own
    // and keeps them alive. A copy made on the way would leave the song out of the report.
    int AddSong(const TSongData &Song) override
    {
        const int Id = FInner->AddSong(Song);
        Results[&Song] = Id;
        return Id;
    }

    // Holds an id of 0 or more for an added song and a negative number for one the library
    // refused. The keys are used for lookup only and are not dereferenced.
    std::map<const TSongData *, int> Results;

private:
    std::shared_ptr<IImportLibrary> FInner;
};

// The caption of the first text still over its limit, empty when all fit.
QString TooLongCaption(TSongData &Song)
{
    QString First;
    // The callback receives the text by reference but leaves it alone, so this is a pure check:
    // the song is not shortened and only the first caption is kept.
    Song.CheckTextLengths([&First](const QString &Caption, QString &, int) {
        if (First.isEmpty())
            First = Caption;
    });
    return First;
}

// Takes candidates out of the import while it can still be done, so it has to run after
// ReadCandidates and before Import.
int SkipTooLong(TDatImporter &Importer, TCliOutput &Io)
{
    int Skipped = 0;
    for (TDatFileEntry &E : Importer.Entries()) {
        // Tested first because E.Song is dereferenced below, and an entry may have no song at all.
        if (!E.CanImport())
            continue;
        if (const QString Caption = TooLongCaption(*E.Song); !Caption.isEmpty()) {
            // The entry stays in Entries() and only its flag is cleared, so later loops still meet
            // it.
            E.Song->Import = false;
            ++Skipped;
            Io.Out << u"Pominięto: %1 (%2)\n"_s.arg(E.FilePath, TooLongTextMessage(Caption, TSongData::MaxTextLength));
        }
    }
    return Skipped;
}

int ReportBadFiles(TDatImporter &Importer, TCliOutput &Io)
{
    int Bad = 0;
    for (const TDatFileEntry &E : Importer.Entries()) {
        if (E.CanImport())
            continue;
        ++Bad;
        Io.Out << u"Pominięto: %1 (%2)\n"_s.arg(E.FilePath, E.StatusText());
    }
    return Bad;
}

// Prints what was added; the number of songs the library refused.
int ReportAdded(TDatImporter &Importer, const TRecordingLibrary &Library, TCliOutput &Io, int &Added)
{
    // Added is increased, not set, so the caller has to start it at 0.
    int Failed = 0;
    for (const TDatFileEntry &E : Importer.Entries()) {
        // No result means that the song was not handed to AddSong, as with an unreadable file, or
        // that the entry has no song. Such entries are reported elsewhere and would be counted
        // twice here.
        const auto It = E.Song ? Library.Results.find(E.Song.get()) : Library.Results.end();
        if (It == Library.Results.end())
            continue;
        const QString Song = u"%1 - %2"_s.arg(E.Song->ArtName, E.Song->Title);
        if (It->second >= 0) {
            ++Added;
            Io.Out << u"Dodano: %1 (id %2, %3)\n"_s.arg(Song).arg(It->second).arg(E.FilePath);
        } else {
            ++Failed;
            Io.Err << u"Nie udało się dodać: %1 (%2)\n"_s.arg(Song, E.FilePath);
        }
    }
    return Failed;
}

int RunImport(const QStringList &Arguments, TCliOutput &Io)
{
    TCliOptions Options(Arguments);
    const QString Unknown = Options.Value(u"--unknown"_s).value_or(u"ignore"_s);
    const std::optional<QString> Cut = Options.Value(u"--cut"_s);
    if (Unknown != u"add"_s && Unknown != u"ignore"_s)
        throw ECliUsage(u"Opcja --unknown przyjmuje add albo ignore."_s);
    if (Cut && *Cut != u"auto"_s)
        throw ECliUsage(u"Opcja --cut przyjmuje tylko auto."_s);
    const QStringList Args = Options.Positionals();
    if (Args.isEmpty())
        throw ECliUsage(u"Podaj pliki lub katalogi do importu."_s);
    // All paths are checked before the session opens, so one missing path out of five means that
    // nothing is imported.
    for (const QString &Path : Args) {
        if (!QFileInfo::exists(Path)) {
            Io.Err << u"Nie znaleziono: %1\n"_s.arg(Path);
            return ceFailure;
        }
    }

    TCliSession Session(Io);
    // Shared with the importer, which sees only the library interface; this function keeps the
    // full type so that it can read Results afterwards.
    auto Library = std::make_shared<TRecordingLibrary>(SongsModuleImportLibrary());
    auto UI = std::make_shared<TCliImportUI>(Io, Unknown == u"add"_s, Cut.has_value());
    TDatImporter Importer(Library, UI);
    Importer.ReadCandidates(CollectDatFiles(Args), TImportOptions::Load());
    int Skipped = ReportBadFiles(Importer, Io) + SkipTooLong(Importer, Io);
    Importer.Import();
    int Added = 0;
    const int Failed = ReportAdded(Importer, *Library, Io, Added);
    // Read only after Import() has run, so that songs found to be in the library already are
    // included.
    Skipped += UI->Skipped;
    // Refused songs count as skipped in the summary. One bad file, one text too long, one song
    // already there, one refusal and one success print 1 added and 4 skipped.
    Io.Out << u"Dodano: %1, pominięto: %2.\n"_s.arg(Added).arg(Skipped + Failed);
    const bool Closed = Session.Close();
    return Failed == 0 && Closed ? ceSuccess : ceFailure;
}

// ---- sync ----------------------------------------------------------------------------------

QList<int> ParseSongIds(const QString &Text)
{
    // Keeps the order of first mention and drops repeats and empty parts: "7, 12,7," gives 7 and
    // 12. A part that is not a number, even a lone space, is a usage error, and so is a text of
    // commas only.
    QList<int> Ids;
    for (const QString &Part : Text.split(u',', Qt::SkipEmptyParts)) {
        bool Ok = false;
        const int Id = Part.trimmed().toInt(&Ok);
        if (!Ok)
            throw ECliUsage(u"Niepoprawny identyfikator nagrania: %1"_s.arg(Part));
        if (!Ids.contains(Id))
            Ids << Id;
    }
    if (Ids.isEmpty())
        throw ECliUsage(u"Opcja --songs wymaga identyfikatorów nagrań."_s);
    return Ids;
}

// Reads the SongsModule global, so it may be called only once the session is open.
QList<int> AllSongIds()
{
    QList<int> Ids;
    SongsModule->ForEachSong([&Ids](TDBSong &Song) { Ids << Song.Id; });
    return Ids;
}

// The order of the tests matters: a song missing from the library has no text to show, and one
// without a file has no differences to list.
void PrintSong(const TSynchSong &Song, TCliOutput &Io)
{
    if (!Song.Exists()) {
        Io.Out << u"#%1 (brak nagrania w bazie danych)\n"_s.arg(Song.SongId());
        return;
    }
    Io.Out << u"#%1 %2\n"_s.arg(Song.SongId()).arg(SynchSongText(Song));
    if (Song.NoFile()) {
        Io.Out << u"  "_s << NoDatFileText << u'\n';
        return;
    }
    if (!Song.HasDifferences()) {
        Io.Out << u"  %1   (bez różnic)\n"_s.arg(Song.DatFileName());
        return;
    }
    Io.Out << u"  "_s << Song.DatFileName() << u'\n';
    // An x marks a difference that is selected by default, which is what --to-library and --to-dat
    // carry over.
    for (const TSynchPropertiesPtr &P : Song.Differences())
        Io.Out << u"  [%1] %2: bieżąca \"%3\", DAT \"%4\"\n"_s.arg(P->CheckedByDefault() ? u"x"_s : u" "_s, P->Caption,
                                                                   P->CurrentValue, P->DatValue);
}

// Applies the preselected differences of every song that has a file; the number of failures.
int ApplyAll(TSongsSynchronizer &Synchronizer, TSongsSynchronizer::TTarget Target, TCliOutput &Io)
{
    // A failed song is reported and counted, and the loop goes on to the next, so one bad file
    // does not hold back the others.
    int Failed = 0;
    for (int I = 0; I < Synchronizer.Count(); ++I) {
        TSynchSong &Song = Synchronizer.Song(I);
        const QStringList Captions = TSongsSynchronizer::DefaultCaptions(Song);
        // Songs with nothing selected by default are passed over silently, even when they have
        // other differences.
        if (Song.NoFile() || Captions.isEmpty())
            continue;
        QString Error;
        const bool Ok = Target == TSongsSynchronizer::TTarget::Library ? Synchronizer.UpdateLibrary(I, Captions, Error)
                                                                       : Synchronizer.UpdateDatFile(I, Captions);
        if (!Ok) {
            ++Failed;
            // A carriage return in the message becomes a space; on a terminal it would send the
            // cursor back over the text already written.
            Io.Err << (Target == TSongsSynchronizer::TTarget::Library
                           ? LibraryWriteErrorText(Song, Error).replace(u'\r', u' ')
                           : u"Błąd zapisu do pliku DAT: \"%1\""_s.arg(Song.DatFileName()))
                   << u'\n';
        }
        Io.Out << (Ok ? u"Zaktualizowano: "_s : u"Nie zaktualizowano: "_s);
        PrintSong(Song, Io);
    }
    return Failed;
}

int RunSync(const QStringList &Arguments, TCliOutput &Io)
{
    TCliOptions Options(Arguments);
    const std::optional<QString> SongsText = Options.Value(u"--songs"_s);
    const bool All = Options.Flag(u"--all"_s);
    const bool ToLibrary = Options.Flag(u"--to-library"_s);
    const bool ToDat = Options.Flag(u"--to-dat"_s);
    const bool DryRun = Options.Flag(u"--dry-run"_s);
    Options.Finish();
    // Equal values mean that both options were given or neither was; exactly one of them is
    // required.
    if (SongsText.has_value() == All)
        throw ECliUsage(u"Podaj --songs ID,... albo --all."_s);
    if (ToLibrary && ToDat)
        throw ECliUsage(u"Podaj najwyżej jedno z --to-library i --to-dat."_s);
    // Parsed before the session opens, so a mistyped id ends the command without starting the
    // modules.
    const QList<int> Ids = SongsText ? ParseSongIds(*SongsText) : QList<int>();

    TCliSession Session(Io);
    TSongsSynchronizer Synchronizer;
    Synchronizer.BuildDifferences(All ? AllSongIds() : Ids);
    int Failed = 0;
    if (Synchronizer.Count() == 0)
        Io.Out << NoDifferencesText << u'\n';
    else if (DryRun || (!ToLibrary && !ToDat))
        for (int I = 0; I < Synchronizer.Count(); ++I)
            PrintSong(Synchronizer.Song(I), Io);
    else
        Failed = ApplyAll(Synchronizer,
                          ToLibrary ? TSongsSynchronizer::TTarget::Library : TSongsSynchronizer::TTarget::DatFile, Io);
    // Closing waits for the library edits still queued, so their failures are known only now and
    // have to be part of the status.
    const bool Closed = Session.Close();
    return Failed == 0 && Closed ? ceSuccess : ceFailure;
}

} // namespace

TCliCommand ImportCommand()
{
    return {u"import"_s, u"Importuje nagrania z plików DAT i katalogów do bazy."_s,
            u"  ŚCIEŻKA...         pliki DAT lub katalogi (przeglądane z podkatalogami)\n"
            u"  --unknown add|ignore  nieznane opcje charakterystyk: dodaj do listy albo\n"
            u"                     zignoruj (domyślnie ignore)\n"
            u"  --cut auto         zbyt długie teksty obcinaj; bez tej opcji takie nagrania\n"
            u"                     są pomijane\n"_s,
            RunImport};
}

TCliCommand SyncCommand()
{
    return {u"sync"_s, u"Porównuje nagrania z ich plikami DAT i synchronizuje różnice."_s,
            u"  --songs ID,...     nagrania o tych identyfikatorach\n"
            u"  --all              wszystkie nagrania biblioteki\n"
            u"  --to-library       przenosi zaznaczone [x] różnice z plików DAT do programu\n"
            u"  --to-dat           przenosi zaznaczone [x] różnice z programu do plików DAT\n"
            u"  --dry-run          tylko wypisuje różnice\n"_s,
            RunSync};
}
