// The songs window and the song properties driven through their widgets over a small library on
// the real server; every edit is checked on what the server gives back after a restart.
#include "LibraryFixture.h"

#include "generation/uSongCache.h"
#include "ui/clocks/uCharacterFrame.h"
#include "ui/clocks/uNewClockObjDlg.h"
#include "ui/db/uLabelsForm.h"
#include "ui/db/uSongProperties.h"
#include "ui/db/uSongsViewForm.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QListWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

// Declared outside the unnamed namespace, since inside it the name would mean a different function
// local to this file.
void RegisterLibraryWindows();

#include <functional>
#include <vector>

namespace {

// Holds four songs that differ where the tests look: categories 1, 10 and 21 tell an exact match
// from a partial one, and the four lengths give a clear order by time. Only Queen starts with a
// type and only Jolka with an album and info text.
class SongsViewTest : public TLibraryFixture
{
protected:
    void SetUp() override
    {
        TLibraryFixture::SetUp();
        if (IsSkipped())
            return;
        Waterloo = AddSong(u"ABBA"_s, u"Waterloo"_s, u"1"_s, 180000);
        // Type 2 is the Rock option that the fixture adds.
        Queen = AddSong(u"ABBA"_s, u"Dancing Queen"_s, u"10"_s, 231000, [](TDBSong &S) { S.Chars.TypeId = 2; });
        Jolka = AddSong(u"Budka Suflera"_s, u"Jolka"_s, u"21"_s, 95000, [](TDBSong &S) {
            S.Song_Info = u"ballada"_s;
            // Creates the album for the artist already set on the song, which works because
            // AddSong fills Art_Id before it calls this edit.
            S.Album_Id = SongsModule->FindAlbumId(u"Cień wielkiej góry"_s, S.Art_Id, true);
        });
        Narcyz = AddSong(u"Łzy"_s, u"Narcyz"_s, u"1"_s, 200000);
    }

    // Reads the ids from the data set in its current order, after filtering and sorting.
    QList<int> Shown(const TSongsViewForm &Form) const
    {
        QList<int> Ids;
        for (int Row = 0; Row < Form.DataSet()->rowCount(); ++Row)
            Ids << Form.DataSet()->SongIdAt(Row);
        return Ids;
    }

    void ClickHeader(TSongsViewForm &Form, const QString &Caption)
    {
        QHeaderView *Header = Form.grdSongs->horizontalHeader();
        for (int Section = 0; Section < Header->count(); ++Section)
            if (Form.DataSet()->headerData(Section, Qt::Horizontal).toString() == Caption) {
                // Five pixels inside the left edge and halfway down, so the click lands on the
                // title itself. Its target is the viewport, because that is the widget in which a
                // header receives the mouse.
                const QPoint At(Header->sectionViewportPosition(Section) + 5, Header->height() / 2);
                QTest::mouseClick(Header->viewport(), Qt::LeftButton, {}, At);
                return;
            }
        ADD_FAILURE() << "no column " << qPrintable(Caption);
    }

    void SelectRows(TSongsViewForm &Form, const QList<int> &Ids)
    {
        Form.grdSongs->clearSelection();
        // NoUpdate moves the current row without selecting it. The list must not be empty, as its
        // first id becomes the current song.
        Form.grdSongs->selectionModel()->setCurrentIndex(
            Form.DataSet()->index(Form.DataSet()->RowOfSong(Ids.first()), 0), QItemSelectionModel::NoUpdate);
        // Select adds to the selection instead of replacing it, so each pass keeps the rows chosen
        // before.
        for (int Id : Ids)
            Form.grdSongs->selectionModel()->select(Form.DataSet()->index(Form.DataSet()->RowOfSong(Id), 0),
                                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
        Form.grdSongs->setFocus();
    }

    int Waterloo = -1;
    int Queen = -1;
    int Jolka = -1;
    int Narcyz = -1;
};

} // namespace

TEST_F(SongsViewTest, FiltersByTheChosenColumnAndSortsByClickedTitles)
{
    TSongsViewForm Form;
    Form.show();
    // Starts sorted by artist with the first visible column chosen for the filter.
    EXPECT_EQ(Form.cmbFilterBy->currentText(), u"Wykonawca"_s);
    // The first two rows are both ABBA and tie on the sort key, so their order is left unchecked.
    EXPECT_EQ(Shown(Form).mid(2), (QList<int>{Jolka, Narcyz}));
    EXPECT_EQ(Form.lblCount->text(), u"Liczba utworów: 4"_s);

    QTest::keyClicks(Form.edtFilter, u"abb"_s);
    EXPECT_EQ(Form.lblCount->text(), u"Liczba utworów: 2"_s);
    // A lower-case Polish letter does not find its capital.
    Form.edtFilter->setText(u"łzy"_s);
    EXPECT_TRUE(Shown(Form).isEmpty());
    Form.edtFilter->clear();
    EXPECT_EQ(Form.DataSet()->rowCount(), 4);

    // The category list: category 1 alone, not 10 or 21; the empty entry removes the filter.
    Form.ChooseFilterColumn(u"Kategoria nagrania"_s);
    ASSERT_TRUE(Form.cmbFilterList->isVisible());
    // Finds the entry by the category id stored with it, not by its text or position.
    Form.cmbFilterList->setCurrentIndex(Form.cmbFilterList->findData(1));
    EXPECT_EQ(Shown(Form), (QList<int>{Waterloo, Narcyz}));
    Form.cmbFilterList->setCurrentIndex(0);
    EXPECT_EQ(Form.DataSet()->rowCount(), 4);

    // Play time: at least the typed time; letters cannot be typed.
    Form.ChooseFilterColumn(u"Czas"_s);
    // The x is refused, which leaves 3:00, or 180000 ms. Waterloo has exactly that length and
    // stays, and so do Narcyz with 200000 and Queen with 231000; Jolka with 95000 drops out.
    QTest::keyClicks(Form.edtFilter, u"3x:00"_s);
    EXPECT_EQ(Form.edtFilter->text(), u"3:00"_s);
    EXPECT_EQ(Shown(Form).size(), 3);
    EXPECT_FALSE(Shown(Form).contains(Jolka));

    // Titles: the letters A to Z regardless of their case.
    Form.ChooseFilterColumn(u"Tytuł"_s);
    QTest::keyClicks(Form.edtFilter, u"QUEEN"_s);
    EXPECT_EQ(Shown(Form), QList<int>{Queen});
    // The filter has to go before the sorting checks, which expect all four songs.
    Form.edtFilter->clear();

    ClickHeader(Form, u"Tytuł"_s);
    EXPECT_EQ(Shown(Form), (QList<int>{Queen, Jolka, Narcyz, Waterloo}));
    // A second click on the same title reverses the order, while the click on another column below
    // starts ascending again.
    ClickHeader(Form, u"Tytuł"_s);
    EXPECT_EQ(Shown(Form), (QList<int>{Waterloo, Narcyz, Jolka, Queen}));
    ClickHeader(Form, u"Czas"_s);
    EXPECT_EQ(Shown(Form), (QList<int>{Jolka, Waterloo, Narcyz, Queen}));
}

TEST_F(SongsViewTest, EditsOneSongThroughItsPropertiesAndTheServerKeepsIt)
{
    TSongsViewForm Form;
    Form.show();
    SelectRows(Form, {Jolka});
    WhenModal<TSongProperties>([](TSongProperties *Dialog) {
        EXPECT_EQ(Dialog->edtTitle->text(), u"Jolka"_s);
        EXPECT_EQ(Dialog->edtAlbum->text(), u"Cień wielkiej góry"_s);
        Dialog->edtTitle->setText(u"Jolka, Jolka pamiętasz"_s);
        // The first box holds the type; Ballada has id 1, which is what the stored TypeId is
        // compared with.
        Dialog->cmbChars[0]->setCurrentIndex(Dialog->cmbChars[0]->findText(u"Ballada"_s));
        // A point counts only while its box is ticked, so both the box and the text are set; 12.5
        // seconds is stored as 12500.
        Dialog->chbCues[0]->setChecked(true);
        Dialog->edtCues[0]->setText(u"00:00:12.500"_s);
        QTest::mouseClick(Dialog->btnOK, Qt::LeftButton);
    });
    Form.acnEdit->trigger();
    // The module in memory already has the edit; the checks after the restart show that the server
    // received it as well.
    EXPECT_EQ(Song(Jolka).Title, u"Jolka, Jolka pamiętasz"_s);
    EXPECT_EQ(Form.CurrentSongId(), Jolka);
    Form.close();

    StartLibrary();
    const TDBSong Stored = Song(Jolka);
    EXPECT_EQ(Stored.Title, u"Jolka, Jolka pamiętasz"_s);
    EXPECT_EQ(Stored.Album_Title, u"Cień wielkiej góry"_s);
    EXPECT_EQ(Stored.Song_Info, u"ballada"_s);
    EXPECT_EQ(Stored.Chars.TypeId, 1);
    EXPECT_EQ(Stored.Cues.Intro, 12500);
    // The unchecked end points stand at the end of the song, the others stay unset.
    EXPECT_EQ(Stored.Cues.Outro, 95000);
    EXPECT_EQ(Stored.Cues.NEnd, 95000);
    EXPECT_EQ(Stored.Cues.Mix, -1);
}

TEST_F(SongsViewTest, RefusesASongWithoutArtistTitleOrTime)
{
    TSongsViewForm Form;
    Form.show();
    // One handler makes three attempts, since a refused OK leaves the dialog open. Only the last
    // one is accepted, which closes the dialog and lets the trigger below return.
    WhenModal<TSongProperties>([this](TSongProperties *Dialog) {
        QTest::mouseClick(Dialog->btnOK, Qt::LeftButton);
        // The missing fields are reported together in one message, so the whole text is the first
        // recorded error.
        EXPECT_EQ(UserIO->Errors.value(0),
                  u"Pole \"Wykonawca\" nie może być puste.\r\nPole \"Tytuł\" nie może być "
                  u"puste.\r\nPole \"Czas\" musi być wypełnione."_s);
        // A song that the artist already has is refused as well.
        Dialog->SetArtist(SongsModule->FindArtistId(u"ABBA"_s, false), u"ABBA"_s);
        Dialog->edtTitle->setText(u"Waterloo"_s);
        Dialog->edtTime->setText(u"00:03:00.000"_s);
        QTest::mouseClick(Dialog->btnOK, Qt::LeftButton);
        // A duplicate is reported as information and not as an error, so it is recorded in the
        // other list.
        EXPECT_EQ(UserIO->Infos.value(0), u"Utwór ABBA - Waterloo już jest wpisany."_s);
        Dialog->edtTitle->setText(u"SOS"_s);
        QTest::mouseClick(Dialog->btnOK, Qt::LeftButton);
    });
    Form.acnNew->trigger();
    // The window makes the new song current, which is how the test learns its id.
    const int NewId = Form.CurrentSongId();
    ASSERT_GE(NewId, 0);
    EXPECT_EQ(Song(NewId).Title, u"SOS"_s);

    StartLibrary();
    const TDBSong Stored = Song(NewId);
    EXPECT_EQ(Stored.Art_Name, u"ABBA"_s);
    EXPECT_EQ(Stored.Song_Time, 180000);
    // No category was chosen in the dialog, so this is the one it offers by default.
    EXPECT_EQ(Stored.Category, u"1"_s);
    EXPECT_EQ(Stored.Cues.Outro, 180000);
    EXPECT_EQ(Stored.Cues.FadeOut, 180000);
    EXPECT_EQ(Stored.Cues.NEnd, 180000);
    EXPECT_EQ(Stored.Cues.Intro, -1);
    EXPECT_EQ(Stored.Cues.FadeIn, -1);
    EXPECT_EQ(Stored.Cues.NBegin, -1);
    // The date depends on when the test runs, so only its presence is checked.
    EXPECT_GT(Stored.CreateDate(), 0);
}

TEST_F(SongsViewTest, ManySongsEditChangesOnlyTheToggledPropertyAndKeepsTheRest)
{
    TSongsViewForm Form;
    Form.show();
    SelectRows(Form, {Waterloo, Queen, Jolka});
    WhenModal<TSongProperties>([](TSongProperties *Dialog) {
        EXPECT_EQ(Dialog->Mode(), TSongProperties::TMode::Multi);
        EXPECT_FALSE(Dialog->edtTitle->isVisibleTo(Dialog));
        // Changed but not toggled: not applied.
        Dialog->edtInfo->setText(u"nie"_s);
        // Each property has its own toggle, and only a toggled one is written to the selected
        // songs.
        Dialog->Toggles.at(TMultiEditField::Type)->click();
        Dialog->cmbChars[0]->setCurrentIndex(Dialog->cmbChars[0]->findText(u"Rock"_s));
        Dialog->Toggles.at(TMultiEditField::Category)->click();
        Dialog->cmbCategory->setCurrentIndex(Dialog->cmbCategory->findData(21));
        QTest::mouseClick(Dialog->btnOK, Qt::LeftButton);
    });
    Form.acnEdit->trigger();

    StartLibrary();
    // Queen already had type 2 and Jolka category 21, so the edit must also cope with songs that
    // hold the new value beforehand.
    for (int Id : {Waterloo, Queen, Jolka}) {
        const TDBSong Stored = Song(Id);
        SCOPED_TRACE(Stored.Title.toStdString());
        // The server replaces whole songs: title, artist and album must survive.
        EXPECT_FALSE(Stored.Title.isEmpty());
        EXPECT_GE(Stored.Art_Id, 0);
        EXPECT_EQ(Stored.Chars.TypeId, 2);
        EXPECT_EQ(Stored.Category, u"21"_s);
    }
    // Shows that the untoggled text typed in the dialog was dropped.
    EXPECT_EQ(Song(Jolka).Song_Info, u"ballada"_s);
    EXPECT_EQ(Song(Jolka).Album_Title, u"Cień wielkiej góry"_s);
    // Narcyz was not selected, so its category must not change.
    EXPECT_EQ(Song(Narcyz).Category, u"1"_s);
}

// The generation reads characteristics through a cache that lives as long as the program; an
// edit in the window that the cache did not hear of would keep drawing by the old values.
TEST_F(SongsViewTest, EditedCharacteristicsReachTheGenerationCache)
{
    struct TCase
    {
        const char *Name;
        // The cases share one library, so their songs must not overlap. Queen is left out because
        // it has type 2 from the start, which would fail the check made before the edit.
        QList<int> Selected;
        std::function<void(TSongProperties *)> Edit;
    };
    const std::vector<TCase> Cases{
        {"one song",
         {Jolka},
         [](TSongProperties *Dialog) {
             Dialog->cmbChars[0]->setCurrentIndex(Dialog->cmbChars[0]->findText(u"Rock"_s));
         }},
        {"many songs",
         {Waterloo, Narcyz},
         [](TSongProperties *Dialog) {
             Dialog->Toggles.at(TMultiEditField::Type)->click();
             Dialog->cmbChars[0]->setCurrentIndex(Dialog->cmbChars[0]->findText(u"Rock"_s));
         }},
    };
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        // A new cache for each case, so that nothing read during the earlier one can decide the
        // result.
        InitSongCache();
        // Shows that the cache gives the old answer before the edit; otherwise the check after it
        // would prove nothing.
        for (int Id : Case.Selected)
            ASSERT_FALSE(SongCache->Matches(Id, TCharKind::Type, 2));
        TSongsViewForm Form;
        Form.show();
        SelectRows(Form, Case.Selected);
        // Case may be captured by reference, as the trigger below returns only after the handler
        // has run.
        WhenModal<TSongProperties>([&Case](TSongProperties *Dialog) {
            Case.Edit(Dialog);
            QTest::mouseClick(Dialog->btnOK, Qt::LeftButton);
        });
        Form.acnEdit->trigger();
        for (int Id : Case.Selected)
            EXPECT_TRUE(SongCache->Matches(Id, TCharKind::Type, 2)) << Id;
        Form.close();
        DoneSongCache();
    }
}

TEST_F(SongsViewTest, DeletesSelectedSongsAfterTheQuestion)
{
    TSongsViewForm Form;
    Form.show();
    SelectRows(Form, {Queen, Jolka});
    // The refusal has to be queued, because an empty queue would answer yes and delete the songs.
    UserIO->Replies << false;
    Form.acnDel->trigger();
    EXPECT_EQ(UserIO->Questions.value(0), u"Czy na pewno chcesz usunąć zaznaczone utwory?"_s);
    EXPECT_EQ(Form.DataSet()->rowCount(), 4);

    UserIO->Replies << true;
    Form.acnDel->trigger();
    EXPECT_EQ(Shown(Form), (QList<int>{Waterloo, Narcyz}));
    // The songs leave the module's memory at once; the restart then checks that the server dropped
    // them too.
    EXPECT_EQ(SongsModule->FindSong(Queen), nullptr);
    StartLibrary();
    EXPECT_EQ(SongsModule->SongCount(), 2);
    EXPECT_EQ(SongsModule->FindSong(Jolka), nullptr);
}

TEST_F(SongsViewTest, ExportsTheGridAsShownInEachFormat)
{
    TSongsViewForm Form;
    Form.show();
    Form.ChooseFilterColumn(u"Wykonawca"_s);
    // Leaves the two ABBA songs, so the files show whether the export follows the filter.
    Form.edtFilter->setText(u"abba"_s);
    struct TCase
    {
        QString Filter;
        // Chosen is the name the user gives and Written the name the file must get. The extension
        // follows the filter: lista becomes lista.txt, and lista.txt saved as HTML becomes
        // lista.htm.
        QString Chosen;
        QString Written;
        // A fragment that has to occur in the file, so headings and markup around it stay free to
        // change. The text and CSV fragments also fix the column order of each format.
        QByteArray Expected;
    };
    const QList<TCase> Cases{
        {u"Plik tekstowy (*.txt)"_s, u"lista"_s, u"lista.txt"_s,
         "ABBA; Waterloo; Muzyka; ; 00:03:00.000\r\nABBA; Dancing Queen; Przeboje; ; 00:03:51.000\r\n"},
        {u"Dokument HTML (*.htm)"_s, u"lista.txt"_s, u"lista.htm"_s, "<td>Dancing Queen</td>"},
        {u"Plik CSV (*.csv)"_s, u"lista"_s, u"lista.csv"_s, "ABBA,Waterloo,00:03:00.000,,Muzyka"},
        {u"Excel(*.xls)"_s, u"lista"_s, u"lista.xls"_s, "<Data ss:Type=\"String\">Przeboje</Data>"},
    };
    for (const TCase &C : Cases) {
        // The filter stays set between saves, so each case replaces it, while the queued file name
        // is used up by one export.
        UserIO->SaveFilter = C.Filter;
        UserIO->Files << HomeFile(C.Chosen);
        Form.acnSaveToFile->trigger();
        const QByteArray Written = ReadFileBytes(HomeFile(C.Written));
        EXPECT_TRUE(Written.contains(C.Expected)) << qPrintable(C.Written) << "\n" << Written.constData();
    }
    EXPECT_TRUE(UserIO->Errors.isEmpty());
}

// The clock item definition dialog reaches the library windows through the hooks they install:
// "Test" shows the songs its conditions match, the label rows pick from "Etykiety".
TEST_F(SongsViewTest, DefinitionDialogTestsItsConditionsAndPicksLabelsInTheLibraryWindows)
{
    SongsModule->FindOrAddLabel(u"Polskie Nagrania"_s);
    // Installs the hooks through which the dialog opens the songs and labels windows.
    RegisterLibraryWindows();
    TNewClockObjDlg Dialog;
    Dialog.PrepareNew();
    Dialog.show();
    // The fixture's rules give the kind no category list of its own.
    Dialog.cmbSongCat->addItem(u"Przeboje"_s, 10);
    Dialog.cmbSongCat->setCurrentIndex(Dialog.cmbSongCat->findData(10));
    ASSERT_TRUE(Dialog.btnTest->isEnabled());
    QList<int> Matched;
    // Starts as true, so the check for false passes only if the handler has really run.
    bool CanAddSongs = true;
    WhenModal<TSongsViewForm>([this, &Matched, &CanAddSongs](TSongsViewForm *View) {
        Matched = Shown(*View);
        CanAddSongs = View->acnNew->isEnabled();
        // Closes the window without a choice, which lets the click on the test button return.
        View->reject();
    });
    QTest::mouseClick(Dialog.btnTest, Qt::LeftButton);
    // Category 10 holds only Queen. Waterloo and Narcyz, in category 1, must not match.
    EXPECT_EQ(Matched, QList<int>{Queen});
    EXPECT_FALSE(CanAddSongs);

    WhenModal<TLabelsForm>([](TLabelsForm *Labels) {
        Labels->rbChoose->setChecked(true);
        // Row 0 is the single label added at the start of the test.
        Labels->lstLabels->setCurrentRow(0);
        QTest::mouseClick(Labels->btnOK, Qt::LeftButton);
    });
    Dialog.frmCharacter->chbRows.at(0)->setChecked(true);
    QTest::mouseClick(Dialog.frmCharacter->btnRows.at(0), Qt::LeftButton);
    EXPECT_EQ(Dialog.frmCharacter->edtRows.at(0)->text(), u"Polskie Nagrania"_s);
    // The hooks are global, so they are emptied here; otherwise a later test in the same process
    // would still open the library windows.
    SetClockConditionViewer({});
    SetClockLabelPicker({});
}
