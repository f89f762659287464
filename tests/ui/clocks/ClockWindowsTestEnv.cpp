/*
 * Gives the clock window tests a loaded set of definitions and broadcasts, and helpers that act on
 * the windows as a user would. A modal dialog blocks its caller, so the answer is queued
 * beforehand and runs inside the dialog's event loop. Drags are sent as events straight to the
 * clock's viewport. A failed ASSERT in a helper ends only that helper, not the test that called
 * it.
 */
#include "ClockWindowsTestEnv.h"

#include "clocks/uBroadcastList.h"
#include "clocks/uClockObjList.h"
#include "clocks/uClockTreeModel.h"
#include "core/uArUtils.h"
#include "ui/clocks/uClockViewDelegate.h"
#include "ui/clocks/uTimerForm.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QListView>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <map>
#include <vector>

#include "tests/clocks/FakeCharOptions.h"

using namespace Qt::StringLiterals;

void TClockWindowsTest::SetUp()
{
    TTestEnv::SetUp();
    SetCharOptionLists(std::make_shared<TFakeCharOptions>());
    // The fixtures have to be in the home folder before the two Init calls.
    for (const QString &Name : {u"kategorie.xml"_s, u"audycje.xml"_s})
        WriteFileBytes(HomeFile(Name), ReadFileBytes(TestDataPath(u"clocks/"_s + Name)));
    InitClockObjects();
    InitBroadcasts();
    Prompts = std::make_shared<TRecordingPrompts>();
    SetClockPrompts(Prompts);
}

void TClockWindowsTest::TearDown()
{
    SetClockPrompts(nullptr);
    // Reverse order of SetUp: the broadcasts go before the definitions.
    BroadcastList.reset();
    ClockObjList.reset();
    SetCharOptionLists(nullptr);
    TTestEnv::TearDown();
}

// Answer has to close the dialog, or the call that opened it does not return.
void TClockWindowsTest::WhenModal(std::function<void(QWidget *Modal)> Answer)
{
    QTimer::singleShot(0, [Answer] {
        QWidget *Modal = QApplication::activeModalWidget();
        ASSERT_NE(Modal, nullptr);
        Answer(Modal);
    });
}

void TClockWindowsTest::DragToClock(TTimerForm &Form, const QString &Name, QPoint Pos)
{
    QAbstractItemModel *Choices = Form.lvItems->model();
    const QModelIndexList Found = Choices->match(Choices->index(0, 0), Qt::DisplayRole, Name, 1, Qt::MatchExactly);
    ASSERT_EQ(Found.size(), 1) << Name.toStdString();
    // mimeData() hands over ownership and the three events only borrow the pointer, so Data has to
    // outlive them.
    std::unique_ptr<QMimeData> Data(Choices->mimeData(Found));
    QWidget *Target = Form.tvClock->viewport();
    QDragEnterEvent Enter(Pos, Qt::CopyAction, Data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Target, &Enter);
    QDragMoveEvent Move(Pos, Qt::CopyAction, Data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Target, &Move);
    QDropEvent Drop(Pos, Qt::CopyAction, Data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Target, &Drop);
}

QPoint TClockWindowsTest::RowPoint(TTimerForm &Form, int Row, bool Above)
{
    const QRect Rect = Form.tvClock->visualRect(Form.tvClock->model()->index(Row, 1));
    // One pixel below the top edge counts as above the row, the centre as on it.
    return Above ? QPoint(Rect.center().x(), Rect.top() + 1) : Rect.center();
}

QPoint TClockWindowsTest::EmptyPoint(TTimerForm &Form)
{
    // Five pixels above the bottom, which is free only while the rows do not fill the view.
    return QPoint(40, Form.tvClock->viewport()->height() - 5);
}

void TClockWindowsTest::EditCellWithDialog(TTimerForm &Form, int Row, TClockColumn Column,
                                           std::function<void(QWidget *)> Answer)
{
    const QModelIndex Index = Form.tvClock->model()->index(Row, ClockColumnNumber(Column));
    Form.tvClock->setCurrentIndex(Index);
    Form.tvClock->edit(Index);
    auto *Editor = Form.tvClock->viewport()->findChild<TCellDialogEdit *>();
    ASSERT_NE(Editor, nullptr);
    QTest::mouseClick(Editor, Qt::LeftButton);
    // The dialog opens from the event loop, once the click is over.
    WhenModal(std::move(Answer));
    // Opens the dialog, whose nested loop runs the answer, and returns once the dialog is closed.
    QApplication::processEvents();
}
