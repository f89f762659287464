/*
 * Runs start-up work inside a modal progress window and shows errors through the given handler, or
 * in the standard error dialog if there is none. TFormProgress passes the steps reported by the
 * work on to the window.
 */
#include "ui/startup/uWindowStartupUi.h"

#include "ui/core/uProgressForm.h"

#include <QCoreApplication>
#include <memory>

namespace {

class TFormProgress : public IStartupProgress
{
public:
    explicit TFormProgress(TProgressForm &Form) : FForm(Form) {}
    void StepBy(int Delta, const QString &Info) override { FForm.StepBy(Delta, Info); }
    void ProcessEvents() override { QCoreApplication::processEvents(); }

private:
    TProgressForm &FForm;
};

} // namespace

TWindowStartupUi::TWindowStartupUi(QWidget *Owner, TErrorDialog ErrorDialog)
    : FOwner(Owner), FErrorDialog(std::move(ErrorDialog))
{}

void TWindowStartupUi::RunWithProgress(const QString &Operation, const TWork &Work)
{
    // Owned here rather than by the window so that it is gone before an error dialog opens.
    auto Form = std::make_unique<TProgressForm>(FOwner);
    Form->SetOperation(Operation);
    Form->SetInfo(QString());
    TProgressForm *F = Form.get();
    // Work is captured by reference, which holds because Execute runs the callback before this
    // method returns and the form is destroyed.
    Form->OnExecute = [F, &Work] {
        TFormProgress Progress(*F);
        Work(Progress);
    };
    Form->Execute(false);
}

void TWindowStartupUi::ShowError(const QString &Text)
{
    if (FErrorDialog)
        FErrorDialog(Text);
    else
        ShowErrorDialog(FOwner, Text);
}
