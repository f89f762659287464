/*
 * Edits frequency groups through two windows: a list over a private copy of the groups and a small
 * form for a single group. The list window gives its base class the entries, the permissions and
 * the edits, while the base runs the buttons, the selection and the saving. The form turns a group
 * into widget values in Load and back in Store, through a matching pair of conversion functions.
 * The program's own groups change only when they are loaded again after the copy is saved.
 */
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
    // The range has to be set before Load runs, because a spin box clamps what it is given: with
    // Qt's default range of 0 to 99 a stored 120 would show, and later be stored, as 99.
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
    // A default group gives a new entry its starting values. Load ends in UpdateState, which
    // reaches for the OK button, so this comes after FButtons is made.
    Load(TArFreqGroup());
}

// A limit that is switched off only has its fields greyed out; their values stay and Store still
// passes them on together with the off flag. OK needs a name of at least one character, and a
// single space counts.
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
    // The setters signal only when a value really changes, so loading a group equal to what is
    // shown would otherwise leave the enabled states unset.
    UpdateState();
}

void TFreqEditForm::Store(TArFreqGroup &Group) const
{
    TFreqGroupForm Form;
    Form.FreqOn = chbFreq->isChecked();
    Form.Freq = edtFreq->value();
    // The combo position itself is the stored choice, 0 for hours and 1 for days, so the order of
    // the items in the constructor must match what the conversion functions expect. The same holds
    // for MaxPeriod.
    Form.FreqUnit = cmbFreqUnit->currentIndex();
    Form.MaxOn = chbMax->isChecked();
    Form.Max = edtMax->value();
    Form.MaxPeriod = cmbMaxPeriod->currentIndex();
    FormToFreqGroup(Form, Group);
    Group.Name = edtName->text();
}

// ---- TFreqGroupsForm ----------------------------------------------------------------------

TFreqGroupsForm::TFreqGroupsForm(QWidget *Parent)
    : TRuleListForm(Parent, u"lvGroups"_s, TRuleSongsKind::FreqGroup), FCopy(std::make_unique<TArFreqGroups>())
{
    setObjectName(u"TFreqGroupsForm"_s);
    setWindowTitle(u"Blokady częstotliwości"_s);
    lvGroups = List();
    // Fill asks Entries, which reads FCopy, so the copy is loaded first. The -1 makes no entry
    // current.
    FCopy->Load();
    Fill(-1);
}

QList<TRuleListForm::TEntry> TFreqGroupsForm::Entries() const
{
    QList<TEntry> Result;
    for (int I = 0; I < FCopy->Count(); ++I)
        Result.append({FCopy->GroupAt(I)->Id, FCopy->GroupAt(I)->Name});
    return Result;
}

// Also called with -1 when no row is chosen; an id that the copy does not find counts as
// unchangeable.
bool TFreqGroupsForm::CanChange(int Id) const
{
    const TArFreqGroup *Group = FCopy->FindById(Id);
    return Group && !Group->ReadOnly;
}

std::optional<int> TFreqGroupsForm::NewEntry()
{
    TFreqEditForm Dialog(this);
    if (Dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // The group is made only after OK, so a cancelled dialog leaves the copy untouched. Add takes
    // over ownership and returns the id by which the base class selects the new row.
    auto Group = std::make_unique<TArFreqGroup>();
    Dialog.Store(*Group);
    return FCopy->Add(std::move(Group));
}

std::optional<int> TFreqGroupsForm::EditEntry(int Id)
{
    // The result is used without a null check: the base class calls this only after CanChange has
    // found the group.
    TArFreqGroup *Group = FCopy->FindById(Id);
    TFreqEditForm Dialog(this);
    Dialog.Load(*Group);
    if (Dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    Dialog.Store(*Group);
    // Store wrote straight into the group, past the copy, so the copy has to be told that it
    // changed.
    FCopy->MarkModified();
    return Id;
}

void TFreqGroupsForm::RemoveEntry(int Id)
{
    FCopy->RemoveById(Id);
}

TSaveResult TFreqGroupsForm::SaveCopy()
{
    return FCopy->Save();
}

void TFreqGroupsForm::ReloadProgramRules()
{
    // Runs after a successful save, so the load picks up the new contents; there is nothing to
    // refresh while the program holds no groups.
    if (ArFreqGroups)
        ArFreqGroups->Load();
}

void EditFrequencyGroups(QWidget *Parent)
{
    TFreqGroupsForm Form(Parent);
    Form.exec();
}
