#include "cli/uCliSession.h"

#include "startup/uModules.h"
#include "core/uArError.h"
#include "core/uArUtils.h"
#include "core/uMsgLog.h"

using namespace Qt::StringLiterals;

TCliSession::TCliSession(TCliOutput &Io) : FIo(Io), FUi(Io), FModules(DefaultModuleSequence())
{
    FOpen = true;
    if (!FModules.RunInitialization(FUi)) {
        Close();
        throw EArError(u"Nie można uruchomić modułów programu."_s);
    }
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
    const int Errors = FUi.ErrorCount();
    FModules.CloseTaskQueue();
    FModules.FinalizeModules(FUi);
    FModules.FreeTaskProcessor();
    FlushLog();
    return FUi.ErrorCount() == Errors;
}
