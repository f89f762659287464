/*
 * Drives the flow rules window and its rule editor through their widgets, then checks three
 * places: the form's working copy, the global ArFlowRules and the file in the test's home folder.
 * A handler for the modal editor is registered first and the action triggered after it, since the
 * action does not return while the editor is open. Edits gather in the form's copy; OK carries
 * them to the file and to ArFlowRules, Cancel drops them. ArOptions has to be filled before a form
 * opens, because rule texts and option lists take their names from it.
 */
#include "RuleWindowTestEnv.h"

#include "rules/uArFlowRules.h"
#include "rules/uArOptions.h"
#include "ui/rules/uFlowRulesForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTreeWidget>

namespace {

using namespace Qt::StringLiterals;

// Option ids under Tempo. Slow is the 3 in the options attribute of the rule file below, so the
// two must change together.
constexpr int Slow = 3;
constexpr int Fast = 5;

class FlowRulesWindow : public TRuleWindowTest
{
protected:
    void SetUp() override
    {
        TRuleWindowTest::SetUp();
        InstallRuleFile(u"dnkat.xml"_s, u"rules/Options_dnkat.xml"_s);
        InitArOptions();
        ArOptions->Options(TCharKind::Tempo)->Add(Slow, u"Wolne"_s);
        ArOptions->Options(TCharKind::Tempo)->Add(4, u"Średnie"_s);
        ArOptions->Options(TCharKind::Tempo)->Add(Fast, u"Szybkie"_s);
        // One run rule over option 3 with a limit of 2, which the window shows as "najwyżej 2 z
        // rzędu". Category 1 already counts as music, and albumMinutes 0 means the album rule is
        // off.
        Put(TArFlowRules::FileName(),
            u"<flow lastId=\"1\" albumMinutes=\"0\" music=\"1\">\r\n"
            u"  <run id=\"1\" name=\"Wolne\" kind=\"2\" options=\"3\" others=\"0\" max=\"2\"/>\r\n"
            u"</flow>\r\n"_s);
        ArFlowRules = std::make_unique<TArFlowRules>();
        ArFlowRules->Load();
    }
    void TearDown() override
    {
        ArFlowRules.reset();
        DoneArOptions();
        TRuleWindowTest::TearDown();
    }
    static void Tick(QListWidget *List, const QString &Text)
    {
        // A failed ASSERT leaves only this helper; the calling handler runs on with the item
        // unticked.
        const QList<QListWidgetItem *> Found = List->findItems(Text, Qt::MatchExactly);
        ASSERT_EQ(Found.size(), 1) << Text.toStdString();
        Found.first()->setCheckState(Qt::Checked);
    }
    // Finds the row by the category id kept in column 0's user data, so the tests don't depend on
    // row order. An unknown id gives nullptr, which qobject_cast passes on to the caller's
    // assertion.
    static QWidget *CategoryCell(TFlowRulesForm &Form, int Id, int Column)
    {
        for (int Row = 0; Row < Form.tblCategories->rowCount(); ++Row)
            if (Form.tblCategories->item(Row, 0)->data(Qt::UserRole).toInt() == Id)
                return Form.tblCategories->cellWidget(Row, Column);
        return nullptr;
    }
};

TEST_F(FlowRulesWindow, AddATransitionSetTheAlbumsAndOkSavesAndReloads)
{
    TFlowRulesForm Form;
    Form.show();
    ASSERT_EQ(Form.lvRules->topLevelItemCount(), 1);
    EXPECT_EQ(Form.lvRules->topLevelItem(0)->text(0), u"Wolne — Tempo Wolne: najwyżej 2 z rzędu"_s);
    EXPECT_FALSE(Form.lblShowSongs->isVisibleTo(&Form)) << "no song carries a flow rule";

    WhenModalOf<TFlowRuleEditForm>([](TFlowRuleEditForm *Edit) {
        EXPECT_FALSE(Ok(Edit)->isEnabled()) << "a rule needs a name";
        QTest::keyClicks(Edit->edtName, u"Z szybkiego w wolne"_s);
        Edit->cmbKind->setCurrentIndex(1);
        EXPECT_EQ(Edit->pgKind->currentIndex(), 1);
        Tick(Edit->lstFromOptions, u"Szybkie"_s);
        Tick(Edit->lstToOptions, u"Wolne"_s);
        ClickOk(Edit);
    });
    Form.acnNew->trigger();
    EXPECT_TRUE(Messages->Errors.isEmpty()) << Messages->Errors.join(u'\n').toStdString();
    ASSERT_EQ(Form.lvRules->topLevelItemCount(), 2);

    Form.edtAlbumMinutes->setValue(120);
    auto *JingleMusic = qobject_cast<QCheckBox *>(CategoryCell(Form, 3, 1));
    auto *JingleMinutes = qobject_cast<QSpinBox *>(CategoryCell(Form, 3, 2));
    ASSERT_TRUE(JingleMusic && JingleMinutes);
    // The text stands for "no limit of its own": such a category takes the station's album
    // minutes.
    EXPECT_EQ(JingleMinutes->text(), u"jak dla stacji"_s);
    JingleMusic->setChecked(true);
    JingleMinutes->setValue(30);
    ClickOk(&Form);
    EXPECT_EQ(Form.result(), QDialog::Accepted);

    ASSERT_EQ(ArFlowRules->Count(), 2);
    const TArFlowRule &Pair = ArFlowRules->RuleAt(1);
    EXPECT_EQ(Pair.Kind, TFlowRuleKind::Pair);
    EXPECT_EQ(Pair.Characteristic, TCharKind::Tempo);
    EXPECT_EQ(Pair.Options, QList<int>{Fast});
    EXPECT_EQ(Pair.NextOptions, QList<int>{Slow});
    EXPECT_EQ(ArFlowRules->AlbumMinutes(), 120);
    // Category 3 has its own 30 minutes, while category 1 was left alone and falls back to the
    // station's 120.
    EXPECT_EQ(ArFlowRules->AlbumMinutesFor(3), 30);
    EXPECT_EQ(ArFlowRules->AlbumMinutesFor(1), 120);
    // 1 comes from the file and 3 from the box ticked above.
    EXPECT_EQ(ArFlowRules->MusicCategories(), (QList<int>{1, 3}));
}

TEST_F(FlowRulesWindow, ARuleTheModelRefusesKeepsTheDialogOpen)
{
    TFlowRulesForm Form;
    Form.show();
    bool StayedOpen = false;
    WhenModalOf<TFlowRuleEditForm>([&StayedOpen](TFlowRuleEditForm *Edit) {
        QTest::keyClicks(Edit->edtName, u"Pusta seria"_s);
        ClickOk(Edit);
        // Visibility is noted before Cancel closes the editor; after trigger() returns it would be
        // too late to tell a refusal from an accepted rule.
        StayedOpen = Edit->isVisible();
        ClickCancel(Edit);
    });
    Form.acnNew->trigger();
    EXPECT_TRUE(StayedOpen);
    EXPECT_EQ(Messages->Errors, QStringList{u"Wybierz co najmniej jedną opcję."_s});
    EXPECT_EQ(Form.lvRules->topLevelItemCount(), 1);
    EXPECT_FALSE(Ok(&Form)->isEnabled());
}

TEST_F(FlowRulesWindow, EditKeepsTheIdAndDeleteAsksFirst)
{
    TFlowRulesForm Form;
    Form.show();
    Form.lvRules->setCurrentItem(Form.lvRules->topLevelItem(0));
    WhenModalOf<TFlowRuleEditForm>([](TFlowRuleEditForm *Edit) {
        EXPECT_EQ(Edit->edtRunLimit->value(), 2);
        EXPECT_EQ(Edit->lstRunOptions->findItems(u"Wolne"_s, Qt::MatchExactly).first()->checkState(), Qt::Checked);
        Edit->edtRunLimit->setValue(3);
        ClickOk(Edit);
    });
    Form.acnEdit->trigger();
    // The copy now holds 3 while ArFlowRules still holds 2, which the end of the test relies on.
    EXPECT_EQ(Form.Copy().FindById(1)->Limit, 3);

    Messages->Answer = false;
    Form.acnDelete->trigger();
    EXPECT_EQ(Messages->Questions, QStringList{u"Czy na pewno chcesz skasować?"_s});
    EXPECT_EQ(Form.Copy().Count(), 1);
    Messages->Answer = true;
    Form.acnDelete->trigger();
    EXPECT_EQ(Form.Copy().Count(), 0);
    ClickCancel(&Form);
    EXPECT_EQ(ArFlowRules->Count(), 1) << "cancel keeps the program's rules";
    EXPECT_EQ(ArFlowRules->RuleAt(0).Limit, 2);
}

TEST_F(FlowRulesWindow, AFolderWithoutTheFileGainsNoneUntilSomethingIsSet)
{
    // Loading again after the removal puts ArFlowRules in the state of a folder that never had the
    // file.
    QFile::remove(HomeFile(TArFlowRules::FileName()));
    ArFlowRules->Load();
    {
        TFlowRulesForm Form;
        Form.show();
        EXPECT_EQ(Form.edtAlbumMinutes->text(), u"wyłączona"_s);
        ClickCancel(&Form);
    }
    EXPECT_FALSE(QFileInfo::exists(HomeFile(TArFlowRules::FileName())));

    TFlowRulesForm Form;
    Form.show();
    Form.edtAlbumMinutes->setValue(90);
    // A folder under the file's name makes the save fail. mkpath needs the name free, which holds
    // because the file was removed and the cancelled form wrote none.
    QDir().mkpath(HomeFile(TArFlowRules::FileName()));
    ClickOk(&Form);
    EXPECT_TRUE(Form.isVisible()) << "a failed save keeps the window open";
    EXPECT_EQ(Messages->Errors.size(), 1);
}

} // namespace
