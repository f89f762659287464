#pragma once

#include "startup/uModuleSequence.h"
#include "cli/uCliCommands.h"
#include "cli/uCliStartupUi.h"

#include <functional>
#include <memory>

class TCliDBErrorReporter;

// The program's modules for the time of one command: started as the windowed program starts
// them, taken down (saving what saves at exit) when the session ends, also after an error.
// Every command that needs the modules runs in one, so they all start, report and end alike:
// failed library requests are printed instead of logged as alerts, and the library edits still
// queued reach the server before anything goes down, so nothing the command changed is lost.
class TCliSession
{
public:
    // Throws EArError when start-up failed or the song library could not be loaded; what was
    // created is taken down first.
    explicit TCliSession(TCliOutput &Io);
    ~TCliSession();
    TCliSession(const TCliSession &) = delete;
    TCliSession &operator=(const TCliSession &) = delete;

    // Ends the session now; false when an error was shown since the start (at shutdown or by a
    // failed library request).
    bool Close();

private:
    TConsoleStartupUi FUi;
    TModuleSequence FModules;
    std::shared_ptr<TCliDBErrorReporter> FReporter;
    bool FOpen = false;
};

// Work inside a session: its exit status, or ceFailure when the session ended with an error.
int RunInSession(TCliOutput &Io, const std::function<int()> &Work);
