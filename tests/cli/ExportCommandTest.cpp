/*
 * Runs the export and zaiks commands on a small fixed station and compares their files byte for
 * byte with stored fixtures. SetUp copies the settings and playlists into the home folder, then
 * builds the song library in a session of its own, which is closed before a test calls RunCli.
 * After a run a test looks at the exit code, the texts in Out and Err, and the written file.
 * Failing runs are checked as closely as good ones: they must name the reason and leave the target
 * file absent or as it was.
 */
#include "DemoCliFixture.h"

#include "cli/uCliSession.h"
#include "db/uDBSongsModule.h"

#include <QDir>
#include <QFile>

using namespace Qt::StringLiterals;

namespace {

// A station of three songs (ids 1 to 3 in a fresh library), four song categories, the clock
// items the blank rows name and the pending playlists of 4 and 5 March 2024, an accepted 1 March
// and an unfilled 7 March.
class ExportCommandTest : public TDemoCliFixture
{
protected:
    // GoogleTest skips the test body after a fatal failure in SetUp, so no test runs on a
    // half-built station.
    void SetUp() override
    {
        TDemoCliFixture::SetUp();
        Copy(u"Export_konfig.dat"_s, u"konfig.dat"_s);
        Copy(u"Export_charakterystyki.xml"_s, u"charakterystyki.xml"_s);
        Copy(u"Export_dnkat.xml"_s, u"dnkat.xml"_s);
        Copy(u"Export_kategorie.xml"_s, u"kategorie.xml"_s);
        Copy(u"Export_20240304.plp"_s, u"Plan/Biezacy/20240304.plp"_s);
        Copy(u"Export_20240305.plp"_s, u"Plan/Biezacy/20240305.plp"_s);
        Copy(u"Export_unfilled.plp"_s, u"Plan/Biezacy/20240307.plp"_s);
        Copy(u"Export_20240301.plh"_s, u"Plan/Historia/20240301.plh"_s);
        // The range export is run without --out, and its test looks for the day files in this
        // folder.
        QDir().mkpath(HomeFile(u"PlayListy"_s));
        // An ASSERT inside BuildLibrary only returns from BuildLibrary; this wrapper makes SetUp
        // stop as well.
        ASSERT_NO_FATAL_FAILURE(BuildLibrary());
    }

    void Copy(const QString &Fixture, const QString &Target)
    {
        // An empty read counts as a missing fixture, so a mistyped name fails here and not later
        // as a puzzling export error.
        const QByteArray Data = ReadFileBytes(TestDataPath(u"cli/"_s + Fixture));
        ASSERT_FALSE(Data.isEmpty()) << Fixture.toStdString();
        WriteFileBytes(HomeFile(Target), Data);
    }

    // Artist and album are held by name, and AddSong turns them into library ids. Time and cues
    // are in milliseconds: 205120 is the 00:03:25.120 that the mix export writes.
    struct TSong
    {
        QString Artist;
        QString Album;
        QString Title;
        QString Category;
        int Time;
        TDBSongCues Cues;
        TDBZAIKSData Rights;
        QString Path;
        QString File;
    };

    // Returns the id the library gave the song, looked up again by artist and title after saving.
    // As it returns a value it can't use ASSERT macros, so a failed save is only recorded here and
    // BuildLibrary's check of the id stops the work.
    static int AddSong(const TSong &S)
    {
        const int ArtistId = SongsModule->FindArtistId(S.Artist, true);
        auto Song = std::make_unique<TDBSong>();
        Song->Title = S.Title;
        Song->Art_Id = ArtistId;
        // A song without an album, such as the jingle, keeps the default album id, and no album
        // with an empty name is looked up.
        if (!S.Album.isEmpty())
            Song->Album_Id = SongsModule->FindAlbumId(S.Album, ArtistId, true);
        Song->Category = S.Category;
        Song->Song_Time = S.Time;
        Song->Cues = S.Cues;
        Song->ZAIKS = S.Rights;
        Song->Details.Path = S.Path;
        Song->Details.FileName = S.File;
        EXPECT_TRUE(SongsModule->SaveSong(Song)) << S.Title.toStdString();
        // Not one of the ids 1 to 3, so a lookup that leaves it untouched fails the check in
        // BuildLibrary.
        int Id = -1;
        SongsModule->FindSongId(ArtistId, S.Title, Id);
        return Id;
    }

    // Needs an open session, because AddSong works through the global SongsModule. The session
    // ends here, so the commands under test start from what was stored.
    void BuildLibrary()
    {
        QString Log;
        QTextStream Stream(&Log);
        // Both outputs go into one log, which is printed if closing the session fails.
        TCliOutput Io{Stream, Stream};
        TCliSession Session(Io);
        // The order matters: the first song must get id 1, the second 2 and the third 3, as the
        // playlists refer to them by number.
        const TSong Songs[] = {
            {u"Łzy"_s,
             u"Nie czekaj na jutro"_s,
             u"Agnieszka"_s,
             u"1"_s,
             205120,
             {15000, 195000, -1, 200000, 198000, -1, -1},
             {u"Adam Konkol"_s, u"Adam Konkol"_s, QString(), u"Pomaton"_s, 2000},
             u"D:/Muzyka/"_s,
             u"agnieszka.mp3"_s},
            // A new beginning of 2 s: the playout system starts it early.
            {u"Perfect"_s,
             u"Unu"_s,
             u"Autobiografia"_s,
             u"1"_s,
             272000,
             {10000, 260000, -1, 268000, 265000, 2000, -1},
             {u"Z. Hołdys"_s, u"B. Olewicz"_s, u"Perfect"_s, u"Polskie Nagrania"_s, 1981},
             u"D:/Muzyka/"_s,
             u"autobiografia.mp3"_s},
            {u"Radio Test"_s,
             QString(),
             u"Dżingiel"_s,
             u"5"_s,
             8000,
             {-1, 7000, -1, 7500, -1, -1, -1},
             {},
             u"D:/Jingle/"_s,
             u"dzingiel.wav"_s},
        };
        for (int I = 0; I < 3; ++I)
            ASSERT_EQ(AddSong(Songs[I]), I + 1) << "the playlist fixtures name the songs by these ids";
        // Queued work has to be finished before the session is closed, and the result of closing
        // is checked too.
        SongsModule->WaitForQueue();
        ASSERT_TRUE(Session.Close()) << Log.toStdString();
    }

    // Only builds the path. A test that exports into this folder calls SetUpTargetFolder first.
    QString Target(const QString &Name) const { return HomeFile(u"wyniki/"_s + Name); }

    // Compares raw bytes, so line ends and text encoding count as well. The fixture must not be
    // empty, or a missing fixture could match an output that was never written.
    void ExpectFileIs(const QString &Path, const QString &Fixture)
    {
        const QByteArray Expected = ReadFileBytes(TestDataPath(u"cli/"_s + Fixture));
        ASSERT_FALSE(Expected.isEmpty()) << Fixture.toStdString();
        EXPECT_EQ(ReadFileBytes(Path), Expected) << Path.toStdString() << " vs " << Fixture.toStdString();
    }

    void SetUpTargetFolder() { QDir().mkpath(HomeFile(u"wyniki"_s)); }
};

// Each case gets the same date and its own output file, named after the fixture it must equal. The
// last case gives positions out of order and names 2 twice, which pins down how a selection is
// read.
TEST_F(ExportCommandTest, DayExportsMatchTheFixtures)
{
    SetUpTargetFolder();
    const struct
    {
        QStringList Args;
        const char16_t *Fixture;
    } Cases[] = {
        {{u"mix"_s}, u"Export_20240304.mix"},
        // The next position of a selection is the one after it in the day, selected or not.
        {{u"mix"_s, u"--selected"_s, u"4"_s}, u"Export_selected.mix"},
        {{u"txt"_s}, u"Export_20240304.txt"},
        {{u"simian"_s, u"--selected"_s, u"2,1,2"_s}, u"Export_selected_simian.txt"},
    };
    for (const auto &C : Cases) {
        const QString Fixture = QString::fromUtf16(C.Fixture);
        const QString File = Target(Fixture);
        const QStringList Args =
            QStringList{u"export"_s} + C.Args + QStringList{u"--date"_s, u"2024-03-04"_s, u"--out"_s, File};
        // Stops at the first failed run, since comparing a file that was not written would only
        // hide the error.
        ASSERT_EQ(RunCli(Args), 0) << Args.join(u' ').toStdString() << '\n' << Err.toStdString();
        ExpectFileIs(File, Fixture);
        EXPECT_EQ(Out, u"Zapisano plik \"%1\".\n"_s.arg(File));
    }
}

// Four runs on one output file: no option, nofade, abort, and a refused overrun on the next day.
// The question and the answer taken must both appear in Err, though nobody is asked.
TEST_F(ExportCommandTest, MixQuestionsAreAnsweredByOptionsAndShown)
{
    SetUpTargetFolder();
    const QString File = Target(u"dzien.mix"_s);
    // Without --shorten the answer is yes. The song lasts 205.120 s and is cut by 25.120 s, which
    // leaves 180 s.
    ASSERT_EQ(RunCli({u"export"_s, u"mix"_s, u"--date"_s, u"2024-03-04"_s, u"--out"_s, File}), 0);
    EXPECT_TRUE(Err.contains(u"Pozycja 4: Pozycja \"Łzy - Agnieszka\" została skrócona o 25.120 sekund. "
                             u"Czy wyciszyć tę pozycję?\nOdpowiedź: Tak"_s))
        << Err.toStdString();

    // Left unfaded, the song keeps its own cue points.
    ASSERT_EQ(
        RunCli({u"export"_s, u"mix"_s, u"--date"_s, u"2024-03-04"_s, u"--out"_s, File, u"--shorten"_s, u"nofade"_s}),
        0);
    // These are the song's own values from BuildLibrary: cue 200000 ms gives FOu 00:03:20.000 and
    // cue 195000 ms gives Out 00:03:15.000.
    EXPECT_TRUE(ReadFileBytes(File).contains("Trw=00:03:25.120\r\nNwK=00:00:00.000\r\nFOu=00:03:20.000\r\n"
                                             "Out=00:03:15.000\r\nMix=00:00:00.000\r\n"));
    EXPECT_TRUE(Err.contains(u"Odpowiedź: Nie"_s)) << Err.toStdString();

    // A stopped export leaves the file as it was.
    WriteFileBytes(File, "poprzedni");
    EXPECT_EQ(
        RunCli({u"export"_s, u"mix"_s, u"--date"_s, u"2024-03-04"_s, u"--out"_s, File, u"--shorten"_s, u"abort"_s}), 1);
    EXPECT_TRUE(Err.contains(u"Odpowiedź: Przerwij"_s)) << Err.toStdString();
    EXPECT_EQ(ReadFileBytes(File), "poprzedni");

    // The file still holds the text from the stopped run, so it can show that this run wrote
    // nothing either. Here the answer no ends the export with 1, whereas no to the fading question
    // lets it go on.
    EXPECT_EQ(RunCli({u"export"_s, u"mix"_s, u"--date"_s, u"2024-03-05"_s, u"--out"_s, File, u"--overrun"_s, u"no"_s}),
              1);
    EXPECT_TRUE(Err.contains(u"Pozycja 1: Czas pozycji \"Łzy - Agnieszka\" jest dłuższy o 4.880 sekund"_s))
        << Err.toStdString();
    EXPECT_TRUE(Err.contains(u"Odpowiedź: Nie"_s)) << Err.toStdString();
    EXPECT_EQ(ReadFileBytes(File), "poprzedni");
}

// For each stored value the day is exported twice, first with the matching explicit answer and
// then with "stored". Both files must be equal, so no fixture of their own is needed.
TEST_F(ExportCommandTest, StoredShorteningAnswerIsUsedWithoutAsking)
{
    SetUpTargetFolder();
    const QString File = Target(u"dzien.mix"_s);
    const QByteArray Table = ReadFileBytes(TestDataPath(u"cli/Export_dnkat.xml"_s));
    // Without this text the replacement below would do nothing, and both cases would silently test
    // the same table.
    ASSERT_TRUE(Table.contains("mixCSong=\"0\""));
    const struct
    {
        const char *Stored;
        const char *Explicit; // the answer that must give the same file
    } Cases[] = {{"0", "fade"}, {"1", "nofade"}};
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.Stored);
        QByteArray Stored = Table;
        Stored.replace("mixCSong=\"0\"", QByteArray("mixCSong=\"") + C.Stored + '"');
        WriteFileBytes(HomeFile(u"dnkat.xml"_s), Stored);
        ASSERT_EQ(RunCli({u"export"_s, u"mix"_s, u"--date"_s, u"2024-03-04"_s, u"--out"_s, File, u"--shorten"_s,
                          QString::fromLatin1(C.Explicit)}),
                  0);
        const QByteArray Expected = ReadFileBytes(File);

        // Written again so that both runs start from the same table, whatever the first one did to
        // it.
        WriteFileBytes(HomeFile(u"dnkat.xml"_s), Stored);
        // Removed so that the comparison can't pass on the file left by the first run.
        QFile::remove(File);
        ASSERT_EQ(RunCli({u"export"_s, u"mix"_s, u"--date"_s, u"2024-03-04"_s, u"--out"_s, File, u"--shorten"_s,
                          u"stored"_s}),
                  0)
            << Err.toStdString();
        EXPECT_EQ(ReadFileBytes(File), Expected);
        EXPECT_FALSE(Err.contains(u"Czy wyciszyć"_s)) << Err.toStdString();
    }
}

TEST_F(ExportCommandTest, RangeExportWritesOneFilePerDayUpToTheFirstGap)
{
    // No --overrun is given, so the overrun of 5 March is reported but doesn't stop the export,
    // unlike with "no".
    ASSERT_EQ(RunCli({u"export"_s, u"mix"_s, u"--from"_s, u"2024-03-04"_s, u"--to"_s, u"2024-03-05"_s}), 0)
        << Err.toStdString();
    EXPECT_EQ(Out, u"Zapisane pliki: 2.\n"_s);
    ExpectFileIs(HomeFile(u"PlayListy/20240304.mix"_s), u"Export_20240304.mix"_s);
    ExpectFileIs(HomeFile(u"PlayListy/20240305.mix"_s), u"Export_20240305.mix"_s);
    // The overrun of the second day was let through, and said so.
    EXPECT_TRUE(Err.contains(u"jest dłuższy o 4.880 sekund"_s)) << Err.toStdString();

    // Removed so that its presence after the second run proves that the run wrote it again.
    QFile::remove(HomeFile(u"PlayListy/20240305.mix"_s));
    // 5 March is written, 6 March has no playlist and ends the run with 1. The count of files
    // already written is still printed.
    EXPECT_EQ(RunCli({u"export"_s, u"mix"_s, u"--from"_s, u"2024-03-05"_s, u"--to"_s, u"2024-03-08"_s}), 1);
    EXPECT_EQ(Out, u"Zapisane pliki: 1.\n"_s);
    EXPECT_TRUE(Err.contains(u"Brak play listy na dzień 2024-03-06."_s)) << Err.toStdString();
    EXPECT_TRUE(QFile::exists(HomeFile(u"PlayListy/20240305.mix"_s)));
    // 7 March has a playlist file but lies behind the gap, so nothing may be written for it.
    EXPECT_FALSE(QFile::exists(HomeFile(u"PlayListy/20240307.mix"_s)));
}

TEST_F(ExportCommandTest, AcceptedDayIsListedFromItsHistoryAsTextOnly)
{
    SetUpTargetFolder();
    const QString File = Target(u"historia.txt"_s);
    ASSERT_EQ(RunCli({u"export"_s, u"txt"_s, u"--date"_s, u"2024-03-01"_s, u"--out"_s, File}), 0) << Err.toStdString();
    ExpectFileIs(File, u"Export_20240301.txt"_s);
    // The other two formats are refused for an accepted day, with exit code 1 and a message naming
    // the day.
    for (const QString &Format : {u"mix"_s, u"simian"_s}) {
        EXPECT_EQ(RunCli({u"export"_s, Format, u"--date"_s, u"2024-03-01"_s, u"--out"_s, Target(u"x"_s)}), 1);
        EXPECT_TRUE(Err.contains(u"Dzień 2024-03-01 jest zatwierdzony"_s)) << Err.toStdString();
    }
}

TEST_F(ExportCommandTest, ZaiksReportCountsEveryPlayOfTheRange)
{
    const QString File = HomeFile(u"raporty/zaiks.txt"_s);
    // Given backwards, the range is the same.
    ASSERT_EQ(RunCli({u"zaiks"_s, u"--from"_s, u"2024-03-05"_s, u"--to"_s, u"2024-03-04"_s, u"--out"_s, File}), 0)
        << Err.toStdString();
    ExpectFileIs(File, u"Export_zaiks.txt"_s);
    EXPECT_EQ(Out, u"Raport zapisany do pliku.\n"_s);

    // Removed so that the last check shows the empty range made no report. None of the days 10 to
    // 12 March has a playlist.
    QFile::remove(File);
    EXPECT_EQ(RunCli({u"zaiks"_s, u"--from"_s, u"2024-03-10"_s, u"--to"_s, u"2024-03-12"_s, u"--out"_s, File}), 1);
    EXPECT_TRUE(Err.contains(u"Brak danych w wybranym zakresie czasowym."_s)) << Err.toStdString();
    EXPECT_FALSE(QFile::exists(File));
}

// Wrong or missing options give exit code 2. Well-formed commands that fail on the data or on the
// disk give 1.
TEST_F(ExportCommandTest, ErrorsGiveNonZeroExitAndAPolishMessage)
{
    SetUpTargetFolder();
    const QString File = Target(u"wynik.txt"_s);
    // A file where the output's folder should be.
    WriteFileBytes(HomeFile(u"plik"_s), "x");
    // Its parent is a plain file, so neither the folder nor the output can be created there.
    const QString Unwritable = HomeFile(u"plik/wynik.txt"_s);
    const auto Export = [](const QString &Format, const QString &Date, const QString &File,
                           const QStringList &More = {}) {
        return QStringList{u"export"_s, Format, u"--date"_s, Date, u"--out"_s, File} + More;
    };
    // Message is only a part of the expected error text. Positions count from 1, so 0 is a usage
    // error, while 7 is well formed but too high for a day of 6 positions and gives 1.
    const struct
    {
        QStringList Args;
        int Code;
        QString Message;
    } Cases[] = {
        {Export(u"mix"_s, u"2024-03-09"_s, File), 1, u"Brak play listy na dzień 2024-03-09."_s},
        {Export(u"txt"_s, u"04.03.2024"_s, File), 2, u"Opcja --date wymaga daty w postaci RRRR-MM-DD."_s},
        {Export(u"pdf"_s, u"2024-03-04"_s, File), 2, u"Podaj format: mix, txt lub simian."_s},
        {{u"export"_s, u"mix"_s, u"--date"_s, u"2024-03-04"_s}, 2, u"Brak opcji --out PLIK."_s},
        {Export(u"mix"_s, u"2024-03-04"_s, File, {u"--selected"_s, u"0"_s}), 2, u"Opcja --selected wymaga"_s},
        {Export(u"mix"_s, u"2024-03-04"_s, File, {u"--selected"_s, u"2,7"_s}), 1,
         u"Play lista dnia 2024-03-04 ma 6 pozycji; nie ma pozycji 7."_s},
        {Export(u"mix"_s, u"2024-03-04"_s, File, {u"--shorten"_s, u"zawsze"_s}), 2, u"Opcja --shorten"_s},
        {Export(u"txt"_s, u"2024-03-07"_s, File), 1, u"Play lista zawiera nie wypełnione pozycje."_s},
        {Export(u"txt"_s, u"2024-03-04"_s, Unwritable), 1, u"Błąd podczas zapisywania pliku"_s},
        {Export(u"mix"_s, u"2024-03-04"_s, Unwritable), 1, u"Błąd podczas zapisywania pliku"_s},
        {{u"export"_s, u"mix"_s, u"--from"_s, u"2024-03-05"_s, u"--to"_s, u"2024-03-04"_s},
         2,
         u"Nieprawidłowy zakres dat."_s},
        {{u"export"_s, u"txt"_s, u"--from"_s, u"2024-03-04"_s}, 2, u"Zakres dni (--from, --to) dotyczy tylko"_s},
        {{u"zaiks"_s, u"--to"_s, u"2024-03-04"_s, u"--out"_s, File}, 2, u"Brak opcji --from RRRR-MM-DD."_s},
        {{u"zaiks"_s, u"--from"_s, u"2024-03-04"_s, u"--out"_s, Unwritable}, 1, u"Nie można utworzyć katalogu: "_s},
    };
    for (const auto &C : Cases) {
        EXPECT_EQ(RunCli(C.Args), C.Code) << C.Args.join(u' ').toStdString() << '\n' << Err.toStdString();
        EXPECT_TRUE(Err.contains(C.Message)) << C.Args.join(u' ').toStdString() << '\n' << Err.toStdString();
    }
    // One check after all cases is enough: each of them had to fail, so none may have left this
    // file.
    EXPECT_FALSE(QFile::exists(File));
}

} // namespace
