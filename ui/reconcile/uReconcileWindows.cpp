/*
 * Registers the openers of two reconciliation windows under their action names. Each opener first
 * takes the day from the main window and stops when there is none. The main window is asked to
 * show the day again only after the dialog was accepted or the undo returned true.
 */
#include "reconcile/uReconcile.h"
#include "ui/reconcile/uReconcileForm.h"
#include "ui/rules/uRuleMessages.h"
#include "ui/uMainForm.h"
#include "ui/uWindowRegistry.h"

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The day the main window shows, when it shows an accepted one; otherwise the user is told.
std::optional<TDateTime> AcceptedDay(QWidget *Parent)
{
    auto *Main = qobject_cast<TMainForm *>(Parent);
    // A parent that is not the main window ends here without a message, so both openers then do
    // nothing.
    if (!Main)
        return std::nullopt;
    const TDateTime Day = EncodeDate(Main->ShownDate());
    if (Main->View() != TDayView::History) {
        RuleMessages().Information(Parent, NotAcceptedText(Day));
        return std::nullopt;
    }
    return Day;
}

void ShowDayAgain(QWidget *Parent)
{
    if (auto *Main = qobject_cast<TMainForm *>(Parent))
        Main->ShowDay(Main->ShownDate(), true);
}

} // namespace

void RegisterReconcileWindows()
{
    RegisterWindow(u"acnReconcile"_s, [](QWidget *Parent) {
        const std::optional<TDateTime> Day = AcceptedDay(Parent);
        if (!Day)
            return;
        TReconcileForm Form(*Day, Parent);
        if (Form.exec() == QDialog::Accepted)
            ShowDayAgain(Parent);
    });
    RegisterWindow(u"acnUndoReconcile"_s, [](QWidget *Parent) {
        if (const std::optional<TDateTime> Day = AcceptedDay(Parent); Day && UndoReconciliation(Parent, *Day))
            ShowDayAgain(Parent);
    });
}
