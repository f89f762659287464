#include "ModalAnswerer.h"
#include "TestEnv.h"

#include "clocks/uClockModel.h"
#include "core/uAppConfig.h"
#include "core/uArUtils.h"
#include "core/uFileUtils.h"
#include "core/uMsgLog.h"
#include "db/uDBSongsModule.h"
#include "playlists/uDayModel.h"
#include "startup/uModules.h"
#include "ui/clocks/uTimerForm.h"
#include "ui/core/uPrintList.h"
#include "ui/db/uSongsViewForm.h"
#include "ui/playlists/uDayHistoryForm.h"
#include "ui/playlists/uResultForm.h"
#include "ui/playlists/uSongPicker.h"
#include "ui/uMainForm.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QTableView>
#include <QPrinter>
#include <QProcess>
#include <QSettings>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>
#include <QUndoStack>

using namespace Qt::StringLiterals;

// The real window on a demo station made by the command line, with its own database server on
// a free port: what a music editor does with one day, checked on the files and on the server.
class DayPathTest : public TTestEnv
{
protected:
    void SetUp() override
    {
        TTestEnv::SetUp();
        if (!QFileInfo::exists(BuiltExecutableDir() + u"/RotaplannerDB"_s))
            GTEST_SKIP() << "RotaplannerDB not built";
        ASSERT_TRUE(FChildConfig.isValid());
        const quint16 Port = FreeTcpPort();
        QSettings ServerKey(FChildConfig.filePath(u"Rotaplanner3DBServer.conf"_s), QSettings::IniFormat);
        ServerKey.setValue(u"Port"_s, Port);
        ServerKey.sync();
        QSettings(QSettings::NativeFormat, QSettings::UserScope, u"Rotaplanner3DBServer"_s).setValue(u"Port"_s, Port);
        QString Out;
        QString Err;
        ASSERT_EQ(RunBuiltProgram(u"rotaplanner-cli"_s, {u"demo"_s, u"--songs"_s, u"1500"_s, u"--home"_s, Home()},
                                  FChildConfig.path(), Out, Err),
                  0)
            << Err.toStdString();
        // The progress windows (start-up, generation) are no questions: they close by themselves.
        Answers.On([](QDialog *D) { return D->windowTitle() == u"Postęp"_s; }, [](QDialog *) {}, true);
        Today = QDate::currentDate();
        Day = EncodeDate(Today);
        Form = std::make_unique<TMainForm>(DefaultModuleSequence());
        Form->SetErrorDialog([this](const QString &Text) { Errors << Text; });
        Form->show();
        Form->FormActivate();
        ASSERT_TRUE(Form->Initialized()) << Errors.join(u'\n').toStdString();
        // The demo plans its week; the day path starts from a day without a clock.
        if (Form->View() == TDayView::Future) {
            Answers.OnMessage(u"Zegar zostanie wyczyszczony. Czy kontynuować?"_s, u"Tak"_s);
            Action(u"acnRestoreClock"_s)->trigger();
        }
    }
    void TearDown() override
    {
        if (Form)
            Form->close();
        Form.reset();
        FlushLog();
        TTestEnv::TearDown();
    }

    QAction *Action(const QString &Name) const { return Form->findChild<QAction *>(Name); }
    TResultModel &Playlist() const { return Form->Day().Playlist(); }
    QString File(TDayFileKind Kind) const { return ExistingDayFileName(Kind, Day); }
    int ServerPlays(int SongId) const
    {
        SongsModule->WaitForQueue();
        return SongsModule->CountPlays(SongId, false, Day, Day + 0.99999, false);
    }
    QStringList Titles() const
    {
        QStringList Result;
        for (int I = 0; I < Playlist().LineCount(); ++I)
            Result << Playlist().Line(I)->Title;
        return Result;
    }
    // The first line holding a song, from Start on.
    int SongLine(int Start = 0) const
    {
        for (int I = Start; I < Playlist().LineCount(); ++I)
            if (Playlist().Line(I)->Song_Id >= 0)
                return I;
        return -1;
    }
    void ChooseDemoClock()
    {
        Form->lbClocks->setFocus();
        for (int I = 0; I < Form->lbClocks->count(); ++I)
            if (Form->lbClocks->item(I)->data(Qt::UserRole).toString().endsWith(u".ctm"_s))
                Form->lbClocks->setCurrentRow(I);
        ASSERT_TRUE(Form->lbClocks->currentItem()->data(Qt::UserRole).toString().endsWith(u".ctm"_s));
        QTest::keyClick(Form->lbClocks, Qt::Key_Return);
    }
    void Generate()
    {
        // Positions the rules leave without a song stay empty instead of asking.
        RandErrorAction = reContinue;
        // The same day every run, so the lines the edits below pick are the same too.
        Form->SetGenerationSeed(20261215);
        Action(u"acnGenerate"_s)->trigger();
        ASSERT_FALSE(Form->Generating());
    }
    // Keys reach the window's shortcuts only while it is the active window; a closed modal
    // dialog does not give that back on every platform.
    void Activate()
    {
        Form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    }
    // Deletes the positions the generation left empty, so the day can be accepted.
    void DropEmptyPositions()
    {
        for (int I = Playlist().LineCount() - 1; I >= 0; --I)
            if (Playlist().Line(I)->Empty) {
                Form->ResultForm()->RevealLine(I);
                Answers.OnMessage(u"Czy usunąć utwór z play listy?"_s, u"Tak"_s);
                Action(u"acnDelete"_s)->trigger();
            }
    }

    QTemporaryDir FChildConfig;
    TModalAnswerer Answers;
    QDate Today;
    TDateTime Day = 0;
    std::unique_ptr<TMainForm> Form;
    QStringList Errors;
};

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

    // Back to pending: the history file goes, the plays stay on the server.
    Activate();
    QTest::keyClick(Form.get(), Qt::Key_Backspace, Qt::ControlModifier);
    ASSERT_EQ(Form->View(), TDayView::Pending);
    EXPECT_TRUE(File(TDayFileKind::History).isEmpty());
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
