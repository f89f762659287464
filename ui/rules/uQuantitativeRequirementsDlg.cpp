/*
 * Edits the quantitative requirements in a list window over a private copy, with a second dialog
 * for one requirement that checks its hours as they are typed. Both use one editor object built on
 * the copy, which judges hour ranges, proposes hours for a new entry and converts between a
 * requirement and the form struct. After each confirmed edit the list is rebuilt from the copy,
 * and rows are matched to requirements by id. OK saves only when something changed, and then loads
 * the program's own requirements again.
 */
#include "ui/rules/uQuantitativeRequirementsDlg.h"

#include "core/uArUtils.h"
#include "rules/uArOptions.h"
#include "ui/rules/uRuleMessages.h"
#include "ui/rules/uRuleWidgets.h"
#include "ui/rules/uRuleWindows.h"

#include <QPushButton>
#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSpinBox>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int IdRole = Qt::UserRole;

} // namespace

// ---- TQRequirementEditEdlg ----------------------------------------------------------------

TQRequirementEditEdlg::TQRequirementEditEdlg(const TRequirementsEditor &Editor, int IgnoreId, QWidget *Parent)
    : QDialog(Parent), FEditor(Editor), FIgnoreId(IgnoreId)
{
    setObjectName(u"TQRequirementEditEdlg"_s);
    setWindowTitle(u"Specyfikacja wymagania"_s);
    auto *Layout = new QVBoxLayout(this);

    auto *Hours = new QGroupBox(u"Godziny"_s, this);
    auto *HoursRow = new QHBoxLayout(Hours);
    edtBegin = new QSpinBox(Hours);
    edtBegin->setObjectName(u"edtBegin"_s);
    edtEnd = new QSpinBox(Hours);
    edtEnd->setObjectName(u"edtEnd"_s);
    // Both ends accept 24, so a range can run up to midnight, such as 20 to 24. Whether a pair
    // makes sense is left to RangeValid.
    for (QSpinBox *Edit : {edtBegin, edtEnd})
        Edit->setRange(0, 24);
    HoursRow->addWidget(new QLabel(u"od"_s, Hours));
    HoursRow->addWidget(edtBegin);
    HoursRow->addWidget(new QLabel(u"do"_s, Hours));
    HoursRow->addWidget(edtEnd);
    lblInvalid = new QLabel(TRequirementsEditor::InvalidRangeText(), Hours);
    lblInvalid->setObjectName(u"lblInvalid"_s);
    lblInvalid->setStyleSheet(u"color: red"_s);
    HoursRow->addWidget(lblInvalid);
    HoursRow->addStretch();
    Layout->addWidget(Hours);

    auto *Requirement = new QGroupBox(u"Wymaganie"_s, this);
    auto *ReqForm = new QFormLayout(Requirement);
    cmbKind = new QComboBox(Requirement);
    cmbKind->setObjectName(u"cmbKind"_s);
    // Each item carries the number of its kind, so the selection is read through that number and
    // does not depend on the order of the list.
    for (TCharKind K : AllCharKinds)
        cmbKind->addItem(CharKindName(K), CharKindNumber(K));
    cmbValue = new QComboBox(Requirement);
    cmbValue->setObjectName(u"cmbValue"_s);
    ReqForm->addRow(u"Charakterystyka:"_s, cmbKind);
    ReqForm->addRow(u"Wartość:"_s, cmbValue);
    Layout->addWidget(Requirement);

    auto *Amount = new QGroupBox(u"Ilość"_s, this);
    auto *AmountRow = new QHBoxLayout(Amount);
    edtPercent = new QSpinBox(Amount);
    edtPercent->setObjectName(u"edtPercent"_s);
    edtPercent->setRange(1, 100);
    edtPercent->setValue(50);
    AmountRow->addWidget(new QLabel(u"minimum"_s, Amount));
    AmountRow->addWidget(edtPercent);
    AmountRow->addWidget(new QLabel(u"%"_s, Amount));
    AmountRow->addStretch();
    Layout->addWidget(Amount);

    FButtons = MakeOkCancel(this);
    Layout->addWidget(FButtons);

    connect(edtBegin, &QSpinBox::valueChanged, this, &TQRequirementEditEdlg::UpdateState);
    connect(edtEnd, &QSpinBox::valueChanged, this, &TQRequirementEditEdlg::UpdateState);
    connect(cmbKind, &QComboBox::currentIndexChanged, this, &TQRequirementEditEdlg::FillValues);
    // The first item added to cmbKind became current before the signal was connected, so the
    // values for it have to be filled in by hand. UpdateState likewise gives the warning and the
    // OK button their first state.
    FillValues();
    UpdateState();
}

// Rebuilds the options for the chosen kind and selects the first. With no kind, or a kind without
// an option list, the box stays empty at index -1 and Form reports the value as -1.
void TQRequirementEditEdlg::FillValues()
{
    cmbValue->clear();
    const std::optional<TCharKind> Kind = CharKindFromNumber(cmbKind->currentData().toInt());
    if (const TCharOptionList *List = Kind ? OptionsOf(*Kind) : nullptr)
        for (int I = 0; I < List->Count(); ++I)
            cmbValue->addItem(List->NameAt(I), List->IdAt(I));
    cmbValue->setCurrentIndex(cmbValue->count() > 0 ? 0 : -1);
}

// The hours alone decide whether OK is available; kind, value and percent play no part. The
// warning label and the button always switch together.
void TQRequirementEditEdlg::UpdateState()
{
    const bool Valid = FEditor.RangeValid(edtBegin->value(), edtEnd->value(), FIgnoreId);
    lblInvalid->setVisible(!Valid);
    OkButton(FButtons)->setEnabled(Valid);
}

// The order matters: the kind goes in before the value, because changing the kind refills cmbValue
// and would throw away a value set earlier. The hours pass through a mixed state, for instance 0
// to 0 becoming 8 to 0 before 8 to 12, and the closing UpdateState judges the final pair.
void TQRequirementEditEdlg::SetForm(const TRequirementForm &Form)
{
    edtBegin->setValue(Form.Begin);
    edtEnd->setValue(Form.End);
    // The spin box clamps to 1 to 100, so a percent of 0 would show as 1.
    edtPercent->setValue(Form.Percent);
    cmbKind->setCurrentIndex(cmbKind->findData(Form.Kind ? CharKindNumber(*Form.Kind) : -1));
    // The signal from cmbKind is silent when the index does not change, so the list is filled
    // explicitly. A value that is not among the options gives index -1 and leaves the box blank.
    FillValues();
    cmbValue->setCurrentIndex(cmbValue->findData(Form.Value));
    UpdateState();
}

TRequirementForm TQRequirementEditEdlg::Form() const
{
    TRequirementForm Form;
    Form.Begin = edtBegin->value();
    Form.End = edtEnd->value();
    Form.Percent = edtPercent->value();
    Form.Kind = CharKindFromNumber(cmbKind->currentData().toInt());
    Form.Value = cmbValue->currentIndex() >= 0 ? cmbValue->currentData().toInt() : -1;
    return Form;
}

// ---- TQuantitativeRequirementsDlg ---------------------------------------------------------

TQuantitativeRequirementsDlg::TQuantitativeRequirementsDlg(QWidget *Parent)
    : QDialog(Parent), FCopy(std::make_unique<TQuantitativeRequirements>())
{
    setObjectName(u"TQuantitativeRequirementsDlg"_s);
    setWindowTitle(u"Wymagania ilościowe"_s);
    resize(520, 420);
    // The copy loads with false and the program's own requirements, in accept, with true, as only
    // the latter have listeners to tell.
    FCopy->Load(false);
    // FEditor is declared after FCopy and so is destroyed before it; keep that order, since the
    // editor is built on the copy.
    FEditor = std::make_unique<TRequirementsEditor>(*FCopy);

    auto *Layout = new QVBoxLayout(this);
    lvRequirements = new QTreeWidget(this);
    lvRequirements->setObjectName(u"lvRequirements"_s);
    lvRequirements->setColumnCount(2);
    lvRequirements->setHeaderLabels({u"Hours"_s, u"Descr"_s});
    lvRequirements->setHeaderHidden(true);
    lvRequirements->setRootIsDecorated(false);
    lvRequirements->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvRequirements->setStyleSheet(u"QTreeView::item { height: 24px; }"_s);
    lvRequirements->header()->resizeSection(0, 120);
    Layout->addWidget(lvRequirements);

    const TListEditActions Actions = MakeListEditActions(this);
    acnAdd = Actions.Add;
    acnEdit = Actions.Edit;
    acnDelete = Actions.Delete;
    auto *Row = new QHBoxLayout;
    for (QToolButton *Button : Actions.Buttons)
        Row->addWidget(Button);
    Row->addStretch();
    Row->addWidget(MakeOkCancel(this));
    Layout->addLayout(Row);

    connect(acnAdd, &QAction::triggered, this, &TQuantitativeRequirementsDlg::AddRequirement);
    connect(acnEdit, &QAction::triggered, this, &TQuantitativeRequirementsDlg::EditRequirement);
    connect(acnDelete, &QAction::triggered, this, &TQuantitativeRequirementsDlg::DeleteRequirements);
    connect(lvRequirements, &QTreeWidget::itemDoubleClicked, this, &TQuantitativeRequirementsDlg::EditRequirement);
    connect(lvRequirements, &QTreeWidget::itemSelectionChanged, this, &TQuantitativeRequirementsDlg::UpdateActions);
    Fill(-1);
}

TQuantitativeRequirementsDlg::~TQuantitativeRequirementsDlg() = default;

// Sorts the copy itself, so rows and copy share one order. An edit can move a requirement to
// another row, which is why the selection is restored by id and not by position; -1 selects
// nothing.
void TQuantitativeRequirementsDlg::Fill(int SelectId)
{
    lvRequirements->clear();
    FCopy->Sort();
    QFont Bold = lvRequirements->font();
    Bold.setBold(true);
    for (int I = 0; I < FCopy->Count(); ++I) {
        const TQRequirementEdit *Req = FCopy->ItemAt(I);
        auto *Item = new QTreeWidgetItem(
            lvRequirements,
            {TQuantitativeRequirements::HoursTextOf(*Req), TQuantitativeRequirements::ListTextOf(*Req)});
        Item->setFont(0, Bold);
        Item->setForeground(1, Qt::gray);
        Item->setData(0, IdRole, Req->Id());
        if (Req->Id() == SelectId) {
            lvRequirements->setCurrentItem(Item);
            Item->setSelected(true);
        }
    }
    UpdateActions();
}

QList<int> TQuantitativeRequirementsDlg::SelectedIds() const
{
    QList<int> Ids;
    for (const QTreeWidgetItem *Item : lvRequirements->selectedItems())
        Ids.append(Item->data(0, IdRole).toInt());
    return Ids;
}

void TQuantitativeRequirementsDlg::UpdateActions()
{
    // Several rows can be selected at once: deleting takes one or more, editing exactly one.
    // Adding depends on the editor and not on the selection, and is checked again after every
    // rebuild.
    const int Selected = int(SelectedIds().size());
    acnAdd->setEnabled(FEditor->CanAdd());
    acnEdit->setEnabled(Selected == 1);
    acnDelete->setEnabled(Selected > 0);
}

bool TQuantitativeRequirementsDlg::RunDialog(TQRequirementEdit &Requirement, bool IsNew)
{
    // Passing the requirement's own id keeps it from being judged against itself: changing 8 to 12
    // into 8 to 13 would otherwise be compared with its old hours.
    TQRequirementEditEdlg Dialog(*FEditor, Requirement.Id(), this);
    Dialog.SetForm(TRequirementsEditor::FormOf(Requirement));
    if (IsNew)
        Dialog.edtPercent->setValue(50);
    if (Dialog.exec() != QDialog::Accepted)
        return false;
    // Store stands first so that it runs in both cases. For a new requirement the answer is true
    // even if Store reports no change; otherwise accepting the proposed values as they are would
    // make AddRequirement remove it.
    return TRequirementsEditor::Store(Dialog.Form(), Requirement) || IsNew;
}

void TQuantitativeRequirementsDlg::AddRequirement()
{
    if (!FEditor->CanAdd())
        return;
    int Begin = 0;
    int End = 0;
    // The hours are proposed before Add, so the new and still empty requirement cannot influence
    // them.
    FEditor->ProposedHours(Begin, End);
    // The requirement joins the copy before the dialog opens, because the dialog needs its id. On
    // cancel it is taken out again; the list never showed it, so no rebuild is needed and
    // FModified stays as it was.
    TQRequirementEdit *Requirement = FCopy->Add();
    Requirement->SetBegin(Begin);
    Requirement->SetEnd(End);
    const int Id = Requirement->Id();
    if (!RunDialog(*Requirement, true)) {
        FCopy->RemoveById(Id);
        return;
    }
    FModified = true;
    Fill(Id);
}

void TQuantitativeRequirementsDlg::EditRequirement()
{
    // A double click gets here without passing through acnEdit, so the count is checked again and
    // not left to the enabled state.
    const QList<int> Ids = SelectedIds();
    if (Ids.size() != 1)
        return;
    for (int I = 0; I < FCopy->Count(); ++I)
        if (FCopy->ItemAt(I)->Id() == Ids.first()) {
            if (RunDialog(*FCopy->ItemAt(I), false))
                FModified = true;
            // Fill sorts the copy, so the loop must end here; going on would walk a list whose
            // positions may have shifted.
            Fill(Ids.first());
            return;
        }
}

void TQuantitativeRequirementsDlg::DeleteRequirements()
{
    // The ids are collected first, as the rows keep showing the old state until Fill. The selected
    // requirements go without a question.
    const QList<int> Ids = SelectedIds();
    for (const int Id : Ids)
        FCopy->RemoveById(Id);
    if (!Ids.isEmpty())
        FModified = true;
    Fill(-1);
}

void TQuantitativeRequirementsDlg::accept()
{
    // An unchanged copy is not written. A failed save keeps the window open with the changes, and
    // the program's requirements are loaded only after the file holds the new ones.
    if (FModified) {
        if (!SaveOrReport(this, [this] { return FCopy->Save(); }))
            return;
        if (QuantitativeRequirements)
            QuantitativeRequirements->Load(true);
    }
    QDialog::accept();
}

void EditRequirements(QWidget *Parent)
{
    TQuantitativeRequirementsDlg Dialog(Parent);
    Dialog.exec();
}
