/*
 * Opens the clock editor for a new, a chosen or a given clock, and puts these functions into the
 * main window's registry under action names. The edit and view variants ask for a file first; an
 * empty path means that none was chosen, and no editor opens.
 */
#include "ui/clocks/uClockWindows.h"

#include "clocks/uTimerList.h"
#include "ui/clocks/uBroadcastForm.h"
#include "ui/clocks/uCategoriesForm.h"
#include "ui/clocks/uClockPrompts.h"
#include "ui/clocks/uTimerForm.h"
#include "ui/clocks/uTimerPackagesForm.h"
#include "ui/uMainFormHooks.h"
#include "ui/uWindowRegistry.h"

using namespace Qt::StringLiterals;

namespace {

QString ChooseClockFile(QWidget *Parent)
{
    return ClockPrompts().OpenFile(Parent, u"Otwórz zegar"_s, TTimerList().Folder());
}

} // namespace

void ShowNewClockEditor(QWidget *Parent)
{
    TTimerForm Editor(Parent);
    Editor.ExecModal();
}

void ShowEditClockEditor(QWidget *Parent)
{
    if (const QString Path = ChooseClockFile(Parent); !Path.isEmpty())
        ShowClockFileEditor(Parent, Path);
}

void ShowClockFileEditor(QWidget *Parent, const QString &Path)
{
    TTimerForm Editor(Parent);
    Editor.LoadClock(Path);
    Editor.ExecModal();
}

void ShowViewClockEditor(QWidget *Parent)
{
    const QString Path = ChooseClockFile(Parent);
    if (Path.isEmpty())
        return;
    TTimerForm Editor(Parent);
    Editor.LoadClock(Path);
    // SetReadOnly ends with UpdateActions, so the actions already match the loaded clock when the
    // window is shown.
    Editor.SetReadOnly(true);
    Editor.ExecModal();
}

void RegisterClockWindows()
{
    InstallClockEditorPage();
    RegisterWindow(u"acnNewClock"_s, ShowNewClockEditor);
    RegisterWindow(u"acnEditClock"_s, ShowEditClockEditor);
    RegisterWindow(u"acnViewClock"_s, ShowViewClockEditor);
    // This opener takes a path besides the parent, so it has a hook of its own instead of an
    // action name.
    SetClockFileEditor(ShowClockFileEditor);
    RegisterWindow(u"acnCategories"_s, ShowCategoriesForm);
    RegisterWindow(u"acnBroadcasts"_s, ShowBroadcastForm);
    RegisterWindow(u"acnClockPackages"_s, ShowTimerPackagesForm);
}
