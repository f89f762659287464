/*
 * Tests three windows that edit a copy of their data and commit it on OK: hourly quantitative
 * requirements, time profiles and the program settings. Each fixture installs its rule files in a
 * temporary home folder and builds the global objects its window reads; each test then works the
 * widgets and compares files, globals and recorded messages. Handlers for modal dialogs are
 * registered before the action that opens them, and nested dialogs need a handler registered from
 * inside the outer one. Cancel and failed saves must leave the program's data as it was.
 */
#include "RuleWindowTestEnv.h"

#include "core/uAppConfig.h"
#include "rules/uArFreqGroups.h"
#include "rules/uArOptions.h"
#include "rules/uQuantitativeRequirements.h"
#include "ui/rules/uAppConfigForm.h"
#include "ui/rules/uQuantitativeRequirementsDlg.h"
#include "ui/rules/uTimeProfilesForm.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimeEdit>
#include <QTreeWidget>

using namespace Qt::Literals::StringLiterals;

namespace {

// ---- Quantitative requirements

class CountingListener : public IQRequirementsListener
{
public:
    // Counts notifications only, so a test can tell one commit from several and from none.
    void RequirementsReloaded(TQuantitativeRequirements &) override { ++Calls; }
    int Calls = 0;
};

class RequirementsWindow : public TRuleWindowTest
{
protected:
    void SetUp() override
    {
        TRuleWindowTest::SetUp();
        InstallRuleFile(u"wymagania.xml"_s, u"rules/Requirements_wymagania.xml"_s);
        InitArOptions(); // also the source of the option names in the texts
        // These ids have to match the ones in the installed requirements file: 3 is what turns
        // into "Typ Ballada" in the list.
        ArOptions->Options(TCharKind::Type)->Add(3, u"Ballada"_s);
        ArOptions->Options(TCharKind::Language)->Add(18, u"polski"_s);
        ArOptions->Options(TCharKind::Language)->Add(19, u"angielski"_s);
        QuantitativeRequirements = std::make_unique<TQuantitativeRequirements>();
        QuantitativeRequirements->Load(false);
        // Registered after Load, so the count starts at 0 and covers only what the dialog causes.
        QuantitativeRequirements->AddListener(Listener);
    }
    void TearDown() override
    {
        // Goes before the options, in reverse order of SetUp, as the requirements take their
        // option names from them.
        QuantitativeRequirements.reset();
        DoneArOptions();
        TRuleWindowTest::TearDown();
    }
    static void SelectRow(TQuantitativeRequirementsDlg &Dialog, int Row)
    {
        // Selecting an item can add to an existing selection, so the old one is dropped first and
        // the action sees a single row.
        Dialog.lvRequirements->clearSelection();
        Dialog.lvRequirements->topLevelItem(Row)->setSelected(true);
    }
    std::shared_ptr<CountingListener> Listener = std::make_shared<CountingListener>();
};

TEST_F(RequirementsWindow, AddEditDeleteAndOkSaveTheCopyAndTellTheListeners)
{
    TQuantitativeRequirementsDlg Dialog;
    Dialog.show();
    ASSERT_EQ(Dialog.lvRequirements->topLevelItemCount(), 2);
    EXPECT_EQ(Dialog.lvRequirements->topLevelItem(0)->text(0), u" 0:00 -  6:00"_s);
    EXPECT_EQ(Dialog.lvRequirements->topLevelItem(1)->text(1), u"30% - Typ Ballada"_s);
    EXPECT_TRUE(Dialog.acnAdd->isEnabled());

    WhenModalOf<TQRequirementEditEdlg>([](TQRequirementEditEdlg *Edit) {
        // The file covers 0-6 and 6-18, so the first free hour is 18 and the proposal is 18-24.
        EXPECT_EQ(Edit->edtBegin->value(), 18) << "the proposal runs from the last end to 24";
        EXPECT_EQ(Edit->edtEnd->value(), 24);
        EXPECT_EQ(Edit->edtPercent->value(), 50);
        EXPECT_EQ(Edit->cmbValue->currentText(), u"polski"_s);
        EXPECT_FALSE(Edit->lblInvalid->isVisible());
        Edit->edtBegin->setValue(5);
        EXPECT_TRUE(Edit->lblInvalid->isVisible()) << "5-24 overlaps 0-6 and 6-18";
        EXPECT_FALSE(Ok(Edit)->isEnabled());
        // Back at 18 the range only touches 6-18. Sharing an end point is no overlap, so OK is
        // enabled again.
        Edit->edtBegin->setValue(18);
        Edit->edtPercent->setValue(40);
        ClickOk(Edit);
    });
    Dialog.acnAdd->trigger();
    // 0-6, 6-18 and 18-24 leave no free hour, and Add is offered only while there is one.
    EXPECT_FALSE(Dialog.acnAdd->isEnabled()) << "the day is full";

    SelectRow(Dialog, 1);
    WhenModalOf<TQRequirementEditEdlg>([](TQRequirementEditEdlg *Edit) {
        EXPECT_EQ(Edit->cmbKind->currentIndex(), 0);
        EXPECT_EQ(Edit->cmbValue->currentText(), u"Ballada"_s);
        Edit->edtPercent->setValue(35);
        ClickOk(Edit);
    });
    Dialog.acnEdit->trigger();

    // Deleting 0-6 frees six hours, which brings Add back.
    SelectRow(Dialog, 0);
    Dialog.acnDelete->trigger();
    EXPECT_TRUE(Dialog.acnAdd->isEnabled());
    EXPECT_EQ(QuantitativeRequirements->Count(), 2) << "the program's list waits for OK";

    ClickOk(&Dialog);
    EXPECT_EQ(Read(u"wymagania.xml"_s), Fixture(u"wymagania_saved.xml"_s));
    // Two loaded, one added and one deleted gives 2 again, so the count alone proves nothing; the
    // start hour 18 at index 1 shows that the new list arrived.
    EXPECT_EQ(QuantitativeRequirements->Count(), 2);
    EXPECT_EQ(QuantitativeRequirements->ItemAt(1)->Begin(), 18);
    // Three edits, one OK, one notification.
    EXPECT_EQ(Listener->Calls, 1);
}

TEST_F(RequirementsWindow, CancelledAddRemovesTheNewRequirementAndAnUnchangedOkWritesNothing)
{
    // Kept both for the comparison at the end and to put the file back after it is removed on
    // purpose.
    const QByteArray Before = ReadFileBytes(HomeFile(u"wymagania.xml"_s));
    TQuantitativeRequirementsDlg Dialog;
    Dialog.show();
    WhenModal([](QDialog *Edit) { ClickCancel(Edit); });
    Dialog.acnAdd->trigger();
    EXPECT_EQ(Dialog.lvRequirements->topLevelItemCount(), 2);
    SelectRow(Dialog, 0);
    WhenModal([](QDialog *Edit) { ClickOk(Edit); });
    Dialog.acnEdit->trigger();
    // With the file gone, any write by OK would create it again, even one with identical content.
    QFile::remove(HomeFile(u"wymagania.xml"_s));
    ClickOk(&Dialog);
    EXPECT_FALSE(QFileInfo::exists(HomeFile(u"wymagania.xml"_s))) << "an edit without a change is no change";
    EXPECT_EQ(Listener->Calls, 0);
    // The second dialog needs a file whose bytes can be compared after Cancel.
    WriteFileBytes(HomeFile(u"wymagania.xml"_s), Before);

    TQuantitativeRequirementsDlg Other;
    Other.show();
    SelectRow(Other, 0);
    Other.acnDelete->trigger();
    ClickCancel(&Other);
    EXPECT_EQ(ReadFileBytes(HomeFile(u"wymagania.xml"_s)), Before);
}

TEST_F(RequirementsWindow, AFailedSaveKeepsTheWindowOpen)
{
    TQuantitativeRequirementsDlg Dialog;
    Dialog.show();
    SelectRow(Dialog, 0);
    // A real change is needed here: without one OK writes nothing and the save could not fail.
    Dialog.acnDelete->trigger();
    QFile::remove(HomeFile(u"wymagania.xml"_s));
    // A folder in the file's place makes the save fail; the file must be removed first to free the
    // name.
    QDir().mkpath(HomeFile(u"wymagania.xml"_s));
    ClickOk(&Dialog);
    EXPECT_TRUE(Dialog.isVisible());
    EXPECT_EQ(Messages->Errors.size(), 1);
    EXPECT_EQ(Listener->Calls, 0);
}

// ---- Time profiles

class TimeProfilesWindow : public TRuleWindowTest
{
protected:
    void SetUp() override
    {
        TRuleWindowTest::SetUp();
        InstallRuleFile(u"profileczasowe.xml"_s, u"rules/Requirements_profileczasowe.xml"_s);
    }
    // Name must be in the list exactly as shown, because the found item is used directly.
    static void Select(TTimeProfilesForm &Form, const QString &Name)
    {
        Form.lbProfiles->clearSelection();
        Form.lbProfiles->findItems(Name, Qt::MatchExactly).value(0)->setSelected(true);
    }
};

TEST_F(TimeProfilesWindow, AddEditDeleteAndOkSaveTheProfiles)
{
    TTimeProfilesForm Form;
    Form.show();
    WhenModalOf<TTimeProfileAddDlg>([](TTimeProfileAddDlg *Profile) {
        QTest::keyClicks(Profile->edtName, u"NOC"_s);
        EXPECT_FALSE(Ok(Profile)->isEnabled()) << "a profile needs a range";
        // Registered inside the outer handler, right before the action that opens the range dialog
        // on top of the profile dialog.
        WhenModal([](QDialog *Range) {
            auto *Add = qobject_cast<TProfTimeRangeAddDlg *>(Range);
            ASSERT_NE(Add, nullptr);
            EXPECT_FALSE(Ok(Add)->isEnabled());
            Add->dtpFrom->setTime(QTime(12, 0));
            Add->dtpTo->setTime(QTime(16, 0));
            ClickOk(Add);
        });
        Profile->acnAddRange->trigger();
        EXPECT_EQ(Profile->lbRanges->item(0)->text(), u"12:00:00 - 16:00:00"_s);
        // Names are compared ignoring case, so "NOC" clashes with the existing "noc". The dialog
        // stays open and the same one is used to try another name.
        ClickOk(Profile);
        EXPECT_TRUE(Profile->isVisible()) << "\"noc\" exists; refused without a message";
        Profile->edtName->setText(u"Popołudnie"_s);
        ClickOk(Profile);
    });
    Form.acnAdd->trigger();

    Select(Form, u"Dzień & wieczór"_s);
    WhenModalOf<TTimeProfileAddDlg>([](TTimeProfileAddDlg *Profile) {
        ASSERT_EQ(Profile->lbRanges->count(), 2);
        // One of the two ranges goes. The other has to stay, since a profile without a range
        // cannot be confirmed.
        Profile->lbRanges->item(0)->setSelected(true);
        Profile->acnDelRange->trigger();
        ClickOk(Profile);
        EXPECT_FALSE(Profile->isVisible()) << "its own name stays allowed";
    });
    Form.acnEdit->trigger();

    Select(Form, u"noc"_s);
    Form.acnDelete->trigger();
    ClickOk(&Form);
    EXPECT_EQ(Read(u"profileczasowe.xml"_s), Fixture(u"profileczasowe_saved.xml"_s));
    // Covers the refused "NOC" too: that refusal leaves no error behind.
    EXPECT_TRUE(Messages->Errors.isEmpty());
}

TEST_F(TimeProfilesWindow, CancelLeavesTheFileAndChoosingNeedsAProfile)
{
    const QByteArray Before = ReadFileBytes(HomeFile(u"profileczasowe.xml"_s));
    TTimeProfilesForm Form;
    Form.show();
    Select(Form, u"noc"_s);
    Form.acnDelete->trigger();
    ClickCancel(&Form);
    EXPECT_EQ(ReadFileBytes(HomeFile(u"profileczasowe.xml"_s)), Before);

    TTimeProfilesManager Profiles;
    // Read from the file after the cancelled delete, so the chooser has profiles to offer and
    // preselects the first.
    Profiles.Load();
    TChooseTimeProfileDlg Choose(Profiles);
    EXPECT_EQ(Choose.cmbProfile->currentText(), u"Dzień & wieczór"_s);
    EXPECT_TRUE(Ok(&Choose)->isEnabled());
    // Never loaded and therefore empty: with nothing to choose, OK stays disabled.
    TTimeProfilesManager None;
    TChooseTimeProfileDlg Empty(None);
    EXPECT_FALSE(Ok(&Empty)->isEnabled());
}

// ---- Settings

class SettingsWindow : public TRuleWindowTest
{
protected:
    void SetUp() override
    {
        TRuleWindowTest::SetUp();
        // The settings are globals shared by the tests, so they are reset before and after each
        // one. The folders are assigned after the reset, which would otherwise undo them.
        ResetSettings();
        ClocksFolder = HomeFile(u"Zegary"_s);
        PlaylistsFolder = HomeFile(u"PlayListy"_s);
        // Both folders must exist, or OK would ask whether to create them, as the last test here
        // shows.
        QDir().mkpath(ClocksFolder);
        QDir().mkpath(PlaylistsFolder);
        InstallRuleFile(u"grupy.xml"_s, u"rules/Restrictions_grupy.xml"_s);
        ArFreqGroups = std::make_unique<TArFreqGroups>();
        ArFreqGroups->Load();
        // Not loaded from a file: the tests start from the defaults, where cutting is allowed.
        ArOptions = std::make_unique<TArOptions>();
    }
    void TearDown() override
    {
        ArFreqGroups.reset();
        ArOptions.reset();
        ResetSettings();
        TRuleWindowTest::TearDown();
    }
};

TEST_F(SettingsWindow, ShowsTheValuesAndOkWaitsForAChange)
{
    TAppConfigForm Form;
    Form.ShowTab(TAppConfigTab::GlobalGroups);
    Form.show();
    EXPECT_EQ(Form.pgcTabs->currentIndex(), 2);
    EXPECT_EQ(Form.edtClocksFolder->text(), ClocksFolder);
    // The boxes mirror the groups file: a default artist group is set and a default song group is
    // not, and each combo box is enabled only with its box.
    EXPECT_TRUE(Form.chbDefArtGr->isChecked());
    EXPECT_TRUE(Form.cmbDefArtGr->isEnabled());
    EXPECT_FALSE(Form.chbDefSongGr->isChecked());
    EXPECT_FALSE(Form.cmbDefSongGr->isEnabled());
    EXPECT_EQ(Form.cmbGlobSongGr->currentText(), u"Co 3 dni"_s);
    EXPECT_EQ(Form.cmbDefSongGr->itemText(0), u"Co 3 dni"_s) << "sorted by name";
    EXPECT_EQ(Form.cmbMethod->currentIndex(), 0);
    EXPECT_FALSE(Form.edtMarginDays->isEnabled());
    EXPECT_FALSE(Ok(&Form)->isEnabled());

    Form.cmbErrorAction->setCurrentIndex(2);
    EXPECT_TRUE(Ok(&Form)->isEnabled());
    ClickOk(&Form);
    // The index in the combo box, the enum value and the number in the file go together: 2 is
    // reAsk and is stored as BladLosowania=2.
    EXPECT_EQ(RandErrorAction, reAsk);
    EXPECT_TRUE(Read(u"konfig.dat"_s).contains(u"BladLosowania=2\r\n"_s));
}

TEST_F(SettingsWindow, GroupsAndCuttingAreStoredAndCancelChangesNothing)
{
    {
        TAppConfigForm Form;
        Form.show();
        Form.chbGlobSongGr->setChecked(false);
        Form.chbCanCut->setChecked(false);
        EXPECT_FALSE(Form.chbNoCutHighPriority->isEnabled());
        ClickCancel(&Form);
    }
    // The loaded group 2 is still in force although its box was cleared before Cancel.
    EXPECT_EQ(ArFreqGroups->GlobSongGr(), 2);
    EXPECT_TRUE(ArOptions->GetCanCut());
    // SetUp installs no konfig.dat, so its absence shows that Cancel wrote nothing.
    EXPECT_FALSE(QFileInfo::exists(HomeFile(u"konfig.dat"_s)));

    TAppConfigForm Form;
    Form.show();
    Form.chbGlobSongGr->setChecked(false);
    // No group is picked: the box takes the combo box's current entry, "Co 3 dni" with id 2, which
    // is checked after OK.
    Form.chbDefSongGr->setChecked(true);
    // The box says "don't cut" while the option says "cut", so a ticked box is stored as false.
    Form.chbNoCutHighPriority->setChecked(true);
    Form.chbByOldestPlay->setChecked(true);
    Form.edtMarginDays->setValue(150);
    // The spin box clamps 150 to its maximum of 100, and that is the value OK stores.
    EXPECT_EQ(Form.edtMarginDays->value(), 100);
    ClickOk(&Form);
    // -1 means no group, in memory and in the file alike.
    EXPECT_EQ(ArFreqGroups->GlobSongGr(), -1);
    EXPECT_EQ(ArFreqGroups->DefSongGr(), 2);
    EXPECT_FALSE(ArOptions->GetCutHPrior());
    EXPECT_EQ(MarginDays, 100);
    EXPECT_TRUE(Read(u"grupy.xml"_s).contains(u"defSongGr=\"2\" defArtGr=\"3\" globSongGr=\"-1\""_s));
}

TEST_F(SettingsWindow, AMissingFolderIsOfferedForCreation)
{
    TAppConfigForm Form;
    // Replaces the folder chooser, which would wait for a user, with a fixed answer naming a
    // folder that doesn't exist yet.
    Form.BrowseFolder = [this](QWidget *, const QString &) { return HomeFile(u"Nowy"_s); };
    Form.show();
    QTest::mouseClick(Form.btnPlaylistsFolder, Qt::LeftButton);
    EXPECT_EQ(Form.edtPlaylistsFolder->text(), HomeFile(u"Nowy"_s));
    ClickOk(&Form);
    EXPECT_EQ(Messages->Questions.size(), 1);
    EXPECT_TRUE(QDir(HomeFile(u"Nowy"_s)).exists());
    EXPECT_EQ(PlaylistsFolder, HomeFile(u"Nowy"_s));
}

} // namespace
