#include "ui/rules/uFreqGroupsForm.h"

#include "core/uArUtils.h"
#include "rules/uRuleEditChecks.h"
#include "ui/rules/uRuleMessages.h"
#include "ui/rules/uRuleWidgets.h"
#include "ui/rules/uRuleWindows.h"

#include <QPushButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int IdRole = Qt::UserRole;

QAction *ListAction(QWidget *Owner, const QString &Name, const QString &Text, const QKeySequence &Key)
{
    auto *Action = new QAction(Text, Owner);
    Action->setObjectName(Name);
    Action->setShortcut(Key);
    Action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    Owner->addAction(Action);
    return Action;
}

QToolButton *ButtonFor(QAction *Action, QWidget *Parent)
{
    auto *Button = new QToolButton(Parent);
    Button->setDefaultAction(Action);
    Button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return Button;
}

} // namespace

// ---- TFreqEditForm ------------------------------------------------------------------------

TFreqEditForm::TFreqEditForm(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(u"TFreqEditForm"_s);
    setWindowTitle(u"Grupa częstotliwości"_s);
    auto *Layout = new QVBoxLayout(this);
    auto *NameRow = new QFormLayout;
    edtName = new QLineEdit(this);
    edtName->setObjectName(u"edtName"_s);
    NameRow->addRow(u"Nazwa:"_s, edtName);
    Layout->addLayout(NameRow);

    auto *Grid = new QGridLayout;
    chbFreq = new QCheckBox(u"Nie częściej niż co"_s, this);
    chbFreq->setObjectName(u"chbFreq"_s);
    edtFreq = new QSpinBox(this);
    edtFreq->setObjectName(u"edtFreq"_s);
    cmbFreqUnit = new QComboBox(this);
    cmbFreqUnit->setObjectName(u"cmbFreqUnit"_s);
    cmbFreqUnit->addItems({u"godzin"_s, u"dni"_s});
    chbMax = new QCheckBox(u"Maksymalnie"_s, this);
    chbMax->setObjectName(u"chbMax"_s);
    edtMax = new QSpinBox(this);
    edtMax->setObjectName(u"edtMax"_s);
    cmbMaxPeriod = new QComboBox(this);
    cmbMaxPeriod->setObjectName(u"cmbMaxPeriod"_s);
    cmbMaxPeriod->addItems({u"dzień"_s, u"tydzień"_s, u"miesiąc"_s});
    for (QSpinBox *Edit : {edtFreq, edtMax})
        Edit->setRange(1, std::numeric_limits<int>::max());
    Grid->addWidget(chbFreq, 0, 0);
    Grid->addWidget(edtFreq, 0, 1);
    Grid->addWidget(cmbFreqUnit, 0, 2, 1, 2);
    Grid->addWidget(chbMax, 1, 0);
    Grid->addWidget(edtMax, 1, 1);
    Grid->addWidget(new QLabel(u"razy na"_s, this), 1, 2);
    Grid->addWidget(cmbMaxPeriod, 1, 3);
    Layout->addLayout(Grid);
    FButtons = MakeOkCancel(this);
    Layout->addWidget(FButtons);

    connect(edtName, &QLineEdit::textChanged, this, &TFreqEditForm::UpdateState);
    connect(chbFreq, &QCheckBox::toggled, this, &TFreqEditForm::UpdateState);
    connect(chbMax, &QCheckBox::toggled, this, &TFreqEditForm::UpdateState);
    Load(TArFreqGroup());
}

void TFreqEditForm::UpdateState()
{
    OkButton(FButtons)->setEnabled(!edtName->text().isEmpty());
    edtFreq->setEnabled(chbFreq->isChecked());
    cmbFreqUnit->setEnabled(chbFreq->isChecked());
    edtMax->setEnabled(chbMax->isChecked());
    cmbMaxPeriod->setEnabled(chbMax->isChecked());
}

void TFreqEditForm::Load(const TArFreqGroup &Group)
{
    const TFreqGroupForm Form = FreqGroupToForm(Group);
    edtName->setText(Group.Name);
    chbFreq->setChecked(Form.FreqOn);
    edtFreq->setValue(Form.Freq);
    cmbFreqUnit->setCurrentIndex(Form.FreqUnit);
    chbMax->setChecked(Form.MaxOn);
    edtMax->setValue(Form.Max);
    cmbMaxPeriod->setCurrentIndex(Form.MaxPeriod);
    UpdateState();
}

void TFreqEditForm::Store(TArFreqGroup &Group) const
{
    TFreqGroupForm Form;
    Form.FreqOn = chbFreq->isChecked();
    Form.Freq = edtFreq->value();
    Form.FreqUnit = cmbFreqUnit->currentIndex();
    Form.MaxOn = chbMax->isChecked();
    Form.Max = edtMax->value();
    Form.MaxPeriod = cmbMaxPeriod->currentIndex();
    FormToFreqGroup(Form, Group);
    Group.Name = edtName->text();
}

// ---- TFreqGroupsForm ----------------------------------------------------------------------

TFreqGroupsForm::TFreqGroupsForm(QWidget *Parent) : QDialog(Parent), FCopy(std::make_unique<TArFreqGroups>())
{
    setObjectName(u"TFreqGroupsForm"_s);
    setWindowTitle(u"Blokady częstotliwości"_s);
    resize(420, 460);
    FCopy->Load();

    auto *Layout = new QVBoxLayout(this);
    lvGroups = new QTreeWidget(this);
    lvGroups->setObjectName(u"lvGroups"_s);
    SetupList(lvGroups, 22);
    Layout->addWidget(lvGroups);
    lblShowSongs = new QLabel(u"<a href=\"#\">Pokaż utwory z ustawioną blokadą</a>"_s, this);
    lblShowSongs->setObjectName(u"lblShowSongs"_s);
    Layout->addWidget(lblShowSongs);

    acnNew = ListAction(this, u"acnNew"_s, u"Nowa"_s, QKeySequence(Qt::Key_Insert));
    acnDelete = ListAction(this, u"acnDelete"_s, u"Usuń"_s, QKeySequence(Qt::Key_Delete));
    acnEdit = ListAction(this, u"acnEdit"_s, u"Edycja"_s, QKeySequence(Qt::Key_F2));
    auto *Row = new QHBoxLayout;
    for (QAction *Action : {acnNew, acnDelete, acnEdit})
        Row->addWidget(ButtonFor(Action, this));
    Row->addStretch();
    FButtons = MakeOkCancel(this);
    Row->addWidget(FButtons);
    Layout->addLayout(Row);

    connect(acnNew, &QAction::triggered, this, &TFreqGroupsForm::NewGroup);
    connect(acnEdit, &QAction::triggered, this, &TFreqGroupsForm::EditGroup);
    connect(acnDelete, &QAction::triggered, this, &TFreqGroupsForm::DeleteGroup);
    connect(lvGroups, &QTreeWidget::itemDoubleClicked, this, &TFreqGroupsForm::EditGroup);
    connect(lvGroups, &QTreeWidget::currentItemChanged, this, &TFreqGroupsForm::UpdateActions);
    connect(lblShowSongs, &QLabel::linkActivated, this, [this] {
        if (const TArFreqGroup *Group = Selected())
            ShowRuleSongs(this, TRuleSongsKind::FreqGroup, Group->Id);
    });
    Fill(-1);
}

TFreqGroupsForm::~TFreqGroupsForm() = default;

void TFreqGroupsForm::Fill(int SelectId)
{
    lvGroups->clear();
    for (int I = 0; I < FCopy->Count(); ++I) {
        const TArFreqGroup *Group = FCopy->GroupAt(I);
        auto *Item = new QTreeWidgetItem(lvGroups, {Group->Name});
        Item->setData(0, IdRole, Group->Id);
        if (Group->Id == SelectId)
            lvGroups->setCurrentItem(Item);
    }
    lvGroups->sortItems(0, Qt::AscendingOrder);
    UpdateActions();
}

TArFreqGroup *TFreqGroupsForm::Selected() const
{
    const QTreeWidgetItem *Item = lvGroups->currentItem();
    return Item ? FCopy->FindById(Item->data(0, IdRole).toInt()) : nullptr;
}

void TFreqGroupsForm::UpdateActions()
{
    const TArFreqGroup *Group = Selected();
    const bool Editable = Group && !Group->ReadOnly;
    acnDelete->setEnabled(Editable);
    acnEdit->setEnabled(Editable);
    lblShowSongs->setVisible(Group && !FNewIds.contains(Group->Id));
    OkButton(FButtons)->setEnabled(FModified);
}

void TFreqGroupsForm::NewGroup()
{
    TFreqEditForm Dialog(this);
    if (Dialog.exec() != QDialog::Accepted)
        return;
    auto Group = std::make_unique<TArFreqGroup>();
    Dialog.Store(*Group);
    const int Id = FCopy->Add(std::move(Group));
    FNewIds.insert(Id);
    FModified = true;
    Fill(Id);
}

void TFreqGroupsForm::EditGroup()
{
    TArFreqGroup *Group = Selected();
    if (!Group || Group->ReadOnly)
        return;
    TFreqEditForm Dialog(this);
    Dialog.Load(*Group);
    if (Dialog.exec() != QDialog::Accepted)
        return;
    Dialog.Store(*Group);
    FCopy->MarkModified();
    FModified = true;
    Fill(Group->Id);
}

void TFreqGroupsForm::DeleteGroup()
{
    const TArFreqGroup *Group = Selected();
    if (!Group || Group->ReadOnly || !RuleMessages().Ask(this, DeleteQuestion()))
        return;
    const int Id = Group->Id;
    FCopy->RemoveById(Id);
    FNewIds.remove(Id);
    FModified = true;
    Fill(-1);
}

void TFreqGroupsForm::accept()
{
    if (!SaveOrReport(this, AppFilePath(TArFreqGroups::FileName()), [this] { return FCopy->Save(); }))
        return;
    if (ArFreqGroups)
        ArFreqGroups->Load();
    QDialog::accept();
}

void EditFrequencyGroups(QWidget *Parent)
{
    TFreqGroupsForm Form(Parent);
    Form.exec();
}
