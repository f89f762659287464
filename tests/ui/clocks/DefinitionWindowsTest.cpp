/*
 * Drives the windows for definitions, broadcasts and clock packages through their actions and
 * dialogs, then checks the lists, the shared ClockObjList and BroadcastList, and the written
 * files. A typical test queues an answer with WhenModal, triggers an action that blocks in a
 * dialog, and checks the outcome after the action returns. Questions and messages go to Prompts,
 * whose planned answers have to be set before the action. Some tests keep a clock open beside the
 * window to see it follow changes to the shared definitions.
 */
#include "ClockWindowsTestEnv.h"

#include "clocks/uBroadcastList.h"
#include "clocks/uClockObjList.h"
#include "clocks/uClockTreeModel.h"
#include "clocks/uTimerPackeges.h"
#include "ui/clocks/uBroadcastForm.h"
#include "ui/clocks/uCategoriesForm.h"
#include "ui/clocks/uCharacterFrame.h"
#include "ui/clocks/uNewClockObjDlg.h"
#include "ui/clocks/uTimerForm.h"
#include "ui/clocks/uTimerPackagesForm.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTreeView>

using namespace Qt::StringLiterals;

namespace {

class TDefinitionWindowsTest : public TClockWindowsTest
{
protected:
    // Leaves one row both current and selected, whichever selection mode the list uses. A missing
    // or duplicate text fails the check and leaves the selection alone.
    static void SelectRow(QListWidget *List, const QString &Text)
    {
        const QList<QListWidgetItem *> Found = List->findItems(Text, Qt::MatchExactly);
        ASSERT_EQ(Found.size(), 1) << Text.toStdString();
        List->clearSelection();
        List->setCurrentItem(Found.first());
        Found.first()->setSelected(true);
    }
    // Returns the texts in display order, so comparisons also check the sorting.
    static QStringList Rows(QListWidget *List)
    {
        QStringList Texts;
        for (int I = 0; I < List->count(); ++I)
            Texts << List->item(I)->text();
        return Texts;
    }
};

} // namespace

TEST_F(TDefinitionWindowsTest, RenamedDefinitionShowsItsNewNameInAnOpenClock)
{
    TTimerForm Clock;
    Clock.show();
    // Position 0 now uses Pop, so the rename below has an open clock to reach.
    DragToClock(Clock, u"Pop"_s, EmptyPoint(Clock));
    TCategoriesForm Form;
    SelectRow(Form.lbCategories, u"Pop"_s);
    WhenModal([](QWidget *Modal) {
        auto *Dialog = qobject_cast<TNewClockObjDlg *>(Modal);
        ASSERT_NE(Dialog, nullptr);
        EXPECT_EQ(Dialog->windowTitle(), u"Kategoria"_s);
        EXPECT_EQ(Dialog->frmCharacter->edtRows[4]->text(), u"Wolne,Szybkie"_s);
        Dialog->edtName->setText(u"Przeboje"_s);
        EXPECT_TRUE(Dialog->edtName->font().bold());
        Dialog->btnOK->click();
    });
    Form.acnEdit->trigger();
    // The test does nothing to refresh the clock window; its cell has to follow the edit made in
    // the other window.
    EXPECT_EQ(Clock.Tree().CellIndex(0, TClockColumn::Name).data().toString(), u"Przeboje"_s);
    EXPECT_EQ(Rows(Form.lbCategories),
              (QStringList{u"Lista \"złota\""_s, u"Przeboje"_s, u"Reklama o"_s, u"Żółta cisza"_s}));
    Form.accept();
    EXPECT_TRUE(ReadFileBytes(HomeFile(u"kategorie.xml"_s)).contains("objName=\"Przeboje\""));
}

TEST_F(TDefinitionWindowsTest, NewDefinitionNeedsAFreeName)
{
    TCategoriesForm Form;
    // One answer covers both attempts: the taken name "Pop" leaves the dialog open, so the same
    // lambda goes on to correct it and presses OK again.
    WhenModal([this](QWidget *Modal) {
        auto *Dialog = qobject_cast<TNewClockObjDlg *>(Modal);
        ASSERT_NE(Dialog, nullptr);
        EXPECT_EQ(Dialog->windowTitle(), u"Nowa kategoria"_s);
        EXPECT_FALSE(Dialog->btnOK->isEnabled());
        Dialog->edtName->setText(u"Pop"_s);
        Dialog->btnOK->click();
        EXPECT_EQ(Prompts->Warnings, QStringList{u"Kategoria o nazwie \"Pop\" już istnieje."_s});
        EXPECT_TRUE(Dialog->isVisible());
        Dialog->edtName->setText(u"Rock"_s);
        Dialog->frmCharacter->chbRows[2]->setChecked(true);
        Dialog->frmCharacter->edtRows[2]->setText(u"Rock"_s);
        Dialog->btnOK->click();
    });
    Form.acnNew->trigger();
    const TBaseClockObject *Rock = ClockObjList->FindByName(u"Rock"_s);
    ASSERT_NE(Rock, nullptr);
    EXPECT_EQ(Rock->ObjType(), TClockObjType::Category);
    // The test entered no play time, so 210 is what the dialog starts with.
    EXPECT_EQ(Rock->GetPlayTime(), 210);
    // The text "Rock" entered in row 2 is stored as option number 3 of the Type characteristic,
    // not as text.
    EXPECT_EQ(Rock->Properties().List(TCharKind::Type), QList<int>{3});
    EXPECT_EQ(Form.lbCategories->currentItem()->text(), u"Rock"_s);

    // Keeping its own name is no clash.
    Prompts->Warnings.clear();
    SelectRow(Form.lbCategories, u"Rock"_s);
    // The dialog comes up with the name filled in, and OK is pressed without a change.
    WhenModal([](QWidget *Modal) { qobject_cast<TNewClockObjDlg *>(Modal)->btnOK->click(); });
    Form.acnEdit->trigger();
    EXPECT_TRUE(Prompts->Warnings.isEmpty());
}

TEST_F(TDefinitionWindowsTest, TypePagesSetTheirBoxes)
{
    TNewClockObjDlg Dialog;
    Dialog.PrepareNew();
    struct TCase
    {
        int TypeIndex;
        bool Exact, ExactEnabled, Rest, RestEnabled, HPrior, SepEnabled;
        int Sep;
    };
    // The user's choices on the category page come back when it is chosen again.
    Dialog.chbRest->click();
    // The category page comes last, after pages that force their boxes. The first row reads: index
    // 2 ticks and locks Exact and Rest, leaves HPrior unticked and locks the separator at index 2.
    // In the last row Exact is unticked again, while Rest is ticked because of the click above.
    const std::vector<TCase> Cases = {
        {2, true, false, true, false, false, false, 2}, // "Pusta"
        {1, false, false, true, true, true, false, 1},  // "Lista"
        {0, false, true, true, true, false, true, 1},   // "Kategoria podstawowa"
    };
    for (const TCase &C : Cases) {
        Dialog.cmbType->setCurrentIndex(C.TypeIndex);
        // setCurrentIndex() does not emit activated(), the signal of a user's choice, so the test
        // sends it.
        Q_EMIT Dialog.cmbType->activated(C.TypeIndex);
        EXPECT_EQ(Dialog.chbExact->isChecked(), C.Exact) << C.TypeIndex;
        EXPECT_EQ(Dialog.chbExact->isEnabled(), C.ExactEnabled) << C.TypeIndex;
        EXPECT_EQ(Dialog.chbRest->isChecked(), C.Rest) << C.TypeIndex;
        EXPECT_EQ(Dialog.chbRest->isEnabled(), C.RestEnabled) << C.TypeIndex;
        EXPECT_EQ(Dialog.chbHPrior->isChecked(), C.HPrior) << C.TypeIndex;
        EXPECT_EQ(Dialog.cmbSep->isEnabled(), C.SepEnabled) << C.TypeIndex;
        EXPECT_EQ(Dialog.cmbSep->currentIndex(), C.Sep) << C.TypeIndex;
        // The text box returns "\n" line ends, so the description's "\r\n" is converted before
        // comparing.
        EXPECT_EQ(Dialog.memDescr->toPlainText(),
                  ClockObjTypeDescription(Dialog.PageKind()).replace(u"\r\n"_s, u"\n"_s))
            << C.TypeIndex;
    }
}

TEST_F(TDefinitionWindowsTest, DeletingStopsAtAPredefinedDefinition)
{
    TTimerForm Clock;
    Clock.show();
    // Uses the definition that is about to be deleted, to see what its position shows afterwards.
    DragToClock(Clock, u"Lista \"złota\""_s, EmptyPoint(Clock));
    TCategoriesForm Form;
    Form.lbCategories->clearSelection();
    for (const QString &Name : {u"Lista \"złota\""_s, u"Reklama o"_s})
        Form.lbCategories->findItems(Name, Qt::MatchExactly).first()->setSelected(true);
    // Both rows go under one question. The predefined one is refused with an error, and that
    // refusal does not bring back id 5.
    Form.acnDelete->trigger();
    EXPECT_EQ(Prompts->Asked, QStringList{u"Czy na pewno usunąć kategorię?"_s});
    EXPECT_EQ(Prompts->Errors,
              QStringList{u"Ta ketoegoria nie może zostać usunięta, ponieważ jest to kategoria predefiniowana."_s});
    EXPECT_EQ(ClockObjList->FindById(5), nullptr);
    EXPECT_NE(ClockObjList->FindById(AdvertisementId), nullptr);
    EXPECT_EQ(Rows(Form.lbCategories), (QStringList{u"Pop"_s, u"Reklama o"_s, u"Żółta cisza"_s}));
    // The position is not removed with its definition; it shows the text for an unknown one.
    EXPECT_EQ(Clock.Tree().CellIndex(0, TClockColumn::Name).data().toString(), u"Nieznana"_s);
}

TEST_F(TDefinitionWindowsTest, ServiceGapStoresItsLinesAsOne)
{
    TBaseClockObject *Gap = ClockObjList->FindById(12);
    // Set before PrepareEdit, which fills the dialog from the definition as it stands.
    Gap->SetSCat(14);
    TNewClockObjDlg Dialog;
    Dialog.PrepareEdit(*Gap, false);
    EXPECT_EQ(Dialog.Pages->currentIndex(), 2);
    Dialog.memInfo->setPlainText(u"#SERWIS 0 $H:$M\n#KONIEC"_s);
    Dialog.ApplyTo(*Gap);
    // Each line is followed by one space, the last one too, so two lines give a space between them
    // and another at the end.
    EXPECT_EQ(dynamic_cast<TBlankCategory *>(Gap)->Info(), u"#SERWIS 0 $H:$M #KONIEC "_s);
}

TEST_F(TDefinitionWindowsTest, BroadcastsWindowBuildsCopiesAndDeletes)
{
    TBroadcastForm Form;
    EXPECT_EQ(Rows(Form.lbBroadcasts), (QStringList{u"Poranek"_s, u"Wieczór"_s}));
    EXPECT_FALSE(Form.acnEdit->isEnabled());
    WhenModal([](QWidget *Modal) {
        auto *Editor = qobject_cast<TTimerForm *>(Modal);
        ASSERT_NE(Editor, nullptr);
        EXPECT_EQ(Editor->windowTitle(), u"Audycja"_s);
        DragToClock(*Editor, u"Pop"_s, EmptyPoint(*Editor));
        QTest::keyClicks(Editor->edtName, u"Nocna"_s);
        Editor->btnSaveBroadcast->click();
    });
    Form.acnNew->trigger();
    EXPECT_EQ(Rows(Form.lbBroadcasts), (QStringList{u"Nocna"_s, u"Poranek"_s, u"Wieczór"_s}));
    const TBroadcast *Night = BroadcastList->FindById(10003);
    ASSERT_NE(Night, nullptr);
    EXPECT_EQ(Night->ItemCount(), 1);

    // The copy asks for its name through AskText(), which returns this planned text.
    Prompts->TextAnswer = u"Nocna 2"_s;
    SelectRow(Form.lbBroadcasts, u"Nocna"_s);
    Form.acnCopy->trigger();
    ASSERT_NE(BroadcastList->FindById(10004), nullptr);
    EXPECT_EQ(BroadcastList->FindById(10004)->Name(), u"Nocna 2"_s);

    // Cancelling an edit with changes asks; No keeps the broadcast as it was.
    Prompts->Answer = false;
    WhenModal([](QWidget *Modal) {
        auto *Editor = qobject_cast<TTimerForm *>(Modal);
        ASSERT_NE(Editor, nullptr);
        ASSERT_EQ(Editor->Clock().Count(), 1);
        DragToClock(*Editor, u"Pop"_s, EmptyPoint(*Editor));
        Editor->btnCancel->click();
    });
    // Opens the copy, which became the current row without being selected here. The editor held
    // two positions when it was cancelled, yet broadcast 10004 still has one.
    Form.acnEdit->trigger();
    EXPECT_EQ(Prompts->Asked, QStringList{u"Czy chcesz zapisać zmiany?"_s});
    EXPECT_EQ(BroadcastList->FindById(10004)->ItemCount(), 1);

    Prompts->Answer = true;
    Form.acnDelete->trigger();
    EXPECT_EQ(BroadcastList->FindById(10004), nullptr);
    Form.accept();
    EXPECT_TRUE(ReadFileBytes(HomeFile(u"audycje.xml"_s)).contains("objName=\"Nocna\""));
}

TEST_F(TDefinitionWindowsTest, PackageDialogRefusesEmptyNameAndList)
{
    TTimerPackage Package;
    TTimerPackageDlg Dialog(nullptr, Package);
    // Name and list are both missing, but only the name is reported; the list's warning comes once
    // there is a name.
    Dialog.accept();
    EXPECT_EQ(Prompts->Warnings, QStringList{u"Podaj nazwę."_s});
    Dialog.edtName->setText(u"Tydzień"_s);
    Dialog.accept();
    EXPECT_EQ(Prompts->Warnings.last(), u"Lista zegarów nie moze być pusta."_s);
    // An entry without a clock still counts: it is listed as "Brak zegara" and makes ClockCount()
    // 1.
    Dialog.AddClock(QString());
    EXPECT_EQ(Dialog.lbClocks->item(0)->text(), u"Brak zegara"_s);
    Dialog.accept();
    EXPECT_EQ(Package.Name, u"Tydzień"_s);
    EXPECT_EQ(Package.ClockCount(), 1);
}

TEST_F(TDefinitionWindowsTest, PackagesWindowAddsAPackageAndWritesTheFile)
{
    TTimerPackagesForm Form;
    EXPECT_EQ(Rows(Form.lbPackages), QStringList{u"Utwórz nowy zestaw"_s});
    WhenModal([](QWidget *Modal) {
        auto *Dialog = qobject_cast<TTimerPackageDlg *>(Modal);
        ASSERT_NE(Dialog, nullptr);
        Dialog->edtName->setText(u"Weekend"_s);
        Dialog->AddClock(QString());
        Dialog->AddClock(QString());
        Dialog->accept();
    });
    // Row 0 is the entry that creates a package, as the list holds nothing else yet. The two
    // clocks added in the dialog give the "2 dni" in the new row's text.
    Form.OpenRow(0);
    EXPECT_EQ(Rows(Form.lbPackages), (QStringList{u"Weekend (2 dni)"_s, u"Utwórz nowy zestaw"_s}));
    // A new package that is cancelled does not stay.
    WhenModal([](QWidget *Modal) { qobject_cast<QDialog *>(Modal)->reject(); });
    // The new package took row 0 and pushed the creating entry to row 1.
    Form.OpenRow(1);
    EXPECT_EQ(Form.Packages().Count(), 1);
    Form.accept();
    EXPECT_TRUE(ReadFileBytes(TTimerPackageList::FileName()).contains("name=\"Weekend\""));
}
