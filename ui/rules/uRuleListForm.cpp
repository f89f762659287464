/*
 * Carries the behaviour shared by the rule windows: it builds the list, the buttons and the songs
 * link, and turns user actions into calls of virtual methods that the derived window implements on
 * its working copy. After a change the list is rebuilt from Entries, never patched row by row. The
 * list starts empty, because virtual calls made in this constructor would not reach the derived
 * class; the derived window calls Fill once its copy is loaded.
 */
#include "ui/rules/uRuleListForm.h"

#include "ui/core/uDialogParts.h"
#include "ui/rules/uRuleMessages.h"
#include "ui/rules/uRuleWidgets.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int IdRole = Qt::UserRole;

} // namespace

TRuleListForm::TRuleListForm(QWidget *Parent, const QString &ListName, TRuleSongsKind Kind) : QDialog(Parent)
{
    resize(420, 460);
    auto *Layout = new QVBoxLayout(this);
    FTop = new QVBoxLayout;
    Layout->addLayout(FTop);
    FList = new QTreeWidget(this);
    FList->setObjectName(ListName);
    SetupList(FList, 22);
    Layout->addWidget(FList);
    lblShowSongs = new QLabel(u"<a href=\"#\">Pokaż utwory z ustawioną blokadą</a>"_s, this);
    lblShowSongs->setObjectName(u"lblShowSongs"_s);
    Layout->addWidget(lblShowSongs);

    acnNew = KeyAction(this, u"acnNew"_s, u"Nowa"_s, QKeySequence(Qt::Key_Insert));
    acnDelete = KeyAction(this, u"acnDelete"_s, u"Usuń"_s, QKeySequence(Qt::Key_Delete));
    acnEdit = KeyAction(this, u"acnEdit"_s, u"Edycja"_s, QKeySequence(Qt::Key_F2));
    auto *Row = new QHBoxLayout;
    for (QAction *Action : {acnNew, acnDelete, acnEdit})
        Row->addWidget(ActionToolButton(Action, this));
    Row->addStretch();
    FButtons = MakeOkCancel(this);
    Row->addWidget(FButtons);
    Layout->addLayout(Row);

    connect(acnNew, &QAction::triggered, this, &TRuleListForm::New);
    connect(acnEdit, &QAction::triggered, this, &TRuleListForm::Edit);
    connect(acnDelete, &QAction::triggered, this, &TRuleListForm::Delete);
    connect(FList, &QTreeWidget::itemDoubleClicked, this, &TRuleListForm::Edit);
    connect(FList, &QTreeWidget::currentItemChanged, this, &TRuleListForm::UpdateActions);
    // Kind is captured by value, since the parameter is gone by the time the link is clicked.
    connect(lblShowSongs, &QLabel::linkActivated, this, [this, Kind] {
        if (const int Id = SelectedId(); Id != -1)
            ShowRuleSongs(this, Kind, Id);
    });
}

TRuleListForm::~TRuleListForm() = default;

// Clearing and selecting can fire the current-item signal halfway through, so UpdateActions runs
// once more at the end. Sorting comes after the selection and does not disturb it, as the current
// item moves along with its row.
void TRuleListForm::Fill(int SelectId)
{
    FList->clear();
    for (const TEntry &Entry : Entries()) {
        auto *Item = new QTreeWidgetItem(FList, {Entry.Name});
        Item->setData(0, IdRole, Entry.Id);
        if (Entry.Id == SelectId)
            FList->setCurrentItem(Item);
    }
    FList->sortItems(0, Qt::AscendingOrder);
    UpdateActions();
}

int TRuleListForm::SelectedId() const
{
    const QTreeWidgetItem *Item = FList->currentItem();
    return Item ? Item->data(0, IdRole).toInt() : -1;
}

void TRuleListForm::UpdateActions()
{
    // With no row chosen the id is -1 and CanChange is still asked, so an override has to answer
    // false for -1.
    const int Id = SelectedId();
    acnDelete->setEnabled(CanChange(Id));
    acnEdit->setEnabled(CanChange(Id));
    // A new entry has no songs yet: the songs carry the ids of the saved file.
    lblShowSongs->setVisible(ShowsSongs() && Id != -1 && !FNewIds.contains(Id));
    OkButton(FButtons)->setEnabled(FModified);
}

void TRuleListForm::MarkChanged()
{
    FModified = true;
    UpdateActions();
}

void TRuleListForm::Changed(int SelectId)
{
    // The flag goes first, because Fill ends in UpdateActions, which reads it to enable OK.
    FModified = true;
    Fill(SelectId);
}

void TRuleListForm::New()
{
    if (const std::optional<int> Id = NewEntry()) {
        // Recorded before Changed, whose rebuild already decides whether the songs link shows for
        // this entry.
        FNewIds.insert(*Id);
        Changed(*Id);
    }
}

void TRuleListForm::Edit()
{
    const int Id = SelectedId();
    // A double click also lands on entries that may not be changed, where the disabled button does
    // not help. EditEntry can therefore count on an id that passed CanChange.
    if (!CanChange(Id))
        return;
    if (const std::optional<int> Edited = EditEntry(Id))
        Changed(*Edited);
}

void TRuleListForm::Delete()
{
    const int Id = SelectedId();
    // The permission is tested first, so the user is not asked about an entry that cannot be
    // deleted.
    if (!CanChange(Id) || !RuleMessages().Ask(this, DeleteQuestion()))
        return;
    RemoveEntry(Id);
    FNewIds.remove(Id);
    Changed(-1);
}

void TRuleListForm::accept()
{
    // Reloading after a failed save would bring back the old rules, so the window stays open with
    // its copy instead.
    if (!SaveOrReport(this, [this] { return SaveCopy(); }))
        return;
    ReloadProgramRules();
    QDialog::accept();
}
