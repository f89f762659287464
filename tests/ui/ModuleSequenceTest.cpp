/*
 * Checks the order in which a module sequence starts and finalizes its modules, and what it does
 * when one of them throws. The modules are small routines that append their name to a shared
 * trace, and the recording UI writes its progress calls into the same trace, so one list shows
 * modules and progress steps interleaved. Error texts are collected in the UI and log lines are
 * read back from the written log. Tests of shutdown and of direct InitModules calls flush the log
 * themselves before reading it, while RunInitialization flushes on its own.
 */
#include "StartupFakes.h"
#include "TestEnv.h"

#include "core/uMsgLog.h"

#include <stdexcept>

using namespace Qt::StringLiterals;

class ModuleSequenceTest : public TTestEnv
{
protected:
    // Lines a test leaves in the process-wide buffer must not reach the next test's log.
    void TearDown() override
    {
        FlushLog();
        TTestEnv::TearDown();
    }

    // Listed out of stage order on purpose: the sequence must follow the stages, not the list.
    TModuleSequence Sequence(TStartupHooks Hooks = {})
    {
        // Two entries share ssParameters to pin down the order within a stage: as listed at
        // start-up, reversed at shutdown. The ssOptions entry has an empty done routine, which the
        // sequence must skip.
        return TModuleSequence(
            {
                {ssClocks, Trace.Record(u"init clocks"_s), Trace.Record(u"done clocks"_s)},
                {ssDatabase, Trace.Record(u"init songs"_s), Trace.Record(u"done songs"_s)},
                {ssParameters, Trace.Record(u"init aliases"_s), Trace.Record(u"done aliases"_s)},
                {ssParameters, Trace.Record(u"init requirements"_s), Trace.Record(u"done requirements"_s)},
                {ssOptions, Trace.Record(u"init options"_s), {}},
            },
            std::move(Hooks));
    }

    TStartupTrace Trace;
};

TEST_F(ModuleSequenceTest, StartsStagesInOrderWithTheirAdvancesAndTexts)
{
    TStartupHooks Hooks;
    Hooks.CreateTaskProcessor = Trace.Record(u"create tasks"_s);
    TModuleSequence Modules = Sequence(Hooks);
    TRecordingUi Ui(Trace);

    EXPECT_TRUE(Modules.RunInitialization(Ui));

    // The task processor is created before the progress window opens. Step 40 is followed directly
    // by step 90: a stage without modules still advances the bar and shows its text.
    const QStringList Expected = {
        u"create tasks"_s,
        u"progress Ładowanie..."_s,
        u"step 10 Łączenie z bazą danych..."_s,
        u"init songs"_s,
        u"step 20 Ładowanie ustawień..."_s,
        u"init options"_s,
        u"step 30 Ładowanie zegarów..."_s,
        u"init clocks"_s,
        u"step 40 Ładowanie audycji..."_s,
        u"step 90 Ładowanie parametrów..."_s,
        u"init aliases"_s,
        u"init requirements"_s,
        u"step 95 Inicjalizacja..."_s,
    };
    EXPECT_EQ(Trace.Events, Expected);
    EXPECT_TRUE(Ui.Errors.isEmpty());
}

TEST_F(ModuleSequenceTest, WritesTheStartUpLogWhenDone)
{
    TModuleSequence Modules = Sequence();
    TRecordingUi Ui(Trace);
    ASSERT_TRUE(Modules.RunInitialization(Ui));

    // Written by the flush at the end of start-up, not only at exit.
    const QStringList Expected = {
        u"Inicjalizacja : Inicjalizacja modułów..."_s,
        u"Inicjalizacja : Baza danych zainicjalizowana."_s,
        u"Inicjalizacja : Ładowanie..."_s,
        u"Inicjalizacja : Zakończono."_s,
        u"Inicjalizacja : Inicjalizacja zakończona pomyślnie."_s,
    };
    EXPECT_EQ(LogLines(), Expected);
}

// One start-up failure: where it happens, which kind of exception is thrown, and which trace
// entries would prove that start-up went on regardless.
struct TFailureCase
{
    // Also used as the suffix of the generated test name, so it must be unique and hold only
    // letters, digits or underscores.
    const char *Name;
    TStartupStage FailingStage; // the stage whose module throws; 0: the task processor
    bool StdException;
    QStringList EventsAfterFailure; // must not appear
};

// GoogleTest finds this overload by argument-dependent lookup; without it a failing case would be
// printed as raw bytes.
void PrintTo(const TFailureCase &Case, std::ostream *Os)
{
    *Os << Case.Name;
}

class ModuleSequenceFailureTest : public ModuleSequenceTest, public ::testing::WithParamInterface<TFailureCase>
{};

TEST_P(ModuleSequenceFailureTest, ShowsTheErrorStopsAndStillFlushesTheLog)
{
    const TFailureCase &Case = GetParam();
    TStartupHooks Hooks;
    std::vector<TModuleEntry> Entries = {
        {ssDatabase, Trace.Record(u"init songs"_s), {}},
        {ssClocks, Trace.Record(u"init clocks"_s), {}},
        {ssLibrary, Trace.Record(u"init last play"_s), {}},
    };
    // Captures a copy of the case, so the routine does not depend on the reference above. Both
    // exception kinds must end in the same error message prefix.
    auto Thrower = [Case] {
        if (Case.StdException)
            throw std::runtime_error("disk on fire");
        throw EArError(u"Nie można uruchomić serwera bazy danych."_s);
    };
    // A failing module is appended last, so it runs after any entry of its own stage. With
    // ssDatabase, "init songs" still runs before the throw, which is why that case forbids only
    // "init clocks" and the later step.
    if (Case.FailingStage == 0)
        Hooks.CreateTaskProcessor = Thrower;
    else
        Entries.push_back({Case.FailingStage, Thrower, {}});
    TModuleSequence Modules(std::move(Entries), Hooks);
    TRecordingUi Ui(Trace);

    EXPECT_FALSE(Modules.RunInitialization(Ui));

    const QString Reason = Case.StdException ? u"disk on fire"_s : u"Nie można uruchomić serwera bazy danych."_s;
    EXPECT_EQ(Ui.Errors, QStringList{u"Błąd podczas initializacji: "_s + Reason});
    for (const QString &Event : Case.EventsAfterFailure)
        EXPECT_FALSE(Trace.Events.contains(Event)) << Event.toStdString();
    const QStringList Log = LogLines();
    EXPECT_FALSE(Log.contains(u"Inicjalizacja : Inicjalizacja zakończona pomyślnie."_s));
    // The task processor fails before the modules are started, so no first log line is required in
    // that case. LogLines is read without a flush here: a failed start-up has to write the log
    // too.
    if (Case.FailingStage != 0) {
        EXPECT_EQ(Log.value(0), u"Inicjalizacja : Inicjalizacja modułów..."_s);
    }
}

// The Library row has no forbidden events, so it checks just the return value, the error text and
// the log.
INSTANTIATE_TEST_SUITE_P(
    Stages, ModuleSequenceFailureTest,
    ::testing::Values(
        TFailureCase{"TaskProcessor", TStartupStage(0), false, {u"progress Ładowanie..."_s, u"init songs"_s}},
        TFailureCase{"Database", ssDatabase, false, {u"init clocks"_s, u"step 20 Ładowanie ustawień..."_s}},
        TFailureCase{"ClocksStdException", ssClocks, true, {u"step 40 Ładowanie audycji..."_s}},
        TFailureCase{"Library", ssLibrary, false, {}}),
    [](const auto &Info) { return std::string(Info.param.Name); });

TEST_F(ModuleSequenceTest, FinalizesTaskProcessorFirstThenModulesInReverse)
{
    TStartupHooks Hooks;
    Hooks.DoneTaskProcessor = Trace.Record(u"done tasks"_s);
    TModuleSequence Modules = Sequence(Hooks);
    TRecordingUi Ui(Trace);

    // Finalizing needs no earlier initialization: the done routines run although no init routine
    // did.
    Modules.FinalizeModules(Ui);

    // Reverse stage order, not reverse list order: clocks come first in the list but are finalized
    // after both parameter modules.
    const QStringList Expected = {
        u"done tasks"_s, u"done requirements"_s, u"done aliases"_s, u"done clocks"_s, u"done songs"_s,
    };
    EXPECT_EQ(Trace.Events, Expected);
    EXPECT_TRUE(Ui.Errors.isEmpty());
    FlushLog();
    const QStringList Log = {u"Finalizacja : Finalizowanie modulów..."_s, u"Finalizacja : Zakończono."_s};
    EXPECT_EQ(LogLines(), Log);
}

// A module that cannot save its files must not keep the others from saving theirs.
TEST_F(ModuleSequenceTest, ShutdownErrorStillRunsTheRemainingDoneRoutines)
{
    // Empty init routines are accepted. The middle module in shutdown order is the one that
    // throws, so the trace shows a routine before it and one after it.
    TModuleSequence Modules(
        {
            {ssDatabase, {}, Trace.Record(u"done songs"_s)},
            {ssClocks, {}, Trace.Fail(u"done clocks"_s, u"Brak miejsca na dysku."_s)},
            {ssBroadcasts, {}, Trace.Record(u"done broadcasts"_s)},
        },
        {});
    TRecordingUi Ui(Trace);

    Modules.FinalizeModules(Ui);

    EXPECT_EQ(Trace.Events, (QStringList{u"done broadcasts"_s, u"done clocks"_s, u"done songs"_s}));
    EXPECT_EQ(Ui.Errors, QStringList{u"Błąd podczas zamykania: Brak miejsca na dysku."_s});
    FlushLog();
    EXPECT_EQ(LogLines().value(1), u"Finalizacja : Zakończono."_s);
}

TEST_F(ModuleSequenceTest, WaitsForTheLibraryLoadPumpingEvents)
{
    int PollsLeft = 3;
    TStartupHooks Hooks;
    // Returns true while the library is still loading. PollsLeft goes 3, 2, 1, 0, so three polls
    // answer true and the fourth answers false, which makes four polls and three event pumps.
    Hooks.LibraryLoading = [&] {
        Trace.Events << u"poll"_s;
        return PollsLeft-- > 0;
    };
    TModuleSequence Modules({}, Hooks);
    TRecordingProgress Progress(Trace);

    Modules.InitModules(Progress);

    EXPECT_EQ(Progress.EventPumps, 3);
    // The wait belongs to the last stage, after its bar step.
    EXPECT_EQ(Trace.Events.mid(Trace.Events.indexOf(u"step 95 Inicjalizacja..."_s)),
              (QStringList{u"step 95 Inicjalizacja..."_s, u"poll"_s, u"poll"_s, u"poll"_s, u"poll"_s}));
    FlushLog();
    // The first two start-up lines are skipped; the wait for the library is logged after them.
    EXPECT_EQ(LogLines().mid(2), (QStringList{u"Inicjalizacja : Ładowanie..."_s, u"Inicjalizacja : Zakończono."_s}));
}
