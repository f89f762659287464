/*
 * Edits the option lists of song characteristics through a TCharOptionsEditor that stands between
 * the window and the program's options. The main form shows one kind at a time and rebuilds its
 * list after each change. Adding and renaming go through a small dialog whose Check callback makes
 * the change in the editor, so an accepted dialog means the change is already done. OK applies the
 * editor to ArOptions and saves, and puts the old options back when the save fails.
 */
#include "ui/rules/uSongCharOptForm.h"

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
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int IdRole = Qt::UserRole;

QSpinBox *YearEdit(QWidget *Parent, const QString &Name, int Value)
{
    auto *Edit = new QSpinBox(Parent);
    Edit->setObjectName(Name);
    // The range has to come before the value: a new spin box stops at 99, so 1980 set first would
    // be cut to 99.
    Edit->setRange(1900, 2100);
    Edit->setValue(Value);
    return Edit;
}

} // namespace

// ---- TNewCharPropForm ---------------------------------------------------------------------

TNewCharPropForm::TNewCharPropForm(TCharKind Kind, QWidget *Parent) : QDialog(Parent), FKind(Kind)
{
    setObjectName(u"TNewCharPropForm"_s);
    setWindowTitle(u"Nowa opcja"_s);
    auto *Layout = new QVBoxLayout(this);
    FPages = new QStackedWidget(this);
    // Both pages are built for every kind, so UpdateState() can touch all the fields without
    // asking which page is shown.
    auto *NamePage = new QWidget(FPages);
    auto *NameForm = new QFormLayout(NamePage);
    edtName = new QLineEdit(NamePage);
    edtName->setObjectName(u"edtName"_s);
    NameForm->addRow(CharKindName(Kind) + u':', edtName);
    FPages->addWidget(NamePage);

    auto *YearPage = new QWidget(FPages);
    auto *YearForm = new QFormLayout(YearPage);
    edtYear = YearEdit(YearPage, u"edtYear"_s, 1980);
    chbRange = new QCheckBox(u"Zakres"_s, YearPage);
    chbRange->setObjectName(u"chbRange"_s);
    edtFrom = YearEdit(YearPage, u"edtFrom"_s, 1980);
    edtTo = YearEdit(YearPage, u"edtTo"_s, 1990);
    YearForm->addRow(u"Rok:"_s, edtYear);
    YearForm->addRow(chbRange);
    YearForm->addRow(u"Od:"_s, edtFrom);
    YearForm->addRow(u"Do:"_s, edtTo);
    FPages->addWidget(YearPage);
    FPages->setCurrentIndex(Kind == TCharKind::Years ? 1 : 0);
    Layout->addWidget(FPages);
    FButtons = MakeOkCancel(this);
    Layout->addWidget(FButtons);

    connect(edtName, &QLineEdit::textChanged, this, &TNewCharPropForm::UpdateState);
    connect(chbRange, &QCheckBox::toggled, this, &TNewCharPropForm::UpdateState);
    // The two ends push each other so that From stays at or below To. With 1980 to 1990, setting
    // From to 1995 lifts To to 1995; the handler of To then finds the ends equal and changes
    // nothing, which ends the exchange.
    connect(edtFrom, &QSpinBox::valueChanged, this, [this](int Value) {
        if (edtTo->value() < Value)
            edtTo->setValue(Value);
    });
    connect(edtTo, &QSpinBox::valueChanged, this, [this](int Value) {
        if (edtFrom->value() > Value)
            edtFrom->setValue(Value);
    });
    UpdateState();
}

void TNewCharPropForm::UpdateState()
{
    const bool Years = FKind == TCharKind::Years;
    // A year field holds a number at all times, so only the name page can be too empty to confirm.
    OkButton(FButtons)->setEnabled(Years || !edtName->text().isEmpty());
    edtYear->setEnabled(!chbRange->isChecked());
    edtFrom->setEnabled(chbRange->isChecked());
    edtTo->setEnabled(chbRange->isChecked());
}

void TNewCharPropForm::SetText(const QString &Text)
{
    if (FKind != TCharKind::Years) {
        edtName->setText(Text);
        return;
    }
    int From = 0;
    int To = 0;
    // Both outcomes use From: as the lower end of a range, or as the single year when the text is
    // no range.
    const bool Range = ParseYearRange(Text, From, To);
    chbRange->setChecked(Range);
    if (Range) {
        // The handlers that link the two ends run here too. Loading 1960 to 1970 over the initial
        // 1980 to 1990 first sets To to 1970, which pulls From down to 1970, and then From goes to
        // 1960.
        edtTo->setValue(To);
        edtFrom->setValue(From);
    } else {
        edtYear->setValue(From);
    }
}

QString TNewCharPropForm::Text() const
{
    if (FKind != TCharKind::Years)
        return edtName->text();
    if (chbRange->isChecked())
        return YearOptionText(edtFrom->value(), edtTo->value(), true);
    // A single year is passed as both ends, with false to mark that it is no range.
    return YearOptionText(edtYear->value(), edtYear->value(), false);
}

void TNewCharPropForm::accept()
{
    // Check may carry out the change as well as test it, so it is called once per press of OK.
    // Without a Check the text is accepted as it is.
    const QString Error = Check ? Check(Text()) : QString();
    if (!Error.isEmpty()) {
        RuleMessages().Error(this, Error);
        return;
    }
    QDialog::accept();
}

// ---- TSongCharOptForm ---------------------------------------------------------------------

TSongCharOptForm::TSongCharOptForm(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(u"TSongCharOptForm"_s);
    setWindowTitle(u"Charakterystyki utworu"_s);
    resize(460, 460);
    // Stands in when the program has no options loaded, so the editor still gets an object to
    // start from. Being static, it outlives the form.
    static const TArOptions Empty;
    FEditor = std::make_unique<TCharOptionsEditor>(ArOptions ? *ArOptions : Empty);

    auto *Layout = new QVBoxLayout(this);
    auto *Top = new QFormLayout;
    cmbKind = new QComboBox(this);
    cmbKind->setObjectName(u"cmbKind"_s);
    // The number of the kind travels with the row as its data, so Kind() does not depend on the
    // order of the rows.
    for (TCharKind K : AllCharKinds)
        cmbKind->addItem(CharKindName(K), CharKindNumber(K));
    Top->addRow(u"Charakterystyka:"_s, cmbKind);
    Layout->addLayout(Top);
    Layout->addWidget(new QLabel(u"Dostępne opcje:"_s, this));
    auto *Middle = new QHBoxLayout;
    lbOptions = new QListWidget(this);
    lbOptions->setObjectName(u"lbOptions"_s);
    Middle->addWidget(lbOptions, 1);
    auto *Side = new QVBoxLayout;
    const TListEditActions Actions = MakeListEditActions(this);
    acnAdd = Actions.Add;
    acnEdit = Actions.Edit;
    acnDelete = Actions.Delete;
    for (QToolButton *Button : Actions.Buttons) {
        Button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        Side->addWidget(Button);
    }
    auto *Note = new QLabel(u"Uwaga! Usunięcie opcji może zdesynchronizować bazę danych."_s, this);
    Note->setWordWrap(true);
    Note->setMaximumWidth(140);
    Side->addWidget(Note);
    Side->addStretch();
    Middle->addLayout(Side);
    Layout->addLayout(Middle);
    FButtons = MakeOkCancel(this);
    Layout->addWidget(FButtons);

    // Connected after the combo box is filled, because adding the first row already changes the
    // index, at a time when lbOptions does not exist yet. The lambda drops the signal's argument,
    // which ShowKind would otherwise take for the id to select.
    connect(cmbKind, &QComboBox::currentIndexChanged, this, [this] { ShowKind(); });
    connect(lbOptions, &QListWidget::currentItemChanged, this, &TSongCharOptForm::UpdateActions);
    connect(lbOptions, &QListWidget::itemDoubleClicked, this, &TSongCharOptForm::EditOption);
    connect(acnAdd, &QAction::triggered, this, &TSongCharOptForm::AddOption);
    connect(acnEdit, &QAction::triggered, this, &TSongCharOptForm::EditOption);
    connect(acnDelete, &QAction::triggered, this, &TSongCharOptForm::DeleteOption);
    // Fills the list for the first kind, whose index change went by before the connection was
    // made.
    ShowKind();
}

TCharKind TSongCharOptForm::Kind() const
{
    // A combo box without usable data falls back to Type instead of failing.
    return CharKindFromNumber(cmbKind->currentData().toInt()).value_or(TCharKind::Type);
}

void TSongCharOptForm::ShowKind(int SelectId)
{
    // Clearing deletes the old items, so callers must take what they need from an item before they
    // come here.
    lbOptions->clear();
    const TCharOptionList &List = FEditor->Shown(Kind());
    for (int I = 0; I < List.Count(); ++I) {
        auto *Item = new QListWidgetItem(List.NameAt(I), lbOptions);
        Item->setData(IdRole, List.IdAt(I));
        // The default SelectId of -1 leaves the list without a current item, provided no option
        // has that id.
        if (List.IdAt(I) == SelectId)
            lbOptions->setCurrentItem(Item);
    }
    // Called directly because an edit can change what Modified() answers, and with it the OK
    // button, without a different row being selected.
    UpdateActions();
}

void TSongCharOptForm::UpdateActions()
{
    acnEdit->setEnabled(lbOptions->currentItem() != nullptr);
    acnDelete->setEnabled(lbOptions->currentItem() != nullptr);
    OkButton(FButtons)->setEnabled(FEditor->Modified());
}

void TSongCharOptForm::AddOption()
{
    const TCharKind K = Kind();
    TNewCharPropForm Dialog(K, this);
    // The editor adds the option while the dialog is still open; a refusal comes back as the
    // message to show, and the user can correct the text.
    Dialog.Check = [this, K](const QString &Text) { return FEditor->Add(K, Text); };
    // LastId picks out the option just added, so it becomes the current row.
    if (Dialog.exec() == QDialog::Accepted)
        ShowKind(FEditor->LastId(K));
}

void TSongCharOptForm::EditOption()
{
    // A double click reaches this method without passing through acnEdit, so the item is checked
    // here too.
    const QListWidgetItem *Item = lbOptions->currentItem();
    if (!Item)
        return;
    const TCharKind K = Kind();
    // The id is copied out because it must outlast the item, which ShowKind deletes when it
    // rebuilds the list.
    const int Id = Item->data(IdRole).toInt();
    TNewCharPropForm Dialog(K, this);
    Dialog.setWindowTitle(u"Edycja opcji"_s);
    Dialog.SetText(Item->text());
    // The option is renamed by id, so it keeps its identity under the new text.
    Dialog.Check = [this, K, Id](const QString &Text) { return FEditor->Rename(K, Id, Text); };
    if (Dialog.exec() == QDialog::Accepted)
        ShowKind(Id);
}

void TSongCharOptForm::DeleteOption()
{
    const QListWidgetItem *Item = lbOptions->currentItem();
    if (!Item)
        return;
    // Works on the editor alone; the program's options change when OK is pressed. The rebuilt list
    // has no current row, which turns Edit and Delete off until one is picked.
    FEditor->Delete(Kind(), Item->data(IdRole).toInt());
    ShowKind();
}

void TSongCharOptForm::accept()
{
    // With no program options there is nothing to apply or save, and the window simply closes.
    if (ArOptions) {
        // A failed save leaves the program's options as they were, so Cancel stays a cancel.
        const TCharOptionsEditor Before(*ArOptions);
        // The options must be changed before the save, since SaveCharacteristics writes what
        // ArOptions holds.
        FEditor->ApplyTo(*ArOptions);
        if (!SaveOrReport(this, AppFilePath(TArOptions::CharacteristicsFileName()),
                          [] { return ArOptions->SaveCharacteristics(); })) {
            // The editor keeps the user's changes, so OK can be pressed again after the cause of
            // the failure is gone.
            Before.ApplyTo(*ArOptions);
            return;
        }
    }
    QDialog::accept();
}

void EditCharacteristicOptions(QWidget *Parent)
{
    TSongCharOptForm Form(Parent);
    Form.exec();
}
