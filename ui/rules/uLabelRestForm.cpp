#include "ui/rules/uLabelRestForm.h"

#include "core/uArUtils.h"
#include "db/uDBSongsModule.h"
#include "rules/uArDisabledLabels.h"
#include "rules/uRuleEditChecks.h"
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

TPickLabel &InstalledPicker()
{
    static TPickLabel Picker;
    return Picker;
}

TLabelRestForm::TLabelExists LibraryLabels()
{
    if (!SongsModule)
        return [](int) { return true; };
    QSet<int> Ids;
    SongsModule->ForEachLabel([&Ids](int Id, const QString &) { Ids.insert(Id); });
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
    TLabelPickDlg Dialog(Parent);
    return Dialog.exec() == QDialog::Accepted && Dialog.Selected(Id, Name);
}

// ---- TLabelPickDlg ------------------------------------------------------------------------

TLabelPickDlg::TLabelPickDlg(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(u"TLabelPickDlg"_s);
    setWindowTitle(u"Etykiety"_s);
    resize(320, 400);
    auto *Layout = new QVBoxLayout(this);
    lvLabels = new QTreeWidget(this);
    lvLabels->setObjectName(u"lvLabels"_s);
    SetupList(lvLabels, 22);
    if (SongsModule)
        SongsModule->ForEachLabel([this](int Id, const QString &Value) {
            auto *Item = new QTreeWidgetItem(lvLabels, {Value});
            Item->setData(0, IdRole, Id);
        });
    lvLabels->sortItems(0, Qt::AscendingOrder);
    Layout->addWidget(lvLabels);
    Layout->addWidget(MakeOkCancel(this));
    connect(lvLabels, &QTreeWidget::itemDoubleClicked, this, &QDialog::accept);
}

bool TLabelPickDlg::Selected(int &Id, QString &Name) const
{
    const QTreeWidgetItem *Item = lvLabels->currentItem();
    if (!Item)
        return false;
    Id = Item->data(0, IdRole).toInt();
    Name = Item->text(0);
    return true;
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

    acnAdd = new QAction(u"Dodaj"_s, this);
    acnAdd->setObjectName(u"acnAdd"_s);
    acnAdd->setShortcut(QKeySequence(Qt::Key_Insert));
    acnDelete = new QAction(u"Usuń"_s, this);
    acnDelete->setObjectName(u"acnDelete"_s);
    acnDelete->setShortcut(QKeySequence(Qt::Key_Delete));
    auto *Row = new QHBoxLayout;
    for (QAction *Action : {acnAdd, acnDelete}) {
        Action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(Action);
        auto *Button = new QToolButton(this);
        Button->setDefaultAction(Action);
        Row->addWidget(Button);
    }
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
        delete lvLabels->currentItem();
        FModified = true;
        UpdateActions();
    });
    connect(lvLabels, &QTreeWidget::currentItemChanged, this, &TLabelRestForm::UpdateActions);

    if (ArDisabledLabels) {
        // A label deleted from the library can never match again; the list forgets it at once.
        if (!LabelExists)
            LabelExists = LibraryLabels();
        if (KeepExistingLabels(*ArDisabledLabels, LabelExists))
            ArDisabledLabels->Save();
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
        ArDisabledLabels->Clear();
        for (int I = 0; I < lvLabels->topLevelItemCount(); ++I) {
            const QTreeWidgetItem *Item = lvLabels->topLevelItem(I);
            ArDisabledLabels->Add(Item->text(0), Item->data(0, IdRole).toInt());
        }
        ArDisabledLabels->MarkModified();
        if (!SaveOrReport(this, AppFilePath(TArDisabledLabels::FileName()), [] { return ArDisabledLabels->Save(); }))
            return;
    }
    QDialog::accept();
}

void EditLabelRestrictions(QWidget *Parent)
{
    TLabelRestForm Form(Parent);
    Form.exec();
}
