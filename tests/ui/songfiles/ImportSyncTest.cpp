// The import windows over a folder of metadata files and the synchronisation window in both
// directions, checked on the server after a restart and on the files.
#include "../db/LibraryFixture.h"

#include "core/uFileUtils.h"
#include "ui/songfiles/uCutFieldLenDlg.h"
#include "ui/songfiles/uDatFileListForm.h"
#include "ui/songfiles/uImportForm.h"
#include "ui/songfiles/uImportOptionsForm.h"
#include "ui/songfiles/uSynchronizeSongsForm.h"
#include "ui/songfiles/uUnknownOptionForm.h"
#include "ui/db/uSongsViewForm.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>

namespace {

// Adds helpers for metadata files to the library fixture: tests write .dat files in the program's
// code page, run the windows on them and find the resulting songs by title.
class ImportSyncTest : public TLibraryFixture
{
protected:
    // The trailing slash is part of the result, so callers append a file name directly.
    QString Folder(const QString &Name) const { return Home() + u'/' + Name + u'/'; }

    void WriteDat(const QString &Path, const QString &Text) { WriteFileBytes(Path, ToCp1250(Text)); }

    // Walks all songs and returns the id of the last one with exactly this title, or -1 when there
    // is none. Tests should therefore keep their titles unique.
    int SongOf(const QString &Title)
    {
        int Found = -1;
        SongsModule->ForEachSong([&](TDBSong &S) {
            if (S.Title == Title)
                Found = S.Id;
        });
        return Found;
    }
};

} // namespace

// Three files cover three outcomes: a good one with an overlong artist and an unknown tempo, one
// without its audio file, and one that cannot be imported. The answers to the dialogs are planned
// before the import starts, and the result is checked after a restart.
TEST_F(ImportSyncTest, ImportsAFolderAnsweringTheTooLongTextAndUnknownOptionQuestions)
{
    const QString Dir = Folder(u"dat"_s);
    // One character more than the limit of 200 that the question names.
    const QString LongArtist = QString(201, u'A');
    WriteDat(Dir + u"lato.dat"_s,
             u"Tyt=Lato\r\nWyk="_s + LongArtist + u"\r\nTot=03:00.000\r\nTmc=Bardzo szybkie\r\n"_s);
    // Only lato gets an audio file next to its .dat; zima, one folder deeper, goes without and is
    // listed with a warning but still imported.
    WriteFileBytes(Dir + u"lato.mp3"_s, "ID3");
    WriteDat(Dir + u"zima/zima.dat"_s, u"Tyt=Zima\r\nWyk=Anna\r\nTot=02:30.000\r\nGen=Męski\r\nJak=HQ\r\n"_s);
    // There is no Wyk line, and this file is the one reported as faulty.
    WriteDat(Dir + u"zepsuty.dat"_s, u"Tyt=Bez wykonawcy\r\n"_s);
    // Label 1 comes from the quality of the file.
    TImportOptions Options;
    Options.ToLabel1Id = TImportOptions::LabelFromQuality;
    // The options have to be stored before the import runs, because the form is not handed this
    // object.
    Options.Save();

    TImportForm Form;
    Form.show();
    EXPECT_FALSE(Form.btnImport->isEnabled());
    // Queues the folder that the next file question answers with, so no real file dialog is
    // needed.
    UserIO->Files << Dir;
    QTest::mouseClick(Form.btnAddFolder, Qt::LeftButton);
    ASSERT_EQ(Form.lstEntries->count(), 1);
    ASSERT_TRUE(Form.btnImport->isEnabled());

    QStringList Statuses;
    // The handlers nest in the order the dialogs appear: cut text, file list, unknown option. Each
    // one plans the next before it clicks the button that leads there, since that click may not
    // return until the next dialog is closed.
    WhenModal<TCutFieldLenDlg>([&Statuses](TCutFieldLenDlg *Cut) {
        EXPECT_EQ(Cut->lblMessage->text(),
                  u"Tekst w polu 'Wykonawca' jest zbyt długi. Maksymalna tekstu w tym polu to 200 znaków."_s);
        // Adjusting by hand keeps "OK" (and leaving) shut while the text is too long.
        Cut->rbAdjust->setChecked(true);
        EXPECT_FALSE(Cut->btnOK->isEnabled());
        Cut->rbAuto->setChecked(true);
        WhenModal<TDatFileListForm>([&Statuses](TDatFileListForm *List) {
            // Joins the file name in column 3 and the status in column 5, for example
            // "lato.dat=OK".
            for (int I = 0; I < List->tvFiles->topLevelItemCount(); ++I)
                Statuses << List->tvFiles->topLevelItem(I)->text(3) + u'=' + List->tvFiles->topLevelItem(I)->text(5);
            WhenModal<TUnknownOptionForm>([](TUnknownOptionForm *Unknown) {
                EXPECT_EQ(Unknown->lblValue->text(), u"Tempo: Bardzo szybkie"_s);
                EXPECT_TRUE(Unknown->rbAdd->isChecked());
                QTest::mouseClick(Unknown->btnOK, Qt::LeftButton);
            });
            QTest::mouseClick(List->btnImport, Qt::LeftButton);
        });
        QTest::mouseClick(Cut->btnOK, Qt::LeftButton);
    });
    QTest::mouseClick(Form.btnImport, Qt::LeftButton);
    // Sorted so that the check does not depend on the order in which the folders were read.
    Statuses.sort();
    EXPECT_EQ(Statuses,
              (QStringList{u"lato.dat=OK"_s, u"zepsuty.dat=Błąd w pliku"_s, u"zima.dat=Brak pliku muzycznego"_s}));
    // Of the three listed files the faulty one counts neither as imported nor in the total, hence
    // "2 z 2".
    EXPECT_EQ(Form.Imported(), 2);
    EXPECT_EQ(UserIO->Infos.value(0), u"Zaimportowano utworów: 2 z 2."_s);

    // The restart makes the following checks read what the server stored rather than what the
    // import left in memory.
    StartLibrary();
    const TDBSong Lato = Song(SongOf(u"Lato"_s));
    // The automatic cut keeps 197 characters and adds three dots, which makes exactly 200.
    EXPECT_EQ(Lato.Art_Name, QString(197, u'A') + u"..."_s);
    // Tot=03:00.000 becomes 3 * 60 * 1000 = 180000 milliseconds.
    EXPECT_EQ(Lato.Song_Time, 180000);
    EXPECT_EQ(Lato.Chars.TempoId, CharOptionId(TCharKind::Tempo, u"Bardzo szybkie"_s));
    EXPECT_GT(Lato.Chars.TempoId, 11);
    EXPECT_EQ(Lato.Details.FileName, u"lato.mp3"_s);
    const TDBSong Zima = Song(SongOf(u"Zima"_s));
    EXPECT_EQ(Zima.Chars.VocalId, 20);
    // The Jak value arrives in label 1 because of the option saved at the start.
    EXPECT_EQ(Zima.LabValue1, u"HQ"_s);
    EXPECT_EQ(SongOf(u"Bez wykonawcy"_s), -1);
}

TEST_F(ImportSyncTest, OptionsDialogStoresItsChoicesOnlyAfterAChange)
{
    TImportOptionsForm Form;
    EXPECT_FALSE(Form.btnOK->isEnabled());
    // The path is only stored as text here; no import runs in this test.
    UserIO->Files << u"/muzyka/a"_s;
    QTest::mouseClick(Form.btnAdd, Qt::LeftButton);
    Form.chbSubfolders->setChecked(true);
    Form.cmbLabel2->setCurrentIndex(1);
    ASSERT_TRUE(Form.btnOK->isEnabled());
    QTest::mouseClick(Form.btnOK, Qt::LeftButton);
    const TImportOptions Stored = TImportOptions::Load();
    EXPECT_EQ(Stored.Paths, QStringList{u"/muzyka/a"_s});
    EXPECT_TRUE(Stored.Subfolders);
    // Label 1 was not touched, so it keeps -1 while label 2 takes the value behind index 1.
    EXPECT_EQ(Stored.ToLabel1Id, -1);
    EXPECT_EQ(Stored.ToLabel2Id, TImportOptions::LabelFromCode);
}

// Runs both directions on one song. The first half takes the file's values into the library, the
// second writes the library's values into a file that has since drifted, and a last run finds
// nothing to do.
TEST_F(ImportSyncTest, SynchronisesAChangedFileIntoTheLibraryAndTheLibraryIntoTheFile)
{
    const QString Audio = Folder(u"audio"_s);
    QDir().mkpath(Audio);
    // The song points at lato.mp3 in the audio folder; the metadata file shares its folder and
    // base name, which ties the two together.
    const int Id = AddSong(u"Anna"_s, u"Lato"_s, u"1"_s, 180000, [&Audio](TDBSong &S) {
        S.Details.Path = Audio;
        S.Details.FileName = u"lato.mp3"_s;
        S.Cues.Mix = 3000;
    });
    const QString Dat = Audio + u"lato.dat"_s;
    // Differs from the song in three fields: title, composer and Mix, 4000 ms against 3000. Artist
    // and length agree.
    WriteDat(Dat,
             u"Tyt=Lato w mieście\r\nWyk=Anna\r\nKtg=Muzyka\r\nTot=03:00.000\r\nKom=Jan Nowak\r\nMix=00:04.000\r\n"_s);

    {
        // The block closes this view before the library is restarted.
        TSongsViewForm View;
        View.show();
        View.GoToSong(Id);
        WhenModal<TSynchronizeSongsForm>([](TSynchronizeSongsForm *Form) {
            QTreeWidgetItem *Item = Form->SongItem(0);
            ASSERT_NE(Item, nullptr);
            EXPECT_EQ(Item->childCount(), 3);
            EXPECT_EQ(Form->DifferenceItem(0, u"Mix"_s)->text(2), u"00:04.000"_s);
            Form->tvSongs->setCurrentItem(Item);
            ASSERT_TRUE(Form->btnUpdateLibrary->isEnabled());
            QTest::mouseClick(Form->btnUpdateLibrary, Qt::LeftButton);
            // The updated song stays in the list and is only marked as having no differences.
            EXPECT_TRUE(Form->SongItem(0)->text(0).contains(u"(bez różnic)"_s));
            QTest::mouseClick(Form->btnClose, Qt::LeftButton);
        });
        View.acnUpdateFromDat->trigger();
        // The view has to show the new title at once while keeping the same song current.
        EXPECT_EQ(View.CurrentSongId(), Id);
        EXPECT_EQ(View.CurrentTitle(), u"Lato w mieście"_s);
    }
    StartLibrary();
    TDBSong Stored = Song(Id);
    EXPECT_EQ(Stored.Title, u"Lato w mieście"_s);
    EXPECT_EQ(Stored.ZAIKS.Composer, u"Jan Nowak"_s);
    EXPECT_EQ(Stored.Cues.Mix, 4000);

    // The other way: the playout system changed the title and lost the composer; the library
    // puts both back and the file's own lines stay.
    WriteDat(Dat, u"Tyt=Stary tytuł\r\nWyk=Anna\r\nKtg=Muzyka\r\nBPM=120\r\nTot=03:00.000\r\nMix=00:04.000\r\n"_s);
    TSongsViewForm Again;
    Again.show();
    Again.GoToSong(Id);
    WhenModal<TSynchronizeSongsForm>([](TSynchronizeSongsForm *Form) {
        QTreeWidgetItem *Composer = Form->DifferenceItem(0, u"Kompozytor"_s);
        ASSERT_NE(Composer, nullptr);
        // A value only the library has is not taken over unless asked for.
        EXPECT_EQ(Composer->checkState(0), Qt::Unchecked);
        Composer->setCheckState(0, Qt::Checked);
        Form->tvSongs->setCurrentItem(Form->SongItem(0));
        QTest::mouseClick(Form->btnUpdateDat, Qt::LeftButton);
        QTest::mouseClick(Form->btnClose, Qt::LeftButton);
    });
    Again.acnUpdateFromDat->trigger();
    const QString Text = FromCp1250(ReadFileBytes(Dat));
    // The title is replaced in its own line, BPM stays where it was, and the composer, which had
    // no line, is appended at the end.
    EXPECT_EQ(
        Text,
        u"Tyt=Lato w mieście\r\nWyk=Anna\r\nKtg=Muzyka\r\nBPM=120\r\nTot=03:00.000\r\nMix=00:04.000\r\nKom=Jan Nowak\r\n"_s);
    // Writing the file must leave the library's own title alone.
    EXPECT_EQ(Song(Id).Title, u"Lato w mieście"_s);

    // Nothing left to synchronise.
    Again.acnUpdateFromDat->trigger();
    // No dialog answer is planned for this run, as a message takes the window's place. It is the
    // first message recorded, so the two earlier runs showed none.
    EXPECT_EQ(UserIO->Infos.value(0), u"Nie znaleziono róznic dla wybranych wpisów"_s);
}
