// The day commands run in-process over the day fixture's library, without starting modules.
#include "../playlists/DayTestEnv.h"

#include "cli/uCliCommands.h"
#include "cli/uCliDay.h"
#include "clocks/uTimerPackeges.h"

using namespace Qt::StringLiterals;

namespace {

// Registers the four day commands on the fixture's Library and History. The session and the task
// queue are replaced by functions that count calls and keep tasks, so a command's effects can be
// read from files, History and output as soon as Run returns.
class DayCli : public TDayTestEnv
{
protected:
    void SetUp() override
    {
        TDayTestEnv::SetUp();
        TDayCommandSetup Setup;
        // Runs the work at once and passes its status through; the count shows whether a command
        // got as far as opening a session.
        Setup.Session = [this](TCliOutput &, const std::function<int()> &Work) {
            ++Sessions;
            return Work();
        };
        Setup.Library = Library;
        Setup.History = History;
        Setup.TaskSink = [this](const ITaskDataPtr &Task) { Tasks.push_back(Task); };
        Commands.Add(AcceptDayCommand(Setup));
        Commands.Add(RevertDayCommand(Setup));
        Commands.Add(ApplyPackageCommand(Setup));
        Commands.Add(ClearHistoryCommand(Setup));
    }

    int Run(QStringList Args)
    {
        Out.clear();
        Err.clear();
        QTextStream OutStream(&Out);
        QTextStream ErrStream(&Err);
        TCliOutput Io{OutStream, ErrStream};
        // Added to every call so the commands work in the test's folder. The framework takes both
        // words out again, so a trailing --date in a test still reaches its command without a
        // value.
        Args << u"--home"_s << Home();
        return Commands.Run(Args, Io);
    }

    TCliCommands Commands;
    QString Out;
    QString Err;
    // Counts over the whole test; Run does not reset it.
    int Sessions = 0;
};

} // namespace

TEST_F(DayCli, AcceptRecordsTheDayWithoutAMixFile)
{
    WriteFullDay(Day(1));
    ASSERT_EQ(Run({u"accept"_s, u"--date"_s, u"2021-03-01"_s}), ceSuccess) << Err.toStdString();
    // Accepting moves the day: its playlist is now in the history and no longer among the current
    // ones.
    EXPECT_TRUE(Exists(TDayFileKind::History, Day(1)));
    EXPECT_FALSE(Exists(TDayFileKind::Current, Day(1)));
    EXPECT_EQ(History->Plays(false).size(), 4);
    EXPECT_TRUE(Out.contains(u"Plik MIX nie został zapisany."_s));
    EXPECT_TRUE(Out.contains(u"Dzień 01.03.2021: zatwierdzona play lista."_s)) << Out.toStdString();

    EXPECT_EQ(Run({u"accept"_s, u"--date"_s, u"01.03.2021"_s}), ceFailure) << "nothing pending any more";
    EXPECT_TRUE(Err.contains(u"Dzień 01.03.2021 nie ma play listy do zatwierdzenia."_s)) << Err.toStdString();
    // Still the four plays of the first accept, so the refused second one recorded nothing twice.
    EXPECT_EQ(History->Plays(false).size(), 4);
}

TEST_F(DayCli, QuestionsAreAnsweredYesOnlyWithTheOption)
{
    // One position leaves most of the day uncovered, which makes the command ask before accepting.
    WriteCurrent(Day(1), {{1, 0}});
    EXPECT_EQ(Run({u"accept"_s, u"--date"_s, u"20210301"_s}), ceFailure);
    EXPECT_TRUE(Out.contains(u"Play lista jest nie kompletna (nie obejmuje całego dnia).\nPo akceptacji"_s))
        << Out.toStdString();
    EXPECT_TRUE(Err.contains(u"--yes"_s));
    EXPECT_FALSE(Exists(TDayFileKind::History, Day(1)));

    EXPECT_EQ(Run({u"accept"_s, u"--date"_s, u"20210301"_s, u"--yes"_s}), ceSuccess) << Err.toStdString();
    EXPECT_TRUE(Exists(TDayFileKind::History, Day(1)));
}

TEST_F(DayCli, AcceptRefusesWhileThePreviousDayIsOpen)
{
    WriteFullDay(Day(3));
    // Given --yes on purpose: an open previous day is a refusal, not a question that consent can
    // answer.
    EXPECT_EQ(Run({u"accept"_s, u"--date"_s, u"2021-03-03"_s, u"--yes"_s}), ceFailure);
    EXPECT_TRUE(Err.contains(u"Najpierw należy zaakceptować play liste na dzień poprzedni."_s)) << Err.toStdString();
    EXPECT_TRUE(Exists(TDayFileKind::Current, Day(3)));
}

TEST_F(DayCli, RevertStepsBackOneStageAtATime)
{
    WriteHistory(Day(2));
    WriteFullDay(Day(2));
    WritePlan(Day(2), u"Poranek"_s);
    struct TStep
    {
        bool Yes;
        int Status;
        QString State;
    };
    // The steps build on each other and must stay in this order. The day starts with history,
    // playlist and plan; the first step removes the history, the second is declined and changes
    // nothing, the third removes the playlist and the fourth the plan.
    const TStep Steps[] = {
        {false, ceSuccess, u"play lista do zatwierdzenia"_s}, // the history goes without a question
        {false, ceFailure, u"play lista do zatwierdzenia"_s},
        {true, ceSuccess, u"zegar"_s},
        {true, ceSuccess, u"bez zegara"_s},
    };
    for (const TStep &Step : Steps) {
        QStringList Args{u"revert"_s, u"--date"_s, u"2021-03-02"_s};
        if (Step.Yes)
            Args << u"--yes"_s;
        EXPECT_EQ(Run(Args), Step.Status) << Step.State.toStdString() << Err.toStdString();
        // The day's state is printed after a declined step too, so the second step shows the same
        // state as the first.
        EXPECT_TRUE(Out.contains(u"Dzień 02.03.2021: %1."_s.arg(Step.State))) << Out.toStdString();
    }
    EXPECT_EQ(DroppedPlays()[Day(2)].size(), 4);
    EXPECT_EQ(Run({u"revert"_s, u"--date"_s, u"2021-03-02"_s, u"--yes"_s}), ceFailure);
    EXPECT_TRUE(Err.contains(u"Dzień 02.03.2021 nie ma nic do przywrócenia."_s));
}

TEST_F(DayCli, ApplyPackageRepeatsItOverTheDaysAsked)
{
    TTimerPackageList Packages;
    TTimerPackage *Package = Packages.NewPackage();
    Package->Name = u"Weekend"_s;
    Package->SetClocks({WriteClock(u"Sobota"_s), WriteClock(u"Niedziela"_s)});
    // The command is given only a package number, so the package has to be in the file before it
    // runs.
    ASSERT_TRUE(Packages.Save(TTimerPackageList::FileName()));

    EXPECT_EQ(Run({u"apply-package"_s, u"--date"_s, u"2021-03-06"_s, u"--package"_s, u"1"_s, u"--days"_s, u"3"_s}),
              ceFailure)
        << "declined without --yes";
    EXPECT_FALSE(Exists(TDayFileKind::Plan, Day(6)));

    ASSERT_EQ(Run({u"apply-package"_s, u"--date"_s, u"2021-03-06"_s, u"--package"_s, u"1"_s, u"--days"_s, u"3"_s,
                   u"--yes"_s}),
              ceSuccess)
        << Err.toStdString();
    // The first day gets the package's second clock, and the two alternate from there.
    EXPECT_EQ(PlanName(Day(6)), u"Niedziela"_s);
    EXPECT_EQ(PlanName(Day(7)), u"Sobota"_s);
    EXPECT_EQ(PlanName(Day(8)), u"Niedziela"_s);
    EXPECT_EQ(PlanName(Day(9)), u"Sobota"_s);
    // Three days asked with a package of two clocks are rounded up to two whole passes, 6-7 and
    // 8-9 March, so the 10th stays without a plan. The message below names the last pass.
    EXPECT_FALSE(Exists(TDayFileKind::Plan, Day(10)));
    EXPECT_TRUE(Out.contains(u"Zestaw „Weekend” ustawiony na dni od 08.03.2021 do 09.03.2021."_s)) << Out.toStdString();

    EXPECT_EQ(Run({u"apply-package"_s, u"--date"_s, u"2021-03-06"_s, u"--package"_s, u"7"_s}), ceFailure);
    EXPECT_TRUE(Err.contains(u"Nie ma zestawu zegarów o identyfikatorze 7."_s));
}

TEST_F(DayCli, ClearHistoryNeedsConsent)
{
    WriteHistory(Day(1));
    EXPECT_EQ(Run({u"clear-history"_s}), ceFailure);
    EXPECT_TRUE(Exists(TDayFileKind::History, Day(1)));
    // Without consent neither the history files nor the recorded plays are touched; with --yes
    // both are cleared, the plays once.
    EXPECT_EQ(History->Clears, 0);

    EXPECT_EQ(Run({u"clear-history"_s, u"--yes"_s}), ceSuccess);
    EXPECT_FALSE(Exists(TDayFileKind::History, Day(1)));
    EXPECT_EQ(History->Clears, 1);
}

TEST_F(DayCli, BadArgumentsAreUsageErrorsThatStartNothing)
{
    // In order: no date, a day that does not exist, an option without its value, no package, zero
    // days, and an unknown option.
    const QList<QStringList> Cases = {
        {u"accept"_s},
        {u"accept"_s, u"--date"_s, u"2021-02-30"_s},
        {u"revert"_s, u"--date"_s},
        {u"apply-package"_s, u"--date"_s, u"2021-03-01"_s},
        {u"apply-package"_s, u"--date"_s, u"2021-03-01"_s, u"--package"_s, u"1"_s, u"--days"_s, u"0"_s},
        {u"clear-history"_s, u"--teraz"_s},
    };
    for (const QStringList &Args : Cases) {
        EXPECT_EQ(Run(Args), ceUsage) << Args.join(u' ').toStdString();
        EXPECT_FALSE(Err.isEmpty());
    }
    // Still zero after all the cases: arguments are checked before a session is opened.
    EXPECT_EQ(Sessions, 0);
}

TEST_F(DayCli, DatesAreReadInThreeForms)
{
    TDateTime Date = 0;
    for (const QString &Text : {u"2021-03-01"_s, u"01.03.2021"_s, u"20210301"_s}) {
        // Must stop the test on failure: all three forms mean the same day, so a value left by the
        // form before would pass the next check.
        ASSERT_TRUE(ParseCliDate(Text, Date)) << Text.toStdString();
        EXPECT_EQ(DecodeDate(Date), QDate(2021, 3, 1));
    }
    for (const QString &Text : {u""_s, u"1.3.21"_s, u"2021-13-01"_s, u"jutro"_s})
        EXPECT_FALSE(ParseCliDate(Text, Date)) << Text.toStdString();
}

// A damaged playlist or plan looks like an empty day to the model; every day command stops on
// it with the file's name and leaves the file for repair.
TEST_F(DayCli, DayCommandsStopOnAFileThatCannotBeRead)
{
    // A valid package number 1 lets apply-package get past its package lookup, so that the damaged
    // plan is what stops it.
    TTimerPackageList Packages;
    TTimerPackage *Package = Packages.NewPackage();
    Package->SetClocks({WriteClock(u"Sobota"_s)});
    ASSERT_TRUE(Packages.Save(TTimerPackageList::FileName()));
    struct TCase
    {
        TDayFileKind Kind;
        QStringList Args;
    };
    const TCase Cases[] = {
        {TDayFileKind::Current, {u"accept"_s, u"--yes"_s}},
        {TDayFileKind::Current, {u"revert"_s, u"--yes"_s}},
        {TDayFileKind::Plan, {u"revert"_s, u"--yes"_s}},
        {TDayFileKind::Plan, {u"apply-package"_s, u"--package"_s, u"1"_s, u"--yes"_s}},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.Args.join(u' ').toStdString());
        const QString File = DayFileName(C.Kind, Day(1));
        // The length is given because the bytes contain zeros; without it the array would end at
        // the first one, after three bytes.
        const QByteArray Damaged("\xff\xfe<\0d\0", 6); // UTF-16, not the program's text
        WriteFileBytes(File, Damaged);
        // Every case carries --yes, so the failure cannot be a declined question. The arguments
        // are copied because the cases are constant.
        EXPECT_EQ(Run(QStringList(C.Args) << u"--date"_s << u"2021-03-01"_s), ceFailure);
        EXPECT_TRUE(Err.contains(QDir::toNativeSeparators(File))) << Err.toStdString();
        // Compared byte for byte, so a command that rewrote or emptied the file would be caught.
        EXPECT_EQ(ReadFileBytes(File), Damaged);
        EXPECT_TRUE(History->Plays(false).isEmpty());
        // All cases use the same day; a damaged playlist left behind would still be there when the
        // plan cases run.
        QFile::remove(File);
    }
}
