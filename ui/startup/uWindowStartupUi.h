#pragma once

#include "startup/uModuleSequence.h"
#include "ui/startup/uAppDialogs.h"

class QWidget;

// Start-up and shutdown as the windowed program shows them: the work in a modal progress window
// without its cancel button, errors in dialogs over Owner.
class TWindowStartupUi : public IStartupUi
{
public:
    TWindowStartupUi(QWidget *Owner, TErrorDialog ErrorDialog);

    void RunWithProgress(const QString &Operation, const TWork &Work) override;
    void ShowError(const QString &Text) override;

private:
    QWidget *FOwner;
    TErrorDialog FErrorDialog;
};
