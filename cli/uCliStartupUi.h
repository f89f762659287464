#pragma once

#include "startup/uModuleSequence.h"
#include "cli/uCliCommands.h"

// Start-up and shutdown on the command line: the work runs directly, errors go to the error
// stream and are counted so that the command can fail with them.
class TConsoleStartupUi : public IStartupUi
{
public:
    explicit TConsoleStartupUi(TCliOutput &Io) : FIo(Io) {}

    void RunWithProgress(const QString &Operation, const TWork &Work) override;
    void ShowError(const QString &Text) override;
    int ErrorCount() const { return FErrorCount; }

private:
    TCliOutput &FIo;
    int FErrorCount = 0;
};
