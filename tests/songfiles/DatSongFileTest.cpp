/*
 * Checks how songs are read from metadata files, how they are written to them, and how the
 * matching audio file is found. LoadSongFromDatFile turns keys into song fields and puts unknown
 * keys into the additional fields; SaveSongToDatFile goes the other way and edits an existing file
 * in place. Times are held in milliseconds. Reading reports failure by returning false, writing by
 * throwing. Given search folders, loading also fills in the audio location that FindSongAudioFile
 * finds.
 */
#include "SongFilesEnv.h"

#include "core/uArError.h"
#include "core/uFileUtils.h"
#include "songfiles/uImportUtils.h"

#include <QDir>
#include <QFile>
#include <functional>

namespace {

class DatSongFileTest : public TSongFilesEnv
{
protected:
    // A file of the given lines (CR LF, Windows-1250) in the program folder.
    QString WriteDat(const QString &Text, const QString &Name = u"song.dat"_qs)
    {
        const QString Path = HomeFile(Name);
        WriteFileBytes(Path, ToCp1250(Text));
        return Path;
    }

    // A song with set, unset and unusual values together, used by the writing tests. Its values
    // are tied to the expected files in the test data, so a change here needs the same change
    // there.
    static TDBSong SampleSong()
    {
        TDBSong S(12);
        S.Title = u"Żółta łódź"_qs;
        S.Art_Name = u"Wykonawca"_qs;
        S.Album_Title = u"Album"_qs;
        S.ZAIKS.Producer = u"Prod"_qs;
        S.ZAIKS.Company = u"Firma"_qs;
        S.ZAIKS.Composer = u"Komp"_qs;
        S.ZAIKS.PublYear = 1999;
        S.Chars.TypeId = 1;
        S.Chars.TempoId = 11;
        S.Chars.TempoOutId = 99; // no such option: no line
        S.Chars.VocalId = 20;
        S.Chars.AtmosphereId = 30;
        S.Chars.LanguageId = 40;
        S.Cues.FadeOut = 205120;
        // Zero is a real value here, while the fade-in is deliberately not assigned and stays
        // unset.
        S.Cues.Mix = 0;
        S.Cues.Intro = 1000;
        // 61005 is 1 minute, 1 second and 5 milliseconds, which shows whether the milliseconds are
        // padded to three digits.
        S.Cues.Outro = 61005;
        S.Song_Time = 205120;
        S.Category = u"1"_qs;
        S.Details.Quality = u"Q"_qs;
        S.EnsureAddFields().SetValue(u"Pole dodatkowe"_qs, u"x y"_qs);
        return S;
    }
};

TEST_F(DatSongFileTest, ReadsEveryFieldOfARealWorldFile)
{
    TSongData S;
    ASSERT_TRUE(LoadSongFromDatFile(S, TestDataPath(u"songfiles/song_full.dat"_qs)));
    EXPECT_EQ(S.Title, u"Żółta łódź"_qs);
    EXPECT_EQ(S.ArtName, u"Wykonawca"_qs);
    EXPECT_EQ(S.AlbumTitle, u"Album"_qs);
    EXPECT_EQ(S.Author, u"Autor"_qs);
    EXPECT_EQ(S.Producer, u"Producent"_qs);
    EXPECT_EQ(S.Company, u"Wytwórnia"_qs);
    EXPECT_EQ(S.Composer, u"Kompozytor"_qs);
    // Both year fields get the same value, as do both playing times below.
    EXPECT_EQ(S.PublYear, 1999);
    EXPECT_EQ(S.Year, 1999);
    EXPECT_EQ(S.TypeStr, u"Ballada"_qs);
    EXPECT_EQ(S.TempoStr, u" Szybkie"_qs); // option names are taken as written
    EXPECT_EQ(S.TempoInStr, u"Wolne"_qs);
    EXPECT_EQ(S.TempoOutStr, u"Szybkie"_qs);
    EXPECT_EQ(S.VocalStr, u"Męski"_qs);
    EXPECT_EQ(S.AtmosphereStr, u"Spokojny"_qs);
    EXPECT_EQ(S.LanguageStr, u"Polski"_qs);
    EXPECT_EQ(S.FadeIn, 1500);
    EXPECT_EQ(S.FadeOut, 200000);
    EXPECT_EQ(S.Mix, DefaultDatMix);
    EXPECT_EQ(S.Intro, 12250);
    EXPECT_EQ(S.Outro, 180000);
    EXPECT_EQ(S.NBegin, 0);
    EXPECT_EQ(S.NEnd, 204000);
    EXPECT_EQ(S.PlayTime, 185007);
    EXPECT_EQ(S.FullPlayTime, 185007);
    EXPECT_EQ(S.CategoryName, u"muzyka"_qs);
    // The category is kept twice: the name as the file spells it and the code that belongs to it.
    EXPECT_EQ(S.Category, u"1"_qs);
    EXPECT_EQ(S.Quality, u"wysoka"_qs);
    EXPECT_EQ(S.Code, u"K-1"_qs);
    EXPECT_EQ(S.TempoBPM, u"128"_qs);
    EXPECT_EQ(S.FreqGroup, DefaultSongGroup);
    EXPECT_EQ(S.Compress, QString());
    EXPECT_EQ(S.Frequency, -1);

    // The second "Tyt" line and the key with a space are fields of their own; a repeated field
    // name keeps its first place and takes the later value.
    const QList<TAddFields::TItem> Expected = {
        {u"Tyt"_qs, u"Drugi tytuł"_qs}, {u"Pole dodatkowe"_qs, u"druga"_qs}, {u"Tyt "_qs, u"ze spacją"_qs}};
    EXPECT_EQ(S.AddFields.Items(), Expected);
    EXPECT_TRUE(ArAdditionalFields->Contains(u"Pole dodatkowe"_qs));
    EXPECT_TRUE(ArAdditionalFields->Contains(u"Tyt "_qs));
}

// Each line is appended to a minimal file with title and artist, since loading fails without them.
// The getter picks the one number to compare.
TEST_F(DatSongFileTest, ValueFormsOfSingleKeys)
{
    using TGet = std::function<int(const TSongData &)>;
    const TGet Mix = [](const TSongData &S) { return S.Mix; };
    const TGet Tot = [](const TSongData &S) { return S.PlayTime; };
    const TGet Year = [](const TSongData &S) { return S.PublYear; };
    const TGet Cat = [](const TSongData &S) { return S.Category.toInt(); };
    // Yields 1 only if the text was kept whole, including the number in front of the name.
    const TGet TypeWhole = [](const TSongData &S) { return int(S.TypeStr == u"12 - Ballada"_qs); };
    struct TCase
    {
        QString Line;
        TGet Get;
        int Expected;
    };
    // The part after the dot is a count of milliseconds, not a decimal fraction: "3:5.7" is 180000
    // + 5000 + 7 = 185007. Three parts with colons can be hours, so "01:02:03" is 3723 seconds,
    // and minutes may exceed 59. A missing or empty "Mix" gives 3000, but a written zero stays 0.
    // An unusable year becomes -1 and an unknown category "1".
    const TCase Cases[] = {
        {QString(), Mix, 3000},
        {u"Mix="_qs, Mix, 3000},
        {u"Mix=00:00.000"_qs, Mix, 0},
        {u"mix=00:00:000"_qs, Mix, 0},
        {u"Tot=3:5.7"_qs, Tot, 185007},
        {u"Tot=01:02:03"_qs, Tot, 3723000},
        {u"Tot=25.5"_qs, Tot, 25005},
        {u"Tot= 3:25.120"_qs, Tot, 205120},
        {u"Tot=ab:cd"_qs, Tot, 0},
        {u"Tot=1000:00.000"_qs, Tot, 1000 * 60000},
        {u"Rok="_qs, Year, -1},
        {u"Rok=abc"_qs, Year, -1},
        {u"Rok=2001"_qs, Year, 2001},
        {u"Ktg="_qs, Cat, 1},
        {u"Ktg=Nieznana"_qs, Cat, 1},
        {u"Ktg=JINGLE"_qs, Cat, 5},
        {u"Typ=12 - Ballada"_qs, TypeWhole, 1},
    };
    for (const TCase &C : Cases) {
        const QString Path = WriteDat(u"Tyt=T\r\nWyk=W\r\n"_qs + C.Line + u"\r\n"_qs);
        TSongData S;
        ASSERT_TRUE(LoadSongFromDatFile(S, Path)) << C.Line.toStdString();
        EXPECT_EQ(C.Get(S), C.Expected) << C.Line.toStdString();
    }
}

TEST_F(DatSongFileTest, BadFilesReadAsFalseWithoutHarm)
{
    TSongData Untouched;
    Untouched.Title = u"bez zmian"_qs;
    const QString Missing = HomeFile(u"brak.dat"_qs);
    // A missing file, an empty one and a folder all fail before the song is touched, which the
    // title confirms at the end.
    EXPECT_FALSE(LoadSongFromDatFile(Untouched, Missing));
    EXPECT_FALSE(LoadSongFromDatFile(Untouched, WriteDat(QString(), u"pusty.dat"_qs)));
    QDir().mkpath(HomeFile(u"folder.dat"_qs));
    EXPECT_FALSE(LoadSongFromDatFile(Untouched, HomeFile(u"folder.dat"_qs)));
    EXPECT_EQ(Untouched.Title, u"bez zmian"_qs);

    // Title without artist: refused, but what the file held has been read.
    TSongData NoArtist;
    // An artist made only of spaces counts as none.
    EXPECT_FALSE(LoadSongFromDatFile(NoArtist, WriteDat(u"Tyt=Sam tytuł\r\nWyk=  \r\n"_qs)));
    EXPECT_EQ(NoArtist.Title, u"Sam tytuł"_qs);

    QByteArray Garbage;
    // Because 7919 is odd, the product runs through all 256 byte values before it repeats, so zero
    // bytes and line ends occur too. The content is the same in each run.
    for (int I = 0; I < 4096; ++I)
        Garbage += char((I * 7919) & 0xFF);
    WriteFileBytes(HomeFile(u"smieci.dat"_qs), Garbage);
    TSongData G;
    EXPECT_FALSE(LoadSongFromDatFile(G, HomeFile(u"smieci.dat"_qs)));
}

TEST_F(DatSongFileTest, WritesANewFileInKeyOrder)
{
    // The folder "nowy" does not exist yet, so saving has to create it.
    const QString Path = HomeFile(u"nowy/song.dat"_qs);
    SaveSongToDatFile(SampleSong(), Path);
    EXPECT_EQ(ReadFileBytes(Path), ReadFileBytes(TestDataPath(u"songfiles/song_written.dat"_qs)));
}

TEST_F(DatSongFileTest, UpdatesAnExistingFileInPlaceKeepingForeignLines)
{
    const QString Path = HomeFile(u"song.dat"_qs);
    // The file is copied first because saving changes it in place and the test data must stay as
    // it is.
    WriteFileBytes(Path, ReadFileBytes(TestDataPath(u"songfiles/song_existing.dat"_qs)));
    SaveSongToDatFile(SampleSong(), Path);
    EXPECT_EQ(ReadFileBytes(Path), ReadFileBytes(TestDataPath(u"songfiles/song_existing_updated.dat"_qs)));
}

TEST_F(DatSongFileTest, WrittenSongReadsBack)
{
    TDBSong Song = SampleSong();
    // A field named like a key of the file must not replace the song's own value.
    Song.EnsureAddFields().SetValue(u"tyt"_qs, u"obcy tytuł"_qs);
    // The line break must not let the field's second half become a category line. It is read back
    // as two spaces, and the category is still "1".
    Song.EnsureAddFields().SetValue(u"Linia"_qs, u"a\r\nKtg=Jingle"_qs);
    const QString Path = HomeFile(u"song.dat"_qs);
    SaveSongToDatFile(Song, Path);

    TSongData S;
    ASSERT_TRUE(LoadSongFromDatFile(S, Path));
    EXPECT_EQ(S.Title, Song.Title);
    EXPECT_EQ(S.FadeIn, 0); // unset is written as 00:00:000
    EXPECT_EQ(S.FadeOut, Song.Cues.FadeOut);
    // A zero mix comes back as 0 and not as the default of 3000, because a "Mix" line is written
    // for it.
    EXPECT_EQ(S.Mix, 0);
    EXPECT_EQ(S.PlayTime, Song.Song_Time);
    EXPECT_EQ(S.Category, u"1"_qs);
    EXPECT_EQ(S.TypeStr, u"Ballada"_qs);
    // The option id 99 has no name, so no line was written and nothing is read back.
    EXPECT_EQ(S.TempoOutStr, QString());
    EXPECT_EQ(S.AddFields.Value(u"Linia"_qs), u"a  Ktg=Jingle"_qs);
    EXPECT_EQ(S.AddFields.IndexOf(u"tyt"_qs), -1);
}

TEST_F(DatSongFileTest, UnsetValuesFollowTheWritingRules)
{
    TDBSong Empty(3);
    // The old lines show each rule: "Aut" and "Ktg" disappear because the song has no such values,
    // "Rok" is overwritten where it stands, and "BPM" is not touched by saving. Keys that the file
    // lacked follow at the end.
    const QString Path = WriteDat(u"Aut=Stary\r\nRok=1990\r\nKtg=Muzyka\r\nBPM=99\r\n"_qs);
    SaveSongToDatFile(Empty, Path);
    // Empty texts and unknown options leave no line, the year is always there, unset times
    // are written as the fixed unset text.
    const QString Text = FromCp1250(ReadFileBytes(Path));
    EXPECT_EQ(Text,
              u"Rok=-1\r\nBPM=99\r\nFIn=00:00:000\r\nFOu=00:00:000\r\nMix=00:00:000\r\n"
              "Int=00:00:000\r\nOut=00:00:000\r\nNwP=00:00:000\r\nNwK=00:00:000\r\n"
              "Tot=00:00:000\r\n"_qs);
}

TEST_F(DatSongFileTest, WriteErrorsAreRaised)
{
    // An ordinary file stands where the folder would have to be, so the target cannot be created.
    WriteFileBytes(HomeFile(u"plik"_qs), "x");
    EXPECT_THROW(SaveSongToDatFile(SampleSong(), HomeFile(u"plik/song.dat"_qs)), EArError);
}

class AudioFileSearchTest : public DatSongFileTest
{
protected:
    // Only names and places matter to the search, so one byte is enough as content.
    QString Touch(const QString &Name)
    {
        WriteFileBytes(HomeFile(Name), "x");
        return HomeFile(Name);
    }
};

// The search takes one extension at a time and goes through all folders before it tries the next.
// Hence mp3 beats wav in the same folder, and mp2 beats mp3 even from a folder further away.
TEST_F(AudioFileSearchTest, ExtensionsAreTriedBeforeFolders)
{
    const QString Dat = Touch(u"dat/a.dat"_qs);
    Touch(u"dat/a.mp3"_qs);
    Touch(u"dat/a.wav"_qs);
    TAudioFileLocation L = FindSongAudioFile(Dat, {}, false);
    EXPECT_EQ(L.FileName, u"a.mp3"_qs);
    EXPECT_EQ(L.Folder, HomeFile(u"dat/"_qs));
    EXPECT_EQ(L.Ext, u"mp3"_qs);

    // An mp2 file in a search folder wins over the mp3 file beside the metadata file.
    Touch(u"szukaj/A.MP2"_qs);
    L = FindSongAudioFile(Dat, {HomeFile(u"szukaj"_qs)}, false);
    // The file matches although its case differs. Its name is returned as it stands on disk, the
    // extension in lower case.
    EXPECT_EQ(L.FileName, u"A.MP2"_qs);
    EXPECT_EQ(L.Folder, HomeFile(u"szukaj/"_qs));
    EXPECT_EQ(L.Ext, u"mp2"_qs);
}

// Only the last ending is removed, so "b.c.dat" looks for "b.c". With subfolders, everything below
// "s1" is searched before "s2", and the deep "x/y" comes before its neighbour "z". An empty folder
// does not end the search.
TEST_F(AudioFileSearchTest, SubfoldersAreSearchedOnlyWhenAskedAndDepthFirst)
{
    const QString Dat = Touch(u"dat/b.c.dat"_qs);
    Touch(u"dat/pod/b.c.wav"_qs); // below the metadata file's own folder: never searched
    Touch(u"s1/x/y/b.c.mp3"_qs);
    Touch(u"s1/z/b.c.mp3"_qs);
    Touch(u"s2/b.c.mp3"_qs);
    QDir().mkpath(HomeFile(u"pusty"_qs));

    const QStringList Folders = {HomeFile(u"pusty"_qs), HomeFile(u"s1"_qs), HomeFile(u"s2"_qs)};
    // "s1" has matches only further down, so without subfolders the first hit is in "s2".
    TAudioFileLocation L = FindSongAudioFile(Dat, Folders, false);
    EXPECT_EQ(L.Folder, HomeFile(u"s2/"_qs));
    L = FindSongAudioFile(Dat, Folders, true);
    EXPECT_EQ(L.Folder, HomeFile(u"s1/x/y/"_qs));
    EXPECT_EQ(L.FileName, u"b.c.mp3"_qs);

    // Three cases that find nothing: no search folders, a metadata file with nothing before its
    // ending, and a search folder that does not exist.
    EXPECT_TRUE(FindSongAudioFile(Dat, {}, true).IsEmpty());
    EXPECT_TRUE(FindSongAudioFile(HomeFile(u"dat/.dat"_qs), Folders, true).IsEmpty());
    EXPECT_TRUE(FindSongAudioFile(Dat, {HomeFile(u"nie ma"_qs)}, true).IsEmpty());
}

TEST_F(AudioFileSearchTest, LoadingTakesTheAudioLocationOrTheFilesFolder)
{
    const QString Dat = Touch(u"dat/a.dat"_qs);
    WriteFileBytes(Dat, "Tyt=T\r\nWyk=W\r\n");
    Touch(u"audio/a.wav"_qs);

    TSongData Found;
    ASSERT_TRUE(LoadSongFromDatFile(Found, Dat, {HomeFile(u"audio"_qs)}, false));
    EXPECT_EQ(Found.FileName, u"a.wav"_qs);
    EXPECT_EQ(Found.Path, HomeFile(u"audio/"_qs));

    TSongData NotFound;
    // A missing audio file does not make loading fail. The file name stays empty and the path
    // becomes the metadata file's own folder.
    ASSERT_TRUE(LoadSongFromDatFile(NotFound, Dat, QStringList(), false));
    EXPECT_EQ(NotFound.FileName, QString());
    EXPECT_EQ(NotFound.Path, HomeFile(u"dat/"_qs));

    // Without a search the audio fields stay as they were.
    TSongData Kept;
    Kept.Path = u"C:/muzyka/"_qs;
    Kept.FileName = u"x.mp3"_qs;
    ASSERT_TRUE(LoadSongFromDatFile(Kept, Dat));
    EXPECT_EQ(Kept.Path, u"C:/muzyka/"_qs);
    EXPECT_EQ(Kept.FileName, u"x.mp3"_qs);
}

} // namespace
