#include "cli/uCliStartupUi.h"

#include <QCoreApplication>

namespace {

// Start-up steps are not echoed: what they did is in the log lines the command prints.
class TSilentProgress : public IStartupProgress
{
public:
    void StepBy(int, const QString &) override { QCoreApplication::processEvents(); }
    void ProcessEvents() override { QCoreApplication::processEvents(); }
};

} // namespace

void TConsoleStartupUi::RunWithProgress(const QString &, const TWork &Work)
{
    TSilentProgress Progress;
    Work(Progress);
}

void TConsoleStartupUi::ShowError(const QString &Text)
{
    ++FErrorCount;
    FIo.Err << Text << u'\n';
    FIo.Err.flush();
}
