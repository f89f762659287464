// The clock editor on the main window's page of a future day: the day's clock, edited in place.
#include "clocks/uClockTreeModel.h"
#include "ui/clocks/uClockWindows.h"
#include "ui/clocks/uTimerForm.h"
#include "ui/uMainFormHooks.h"

#include <QAction>
#include <QPointer>

namespace {

class TClockEditorPage : public IClockEditorPage
{
public:
    TClockEditorPage(TClockModel &Clock, QWidget *Parent) : FForm(new TTimerForm(Clock, Parent))
    {
        FForm->SetEmbedded(true);
    }

    QWidget *Widget() override { return FForm; }
    void ClockChanged() override
    {
        if (FForm)
            FForm->Refresh();
    }
    QAction *MoveUpAction() override { return FForm ? FForm->acnMoveUp : nullptr; }
    QAction *MoveDownAction() override { return FForm ? FForm->acnMoveDown : nullptr; }
    QAction *DeleteAction() override { return FForm ? FForm->acnDelete : nullptr; }
    QAction *AddAction() override { return FForm ? FForm->acnAdd : nullptr; }
    QList<QAction *> MenuActions() override
    {
        QList<QAction *> Columns;
        for (QAction *A : FForm->acnColumns)
            if (A)
                Columns << A;
        return Columns;
    }

private:
    // The widget belongs to the page's parent, which may outlive this object or go first.
    QPointer<TTimerForm> FForm;
};

} // namespace

void InstallClockEditorPage()
{
    SetClockEditorFactory([](TClockModel &Clock, QWidget *Parent) -> std::unique_ptr<IClockEditorPage> {
        return std::make_unique<TClockEditorPage>(Clock, Parent);
    });
}
