/*
 * Tests the list windows for time restrictions and frequency groups, including their edit dialogs
 * and the range dialogs opened from those. Every form works on a copy of a global rule list; OK
 * writes the copy to the file and reloads the global from it, and Cancel or a failed write leaves
 * the global alone. Dialog handlers are registered before the action that opens the dialog, one
 * level at a time. Messages records errors and questions and supplies the answer to the latter.
 */
#include "RuleWindowTestEnv.h"

#include "rules/uArFreqGroups.h"
#include "rules/uArTimeRanges.h"
#include "ui/rules/uFreqGroupsForm.h"
#include "ui/rules/uTimeRangesForm.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QTreeWidget>

using namespace Qt::Literals::StringLiterals;

namespace {

// Matches the start of the text, so a prefix such as "Świ" is enough, but it must fit exactly one
// row. A failed ASSERT leaves only this helper, and the caller goes on with the previous
// selection.
void SelectByText(QTreeWidget *List, const QString &Text)
{
    const QList<QTreeWidgetItem *> Found = List->findItems(Text, Qt::MatchStartsWith);
    ASSERT_EQ(Found.size(), 1) << Text.toStdString();
    List->setCurrentItem(Found.first());
}

// ---- Time restrictions

class TimeRestrictionsWindow : public TRuleWindowTest
{
protected:
    void SetUp() override
    {
        TRuleWindowTest::SetUp();
        InstallRules(ArTimeRanges, u"blokady.xml"_s, u"rules/Restrictions_blokady.xml"_s);
    }
};

TEST_F(TimeRestrictionsWindow, AddEditDeleteAndOkSaveTheCopyAndReloadTheProgramsRules)
{
    TRestrictionForm Form;
    Form.show();
    EXPECT_FALSE(Ok(&Form)->isEnabled()) << "nothing changed yet";
    // Nothing is selected yet, and Edit needs a current restriction.
    EXPECT_FALSE(Form.acnEdit->isEnabled());

    WhenModalOf<TTimeRestDlg>([this](TTimeRestDlg *Rest) {
        EXPECT_FALSE(Ok(Rest)->isEnabled()) << "a restriction needs a name";
        QTest::keyClicks(Rest->edtName, u"Weekend"_s);
        EXPECT_FALSE(Rest->acnAddHour->isEnabled()) << "the section is switched off";
        // The Add action of a section works only while its box is ticked, so the box comes before
        // the trigger.
        Rest->chbHours->setChecked(true);
        // Registered here because the hour dialog opens while the restriction dialog is still
        // running its own modal loop.
        WhenModal([this](QDialog *Hours) {
            auto *Range = qobject_cast<THourRangeForm *>(Hours);
            ASSERT_NE(Range, nullptr);
            Range->edtFrom->setValue(10);
            Range->edtTo->setValue(10);
            // The start must be less than the end, so equal hours fail. The same dialog then
            // accepts 10 to 12.
            ClickOk(Range);
            EXPECT_TRUE(Range->isVisible()) << "10 to 10 is refused";
            EXPECT_EQ(Messages->Errors.value(0), u"Godzina początkowa musi być mniejsza niż godzina końcowa."_s);
            Range->edtTo->setValue(12);
            ClickOk(Range);
        });
        Rest->acnAddHour->trigger();
        Rest->chbDates->setChecked(true);
        WhenModal([](QDialog *Dates) {
            auto *Range = qobject_cast<TDateRangeForm *>(Dates);
            ASSERT_NE(Range, nullptr);
            Range->edtFromDay->setValue(31);
            // Months count from 0, so 1 is February. Its upper limit of 29 pulls the 31 down at
            // once, and leap day stays possible.
            Range->cmbFromMonth->setCurrentIndex(1);
            EXPECT_EQ(Range->edtFromDay->value(), 29) << "February lowers 31 to 29";
            Range->edtFromDay->setValue(1);
            Range->edtToDay->setValue(1);
            // Index 2 is March, which makes the range 1 February to 1 March.
            Range->cmbToMonth->setCurrentIndex(2);
            ClickOk(Range);
        });
        Rest->acnAddDate->trigger();
        Rest->chbDays->setChecked(true);
        Rest->lbDays->item(6)->setCheckState(Qt::Checked); // Saturday; Sunday comes first
        ClickOk(Rest);
    });
    Form.acnNew->trigger();
    EXPECT_TRUE(Ok(&Form)->isEnabled());
    EXPECT_FALSE(Form.lblShowSongs->isVisible()) << "a new restriction has no songs yet";

    SelectByText(Form.lvRestrictions, u"Poranek"_s);
    EXPECT_TRUE(Form.lblShowSongs->isVisible());
    WhenModalOf<TTimeRestDlg>([](TTimeRestDlg *Rest) {
        EXPECT_TRUE(Rest->chbHours->isChecked()) << "a section with entries opens checked";
        EXPECT_EQ(Rest->lbHours->count(), 2);
        EXPECT_FALSE(Rest->chbDates->isChecked());
        // Only the box is cleared; the two hour entries stay in the list. The comparison with the
        // saved file shows what OK stores for a switched-off section.
        Rest->chbHours->setChecked(false);
        ClickOk(Rest);
    });
    Form.acnEdit->trigger();

    SelectByText(Form.lvRestrictions, u"Świ"_s);
    // The first delete is answered No and the second Yes, so the question checked below is the
    // second one, at index 1.
    Messages->Answer = false;
    Form.acnDelete->trigger();
    EXPECT_EQ(Form.lvRestrictions->topLevelItemCount(), 3) << "No keeps the restriction";
    Messages->Answer = true;
    Form.acnDelete->trigger();
    EXPECT_EQ(Messages->Questions.value(1), u"Czy na pewno chcesz skasować?"_s);

    ClickOk(&Form);
    EXPECT_EQ(Form.result(), QDialog::Accepted);
    EXPECT_EQ(Read(u"blokady.xml"_s), Fixture(u"blokady_saved.xml"_s));
    // 13 is the id given to the new "Weekend"; 10 belonged to the deleted restriction.
    ASSERT_NE(ArTimeRanges->FindById(13), nullptr) << "the program's restrictions were reloaded";
    EXPECT_EQ(ArTimeRanges->FindById(13)->Name, u"Weekend"_s);
    EXPECT_EQ(ArTimeRanges->FindById(10), nullptr);
}

TEST_F(TimeRestrictionsWindow, CancelLeavesTheFileAsItWas)
{
    const QByteArray Before = ReadFileBytes(HomeFile(u"blokady.xml"_s));
    TRestrictionForm Form;
    Form.show();
    SelectByText(Form.lvRestrictions, u"Poranek"_s);
    Form.acnDelete->trigger();
    ClickCancel(&Form);
    EXPECT_EQ(ReadFileBytes(HomeFile(u"blokady.xml"_s)), Before);
    EXPECT_NE(ArTimeRanges->FindById(2), nullptr);
}

TEST_F(TimeRestrictionsWindow, AFailedSaveShowsTheErrorAndKeepsTheWindowOpen)
{
    TRestrictionForm Form;
    Form.show();
    SelectByText(Form.lvRestrictions, u"Poranek"_s);
    // The delete makes a change for OK to save; without it the failing write would not be tried.
    Form.acnDelete->trigger();
    // A folder where the file goes cannot be replaced by the file.
    QFile::remove(HomeFile(u"blokady.xml"_s));
    QDir().mkpath(HomeFile(u"blokady.xml"_s));
    ClickOk(&Form);
    EXPECT_TRUE(Form.isVisible());
    EXPECT_NE(Form.result(), QDialog::Accepted);
    ASSERT_EQ(Messages->Errors.size(), 1);
    EXPECT_TRUE(Messages->Errors[0].startsWith(u"Błąd podczas zapisywania pliku \""_s))
        << Messages->Errors[0].toStdString();
    // Id 2 is "Poranek", deleted in the form's copy only.
    EXPECT_NE(ArTimeRanges->FindById(2), nullptr) << "the program keeps its rules";
}

TEST_F(TimeRestrictionsWindow, DateRangesAcrossTheYearOrOfOneDayAreRefused)
{
    struct TCase
    {
        int FromDay, FromMonth, ToDay, ToMonth;
    };
    // Months count from 0: the first case is 1 March to 1 March, a single day, and the second is
    // 31 December to 1 January, which runs backwards within one year.
    for (const TCase &C : {TCase{1, 2, 1, 2}, TCase{31, 11, 1, 0}}) {
        TDateRangeForm Form;
        Form.show();
        // The month goes first because it sets the highest day; a 31 entered under a shorter month
        // would be lowered.
        Form.cmbFromMonth->setCurrentIndex(C.FromMonth);
        Form.edtFromDay->setValue(C.FromDay);
        Form.cmbToMonth->setCurrentIndex(C.ToMonth);
        Form.edtToDay->setValue(C.ToDay);
        ClickOk(&Form);
        EXPECT_TRUE(Form.isVisible());
    }
    // One message for each of the two cases.
    EXPECT_EQ(Messages->Errors, QStringList(2, u"Data początkowa musi być wcześniejsza niż data końcowa."_s));
}

// ---- Frequency groups

class FreqGroupsWindow : public TRuleWindowTest
{
protected:
    void SetUp() override
    {
        TRuleWindowTest::SetUp();
        InstallRules(ArFreqGroups, u"grupy.xml"_s, u"rules/Restrictions_grupy.xml"_s);
    }
    static void AddGroup(TFreqGroupsForm &Form, const QString &Name)
    {
        // Name is captured by value, so the handler holds its own copy when the dialog opens. The
        // handler and the trigger sit together here, so callers need no handler of their own.
        WhenModalOf<TFreqEditForm>([Name](TFreqEditForm *Edit) {
            QTest::keyClicks(Edit->edtName, Name);
            EXPECT_FALSE(Edit->edtMax->isEnabled());
            // The limit fields are disabled until this box is ticked. Each added group gets a
            // limit of 3 per week.
            Edit->chbMax->setChecked(true);
            Edit->edtMax->setValue(3);
            Edit->cmbMaxPeriod->setCurrentIndex(1); // "tydzień"
            ClickOk(Edit);
        });
        Form.acnNew->trigger();
    }
};

TEST_F(FreqGroupsWindow, AddEditDeleteAndOkSaveTheCopy)
{
    TFreqGroupsForm Form;
    Form.show();
    SelectByText(Form.lvGroups, u"Wykonawcy"_s);
    EXPECT_FALSE(Form.acnEdit->isEnabled()) << "a read-only group is neither edited";
    EXPECT_FALSE(Form.acnDelete->isEnabled()) << "nor deleted";

    AddGroup(Form, u"Rzadko"_s);
    SelectByText(Form.lvGroups, u"Co 3 dni"_s);
    WhenModalOf<TFreqEditForm>([](TFreqEditForm *Edit) {
        EXPECT_TRUE(Edit->chbFreq->isChecked());
        EXPECT_EQ(Edit->edtFreq->value(), 3);
        EXPECT_EQ(Edit->cmbFreqUnit->currentText(), u"dni"_s);
        EXPECT_EQ(Edit->cmbMaxPeriod->currentText(), u"tydzień"_s);
        Edit->chbMax->setChecked(false);
        ClickOk(Edit);
    });
    Form.acnEdit->trigger();
    // Added and deleted within the same copy, so this group must leave no entry in the saved file.
    AddGroup(Form, u"Chwilowa"_s);
    SelectByText(Form.lvGroups, u"Chwilowa"_s);
    Form.acnDelete->trigger();

    ClickOk(&Form);
    EXPECT_EQ(Form.result(), QDialog::Accepted);
    EXPECT_EQ(ReadFileBytes(HomeFile(u"grupy.xml"_s)), ReadFileBytes(TestDataPath(u"rules/windows/grupy_saved.xml"_s)));
    ASSERT_NE(ArFreqGroups->FindById(5), nullptr);
    // Id 5 is "Rzadko", reloaded with the limit of 3 set in AddGroup.
    EXPECT_EQ(ArFreqGroups->FindById(5)->Max, 3);
}

TEST_F(FreqGroupsWindow, CancelLeavesTheFileAndAFailedSaveKeepsTheWindowOpen)
{
    const QByteArray Before = ReadFileBytes(HomeFile(u"grupy.xml"_s));
    {
        TFreqGroupsForm Form;
        Form.show();
        AddGroup(Form, u"Rzadko"_s);
        ClickCancel(&Form);
    }
    EXPECT_EQ(ReadFileBytes(HomeFile(u"grupy.xml"_s)), Before);
    // The cancelled group never reached the program, which still has the two loaded ones.
    EXPECT_EQ(ArFreqGroups->Count(), 2);

    TFreqGroupsForm Form;
    Form.show();
    // The new form starts from the program's two groups, so a group is added again to give OK a
    // change to save.
    AddGroup(Form, u"Rzadko"_s);
    QFile::remove(HomeFile(u"grupy.xml"_s));
    QDir().mkpath(HomeFile(u"grupy.xml"_s));
    ClickOk(&Form);
    EXPECT_TRUE(Form.isVisible());
    EXPECT_EQ(Messages->Errors.size(), 1);
}

} // namespace
