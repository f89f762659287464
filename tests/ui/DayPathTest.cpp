#include "DemoWindow.h"

using namespace Qt::StringLiterals;

class DayPathTest : public TDemoWindowTest
{};

TEST_F(DayPathTest, OneDayFromClockToHistoryAndBackToEmpty)
{
    ASSERT_EQ(Form->View(), TDayView::Empty);
    ASSERT_GT(Form->lbClocks->count(), 0);

    ChooseDemoClock();
    ASSERT_EQ(Form->View(), TDayView::Future);
    EXPECT_EQ(Form->Pages()->currentWidget()->objectName(), u"tsFuture"_s);

    Generate();
    ASSERT_EQ(Form->View(), TDayView::Pending) << Errors.join(u'\n').toStdString();
    ASSERT_FALSE(File(TDayFileKind::Current).isEmpty());
    ASSERT_GT(Playlist().LineCount(), 10);
    EXPECT_TRUE(Form->ResultForm()->UndoStack()->count() == 0);

    // Delete: one line less, and undo brings it back where it was.
    const QStringList Generated = Titles();
    const int First = SongLine(2);
    Form->ResultForm()->RevealLine(First);
    Answers.OnMessage(u"Czy usunąć utwór z play listy?"_s, u"Tak"_s);
    Activate();
    QTest::keyClick(Form.get(), Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(Playlist().LineCount(), Generated.size() - 1);
    Action(u"acnUndo"_s)->trigger();
    EXPECT_EQ(Titles(), Generated);
    Action(u"acnRedo"_s)->trigger();
    EXPECT_EQ(Playlist().LineCount(), Generated.size() - 1);

    // Move down: the two lines change places.
    const int Moved = SongLine(4);
    const QString MovedTitle = Playlist().Line(Moved)->Title;
    const QString NextTitle = Playlist().Line(Moved + 1)->Title;
    Form->ResultForm()->RevealLine(Moved);
    Action(u"acnMoveDown"_s)->trigger();
    EXPECT_EQ(Playlist().Line(Moved)->Title, NextTitle);
    EXPECT_EQ(Playlist().Line(Moved + 1)->Title, MovedTitle);

    // Replace through the picker: the song changes, undo and redo follow.
    const int Replaced = SongLine(8);
    const int OldSong = Playlist().Line(Replaced)->Song_Id;
    Form->ResultForm()->RevealLine(Replaced);
    int Offered = 0;
    // The picker is the songs view, restricted to what the position may take.
    Answers.On([](QDialog *D) { return qobject_cast<TSongsViewForm *>(D) != nullptr; },
               [&Offered, OldSong](QDialog *D) {
                   auto *View = static_cast<TSongsViewForm *>(D);
                   Offered = View->DataSet()->rowCount();
                   for (int Row = 0; Row < Offered; ++Row)
                       if (View->DataSet()->SongIdAt(Row) != OldSong) {
                           View->grdSongs->selectRow(Row);
                           break;
                       }
                   D->accept();
               });
    EXPECT_EQ(Action(u"acnFillSong"_s)->text(), u"Wymień utwór"_s);
    Action(u"acnFillSong"_s)->trigger();
    EXPECT_GT(Offered, 1);
    const int NewSong = Playlist().Line(Replaced)->Song_Id;
    EXPECT_NE(NewSong, OldSong);
    EXPECT_EQ(Form->ResultForm()->UndoStack()->count(), 3);
    Action(u"acnUndo"_s)->trigger();
    EXPECT_EQ(Playlist().Line(Replaced)->Song_Id, OldSong);
    Action(u"acnRedo"_s)->trigger();
    EXPECT_EQ(Playlist().Line(Replaced)->Song_Id, NewSong);

    // Accept, with the MIX file written on the way.
    DropEmptyPositions();
    const QStringList Accepted = Titles();
    QList<int> AcceptedSongs;
    for (int I = 0; I < Playlist().LineCount(); ++I)
        AcceptedSongs << Playlist().Line(I)->Song_Id;
    // The dialog offers the day's own name in the MIX folder; the test takes that offer.
    const QString MixFile = HomeFile(u"mix/"_s + Today.toString(u"yyyyMMdd"_s) + u".mix"_s);
    QDir().mkpath(HomeFile(u"mix"_s));
    Answers.OnMessage(u"Play lista jest nie kompletna"_s, u"Tak"_s, true);
    Answers.OnMessage(u"Czas pozycji"_s, u"Tak"_s, true);
    Answers.On([](QDialog *D) { return D->windowTitle() == u"Opcja"_s; },
               [](QDialog *D) { TModalAnswerer::ClickButton(D, u"Nie"_s); }, true);
    Answers.OnFileDialog(MixFile);
    Action(u"acnAccept"_s)->trigger();
    ASSERT_EQ(Form->View(), TDayView::History) << Answers.Seen.join(u'\n').toStdString();
    EXPECT_FALSE(File(TDayFileKind::History).isEmpty());
    EXPECT_TRUE(File(TDayFileKind::Current).isEmpty());
    EXPECT_TRUE(File(TDayFileKind::Plan).isEmpty());
    EXPECT_TRUE(ReadFileBytes(MixFile).startsWith("Wersja 2.0\r\n"))
        << ReadFileBytes(MixFile).left(40).toStdString() << Answers.Seen.join(u'\n').toStdString();
    EXPECT_EQ(ServerPlays(NewSong), AcceptedSongs.count(NewSong));
    EXPECT_EQ(ServerPlays(OldSong), AcceptedSongs.count(OldSong));
    EXPECT_EQ(Form->HistoryForm()->List()->topLevelItemCount(), Accepted.size());

    // Back to pending after a question: the history file goes aside, the plays stay on the server.
    Activate();
    Answers.OnMessage(u"Play lista na dzień %1 jest zatwierdzona."_s.arg(Today.toString(u"dd.MM.yyyy"_s)), u"Tak"_s);
    QTest::keyClick(Form.get(), Qt::Key_Backspace, Qt::ControlModifier);
    ASSERT_EQ(Form->View(), TDayView::Pending);
    EXPECT_TRUE(File(TDayFileKind::History).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(TDayModel::SetAsideHistoryFileName(Day)));
    EXPECT_EQ(ServerPlays(NewSong), AcceptedSongs.count(NewSong));

    // Back to the clock, then the clock goes too.
    Answers.OnMessage(u"Play lista zostanie skasowana. Czy kontynuować?"_s, u"Tak"_s);
    Action(u"acnRestoreClock"_s)->trigger();
    ASSERT_EQ(Form->View(), TDayView::Future);
    EXPECT_EQ(Action(u"acnRestoreClock"_s)->text(), u"Wyczyść"_s);
    Answers.OnMessage(u"Zegar zostanie wyczyszczony. Czy kontynuować?"_s, u"Tak"_s);
    Action(u"acnRestoreClock"_s)->trigger();
    ASSERT_EQ(Form->View(), TDayView::Empty);
    EXPECT_TRUE(File(TDayFileKind::Plan).isEmpty());
    EXPECT_TRUE(Answers.Unexpected.isEmpty()) << Answers.Unexpected.join(u'\n').toStdString();
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join(u'\n').toStdString();
}

// The clock editor on the future page edits the day's clock in place: the day generated right
// after an edit follows the edited clock, and the day's plan file holds the edit.
TEST_F(DayPathTest, GeneratesTheDayFromTheClockAsEditedOnTheFuturePage)
{
    ChooseDemoClock();
    ASSERT_EQ(Form->View(), TDayView::Future);
    auto *Editor = qobject_cast<TTimerForm *>(Form->ClockPage()->Widget());
    ASSERT_NE(Editor, nullptr) << "the future page hosts the clock editor";
    const TClockModel &Clock = Form->Day().Clock();
    const auto Names = [&Clock](int Count) {
        QStringList Result;
        for (int I = 0; I < Count && I < Clock.Count(); ++I)
            Result << Clock.Positions().at(size_t(I))->ItemName();
        return Result;
    };
    const QStringList Before = Names(4);
    const int Positions = Clock.Count();

    // The position after the news at midnight goes, through the main window's "&Usuń".
    Editor->tvClock->setFocus();
    Editor->tvClock->setCurrentIndex(Editor->tvClock->model()->index(1, 0));
    Answers.OnMessage(u"Czy usunąć pozycję z zegara?"_s, u"Tak"_s);
    Action(u"acnDelete"_s)->trigger();
    ASSERT_EQ(Clock.Count(), Positions - 1) << Answers.Seen.join(u'\n').toStdString();
    const QStringList After = Names(4);
    ASSERT_NE(After, Before);

    Generate();
    ASSERT_EQ(Form->View(), TDayView::Pending) << Errors.join(u'\n').toStdString();
    QStringList Drawn;
    for (int I = 0; I < After.size(); ++I)
        Drawn << Playlist().Line(I)->CategoryName;
    EXPECT_EQ(Drawn, After);
    TClockModel Saved;
    ASSERT_TRUE(Saved.LoadClock(File(TDayFileKind::Plan)));
    EXPECT_EQ(Saved.Count(), Positions - 1);
    EXPECT_TRUE(Answers.Unexpected.isEmpty()) << Answers.Unexpected.join(u'\n').toStdString();
}
