// Synchronisation against the real database server built beside the tests.
#include "RealSongsModule.h"
#include "SongFilesEnv.h"

#include "core/uFileUtils.h"
#include "songfiles/uSongsSynchronizer.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The parts of a difference that the tests compare; Checked tells whether it is chosen by default.
struct TExpectedDiff
{
    QString Caption;
    QString Current;
    QString Dat;
    bool Checked;
};

QList<TExpectedDiff> Diffs(const TSynchSong &Song)
{
    QList<TExpectedDiff> List;
    for (const TSynchPropertiesPtr &P : Song.Differences())
        List.append({P->Caption, P->CurrentValue, P->DatValue, P->CheckedByDefault()});
    return List;
}

// Compares by position, so the expected rows must be in the order of their captions. The sizes are
// asserted first because the loop indexes both lists; a failed ASSERT leaves only this function,
// and the calling test goes on.
void ExpectDiffs(const TSynchSong &Song, const QList<TExpectedDiff> &Expected)
{
    const QList<TExpectedDiff> Actual = Diffs(Song);
    ASSERT_EQ(Actual.size(), Expected.size()) << SynchSongText(Song).toStdString();
    for (qsizetype I = 0; I < Actual.size(); ++I) {
        SCOPED_TRACE(Expected[I].Caption.toStdString());
        EXPECT_EQ(Actual[I].Caption, Expected[I].Caption);
        EXPECT_EQ(Actual[I].Current, Expected[I].Current);
        EXPECT_EQ(Actual[I].Dat, Expected[I].Dat);
        EXPECT_EQ(Actual[I].Checked, Expected[I].Checked);
    }
}

// Besides comparisons, the result serves as an update's selection when every difference is to be
// applied, including those not chosen by default.
QStringList Captions(const TSynchSong &Song)
{
    QStringList List;
    for (const TSynchPropertiesPtr &P : Song.Differences())
        List << P->Caption;
    return List;
}

class SyncTest : public TSongFilesEnv
{
protected:
    // The skip leaves SetUp before a port is taken or a module started. TearDown still runs then,
    // and resetting the empty module pointer does no harm.
    void SetUp() override
    {
        TSongFilesEnv::SetUp();
        if (RealServerExecutable().isEmpty()) {
            GTEST_SKIP() << "RotaplannerDB is not built";
        }
        // Kept in a member so that a restart within the test uses the same port again.
        Port = FreeTcpPort();
        StartLibrary();
        QDir().mkpath(AudioFolder());
    }

    void TearDown() override
    {
        // The module goes first, while the program-wide options and frequency groups, which the
        // base class drops, still exist.
        SongsModule.reset();
        TSongFilesEnv::TearDown();
    }

    // A restart reads back what reached the server.
    void StartLibrary()
    {
        // The old module must be gone before another starts on the same port. All pointers to its
        // songs become invalid here, so look songs up again after a restart.
        SongsModule.reset();
        auto Module = StartLoadedSongsModule(Port);
        ASSERT_TRUE(Module->IsLoaded());
        // Assigned only after loading succeeded; otherwise SongsModule stays empty.
        SongsModule = std::move(Module);
    }

    QString AudioFolder() const { return Home() + u"/audio/"_qs; }

    // A library song whose audio file is Base + ".mp3" in the audio folder; Edit fills the rest.
    int AddSong(const QString &Artist, const QString &Title, const QString &Base,
                const std::function<void(TDBSong &)> &Edit = {})
    {
        // The defaults match the .dat texts used below: category "1" is "Muzyka", and 180000 ms is
        // written there as 03:00.000. The mix point stays unset, so a file without a "Mix" line
        // already gives one difference.
        auto Song = std::make_unique<TDBSong>();
        Song->Title = Title;
        Song->Art_Id = SongsModule->FindArtistId(Artist, true);
        Song->Category = u"1"_qs;
        Song->Song_Time = 180000;
        Song->Details.Path = AudioFolder();
        Song->Details.FileName = Base.isEmpty() ? QString() : Base + u".mp3"_qs;
        if (Edit)
            Edit(*Song);
        // SaveSong receives the unique_ptr itself and may empty it, so the plain pointer is taken
        // beforehand to read the Id after saving.
        TDBSong *Raw = Song.get();
        EXPECT_TRUE(SongsModule->SaveSong(Song));
        return Raw->Id;
    }

    // Writes the file in Windows-1250, in the audio folder. With the same Base as in AddSong it
    // becomes that song's .dat file.
    QString Dat(const QString &Base, const QString &Text)
    {
        const QString Path = AudioFolder() + Base + u".dat"_qs;
        WriteFileBytes(Path, ToCp1250(Text));
        return Path;
    }

    // Uses EXPECT because ASSERT cannot be used in a function that returns a value. The reference
    // points into the synchroniser, and tests go on using it after an update to see the new state.
    TSynchSong &Only(TSongsSynchronizer &S)
    {
        EXPECT_EQ(S.Count(), 1);
        return S.Song(0);
    }

    quint16 Port = 0;
};

TEST_F(SyncTest, ListsOnlyRealDifferencesWithTheirDefaultChoice)
{
    const int Id = AddSong(u"Anna"_qs, u"Lato"_qs, u"lato"_qs, [](TDBSong &S) {
        S.Album_Id = SongsModule->FindAlbumId(u"Płyta Pierwsza"_qs, S.Art_Id, true);
        S.Category = u"5"_qs;
        S.Chars.TempoId = 10;
        S.Chars.TypeId = 1;
        S.Cues.Intro = 5000;
        S.ZAIKS.PublYear = 1999;
        S.ZAIKS.Composer = u"Jan"_qs;
        S.Details.Quality = u"HQ"_qs;
        S.EnsureAddFields().SetValue(u"Pole"_qs, u"a b"_qs);
    });
    // Letter case, a numbered type, a BPM line and unset cue points are no differences; a
    // missing "Mix" reads as 3000 ms against the library's unset (0) mix point.
    Dat(u"lato"_qs,
        u"Tyt=Lato\r\nwyk=anna\r\nPta=PŁYTA PIERWSZA\r\nTyp=1 - Ballada\r\nTmc=Szybkie\r\n"
        u"Ktg=Muzyka\r\nTot=03:00.000\r\nInt=00:05.000\r\nKom=Jan\r\nJak=hq\r\nBPM=120\r\n"
        u"Pole=b\r\n"_qs);

    TSongsSynchronizer S;
    // False means that the comparison ran to its end; true reports a cancellation.
    EXPECT_FALSE(S.BuildDifferences({Id}));
    const TSynchSong &Song = Only(S);
    EXPECT_FALSE(Song.NoFile());
    EXPECT_EQ(Song.DatFileName(), AudioFolder() + u"lato.dat"_qs);
    // The year is set in the library but missing from the file, so it is listed yet not chosen by
    // default. The "Mix" line is missing too, but its assumed 3000 ms counts as a value and is
    // chosen. The first row has quotes on the library side because its value contains a space.
    ExpectDiffs(Song,
                {
                    {u"Dodatkowe pola"_qs, u"\"Pole=a b\""_qs, u"Pole=b"_qs, true},
                    {u"Kategoria"_qs, u"Jingle"_qs, u"Muzyka"_qs, true},
                    {u"Mix"_qs, u"00:00.000"_qs, u"00:03.000"_qs, true},
                    {u"Rok wydania"_qs, u"1999"_qs, QString(), false},
                    {u"Tempo"_qs, u"Wolne"_qs, u"Szybkie"_qs, true},
                });
}

TEST_F(SyncTest, KeepsSongsWithoutAFileAndDropsEqualOnesSortedByArtistAndTitle)
{
    // 3000 ms is what a file without a "Mix" line is taken to say, so this song equals its file
    // and disappears from the list.
    const int Equal = AddSong(u"Anna"_qs, u"Zgodny"_qs, u"zgodny"_qs, [](TDBSong &S) { S.Cues.Mix = 3000; });
    Dat(u"zgodny"_qs, u"Tyt=Zgodny\r\nWyk=Anna\r\nKtg=Muzyka\r\nTot=03:00.000\r\n"_qs);
    const int NoAudioName = AddSong(u"Zofia"_qs, u"Bez pliku"_qs, QString());
    const int Missing = AddSong(u"Anna"_qs, u"Brak"_qs, u"brak"_qs);
    const int NoArtist = AddSong(u"Bartek"_qs, u"Zły plik"_qs, u"zly"_qs);
    // Without a "Wyk" line the file is not accepted, and the song is listed as having no file.
    Dat(u"zly"_qs, u"Tyt=Zły plik\r\n"_qs);
    const int Different = AddSong(u"Anna"_qs, u"alfa"_qs, u"alfa"_qs);
    Dat(u"alfa"_qs, u"Tyt=alfa\r\nWyk=Anna\r\nKtg=Muzyka\r\nTot=03:00.000\r\n"_qs);
    // An id the library does not know is kept as a row with empty artist and title, which sorts
    // before all others.
    const int Gone = 987654;

    TSongsSynchronizer S;
    EXPECT_FALSE(S.BuildDifferences({Equal, NoAudioName, Missing, NoArtist, Different, Gone}));
    QStringList Kept;
    for (int I = 0; I < S.Count(); ++I)
        Kept << SynchSongText(S.Song(I)) + (S.Song(I).NoFile() ? u" !"_qs : QString());
    // Sorting ignores letter case: "alfa" comes before "Brak", while a plain comparison of
    // character codes would put the capital first.
    EXPECT_EQ(Kept,
              QStringList({u" -  !"_qs, u"Anna - alfa"_qs, u"Anna - Brak !"_qs, u"Bartek - Zły plik !"_qs,
                           u"Zofia - Bez pliku !"_qs}));
    EXPECT_FALSE(S.Song(0).Exists());
    EXPECT_EQ(Captions(S.Song(1)), QStringList({u"Mix"_qs}));
}

TEST_F(SyncTest, CancellingStopsTheComparisonAtTheNextSong)
{
    QList<int> Ids;
    for (const QString &Title : {u"A"_qs, u"B"_qs, u"C"_qs})
        Ids << AddSong(u"Anna"_qs, Title, QString());
    TSongsSynchronizer S;
    int Steps = 0;
    S.OnStep = [&Steps](TBasePrgressObject *) { ++Steps; };
    // Asks for cancellation at the first song already. That song is still finished and kept, so
    // the list holds one of the three.
    S.OnInfo = [](TBasePrgressObject *, const QString &, bool &Cancel) { Cancel = true; };
    EXPECT_TRUE(S.BuildDifferences(Ids));
    EXPECT_EQ(S.Count(), 1);
    EXPECT_EQ(Steps, 2);
}

TEST_F(SyncTest, UpdatingTheFileSetsAndDeletesKeysInPlace)
{
    // The file has a composer and a year that the library lacks, the library has an author that
    // the file lacks, and the tempo, mix point and additional fields differ.
    const int Id = AddSong(u"Anna"_qs, u"Lato"_qs, u"lato"_qs, [](TDBSong &S) {
        S.Chars.TempoId = 10;
        S.ZAIKS.Author = u"Ewa"_qs;
        S.EnsureAddFields().SetValue(u"Pole"_qs, u"a"_qs);
        // An additional field may bear the name of one of the file's own keys; the song title in
        // the file must survive it.
        S.EnsureAddFields().SetValue(u"Tyt"_qs, u"nie nadpisuj"_qs);
    });
    const QString File = Dat(u"lato"_qs,
                             u"Tyt=Lato\r\nWyk=Anna\r\nKom=X\r\nTmc=Szybkie\r\nRok=2001\r\n"
                             u"Ktg=Muzyka\r\nTot=03:00.000\r\nPole=b\r\nExtra=1\r\nBPM=120\r\n"_qs);
    TSongsSynchronizer S;
    S.BuildDifferences({Id});
    TSynchSong &Song = Only(S);
    ASSERT_EQ(
        Captions(Song),
        QStringList({u"Autor"_qs, u"Dodatkowe pola"_qs, u"Kompozytor"_qs, u"Mix"_qs, u"Rok wydania"_qs, u"Tempo"_qs}));
    // The author is missing from the file and so not chosen by default; here it is chosen.
    EXPECT_FALSE(Song.Difference(u"Autor"_qs)->CheckedByDefault());

    // Takes all captions rather than the default ones, so the author is written too. The update
    // compares the song again by itself, which is why the captions can be checked below without
    // another BuildDifferences.
    EXPECT_TRUE(S.UpdateDatFile(0, Captions(Song)));
    // Empty library values (composer, unset year) delete their lines; the library's own key
    // named like a file key and the file's extra lines are left alone.
    EXPECT_EQ(ReadFileBytes(File),
              QByteArray("Tyt=Lato\r\nWyk=Anna\r\nTmc=Wolne\r\nKtg=Muzyka\r\n"
                         "Tot=03:00.000\r\nPole=a\r\nExtra=1\r\nBPM=120\r\n"
                         "Aut=Ewa\r\nMix=00:00.000\r\n"));
    // Compared again: only the lists differ still, as the file has a line the library lacks.
    EXPECT_EQ(Captions(Song), QStringList({u"Dodatkowe pola"_qs}));
}

TEST_F(SyncTest, UpdatingTheFileCompletelyLeavesNoDifference)
{
    // 2500 ms differs from the 3000 ms assumed for the missing line.
    const int Id = AddSong(u"Anna"_qs, u"Lato"_qs, u"lato"_qs, [](TDBSong &S) { S.Cues.Mix = 2500; });
    const QString File = Dat(u"lato"_qs, u"Tyt=Lato\r\nWyk=Anna\r\nRok=2001\r\nKtg=Muzyka\r\nTot=03:00.000\r\n"_qs);
    TSongsSynchronizer S;
    S.BuildDifferences({Id});
    TSynchSong &Song = Only(S);
    EXPECT_EQ(Captions(Song), QStringList({u"Mix"_qs, u"Rok wydania"_qs}));
    // The year is among the defaults because the file has a value for it, 2001; taking over the
    // library's unset year removes the "Rok" line.
    EXPECT_TRUE(S.UpdateDatFile(0, TSongsSynchronizer::DefaultCaptions(Song)));
    EXPECT_FALSE(Song.HasDifferences());
    EXPECT_FALSE(Song.NoFile());
    EXPECT_FALSE(ReadFileBytes(File).contains("Rok="));
}

// What the window shows per song: the file or its absence, and whether the row may be chosen.
TEST_F(SyncTest, RowStateFollowsTheFileAndItsDifferences)
{
    const int Differs = AddSong(u"Anna"_qs, u"Lato"_qs, u"lato"_qs, [](TDBSong &S) { S.Cues.Mix = 2500; });
    const QString File = Dat(u"lato"_qs, u"Tyt=Lato\r\nWyk=Anna\r\nKtg=Muzyka\r\nTot=03:00.000\r\n"_qs);
    const int Missing = AddSong(u"Bartek"_qs, u"Brak"_qs, u"brak"_qs);
    TSongsSynchronizer S;
    S.BuildDifferences({Differs, Missing});
    ASSERT_EQ(S.Count(), 2);
    // The indexes rely on the sorting by artist: Anna is row 0 and Bartek row 1. A row without a
    // file cannot be chosen.
    const struct
    {
        int Index;
        TSynchRowKind Kind;
        QString Detail;
        bool Checkable;
    } Cases[] = {{0, TSynchRowKind::Differs, QDir::toNativeSeparators(File), true},
                 {1, TSynchRowKind::NoFile, NoDatFileText, false}};
    for (const auto &C : Cases) {
        const TSynchRowState State = SynchRowState(S.Song(C.Index));
        EXPECT_EQ(State.Kind, C.Kind) << C.Index;
        EXPECT_EQ(State.Detail, C.Detail) << C.Index;
        EXPECT_EQ(State.Checkable, C.Checkable) << C.Index;
    }
    // Once the file takes the library's values, the row says so and cannot be chosen again.
    ASSERT_TRUE(S.UpdateDatFile(0, TSongsSynchronizer::DefaultCaptions(S.Song(0))));
    // An update leaves the song in the list even when nothing differs any more, so the row numbers
    // stay valid; only BuildDifferences drops equal songs.
    const TSynchRowState Same = SynchRowState(S.Song(0));
    EXPECT_EQ(Same.Kind, TSynchRowKind::Same);
    EXPECT_EQ(Same.Detail, QDir::toNativeSeparators(File) + u"   (bez różnic)"_qs);
    EXPECT_FALSE(Same.Checkable);
}

TEST_F(SyncTest, UpdatingTheFileFailsWhenItCannotBeWritten)
{
    const int Id = AddSong(u"Anna"_qs, u"Lato"_qs, u"lato"_qs);
    const QString File = Dat(u"lato"_qs, u"Tyt=Lato\r\nWyk=Anna\r\nKtg=Muzyka\r\nTot=03:00.000\r\n"_qs);
    TSongsSynchronizer S;
    S.BuildDifferences({Id});
    // The file is replaced by a folder of its name between the comparison and the update.
    QFile::remove(File);
    QDir().mkpath(File);
    // The mix point differs, 0 against the assumed 3000 ms, so there is something to write and the
    // failure comes from the file. The folder must be left as it is.
    EXPECT_FALSE(S.UpdateDatFile(0, {u"Mix"_qs}));
    EXPECT_TRUE(QFileInfo(File).isDir());
}

TEST_F(SyncTest, UpdatingTheLibraryAppliesFileValuesAndReachesTheServer)
{
    // Begins with values that differ from the file nearly everywhere, so that each assertion at
    // the end shows a change made by the update.
    const int Id = AddSong(u"Anna"_qs, u"Lato"_qs, u"lato"_qs, [](TDBSong &S) {
        S.Album_Id = SongsModule->FindAlbumId(u"Stara"_qs, S.Art_Id, true);
        S.Category = u"5"_qs;
        S.Chars.TypeId = 1;
        S.Chars.TempoId = 10;
        S.SYear = 1999;
        S.ZAIKS.PublYear = 1999;
        S.Cues.Mix = 1000;
        S.EnsureAddFields().SetValue(u"Pole"_qs, u"a"_qs);
    });
    // The type and the category are names unknown to the options, and the tempo is known but
    // written in lower case. The artist and the album are new to the library.
    Dat(u"lato"_qs,
        u"Tyt=Lato zmienione\r\nWyk=Nowy Artysta\r\nPta=Nowa płyta\r\nTyp=Nieznany typ\r\n"
        u"Tmc=szybkie\r\nKtg=Nie ma takiej\r\nRok=2005\r\nMix=00:02.500\r\nTot=03:10.000\r\n"
        u"Kom=Jan\r\nPole=b\r\nDruga=c\r\n"_qs);
    TSongsSynchronizer S;
    S.BuildDifferences({Id});
    TSynchSong &Song = Only(S);
    QString Error;
    // Changes the library song and saves it to the server; the text in Error is of use only when
    // the result is false.
    ASSERT_TRUE(S.UpdateLibrary(0, TSongsSynchronizer::DefaultCaptions(Song), Error)) << Error.toStdString();
    // Names that are no option or category cannot be taken over; everything else was.
    ExpectDiffs(Song,
                {
                    {u"Kategoria"_qs, u"Muzyka"_qs, u"Nie ma takiej"_qs, true},
                    {u"Typ"_qs, u"Ballada"_qs, u"Nieznany typ"_qs, true},
                });

    // Reading the song from a freshly loaded module shows what the server stored, not what the
    // earlier module held in memory.
    StartLibrary();
    const TDBSong *Stored = SongsModule->FindSong(Id);
    ASSERT_TRUE(Stored);
    EXPECT_EQ(Stored->Title, u"Lato zmienione"_qs);
    EXPECT_EQ(Stored->Art_Name, u"Nowy Artysta"_qs);
    EXPECT_EQ(Stored->Album_Title, u"Nowa płyta"_qs);
    // With false the album is only looked up, not created, so this proves that it was stored under
    // the new artist and not under Anna.
    EXPECT_EQ(SongsModule->FindAlbumId(u"Nowa płyta"_qs, Stored->Art_Id, false), Stored->Album_Id);
    // The unknown type leaves the earlier one in place, whereas the unknown category does not keep
    // "5": the song ends up in "1".
    EXPECT_EQ(Stored->Chars.TypeId, 1);
    // "szybkie" matched the option "Szybkie", id 11, regardless of case.
    EXPECT_EQ(Stored->Chars.TempoId, 11);
    EXPECT_EQ(Stored->Category, u"1"_qs);
    // The single "Rok" line sets both year fields.
    EXPECT_EQ(Stored->SYear, 2005);
    EXPECT_EQ(Stored->ZAIKS.PublYear, 2005);
    EXPECT_EQ(Stored->Cues.Mix, 2500);
    // 03:10.000 is 190 seconds, hence 190000 ms.
    EXPECT_EQ(Stored->Song_Time, 190000);
    EXPECT_EQ(Stored->ZAIKS.Composer, u"Jan"_qs);
    ASSERT_TRUE(Stored->AddFields());
    // The field already present takes the file's value and the new one follows it, in the order of
    // the file.
    const QList<TAddFields::TItem> Expected = {{u"Pole"_qs, u"b"_qs}, {u"Druga"_qs, u"c"_qs}};
    EXPECT_EQ(Stored->AddFields()->Items(), Expected);
}

TEST_F(SyncTest, UpdateReportsSongsGoneFromTheLibraryAndGoesOn)
{
    const int Kept = AddSong(u"Anna"_qs, u"A"_qs, u"a"_qs);
    const int Deleted = AddSong(u"Anna"_qs, u"B"_qs, u"b"_qs);
    Dat(u"a"_qs, u"Tyt=A\r\nWyk=Anna\r\nKtg=Muzyka\r\nTot=03:00.000\r\n"_qs);
    Dat(u"b"_qs, u"Tyt=B\r\nWyk=Anna\r\nKtg=Muzyka\r\nTot=03:00.000\r\n"_qs);
    TSongsSynchronizer S;
    S.BuildDifferences({Kept, Deleted});
    ASSERT_EQ(S.Count(), 2);
    // Deleted after the comparison, so the synchroniser still lists a song that the library no
    // longer has.
    SongsModule->DeleteSong(Deleted);

    QStringList Errors;
    // Each entry pairs a row number with the captions to apply. The result counts the successful
    // songs only, and a failure goes to the callback without stopping the rest.
    const int Updated = S.Update(TSongsSynchronizer::TTarget::Library, {{0, {u"Mix"_qs}}, {1, {u"Mix"_qs}}},
                                 [&Errors](const TSynchSong &, const QString &Text) { Errors << Text; });
    EXPECT_EQ(Updated, 1);
    ASSERT_EQ(Errors.size(), 1);
    // The message still names the artist and title although the song is gone; a carriage return
    // separates them from the reason.
    EXPECT_TRUE(Errors[0].startsWith(u"Anna - B.\rBłąd zapisu do bazy danych: \""_qs)) << Errors[0].toStdString();
    // The file has no "Mix" line, so the assumed 3000 ms was written to the library.
    EXPECT_EQ(SongsModule->FindSong(Kept)->Cues.Mix, 3000);
    // A song that could not be updated because it is gone no longer counts as having a file.
    EXPECT_TRUE(S.Song(1).NoFile());
}

TEST_F(SyncTest, ChosenFileReplacesAMissingOne)
{
    const int Id = AddSong(u"Anna"_qs, u"Lato"_qs, u"lato"_qs);
    TSongsSynchronizer S;
    S.BuildDifferences({Id});
    TSynchSong &Song = Only(S);
    ASSERT_TRUE(Song.NoFile());

    const QString Other = Home() + u"/inne/lato-kopia.dat"_qs;
    // States the mix point as zero, equal to the library's unset one; leaving the line out would
    // mean 3000 ms and a difference.
    WriteFileBytes(Other, ToCp1250(u"Tyt=Lato\r\nWyk=Anna\r\nKtg=Muzyka\r\nTot=03:00.000\r\nMix=00:00.000\r\n"_qs));
    // Spaces around the chosen path are not part of it.
    EXPECT_TRUE(Song.LocateDatFile(u"  "_qs + Other + u" "_qs));
    EXPECT_EQ(Song.DatFileName(), Other);
    EXPECT_FALSE(Song.HasDifferences());

    EXPECT_FALSE(Song.LocateDatFile(Home() + u"/nie-ma.dat"_qs));
    // A failed choice does not fall back to the file accepted before; the song is again without
    // one.
    EXPECT_TRUE(Song.NoFile());
}

// The list texts need no server.
class SyncListTextTest : public TSongFilesEnv
{};

TEST_F(SyncListTextTest, QuotesItemsThatWouldNotSplitBack)
{
    struct TCase
    {
        QList<TAddFields::TItem> Items;
        QString Text;
    };
    // A comma, a quote, a space or a tab puts the whole item in quotes, name included, and quotes
    // inside are doubled: a=powiedz "tak" becomes "a=powiedz ""tak""". A Polish letter alone needs
    // no quoting.
    const TCase Cases[] = {
        {{}, QString()},
        {{{u"a"_qs, u"1"_qs}, {u"b"_qs, u"2"_qs}}, u"a=1,b=2"_qs},
        {{{u"a"_qs, u"x,y"_qs}}, u"\"a=x,y\""_qs},
        {{{u"a"_qs, u"powiedz \"tak\""_qs}}, u"\"a=powiedz \"\"tak\"\"\""_qs},
        {{{u"a"_qs, u"x\ty"_qs}, {u"b"_qs, u"ż"_qs}}, u"\"a=x\ty\",b=ż"_qs},
    };
    for (const TCase &C : Cases) {
        TAddFields Fields;
        for (const TAddFields::TItem &Item : C.Items)
            Fields.SetValue(Item.Name, Item.Value);
        EXPECT_EQ(AddFieldsText(Fields), C.Text);
    }
}

TEST_F(SyncListTextTest, ListsDifferOnlyByContentIgnoringCase)
{
    const auto List = [](std::initializer_list<std::pair<QString, QString>> Items) {
        TAddFields F;
        for (const auto &[N, V] : Items)
            F.SetValue(N, V);
        return F;
    };
    EXPECT_FALSE(AddFieldsDiffer(List({}), List({})));
    // The order of the fields and the letter case of names and values make no difference.
    EXPECT_FALSE(AddFieldsDiffer(List({{u"a"_qs, u"X"_qs}, {u"b"_qs, u"2"_qs}}),
                                 List({{u"B"_qs, u"2"_qs}, {u"A"_qs, u"x"_qs}})));
    // A field missing on either side counts, so the comparison is tried in both directions.
    EXPECT_TRUE(AddFieldsDiffer(List({{u"a"_qs, u"1"_qs}}), List({})));
    EXPECT_TRUE(AddFieldsDiffer(List({}), List({{u"a"_qs, u"1"_qs}})));
    EXPECT_TRUE(AddFieldsDiffer(List({{u"a"_qs, u"1"_qs}}), List({{u"a"_qs, u"2"_qs}})));
    EXPECT_TRUE(AddFieldsDiffer(List({{u"a"_qs, u"1"_qs}}), List({{u"a"_qs, u"1"_qs}, {u"b"_qs, u"1"_qs}})));
}

} // namespace
