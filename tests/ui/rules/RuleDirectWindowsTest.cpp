/*
 * Tests the windows for disabled labels, the separation schedule and the characteristic options.
 * InstallRules puts a fixture file in the home folder and loads the matching global from it; the
 * form then edits its own state, and only OK brings that to the file and the global. The label
 * window is the exception: it drops labels missing from the library as it opens and saves at once.
 * Tests therefore read the file before the form is built whenever they compare it later.
 */
#include "RuleWindowTestEnv.h"

#include "rules/uArDisabledLabels.h"
#include "rules/uArOptions.h"
#include "rules/uArSeparations.h"
#include "ui/rules/uLabelRestForm.h"
#include "ui/rules/uRuleWindows.h"
#include "ui/rules/uSongCharOptForm.h"
#include "ui/rules/uTimeSeparationForm.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QTreeWidget>

using namespace Qt::Literals::StringLiterals;

namespace {

// ---- Label restrictions

class LabelRestrictionsWindow : public TRuleWindowTest
{
protected:
    void SetUp() override
    {
        TRuleWindowTest::SetUp();
        InstallRules(ArDisabledLabels, u"etykiety.xml"_s, u"rules/Restrictions_etykiety.xml"_s);
        // Stands in for the label chooser: each Add gets label 12, "Universal", without a dialog.
        SetLabelPicker([](QWidget *, int &Id, QString &Name) {
            Id = 12;
            Name = u"Universal"_s;
            return true;
        });
    }
    void TearDown() override
    {
        // The picker outlives the fixture, so it is cleared to keep later tests from using this
        // one.
        SetLabelPicker({});
        TRuleWindowTest::TearDown();
    }
    // Label 3 was deleted from the library.
    static bool InLibrary(int Id) { return Id != 3; }
};

TEST_F(LabelRestrictionsWindow, ADeletedLabelGoesAtOnceAndOkSavesTheList)
{
    // InLibrary rejects label 3, so the form opens with one row left of the file's entries.
    TLabelRestForm Form(nullptr, InLibrary);
    Form.show();
    ASSERT_EQ(Form.lvLabels->topLevelItemCount(), 1);
    EXPECT_EQ(ArDisabledLabels->Count(), 1);
    EXPECT_FALSE(Read(u"etykiety.xml"_s).contains(u"Warner"_s)) << "the file was rewritten on opening";
    // The removal is already saved and leaves no pending change, which is why OK is disabled.
    EXPECT_FALSE(Ok(&Form)->isEnabled());

    Form.acnAdd->trigger();
    Form.lvLabels->setCurrentItem(Form.lvLabels->findItems(u"Sony & BMG"_s, Qt::MatchExactly).value(0));
    Form.acnDelete->trigger();
    ClickOk(&Form);
    EXPECT_EQ(Form.result(), QDialog::Accepted);
    EXPECT_EQ(Read(u"etykiety.xml"_s), Fixture(u"etykiety_saved.xml"_s));
    // 12 is the label added through the picker; 7 is the deleted "Sony & BMG".
    EXPECT_TRUE(ArDisabledLabels->IsLabelDisabled(12));
    EXPECT_FALSE(ArDisabledLabels->IsLabelDisabled(7));
}

TEST_F(LabelRestrictionsWindow, CancelKeepsTheProgramsListAndItsFile)
{
    const QByteArray Before = ReadFileBytes(HomeFile(u"etykiety.xml"_s));
    // Every label counts as present. With InLibrary the window would rewrite the file on opening
    // and the byte comparison would fail even though Cancel works.
    TLabelRestForm Form(nullptr, [](int) { return true; });
    Form.show();
    Form.acnAdd->trigger();
    ClickCancel(&Form);
    EXPECT_EQ(ReadFileBytes(HomeFile(u"etykiety.xml"_s)), Before);
    EXPECT_FALSE(ArDisabledLabels->IsLabelDisabled(12));
}

// ---- Separation schedule

class SeparationWindow : public TRuleWindowTest
{
protected:
    void SetUp() override
    {
        TRuleWindowTest::SetUp();
        InstallRules(ArSeparations, u"rozklad.xml"_s, u"rules/Restrictions_rozklad.xml"_s);
    }
};

TEST_F(SeparationWindow, ShowsTheScheduleKeepsTheRangesAndSavesOnOk)
{
    TTimeSeparationForm Form;
    Form.show();
    EXPECT_TRUE(Form.chbDefActive->isChecked());
    EXPECT_EQ(Form.edtHours->value(), 2);
    EXPECT_EQ(Form.edtBlockDayCount->value(), 3);
    Form.edtHours->setValue(30);
    // Values outside the range are clamped, not refused: 30 hours becomes 23, and 0 days becomes
    // 1.
    EXPECT_EQ(Form.edtHours->value(), 23);
    Form.edtBlockDayCount->setValue(0);
    EXPECT_EQ(Form.edtBlockDayCount->value(), 1);

    Form.chbDefActive->setChecked(false);
    Form.edtHours->setValue(5);
    Form.edtBlockDayCount->setValue(15);
    ClickOk(&Form);
    EXPECT_EQ(Read(u"rozklad.xml"_s), Fixture(u"rozklad_saved.xml"_s));
    // Saving clears the modified mark, so the rules count as equal to the file.
    EXPECT_FALSE(ArSeparations->Modified());
}

TEST_F(SeparationWindow, CancelChangesNothing)
{
    const QByteArray Before = ReadFileBytes(HomeFile(u"rozklad.xml"_s));
    TTimeSeparationForm Form;
    Form.show();
    Form.edtHours->setValue(7);
    ClickCancel(&Form);
    EXPECT_EQ(ReadFileBytes(HomeFile(u"rozklad.xml"_s)), Before);
    EXPECT_EQ(ArSeparations->Hours(), 2);
}

// ---- Characteristic options

class CharOptionsWindow : public TRuleWindowTest
{
protected:
    void SetUp() override
    {
        TRuleWindowTest::SetUp();
        // The options have their own load method, so it is passed in to be used in place of the
        // default one.
        InstallRules(ArOptions, u"charakterystyki.xml"_s, u"rules/windows/charakterystyki.xml"_s,
                     [](TArOptions &Rules) { Rules.LoadCharacteristics(); });
    }
    // Gives the names in display order, so comparing the list also checks the sorting.
    QStringList Shown(const TSongCharOptForm &Form)
    {
        QStringList Names;
        for (int I = 0; I < Form.lbOptions->count(); ++I)
            Names << Form.lbOptions->item(I)->text();
        return Names;
    }
    static void Select(TSongCharOptForm &Form, const QString &Name)
    {
        Form.lbOptions->setCurrentItem(Form.lbOptions->findItems(Name, Qt::MatchExactly).value(0));
    }
};

TEST_F(CharOptionsWindow, AddEditDeleteRefuseDuplicatesAndOkSaves)
{
    TSongCharOptForm Form;
    Form.show();
    // A case-sensitive sort would put "Rock" first, since capitals precede small letters.
    EXPECT_EQ(Shown(Form), (QStringList{u"pop"_s, u"Rock"_s})) << "sorted ignoring case";

    WhenModalOf<TNewCharPropForm>([this](TNewCharPropForm *Option) {
        EXPECT_EQ(Option->windowTitle(), u"Nowa opcja"_s);
        QTest::keyClicks(Option->edtName, u"ROCK"_s);
        // "ROCK" differs from "Rock" only in case and is refused. The dialog stays open, and the
        // next lines correct the name in it.
        ClickOk(Option);
        EXPECT_TRUE(Option->isVisible());
        EXPECT_EQ(Messages->Errors.value(0), u"Opcja \"ROCK\" już istnieje."_s);
        Option->edtName->setText(u"Jazz"_s);
        ClickOk(Option);
    });
    Form.acnAdd->trigger();

    Select(Form, u"pop"_s);
    WhenModalOf<TNewCharPropForm>([](TNewCharPropForm *Option) {
        EXPECT_EQ(Option->windowTitle(), u"Edycja opcji"_s);
        EXPECT_EQ(Option->edtName->text(), u"pop"_s);
        Option->edtName->setText(u"Pop rock"_s);
        ClickOk(Option);
    });
    Form.acnEdit->trigger();
    // Both the new and the renamed option are sorted into place, so rows must be looked up by name
    // after each edit.
    EXPECT_EQ(Shown(Form), (QStringList{u"Jazz"_s, u"Pop rock"_s, u"Rock"_s}));

    // Switches to the years, where an option is edited as a year or a range. The changes made to
    // the first kind stay in the copy and are saved by the same OK.
    Form.cmbKind->setCurrentIndex(5);
    Select(Form, u"1980 - 1989"_s);
    WhenModalOf<TNewCharPropForm>([](TNewCharPropForm *Option) {
        EXPECT_TRUE(Option->chbRange->isChecked()) << "a year option is split into its years";
        EXPECT_EQ(Option->edtFrom->value(), 1980);
        EXPECT_EQ(Option->edtTo->value(), 1989);
        ClickCancel(Option);
    });
    Form.acnEdit->trigger();
    // The cancelled edit left "1980 - 1989" in place and current, so this deletes it.
    Form.acnDelete->trigger();
    WhenModalOf<TNewCharPropForm>([](TNewCharPropForm *Option) {
        EXPECT_EQ(Option->edtYear->value(), 1980);
        Option->chbRange->setChecked(true);
        Option->edtTo->setValue(1985);
        // With the end at 1985, a start of 1990 would reverse the range, so the end moves to 1990.
        // A range of one year is then listed as just "1990".
        Option->edtFrom->setValue(1990);
        EXPECT_EQ(Option->edtTo->value(), 1990) << "the end follows a later start";
        ClickOk(Option);
    });
    Form.acnAdd->trigger();
    EXPECT_EQ(Shown(Form), QStringList{u"1990"_s});
    // The copy holds "1990" while the program still has the old range.
    EXPECT_EQ(ArOptions->Options(TCharKind::Years)->NameAt(0), u"1980 - 1989"_s)
        << "nothing reaches the program before OK";

    ClickOk(&Form);
    EXPECT_EQ(Form.result(), QDialog::Accepted);
    EXPECT_EQ(Read(u"charakterystyki.xml"_s), Fixture(u"charakterystyki_saved.xml"_s));
    EXPECT_EQ(ArOptions->GetLastId(TCharKind::Type), 4);
}

TEST_F(CharOptionsWindow, CancelLeavesTheOptionsAndTheirFile)
{
    const QByteArray Before = ReadFileBytes(HomeFile(u"charakterystyki.xml"_s));
    TSongCharOptForm Form;
    Form.show();
    Select(Form, u"Rock"_s);
    Form.acnDelete->trigger();
    ClickCancel(&Form);
    EXPECT_EQ(ReadFileBytes(HomeFile(u"charakterystyki.xml"_s)), Before);
    EXPECT_EQ(ArOptions->Options(TCharKind::Type)->Count(), 2);
}

TEST_F(CharOptionsWindow, AFailedSaveKeepsTheWindowOpen)
{
    TSongCharOptForm Form;
    Form.show();
    Select(Form, u"Rock"_s);
    // Gives OK something to save; the folder made below then blocks the write.
    Form.acnDelete->trigger();
    QFile::remove(HomeFile(u"charakterystyki.xml"_s));
    QDir().mkpath(HomeFile(u"charakterystyki.xml"_s));
    ClickOk(&Form);
    EXPECT_TRUE(Form.isVisible());
    EXPECT_EQ(Messages->Errors.size(), 1);
    // The program's options change only after a successful write, so both are still there although
    // "Rock" is gone from the form.
    EXPECT_EQ(ArOptions->Options(TCharKind::Type)->Count(), 2) << "the program keeps its options";
}

} // namespace
