/*
 * Takes the day page through its life: a day without files is empty, a plan makes it future, a
 * current playlist makes it pending, and acceptance turns it into history. The tests go forwards
 * by accepting and backwards by stepping back or restoring, and compare the page, the files, the
 * recorded plays and the questions asked. Answers are queued in the fake dialogs before a step;
 * once the queue is empty, a question counts as answered yes. Changes to the last-play cache show
 * up as entries in Tasks, apart from the history the server keeps.
 */
#include "DayTestEnv.h"

#include "clocks/uTimerPackeges.h"

#include <QDir>

using namespace Qt::Literals::StringLiterals;

namespace {
// The tests compare whole messages, so these texts must match the program's letter for letter, odd
// spelling included.
const QString Incomplete = u"Play lista jest nie kompletna (nie obejmuje całego dnia).\r\nPo akceptacji, zmiany nie "
                           u"będą możliwe.\r\nCzy pomimo to chcesz ją zaakceptować?"_s;
const QString PreviousFirst = u"Najpierw należy zaakceptować play liste na dzień poprzedni."_s;
const QString DropPlaylist = u"Play lista zostanie skasowana. Czy kontynuować?"_s;
const QString ClearClock = u"Zegar zostanie wyczyszczony. Czy kontynuować?"_s;
} // namespace

using DayModel = TDayTestEnv;

TEST_F(DayModel, TheDayFilesDecideThePage)
{
    struct TCase
    {
        bool History, Current, Plan;
        TDayView Expected;
    };
    // History outranks the current playlist, and that outranks the plan: a day with all three
    // files shows as history.
    const TCase Cases[] = {
        {false, false, false, TDayView::Empty},  {false, false, true, TDayView::Future},
        {false, true, true, TDayView::Pending},  {true, true, true, TDayView::History},
        {true, false, false, TDayView::History},
    };
    int DayOfMarch = 10;
    for (const TCase &Case : Cases) {
        // Each case gets a day of its own, so files from one case cannot decide the page of the
        // next.
        const TDateTime D = Day(DayOfMarch++);
        if (Case.History)
            WriteHistory(D);
        if (Case.Current)
            WriteFullDay(D);
        if (Case.Plan)
            WritePlan(D, u"Poranek"_s);
        EXPECT_EQ(TDayModel::DayState(D), Case.Expected) << DayOfMarch;
        // D + 0.75 is 18:00 on the same day. The model must cut it back to the date, or its file
        // names and comparisons would not fit.
        EXPECT_EQ(Model->ShowDay(D + 0.75, false), Case.Expected);
        EXPECT_EQ(Model->View(), Case.Expected);
        EXPECT_EQ(Model->Day(), D) << "the time of day is dropped";
        // A full day has 4 rows. They are loaded for the pending page only, so the case with all
        // three files expects 0.
        EXPECT_EQ(Model->Playlist().LineCount(), Case.Expected == TDayView::Pending ? 4 : 0);
        if (Case.Expected == TDayView::Future) {
            EXPECT_EQ(Model->Clock().Name(), u"Poranek"_s);
        }
        EXPECT_EQ(Model->HistoryLoaded(), Case.Expected == TDayView::History);
    }
}

TEST_F(DayModel, AnUnreadableHistoryIsShownAsMissing)
{
    // The file exists, which is enough to choose the history page, but its content cannot be read
    // as a history.
    WriteFileBytes(DayFileName(TDayFileKind::History, Day(5)), "nic");
    EXPECT_EQ(Model->ShowDay(Day(5)), TDayView::History);
    EXPECT_FALSE(Model->HistoryLoaded());
    EXPECT_EQ(Model->MissingHistoryText(), u"Brak play listy na dzień 05.03.2021."_s);
}

TEST_F(DayModel, ADamagedPlaylistOrPlanIsReportedAndKept)
{
    // Three bytes of mark and ten of text make the 13. The text alone would not do, as the mark is
    // what this case is about.
    const QByteArray Damaged("\xef\xbb\xbf<PalyList>", 13); // a byte-order mark: not the program's text
    for (const TDayFileKind Kind : {TDayFileKind::Current, TDayFileKind::Plan}) {
        SCOPED_TRACE(int(Kind));
        const QString File = DayFileName(Kind, Day(4));
        WriteFileBytes(File, Damaged);
        // Clears the messages of the previous round, so that exactly one report per damaged file
        // can be expected.
        DayDialogs->Messages.clear();
        EXPECT_EQ(Model->ShowDay(Day(4)), Kind == TDayFileKind::Current ? TDayView::Pending : TDayView::Future);
        EXPECT_TRUE(Model->ReadError().contains(QDir::toNativeSeparators(File))) << Model->ReadError().toStdString();
        EXPECT_EQ(DayDialogs->Messages, QStringList{Model->ReadError()});
        ASSERT_TRUE(Model->LeaveDay());
        EXPECT_EQ(ReadFileBytes(File), Damaged) << "leaving the page wrote over the damaged file";
        // The current file has to go before the second round, because it would outrank the plan
        // and the day would show as pending again.
        QFile::remove(File);
    }
    // Reading a sound file afterwards must clear the error left by the damaged one.
    WriteFullDay(Day(4));
    Model->ShowDay(Day(4));
    EXPECT_TRUE(Model->ReadError().isEmpty());
}

// An acceptance stopped after the playlist was put aside (a crash, a lost server) is finished
// when the day is next shown, in the window as on the command line, with every play once.
TEST_F(DayModel, ShowingADayFinishesItsStoppedAcceptance)
{
    WriteFullDay(Day(1));
    WritePlan(Day(1), u"Poranek"_s);
    // A copy of the playlist under the accepting name is the marker of an acceptance that began
    // but did not finish.
    WriteFileBytes(AcceptingFileName(Day(1)), ReadFileBytes(DayFileName(TDayFileKind::Current, Day(1))));
    // The server took the first play before the stop.
    ASSERT_TRUE(
        Library->AddDayPlays(QJsonArray{QJsonObject{{u"id"_s, 1}, {u"date"_s, MinuteOf(Day(1), 0)}}}, {}).isEmpty());

    // While the server refuses, the day stays pending with its marker, and the user is told.
    Library->FailWith = u"Brak połączenia z serwerem."_s;
    EXPECT_EQ(Model->ShowDay(Day(1)), TDayView::Pending);
    EXPECT_TRUE(DayDialogs->Messages.contains(u"Brak połączenia z serwerem."_s))
        << DayDialogs->Messages.join(u'|').toStdString();
    EXPECT_TRUE(QFileInfo::exists(AcceptingFileName(Day(1))));

    Library->FailWith.clear();
    // With the server answering again, merely showing the day completes the acceptance and clears
    // the playlist, the plan and the marker.
    EXPECT_EQ(Model->ShowDay(Day(1)), TDayView::History);
    EXPECT_TRUE(Model->HistoryLoaded());
    EXPECT_FALSE(Exists(TDayFileKind::Current, Day(1)));
    EXPECT_FALSE(Exists(TDayFileKind::Plan, Day(1)));
    EXPECT_FALSE(QFileInfo::exists(AcceptingFileName(Day(1))));
    // Song 1 was already on the server before the retry. Had it been sent as a new play, the
    // sorted list would read 1, 1, 2, 3, 4.
    QList<int> Songs;
    for (const auto &[Id, When] : History->Plays(false))
        Songs.append(Id);
    std::sort(Songs.begin(), Songs.end());
    EXPECT_EQ(Songs, (QList<int>{1, 2, 3, 4})) << "every play once";
}

TEST_F(DayModel, EditsOfTheShownDaySurviveMovingToAnotherDay)
{
    WriteFullDay(Day(2));
    WriteFullDay(Day(3));
    Model->ShowDay(Day(2));
    Model->Playlist().FocusLine(3);
    ASSERT_TRUE(Model->Playlist().DeleteRow());
    Model->ShowDay(Day(3), false); // the calendar's unforced move between two pending days

    // These 4 rows are those of day 3. The shortened day 2 had to be saved before they replaced
    // it, as its 3 rows show when it is read back.
    EXPECT_EQ(Model->Playlist().LineCount(), 4);
    Model->ShowDay(Day(2));
    EXPECT_EQ(Model->Playlist().LineCount(), 3);
}

// Unforced, the day and page already shown stay as they are: the edits stay unsaved and a
// damaged file is not read (and reported) again. Forced, the page is saved and read anew.
TEST_F(DayModel, OnlyAForcedShowOfTheShownDayReadsItAgain)
{
    WriteFullDay(Day(2));
    Model->ShowDay(Day(2));
    Model->Playlist().FocusLine(3);
    ASSERT_TRUE(Model->Playlist().DeleteRow());
    // This is the file from before the deletion, so it tells whether a later step has saved the
    // page.
    const QByteArray Saved = ReadFileBytes(DayFileName(TDayFileKind::Current, Day(2)));
    // Noon of the shown day still counts as the same day, so the unforced call does nothing.
    EXPECT_EQ(Model->ShowDay(Day(2) + 0.5, false), TDayView::Pending);
    EXPECT_EQ(Model->Playlist().LineCount(), 3);
    EXPECT_EQ(ReadFileBytes(DayFileName(TDayFileKind::Current, Day(2))), Saved) << "nothing saved";
    EXPECT_EQ(Model->ShowDay(Day(2), true), TDayView::Pending);
    // Had the forced call read the file before saving, the deleted row would be back and the count
    // would be 4.
    EXPECT_EQ(Model->Playlist().LineCount(), 3);
    EXPECT_NE(ReadFileBytes(DayFileName(TDayFileKind::Current, Day(2))), Saved) << "saved before reading";

    const QString File = DayFileName(TDayFileKind::Plan, Day(4));
    WriteFileBytes(File, QByteArray("\xef\xbb\xbf<PalyList>", 13));
    DayDialogs->Messages.clear();
    Model->ShowDay(Day(4), false);
    EXPECT_EQ(DayDialogs->Messages.size(), 1) << "another day is always shown";
    Model->ShowDay(Day(4), false);
    EXPECT_EQ(DayDialogs->Messages.size(), 1);
    Model->ShowDay(Day(4), true);
    // The count goes 1, 1, 2: one report on first showing the day, none for the unforced repeat,
    // one more for the forced one.
    EXPECT_EQ(DayDialogs->Messages.size(), 2);
}

TEST_F(DayModel, AcceptingAPendingDayRecordsItsPlaysAndDropsItsWorkingFiles)
{
    WriteFullDay(Day(1));
    WritePlan(Day(1), u"Poranek"_s);
    // A List file dated the day before the accepted one; acceptance is expected to remove it along
    // with the working files.
    WriteFileBytes(AppFilePath(u"List/20210228.dat"_s), "x");
    Model->ShowDay(Day(1));

    ASSERT_TRUE(Model->Accept());
    EXPECT_TRUE(DayDialogs->Questions.isEmpty()) << "a complete day on the start day asks nothing";
    ASSERT_EQ(DayDialogs->MixExports.size(), 1);
    // The export is offered once, with the day and its number of rows.
    EXPECT_EQ(DayDialogs->MixExports.first(), std::pair(Day(1), 4));
    EXPECT_EQ(Model->View(), TDayView::History);
    EXPECT_TRUE(Model->HistoryLoaded());
    EXPECT_EQ(Model->HistoryView().Lines().size(), 4);
    EXPECT_TRUE(Exists(TDayFileKind::History, Day(1)));
    EXPECT_FALSE(Exists(TDayFileKind::Current, Day(1)));
    EXPECT_FALSE(Exists(TDayFileKind::Plan, Day(1)));
    EXPECT_FALSE(QFileInfo::exists(AppFilePath(u"List/20210228.dat"_s)));

    const QList<std::pair<int, TDateTime>> Songs = History->Plays(false);
    // Plays are recorded by the minute of their start: the second row starts after six hours, so
    // it is held as 06:00 of the day.
    const QList<std::pair<int, TDateTime>> ExpectedSongs = {{1, MinuteOf(Day(1), 0)},
                                                            {2, MinuteOf(Day(1), SixHours)},
                                                            {3, MinuteOf(Day(1), 2 * SixHours)},
                                                            {4, MinuteOf(Day(1), 3 * SixHours)}};
    EXPECT_EQ(Songs, ExpectedSongs);
    EXPECT_EQ(History->Plays(true).size(), 4);
    // Artists get plays of their own beside the songs; the first row's song 1 belongs to artist
    // 101.
    EXPECT_EQ(History->Plays(true).first().first, 101);
}

TEST_F(DayModel, AcceptingRefusalsChangeNothing)
{
    struct TCase
    {
        const char *Name;
        int DayOfMarch;
        bool Complete;
        std::deque<bool> Answers;
        bool MixWorks;
        QString Question;
        QString Message;
        bool MixOffered;
    };
    // Day 1 is the start day and needs no accepted day before it, so its cases get as far as the
    // question or the export. Day 3 is refused for want of an accepted day 2, before anything is
    // asked.
    const TCase Cases[] = {
        {"incomplete, declined", 1, false, {false}, true, Incomplete, {}, false},
        {"previous day never accepted", 3, true, {}, true, {}, PreviousFirst, false},
        {"MIX export failed", 1, true, {}, false, {}, {}, true},
    };
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const TDateTime D = Day(Case.DayOfMarch);
        if (Case.Complete)
            WriteFullDay(D);
        else
            WriteCurrent(D, {{1, 0}});
        const QByteArray Before = ReadFileBytes(DayFileName(TDayFileKind::Current, D));
        *DayDialogs = TFakeDayDialogs();
        // Set after the line above has replaced the dialogs with fresh ones, which would otherwise
        // wipe the answers.
        DayDialogs->Answers = Case.Answers;
        DayDialogs->MixWorks = Case.MixWorks;
        Model->ShowDay(D);

        EXPECT_FALSE(Model->Accept());
        EXPECT_EQ(DayDialogs->Questions, Case.Question.isEmpty() ? QStringList() : QStringList{Case.Question});
        EXPECT_EQ(DayDialogs->Messages, Case.Message.isEmpty() ? QStringList() : QStringList{Case.Message});
        EXPECT_EQ(DayDialogs->MixExports.size(), Case.MixOffered ? 1 : 0);
        EXPECT_EQ(Model->View(), TDayView::Pending);
        EXPECT_FALSE(Exists(TDayFileKind::History, D));
        // The playlist must be untouched byte for byte, and no play may have been recorded, so a
        // refused acceptance can simply be tried again.
        EXPECT_EQ(ReadFileBytes(DayFileName(TDayFileKind::Current, D)), Before);
        EXPECT_TRUE(History->Plays(false).isEmpty());
        // Day 1 is used by two cases, so its file must not be left for the next one.
        DeleteDayFile(TDayFileKind::Current, D);
    }
}

TEST_F(DayModel, AcceptingAnIncompleteDayAfterAnAcceptedOne)
{
    // The accepted day before is what allows day 2 to be accepted at all; without it the refusal
    // would come first.
    WriteHistory(Day(1));
    WriteCurrent(Day(2), {{1, 0}, {2, 1000}});
    Model->ShowDay(Day(2));
    ASSERT_TRUE(Model->Accept());
    // No answer was queued, so the question counts as answered yes and the two rows are recorded.
    EXPECT_EQ(DayDialogs->Questions, QStringList{Incomplete});
    EXPECT_EQ(History->Plays(false).size(), 2);
}

TEST_F(DayModel, OnlyThePendingPageAccepts)
{
    WritePlan(Day(1), u"Poranek"_s);
    Model->ShowDay(Day(1));
    // On a clock page acceptance is refused without a change, so the clock keeps its positions.
    EXPECT_FALSE(Model->Accept());
    EXPECT_TRUE(Model->Clock().Count() > 0);
    // A pending page without rows (an accepted day stepped back) has nothing to accept.
    WriteHistory(Day(2));
    Model->ShowDay(Day(2));
    // The day had no current file, so stepping back gives a pending page without rows.
    ASSERT_TRUE(Model->StepBack());
    EXPECT_FALSE(Model->Accept());
    EXPECT_TRUE(DayDialogs->MixExports.isEmpty());
}

TEST_F(DayModel, SteppingBackFromAPendingDayDropsItsPlaysFromTheCacheOnly)
{
    WriteHistory(Day(1));
    // The second row starts at 90500 ms, 1 minute 30.5 seconds. The dropped plays below must carry
    // that exact value, not one cut to the minute.
    WriteCurrent(Day(2), {{1, 0}, {3, 90500}});
    WritePlan(Day(2), u"Wieczór"_s);
    Model->ShowDay(Day(2));

    DayDialogs->Answers = {false};
    EXPECT_FALSE(Model->StepBack());
    EXPECT_EQ(DayDialogs->Questions, QStringList{DropPlaylist});
    EXPECT_TRUE(Exists(TDayFileKind::Current, Day(2)));
    // A declined step must not have queued the removal of plays either.
    EXPECT_TRUE(Tasks.empty());

    ASSERT_TRUE(Model->StepBack());
    EXPECT_FALSE(Exists(TDayFileKind::Current, Day(2)));
    EXPECT_EQ(Model->View(), TDayView::Future);
    EXPECT_EQ(Model->Clock().Name(), u"Wieczór"_s) << "the day's plan is shown again";
    EXPECT_EQ(Model->Playlist().LineCount(), 0);
    const auto Dropped = DroppedPlays();
    // One task for the one dropped day: both plays of the playlist travel together.
    ASSERT_EQ(Dropped.size(), 1u);
    EXPECT_EQ(Dropped.begin()->first, Day(2));
    EXPECT_EQ(Dropped.begin()->second, (QList<std::pair<int, int>>{{1, 0}, {3, 90500}}));
    EXPECT_TRUE(History->Plays(false).isEmpty()) << "the server's history is not touched";
    EXPECT_EQ(Model->StepBackCaption(), u"Wyczyść"_s);
}

TEST_F(DayModel, SteppingBackFromAPendingDayWithoutAPlanLeavesNoOtherDaysClock)
{
    WritePlan(Day(1), u"Poranek"_s);
    WriteCurrent(Day(2), {{1, 0}});
    // Showing day 1 first loads its clock into the model. Day 2 has no plan to replace it, so the
    // step back has to empty the clock itself.
    Model->ShowDay(Day(1));
    Model->ShowDay(Day(2));
    ASSERT_TRUE(Model->StepBack());
    EXPECT_EQ(Model->View(), TDayView::Future);
    EXPECT_EQ(Model->Clock().Count(), 0);
    // With the old file name still set, leaving the page could write the empty clock over the plan
    // of day 1.
    EXPECT_TRUE(Model->Clock().FileName().isEmpty());
    Model->ShowDay(Day(1));
    EXPECT_EQ(PlanName(Day(1)), u"Poranek"_s);
}

TEST_F(DayModel, SteppingBackFromAFutureDayClearsItsClock)
{
    WritePlan(Day(4), u"Poranek"_s);
    Model->ShowDay(Day(4));
    DayDialogs->Answers = {false};
    EXPECT_FALSE(Model->StepBack());
    EXPECT_TRUE(Exists(TDayFileKind::Plan, Day(4)));

    ASSERT_TRUE(Model->StepBack());
    // The question is asked on each try: the declined one and the one that goes through.
    EXPECT_EQ(DayDialogs->Questions, (QStringList{ClearClock, ClearClock}));
    EXPECT_EQ(Model->View(), TDayView::Empty);
    EXPECT_FALSE(Exists(TDayFileKind::Plan, Day(4)));
    EXPECT_EQ(Model->Clock().Count(), 0);
    // Moving on saves the page being left, which is the moment a cleared clock could reappear as a
    // file.
    Model->ShowDay(Day(5));
    EXPECT_FALSE(Exists(TDayFileKind::Plan, Day(4))) << "leaving the page does not write the cleared clock back";
    EXPECT_FALSE(Model->StepBack()) << "nothing before the empty page";
}

// An aired day goes back to review only when the user says so; its history file is kept aside
// while the server keeps its plays, so the files never lose what the server counts, and the
// step can be taken back.
TEST_F(DayModel, SteppingBackFromHistoryAsksKeepsTheFileAsideAndCanBeUndone)
{
    WriteFullDay(Day(1));
    Model->ShowDay(Day(1));
    ASSERT_TRUE(Model->Accept());
    EXPECT_EQ(Model->StepBackCaption(), u"Przywróć"_s);
    // Kept to show that the file set aside, and later the restored one, is the accepted file
    // itself and not a newly written one.
    const QByteArray Accepted = ReadFileBytes(DayFileName(TDayFileKind::History, Day(1)));
    // The server's plays are the fixed point of this test: each later step, back or forth, must
    // leave them equal to this list.
    const auto ServerPlays = History->Plays(false);
    ASSERT_EQ(ServerPlays.size(), 4);

    // "No" leaves the day as it was.
    DayDialogs->Answers = {false};
    EXPECT_FALSE(Model->StepBack());
    ASSERT_EQ(DayDialogs->Questions.size(), 1);
    EXPECT_TRUE(DayDialogs->Questions.first().contains(u"01.03.2021"_s)) << "the question names the day";
    EXPECT_EQ(Model->View(), TDayView::History);
    EXPECT_TRUE(Exists(TDayFileKind::History, Day(1)));
    EXPECT_FALSE(Model->CanRestoreAccepted());

    ASSERT_TRUE(Model->StepBack());
    EXPECT_FALSE(Exists(TDayFileKind::History, Day(1)));
    // The history file changes its name and not its content, which is what makes the step
    // reversible.
    EXPECT_EQ(ReadFileBytes(TDayModel::SetAsideHistoryFileName(Day(1))), Accepted);
    EXPECT_EQ(Model->View(), TDayView::Pending);
    EXPECT_EQ(Model->StepBackCaption(), u"Przywróć zegar"_s);
    EXPECT_TRUE(Model->HistoryView().Lines().isEmpty());
    EXPECT_EQ(Model->Playlist().LineCount(), 0) << "acceptance removed the current file";
    EXPECT_EQ(History->Plays(false), ServerPlays);
    EXPECT_TRUE(Tasks.empty()) << "the last-play cache is not involved";

    // Taken back: the same history file, the same plays, nothing left aside.
    ASSERT_TRUE(Model->CanRestoreAccepted());
    ASSERT_TRUE(Model->RestoreAccepted());
    EXPECT_EQ(Model->View(), TDayView::History);
    EXPECT_EQ(ReadFileBytes(DayFileName(TDayFileKind::History, Day(1))), Accepted);
    EXPECT_FALSE(QFileInfo::exists(TDayModel::SetAsideHistoryFileName(Day(1))));
    EXPECT_EQ(History->Plays(false), ServerPlays);

    // Accepted anew instead, the new history replaces what was kept aside.
    ASSERT_TRUE(Model->StepBack());
    // Acceptance removed the playlist, so an equal one is written for the second round. Its plays
    // match those already held and add none.
    WriteFullDay(Day(1));
    Model->ShowDay(Day(1));
    ASSERT_TRUE(Model->Accept());
    EXPECT_FALSE(QFileInfo::exists(TDayModel::SetAsideHistoryFileName(Day(1))));
    EXPECT_FALSE(Model->CanRestoreAccepted());
    EXPECT_EQ(History->Plays(false), ServerPlays) << "the server already held every play";

    // When the current file is still there (history and current both present), it comes back.
    WriteHistory(Day(2));
    WriteFullDay(Day(2));
    Model->ShowDay(Day(2));
    ASSERT_TRUE(Model->StepBack());
    // Here no acceptance took the current file away, so the pending page shows its 4 rows and not
    // an empty list.
    EXPECT_EQ(Model->Playlist().LineCount(), 4);
}

// Restoring an accepted day from a pending list drops that list with its plays in the last-play
// cache; from the clock page the plan goes, as at acceptance.
TEST_F(DayModel, RestoringTheAcceptedDayDropsWhatWasMadeSince)
{
    WriteFullDay(Day(1));
    Model->ShowDay(Day(1));
    ASSERT_TRUE(Model->Accept());
    ASSERT_TRUE(Model->StepBack());
    WriteFullDay(Day(1));
    Model->ShowDay(Day(1));
    ASSERT_EQ(Model->Playlist().LineCount(), 4);
    // Empties the list so that the single task expected below can only come from the restore.
    Tasks.clear();

    DayDialogs->Answers = {false};
    EXPECT_FALSE(Model->RestoreAccepted());
    EXPECT_EQ(Model->View(), TDayView::Pending);
    // With the one refusal used up, the same question now counts as answered yes.
    ASSERT_TRUE(Model->RestoreAccepted());
    EXPECT_EQ(Model->View(), TDayView::History);
    EXPECT_FALSE(Exists(TDayFileKind::Current, Day(1)));
    ASSERT_EQ(Tasks.size(), 1u);
    // The cast gives null for a task of another type, so this checks that the queued task is the
    // one that removes plays.
    EXPECT_NE(std::dynamic_pointer_cast<TRemoveSongsPlay>(Tasks.front()), nullptr);

    ASSERT_TRUE(Model->StepBack());
    // Day 1 now has neither a history nor a current file, only its copy set aside, so the new plan
    // makes it a future day.
    WritePlan(Day(1), u"Poranek"_s);
    Model->ShowDay(Day(1));
    ASSERT_EQ(Model->View(), TDayView::Future);
    ASSERT_TRUE(Model->RestoreAccepted());
    EXPECT_EQ(Model->View(), TDayView::History);
    EXPECT_FALSE(Exists(TDayFileKind::Plan, Day(1)));
    // Leaving the history page must not save the clock that was loaded for the future page before
    // the restore.
    Model->ShowDay(Day(2));
    EXPECT_FALSE(Exists(TDayFileKind::Plan, Day(1))) << "leaving the day does not write the clock back";
}

TEST_F(DayModel, AnEmptyClockIsNotDrawnAndThePrintTitleIsPolish)
{
    WritePlan(Day(7), u"Poranek"_s);
    Model->ShowDay(Day(7));
    ASSERT_EQ(Model->View(), TDayView::Future);
    // An empty refusal means that the day can be generated; a chosen clock without positions gives
    // a reason instead.
    EXPECT_TRUE(Model->GenerationRefusal().isEmpty());
    Model->ShowDay(Day(6));
    ASSERT_TRUE(Model->ChooseEmptyClock());
    ASSERT_EQ(Model->View(), TDayView::Future);
    EXPECT_FALSE(Model->GenerationRefusal().isEmpty());

    // A default-constructed QLocale is a copy of the current default, kept here so that it can be
    // put back.
    const QLocale Before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // The month and weekday must be Polish although the default locale is now English.
    EXPECT_EQ(Model->PrintTitle(), u"Play lista na dzień 6 marca 2021 (sobota)"_s);
    // The default locale applies to the whole process, so leaving it changed would affect later
    // tests.
    QLocale::setDefault(Before);
}

TEST_F(DayModel, AcceptRevertAcceptKeepsOnePlayPerRow)
{
    // Song 2 twice in the same minute: both plays count.
    const QList<std::pair<int, int>> Rows = {{1, 0}, {2, 60000}, {2, 61000}, {3, 2 * SixHours}, {4, 3 * SixHours}};
    WriteCurrent(Day(1), Rows);
    Model->ShowDay(Day(1));
    ASSERT_TRUE(Model->Accept());
    const auto FirstSongs = History->Plays(false);
    const auto FirstArtists = History->Plays(true);
    // Starts at 60000 and 61000 ms both fall in minute 00:01. The two equal entries must both be
    // kept, so five rows give five plays.
    ASSERT_EQ(FirstSongs.size(), 5);

    ASSERT_TRUE(Model->StepBack());
    WriteCurrent(Day(1), Rows); // generated again with the same outcome
    Model->ShowDay(Day(1));
    ASSERT_TRUE(Model->Accept());
    // The second acceptance has to compare numbers as well as values: the pair for song 2 must
    // neither shrink to one nor grow to four.
    EXPECT_EQ(History->Plays(false), FirstSongs);
    EXPECT_EQ(History->Plays(true), FirstArtists);

    // A third round with one song changed records that song only.
    ASSERT_TRUE(Model->StepBack());
    QList<std::pair<int, int>> Changed = Rows;
    // Song 1 takes the place of song 3 at 12:00; the other four rows stay as they were.
    Changed[3] = {1, 2 * SixHours};
    WriteCurrent(Day(1), Changed);
    Model->ShowDay(Day(1));
    ASSERT_TRUE(Model->Accept());
    // The earlier play of song 3 stays, since stepping back takes nothing from the server. The new
    // play of song 1 is added at the end, which makes six.
    auto Expected = FirstSongs;
    Expected.append({1, MinuteOf(Day(1), 2 * SixHours)});
    EXPECT_EQ(History->Plays(false), Expected);
}

TEST_F(DayModel, ClearingTheHistoryOnlyFromTheEmptyPage)
{
    WriteHistory(Day(1));
    WriteHistory(Day(2));
    WriteCurrent(Day(3), {{2, 0}});
    WritePlan(Day(4), u"Poranek"_s);
    // A foreign file in the history folder: clearing may remove the day files but not this one.
    WriteFileBytes(AppFilePath(u"Plan/Historia/notatka.txt"_s), "x");
    Model->ShowDay(Day(3));
    // Away from the empty page the request is refused at once, without even asking.
    EXPECT_FALSE(Model->CanClearHistory());
    EXPECT_FALSE(Model->ClearHistory());
    EXPECT_TRUE(DayDialogs->Questions.isEmpty());

    // Day 9 has no files, so it shows the empty page from which clearing is allowed.
    Model->ShowDay(Day(9));
    DayDialogs->Answers = {false};
    EXPECT_FALSE(Model->ClearHistory());
    EXPECT_TRUE(Exists(TDayFileKind::History, Day(1)));
    EXPECT_EQ(History->Clears, 0);

    // Taken before the call, so the start of the time ranges, which clearing moves to the current
    // moment, cannot lie earlier.
    const TDateTime Before = NowDateTime();
    ASSERT_TRUE(Model->ClearHistory());
    EXPECT_EQ(History->Clears, 1);
    for (int D : {1, 2, 3}) {
        EXPECT_FALSE(Exists(TDayFileKind::History, Day(D)));
        EXPECT_FALSE(Exists(TDayFileKind::Current, Day(D)));
    }
    EXPECT_TRUE(Exists(TDayFileKind::Plan, Day(4))) << "planned clocks stay";
    EXPECT_TRUE(QFileInfo::exists(AppFilePath(u"Plan/Historia/notatka.txt"_s)));
    EXPECT_GE(ArTimeRanges->First(), Before);
    // Clearing removes the pending playlist of day 3 too, so its single play has to leave the
    // last-play cache.
    EXPECT_EQ(DroppedPlays()[Day(3)], (QList<std::pair<int, int>>{{2, 0}}));
}

TEST_F(DayModel, ChoosingAClockForAnEmptyDay)
{
    const QString Path = WriteClock(u"Poranek"_s);
    Model->ShowDay(Day(6));
    ASSERT_TRUE(Model->ChooseClock(Path));
    EXPECT_EQ(Model->View(), TDayView::Future);
    EXPECT_FALSE(Exists(TDayFileKind::Plan, Day(6))) << "kept until the page is left";
    // Leaving day 6 is what writes its plan; up to here the chosen clock existed in the model
    // only.
    Model->ShowDay(Day(7));
    EXPECT_EQ(PlanName(Day(6)), u"Poranek"_s);

    ASSERT_TRUE(Model->ChooseEmptyClock());
    EXPECT_EQ(Model->View(), TDayView::Future);
    EXPECT_EQ(Model->Clock().Name(), u"Brak"_s);
    // The empty clock is tied at once to the plan file of the shown day, so a later save goes to
    // day 7 and not to the clock chosen before.
    EXPECT_EQ(Model->Clock().FileName(), DayFileName(TDayFileKind::Plan, Day(7)));
}

// Adds a package of three entries to the day environment: clock A, no clock, clock C. The two
// clock files are written in SetUp, as the package refers to them by path.
class DayPackages : public TDayTestEnv
{
protected:
    TTimerPackage Package() const
    {
        TTimerPackage P;
        P.Id = u"1"_s;
        P.Name = u"Tydzień"_s;
        // The empty path in the middle stands for a day without a clock and still takes up a day.
        P.SetClocks({A, QString(), C});
        return P;
    }
    void SetUp() override
    {
        TDayTestEnv::SetUp();
        A = WriteClock(u"A"_s);
        C = WriteClock(u"C"_s);
    }
    QString A, C;
};

TEST_F(DayPackages, EntriesGoToTheDaysFromTheLastOneOn)
{
    Model->ShowDay(Day(10));
    DayDialogs->Answers = {false};
    EXPECT_FALSE(Model->ApplyPackage(Package()));
    // Three entries cover three days from the shown one: 10, 11 and 12 March.
    EXPECT_EQ(DayDialogs->Questions, QStringList{u"Zegary zostaną ustawione na dni od 10.03.2021 do 12.03.2021."_s});
    EXPECT_FALSE(Exists(TDayFileKind::Plan, Day(10)));
    EXPECT_EQ(Model->Day(), Day(10));

    // The entries are laid out in reverse: the last one, C, goes to day 10, the empty one to day
    // 11 and the first, A, to day 12. The last day is returned and shown.
    EXPECT_EQ(Model->ApplyPackage(Package()), Day(12));
    EXPECT_EQ(PlanName(Day(10)), u"C"_s);
    EXPECT_FALSE(Exists(TDayFileKind::Plan, Day(11))) << "\"Brak zegara\" leaves the day without a clock";
    EXPECT_EQ(PlanName(Day(12)), u"A"_s);
    EXPECT_EQ(Model->Day(), Day(12));
    EXPECT_EQ(Model->View(), TDayView::Future);
    EXPECT_EQ(Model->Clock().Name(), u"A"_s);
}

TEST_F(DayPackages, DaysWithFilesAreOverwrittenOnlyWithConsent)
{
    WriteFullDay(Day(10));
    WriteHistory(Day(12));
    WritePlan(Day(11), u"Stary"_s);
    // Lies one day past the package's range and must survive it.
    WritePlan(Day(13), u"Poza"_s);
    Model->ShowDay(Day(10));
    const QString Question = u"Zestaw na dni od 10.03.2021 do 12.03.2021. Czy nadpisać istniejące ustawienia?"_s;

    DayDialogs->Answers = {false};
    EXPECT_FALSE(Model->ApplyPackage(Package()));
    EXPECT_EQ(DayDialogs->Questions, QStringList{Question});
    EXPECT_TRUE(Exists(TDayFileKind::Current, Day(10)));
    EXPECT_TRUE(Exists(TDayFileKind::History, Day(12)));
    // The refusal comes back to the pending page, with the playlist and the history still on disk.
    EXPECT_EQ(Model->View(), TDayView::Pending) << "the day is shown again";
    EXPECT_TRUE(Tasks.empty());

    EXPECT_EQ(Model->ApplyPackage(Package()), Day(12));
    EXPECT_FALSE(Exists(TDayFileKind::Current, Day(10)));
    EXPECT_FALSE(Exists(TDayFileKind::History, Day(12)));
    EXPECT_FALSE(Exists(TDayFileKind::Plan, Day(11))) << "the old plan of a day without a clock goes";
    EXPECT_EQ(PlanName(Day(10)), u"C"_s);
    EXPECT_EQ(PlanName(Day(12)), u"A"_s);
    EXPECT_EQ(PlanName(Day(13)), u"Poza"_s);
    // Day 10 lost a playlist of 4 rows, and its plays are dropped from the cache in the same way
    // as when stepping back.
    EXPECT_EQ(DroppedPlays()[Day(10)].size(), 4) << "the dropped playlist leaves the last-play cache";
}

TEST_F(DayModel, NoStepBeforeTheStartDay)
{
    Model->ShowDay(Day(2));
    EXPECT_TRUE(Model->PreviousDay());
    EXPECT_EQ(Model->Day(), Day(1));
    // Day 1 is the start day, so the step is refused and the day stays.
    EXPECT_FALSE(Model->PreviousDay());
    EXPECT_EQ(Model->Day(), Day(1));
    Model->NextDay();
    EXPECT_EQ(Model->Day(), Day(2));
}

// A generation hands its playlist over as it saved it: the pending page takes it without reading
// the file back, and accepting it records what the file holds. A day that is not pending keeps
// the page its files call for.
TEST_F(DayModel, APlaylistJustSavedIsAcceptedWithoutReadingItBack)
{
    // Builds and saves a full day outside the page, as a generation would, and returns the
    // playlist still open in memory.
    const auto Saved = [this](TDateTime Date) {
        auto Playlist = std::make_unique<TResultModel>(Dialogs, Library);
        Playlist->SetDay(Date);
        for (int Song = 1; Song <= 4; ++Song)
            EXPECT_TRUE(Playlist->AddResultItem({.SongId = Song,
                                                 .Start = (Song - 1) * SixHours,
                                                 .ItemId = 10,
                                                 .SongCategory = 3,
                                                 .Length = SixHours,
                                                 .PlayLength = SixHours}));
        EXPECT_TRUE(Playlist->SaveCurrentFile(DayFileName(TDayFileKind::Current, Date), true));
        return Playlist;
    };
    auto First = Saved(Day(1));
    // Taken before the move, so that the address can show the page uses this very object and not a
    // copy or one read from the file.
    TResultModel *Handed = First.get();
    ASSERT_EQ(Model->ShowSavedDay(Day(1), std::move(First)), TDayView::Pending);
    EXPECT_EQ(&Model->Playlist(), Handed);
    // The playlist must know its own file, because acceptance and later saves go by that name.
    EXPECT_EQ(Model->Playlist().FileName(), DayFileName(TDayFileKind::Current, Day(1)));
    ASSERT_TRUE(Model->Accept());
    EXPECT_EQ(Model->HistoryView().Lines().size(), 4);
    EXPECT_FALSE(Exists(TDayFileKind::Current, Day(1)));
    EXPECT_EQ(History->Plays(false).size(), 4);
    EXPECT_EQ(History->Plays(false).last(), std::pair(4, MinuteOf(Day(1), 3 * SixHours)));

    // Accepted already: the history page, not the playlist handed over.
    EXPECT_EQ(Model->ShowSavedDay(Day(1), Saved(Day(2))), TDayView::History);
    // The files of day 1 call for the history page, so the playlist passed in is not shown and the
    // accepted rows stay in view.
    EXPECT_EQ(Model->Playlist().LineCount(), 0);
    EXPECT_EQ(Model->HistoryView().Lines().size(), 4);
}
