#include "cli/uCliCommandList.h"

#include "cli/uCliBasicCommands.h"

TCliCommands AllCommands()
{
    TCliCommands Commands;
    Commands.Add(InitCommand());
    Commands.Add(VersionCommand());
    return Commands;
}
