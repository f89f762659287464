// The main window's "Generuj" at station size, measured as the user sees it: the click, the
// draw behind the progress window, the day shown and painted.
#include "bench/uBenchMainWindow.h"

#include "core/uArUtils.h"
#include "core/uAppConfig.h"
#include "startup/uModules.h"
#include "ui/playlists/uResultForm.h"
#include "ui/uMainForm.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QTextStream>

using namespace Qt::StringLiterals;

namespace {

bool ChooseListedClock(TMainForm &Form)
{
    for (int I = 0; I < Form.lbClocks->count(); ++I)
        if (Form.lbClocks->item(I)->data(Qt::UserRole).toString().endsWith(u".ctm"_s)) {
            Form.lbClocks->setCurrentRow(I);
            Q_EMIT Form.lbClocks->itemActivated(Form.lbClocks->item(I));
            return Form.View() == TDayView::Future;
        }
    return false;
}

} // namespace

bool BenchMainWindow(const QDate &Day, const TBenchReport &Report)
{
    TMainForm Form(DefaultModuleSequence());
    Form.resize(1280, 800);
    Form.show();
    Form.FormActivate();
    if (!Form.Initialized())
        return false;
    Form.ShowDay(Day, true);
    if (Form.View() == TDayView::Empty && !ChooseListedClock(Form))
        return false;
    if (Form.View() != TDayView::Future)
        return false;
    // The start-up's refresh of the whole library's last plays is not what is measured.
    if (TaskProcessor)
        TaskProcessor->WaitIdle();
    QApplication::processEvents();
    RandErrorAction = reContinue;
    Form.SetGenerationSeed(1);
    QElapsedTimer T;
    T.start();
    Form.findChild<QAction *>(u"acnGenerate"_s)->trigger();
    QApplication::processEvents();
    Form.grab();
    const double Seconds = double(T.nsecsElapsed()) / 1e9;
    const bool Shown = Form.View() == TDayView::Pending && Form.Day().Playlist().LineCount() > 0;
    Report(u"Generuj w oknie do narysowanej play listy (%1 pozycji)"_s.arg(Form.Day().Playlist().LineCount()), Seconds,
           u"≤ 0,5 s"_s);
    Form.close();
    return Shown;
}
