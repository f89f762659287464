#pragma once

#include <QString>
#include <functional>
#include <vector>

// What the start-up work sees of the window (or console) that shows its progress.
class IStartupProgress
{
public:
    virtual ~IStartupProgress() = default;
    // Advances the bar by Delta; a non-empty Info replaces the info line. Pumps events.
    virtual void StepBy(int Delta, const QString &Info) = 0;
    virtual void ProcessEvents() = 0;
};

// The user-facing side of start-up and shutdown: the windowed program answers with the modal
// progress window and error dialogs, the command line with its output streams.
class IStartupUi
{
public:
    using TWork = std::function<void(IStartupProgress &Progress)>;

    virtual ~IStartupUi() = default;
    // Runs Work behind a progress display whose operation line is Operation, without a cancel
    // control. Whatever Work throws is thrown again once the display is gone.
    virtual void RunWithProgress(const QString &Operation, const TWork &Work) = 0;
    virtual void ShowError(const QString &Text) = 0;
};

// The six stages of module start-up; each has its advance of the bar and its info line.
enum TStartupStage {
    ssDatabase = 1, // "Łączenie z bazą danych..."
    ssOptions,      // "Ładowanie ustawień..."
    ssClocks,       // "Ładowanie zegarów..."
    ssBroadcasts,   // "Ładowanie audycji..."
    ssParameters,   // "Ładowanie parametrów..."
    ssLibrary       // "Inicjalizacja...": waits for the library load
};

// One module: its init routine runs in its stage; done routines run in the reverse order of the
// inits. Both must tolerate being called when their module is absent (done after a failed or
// partial start-up).
struct TModuleEntry
{
    TStartupStage Stage = ssDatabase;
    std::function<void()> Init;
    std::function<void()> Done;
};

// The background task processor lives outside the stage table: it exists before the progress
// window opens and must be stopped before any module it may be working for goes away.
struct TStartupHooks
{
    std::function<void()> CreateTaskProcessor;
    std::function<void()> CloseTaskQueue;    // close query: accept no more, drop the queued
    std::function<void()> DoneTaskProcessor; // shut down, wait for the worker, free
    std::function<void()> FreeTaskProcessor; // after shutdown: free if still there
    std::function<bool()> LibraryLoading;    // true while the song library load still runs
};

// Brings the modules up and down in a fixed order. Runs on the main thread only; the windowed
// program and the command line drive the same sequence through their own IStartupUi.
class TModuleSequence
{
public:
    TModuleSequence() = default;
    TModuleSequence(std::vector<TModuleEntry> Modules, TStartupHooks Hooks);

    // Creates the task processor, runs InitModules behind the progress display, logs the
    // result and flushes the log. On an error shows "Błąd podczas initializacji: %s" and
    // returns false; the modules created so far stay for FinalizeModules.
    bool RunInitialization(IStartupUi &Ui);
    void InitModules(IStartupProgress &Progress);
    void CloseTaskQueue();
    // Stops the task processor, then the done routines in reverse order. Each error shows
    // "Błąd podczas zamykania: %s"; a failing done routine does not stop the others (each saves
    // its own files), a failing stop of the task processor stops them all.
    void FinalizeModules(IStartupUi &Ui);
    void FreeTaskProcessor();

    static int StageAdvance(TStartupStage Stage);
    static QString StageInfo(TStartupStage Stage);

private:
    void RunStage(TStartupStage Stage, IStartupProgress &Progress);
    void WaitForLibrary(IStartupProgress &Progress);

    std::vector<TModuleEntry> FModules; // stable-sorted by stage: the order of the inits
    TStartupHooks FHooks;
};

// The text of the exception being handled (call inside a catch block).
QString CurrentErrorText();
