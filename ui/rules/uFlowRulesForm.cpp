/*
 * Holds two dialogs: one edits a single flow rule, the other the list of rules together with album
 * separation and the music categories. The list dialog works on FCopy, its own TArFlowRules, so
 * edits stay there until SaveCopy writes them; ReloadProgramRules then makes the shared
 * ArFlowRules read its rules again. For a new or changed rule it runs the rule dialog, which fills
 * its widgets in Load, checks the rule in accept and gives it back through Store. The option and
 * category lists come from ArOptions and stay empty when that is null.
 */
#include "ui/rules/uFlowRulesForm.h"

#include "core/uArUtils.h"
#include "rules/uArOptions.h"
#include "ui/rules/uRuleMessages.h"
#include "ui/rules/uRuleWidgets.h"
#include "ui/rules/uRuleWindows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {

// Items keep their option or category id under this role, since a row number says nothing about
// the id.
constexpr int IdRole = Qt::UserRole;
// The kinds a flow rule may read, in the order the combo box offers them.
constexpr TCharKind FlowKinds[] = {TCharKind::Tempo, TCharKind::Atmosphere, TCharKind::Vocal, TCharKind::Language,
                                   TCharKind::Type};

QListWidget *OptionList(QWidget *Parent, const QString &Name)
{
    auto *List = new QListWidget(Parent);
    List->setObjectName(Name);
    List->setMinimumHeight(90);
    return List;
}

// Rebuilds the list for Kind and ticks the options whose ids are in Checked. Ids in Checked that
// the kind does not offer have no item to show them, so CheckedOptions will not return them.
void FillOptionList(QListWidget *List, TCharKind Kind, const QList<int> &Checked)
{
    List->clear();
    const TCharOptionList *Options = ArOptions ? ArOptions->Options(Kind) : nullptr;
    for (int I = 0; Options && I < Options->Count(); ++I) {
        // Passing the list to the constructor also appends the item and gives the list ownership
        // of it.
        auto *Item = new QListWidgetItem(Options->NameAt(I), List);
        Item->setData(IdRole, Options->IdAt(I));
        Item->setFlags(Item->flags() | Qt::ItemIsUserCheckable);
        // The check state has to be set even when unticked, because an item without one shows no
        // check box.
        Item->setCheckState(Checked.contains(Options->IdAt(I)) ? Qt::Checked : Qt::Unchecked);
    }
}

// Returns the ticked ids in list order, not in the order in which they were ticked.
QList<int> CheckedOptions(const QListWidget *List)
{
    QList<int> Ids;
    for (int I = 0; I < List->count(); ++I)
        if (List->item(I)->checkState() == Qt::Checked)
            Ids << List->item(I)->data(IdRole).toInt();
    return Ids;
}

// The widgets in Layout were created as children of the dialog; setLayout moves them under the new
// page, so they are shown and hidden with it.
QWidget *Page(QWidget *Parent, QLayout *Layout)
{
    auto *W = new QWidget(Parent);
    W->setLayout(Layout);
    Layout->setContentsMargins(0, 0, 0, 0);
    return W;
}

} // namespace

// ---- TFlowRuleEditForm --------------------------------------------------------------------

TFlowRuleEditForm::TFlowRuleEditForm(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(u"TFlowRuleEditForm"_s);
    setWindowTitle(u"Reguła przepływu"_s);
    auto *Layout = new QVBoxLayout(this);
    auto *Form = new QFormLayout;
    edtName = new QLineEdit(this);
    edtName->setObjectName(u"edtName"_s);
    edtName->setMaxLength(50);
    cmbKind = new QComboBox(this);
    cmbKind->setObjectName(u"cmbKind"_s);
    // UpdateState uses the row number as the page number, so this order has to match the order in
    // which pages are added to pgKind: run, pair, step.
    for (const TFlowRuleKind Kind : {TFlowRuleKind::Run, TFlowRuleKind::Pair, TFlowRuleKind::Step})
        cmbKind->addItem(FlowRuleKindText(Kind), int(Kind));
    cmbCharacteristic = new QComboBox(this);
    cmbCharacteristic->setObjectName(u"cmbCharacteristic"_s);
    for (const TCharKind Kind : FlowKinds)
        cmbCharacteristic->addItem(CharKindName(Kind), CharKindNumber(Kind));
    Form->addRow(u"&Nazwa:"_s, edtName);
    Form->addRow(u"&Rodzaj:"_s, cmbKind);
    Form->addRow(u"&Charakterystyka:"_s, cmbCharacteristic);
    Layout->addLayout(Form);

    pgKind = new QStackedWidget(this);
    pgKind->setObjectName(u"pgKind"_s);
    // A run: the options counted and how many of them may follow each other.
    auto *Run = new QFormLayout;
    lstRunOptions = OptionList(this, u"lstRunOptions"_s);
    chbOthers = new QCheckBox(u"Licz utwory z opcją &inną niż zaznaczone"_s, this);
    chbOthers->setObjectName(u"chbOthers"_s);
    edtRunLimit = new QSpinBox(this);
    edtRunLimit->setObjectName(u"edtRunLimit"_s);
    edtRunLimit->setRange(1, MaxFlowRun);
    Run->addRow(u"&Opcje:"_s, lstRunOptions);
    Run->addRow(QString(), chbOthers);
    Run->addRow(u"Najwyżej &z rzędu:"_s, edtRunLimit);
    pgKind->addWidget(Page(pgKind, Run));
    // A forbidden pair: the ending of one song and the intro of the next.
    auto *Pair = new QFormLayout;
    lstFromOptions = OptionList(this, u"lstFromOptions"_s);
    lstToOptions = OptionList(this, u"lstToOptions"_s);
    Pair->addRow(u"&Koniec utworu:"_s, lstFromOptions);
    Pair->addRow(u"&Początek następnego:"_s, lstToOptions);
    pgKind->addWidget(Page(pgKind, Pair));
    // A largest step on the kind's list, in list order.
    auto *Step = new QFormLayout;
    edtStepLimit = new QSpinBox(this);
    edtStepLimit->setObjectName(u"edtStepLimit"_s);
    edtStepLimit->setRange(0, MaxFlowStep);
    Step->addRow(u"Największy &skok na liście opcji:"_s, edtStepLimit);
    pgKind->addWidget(Page(pgKind, Step));
    Layout->addWidget(pgKind);
    auto *Note = new QLabel(u"Dla tempa serie czytają tempo utworu, a przejścia tempo końca utworu i początku "
                            u"następnego. Pozycja, która nie jest muzyką (serwis, reklama, dżingiel), między utworami "
                            u"znosi regułę przejścia."_s,
                            this);
    Note->setWordWrap(true);
    Layout->addWidget(Note);

    FButtons = MakeOkCancel(this);
    Layout->addWidget(FButtons);

    connect(edtName, &QLineEdit::textChanged, this, &TFlowRuleEditForm::UpdateState);
    connect(cmbKind, &QComboBox::currentIndexChanged, this, &TFlowRuleEditForm::UpdateState);
    connect(cmbCharacteristic, &QComboBox::currentIndexChanged, this, &TFlowRuleEditForm::FillOptions);
    // Starts the dialog from a default rule, which also fills the option lists and sets the OK
    // button. EditEntry calls Load again with the rule to edit.
    Load(TArFlowRule());
}

void TFlowRuleEditForm::FillOptions()
{
    // A characteristic switched over keeps nothing of the options ticked for the other one.
    const TCharKind Kind = TCharKind(cmbCharacteristic->currentData().toInt());
    // All three lists are refilled, also those on hidden pages, so that changing the kind
    // afterwards does not bring up options of the former characteristic.
    for (QListWidget *List : {lstRunOptions, lstFromOptions, lstToOptions})
        FillOptionList(List, Kind, {});
}

void TFlowRuleEditForm::UpdateState()
{
    pgKind->setCurrentIndex(cmbKind->currentIndex());
    // A name of blanks alone counts as empty here, in line with Store, which trims it.
    OkButton(FButtons)->setEnabled(!edtName->text().trimmed().isEmpty());
}

// Shows Rule in the widgets. The pages its kind does not use get empty lists or starting values,
// so a user who switches the kind does not meet numbers meant for another one.
void TFlowRuleEditForm::Load(const TArFlowRule &Rule)
{
    edtName->setText(Rule.Name);
    cmbKind->setCurrentIndex(cmbKind->findData(int(Rule.Kind)));
    // Keeps FillOptions from running on the index change; the lists are filled just below, with
    // the rule's own options ticked.
    const QSignalBlocker Blocker(cmbCharacteristic);
    // findData gives -1 for a characteristic the combo does not offer; max turns that into row 0,
    // so currentData below has a value to read.
    cmbCharacteristic->setCurrentIndex(std::max(0, cmbCharacteristic->findData(CharKindNumber(Rule.Characteristic))));
    const TCharKind Kind = TCharKind(cmbCharacteristic->currentData().toInt());
    const bool Run = Rule.Kind == TFlowRuleKind::Run;
    FillOptionList(lstRunOptions, Kind, Run ? Rule.Options : QList<int>());
    FillOptionList(lstFromOptions, Kind, Rule.Kind == TFlowRuleKind::Pair ? Rule.Options : QList<int>());
    FillOptionList(lstToOptions, Kind, Rule.NextOptions);
    chbOthers->setChecked(Run && Rule.Others);
    // Limit is shared by the kinds, so it is read only on the page it belongs to. A step rule with
    // Limit 3 shows 3 in edtStepLimit and the starting value 2 in edtRunLimit.
    edtRunLimit->setValue(Run ? Rule.Limit : 2);
    edtStepLimit->setValue(Rule.Kind == TFlowRuleKind::Step ? Rule.Limit : 1);
    // Called directly because setText and setCurrentIndex emit nothing when the value stays the
    // same; an empty name in a new dialog would otherwise leave OK enabled.
    UpdateState();
}

// Writes the widgets into Rule and leaves its Id alone, so EditEntry can pass a copy of an
// existing rule.
void TFlowRuleEditForm::Store(TArFlowRule &Rule) const
{
    Rule.Name = edtName->text().trimmed();
    Rule.Kind = TFlowRuleKind(cmbKind->currentData().toInt());
    Rule.Characteristic = TCharKind(cmbCharacteristic->currentData().toInt());
    // Cleared first, because the switch fills only what the chosen kind uses. A run rule with
    // options 4 and 7 that is changed to a step keeps neither of them, nor its Others flag.
    Rule.Options.clear();
    Rule.NextOptions.clear();
    Rule.Others = false;
    switch (Rule.Kind) {
    case TFlowRuleKind::Run:
        Rule.Options = CheckedOptions(lstRunOptions);
        Rule.Others = chbOthers->isChecked();
        Rule.Limit = edtRunLimit->value();
        break;
    case TFlowRuleKind::Pair:
        Rule.Options = CheckedOptions(lstFromOptions);
        Rule.NextOptions = CheckedOptions(lstToOptions);
        Rule.Limit = 1;
        break;
    case TFlowRuleKind::Step: Rule.Limit = edtStepLimit->value(); break;
    }
}

// Validates a temporary rule and closes only when no objection comes back, so callers that see
// Accepted can call Store and get the rule that passed. Otherwise the reason is shown and the
// entries stay for correction.
void TFlowRuleEditForm::accept()
{
    TArFlowRule Rule;
    Store(Rule);
    if (const QString Why = TArFlowRules::Validate(Rule); !Why.isEmpty()) {
        RuleMessages().Error(this, Why);
        return;
    }
    QDialog::accept();
}

// ---- TFlowRulesForm -----------------------------------------------------------------------

TFlowRulesForm::TFlowRulesForm(QWidget *Parent)
    : TRuleListForm(Parent, u"lvRules"_s, TRuleSongsKind::FreqGroup), FCopy(std::make_unique<TArFlowRules>())
{
    setObjectName(u"TFlowRulesForm"_s);
    setWindowTitle(u"Przepływ muzyki"_s);
    resize(520, 620);
    lvRules = List();
    // Has to come before the widgets are filled, as the album minutes, the category table and the
    // entries are all read from FCopy.
    FCopy->Load();

    auto *Album = new QFormLayout;
    edtAlbumMinutes = new QSpinBox(this);
    edtAlbumMinutes->setObjectName(u"edtAlbumMinutes"_s);
    edtAlbumMinutes->setRange(0, MaxAlbumMinutes);
    edtAlbumMinutes->setSuffix(u" min"_s);
    // A spin box shows this text in place of its minimum, here 0.
    edtAlbumMinutes->setSpecialValueText(u"wyłączona"_s);
    edtAlbumMinutes->setValue(FCopy->AlbumMinutes());
    Album->addRow(u"&Separacja albumu:"_s, edtAlbumMinutes);
    TopLayout()->addLayout(Album);
    TopLayout()->addWidget(new QLabel(u"Kategorie utworów (muzyka i własna separacja albumu):"_s, this));
    tblCategories = new QTableWidget(this);
    tblCategories->setObjectName(u"tblCategories"_s);
    tblCategories->setColumnCount(3);
    tblCategories->setHorizontalHeaderLabels({u"Kategoria"_s, u"Muzyka"_s, u"Separacja albumu"_s});
    tblCategories->verticalHeader()->hide();
    tblCategories->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    tblCategories->horizontalHeader()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    tblCategories->setMinimumHeight(150);
    TopLayout()->addWidget(tblCategories);
    TopLayout()->addWidget(new QLabel(u"Reguły serii i przejść:"_s, this));
    FillCategories();

    // Connected after setValue, so opening the window does not mark it as changed.
    connect(edtAlbumMinutes, &QSpinBox::valueChanged, this, [this](int Minutes) {
        FCopy->SetAlbumMinutes(Minutes);
        MarkChanged();
    });
    Fill(-1);
}

// Makes one row per category; the table takes ownership of the items and cell widgets. The id is
// stored in the name item, where CategoriesChanged finds it again.
void TFlowRulesForm::FillCategories()
{
    const TArSongCategories *Categories = ArOptions ? &ArOptions->Categories() : nullptr;
    const int Count = Categories ? Categories->Count() : 0;
    tblCategories->setRowCount(Count);
    for (int Row = 0; Row < Count; ++Row) {
        const int Id = Categories->IdAt(Row);
        auto *Name = new QTableWidgetItem(Categories->NameAt(Row));
        Name->setFlags(Name->flags() & ~Qt::ItemIsEditable);
        Name->setData(IdRole, Id);
        tblCategories->setItem(Row, 0, Name);
        auto *Music = new QCheckBox(tblCategories);
        Music->setObjectName(u"chbMusic%1"_s.arg(Id));
        Music->setChecked(FCopy->MusicCategories().contains(Id));
        tblCategories->setCellWidget(Row, 1, Music);
        auto *Minutes = new QSpinBox(tblCategories);
        Minutes->setObjectName(u"edtAlbumMinutes%1"_s.arg(Id));
        // -1 is an extra value below the real range, shown as the special text, for a category
        // with no separation of its own. 0 is a value of its own and is stored as such.
        Minutes->setRange(-1, MaxAlbumMinutes);
        Minutes->setSuffix(u" min"_s);
        Minutes->setSpecialValueText(u"jak dla stacji"_s);
        Minutes->setValue(FCopy->CategoryAlbumMinutes().value(Id, -1));
        tblCategories->setCellWidget(Row, 2, Minutes);
        // Connected after both widgets have their values. CategoriesChanged walks the whole table,
        // and a signal during filling would take it to rows whose items are still null.
        connect(Music, &QCheckBox::toggled, this, &TFlowRulesForm::CategoriesChanged);
        connect(Minutes, &QSpinBox::valueChanged, this, &TFlowRulesForm::CategoriesChanged);
    }
}

// Copies the whole table into FCopy on each change, not just the row that was touched, because the
// music categories are set as one complete list.
void TFlowRulesForm::CategoriesChanged()
{
    QList<int> Music;
    for (int Row = 0; Row < tblCategories->rowCount(); ++Row) {
        const int Id = tblCategories->item(Row, 0)->data(IdRole).toInt();
        // The casts rely on FillCategories putting a QCheckBox in column 1 and a QSpinBox in
        // column 2 of each row.
        if (static_cast<QCheckBox *>(tblCategories->cellWidget(Row, 1))->isChecked())
            Music << Id;
        const int Minutes = static_cast<QSpinBox *>(tblCategories->cellWidget(Row, 2))->value();
        // For example 30 is passed as 30 and 0 as 0, while -1 becomes nullopt.
        FCopy->SetCategoryAlbumMinutes(Id, Minutes < 0 ? std::nullopt : std::optional<int>(Minutes));
    }
    FCopy->SetMusicCategories(Music);
    MarkChanged();
}

QList<TRuleListForm::TEntry> TFlowRulesForm::Entries() const
{
    QList<TEntry> Result;
    for (int I = 0; I < FCopy->Count(); ++I) {
        const TArFlowRule &Rule = FCopy->RuleAt(I);
        // The two-argument form of arg replaces both places in one pass, so a rule name that
        // itself contains %2 is shown as typed.
        Result.append({Rule.Id, u"%1 — %2"_s.arg(Rule.Name, Rule.Description())});
    }
    return Result;
}

std::optional<int> TFlowRulesForm::NewEntry()
{
    TFlowRuleEditForm Dialog(this);
    if (Dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    TArFlowRule Rule;
    Dialog.Store(Rule);
    // The rule was built from a default one, so Add gets no id chosen here; what it returns goes
    // back to the list form.
    return FCopy->Add(Rule);
}

std::optional<int> TFlowRulesForm::EditEntry(int Id)
{
    const TArFlowRule *Rule = FCopy->FindById(Id);
    if (!Rule)
        return std::nullopt;
    TFlowRuleEditForm Dialog(this);
    Dialog.Load(*Rule);
    if (Dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // Starts from the stored rule so that whatever Store does not write, the Id above all, reaches
    // Add unchanged. The copy is also independent of the Rule pointer into FCopy, which Add may
    // alter.
    TArFlowRule Edited = *Rule;
    Dialog.Store(Edited);
    return FCopy->Add(Edited);
}

void TFlowRulesForm::RemoveEntry(int Id)
{
    FCopy->RemoveById(Id);
}

TSaveResult TFlowRulesForm::SaveCopy()
{
    return FCopy->Save();
}

// ArFlowRules is a separate object from FCopy and sees the edits only by loading them, so this has
// to follow a successful SaveCopy. When it is null there is nothing to refresh.
void TFlowRulesForm::ReloadProgramRules()
{
    if (ArFlowRules)
        ArFlowRules->Load();
}

void EditFlowRules(QWidget *Parent)
{
    TFlowRulesForm Form(Parent);
    Form.exec();
}
