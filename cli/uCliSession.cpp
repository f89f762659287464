#include "cli/uCliSession.h"

#include "app/startup/uModules.h"
#include "core/uArError.h"
#include "core/uArUtils.h"
#include "core/uMsgLog.h"
#include "db/uDBSongsModule.h"

#include <QCoreApplication>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

QString ServerFileName()
{
#ifdef Q_OS_WIN
    return u"RotaplannerDB.exe"_s;
#else
    return u"RotaplannerDB"_s;
#endif
}

// Starting the server here makes the sequence's own start a no-op (the module exists), so the
// rest of the start-up runs exactly as in the windowed program.
void StartSongsModuleWith(const QString &Server)
{
    auto Module = std::make_unique<TDBSongsModule>();
    Module->Client().SetServerExecutable(Server);
    Module->StartAndLoad();
    SongsModule = std::move(Module);
}

} // namespace

QString CliServerExecutable()
{
    if (QFileInfo::exists(AppFilePath(ServerFileName())))
        return {};
    const QString Beside = QCoreApplication::applicationDirPath() + u'/' + ServerFileName();
    return QFileInfo::exists(Beside) ? Beside : QString();
}

TCliSession::TCliSession(TCliOutput &Io)
    : FIo(Io), FUi(Io), FModules(DefaultModuleSequence())
{
    FOpen = true;
    try {
        const QString Server = CliServerExecutable();
        if (!Server.isEmpty() && !SongsModule)
            StartSongsModuleWith(Server);
    } catch (...) {
        FUi.ShowError(u"Błąd podczas initializacji: %1"_s.arg(CurrentErrorText()));
        Close();
        throw EArError(u"Nie można uruchomić modułów programu."_s);
    }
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
