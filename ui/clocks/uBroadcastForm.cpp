/*
 * Shows the broadcasts of the global BroadcastList in a sorted list and lets the user add, copy,
 * edit and delete them. Rows carry only the broadcast's id, so a command looks the object up again
 * by the selected id, changes BroadcastList and refills the rows when their names or number may
 * differ. Changes stay in memory while the window is open; done() writes them once on closing.
 * BroadcastList may be null, and then the list is empty and the commands do nothing.
 */
#include "ui/clocks/uBroadcastForm.h"

#include "clocks/uBroadcastList.h"
#include "ui/clocks/uClockPrompts.h"
#include "ui/clocks/uTimerForm.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

TBroadcastForm::TBroadcastForm(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(u"TBroadcastForm"_s);
    setWindowTitle(u"Audycje"_s);
    lbBroadcasts = new QListWidget(this);
    lbBroadcasts->setObjectName(u"lbBroadcasts"_s);
    lbBroadcasts->setStyleSheet(u"QListWidget::item { height: 22px; }"_s);
    // The shortcut works only while the focus is in this window or its child widgets, so Delete or
    // Ctrl+C pressed in another window does not reach these actions. Adding the action to the form
    // is what activates the shortcut.
    auto Make = [this](const QString &Name, const QString &Text, const QString &Hint, const QKeySequence &Key) {
        auto *A = new QAction(Text, this);
        A->setObjectName(Name);
        A->setToolTip(Hint);
        A->setShortcut(Key);
        A->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(A);
        return A;
    };
    acnNew = Make(u"acnNew"_s, u"Nowa"_s, u"Nowa"_s, QKeySequence(Qt::Key_Insert));
    acnCopy = Make(u"acnCopy"_s, u"Kopiuj"_s, u"Kopia audycji"_s, QKeySequence(Qt::CTRL | Qt::Key_C));
    acnDelete = Make(u"acnDelete"_s, u"Usuń"_s, u"Usuń"_s, QKeySequence(Qt::Key_Delete));
    acnEdit = Make(u"acnEdit"_s, u"Edycja"_s, u"Edycja"_s, QKeySequence(Qt::CTRL | Qt::Key_E));
    connect(acnNew, &QAction::triggered, this, &TBroadcastForm::NewBroadcast);
    connect(acnCopy, &QAction::triggered, this, &TBroadcastForm::CopyBroadcast);
    connect(acnDelete, &QAction::triggered, this, &TBroadcastForm::DeleteBroadcast);
    connect(acnEdit, &QAction::triggered, this, &TBroadcastForm::EditBroadcast);
    connect(lbBroadcasts, &QListWidget::itemSelectionChanged, this, &TBroadcastForm::UpdateActions);
    connect(lbBroadcasts, &QListWidget::itemDoubleClicked, this, &TBroadcastForm::EditBroadcast);
    // The list gets the same actions because its context menu is built from its own action list.
    lbBroadcasts->addActions({acnNew, acnCopy, acnDelete, acnEdit});
    lbBroadcasts->setContextMenuPolicy(Qt::ActionsContextMenu);

    auto *Buttons = new QHBoxLayout;
    for (QAction *A : {acnNew, acnCopy, acnDelete, acnEdit}) {
        auto *B = new QToolButton(this);
        B->setDefaultAction(A);
        // Swaps the three-letter prefix, so acnNew gives the button name btnNew.
        B->setObjectName(u"btn"_s + A->objectName().mid(3));
        Buttons->addWidget(B);
    }
    Buttons->addStretch(1);
    btnClose = new QPushButton(u"Zamnknij"_s, this);
    btnClose->setObjectName(u"btnClose"_s);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
    Buttons->addWidget(btnClose);
    auto *Layout = new QVBoxLayout(this);
    Layout->addWidget(new QLabel(u"Audycje:"_s, this));
    Layout->addWidget(lbBroadcasts, 1);
    Layout->addLayout(Buttons);
    resize(420, 480);
    // Comes last because filling touches both the list widget and the actions.
    FillList();
}

// Rebuilds all rows from BroadcastList and selects the one with SelectId; the default -1 is meant
// to match no broadcast and leaves nothing selected.
void TBroadcastForm::FillList(int SelectId)
{
    lbBroadcasts->clear();
    if (!BroadcastList)
        return;
    std::vector<const TBroadcast *> Items;
    for (int I = 0; I < BroadcastList->Count(); ++I)
        Items.push_back(BroadcastList->ItemAt(I));
    // Sorts pointers, so BroadcastList keeps its own order. Names that differ only in case, such
    // as "Rano" and "rano", stay in the order the list holds them.
    std::stable_sort(Items.begin(), Items.end(),
                     [](auto *A, auto *B) { return A->Name().compare(B->Name(), Qt::CaseInsensitive) < 0; });
    for (const TBroadcast *B : Items) {
        auto *Row = new QListWidgetItem(B->Name(), lbBroadcasts);
        Row->setData(Qt::UserRole, B->Id());
        if (B->Id() == SelectId) {
            lbBroadcasts->setCurrentItem(Row);
            lbBroadcasts->scrollToItem(Row);
        }
    }
    // Needed after each refill, as the selection may be gone or may have moved to another row.
    UpdateActions();
}

// Returns -1 when no row is selected, which the callers treat as nothing to work on.
int TBroadcastForm::SelectedId() const
{
    const QList<QListWidgetItem *> Selected = lbBroadcasts->selectedItems();
    return Selected.isEmpty() ? -1 : Selected.first()->data(Qt::UserRole).toInt();
}

void TBroadcastForm::UpdateActions()
{
    const bool Any = SelectedId() >= 0;
    for (QAction *A : {acnCopy, acnDelete, acnEdit})
        A->setEnabled(Any);
}

void TBroadcastForm::NewBroadcast()
{
    if (!BroadcastList)
        return;
    TTimerForm Editor(this, TClockModel::TMode::Broadcast);
    Editor.setWindowFlag(Qt::Window);
    if (!Editor.ExecModal())
        return;
    // The object is created only after the editor was accepted, so cancelling leaves no empty
    // broadcast behind.
    auto Broadcast = std::make_unique<TBroadcast>();
    Editor.BuildBroadcast(*Broadcast);
    const TBroadcast *Added = BroadcastList->Add(std::move(Broadcast));
    // Added is null when the list did not take the broadcast; the rows are then refilled without a
    // selection.
    FillList(Added ? Added->Id() : -1);
}

void TBroadcastForm::EditBroadcast()
{
    TBroadcast *Broadcast = BroadcastList ? BroadcastList->FindById(SelectedId()) : nullptr;
    if (!Broadcast)
        return;
    TTimerForm Editor(this, TClockModel::TMode::Broadcast);
    Editor.setWindowFlag(Qt::Window);
    Editor.LoadBroadcast(*Broadcast);
    if (!Editor.ExecModal())
        return;
    // The name is copied first because BuildBroadcast overwrites this same object.
    const QString OldName = Broadcast->Name();
    Editor.BuildBroadcast(*Broadcast);
    // The edit happens inside an object the list already holds, so the list has to be told about
    // it.
    BroadcastList->ItemChanged(Broadcast);
    // A row shows nothing but the name, so only a new name can change its text or its place in the
    // order.
    if (Broadcast->Name() != OldName)
        FillList(Broadcast->Id());
}

void TBroadcastForm::CopyBroadcast()
{
    const TBroadcast *Source = BroadcastList ? BroadcastList->FindById(SelectedId()) : nullptr;
    if (!Source)
        return;
    const auto Name = ClockPrompts().AskText(this, u"Kopia audycji"_s, u"Zapisz jako:"_s, Source->Name());
    // No value means the question was cancelled.
    if (!Name)
        return;
    auto Copy = std::make_unique<TBroadcast>();
    Copy->AssignWithoutInheritance(*Source);
    TBroadcast *Added = BroadcastList->Add(std::move(Copy));
    // The chosen name is set on the object now in the list, cut to 200 characters: of 250 typed,
    // the first 200 remain.
    if (Added)
        Added->SetName(Name->left(200));
    FillList(Added ? Added->Id() : -1);
}

void TBroadcastForm::DeleteBroadcast()
{
    const int Id = SelectedId();
    // The checks run from left to right, so the user is asked only when there is a list and a
    // selected row.
    if (!BroadcastList || Id < 0 || !ClockPrompts().Ask(this, u"Czy na pewno usunąć audycję?"_s))
        return;
    BroadcastList->RemoveById(Id);
    FillList();
}

// Accept and reject both end here, so changes are saved whether the window is closed by its button
// or by Escape. A failed save shows its error, but the window closes all the same.
void TBroadcastForm::done(int Result)
{
    if (BroadcastList && BroadcastList->Modified())
        if (const TSaveResult Saved = BroadcastList->Save(); !Saved)
            ClockPrompts().Error(this, Saved.Error());
    QDialog::done(Result);
}

// Runs the window modally and returns after it has closed and its changes were handed to Save.
void ShowBroadcastForm(QWidget *Parent)
{
    TBroadcastForm Form(Parent);
    Form.exec();
}
