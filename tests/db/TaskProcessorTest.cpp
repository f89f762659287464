/*
 * Exercises the task queue of TTaskProcessor: running order, repeats, shutdown, failing tasks and
 * the dropping of work. The processor tests wrap lambdas in shared TFnTask objects, add them and
 * wait with WaitFor, WaitIdle or Shutdown before checking results. Task bodies run on a different
 * thread from the test, so the two sides share atomics, a mutex, or the list behind Record and
 * RanSoFar.
 */
#include "TestEnv.h"

#include "db/uTaskProcessor.h"

#include <QCoreApplication>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace {
// A task whose work and repeat decision are given by the test.
class TFnTask : public TTaskData
{
public:
    explicit TFnTask(std::function<void()> Work, std::function<bool()> Repeat = {})
        : FWork(std::move(Work)), FRepeat(std::move(Repeat))
    {}
    // An empty FRepeat counts as false here, so a task built without one runs once; calling it
    // unchecked would throw std::bad_function_call.
    bool NeedsRepeat() override { return FRepeat && FRepeat(); }
    // Only raises the flag. A body that should end early has to poll Cancelled itself.
    void Cancel() override { Cancelled = true; }
    std::atomic<bool> Cancelled{false};

protected:
    // An exception from the work passes straight out to the caller, which
    // FailingTaskIsFinishedAndTheNextStillRuns relies on.
    void DoExecute() override { FWork(); }

private:
    std::function<void()> FWork;
    std::function<bool()> FRepeat;
};

class TaskProcessorTest : public TTestEnv
{
protected:
    std::mutex Lock;
    std::vector<int> Ran;
    void Record(int N)
    {
        std::lock_guard Guard(Lock);
        Ran.push_back(N);
    }
    // Returns a copy made under the lock, so the test can compare it while tasks may still be
    // recording.
    std::vector<int> RanSoFar()
    {
        std::lock_guard Guard(Lock);
        return Ran;
    }
};

TEST_F(TaskProcessorTest, TasksRunOneAfterAnotherInOrder)
{
    TTaskProcessor Processor;
    std::atomic<int> Running{0};
    std::atomic<bool> Overlap{false};
    std::vector<std::shared_ptr<TFnTask>> Tasks;
    for (int I = 1; I <= 3; ++I) {
        Tasks.push_back(std::make_shared<TFnTask>([&, I] {
            // A task running alone sees 1 here. A second one entering before the first reaches
            // --Running would see 2 and set Overlap.
            if (++Running > 1)
                Overlap = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            Record(I);
            --Running;
        }));
        // Has to be checked before AddTask, since afterwards the task may finish at any moment.
        EXPECT_FALSE(Tasks.back()->IsFinished()); // never run yet
        Processor.AddTask(Tasks.back());
    }
    ASSERT_TRUE(WaitFor([&] { return Tasks.back()->IsFinished(); }));
    EXPECT_EQ(RanSoFar(), (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(Overlap);
}

TEST_F(TaskProcessorTest, RepeatingTaskRunsUntilItSaysStopAndLetsOthersIn)
{
    TTaskProcessor Processor;
    std::atomic<int> Runs{0};
    // Runs < 4 holds after runs 1 to 3 and fails after run 4, so exactly four runs are expected.
    auto Repeater = std::make_shared<TFnTask>([&] { Record(++Runs); }, [&] { return Runs < 4; });
    Processor.AddTask(Repeater);
    // A second run proves the task is already repeating before Other joins the queue.
    ASSERT_TRUE(WaitFor([&] { return Runs >= 2; }));
    auto Other = std::make_shared<TFnTask>([&] { Record(100); });
    Processor.AddTask(Other);
    ASSERT_TRUE(WaitFor([&] { return Runs >= 4 && Other->IsFinished(); }));
    // Give a wrongly repeating task every chance to run again.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(Runs, 4);
    const auto All = RanSoFar();
    // Only the presence of 100 is checked, because its place among the repeats depends on timing.
    EXPECT_NE(std::find(All.begin(), All.end(), 100), All.end());
}

TEST_F(TaskProcessorTest, ShutdownCancelsTheRunningTaskAndWaitsForIt)
{
    auto Processor = std::make_unique<TTaskProcessor>();
    std::atomic<bool> Started{false};
    std::shared_ptr<TFnTask> Blocking;
    // The lambda reads Blocking by reference, which is why the variable is declared first. A
    // captured copy of the shared_ptr would make the task own itself and never be freed.
    Blocking = std::make_shared<TFnTask>([&] {
        Started = true;
        while (!Blocking->Cancelled)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    auto Queued = std::make_shared<TFnTask>([&] { Record(2); });
    Processor->AddTask(Blocking);
    Processor->AddTask(Queued);
    // Shutdown must find Blocking running and Queued still behind it, so the test waits for the
    // body to start.
    ASSERT_TRUE(WaitFor([&] { return bool(Started); }));
    Processor->Shutdown();
    EXPECT_TRUE(Blocking->Cancelled);
    // Checked without WaitFor: Shutdown itself must have waited for the task to end.
    EXPECT_TRUE(Blocking->IsFinished());
    EXPECT_FALSE(Queued->IsFinished()); // dropped, never run
    // After shutdown new tasks are dropped.
    auto Late = std::make_shared<TFnTask>([&] { Record(3); });
    Processor->AddTask(Late);
    // With the processor destroyed nothing can run later, so the empty list below is final.
    Processor.reset();
    EXPECT_TRUE(RanSoFar().empty());
}

// A task still winding down after Cancel: the old Shutdown ran the caller's event loop while it
// waited, so a window's queued slot could run in the middle of taking the modules down.
TEST_F(TaskProcessorTest, ShutdownNeverRunsTheCallersEventLoop)
{
    for (const bool GivePump : {false, true}) {
        SCOPED_TRACE(GivePump ? "with WhileWaiting" : "without WhileWaiting");
        TTaskProcessor Processor;
        std::atomic<bool> Started{false};
        std::shared_ptr<TFnTask> Slow;
        Slow = std::make_shared<TFnTask>([&] {
            Started = true;
            while (!Slow->Cancelled)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            // Keeps the task busy for 60 ms after Cancel, so Shutdown really has to wait and the
            // callback gets its chance.
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
        });
        Processor.AddTask(Slow);
        ASSERT_TRUE(WaitFor([&] { return bool(Started); }));
        bool Delivered = false;
        // A queued call is only posted here. It comes after WaitFor, so just Shutdown stands
        // between it and the check that Delivered is still false.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [&] { Delivered = true; }, Qt::QueuedConnection);
        int Waits = 0;
        Processor.Shutdown(GivePump ? std::function<void()>([&] { ++Waits; }) : std::function<void()>());
        EXPECT_TRUE(Slow->IsFinished());
        EXPECT_FALSE(Delivered);
        if (GivePump) {
            EXPECT_GT(Waits, 0) << "the caller's callback runs while the task winds down";
        }
        // The counter-check: without it, an event that could never arrive would also pass the test
        // above.
        QCoreApplication::processEvents();
        EXPECT_TRUE(Delivered) << "the event itself was deliverable";
    }
}

TEST_F(TaskProcessorTest, FailingTaskIsFinishedAndTheNextStillRuns)
{
    TTaskProcessor Processor;
    auto Failing = std::make_shared<TFnTask>([] { throw std::runtime_error("boom"); });
    auto Next = std::make_shared<TFnTask>([&] { Record(1); });
    Processor.AddTask(Failing);
    Processor.AddTask(Next);
    // Tasks run in order, so once Next is finished Failing needs no wait of its own.
    ASSERT_TRUE(WaitFor([&] { return Next->IsFinished(); }));
    EXPECT_TRUE(Failing->IsFinished());
}

TEST_F(TaskProcessorTest, StopAcceptingDropsQueuedAndLaterTasks)
{
    TTaskProcessor Processor;
    std::mutex Gate;
    // The gate is locked before Holder is added, so Holder blocks inside its body until the test
    // unlocks it.
    std::unique_lock Closed(Gate);
    std::atomic<bool> Started{false};
    auto Holder = std::make_shared<TFnTask>([&] {
        Started = true;
        std::lock_guard Wait(Gate);
    });
    auto Queued = std::make_shared<TFnTask>([&] { Record(1); });
    Processor.AddTask(Holder);
    Processor.AddTask(Queued);
    ASSERT_TRUE(WaitFor([&] { return bool(Started); }));
    Processor.StopAccepting();
    auto Late = std::make_shared<TFnTask>([&] { Record(2); });
    Processor.AddTask(Late);
    // Opened only after StopAccepting and the late AddTask; any earlier, Holder could end and let
    // Queued start.
    Closed.unlock();
    ASSERT_TRUE(WaitFor([&] { return Holder->IsFinished(); })); // the running task finishes normally
    // Shutdown comes before the negative checks so that no task can still start after them.
    Processor.Shutdown();
    EXPECT_FALSE(Queued->IsFinished());
    EXPECT_FALSE(Late->IsFinished());
    EXPECT_TRUE(RanSoFar().empty());
}

TEST_F(TaskProcessorTest, WaitIdleReturnsAfterQueuedWorkIsDone)
{
    TTaskProcessor Processor;
    std::vector<std::shared_ptr<TFnTask>> Tasks;
    for (int I = 0; I < 5; ++I) {
        Tasks.push_back(std::make_shared<TFnTask>([&, I] { Record(I); }));
        Processor.AddTask(Tasks.back());
    }
    Processor.WaitIdle();
    for (const auto &T : Tasks)
        EXPECT_TRUE(T->IsFinished());
}

TEST(TaskData, DefaultNameIsTheClassName)
{
    TFnTask Task([] {});
    // Compares only the ending, which leaves room for a scope prefix, as the class sits in an
    // unnamed namespace.
    EXPECT_TRUE(Task.GetName().endsWith(QStringLiteral("TFnTask"))) << Task.GetName().toStdString();
}
} // namespace
