/*
 * Checks the modal progress window that runs a piece of work inside Execute. The tests assign
 * callbacks, call Execute and compare what the callbacks recorded; its result tells whether the
 * work ended without a cancel. An operation attached to the window reports through it and learns
 * of a cancel through the flag it passes to DoInfo. Exceptions from the work pass through Execute
 * to the caller.
 */
#include "TestEnv.h"

#include "ui/core/uProgressForm.h"
#include "core/uArError.h"
#include "core/uBasePrgressObject.h"

#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Inherits the reporting calls that drive an attached window and only counts how often that window
// asks it to cancel.
class TCountingOperation : public TBasePrgressObject
{
public:
    void Cancel() override { ++CancelCalls; }
    int CancelCalls = 0;
};

// Looks the button up by object name, so the name in the form must stay btnCancel.
QPushButton *CancelButton(TProgressForm &Form)
{
    return Form.findChild<QPushButton *>(u"btnCancel"_s);
}

} // namespace

class ProgressFormTest : public TTestEnv
{
protected:
    TProgressForm Form;
    QStringList Calls;
};

TEST_F(ProgressFormTest, RunsTheWorkOnceShownThenClosesWithOk)
{
    Form.OnExecute = [&] { Calls << (Form.isVisible() ? u"work while shown"_s : u"work while hidden"_s); };
    Form.OnAfterExecute = [&](TProgressForm *Sender) {
        EXPECT_EQ(Sender, &Form);
        Calls << u"after"_s;
    };

    EXPECT_TRUE(Form.Execute());
    EXPECT_EQ(Calls, (QStringList{u"work while shown"_s, u"after"_s}));
    EXPECT_FALSE(Form.isVisible());
    EXPECT_EQ(Form.windowTitle(), u"Postęp"_s);
}

TEST_F(ProgressFormTest, RunsOnlyTheFirstAssignedKindOfWork)
{
    struct TCase
    {
        bool Method, Proc, List;
        QString Expected;
    };
    // Each row drops the kind that won in the row before, which fixes the precedence: method, then
    // procedure, then list. The 7 shows that the list callback receives the form's own list.
    const TCase Cases[] = {
        {true, true, true, u"method"_s},
        {false, true, true, u"proc"_s},
        {false, false, true, u"list 7"_s},
    };
    for (const TCase &Case : Cases) {
        TProgressForm F;
        F.IntegerList().Add(7);
        QStringList Ran;
        if (Case.Method)
            F.OnExecute = [&] { Ran << u"method"_s; };
        if (Case.Proc)
            F.OnExecuteProc = [&](TProgressForm *) { Ran << u"proc"_s; };
        if (Case.List)
            F.OnExecuteList = [&](TProgressForm *, TIntegerList &List) { Ran << u"list %1"_s.arg(List.Items(0)); };
        EXPECT_TRUE(F.Execute());
        EXPECT_EQ(Ran, QStringList{Case.Expected});
    }
}

TEST_F(ProgressFormTest, CloseBoxDuringTheWorkDoesNotStopIt)
{
    Form.OnExecute = [&] {
        // Closing is refused while the work runs. It does not count as a cancel either, so Execute
        // still returns true.
        Form.close();
        Calls << (Form.isVisible() ? u"still shown"_s : u"hidden"_s);
        Form.StepBy(10, u"dalej"_s);
        Calls << u"finished"_s;
    };

    EXPECT_TRUE(Form.Execute(false));
    EXPECT_EQ(Calls, (QStringList{u"still shown"_s, u"finished"_s}));
    EXPECT_FALSE(Form.Cancelled());
}

TEST_F(ProgressFormTest, CancelButtonStopsTheAttachedOperation)
{
    TCountingOperation Operation;
    Form.AttachProgress(&Operation);
    Form.OnCancel = [&](TProgressForm *) { Calls << u"on cancel"_s; };
    Form.OnAfterExecute = [&](TProgressForm *) { Calls << u"after"_s; };
    Form.OnExecute = [&] {
        bool Cancel = false;
        Operation.DoInfo(u"krok 1"_s, Cancel);
        Calls << (Cancel ? u"cancel"_s : u"go on"_s);
        // The click does not interrupt the work. It calls Cancel on the operation and OnCancel at
        // once, and the next DoInfo sets the flag; the work has to look at it and stop by itself.
        QTest::mouseClick(CancelButton(Form), Qt::LeftButton);
        Operation.DoInfo(u"krok 2"_s, Cancel);
        Calls << (Cancel ? u"cancel"_s : u"go on"_s);
    };

    EXPECT_FALSE(Form.Execute(true));
    EXPECT_TRUE(Form.Cancelled());
    EXPECT_EQ(Operation.CancelCalls, 1);
    // The after callback runs for a cancelled run as well, and "krok 2" is still displayed
    // although it was reported after the click.
    EXPECT_EQ(Calls, (QStringList{u"go on"_s, u"on cancel"_s, u"cancel"_s, u"after"_s}));
    EXPECT_EQ(Form.Info(), u"krok 2"_s);
}

TEST_F(ProgressFormTest, CancelButtonIsShownOnlyWhenAsked)
{
    for (const bool ShowCancel : {true, false}) {
        // Starts as the opposite of the expected value, so the check also fails if the work never
        // runs.
        bool Visible = !ShowCancel;
        Form.OnExecute = [&] { Visible = CancelButton(Form)->isVisible(); };
        EXPECT_TRUE(Form.Execute(ShowCancel));
        EXPECT_EQ(Visible, ShowCancel);
    }
}

TEST_F(ProgressFormTest, AnErrorOfTheWorkEndsTheWindowAndReachesTheCaller)
{
    Form.OnExecute = [] { throw EArError(u"Brak pliku."_s); };
    Form.OnAfterExecute = [&](TProgressForm *) { Calls << u"after"_s; };

    try {
        Form.Execute(false);
        FAIL() << "no error";
    } catch (const EArError &E) {
        EXPECT_EQ(E.Message(), u"Brak pliku."_s);
    }
    EXPECT_FALSE(Form.isVisible());
    // Unlike a cancel, an exception skips the after callback.
    EXPECT_TRUE(Calls.isEmpty());
    // The window stays usable for the next run.
    Form.OnExecute = [] {};
    EXPECT_TRUE(Form.Execute(false));
}

TEST_F(ProgressFormTest, BarFollowsStepsAndStopsAtItsMaximum)
{
    TCountingOperation Operation;
    Form.AttachProgress(&Operation);
    QList<int> Positions;
    Form.OnExecute = [&] {
        Positions << Form.Position();
        Form.StepBy(60, u"sześćdziesiąt"_s);
        Positions << Form.Position();
        Form.StepBy(90);
        Positions << Form.Position();
        Operation.DoSetMax(300);
        Operation.DoStep();
        Positions << Form.Position();
    };

    EXPECT_TRUE(Form.Execute());
    // Starts at 0, then 60; 60 + 90 would be 150 but stops at the maximum of 100. Raising the
    // maximum to 300 keeps the position, so one more step gives 101.
    EXPECT_EQ(Positions, (QList<int>{0, 60, 100, 101}));
    EXPECT_EQ(Form.Max(), 300);
    // An empty info text keeps the line.
    EXPECT_EQ(Form.Info(), u"sześćdziesiąt"_s);
}

TEST_F(ProgressFormTest, OperationOutlivingTheWindowReportsIntoNothing)
{
    TCountingOperation Operation;
    {
        // The inner scope destroys the window while the operation is still attached. The window
        // must detach itself, or the calls below would reach a destroyed object.
        TProgressForm Short;
        Short.AttachProgress(&Operation);
    }
    bool Cancel = false;
    Operation.DoInfo(u"x"_s, Cancel);
    Operation.DoStep();
    Operation.DoSetMax(5);
    EXPECT_FALSE(Cancel);
}
