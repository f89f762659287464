#pragma once

#include "startup/uModuleSequence.h"
#include "cli/uCliCommands.h"
#include "cli/uCliStartupUi.h"

// The program's modules for the time of one command: started as the windowed program starts
// them, taken down (saving what saves at exit) when the session ends, also after an error.
class TCliSession
{
public:
    // Throws EArError when start-up failed; what was created is taken down first.
    explicit TCliSession(TCliOutput &Io);
    ~TCliSession();
    TCliSession(const TCliSession &) = delete;
    TCliSession &operator=(const TCliSession &) = delete;

    // Ends the session now; false when shutdown reported an error.
    bool Close();

private:
    TCliOutput &FIo;
    TConsoleStartupUi FUi;
    TModuleSequence FModules;
    bool FOpen = false;
};
