#include "startup/uModules.h"

#include "clocks/uBroadcastList.h"
#include "clocks/uClockObjList.h"
#include "core/uAppConfig.h"
#include "core/uArUtils.h"
#include "db/uArtistAliasesManager.h"
#include "db/uDBSongsModule.h"
#include "generation/uSongCache.h"
#include "generation/uStatsCache.h"
#include "playlists/uPlaylistLibrary.h"
#include "playlists/uStatTasks.h"
#include "rules/uArFlowRules.h"
#include "rules/uArOptions.h"
#include "rules/uArRestrictions.h"
#include "rules/uQuantitativeRequirements.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <exception>

using namespace Qt::StringLiterals;

std::unique_ptr<TTaskProcessor> TaskProcessor;

void AddGeneralTask(const ITaskDataPtr &Task)
{
    if (TaskProcessor && !TaskProcessor->IsClosing())
        TaskProcessor->AddTask(Task);
}

namespace {

QString ServerFileName()
{
#ifdef Q_OS_WIN
    return u"RotaplannerDB.exe"_s;
#else
    return u"RotaplannerDB"_s;
#endif
}

// The program folder normally holds the server. When it was moved elsewhere (--home,
// ROTAPLANNER_HOME) the server of the installation, beside the executable, serves it.
void InitDatabase()
{
    if (SongsModule)
        return;
    const QString Beside = QCoreApplication::applicationDirPath() + u'/' + ServerFileName();
    if (QFileInfo::exists(AppFilePath(ServerFileName())) || !QFileInfo::exists(Beside)) {
        InitSongsModule();
        return;
    }
    auto Module = std::make_unique<TDBSongsModule>();
    Module->Client().SetServerExecutable(Beside);
    Module->StartAndLoad();
    SongsModule = std::move(Module);
}

// The settings come last: a settings file may name folders that the rules do not know about,
// but never the reverse.
void InitOptions()
{
    InitArOptions();
    InitRestrictions();
    InitFlowRules();
    InitArAdditionalFields();
    LoadSettings();
}

// Each part saves and frees its files even when an earlier part failed to save; the first
// failure is thrown once all are done.
void DoneOptions()
{
    std::exception_ptr First;
    for (void (*Done)() : {DoneArOptions, DoneRestrictions, DoneFlowRules, DoneArAdditionalFields}) {
        try {
            Done();
        } catch (...) {
            if (!First)
                First = std::current_exception();
        }
    }
    if (First)
        std::rethrow_exception(First);
}

// The task retries on its own until the library has loaded, so it may be queued right away.
void InitLastPlayTask()
{
    if (LastSongPlayTask)
        return;
    IPlaylistLibraryPtr Library = SongsModuleLibrary();
    auto Cache = std::make_shared<TStatsCache>(SongsModuleHistory(), Library);
    LastSongPlayTask = std::make_shared<TLastSongPlayTask>(Cache, Library);
    AddGeneralTask(LastSongPlayTask);
}

// Runs after TaskProcessor has been shut down, so no worker uses the cache any more.
void DoneLastPlayTask()
{
    LastSongPlayTask.reset();
}

TStartupHooks DefaultHooks()
{
    TStartupHooks Hooks;
    Hooks.CreateTaskProcessor = [] {
        if (!TaskProcessor)
            TaskProcessor = std::make_unique<TTaskProcessor>();
    };
    Hooks.CloseTaskQueue = [] {
        if (TaskProcessor)
            TaskProcessor->StopAccepting();
    };
    Hooks.DoneTaskProcessor = [] {
        if (TaskProcessor) {
            TaskProcessor->Shutdown();
            TaskProcessor.reset();
        }
    };
    Hooks.FreeTaskProcessor = [] { TaskProcessor.reset(); };
    Hooks.LibraryLoading = [] { return SongsModule && !SongsModule->IsLoaded(); };
    return Hooks;
}

} // namespace

TModuleSequence DefaultModuleSequence()
{
    // One line per module: {stage, init routine, done routine}. Done routines run in the
    // reverse order of this list.
    std::vector<TModuleEntry> Modules = {
        {ssDatabase, InitDatabase, DoneSongsModule},
        {ssOptions, InitOptions, DoneOptions},
        {ssClocks, InitClockObjects, DoneClockObjects},
        {ssBroadcasts, InitBroadcasts, DoneBroadcasts},
        {ssParameters, InitArtistAliases, DoneArtistAliases},
        {ssParameters, InitQuantitativeRequirements, DoneQuantitativeRequirements},
        {ssParameters, InitSongCache, DoneSongCache},
        {ssParameters, InitLastPlayTask, DoneLastPlayTask},
    };
    return TModuleSequence(std::move(Modules), DefaultHooks());
}

QString ProgramVersion()
{
    return u"3.0.0"_s;
}
