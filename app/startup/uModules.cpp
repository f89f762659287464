#include "app/startup/uModules.h"

using namespace Qt::StringLiterals;

TModuleSequence DefaultModuleSequence()
{
    // One line per module: {stage, init routine, done routine}. Done routines run in the
    // reverse order of this list.
    std::vector<TModuleEntry> Modules = {
    };

    TStartupHooks Hooks;
    return TModuleSequence(std::move(Modules), std::move(Hooks));
}

QString ProgramVersion()
{
    return u"3.0.0"_s;
}
