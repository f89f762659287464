#include "cli/uCliSession.h"

#include "startup/uModules.h"
#include "core/uArError.h"
#include "core/uArUtils.h"
#include "core/uMsgLog.h"
#include "db/uDBSongsModule.h"

using namespace Qt::StringLiterals;

// Awaited library requests answer on the main thread, so their failures reach the command's
// error stream and fail the command.
class TCliDBErrorReporter : public IDBErrorReporter
{
public:
    explicit TCliDBErrorReporter(TCliOutput &Io) : FIo(Io) {}
    void ShowDBError(const QString &Text) override
    {
        ++Count;
        FIo.Err << u"Błąd bazy danych: "_s << Text << u'\n';
    }
    int Count = 0;

private:
    TCliOutput &FIo;
};

TCliSession::TCliSession(TCliOutput &Io)
    : FUi(Io), FModules(DefaultModuleSequence()), FReporter(std::make_shared<TCliDBErrorReporter>(Io))
{
    FOpen = true;
    if (!FModules.RunInitialization(FUi)) {
        Close();
        throw EArError(u"Nie można uruchomić modułów programu."_s);
    }
    // Start-up ends with an empty library when the load failed; a command would then work on
    // nothing as if that were the station's library.
    if (!SongsModule)
        return;
    if (const QString LoadError = SongsModule->LastLoadError(); !LoadError.isEmpty()) {
        Close();
        throw EArError(u"Nie można wczytać biblioteki utworów: %1"_s.arg(LoadError));
    }
    SongsModule->SetErrorReporter(FReporter);
}

TCliSession::~TCliSession()
{
    Close();
}

bool TCliSession::Close()
{
    if (!FOpen)
        return true;
    FOpen = false;
    if (SongsModule)
        SongsModule->WaitForQueue();
    FModules.CloseTaskQueue();
    FModules.FinalizeModules(FUi);
    FModules.FreeTaskProcessor();
    FlushLog();
    return FUi.ErrorCount() + FReporter->Count == 0;
}

int RunInSession(TCliOutput &Io, const std::function<int()> &Work)
{
    TCliSession Session(Io);
    const int Result = Work();
    return Session.Close() ? Result : ceFailure;
}
