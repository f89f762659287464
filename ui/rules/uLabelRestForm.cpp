/*
 * Edits the list of labels whose songs are left out of the draw. The window first drops labels the
 * library no longer has, then fills its tree from the program's shared list, and from there on the
 * rows are the working state, each carrying its label id under IdRole. OK rebuilds the shared list
 * from the rows and saves it. The label to add comes from a replaceable picker or, without one,
 * from the labels window.
 */
#include "ui/rules/uLabelRestForm.h"

#include "core/uArUtils.h"
#include "db/uDBSongsModule.h"
#include "rules/uArDisabledLabels.h"
#include "rules/uRuleEditChecks.h"
#include "ui/db/uLabelsForm.h"
#include "ui/rules/uRuleMessages.h"
#include "ui/rules/uRuleWidgets.h"
#include "ui/rules/uRuleWindows.h"

#include <QPushButton>
#include <QAction>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSet>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int IdRole = Qt::UserRole;

// The static is built on first use, so a picker can be installed at any moment, even during static
// initialisation. It starts empty, which PickLabel takes as the sign to open the labels window.
TPickLabel &InstalledPicker()
{
    static TPickLabel Picker;
    return Picker;
}

TLabelRestForm::TLabelExists LibraryLabels()
{
    // Answering true for every id matters here: answering false would prune the whole list and
    // save it empty just because no library is open.
    if (!SongsModule)
        return [](int) { return true; };
    QSet<int> Ids;
    SongsModule->ForEachLabel([&Ids](int Id, const QString &) { Ids.insert(Id); });
    // The lambda keeps its own copy of the ids, so it stays valid after this function returns but
    // does not follow later changes in the library.
    return [Ids](int Id) { return Ids.contains(Id); };
}

} // namespace

void SetLabelPicker(TPickLabel Picker)
{
    InstalledPicker() = std::move(Picker);
}

bool PickLabel(QWidget *Parent, int &Id, QString &Name)
{
    if (InstalledPicker())
        return InstalledPicker()(Parent, Id, Name);
    // The labels window, where a label missing from the library can also be made.
    return PickLabel(Parent, QString(), false, Id, Name);
}

// ---- TLabelRestForm -----------------------------------------------------------------------

TLabelRestForm::TLabelRestForm(QWidget *Parent, TLabelExists LabelExists) : QDialog(Parent)
{
    setObjectName(u"TLabelRestForm"_s);
    setWindowTitle(u"Blokady etykiet"_s);
    resize(420, 420);
    auto *Layout = new QVBoxLayout(this);
    auto *Note = new QLabel(u"Utwory oznaczone tymi etykietami nie będą brane pod uwagę przy losowaniu."_s, this);
    Note->setWordWrap(true);
    Layout->addWidget(Note);
    lvLabels = new QTreeWidget(this);
    lvLabels->setObjectName(u"lvLabels"_s);
    SetupList(lvLabels, 22);
    Layout->addWidget(lvLabels);

    const TListEditActions Actions = MakeListEditActions(this, false);
    acnAdd = Actions.Add;
    acnDelete = Actions.Delete;
    auto *Row = new QHBoxLayout;
    for (QToolButton *Button : Actions.Buttons)
        Row->addWidget(Button);
    Row->addStretch();
    FButtons = MakeOkCancel(this);
    Row->addWidget(FButtons);
    Layout->addLayout(Row);

    connect(acnAdd, &QAction::triggered, this, [this] {
        int Id = -1;
        QString Name;
        if (PickLabel(this, Id, Name))
            AddLabel(Id, Name);
    });
    connect(acnDelete, &QAction::triggered, this, [this] {
        // Deleting the item also takes it out of the tree. The current-item signal may run
        // UpdateActions while FModified is still false, hence the second call after the flag is
        // set.
        delete lvLabels->currentItem();
        FModified = true;
        UpdateActions();
    });
    connect(lvLabels, &QTreeWidget::currentItemChanged, this, &TLabelRestForm::UpdateActions);

    if (ArDisabledLabels) {
        // A label deleted from the library can never match again; the list forgets it at once.
        if (!LabelExists)
            LabelExists = LibraryLabels();
        // The pruning is saved at once, without waiting for OK, so it stands even when the window
        // is cancelled. A failed save is reported and the window still opens with the pruned list.
        if (KeepExistingLabels(*ArDisabledLabels, LabelExists))
            SaveOrReport(this, [] { return ArDisabledLabels->Save(); });
        for (int I = 0; I < ArDisabledLabels->Count(); ++I) {
            auto *Item = new QTreeWidgetItem(lvLabels, {ArDisabledLabels->NameAt(I)});
            Item->setData(0, IdRole, ArDisabledLabels->LabelIdAt(I));
        }
    }
    UpdateActions();
}

void TLabelRestForm::AddLabel(int Id, const QString &Name)
{
    auto *Item = new QTreeWidgetItem(lvLabels, {Name});
    Item->setData(0, IdRole, Id);
    lvLabels->setCurrentItem(Item);
    FModified = true;
    UpdateActions();
}

void TLabelRestForm::UpdateActions()
{
    acnDelete->setEnabled(lvLabels->currentItem() != nullptr);
    OkButton(FButtons)->setEnabled(FModified);
}

void TLabelRestForm::accept()
{
    if (ArDisabledLabels) {
        // Rebuilding from nothing makes deletions take effect without tracking them: with 4 and 7
        // listed, deleting 4 and adding 9 leaves 7 and 9. If the save fails the window stays open
        // with its rows, and OK can be tried again.
        ArDisabledLabels->Clear();
        for (int I = 0; I < lvLabels->topLevelItemCount(); ++I) {
            const QTreeWidgetItem *Item = lvLabels->topLevelItem(I);
            ArDisabledLabels->Add(Item->text(0), Item->data(0, IdRole).toInt());
        }
        ArDisabledLabels->MarkModified();
        if (!SaveOrReport(this, [] { return ArDisabledLabels->Save(); }))
            return;
    }
    QDialog::accept();
}

void EditLabelRestrictions(QWidget *Parent)
{
    TLabelRestForm Form(Parent);
    Form.exec();
}
