#pragma once

#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// A unit of background work. Shared by the queue, the worker and whoever created it; the user
// interface never hears from a task, it polls IsFinished and then reads GetResults.
class ITaskData
{
public:
    virtual ~ITaskData() = default;
    virtual QString GetName() const = 0;
    virtual bool IsFinished() const = 0;
    virtual void Execute() = 0;
    virtual void Cancel() = 0;
    virtual bool NeedsRepeat() = 0;
    virtual void GetResults(QStringList &Strings) = 0;
};
using ITaskDataPtr = std::shared_ptr<ITaskData>;

// Common bookkeeping of tasks: subclasses supply DoExecute.
class TTaskData : public ITaskData
{
public:
    QString GetName() const override; // the class name
    bool IsFinished() const override { return FFinished; }
    // Finished is set even when DoExecute throws; the error still reaches the worker's log.
    void Execute() final;
    void Cancel() override {}
    bool NeedsRepeat() override { return false; }
    void GetResults(QStringList &) override {}

protected:
    virtual void DoExecute() = 0;

private:
    std::atomic<bool> FFinished{false};
};

// Runs queued tasks strictly one after another on one owned worker thread. Tasks that ask to
// repeat go back to the end of the queue once it has drained. The queue's mutex guards the
// queue and the current task; it is never held while a task runs, so tasks may add tasks.
class TTaskProcessor
{
public:
    TTaskProcessor();
    ~TTaskProcessor(); // Stop, then joins the worker
    TTaskProcessor(const TTaskProcessor &) = delete;
    TTaskProcessor &operator=(const TTaskProcessor &) = delete;

    void AddTask(const ITaskDataPtr &Task);
    // Drops everything queued and refuses new tasks; a running task finishes normally.
    void StopAccepting();
    // Stops the worker (cancelling the running task) and waits until its body has ended. The
    // processor never runs the caller's event loop itself: a window that must stay painted
    // passes WhileWaiting, which is called every few milliseconds until the worker is done.
    void Shutdown(const std::function<void()> &WhileWaiting = {});
    // Waits until nothing is queued or running (repeating tasks excluded: they would never let
    // it return). Used before shutting down so that queued edits still reach their target.
    void WaitIdle();
    bool IsClosing() const { return FClosing; }

private:
    void Run();
    void RunTask(const ITaskDataPtr &Task);
    void Stop();

    mutable std::mutex FLock;
    std::condition_variable FEvent; // the "Task Processor Wait" event
    std::condition_variable FIdle;  // signalled when the queue drains
    bool FSignalled = true;         // manual-reset state of FEvent
    bool FTerminate = false;
    std::deque<ITaskDataPtr> FQueue;
    ITaskDataPtr FCurrent;
    std::atomic<bool> FClosing{false};
    std::atomic<bool> FFinished{false};
    std::thread FThread;
};
