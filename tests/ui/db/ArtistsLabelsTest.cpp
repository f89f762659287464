// The artists and labels windows with their dialogs, checked on the server after a restart and
// on the artist aliases file.
#include "LibraryFixture.h"

#include "db/uArtistEdits.h"
#include "ui/db/uAlbumsDlg.h"
#include "ui/db/uArtistDlg.h"
#include "ui/db/uArtistsForm.h"
#include "ui/db/uLabelsForm.h"
#include "ui/db/uSelectArtistDlg.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTreeWidget>

namespace {

// Keeps the ids of four artists in Ids, in the order SetUp creates them; only the first artist has
// a song. Tests pick artists by position, so reordering the names in SetUp changes what every test
// here edits.
class ArtistsLabelsTest : public TLibraryFixture
{
protected:
    void SetUp() override
    {
        TLibraryFixture::SetUp();
        // A skip in the base SetUp leaves only that method, with SongsModule still null, so the
        // calls below must not run.
        if (IsSkipped())
            return;
        for (const QString &Name : {u"Maryla Rodowicz"_s, u"Rodowicz"_s, u"M. Rodowicz"_s, u"Maryla R."_s})
            Ids << SongsModule->FindArtistId(Name, true);
        AddSong(u"Maryla Rodowicz"_s, u"Małgośka"_s, u"1"_s, 200000);
    }

    // Chooses the named artists in the selection dialog opened by "Dodaj alias".
    static void ChooseAliases(TArtistDlg *Dialog, const QStringList &Names)
    {
        // Armed before the click below, which returns only once the selection dialog has closed.
        // Names is copied because the timer may still be retrying after this method has returned.
        WhenModal<TSelectArtistDlg>([Names](TSelectArtistDlg *Select) {
            // Each name must be in the list: for a missing one value(0) is null and is used at
            // once.
            for (const QString &Name : Names)
                Select->lstArtists->findItems(Name, Qt::MatchExactly).value(0)->setSelected(true);
            QTest::mouseClick(Select->btnOK, Qt::LeftButton);
        });
        QTest::mouseClick(Dialog->btnAddAlias, Qt::LeftButton);
    }

    QList<int> Ids;
};

} // namespace

// An artist's first two aliases are kept on the server and the rest in ArtistAliases. With aliases
// 1, 2, 3 (positions in Ids) the server holds 1 and 2 and the file 3; after 1 is removed the
// server holds 2 and 3 and the file nothing.
TEST_F(ArtistsLabelsTest, AliasesBeyondTheSecondGoToTheAliasesFileAndMoveUpWhenOneIsRemoved)
{
    TArtistsForm Form;
    Form.show();
    EXPECT_EQ(Form.lblCount->text(), u"Liczba wykonawców: 4"_s);
    // The same item is read again after the edit, so the window has to update this row in place
    // rather than rebuild the list.
    QTreeWidgetItem *Item = Form.ItemOf(Ids[0]);
    ASSERT_NE(Item, nullptr);
    EXPECT_EQ(Item->text(2), u"1"_s);
    Form.lvArtists->setCurrentItem(Item);

    WhenModal<TArtistDlg>([](TArtistDlg *Dialog) {
        ChooseAliases(Dialog, {u"Rodowicz"_s, u"M. Rodowicz"_s, u"Maryla R."_s});
        EXPECT_EQ(Dialog->lstAliases->count(), 3);
        QTest::mouseClick(Dialog->btnOK, Qt::LeftButton);
    });
    Form.acnEdit->trigger();
    EXPECT_EQ(Item->text(1), u"Rodowicz, M. Rodowicz, Maryla R."_s);
    Form.close();
    EXPECT_EQ(ArtistAliases->GetAliases(Ids[0]), QList<int>{Ids[3]});

    StartLibrary();
    int Alias1 = -1;
    int Alias2 = -1;
    ASSERT_TRUE(SongsModule->ArtistAliasIds(Ids[0], Alias1, Alias2));
    EXPECT_EQ(Alias1, Ids[1]);
    EXPECT_EQ(Alias2, Ids[2]);
    // Reads the file again, so the check does not merely repeat what the manager had in memory.
    ArtistAliases->Load();
    EXPECT_EQ(ArtistAliases->GetAliases(Ids[0]), QList<int>{Ids[3]});

    // Removing the first alias moves the others up.
    TArtistsForm Again;
    Again.show();
    Again.lvArtists->setCurrentItem(Again.ItemOf(Ids[0]));
    WhenModal<TArtistDlg>([](TArtistDlg *Dialog) {
        Dialog->lstAliases->setCurrentRow(0);
        QTest::mouseClick(Dialog->btnDelAlias, Qt::LeftButton);
        QTest::mouseClick(Dialog->btnOK, Qt::LeftButton);
    });
    Again.acnEdit->trigger();
    Again.close();
    StartLibrary();
    // Alias1 and Alias2 still hold positions 1 and 2 from the first check. The expected values
    // differ from both, so stale results cannot pass.
    ASSERT_TRUE(SongsModule->ArtistAliasIds(Ids[0], Alias1, Alias2));
    EXPECT_EQ(Alias1, Ids[2]);
    EXPECT_EQ(Alias2, Ids[3]);
    ArtistAliases->Load();
    EXPECT_TRUE(ArtistAliases->GetAliases(Ids[0]).isEmpty());
}

TEST_F(ArtistsLabelsTest, ArtistNamesAreUniqueWithoutRegardToCase)
{
    TArtistsForm Form;
    Form.show();
    Form.lvArtists->setCurrentItem(Form.ItemOf(Ids[1]));
    WhenModal<TArtistDlg>([this](TArtistDlg *Dialog) {
        // Keeping its own name is fine; another artist's name in other letters is not.
        Dialog->edtName->setText(u"MARYLA RODOWICZ"_s);
        QTest::mouseClick(Dialog->btnOK, Qt::LeftButton);
        // A refused name leaves the dialog open, which lets the same handler go on to a valid one.
        // The scripted answerer only records the error, so no message box blocks the test.
        EXPECT_TRUE(Dialog->isVisible());
        EXPECT_EQ(UserIO->Errors.value(0), u"W bazie wykonawców istnieje już wpis \"MARYLA RODOWICZ\"."_s);
        Dialog->edtName->setText(u"Rodowicz Maryla"_s);
        QTest::mouseClick(Dialog->btnOK, Qt::LeftButton);
    });
    Form.acnEdit->trigger();
    StartLibrary();
    EXPECT_EQ(SongsModule->ArtistName(Ids[1]), u"Rodowicz Maryla"_s);

    // A new artist is created, selected, and the filter cleared.
    TArtistsForm Second;
    Second.show();
    // No artist matches this filter, so the new one would stay hidden if the window did not clear
    // it.
    Second.edtFilter->setText(u"zzz"_s);
    WhenModal<TArtistDlg>([](TArtistDlg *Dialog) {
        EXPECT_FALSE(Dialog->btnOK->isEnabled());
        QTest::keyClicks(Dialog->edtName, u"Kayah"_s);
        QTest::mouseClick(Dialog->btnOK, Qt::LeftButton);
    });
    Second.acnNew->trigger();
    EXPECT_TRUE(Second.edtFilter->text().isEmpty());
    EXPECT_EQ(Second.ChosenName(), u"Kayah"_s);
    StartLibrary();
    // With false the call only looks the name up, so a valid id shows that the artist was stored.
    EXPECT_GE(SongsModule->FindArtistId(u"Kayah"_s, false), 0);
}

TEST_F(ArtistsLabelsTest, DeletingAnArtistAsksAndTakesItsSongsAndAliasReferences)
{
    // Makes the first artist an alias of the second, so that deleting the first leaves a reference
    // to clean up.
    TArtistRecord Named = ReadArtistRecord(*SongsModule, Ids[1]);
    Named.Aliases = {Ids[0]};
    ASSERT_EQ(StoreArtist(*SongsModule, Named), Ids[1]);
    TArtistsForm Form;
    Form.show();
    Form.lvArtists->setCurrentItem(Form.ItemOf(Ids[0]));
    UserIO->Replies << true;
    Form.acnDel->trigger();
    EXPECT_EQ(UserIO->Questions.value(0),
              u"Usunięcie wykonawcy spowoduje usunięcie wszystkich utworów tego "
              u"wykonawcy z bazy. Czy kontynuować?"_s);
    EXPECT_EQ(Form.ItemOf(Ids[0]), nullptr);
    EXPECT_TRUE(Form.ItemOf(Ids[1])->text(1).isEmpty());
    StartLibrary();
    EXPECT_TRUE(SongsModule->ArtistName(Ids[0]).isEmpty());
    // The only song in the library belonged to the deleted artist, so the count falls from 1 to 0.
    EXPECT_EQ(SongsModule->SongCount(), 0);
}

TEST_F(ArtistsLabelsTest, CreatesALabelAndRefusesADuplicateInOtherLetters)
{
    SongsModule->FindOrAddLabel(u"Polskie Nagrania"_s);
    TLabelsForm Form(TLabelsForm::TMode::Manager);
    Form.show();
    EXPECT_EQ(Form.lblCount->text(), u"Liczba etykiet: 1"_s);
    WhenModal<TLabelDlg>([](TLabelDlg *Dialog) {
        QTest::keyClicks(Dialog->edtName, u"POLSKIE nagrania"_s);
        QTest::mouseClick(Dialog->btnOK, Qt::LeftButton);
    });
    // Unlike the artist dialog, this one closes on OK even for a taken name: the handler does
    // nothing more, and the trigger still returns.
    Form.acnNew->trigger();
    EXPECT_EQ(UserIO->Errors.value(0), u"Podana etykieta już istnieje."_s);
    WhenModal<TLabelDlg>([](TLabelDlg *Dialog) {
        // "*" cannot be typed into a label.
        QTest::keyClicks(Dialog->edtName, u"Sony*"_s);
        EXPECT_EQ(Dialog->edtName->text(), u"Sony"_s);
        QTest::mouseClick(Dialog->btnOK, Qt::LeftButton);
    });
    Form.acnNew->trigger();
    EXPECT_EQ(Form.lblCount->text(), u"Liczba etykiet: 2"_s);
    // The window edits a working copy, and OK is what stores it; the restart below then finds both
    // labels.
    QTest::mouseClick(Form.btnOK, Qt::LeftButton);

    StartLibrary();
    QStringList Labels;
    SongsModule->ForEachLabel([&Labels](int, const QString &Value) { Labels << Value; });
    EXPECT_EQ(Labels, (QStringList{u"Polskie Nagrania"_s, u"Sony"_s}));
}

TEST_F(ArtistsLabelsTest, AlbumsDialogAddsOnceAndStoresOnOk)
{
    WhenModal<TAlbumsDlg>([](TAlbumsDlg *Dialog) {
        Dialog->edtTitle->setText(u"Wszystkie pory roku"_s);
        Dialog->spnYear->setValue(1999);
        QTest::mouseClick(Dialog->btnAdd, Qt::LeftButton);
        // The same year and title selects the entry instead of adding a second.
        QTest::mouseClick(Dialog->btnAdd, Qt::LeftButton);
        EXPECT_EQ(Dialog->lstAlbums->count(), 1);
        EXPECT_EQ(Dialog->lstAlbums->item(0)->text(), u"Wszystkie pory roku  (1999)"_s);
        QTest::mouseClick(Dialog->btnOK, Qt::LeftButton);
    });
    int Id = -1;
    QString Title;
    // Opens the dialog that the handler above is waiting for. The returned Id is used again after
    // the restart, so it has to be the stored album's id and not a mark of the working copy.
    ASSERT_TRUE(PickAlbum(nullptr, Ids[0], Id, Title));
    EXPECT_EQ(Title, u"Wszystkie pory roku"_s);
    StartLibrary();
    EXPECT_EQ(SongsModule->AlbumTitle(Id), u"Wszystkie pory roku"_s);
}
