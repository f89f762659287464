/*
 * Maps action names to window openers in a table built on first use. Registering a name again
 * replaces its opener, and looking up an unknown name yields an empty function.
 */
#include "ui/uWindowRegistry.h"

#include <QHash>

namespace {

QHash<QString, TWindowOpener> &Openers()
{
    static QHash<QString, TWindowOpener> Table;
    return Table;
}

} // namespace

void RegisterWindow(const QString &ActionName, TWindowOpener Opener)
{
    Openers().insert(ActionName, std::move(Opener));
}

TWindowOpener WindowOpener(const QString &ActionName)
{
    return Openers().value(ActionName);
}

QStringList RegisteredWindowNames()
{
    return Openers().keys();
}

void RegisterAllWindows()
{
    static bool Done = false;
    if (Done)
        return;
    // Set before the calls, so a nested call returns at once.
    Done = true;
    RegisterClockWindows();
    RegisterLibraryWindows();
    RegisterRuleWindows();
    RegisterAuditWindows();
    RegisterReconcileWindows();
    RegisterStatisticsWindows();
}
