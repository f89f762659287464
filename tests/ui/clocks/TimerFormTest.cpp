/*
 * Exercises TTimerForm as a user works with it: rows are dragged in, cells are edited through
 * their dialogs, and the results are read back as cell texts. A row without a fixed start begins
 * where the row above it ends, so the fixtures' play times run through the expected numbers: Pop
 * lasts 3:20, the gap "Żółta cisza" 1:00 and the broadcast "Wieczór" 6:30. Time cells are filled
 * by AnswerTime, which EditCellWithDialog runs inside the open dialog. What should outlast a
 * window, such as a saved clock or the chosen columns, is checked in a second one.
 */
#include "ClockWindowsTestEnv.h"

#include "clocks/uBroadcastList.h"
#include "clocks/uClockObjList.h"
#include "clocks/uClockTreeModel.h"
#include "ui/clocks/uCharacterForm.h"
#include "ui/clocks/uTimeEditDlg.h"
#include "ui/clocks/uTimerForm.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>
#include <QTreeView>

using namespace Qt::StringLiterals;

namespace {

class TTimerFormTest : public TClockWindowsTest
{
protected:
    // With Parent, reads a row inside that broadcast instead of a top-level one. An invalid index
    // gives an empty text.
    QString Cell(TTimerForm &Form, int Row, TClockColumn Column, const QModelIndex &Parent = {})
    {
        return Form.tvClock->model()->index(Row, ClockColumnNumber(Column), Parent).data().toString();
    }

    // Types Time into the "Czas" dialog, sets its box and confirms.
    static std::function<void(QWidget *)> AnswerTime(const QString &Time, bool Checked)
    {
        // Both values are captured by copy, since the lambda runs later from the event loop.
        return [Time, Checked](QWidget *Modal) {
            auto *Dialog = qobject_cast<TTimeEditDlg *>(Modal);
            ASSERT_NE(Dialog, nullptr);
            Dialog->chbExact->setChecked(Checked);
            // Selecting everything first makes the typed text replace the old time instead of
            // mixing with it.
            Dialog->edtTime->selectAll();
            // Start cells are given three hour digits, as in "006:00:00", play times two, as in
            // "00:01:30".
            QTest::keyClicks(Dialog->edtTime, Time);
            QTest::mouseClick(Dialog->findChild<QPushButton *>(u"btnOK"_s), Qt::LeftButton);
        };
    }

    // A clock of Pop at 06:00, the gap and the broadcast "Wieczór", built in the window.
    void BuildClock(TTimerForm &Form)
    {
        DragToClock(Form, u"Pop"_s, EmptyPoint(Form));
        DragToClock(Form, u"Żółta cisza"_s, EmptyPoint(Form));
        DragToClock(Form, u"Wieczór"_s, EmptyPoint(Form));
        // Fixing row 0 moves the whole clock: the gap then starts at 06:03:20 and the broadcast at
        // 06:04:20.
        EditCellWithDialog(Form, 0, TClockColumn::Start, AnswerTime(u"006:00:00"_s, true));
    }
};

} // namespace

TEST_F(TTimerFormTest, ClockBuiltInTheWindowIsSavedAndReadBack)
{
    TTimerForm Form;
    Form.show();
    DragToClock(Form, u"Pop"_s, EmptyPoint(Form));
    DragToClock(Form, u"Wieczór"_s, EmptyPoint(Form));
    // Dropped on the first row: it goes after it.
    DragToClock(Form, u"Żółta cisza"_s, RowPoint(Form, 0));
    ASSERT_EQ(Form.Clock().Count(), 3);
    EXPECT_EQ(Cell(Form, 1, TClockColumn::Name), u"Żółta cisza"_s);
    EXPECT_EQ(Form.tvClock->currentIndex().row(), 1);
    // Pop's 3:20 plus the gap's 1:00.
    EXPECT_EQ(Cell(Form, 2, TClockColumn::Start), u"00:04:20"_s);
    EXPECT_TRUE(Form.tvClock->isExpanded(Form.tvClock->model()->index(2, 0)));

    // A fixed first start shifts the rows after it, so 00:04:20 becomes 06:04:20.
    EditCellWithDialog(Form, 0, TClockColumn::Start, AnswerTime(u"006:00:00"_s, true));
    EXPECT_EQ(Cell(Form, 0, TClockColumn::Start), u"06:00:00"_s);
    EXPECT_EQ(Cell(Form, 2, TClockColumn::Start), u"06:04:20"_s);
    // The gap grows from 1:00 to 1:30, so the broadcast moves from 06:04:20 to 06:04:50. Its
    // second inner row starts 3:30 later, at 06:08:20.
    EditCellWithDialog(Form, 1, TClockColumn::PlayTime, AnswerTime(u"00:01:30"_s, true));
    EXPECT_EQ(Cell(Form, 1, TClockColumn::PlayTime), u"00:01:30"_s);
    EXPECT_EQ(Cell(Form, 2, TClockColumn::Start), u"06:04:50"_s);
    EXPECT_EQ(Cell(Form, 1, TClockColumn::Start, Form.tvClock->model()->index(2, 0)), u"06:08:20"_s);
    EXPECT_EQ(Form.lblCount->text(), u"Pozycji: 3"_s);
    // 3:20 + 1:30 + 6:30 = 11:20; the six hours before the fixed start are not play time.
    EXPECT_EQ(Form.lblTotal->text(), u"Łączny czas: 0 godzin 11 minut 20 sekund "_s);

    // The gap goes below the broadcast and back; a further Pop is placed and deleted again.
    Form.tvClock->setCurrentIndex(Form.tvClock->model()->index(1, 0));
    ASSERT_TRUE(Form.acnMoveDown->isEnabled());
    // The gap now follows the broadcast: 06:03:20 + 6:30 = 06:09:50. It stays the current row,
    // which is why acnMoveUp brings the same row back.
    Form.acnMoveDown->trigger();
    EXPECT_EQ(Cell(Form, 2, TClockColumn::Name), u"Żółta cisza"_s);
    EXPECT_EQ(Cell(Form, 2, TClockColumn::Start), u"06:09:50"_s);
    Form.acnMoveUp->trigger();
    EXPECT_EQ(Cell(Form, 1, TClockColumn::Name), u"Żółta cisza"_s);
    DragToClock(Form, u"Pop"_s, EmptyPoint(Form));
    ASSERT_EQ(Form.Clock().Count(), 4);
    ASSERT_TRUE(Form.acnDelete->isEnabled());
    // Acts on the Pop just dropped, as a drop makes its row current. Afterwards the last remaining
    // row, 2, is current.
    Form.acnDelete->trigger();
    EXPECT_EQ(Prompts->Asked, QStringList{u"Czy usunąć pozycję z zegara?"_s});
    EXPECT_EQ(Form.Clock().Count(), 3);
    EXPECT_EQ(Form.tvClock->currentIndex().row(), 2);

    QTest::keyClicks(Form.edtName, u"Probny"_s);
    EXPECT_FALSE(Form.acnSave->isEnabled());
    // Set before the action, which gets its path from SaveFile().
    Prompts->SavePath = HomeFile(u"Probny.ctm"_s);
    Form.acnSaveAs->trigger();
    EXPECT_EQ(Prompts->Proposals.size(), 1);
    EXPECT_TRUE(Prompts->Errors.isEmpty()) << Prompts->Errors.join(u'\n').toStdString();
    EXPECT_FALSE(Form.Clock().Modified());
    EXPECT_TRUE(Form.windowTitle().startsWith(u"Zegar - "_s));
    // A byte-for-byte match with the fixture, so even a change in spacing or order fails here.
    EXPECT_EQ(ReadFileBytes(Prompts->SavePath), ReadFileBytes(TestDataPath(u"clocks/Probny.ctm"_s)));

    TTimerForm Reloaded;
    ASSERT_TRUE(Reloaded.LoadClock(Prompts->SavePath));
    EXPECT_EQ(Reloaded.edtName->text(), u"Probny"_s);
    ASSERT_EQ(Reloaded.Clock().Count(), 3);
    // The window that read the file has to show the same texts as the one that built the clock, in
    // hidden columns too.
    for (int Row = 0; Row < 3; ++Row)
        for (int Column = 0; Column < ClockColumnCount; ++Column)
            EXPECT_EQ(Cell(Reloaded, Row, *ClockColumnAt(Column)), Cell(Form, Row, *ClockColumnAt(Column)))
                << Row << "," << Column;
    // The loop compares top-level rows only, so a row inside the broadcast is checked separately.
    EXPECT_EQ(Cell(Reloaded, 1, TClockColumn::Start, Reloaded.tvClock->model()->index(2, 0)), u"06:08:20"_s);
}

TEST_F(TTimerFormTest, StartRulesRefuseWithTheirMessages)
{
    TTimerForm Form;
    Form.show();
    BuildClock(Form);
    DragToClock(Form, u"Pop"_s, EmptyPoint(Form));
    // The rows are now Pop at 06:00, the gap, the broadcast and Pop at 08:00, so the two fixed
    // starts bound what the gap may take.
    EditCellWithDialog(Form, 3, TClockColumn::Start, AnswerTime(u"008:00:00"_s, true));
    ASSERT_TRUE(Prompts->Errors.isEmpty());

    struct TCase
    {
        int Row;
        QString Time;
        QString Message;
    };
    const std::vector<TCase> Cases = {
        {1, u"005:00:00"_s,
         u"Niewłaściwa godzina początkowa 05:00:00. \r\nGodzina powinna być późniejsza niż 06:00:00."_s},
        // The broadcast between them moves with its rows: only the fixed row after it counts.
        {1, u"009:00:00"_s,
         u"Niewłaściwa godzina początkowa 09:00:00. \r\nGodzina nie może być późniejsza niż 08:00:00."_s},
    };
    for (const TCase &C : Cases) {
        // Messages pile up in Errors, so each case starts from an empty list.
        Prompts->Errors.clear();
        EditCellWithDialog(Form, C.Row, TClockColumn::Start, AnswerTime(C.Time, true));
        EXPECT_EQ(Prompts->Errors, QStringList{C.Message});
        // A refused time leaves the start that follows from Pop: 06:00:00 + 3:20.
        EXPECT_EQ(Cell(Form, C.Row, TClockColumn::Start), u"06:03:20"_s);
    }

    // Two fixed starts cannot pass each other.
    Prompts->Errors.clear();
    Form.tvClock->setCurrentIndex(Form.tvClock->model()->index(3, 0));
    // The row fixed at 08:00 passes the broadcast and then the gap without a message, as neither
    // has a fixed start. At row 1 it meets the Pop fixed at 06:00, and from there both its own
    // move up and the other row's move down are refused.
    Form.acnMoveUp->trigger();
    Form.acnMoveUp->trigger();
    EXPECT_EQ(Prompts->Errors.size(), 0);
    ASSERT_EQ(Cell(Form, 1, TClockColumn::Start), u"08:00:00"_s);
    Form.acnMoveUp->trigger();
    Form.tvClock->setCurrentIndex(Form.tvClock->model()->index(0, 0));
    Form.acnMoveDown->trigger();
    EXPECT_EQ(
        Prompts->Errors,
        (QStringList{u"Nie można przesunąć pozycji rozpoczynającej się o godzinie 08:00:00 przed godzinę 06:00:00."_s,
                     u"Nie można przesunąć pozycji rozpoczynającej się o godzinie 06:00:00 za godzinę 08:00:00."_s}));
}

TEST_F(TTimerFormTest, StartFieldTakesThreeHourDigitsOnlyInClockMode)
{
    for (const bool Clock : {true, false}) {
        TTimeEditDlg Dialog(nullptr, Clock, true);
        Dialog.SetValue({0, true});
        Dialog.edtTime->setFocus();
        Dialog.edtTime->setCursorPosition(0);
        // Seven digits fill the clock field as 123:45:56. The other field holds six, so it takes
        // 12:34:55 and the final 6 finds no room.
        QTest::keyClicks(Dialog.edtTime, u"1234556"_s);
        EXPECT_EQ(Dialog.Value().Seconds, Clock ? 123 * 3600 + 45 * 60 + 56 : 12 * 3600 + 34 * 60 + 55);
        // Minutes start with 0..5.
        Dialog.edtTime->setCursorPosition(Clock ? 4 : 3);
        QTest::keyClicks(Dialog.edtTime, u"7"_s);
        EXPECT_EQ(Dialog.Value().Seconds / 60 % 60, Clock ? 45 : 34);
    }
}

TEST_F(TTimerFormTest, ConditionCellsUseTheCharacteristicDialogAndTheLinkDropDown)
{
    TTimerForm Form;
    Form.show();
    DragToClock(Form, u"Pop"_s, EmptyPoint(Form));
    // Remove both tempos: the cell shows "dowolne" and is marked as the position's own.
    EditCellWithDialog(Form, 0, TClockColumn::Tempo, [](QWidget *Modal) {
        auto *Dialog = qobject_cast<TCharacterForm *>(Modal);
        ASSERT_NE(Dialog, nullptr);
        EXPECT_FALSE(Dialog->btnOK->isEnabled());
        // Row 0 is removed twice, since the second tempo moves up once the first is gone.
        for (int I = 0; I < 2; ++I) {
            Dialog->lbOptions->setCurrentRow(0);
            Dialog->btnRemove->click();
        }
        // The two removed tempos are on offer again.
        EXPECT_EQ(Dialog->cmbAvailable->count(), 2);
        Dialog->btnOK->click();
    });
    EXPECT_EQ(Cell(Form, 0, TClockColumn::Tempo), u"dowolne"_s);
    EXPECT_TRUE(Form.tvClock->model()
                    ->index(0, ClockColumnNumber(TClockColumn::Tempo))
                    .data(TClockTreeModel::BoldRole)
                    .toBool());

    const QModelIndex Link = Form.tvClock->model()->index(0, ClockColumnNumber(TClockColumn::Link));
    // The Link column is hidden by default, so it is shown before its cell is edited.
    Form.acnColumns[TClockColumn::Link]->setChecked(true);
    Form.tvClock->setCurrentIndex(Link);
    Form.tvClock->edit(Link);
    auto *Box = Form.tvClock->viewport()->findChild<QComboBox *>(u"cmbLink"_s);
    ASSERT_NE(Box, nullptr);
    EXPECT_EQ(Box->currentText(), u"AND"_s);
    Box->setCurrentIndex(1);
    // Sent by hand, as setCurrentIndex() alone does not emit activated().
    Q_EMIT Box->activated(1);
    EXPECT_EQ(Cell(Form, 0, TClockColumn::Link), u"OR"_s);
    EXPECT_TRUE(Form.Clock().Position(0)->Overridden[TClockColumn::Link]);
}

TEST_F(TTimerFormTest, ViewMenuShowsColumnsAndRemembersThem)
{
    {
        TTimerForm Form;
        EXPECT_FALSE(Form.tvClock->isColumnHidden(ClockColumnNumber(TClockColumn::Mood)));
        EXPECT_TRUE(Form.tvClock->isColumnHidden(ClockColumnNumber(TClockColumn::Vocal)));
        EXPECT_TRUE(Form.tvClock->isColumnHidden(ClockColumnNumber(TClockColumn::Link)));
        QStringList Items;
        for (QAction *A : Form.mmView->actions())
            Items << A->text();
        EXPECT_EQ(
            Items,
            (QStringList{u"&Nastrój"_s, u"&Tempo"_s, u"&Język"_s, u"&Wokal"_s, u"&Lata"_s, u"&Typ"_s, u"&Łącznk"_s}));
        // Each trigger flips its column: Vocal is switched on and Mood off, so both directions
        // have to be remembered.
        Form.acnColumns[TClockColumn::Vocal]->trigger();
        Form.acnColumns[TClockColumn::Mood]->trigger();
    }
    // The first window is destroyed by now, so the columns cannot come from a live one.
    TTimerForm Again;
    EXPECT_FALSE(Again.tvClock->isColumnHidden(ClockColumnNumber(TClockColumn::Vocal)));
    EXPECT_TRUE(Again.tvClock->isColumnHidden(ClockColumnNumber(TClockColumn::Mood)));
}

TEST_F(TTimerFormTest, SearchKeepsBroadcastsFirst)
{
    TTimerForm Form;
    // Lower-case "pop" finds "Pop", so the search ignores case.
    QTest::keyClicks(Form.edtSearch, u"pop"_s);
    QAbstractItemModel *Choices = Form.lvItems->model();
    ASSERT_EQ(Choices->rowCount(), 1);
    EXPECT_EQ(Choices->index(0, 0).data().toString(), u"Pop"_s);
    Form.edtSearch->clear();
    QTest::keyClicks(Form.edtSearch, u"e"_s);
    // Any part of the text may match: the "e" sits inside "Poranek" and "Wieczór", which take the
    // first two rows.
    EXPECT_EQ(Choices->index(0, 0).data().toString(), u"Poranek (06:00:00 - 09:00:00)"_s);
    EXPECT_EQ(Choices->index(1, 0).data().toString(), u"Wieczór"_s);
}

TEST_F(TTimerFormTest, ClosingAModifiedClockAsksFirst)
{
    struct TCase
    {
        const char *Name;
        bool Answer;
        QString ClockName;
        bool Closes;
        QStringList Warnings;
    };
    // Saving needs a name: in the second case yes leads to a warning, the window stays open and no
    // file appears. In the first case the clock has a name, but the answer no means that nothing
    // is written.
    const std::vector<TCase> Cases = {
        {"no discards", false, u"A"_s, true, {}},
        {"yes without a name stays", true, QString(), false, {u"Wpisz nazwę zegara."_s}},
        {"yes saves", true, u"A"_s, true, {}},
    };
    for (const TCase &C : Cases) {
        *Prompts = TRecordingPrompts();
        // SetClockPrompts was given this very object, so its content is reset above instead of
        // putting a new object in Prompts.
        Prompts->Answer = C.Answer;
        Prompts->SavePath = HomeFile(u"A.ctm"_s);
        TTimerForm Form;
        Form.show();
        DragToClock(Form, u"Pop"_s, EmptyPoint(Form));
        Form.Tree().SetName(C.ClockName);
        EXPECT_EQ(Form.close(), C.Closes) << C.Name;
        EXPECT_EQ(Prompts->Asked, QStringList{u"Czy chcesz zapisać zmiany?"_s}) << C.Name;
        EXPECT_EQ(Prompts->Warnings, C.Warnings) << C.Name;
        EXPECT_EQ(QFile::exists(Prompts->SavePath), C.Answer && C.Closes) << C.Name;
        // The next case checks the same path, so no file may be left over.
        QFile::remove(Prompts->SavePath);
        Form.Clock().SetModified(false);
    }
}

TEST_F(TTimerFormTest, ReadOnlyViewHidesEditing)
{
    TTimerForm Form;
    Form.show();
    DragToClock(Form, u"Pop"_s, EmptyPoint(Form));
    Form.Clock().SetModified(false);
    Form.SetReadOnly(true);
    // The form is shown above, because isVisible() would be false for its panels in a window not
    // yet shown, whatever SetReadOnly did.
    EXPECT_FALSE(Form.pnlRight->isVisible());
    EXPECT_FALSE(Form.pnlTop->isVisible());
    EXPECT_FALSE(Form.acnDelete->isVisible());
    EXPECT_FALSE(Form.acnSave->isVisible());
    EXPECT_FALSE(Form.tvClock->model()->flags(Form.tvClock->model()->index(0, ClockColumnNumber(TClockColumn::Start))) &
                 Qt::ItemIsEditable);
    // DragToClock sends its events straight to the view even though the list is hidden, so the
    // refusal has to come from the clock's side.
    DragToClock(Form, u"Pop"_s, EmptyPoint(Form));
    EXPECT_EQ(Form.Clock().Count(), 1);
}

TEST_F(TTimerFormTest, DefinitionRenamedElsewhereShowsInTheOpenClock)
{
    TTimerForm Form;
    Form.show();
    DragToClock(Form, u"Pop"_s, EmptyPoint(Form));
    DragToClock(Form, u"Wieczór"_s, EmptyPoint(Form));
    // Changes the shared definition directly, with no window in between; the clock and the list of
    // choices both have to follow.
    ClockObjList->FindById(4)->SetName(u"Pop 2"_s);
    EXPECT_EQ(Cell(Form, 0, TClockColumn::Name), u"Pop 2"_s);
    QAbstractItemModel *Choices = Form.lvItems->model();
    EXPECT_EQ(Choices->match(Choices->index(0, 0), Qt::DisplayRole, u"Pop 2"_s).size(), 1);
    // The gap is not used in this clock, so only the list of choices is checked.
    ClockObjList->RemoveById(12);
    EXPECT_TRUE(Choices->match(Choices->index(0, 0), Qt::DisplayRole, u"Żółta cisza"_s).isEmpty());
}

TEST_F(TTimerFormTest, BroadcastModeBuildsABroadcastWithItsBegin)
{
    TTimerForm Form(nullptr, TClockModel::TMode::Broadcast);
    Form.show();
    EXPECT_EQ(Form.windowTitle(), u"Audycja"_s);
    EXPECT_FALSE(Form.mmFile->menuAction()->isVisible());
    EXPECT_TRUE(Form.btnSaveBroadcast->isVisible());
    EXPECT_EQ(Form.dtpBegin->toolTip(), u"Początek audycji"_s);
    QAbstractItemModel *Choices = Form.lvItems->model();
    // Broadcasts are not offered in this mode, so one cannot be dragged from the list into
    // another.
    EXPECT_TRUE(Choices->match(Choices->index(0, 0), Qt::DisplayRole, u"Wieczór"_s).isEmpty());
    DragToClock(Form, u"Pop"_s, EmptyPoint(Form));
    DragToClock(Form, u"Pop"_s, EmptyPoint(Form));
    EXPECT_FALSE(Form.dtpEnd->isEnabled());
    Form.dtpBegin->setTime(QTime(7, 0));
    // Setting the time from code does not emit editingFinished(), so the test does.
    Q_EMIT Form.dtpBegin->editingFinished();
    EXPECT_TRUE(Form.dtpEnd->isEnabled());
    EXPECT_TRUE(Form.dtpBegin->font().bold());
    // Two Pops of 3:20 make 6:40, so a begin of 07:00:00 gives this end, and the second Pop starts
    // at 07:03:20.
    EXPECT_EQ(Form.dtpEnd->time(), QTime(7, 6, 40));
    EXPECT_EQ(Cell(Form, 1, TClockColumn::Start), u"07:03:20"_s);

    Form.btnSaveBroadcast->click();
    EXPECT_EQ(Prompts->Warnings, QStringList{u"Wpisz nazwę dla audycji."_s});
    EXPECT_TRUE(Form.isVisible());
    QTest::keyClicks(Form.edtName, u"Ranek"_s);
    Form.btnSaveBroadcast->click();
    EXPECT_FALSE(Form.isVisible());
    TBroadcast Built;
    // Saving closed the window but Form still exists, so its content can be turned into a
    // broadcast. GetName() adds the begin and end to the typed name.
    Form.BuildBroadcast(Built);
    EXPECT_EQ(Built.GetName(), u"Ranek (07:00:00 - 07:06:40)"_s);
    EXPECT_EQ(Built.ItemCount(), 2);
}
