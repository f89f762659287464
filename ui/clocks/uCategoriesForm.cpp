/*
 * Manages the clock object definitions in the global ClockObjList, shown as categories with an
 * icon for their kind. Rows store ids, and the commands use these to find the objects, so the
 * sorted rows need not match the list's own order. Accepted changes set FChanged, and done() uses
 * that flag to mark the list modified and save it when the window closes. Several rows can be
 * selected for deleting, but editing needs exactly one. Without a ClockObjList the window stays
 * empty.
 */
#include "ui/clocks/uCategoriesForm.h"

#include "clocks/uClockObjList.h"
#include "ui/clocks/uClockIcons.h"
#include "ui/clocks/uClockPrompts.h"
#include "ui/clocks/uNewClockObjDlg.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Handed to the definition dialog as its name check. Without a list there is nothing to clash
// with, so every name is free.
bool NameIsFree(const QString &Name)
{
    return !ClockObjList || !ClockObjList->FindByName(Name);
}

QToolButton *ActionButton(QAction *Action, QWidget *Parent)
{
    auto *Button = new QToolButton(Parent);
    Button->setDefaultAction(Action);
    Button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Turns an action name such as acnEdit into the button name btnEdit.
    Button->setObjectName(u"btn"_s + Action->objectName().mid(3));
    return Button;
}

} // namespace

TCategoriesForm::TCategoriesForm(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(u"TCategoriesForm"_s);
    setWindowTitle(u"Kategorie"_s);
    lbCategories = new QListWidget(this);
    lbCategories->setObjectName(u"lbCategories"_s);
    // Allows several rows at once, which only the delete command makes use of.
    lbCategories->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lbCategories->setStyleSheet(u"QListWidget::item { height: 22px; }"_s);
    // An empty hint falls back to the action's text, and an omitted key leaves the action without
    // a shortcut; the close action uses both.
    auto Make = [this](const QString &Name, const QString &Text, const QString &Hint, const QKeySequence &Key = {}) {
        auto *A = new QAction(Text, this);
        A->setObjectName(Name);
        A->setToolTip(Hint.isEmpty() ? Text : Hint);
        A->setShortcut(Key);
        addAction(A);
        return A;
    };
    acnNew = Make(u"acnNew"_s, u"Nowa"_s, u"Nowa kategoria"_s, QKeySequence(Qt::Key_Insert));
    acnDelete = Make(u"acnDelete"_s, u"Usuń"_s, u"Usuń kategorie"_s, QKeySequence(Qt::Key_Delete));
    acnEdit = Make(u"acnEdit"_s, u"Edycja"_s, u"Edytuj kategorię"_s, QKeySequence(Qt::CTRL | Qt::Key_E));
    acnClose = Make(u"acnClose"_s, u"Zamknij"_s, QString());
    connect(acnNew, &QAction::triggered, this, &TCategoriesForm::NewDefinition);
    connect(acnDelete, &QAction::triggered, this, &TCategoriesForm::DeleteDefinitions);
    connect(acnEdit, &QAction::triggered, this, &TCategoriesForm::EditDefinition);
    connect(acnClose, &QAction::triggered, this, &QDialog::accept);
    connect(lbCategories, &QListWidget::itemSelectionChanged, this, &TCategoriesForm::UpdateActions);
    connect(lbCategories, &QListWidget::itemDoubleClicked, this, &TCategoriesForm::EditDefinition);
    lbCategories->addActions({acnNew, acnDelete, acnEdit});
    lbCategories->setContextMenuPolicy(Qt::ActionsContextMenu);

    auto *Buttons = new QHBoxLayout;
    for (QAction *A : {acnNew, acnDelete, acnEdit})
        Buttons->addWidget(ActionButton(A, this));
    Buttons->addStretch(1);
    Buttons->addWidget(ActionButton(acnClose, this));
    auto *Layout = new QVBoxLayout(this);
    Layout->addWidget(new QLabel(u"Kategorie:"_s, this));
    Layout->addWidget(lbCategories, 1);
    Layout->addLayout(Buttons);
    resize(420, 520);
    FillList();
}

// Rebuilds the rows in name order, ignoring case, and selects the one whose id is SelectId. Any
// earlier selection is lost, so callers pass the id they want to keep.
void TCategoriesForm::FillList(int SelectId)
{
    lbCategories->clear();
    if (!ClockObjList)
        return;
    std::vector<const TBaseClockObject *> Items;
    for (int I = 0; I < ClockObjList->Count(); ++I)
        Items.push_back(ClockObjList->ItemAt(I));
    std::stable_sort(Items.begin(), Items.end(),
                     [](auto *A, auto *B) { return A->Name().compare(B->Name(), Qt::CaseInsensitive) < 0; });
    for (const TBaseClockObject *Item : Items) {
        auto *Row = new QListWidgetItem(ClockKindIcon(Item->ObjType()), Item->Name(), lbCategories);
        Row->setData(Qt::UserRole, Item->Id());
        if (Item->Id() == SelectId) {
            lbCategories->setCurrentItem(Row);
            lbCategories->scrollToItem(Row);
        }
    }
    UpdateActions();
}

// Gives an id only when exactly one row is selected. With none, or with two or more, the result is
// -1, so an edit cannot pick one of several by chance.
int TCategoriesForm::SelectedId() const
{
    const QList<QListWidgetItem *> Selected = lbCategories->selectedItems();
    return Selected.size() == 1 ? Selected.first()->data(Qt::UserRole).toInt() : -1;
}

// Follows the size of the selection: no rows disable both actions, one row enables both, and three
// rows leave only delete enabled.
void TCategoriesForm::UpdateActions()
{
    const int Count = int(lbCategories->selectedItems().size());
    acnDelete->setEnabled(Count > 0);
    acnEdit->setEnabled(Count == 1);
}

void TCategoriesForm::NewDefinition()
{
    auto Item = TNewClockObjDlg::ShowForNew(this, NameIsFree);
    // No item means the dialog was cancelled.
    if (!Item || !ClockObjList)
        return;
    const TBaseClockObject *Added = ClockObjList->Add(std::move(Item));
    if (!Added)
        return;
    // Set only after the list has taken the item, so a refused addition does not cause a save.
    FChanged = true;
    FillList(Added->Id());
}

void TCategoriesForm::EditDefinition()
{
    TBaseClockObject *Item = ClockObjList ? ClockObjList->FindById(SelectedId()) : nullptr;
    if (!Item)
        return;
    // The dialog changes the item in place, so the old name must be kept from before it opens.
    const QString OldName = Item->Name();
    if (!TNewClockObjDlg::ShowForEdit(this, *Item, NameIsFree))
        return;
    // Runs after every accepted edit, not just a new name, because other properties may have
    // changed too.
    Item->UpdateUsers();
    FChanged = true;
    // With the name unchanged the row keeps its text and place, and the refill is skipped.
    if (Item->Name() != OldName)
        FillList(Item->Id());
}

// Deletes the selected definitions one by one, each after its own question. A refusal or a
// predefined category ends the whole run, while those already deleted stay deleted.
void TCategoriesForm::DeleteDefinitions()
{
    if (!ClockObjList)
        return;
    // Ids are collected up front because rows are destroyed inside the loop below, which would
    // leave pointers to them dangling.
    std::vector<int> Ids;
    for (QListWidgetItem *Row : lbCategories->selectedItems())
        Ids.push_back(Row->data(Qt::UserRole).toInt());
    // In list order, so the user is asked in the order the rows are seen.
    std::sort(Ids.begin(), Ids.end(), [this](int A, int B) {
        // Finds the row that shows an id. If the rows hold ids 7, 3 and 5 and the user picked 5
        // and 7, they are handled as 7, then 5.
        auto Row = [this](int Id) {
            for (int I = 0; I < lbCategories->count(); ++I)
                if (lbCategories->item(I)->data(Qt::UserRole).toInt() == Id)
                    return I;
            return -1;
        };
        return Row(A) < Row(B);
    });
    for (int Id : Ids) {
        if (ClockObjList->IsPredefined(Id)) {
            ClockPrompts().Error(
                this, u"Ta ketoegoria nie może zostać usunięta, ponieważ jest to kategoria predefiniowana."_s);
            break;
        }
        // An id that is no longer in the list is passed over without asking.
        if (!ClockObjList->FindById(Id))
            continue;
        if (!ClockPrompts().Ask(this, u"Czy na pewno usunąć kategorię?"_s))
            break;
        ClockObjList->RemoveById(Id);
        FChanged = true;
        // Takes out just this row instead of refilling, so the rest of the selection survives.
        // takeItem hands the row over to the caller, which must therefore delete it.
        for (int I = 0; I < lbCategories->count(); ++I)
            if (lbCategories->item(I)->data(Qt::UserRole).toInt() == Id)
                delete lbCategories->takeItem(I);
    }
    UpdateActions();
}

// Reached from both accept and reject, so every way of closing the dialog saves. With no accepted
// change nothing is written.
void TCategoriesForm::done(int Result)
{
    if (FChanged && ClockObjList) {
        // Definitions are edited directly in their objects, so the list is marked here before it
        // is saved.
        ClockObjList->SetModified(true);
        // A failed save keeps the list modified; the exit tries again.
        if (const TSaveResult Saved = ClockObjList->Save(); !Saved)
            ClockPrompts().Error(this, Saved.Error());
        // Cleared after a failed save as well, so a second call would not save again from here.
        FChanged = false;
    }
    QDialog::done(Result);
}

// Blocks until the window is closed; saving has been attempted by then if anything changed.
void ShowCategoriesForm(QWidget *Parent)
{
    TCategoriesForm Form(Parent);
    Form.exec();
}
