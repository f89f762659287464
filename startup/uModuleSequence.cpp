#include "startup/uModuleSequence.h"

#include "core/uArError.h"
#include "core/uMsgLog.h"

#include <QThread>
#include <algorithm>
#include <exception>

using namespace Qt::StringLiterals;

namespace {

const QString InitSource = u"Inicjalizacja"_s;
const QString DoneSource = u"Finalizacja"_s;

struct TStageText
{
    TStartupStage Stage;
    int Advance;
    const char16_t *Info;
};

// The bar's range is 0 to 100, so it is full from the fourth stage on; the later advances only
// keep the numbers the users have always seen.
constexpr TStageText StageTexts[] = {
    {ssDatabase, 10, u"Łączenie z bazą danych..."}, {ssOptions, 20, u"Ładowanie ustawień..."},
    {ssClocks, 30, u"Ładowanie zegarów..."},        {ssBroadcasts, 40, u"Ładowanie audycji..."},
    {ssParameters, 90, u"Ładowanie parametrów..."}, {ssLibrary, 95, u"Inicjalizacja..."},
};

void LogInit(const QString &Text)
{
    LogMessage(InitSource, llInfo, Text);
}

void LogDone(const QString &Text)
{
    LogMessage(DoneSource, llInfo, Text);
}

} // namespace

QString CurrentErrorText()
{
    try {
        throw;
    } catch (const EArError &E) {
        return E.Message();
    } catch (const std::exception &E) {
        return QString::fromUtf8(E.what());
    } catch (...) {
        return u"nieznany błąd"_s;
    }
}

TModuleSequence::TModuleSequence(std::vector<TModuleEntry> Modules, TStartupHooks Hooks)
    : FModules(std::move(Modules)), FHooks(std::move(Hooks))
{
    std::ranges::stable_sort(FModules, {}, &TModuleEntry::Stage);
}

int TModuleSequence::StageAdvance(TStartupStage Stage)
{
    for (const TStageText &T : StageTexts)
        if (T.Stage == Stage)
            return T.Advance;
    return 0;
}

QString TModuleSequence::StageInfo(TStartupStage Stage)
{
    for (const TStageText &T : StageTexts)
        if (T.Stage == Stage)
            return QString::fromUtf16(T.Info);
    return {};
}

bool TModuleSequence::RunInitialization(IStartupUi &Ui)
{
    bool Ok = false;
    try {
        if (FHooks.CreateTaskProcessor)
            FHooks.CreateTaskProcessor();
        Ui.RunWithProgress(u"Ładowanie..."_s, [this](IStartupProgress &Progress) { InitModules(Progress); });
        LogInit(u"Inicjalizacja zakończona pomyślnie."_s);
        Ok = true;
    } catch (...) {
        Ui.ShowError(u"Błąd podczas initializacji: %1"_s.arg(CurrentErrorText()));
    }
    FlushLog();
    return Ok;
}

void TModuleSequence::InitModules(IStartupProgress &Progress)
{
    for (const TStageText &T : StageTexts)
        RunStage(T.Stage, Progress);
}

void TModuleSequence::RunStage(TStartupStage Stage, IStartupProgress &Progress)
{
    Progress.StepBy(StageAdvance(Stage), StageInfo(Stage));
    if (Stage == ssDatabase)
        LogInit(u"Inicjalizacja modułów..."_s);
    if (Stage == ssLibrary)
        LogInit(u"Ładowanie..."_s);
    for (const TModuleEntry &M : FModules)
        if (M.Stage == Stage && M.Init)
            M.Init();
    if (Stage == ssDatabase)
        LogInit(u"Baza danych zainicjalizowana."_s);
    if (Stage == ssLibrary) {
        WaitForLibrary(Progress);
        LogInit(u"Zakończono."_s);
    }
}

// No time limit: the load task always ends (loaded, failed or abandoned), and a failed load
// leaves an empty library rather than a start-up that never finishes.
void TModuleSequence::WaitForLibrary(IStartupProgress &Progress)
{
    if (!FHooks.LibraryLoading)
        return;
    while (FHooks.LibraryLoading()) {
        QThread::msleep(10);
        Progress.ProcessEvents();
    }
}

void TModuleSequence::CloseTaskQueue()
{
    if (FHooks.CloseTaskQueue)
        FHooks.CloseTaskQueue();
}

void TModuleSequence::FinalizeModules(IStartupUi &Ui)
{
    LogDone(u"Finalizowanie modulów..."_s);
    bool WorkerStopped = true;
    try {
        if (FHooks.DoneTaskProcessor)
            FHooks.DoneTaskProcessor();
    } catch (...) {
        WorkerStopped = false;
        Ui.ShowError(u"Błąd podczas zamykania: %1"_s.arg(CurrentErrorText()));
    }
    // A worker that may still run could be using any module. Otherwise a module whose files
    // could not be saved must not cost the others their saves. Reverse iterators rather than a
    // reversed view: clang 14 refuses libstdc++ 12's ranges.
    for (auto It = FModules.crbegin(); It != FModules.crend() && WorkerStopped; ++It) {
        try {
            if (It->Done)
                It->Done();
        } catch (...) {
            Ui.ShowError(u"Błąd podczas zamykania: %1"_s.arg(CurrentErrorText()));
        }
    }
    LogDone(u"Zakończono."_s);
}

void TModuleSequence::FreeTaskProcessor()
{
    if (FHooks.FreeTaskProcessor)
        FHooks.FreeTaskProcessor();
}
