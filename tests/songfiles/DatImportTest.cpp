/*
 * Runs the import of metadata files against a library held in memory and a user whose answers are
 * scripted. CollectDatFiles turns folders and files into a list, ReadCandidates reads each into an
 * entry, cuts long texts and assigns labels, and Import then settles unknown options, skips
 * duplicates and adds the songs. The tests look at the entries between the two steps and at the
 * library and the recorded questions afterwards. Files, option lists and settings are real and
 * live in the test's own home.
 */
#include "SongFilesEnv.h"

#include "core/uFileUtils.h"
#include "core/uGraphicsBox.h"
#include "songfiles/uDatImport.h"

#include <QDir>
#include <QFile>

namespace {

// The library in memory: artists by name (letter case ignored), songs by artist and title.
class TFakeLibrary : public IImportLibrary
{
public:
    // The position in Artists serves as the id, so entries must never be removed or reordered. An
    // unknown artist gives -1.
    int FindArtistId(const QString &Name) override
    {
        for (int I = 0; I < Artists.size(); ++I)
            if (Artists[I].compare(Name, Qt::CaseInsensitive) == 0)
                return I;
        return -1;
    }
    // The artist is compared by id and so without letter case, the title exactly. AddSong
    // registers the artist of each song, so -1 matches no song.
    bool SongExists(int ArtistId, const QString &Title) override
    {
        for (const TSongData &S : Songs)
            if (FindArtistId(S.ArtName) == ArtistId && S.Title == Title)
                return true;
        return false;
    }
    // "HQ" and "hq" share one label: the spelling that came first stays, and its position is the
    // id.
    int FindOrAddLabel(const QString &Value) override
    {
        for (int I = 0; I < Labels.size(); ++I)
            if (Labels[I].compare(Value, Qt::CaseInsensitive) == 0)
                return I;
        Labels << Value;
        return int(Labels.size()) - 1;
    }
    // The artist is added together with the song, which keeps SongExists working. The result
    // counts from 1, unlike the artist and label ids.
    int AddSong(const TSongData &Song) override
    {
        if (FindArtistId(Song.ArtName) < 0)
            Artists << Song.ArtName;
        Songs << Song;
        return int(Songs.size());
    }

    QStringList Artists;
    QStringList Labels;
    QList<TSongData> Songs;
};

// Answers the import's questions from a script and records what was asked.
class TScriptedUI : public IImportUI
{
public:
    void CutTooLongText(const QString &Caption, QString &Text, int Limit) override
    {
        Asked << Caption;
        Text = CutTextToLimit(Text, Limit);
    }
    // Records the question as number and value, such as "2:Presto", and hands out the next
    // scripted answer. Once the script is used up, unknown values are ignored, so a test without
    // unknown options needs no script.
    TUnknownAnswer UnknownOption(TCharKind Kind, const QString &Value) override
    {
        Asked << QString::number(CharKindNumber(Kind)) + u':' + Value;
        return Answers.isEmpty() ? TUnknownAnswer{TUnknownAction::Ignore, {}, false} : Answers.takeFirst();
    }
    void SongAlreadyInLibrary(const QString &Text) override { Asked << Text; }

    QList<TUnknownAnswer> Answers;
    QStringList Asked;
};

class DatImportTest : public TSongFilesEnv
{
protected:
    // The importer gets the same shared objects, so a test can prepare the library beforehand and
    // inspect it and the questions after the import.
    void SetUp() override
    {
        TSongFilesEnv::SetUp();
        Library = std::make_shared<TFakeLibrary>();
        UI = std::make_shared<TScriptedUI>();
    }

    QString Dat(const QString &Name, const QString &Text)
    {
        WriteFileBytes(HomeFile(Name), ToCp1250(Text));
        return HomeFile(Name);
    }

    std::shared_ptr<TFakeLibrary> Library;
    std::shared_ptr<TScriptedUI> UI;
};

TEST_F(DatImportTest, FolderScanListsMetadataFilesWithTheirStatus)
{
    Dat(u"imp/a.dat"_qs, u"Tyt=A\r\nWyk=W\r\n"_qs);
    WriteFileBytes(HomeFile(u"imp/a.mp3"_qs), "x");
    Dat(u"imp/pod/b.DAT"_qs, u"Tyt=B\r\nWyk=W\r\n"_qs);
    Dat(u"imp/pod/c.dat"_qs, u"Tyt=Bez wykonawcy\r\n"_qs);
    const QString Loose = Dat(u"luzem.txt"_qs, u"Tyt=L\r\nWyk=W\r\n"_qs);

    // Folders are searched with their subfolders, and the ".DAT" ending counts too. Paths named
    // directly are kept as they are, even with another ending or when the file does not exist;
    // such a file shows up later as an entry with an error status.
    const QStringList Files = CollectDatFiles({HomeFile(u"imp"_qs), Loose, HomeFile(u"nie ma.dat"_qs)});
    EXPECT_EQ(Files,
              QStringList({HomeFile(u"imp/a.dat"_qs), HomeFile(u"imp/pod/b.DAT"_qs), HomeFile(u"imp/pod/c.dat"_qs),
                           Loose, HomeFile(u"nie ma.dat"_qs)}));

    TDatImporter Importer(Library, UI);
    Importer.ReadCandidates(Files, TImportOptions());
    QStringList Status;
    for (const TDatFileEntry &E : Importer.Entries())
        Status << E.FileName + u'=' + E.StatusText();
    EXPECT_EQ(Status,
              QStringList({u"a.dat=OK"_qs, u"b.DAT=Brak pliku muzycznego"_qs, u"c.dat=Błąd w pliku"_qs,
                           u"luzem.txt=Brak pliku muzycznego"_qs, u"nie ma.dat=Błąd w pliku"_qs}));
}

// Label 1 is looked up before label 2, so for the first file "K7" gets id 0 and "HQ" id 1. The
// second file's "hq" finds id 1 again.
TEST_F(DatImportTest, LabelsComeFromQualityOrCodeAsTheOptionsSay)
{
    const QString F1 = Dat(u"1.dat"_qs, u"Tyt=A\r\nWyk=W\r\nJak=HQ\r\nKod=K7\r\n"_qs);
    const QString F2 = Dat(u"2.dat"_qs, u"Tyt=B\r\nWyk=W\r\nJak=hq\r\n"_qs);
    TImportOptions Options;
    Options.ToLabel1Id = TImportOptions::LabelFromCode;
    Options.ToLabel2Id = TImportOptions::LabelFromQuality;
    TDatImporter Importer(Library, UI);
    Importer.ReadCandidates({F1, F2}, Options);
    const auto &E = Importer.Entries();
    EXPECT_EQ(Library->Labels, QStringList({u"K7"_qs, u"HQ"_qs}));
    EXPECT_EQ(E[0].Song->Label1_Id, 0);
    EXPECT_EQ(E[0].Song->Label2_Id, 1);
    // No code: no label, and no nameless label in the library.
    EXPECT_EQ(E[1].Song->Label1_Id, -1);
    EXPECT_EQ(E[1].Song->Label2_Id, 1);
}

// The limit is 200 characters. The title has exactly 200 and is left alone without a question; the
// artist and the code have 201, and the artist ends up as 197 characters plus "...".
TEST_F(DatImportTest, OverLongTextsAreOfferedForCutting)
{
    const QString Long(201, u'a');
    const QString Exact(200, u'b');
    const QString F = Dat(u"1.dat"_qs, u"Tyt="_qs + Exact + u"\r\nWyk="_qs + Long + u"\r\nKod="_qs + Long + u"\r\n"_qs);
    TDatImporter Importer(Library, UI);
    Importer.ReadCandidates({F}, TImportOptions());
    EXPECT_EQ(UI->Asked, QStringList({u"Wykonawca"_qs, u"Kod"_qs}));
    const TDatSongData &S = *Importer.Entries()[0].Song;
    EXPECT_EQ(S.ArtName, QString(197, u'a') + u"..."_qs);
    EXPECT_EQ(S.Title, Exact);

    // A limit of 3 leaves no room for text before the dots, so the text is cut plainly. A text
    // that just fits is unchanged.
    EXPECT_EQ(CutTextToLimit(u"abcdef"_qs, 3), u"abc"_qs);
    EXPECT_EQ(CutTextToLimit(u"abc"_qs, 3), u"abc"_qs);
    EXPECT_EQ(TooLongTextMessage(u"Kod"_qs, 200),
              u"Tekst w polu 'Kod' jest zbyt długi. Maksymalna tekstu w tym polu to 200 znaków."_qs);
}

TEST_F(DatImportTest, UnknownOptionsAreResolvedAsTheUserDecides)
{
    const QString F1 = Dat(u"1.dat"_qs, u"Tyt=A\r\nWyk=W\r\nTmc=Presto\r\nGen=Chór\r\nTyp=ballada\r\n"_qs);
    const QString F2 = Dat(u"2.dat"_qs, u"Tyt=B\r\nWyk=W\r\nTmc=presto\r\nGen=Chór\r\nNas=Dziwny\r\n"_qs);
    // The answers are used up in the order of the questions: tempo and vocal of the first file,
    // then mood of the second. The last value of an answer tells whether the replacement is
    // remembered.
    UI->Answers = {{IImportUI::TUnknownAction::Replace, u"Szybkie"_qs, true}, // tempo "Presto", kept as alias
                   {IImportUI::TUnknownAction::AddToList, {}, false},         // vocal "Chór"
                   {IImportUI::TUnknownAction::Cancel, {}, false}};           // mood "Dziwny"
    TDatImporter Importer(Library, UI);
    Importer.ReadCandidates({F1, F2}, TImportOptions());
    // Both songs are added although one question was answered with Cancel: that only leaves the
    // mood unset.
    EXPECT_EQ(Importer.Import(), 2);

    // Known names are not asked about; the alias and the new option answer the second file.
    EXPECT_EQ(UI->Asked, QStringList({u"2:Presto"_qs, u"3:Chór"_qs, u"1:Dziwny"_qs}));
    ASSERT_EQ(Library->Songs.size(), 2);
    const TSongData &A = Library->Songs[0];
    const TSongData &B = Library->Songs[1];
    // "ballada" finds the known option without regard to letter case, so no question was asked for
    // it.
    EXPECT_EQ(A.TypeId, 1);
    EXPECT_EQ(A.TempoId, 11);
    EXPECT_EQ(B.TempoId, 11);
    // The added option gets the new id 21, and the second file's "Chór" resolves to it.
    EXPECT_EQ(A.VocalId, 21);
    EXPECT_EQ(B.VocalId, 21);
    EXPECT_EQ(B.AtmosphereId, -1);
    EXPECT_EQ(B.TempoInId, -1);
    EXPECT_EQ(CharOptionId(TCharKind::Vocal, u"chór"_qs), 21);
    // The alias file was written when the import ended.
    EXPECT_TRUE(FromCp1250(ReadFileBytes(HomeFile(u"tempo.als"_qs))).contains(u"Presto"_qs));
}

// Of the four files only the second is added. The first equals the stored song, since letter case
// is ignored for the artist; the second counts as new because its title differs in case; the third
// is switched off, and the fourth cannot be read. Only the duplicate is reported.
TEST_F(DatImportTest, DuplicatesAreReportedAndSkipped)
{
    TSongData Existing;
    Existing.ArtName = u"Wykonawca"_qs;
    Existing.Title = u"Tytuł"_qs;
    Library->AddSong(Existing);

    const QString Same = Dat(u"1.dat"_qs, u"Tyt=Tytuł\r\nWyk=WYKONAWCA\r\n"_qs);
    const QString OtherCase = Dat(u"2.dat"_qs, u"Tyt=TYTUŁ\r\nWyk=Wykonawca\r\n"_qs);
    const QString Unchecked = Dat(u"3.dat"_qs, u"Tyt=Nowy\r\nWyk=Wykonawca\r\n"_qs);
    TDatImporter Importer(Library, UI);
    Importer.ReadCandidates({Same, OtherCase, Unchecked, HomeFile(u"brak.dat"_qs)}, TImportOptions());
    // Entries can be changed between reading and importing; one with Import off is left out
    // without a message.
    Importer.Entries()[2].Song->Import = false;
    EXPECT_EQ(Importer.Import(), 1);

    EXPECT_EQ(UI->Asked, QStringList({u"Utwór WYKONAWCA - Tytuł już jest wpisany do bazy."_qs}));
    ASSERT_EQ(Library->Songs.size(), 2);
    EXPECT_EQ(Library->Songs[1].Title, u"TYTUŁ"_qs);
    EXPECT_EQ(Library->Songs[1].FreqGroup, DefaultSongGroup);
}

TEST_F(DatImportTest, OptionsFallBackToDefaultsWhenAnyValueIsBad)
{
    TImportOptions Stored;
    Stored.ToLabel1Id = 1;
    Stored.ToLabel2Id = 0;
    Stored.Paths = {u"C:/Muzyka"_qs, u"D:/Inne ż"_qs};
    Stored.Subfolders = true;
    Stored.Save();
    TImportOptions Read = TImportOptions::Load();
    EXPECT_EQ(Read.ToLabel1Id, 1);
    EXPECT_EQ(Read.ToLabel2Id, 0);
    EXPECT_EQ(Read.Paths, Stored.Paths);
    EXPECT_TRUE(Read.Subfolders);

    // One value that is not a number discards the whole set: the valid label 1, the paths and the
    // subfolder choice all return to their defaults.
    OpenRegistryRoot()->setValue(u"ImportOpt/toLabel2Id"_qs, u"dwa"_qs);
    Read = TImportOptions::Load();
    EXPECT_EQ(Read.ToLabel1Id, -1);
    EXPECT_TRUE(Read.Paths.isEmpty());
    EXPECT_FALSE(Read.Subfolders);

    // Missing values are treated differently from bad ones. With only the two label settings
    // stored, both are used and the rest takes its defaults.
    OpenRegistryRoot()->remove(u"ImportOpt"_qs);
    OpenRegistryRoot()->setValue(u"ImportOpt/toLabel1Id"_qs, 0);
    OpenRegistryRoot()->setValue(u"ImportOpt/toLabel2Id"_qs, 1);
    Read = TImportOptions::Load();
    EXPECT_EQ(Read.ToLabel1Id, 0);
    EXPECT_EQ(Read.ToLabel2Id, 1);
    EXPECT_TRUE(Read.Paths.isEmpty());
    EXPECT_FALSE(Read.Subfolders);
}

} // namespace
