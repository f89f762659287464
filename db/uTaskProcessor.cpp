/*
 * Runs tasks one at a time on a worker thread fed from a mutex-guarded queue. AddTask wakes Run,
 * which releases the lock around each task and sends failures to the log through RunTask. Stop
 * sets FTerminate and cancels the current task; Run then leaves its loops and sets FFinished,
 * which Shutdown polls.
 */
#include "db/uTaskProcessor.h"

#include "core/uArError.h"
#include "core/uMsgLog.h"

#include <chrono>
#include <typeinfo>
#if defined(__GNUG__)
#include <cxxabi.h>
#endif

using namespace std::chrono_literals;

// typeid on the object gives the concrete subclass. The demangled text is allocated with malloc,
// hence std::free; if demangling fails, the raw name is returned.
QString TTaskData::GetName() const
{
    const char *Raw = typeid(*this).name();
#if defined(__GNUG__)
    int Status = 0;
    std::unique_ptr<char, void (*)(void *)> Demangled(abi::__cxa_demangle(Raw, nullptr, nullptr, &Status), std::free);
    if (Status == 0 && Demangled)
        return QString::fromLatin1(Demangled.get());
#endif
    return QString::fromLatin1(Raw);
}

void TTaskData::Execute()
{
    // Cleared on entry, so a repeating task reads as unfinished again during each run.
    FFinished = false;
    try {
        DoExecute();
    } catch (...) {
        FFinished = true;
        throw;
    }
    FFinished = true;
}

TTaskProcessor::TTaskProcessor()
{
    FThread = std::thread([this] { Run(); });
}

TTaskProcessor::~TTaskProcessor()
{
    Stop();
    if (FThread.joinable())
        FThread.join();
}

void TTaskProcessor::AddTask(const ITaskDataPtr &Task)
{
    if (FClosing || !Task)
        return;
    std::lock_guard Guard(FLock);
    if (FTerminate || FFinished)
        return;
    FQueue.push_back(Task);
    FSignalled = true;
    FEvent.notify_all();
}

void TTaskProcessor::StopAccepting()
{
    FClosing = true;
    std::lock_guard Guard(FLock);
    FQueue.clear();
    FIdle.notify_all();
}

void TTaskProcessor::Stop()
{
    ITaskDataPtr Running;
    {
        std::lock_guard Guard(FLock);
        FQueue.clear();
        // The copy keeps the task alive for Cancel even if the worker lets go of it meanwhile.
        Running = FCurrent;
        FTerminate = true;
        FSignalled = true;
        FEvent.notify_all();
        FIdle.notify_all();
    }
    // Outside the lock: a task's Cancel may itself add or wait for work.
    if (Running)
        Running->Cancel();
}

void TTaskProcessor::Shutdown(const std::function<void()> &WhileWaiting)
{
    Stop();
    if (WhileWaiting) {
        while (!FFinished) {
            std::this_thread::sleep_for(10ms);
            WhileWaiting();
        }
    }
    if (FThread.joinable())
        FThread.join();
}

void TTaskProcessor::WaitIdle()
{
    std::unique_lock Guard(FLock);
    FIdle.wait(Guard, [this] { return FFinished || FTerminate || (FQueue.empty() && !FCurrent); });
}

void TTaskProcessor::RunTask(const ITaskDataPtr &Task)
{
    // An exception leaving the thread function would terminate the program, so each kind ends up
    // as a log line.
    QString Error;
    try {
        Task->Execute();
        return;
    } catch (const EArError &E) {
        Error = E.Message();
    } catch (const std::exception &E) {
        Error = QString::fromUtf8(E.what());
    } catch (...) {
        Error = QStringLiteral("Unknown error");
    }
    LogMessage(QStringLiteral("Task Processor: ") + Task->GetName(), llWarning, Error);
}

void TTaskProcessor::Run()
{
    std::vector<ITaskDataPtr> Repeat;
    std::unique_lock Guard(FLock);
    while (!FTerminate) {
        while (!FQueue.empty() && !FTerminate) {
            ITaskDataPtr Task = FQueue.front();
            FQueue.pop_front();
            FCurrent = Task;
            Guard.unlock();
            RunTask(Task);
            // A task that threw is asked as well, so a failing poll can be tried again.
            if (Task->NeedsRepeat()) {
                Repeat.push_back(Task);
                // The pause bounds how often a repeating task can poll; other tasks run back to
                // back, so a queue of library edits is not slowed down by it.
                std::this_thread::sleep_for(10ms);
            }
            Guard.lock();
            FCurrent.reset();
        }
        FIdle.notify_all();
        // Requeued only now: put back at once, a repeating task would keep the inner loop from
        // ending.
        for (auto &Task : Repeat)
            FQueue.push_back(std::move(Task));
        Repeat.clear();
        // The lock has been held since the inner loop ended, so this cannot erase the signal of a
        // newly added task.
        FSignalled = false;
        FEvent.wait_for(Guard, 100ms, [this] { return FSignalled; });
    }
    FQueue.clear();
    FFinished = true;
    FIdle.notify_all();
}
