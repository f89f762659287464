#include "DemoWindow.h"

#include "db/uDBSong.h"
#include "playlists/uStatTasks.h"
#include "ui/generation/uDaySummaryForm.h"
#include "ui/playlists/uAuditPanel.h"

#include <QDateEdit>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSplitter>
#include <QToolBar>

#include <map>
#include <set>

using namespace Qt::StringLiterals;

// The main window as a music director uses it on a demo station: the keys, the questions, the
// panels beside the list and the library windows after a day was drawn.
class DayWindowUseTest : public TDemoWindowTest
{
protected:
    // Draws the day from the demo clock, drops what stayed empty and accepts it; the song ids of
    // its lines.
    QList<int> AcceptGeneratedDay()
    {
        ChooseDemoClock();
        Generate();
        EXPECT_EQ(Form->View(), TDayView::Pending) << Errors.join(u'\n').toStdString();
        DropEmptyPositions();
        QList<int> Songs;
        for (int I = 0; I < Playlist().LineCount(); ++I)
            if (Playlist().Line(I)->Song_Id >= 0)
                Songs << Playlist().Line(I)->Song_Id;
        QDir().mkpath(HomeFile(u"mix"_s));
        Answers.OnMessage(u"Play lista jest nie kompletna"_s, u"Tak"_s, true);
        Answers.OnMessage(u"Czas pozycji"_s, u"Tak"_s, true);
        Answers.On([](QDialog *D) { return D->windowTitle() == u"Opcja"_s; },
                   [](QDialog *D) { TModalAnswerer::ClickButton(D, u"Nie"_s); }, true);
        Answers.OnFileDialog(HomeFile(u"mix/dzien.mix"_s));
        Action(u"acnAccept"_s)->trigger();
        EXPECT_EQ(Form->View(), TDayView::History) << Answers.Seen.join(u'\n').toStdString();
        return Songs;
    }
    TDaySummaryForm *Summary() const { return Form->findChild<TDaySummaryForm *>(); }
    // The summary's counts once its tasks are done: clock item name and positions.
    std::map<QString, int> SummaryCounts() const
    {
        TDaySummaryForm *Panel = Summary();
        EXPECT_TRUE(QTest::qWaitFor(
            [Panel] {
                Panel->CollectResults();
                return !Panel->Pending();
            },
            20000));
        std::map<QString, int> Counts;
        for (TCountSummaryItemFrame *Line : Panel->CountLines())
            Counts[Line->lblTitle->text()] = Line->lblCount->text().toInt();
        return Counts;
    }
    std::map<QString, int> PlaylistCounts() const
    {
        std::map<QString, int> Counts;
        for (int I = 0; I < Playlist().LineCount(); ++I)
            ++Counts[Playlist().Line(I)->CategoryName];
        return Counts;
    }
};

// Ctrl+Backspace on an aired day asks first, "Nie" being the answer a stray key gets; said
// "Tak", the history file goes aside while the server keeps the plays it lists, and
// "Przywróć zatwierdzoną" puts the day back as it was.
TEST_F(DayWindowUseTest, SteppingBackFromAnAiredDayAsksAndKeepsFilesAndPlaysInStep)
{
    const QList<int> Songs = AcceptGeneratedDay();
    ASSERT_EQ(Form->View(), TDayView::History);
    ASSERT_FALSE(Songs.isEmpty());
    const QString HistoryFile = File(TDayFileKind::History);
    const QByteArray Accepted = ReadFileBytes(HistoryFile);
    const auto PlaysOnServer = [this, &Songs] {
        std::map<int, int> Plays;
        for (int Id : std::set<int>(Songs.begin(), Songs.end()))
            Plays[Id] = ServerPlays(Id);
        return Plays;
    };
    std::map<int, int> Expected;
    for (int Id : Songs)
        ++Expected[Id];
    ASSERT_EQ(PlaysOnServer(), Expected);

    const QString Question = u"Play lista na dzień %1 jest zatwierdzona."_s.arg(Today.toString(u"dd.MM.yyyy"_s));
    QString DefaultAnswer;
    Answers.On(
        [&Question](QDialog *D) {
            auto *Box = qobject_cast<QMessageBox *>(D);
            return Box && Box->text().startsWith(Question);
        },
        [&DefaultAnswer](QDialog *D) {
            QPushButton *Default = static_cast<QMessageBox *>(D)->defaultButton();
            DefaultAnswer = Default ? Default->text() : QString();
            if (Default)
                Default->click();
        });
    Activate();
    QTest::keyClick(Form.get(), Qt::Key_Backspace, Qt::ControlModifier);
    EXPECT_EQ(DefaultAnswer, u"Nie"_s);
    ASSERT_EQ(Form->View(), TDayView::History);
    EXPECT_EQ(ReadFileBytes(HistoryFile), Accepted);

    Answers.OnMessage(Question, u"Tak"_s);
    Activate();
    QTest::keyClick(Form.get(), Qt::Key_Backspace, Qt::ControlModifier);
    ASSERT_EQ(Form->View(), TDayView::Pending);
    EXPECT_TRUE(File(TDayFileKind::History).isEmpty());
    EXPECT_EQ(ReadFileBytes(TDayModel::SetAsideHistoryFileName(Day)), Accepted)
        << "the file listing the server's plays of the day is kept";
    EXPECT_EQ(PlaysOnServer(), Expected);

    QAction *Restore = Action(u"acnRestoreAccepted"_s);
    Form->UpdateActions();
    ASSERT_TRUE(Restore->isEnabled());
    Answers.OnMessage(u"Dzień %1 wróci do zatwierdzonej play listy"_s.arg(Today.toString(u"dd.MM.yyyy"_s)), u"Tak"_s);
    Restore->trigger();
    ASSERT_EQ(Form->View(), TDayView::History);
    EXPECT_EQ(ReadFileBytes(HistoryFile), Accepted);
    EXPECT_FALSE(QFileInfo::exists(TDayModel::SetAsideHistoryFileName(Day)));
    EXPECT_EQ(PlaysOnServer(), Expected);
    EXPECT_FALSE(Restore->isEnabled());
    EXPECT_TRUE(Answers.Unexpected.isEmpty()) << Answers.Unexpected.join(u'\n').toStdString();
}

// The summary and the findings describe the list on screen: an emptied list is "Pusta lista",
// a list drawn again is counted again, and an edit is checked again.
TEST_F(DayWindowUseTest, SummaryAndFindingsFollowTheList)
{
    ChooseDemoClock();
    Generate();
    ASSERT_EQ(Form->View(), TDayView::Pending);
    ASSERT_NE(Summary(), nullptr);
    EXPECT_EQ(SummaryCounts(), PlaylistCounts());
    TAuditPanel *Audit = Form->ResultForm()->AuditPanel();
    Form->ResultForm()->acnCheckRules->trigger();
    ASSERT_FALSE(Audit->isHidden());
    ASSERT_FALSE(Audit->Summary()->text().isEmpty());

    // An edit: the findings are those of the list as it is now, each naming its line's start.
    const int Deleted = SongLine(3);
    Form->ResultForm()->RevealLine(Deleted);
    Answers.OnMessage(u"Czy usunąć utwór z play listy?"_s, u"Tak"_s);
    Action(u"acnDelete"_s)->trigger();
    QCoreApplication::processEvents();
    for (int I = 0; I < Audit->List()->topLevelItemCount(); ++I) {
        const QTreeWidgetItem *Item = Audit->List()->topLevelItem(I);
        const int Line = Item->data(0, Qt::UserRole).toInt();
        EXPECT_EQ(Item->text(0), Playlist().CellText(Line, TResultModel::TColumn::Hour)) << I;
        EXPECT_EQ(Item->text(1), Playlist().Line(Line)->ArtName + u" - "_s + Playlist().Line(Line)->Title) << I;
    }
    EXPECT_EQ(SummaryCounts(), PlaylistCounts());

    // Stepped back to the clock: nothing is described any more.
    Answers.OnMessage(u"Play lista zostanie skasowana. Czy kontynuować?"_s, u"Tak"_s);
    Action(u"acnRestoreClock"_s)->trigger();
    ASSERT_EQ(Form->View(), TDayView::Future);
    EXPECT_TRUE(SummaryCounts().empty());
    EXPECT_FALSE(Summary()->lblEmptyList->isHidden());
    EXPECT_TRUE(Audit->isHidden());
    EXPECT_EQ(Audit->List()->topLevelItemCount(), 0);

    // Drawn again with another seed: the new list is counted, no old finding comes back.
    RandErrorAction = reContinue;
    Form->SetGenerationSeed(7);
    Action(u"acnGenerate"_s)->trigger();
    ASSERT_EQ(Form->View(), TDayView::Pending);
    EXPECT_EQ(SummaryCounts(), PlaylistCounts());
    EXPECT_TRUE(Audit->isHidden());
    EXPECT_TRUE(Answers.Unexpected.isEmpty()) << Answers.Unexpected.join(u'\n').toStdString();
}

// A drawn day counts in the library at once: "Ostatnio wybrany" and the year's count of its songs
// show in "Utwory" and in the picker of a replacement, before and after acceptance.
TEST_F(DayWindowUseTest, TheDaysPlaysShowInTheSongsWindowAndThePicker)
{
    ChooseDemoClock();
    Generate();
    ASSERT_EQ(Form->View(), TDayView::Pending);
    TaskProcessor->WaitIdle();
    std::map<int, TDateTime> LastOnDay;
    for (int I = 0; I < Playlist().LineCount(); ++I)
        if (const TResultSongData *Row = Playlist().Line(I); Row->Song_Id >= 0)
            LastOnDay[Row->Song_Id] = std::max(LastOnDay[Row->Song_Id], PlayMoment(Day, Row->Hour));
    ASSERT_FALSE(LastOnDay.empty());

    // Every song of the day, as the songs window shows it.
    const auto CheckSongsWindow = [this, &LastOnDay](const char *When) {
        SCOPED_TRACE(When);
        int Seen = 0;
        Answers.On([](QDialog *D) { return qobject_cast<TSongsViewForm *>(D) != nullptr; },
                   [&](QDialog *D) {
                       TSongsDataSet *Data = static_cast<TSongsViewForm *>(D)->DataSet();
                       const int LastColumn = Data->ColumnOf(TSongField::LastPlayDate);
                       const int CountColumn = Data->ColumnOf(TSongField::PlayCount);
                       for (const auto &[Id, Moment] : LastOnDay) {
                           const int Row = Data->RowOfSong(Id);
                           if (Row < 0)
                               continue;
                           ++Seen;
                           EXPECT_GE(Data->SongAt(Row)->LastPlayDate, Moment - 1e-9) << Id;
                           if (LastColumn >= 0) {
                               EXPECT_FALSE(Data->index(Row, LastColumn).data().toString().isEmpty()) << Id;
                           }
                           if (CountColumn >= 0) {
                               EXPECT_GE(Data->index(Row, CountColumn).data().toInt(), 1) << Id;
                           }
                       }
                       D->reject();
                   });
        Activate();
        QTest::keyClick(Form.get(), Qt::Key_U, Qt::ControlModifier);
        EXPECT_EQ(Seen, int(LastOnDay.size()));
    };
    CheckSongsWindow("pending");

    // The picker of a replacement, sorted by the last play: the songs of the day are not offered
    // as never played.
    const int Replaced = SongLine(5);
    Form->ResultForm()->RevealLine(Replaced);
    int OnTheDay = 0;
    Answers.On([](QDialog *D) { return qobject_cast<TSongsViewForm *>(D) != nullptr; },
               [&](QDialog *D) {
                   TSongsDataSet *Data = static_cast<TSongsViewForm *>(D)->DataSet();
                   for (int Row = 0; Row < Data->rowCount(); ++Row)
                       if (LastOnDay.count(Data->SongIdAt(Row))) {
                           ++OnTheDay;
                           EXPECT_GT(Data->SongAt(Row)->LastPlayDate, 0) << Data->SongIdAt(Row);
                       }
                   D->reject();
               });
    Action(u"acnFillSong"_s)->trigger();
    EXPECT_GT(OnTheDay, 0) << "the replaced song itself is offered";

    DropEmptyPositions();
    QDir().mkpath(HomeFile(u"mix"_s));
    Answers.OnMessage(u"Play lista jest nie kompletna"_s, u"Tak"_s, true);
    Answers.OnMessage(u"Czas pozycji"_s, u"Tak"_s, true);
    Answers.On([](QDialog *D) { return D->windowTitle() == u"Opcja"_s; },
               [](QDialog *D) { TModalAnswerer::ClickButton(D, u"Nie"_s); }, true);
    Answers.OnFileDialog(HomeFile(u"mix/dzien.mix"_s));
    Action(u"acnAccept"_s)->trigger();
    ASSERT_EQ(Form->View(), TDayView::History);
    TaskProcessor->WaitIdle();
    CheckSongsWindow("accepted");
}

// The date field has the focus only when asked for: the page has it at start, and the menu keys
// work from the date field too without editing the date.
TEST_F(DayWindowUseTest, MenuKeysWorkWhereverTheFocusIs)
{
    ASSERT_NE(Form->focusWidget(), nullptr);
    EXPECT_NE(Form->focusWidget(), static_cast<QWidget *>(Form->dtpDay));
    EXPECT_TRUE(Form->Pages()->isAncestorOf(Form->focusWidget())) << Form->focusWidget()->objectName().toStdString();

    const QString Shown = Form->dtpDay->text();
    Activate();
    Form->dtpDay->setFocus();
    ASSERT_TRUE(Form->dtpDay->hasFocus());
    bool Opened = false;
    Answers.On([](QDialog *D) { return qobject_cast<TSongsViewForm *>(D) != nullptr; },
               [&Opened](QDialog *D) {
                   Opened = true;
                   D->reject();
               });
    QTest::keyClick(Form->dtpDay, Qt::Key_U, Qt::ControlModifier);
    EXPECT_TRUE(Opened) << "Ctrl+U opens \"Utwory\"";
    EXPECT_EQ(Form->dtpDay->text(), Shown);

    // Redo answers to Ctrl+Y as well as to Ctrl+Shift+Z.
    ChooseDemoClock();
    Generate();
    ASSERT_EQ(Form->View(), TDayView::Pending);
    const int Lines = Playlist().LineCount();
    Form->ResultForm()->RevealLine(SongLine(2));
    Answers.OnMessage(u"Czy usunąć utwór z play listy?"_s, u"Tak"_s);
    Action(u"acnDelete"_s)->trigger();
    ASSERT_EQ(Playlist().LineCount(), Lines - 1);
    Activate();
    Form->ResultForm()->View()->setFocus();
    QTest::keyClick(Form.get(), Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(Playlist().LineCount(), Lines);
    QTest::keyClick(Form.get(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(Playlist().LineCount(), Lines - 1);
}

// The list keeps the room: the summary at its right, the whole toolbar on screen at 1280 pixels.
TEST_F(DayWindowUseTest, TheListHasTheRoomAndTheToolbarFitsAt1280Pixels)
{
    Form->resize(1280, 800);
    ChooseDemoClock();
    Generate();
    ASSERT_EQ(Form->View(), TDayView::Pending);
    QCoreApplication::processEvents();
    QTreeView *List = Form->ResultForm()->View();
    const int ListRight = List->mapTo(Form.get(), QPoint(List->width(), 0)).x();
    EXPECT_GE(Summary()->mapTo(Form.get(), QPoint(0, 0)).x(), ListRight) << "the summary is at the right";
    EXPECT_GE(List->viewport()->height() / 24, 20);
    Form->ResultForm()->acnCheckRules->trigger();
    QCoreApplication::processEvents();
    EXPECT_GE(List->viewport()->height() / 24, 12) << "with the findings open";

    auto *Bar = Form->findChild<QToolBar *>(u"tbActions"_s);
    ASSERT_NE(Bar, nullptr);
    for (const QString &Name :
         {u"acnAccept"_s, u"acnAddSong"_s, u"acnSwap"_s, u"acnStatistics"_s, u"acnSaveToFile"_s, u"acnPrint"_s}) {
        QWidget *Button = Bar->widgetForAction(Action(Name));
        EXPECT_TRUE(Button && Button->isVisible()) << Name.toStdString();
    }
}

// "Generuj" on a clock without positions writes nothing and says why.
TEST_F(DayWindowUseTest, AnEmptyClockIsNotDrawn)
{
    for (int I = 0; I < Form->lbClocks->count(); ++I)
        if (Form->lbClocks->item(I)->data(Qt::UserRole).toString().isEmpty())
            Form->lbClocks->setCurrentRow(I);
    ASSERT_TRUE(Form->lbClocks->currentItem()->data(Qt::UserRole).toString().isEmpty());
    QTest::keyClick(Form->lbClocks, Qt::Key_Return);
    ASSERT_EQ(Form->View(), TDayView::Future);
    Answers.OnMessage(u"Zegar dnia jest pusty"_s, u"OK"_s);
    Action(u"acnGenerate"_s)->trigger();
    EXPECT_EQ(Form->View(), TDayView::Future);
    EXPECT_TRUE(File(TDayFileKind::Current).isEmpty());
    EXPECT_TRUE(Answers.Seen.join(u'\n').contains(u"Zegar dnia jest pusty"_s))
        << Answers.Seen.join(u'\n').toStdString();
    EXPECT_TRUE(Answers.Unexpected.isEmpty()) << Answers.Unexpected.join(u'\n').toStdString();
}

// Escape leaves the modal clock editor as it leaves a dialog.
TEST_F(DayWindowUseTest, EscapeClosesTheModalClockEditor)
{
    bool Escaped = false;
    QTimer Look;
    Look.setInterval(20);
    int Tries = 0;
    QObject::connect(&Look, &QTimer::timeout, [&] {
        for (QWidget *Top : QApplication::topLevelWidgets()) {
            auto *Editor = qobject_cast<TTimerForm *>(Top);
            if (!Editor || !Editor->isVisible() || Editor->windowModality() == Qt::NonModal)
                continue;
            if (!Escaped) {
                Escaped = true;
                QTest::keyClick(Editor->focusWidget() ? Editor->focusWidget() : Editor, Qt::Key_Escape);
            } else if (++Tries > 100) {
                Editor->close(); // the test fails below instead of hanging
            }
        }
    });
    Look.start();
    Action(u"acnNewClock"_s)->trigger();
    Look.stop();
    EXPECT_TRUE(Escaped);
    EXPECT_LE(Tries, 100) << "Escape did not close the editor";
}
