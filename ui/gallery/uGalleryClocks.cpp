/*
 * Pictures the clock editors, the small dialogs opened from their cells, the definition windows
 * and the weekly package windows. GalleryClocks runs four steps in turn; each builds its windows
 * as local objects, fills them from the station's lists or with fixed sample values, and hands
 * them to Shot under a picture name. The steps pass nothing to each other: they share the gallery
 * and the global lists. Changes made for a picture stay in a form's own model or in a copy, and no
 * step calls a save.
 */
#include "ui/gallery/uGallery.h"

#include "clocks/uBroadcastList.h"
#include "clocks/uClockObjList.h"
#include "clocks/uClockTreeModel.h"
#include "clocks/uTimerList.h"
#include "ui/clocks/uBroadcastForm.h"
#include "ui/clocks/uCategoriesForm.h"
#include "ui/clocks/uCharacterForm.h"
#include "ui/clocks/uClockChoiceList.h"
#include "ui/clocks/uNewClockObjDlg.h"
#include "ui/clocks/uTimeEditDlg.h"
#include "ui/clocks/uTimerForm.h"
#include "ui/clocks/uTimerFormDialogs.h"
#include "ui/clocks/uTimerPackagesForm.h"

#include <QComboBox>
#include <QListWidget>
#include <QTreeView>

using namespace Qt::StringLiterals;

namespace {

// The first clock of the clocks folder, the demo's day.
QString FirstClockPath()
{
    // The list is local and empty until Refresh fills it; with no clocks the result is an empty
    // path.
    TTimerList Timers;
    Timers.Refresh();
    return Timers.Count() > 0 ? Timers.At(0).Path : QString();
}

// Selects the first broadcast position, so that its rows show expanded and selected.
void FocusBroadcast(TTimerForm &Form)
{
    // A clock without broadcasts leaves the tree as it was. The scroll goes to the last child row,
    // not to the broadcast itself, to bring the end of its rows into view: with five children that
    // is row 4.
    for (int Row = 0; Row < Form.Clock().Count(); ++Row)
        if (Form.Clock().Position(Row)->Broadcast()) {
            const QModelIndex Index = Form.Tree().index(Row, 0);
            Form.tvClock->expand(Index);
            Form.tvClock->setCurrentIndex(Index);
            Form.tvClock->scrollTo(Form.Tree().index(Form.Tree().rowCount(Index) - 1, 0, Index));
            return;
        }
}

// The first match in list order wins. The result points into the shared list, so a caller that
// wants to edit must clone it. It is nullptr when the list does not exist or holds no object of
// that kind.
const TBaseClockObject *FirstOfKind(TClockObjType Kind)
{
    for (int I = 0; ClockObjList && I < ClockObjList->Count(); ++I)
        if (ClockObjList->ItemAt(I)->ObjType() == Kind)
            return ClockObjList->ItemAt(I);
    return nullptr;
}

void ClockEditors(TGallery &Gallery)
{
    const QString Path = FirstClockPath();
    {
        TTimerForm Form;
        Form.LoadClock(Path);
        FocusBroadcast(Form);
        Gallery.Shot(&Form, u"TTimerForm-clock"_s);
        // Clears the modified mark while the form still exists, so that it is not destroyed
        // looking as if it held unsaved edits.
        Form.Clock().SetModified(false);
    }
    {
        TTimerForm Form;
        Form.LoadClock(Path);
        Form.SetReadOnly(true);
        Gallery.Shot(&Form, u"TTimerForm-view"_s);
    }
    // The global list may be absent or empty; then this one picture is left out.
    if (BroadcastList && BroadcastList->Count() > 0) {
        TTimerForm Form(nullptr, TClockModel::TMode::Broadcast);
        Form.LoadBroadcast(*BroadcastList->ItemAt(0));
        Gallery.Shot(&Form, u"TTimerForm-broadcast"_s);
    }
}

void CellDialogs(TGallery &Gallery)
{
    TTimeEditDlg Time(nullptr, true, true);
    // Seconds from midnight: 6 * 3600 = 21600 is 06:00.
    Time.SetValue({6 * 3600, true});
    Gallery.Shot(&Time, u"TTimeEditDlg-start"_s, true);
    TCharacterForm Character(nullptr, {u"Ballada"_s, u"Pop"_s, u"Rock"_s, u"Disco"_s}, {u"Rock"_s});
    Gallery.Shot(&Character, u"TCharacterForm"_s, true);
    // The sample lasts one hour, from 72000 (20:00) to 75600 (21:00).
    TBroadcastPropsDlg Props(nullptr, u"Lista przebojów"_s, 20 * 3600, 21 * 3600);
    Gallery.Shot(&Props, u"TBroadcastPropsDlg"_s, true);
    TAdvertPropsDlg Advert(nullptr, u"Reklama o 12:00"_s);
    Gallery.Shot(&Advert, u"TAdvertPropsDlg"_s, true);
}

void DefinitionWindows(TGallery &Gallery)
{
    {
        TCategoriesForm Form;
        if (Form.lbCategories->count() > 0)
            Form.lbCategories->setCurrentRow(0);
        Gallery.Shot(&Form, u"TCategoriesForm"_s, true);
    }
    {
        TNewClockObjDlg Dialog;
        Dialog.PrepareNew();
        Gallery.Shot(&Dialog, u"TNewClockObjDlg-new"_s, true);
    }
    // The second member only ends the picture's name, so a Blank object is shown as
    // TNewClockObjDlg-gap.
    const std::vector<std::pair<TClockObjType, QString>> Kinds = {{TClockObjType::Category, u"category"_s},
                                                                  {TClockObjType::DetailPlayList, u"list"_s},
                                                                  {TClockObjType::Blank, u"gap"_s}};
    for (const auto &[Kind, Name] : Kinds) {
        // The dialog edits a copy: a picture must not change the station's definitions.
        const TBaseClockObject *Item = FirstOfKind(Kind);
        // A kind the station does not use costs only its own picture; the loop goes on with the
        // next.
        if (!Item)
            continue;
        // Declared before the dialog, so the copy outlives the window that was given a reference
        // to it.
        auto Copy = Item->Clone();
        TNewClockObjDlg Dialog;
        Dialog.PrepareEdit(*Copy, false);
        Gallery.Shot(&Dialog, u"TNewClockObjDlg-"_s + Name, true);
    }
    {
        TBroadcastForm Form;
        if (Form.lbBroadcasts->count() > 0)
            Form.lbBroadcasts->setCurrentRow(0);
        Gallery.Shot(&Form, u"TBroadcastForm"_s, true);
    }
}

void PackageWindows(TGallery &Gallery)
{
    TTimerPackagesForm Form;
    TTimerList Timers;
    Timers.Refresh();
    // The demo has no packages: a week of its clocks is shown, never written.
    if (Form.Packages().Count() == 0 && Timers.Count() > 0) {
        TTimerPackage *Package = Form.Packages().NewPackage();
        Package->Name = u"Tydzień"_s;
        QStringList Paths;
        // Days 0 to 5 get the first clock and day 6 an empty path, so the week also shows a day
        // without a clock.
        for (int Day = 0; Day < 7; ++Day)
            Paths << (Day == 6 ? QString() : Timers.At(0).Path);
        Package->SetClocks(Paths);
        // The list is filled once the package has its name and clocks, and the id tells it which
        // package is meant.
        Form.FillList(Package->Id);
    }
    Gallery.Shot(&Form, u"TTimerPackagesForm"_s, true);
    // Counted again, because the sample may have been added just above, or there may be no clock
    // to build it from.
    if (Form.Packages().Count() > 0) {
        TTimerPackageDlg Dialog(nullptr, *Form.Packages().PackageAt(0));
        Gallery.Shot(&Dialog, u"TTimerPackageDlg"_s, true);
    }
    TClockChoiceDlg Choice(nullptr,
                           TTimerChoiceFlag::FromFile | TTimerChoiceFlag::CreateNew | TTimerChoiceFlag::EmptyClock);
    Gallery.Shot(&Choice, u"TClockChoiceDlg"_s, true);
}

} // namespace

void GalleryClocks(TGallery &Gallery)
{
    ClockEditors(Gallery);
    CellDialogs(Gallery);
    DefinitionWindows(Gallery);
    PackageWindows(Gallery);
}
