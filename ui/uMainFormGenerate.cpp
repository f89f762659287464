// "&Generuj": the day flow runs on a worker thread behind the progress window, so the window
// keeps painting and the cancel button answers at once.
#include "ui/uMainForm.h"

#include "generation/uDayGeneration.h"
#include "core/uSaveResult.h"
#include "startup/uModules.h"
#include "ui/core/uProgressForm.h"
#include "ui/playlists/uWindowDayDialogs.h"

#include <QEventLoop>
#include <QThread>

#include <atomic>

using namespace Qt::StringLiterals;

namespace {

// Forwards the generation's progress from its worker to the progress window, which lives on
// the GUI thread; the cancel flag is read back without waiting.
void RouteProgress(TDayGeneration &Generation, TProgressForm &Form, const std::shared_ptr<std::atomic<bool>> &Stop)
{
    QPointer<TProgressForm> Window(&Form);
    Generation.OnInfo = [Window, Stop](TBasePrgressObject *, const QString &Info, bool &Cancel) {
        QMetaObject::invokeMethod(Window, [Window, Info] {
            if (Window)
                Window->SetInfo(Info);
        });
        Cancel = *Stop;
    };
    Generation.OnStep = [Window](TBasePrgressObject *) {
        QMetaObject::invokeMethod(Window, [Window] {
            if (Window)
                Window->StepBy(1);
        });
    };
    Generation.OnSetMax = [Window](TBasePrgressObject *, int Max) {
        QMetaObject::invokeMethod(Window, [Window, Max] {
            if (Window)
                Window->SetMax(Max);
        });
    };
}

} // namespace

void TMainForm::Generate()
{
    if (FDay->View() != TDayView::Future || FGenerating || !FClockPage)
        return;
    const TDateTime Day = FDay->Day();
    QString Refusal = FDay->GenerationRefusal();
    if (Refusal.isEmpty())
        Refusal = TDayGeneration::CheckDay(Day, false);
    if (!Refusal.isEmpty()) {
        ShowErrorDialog(this, Refusal);
        return;
    }
    // The generation reads the day's files; what the editor holds is written first.
    if (!FDay->Clock().FileName().isEmpty())
        if (const TSaveResult Saved = FDay->Clock().SaveClock(FDay->Clock().FileName()); !Saved) {
            ShowErrorDialog(this, Saved.Error());
            return;
        }

    FGenerating = true;
    UpdateActions();
    // No dialogs: a save error comes back in the result and is shown here, on the GUI thread.
    TDayGeneration Generation(std::make_shared<TWindowGenerationQuestions>(this));
    Generation.SetTaskSink(AddGeneralTask);
    TDayGenerationOptions Options;
    Options.Clock = &FDay->Clock();
    Options.Seed = FGenerationSeed;
    TDayGenerationResult Result;
    QString Failure;

    TProgressForm Form(this);
    Form.SetOperation(GenerateOperationText());
    Form.SetInfo(GeneratePreparingText());
    Form.AttachProgress(&Generation);
    auto Stop = std::make_shared<std::atomic<bool>>(false);
    RouteProgress(Generation, Form, Stop);
    Form.OnCancel = [Stop](TProgressForm *) { *Stop = true; };
    Form.OnExecute = [&] {
        QThread *Worker = QThread::create([&] {
            try {
                Result = Generation.Run(Day, Options);
            } catch (const std::exception &E) {
                Failure = QString::fromUtf8(E.what());
            }
        });
        QEventLoop Wait;
        connect(Worker, &QThread::finished, &Wait, &QEventLoop::quit);
        Worker->start();
        Wait.exec();
        Worker->wait();
        delete Worker;
    };
    Form.Execute(true);
    FGenerating = false;

    if (!Failure.isEmpty())
        ShowErrorDialog(this, Failure);
    else if (!Result.Ok && !Result.Saved && !Result.Error.isEmpty())
        ShowErrorDialog(this, Result.Error);
    // The drawn day is in its current file now: showing the day anew takes it to the pending page.
    ShowDay(FShownDate, true);
}
