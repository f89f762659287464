/*
 * Edits time restrictions: rules made of a name, date ranges, hour ranges and forbidden weekdays.
 * TRestrictionForm supplies the list form it derives from with operations on a private copy of the
 * rules. TTimeRestDlg turns one rule into widgets with Load() and back with Store(), and two small
 * dialogs ask for a range of hours or dates. SaveCopy() writes the copy, and ReloadProgramRules()
 * has the program's own rules load again, so it makes sense after a save that succeeded.
 */
#include "ui/rules/uTimeRangesForm.h"

#include "core/uArUtils.h"
#include "rules/uRuleEditChecks.h"
#include "ui/core/uDialogParts.h"
#include "ui/rules/uRuleMessages.h"
#include "ui/rules/uRuleWidgets.h"
#include "ui/rules/uRuleWindows.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <tuple>

using namespace Qt::Literals::StringLiterals;

namespace {

// RangeStartRole and IdRole are the same number. They do not clash because the range roles are
// used on rows of lbDates and lbHours, and IdRole on rows of lbDays.
constexpr int RangeStartRole = Qt::UserRole;
constexpr int RangeStopRole = Qt::UserRole + 1;
constexpr int IdRole = Qt::UserRole;

QComboBox *MonthCombo(QWidget *Parent)
{
    auto *Combo = new QComboBox(Parent);
    for (int M = 1; M <= 12; ++M)
        Combo->addItem(ProgramLocale().standaloneMonthName(M, QLocale::LongFormat));
    return Combo;
}

void FollowMonth(QSpinBox *Day, QComboBox *Month)
{
    // Lowering the maximum also pulls the value down: with day 31 chosen, a switch to a month of
    // 30 days leaves 30. Switching back raises the limit but does not bring 31 back. Day is the
    // context object, so the connection ends when the spin box is destroyed.
    QObject::connect(Month, &QComboBox::currentIndexChanged, Day,
                     [Day](int Index) { Day->setMaximum(EditorDaysInMonth(Index + 1)); });
}

} // namespace

// ---- THourRangeForm -----------------------------------------------------------------------

THourRangeForm::THourRangeForm(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(u"THourRangeForm"_s);
    setWindowTitle(u"Zakres godzin"_s);
    auto *Form = new QFormLayout(this);
    edtFrom = new QSpinBox(this);
    edtFrom->setObjectName(u"edtFrom"_s);
    edtTo = new QSpinBox(this);
    edtTo->setObjectName(u"edtTo"_s);
    // 24 can be entered besides 0 to 23. Whether the two hours make a valid range is decided in
    // accept(), once both are known.
    for (QSpinBox *Edit : {edtFrom, edtTo})
        Edit->setRange(0, 24);
    Form->addRow(u"Od:"_s, edtFrom);
    Form->addRow(u"Do:"_s, edtTo);
    Form->addRow(MakeOkCancel(this));
}

void THourRangeForm::accept()
{
    const QString Error = HourRangeError(edtFrom->value(), edtTo->value());
    if (!Error.isEmpty()) {
        // The message leaves the dialog open with the entered hours, so the user can correct them.
        RuleMessages().Error(this, Error);
        return;
    }
    QDialog::accept();
}

// ---- TDateRangeForm -----------------------------------------------------------------------

TDateRangeForm::TDateRangeForm(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(u"TDateRangeForm"_s);
    setWindowTitle(u"Zakres dni"_s);
    auto *Form = new QFormLayout(this);
    // Builds one line of day and month and stores the new widgets through the references, so both
    // ends share the code. The name part "From" gives the object names edtFromDay and
    // cmbFromMonth.
    auto Row = [this, Form](const QString &Caption, QSpinBox *&Day, QComboBox *&Month, const QString &Name) {
        auto *Line = new QHBoxLayout;
        Day = new QSpinBox(this);
        Day->setObjectName(u"edt"_s + Name + u"Day"_s);
        // The limit of 31 fits January, which a newly filled combo box shows; FollowMonth adjusts
        // it from the first change on.
        Day->setRange(1, 31);
        Month = MonthCombo(this);
        Month->setObjectName(u"cmb"_s + Name + u"Month"_s);
        FollowMonth(Day, Month);
        Line->addWidget(Day);
        Line->addWidget(Month, 1);
        Form->addRow(Caption, Line);
    };
    Row(u"Od:"_s, edtFromDay, cmbFromMonth, u"From"_s);
    Row(u"Do:"_s, edtToDay, cmbToMonth, u"To"_s);
    Form->addRow(MakeOkCancel(this));
}

int TDateRangeForm::StartDay() const
{
    // The range is kept as a day number without a year, so the same stretch applies whatever the
    // year. Combo box indexes start at 0, hence the plus one.
    return DayOfCommonYear(edtFromDay->value(), cmbFromMonth->currentIndex() + 1);
}

int TDateRangeForm::StopDay() const
{
    return DayOfCommonYear(edtToDay->value(), cmbToMonth->currentIndex() + 1);
}

void TDateRangeForm::accept()
{
    // The check gets the days and months as entered, before StartDay() and StopDay() turn them
    // into day numbers.
    const QString Error = DateRangeError(edtFromDay->value(), cmbFromMonth->currentIndex() + 1, edtToDay->value(),
                                         cmbToMonth->currentIndex() + 1);
    if (!Error.isEmpty()) {
        RuleMessages().Error(this, Error);
        return;
    }
    QDialog::accept();
}

// ---- TTimeRestDlg -------------------------------------------------------------------------

TTimeRestDlg::TTimeRestDlg(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(u"TTimeRestDlg"_s);
    setWindowTitle(u"Blokada czasowa"_s);
    auto *Layout = new QVBoxLayout(this);
    auto *NameRow = new QFormLayout;
    edtName = new QLineEdit(this);
    edtName->setObjectName(u"edtName"_s);
    edtName->setMaxLength(50);
    NameRow->addRow(u"Nazwa:"_s, edtName);
    Layout->addLayout(NameRow);

    // Builds a group with a check box over a list and hands both back through the references. The
    // layout is returned so that a row of buttons can be put under the list.
    auto Section = [this, Layout](const QString &Caption, const QString &Name, QCheckBox *&Box, QListWidget *&List) {
        auto *Group = new QGroupBox(this);
        auto *GroupLayout = new QVBoxLayout(Group);
        Box = new QCheckBox(Caption, Group);
        Box->setObjectName(u"chb"_s + Name);
        List = new QListWidget(Group);
        List->setObjectName(u"lb"_s + Name);
        GroupLayout->addWidget(Box);
        GroupLayout->addWidget(List);
        Layout->addWidget(Group);
        return GroupLayout;
    };
    // Creates an add and a delete action with their buttons. The members receive the actions,
    // because UpdateState() switches those and the buttons follow.
    auto AddButtons = [this](QVBoxLayout *GroupLayout, const QString &Name, QAction *&Add, QAction *&Del) {
        Add = KeyAction(this, u"acnAdd"_s + Name, u"Dodaj"_s);
        Del = KeyAction(this, u"acnDel"_s + Name, u"Usuń"_s);
        auto *Row = new QHBoxLayout;
        Row->addStretch();
        Row->addWidget(ActionToolButton(Add, this));
        Row->addWidget(ActionToolButton(Del, this));
        GroupLayout->addLayout(Row);
    };
    auto *Dates = Section(u"Blokady dat"_s, u"Dates"_s, chbDates, lbDates);
    AddButtons(Dates, u"Date"_s, acnAddDate, acnDelDate);
    auto *Hours = Section(u"Blokady godzin"_s, u"Hours"_s, chbHours, lbHours);
    AddButtons(Hours, u"Hour"_s, acnAddHour, acnDelHour);
    // The weekdays are a fixed set of seven rows to tick, so this section gets no add or delete
    // buttons.
    Section(u"Zakazane dni w tygodniu"_s, u"Days"_s, chbDays, lbDays);
    // Sunday first, numbered 1 = Sunday as the rule stores them.
    for (int WeekDay = 1; WeekDay <= 7; ++WeekDay) {
        // Qt counts from Monday as 1 to Sunday as 7, while the rule has Sunday as 1. So 1 becomes
        // 7, 2 (Monday) becomes 1 and 7 (Saturday) becomes 6.
        const int QtDay = WeekDay == 1 ? 7 : WeekDay - 1;
        auto *Item = new QListWidgetItem(ProgramLocale().standaloneDayName(QtDay, QLocale::LongFormat), lbDays);
        Item->setData(IdRole, WeekDay);
        // Leaving out the selectable flag gives rows that can be ticked but not highlighted.
        Item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        Item->setCheckState(Qt::Unchecked);
    }
    // Half a row to spare: the styled rows come out a little taller than the first measure.
    lbDays->setMinimumHeight(lbDays->sizeHintForRow(0) * 15 / 2 + 2 * lbDays->frameWidth());

    FButtons = MakeOkCancel(this);
    Layout->addWidget(FButtons);

    connect(edtName, &QLineEdit::textChanged, this, &TTimeRestDlg::UpdateState);
    connect(chbDates, &QCheckBox::toggled, this, &TTimeRestDlg::UpdateState);
    connect(chbHours, &QCheckBox::toggled, this, &TTimeRestDlg::UpdateState);
    // This box has its own handler because turning it on also clears the ticks.
    connect(chbDays, &QCheckBox::toggled, this, &TTimeRestDlg::DaysToggled);
    connect(acnAddDate, &QAction::triggered, this, &TTimeRestDlg::AddDateRange);
    connect(acnAddHour, &QAction::triggered, this, &TTimeRestDlg::AddHourRange);
    // Deleting an item removes its row from the list, and with no current item the delete of a
    // null pointer does nothing.
    connect(acnDelDate, &QAction::triggered, this, [this] { delete lbDates->currentItem(); });
    connect(acnDelHour, &QAction::triggered, this, [this] { delete lbHours->currentItem(); });
    UpdateState();
}

void TTimeRestDlg::UpdateState()
{
    // A name is the one thing required; a rule with no ranges and no days can be confirmed.
    OkButton(FButtons)->setEnabled(!edtName->text().isEmpty());
    // Dates and hours follow the same rule, so both sets of widgets go through one loop: a section
    // can be edited while its box is ticked.
    for (auto [Box, List, Add, Del] : {std::tuple{chbDates, lbDates, acnAddDate, acnDelDate},
                                       std::tuple{chbHours, lbHours, acnAddHour, acnDelHour}}) {
        List->setEnabled(Box->isChecked());
        Add->setEnabled(Box->isChecked());
        Del->setEnabled(Box->isChecked());
    }
    lbDays->setEnabled(chbDays->isChecked());
}

void TTimeRestDlg::DaysToggled(bool Checked)
{
    // Turning the section on starts with no day ticked. Turning it off leaves the ticks in place
    // but disabled, and Store() then ignores them.
    if (Checked)
        for (int I = 0; I < lbDays->count(); ++I)
            lbDays->item(I)->setCheckState(Qt::Unchecked);
    UpdateState();
}

void TTimeRestDlg::AddRangeItem(QListWidget *List, const QString &Text, int Start, int Stop)
{
    // The text is for display; Store() reads the two numbers kept under the roles. Date rows hold
    // day numbers and hour rows hold hours.
    auto *Item = new QListWidgetItem(Text, List);
    Item->setData(RangeStartRole, Start);
    Item->setData(RangeStopRole, Stop);
}

void TTimeRestDlg::AddDateRange()
{
    TDateRangeForm Form(this);
    // The form's accept() has already checked the range, so it is added as it stands. A cancelled
    // form adds nothing.
    if (Form.exec() == QDialog::Accepted)
        AddRangeItem(lbDates, DayRangeText(Form.StartDay(), Form.StopDay()), Form.StartDay(), Form.StopDay());
}

void TTimeRestDlg::AddHourRange()
{
    THourRangeForm Form(this);
    if (Form.exec() == QDialog::Accepted)
        AddRangeItem(lbHours, HourRangeText(Form.edtFrom->value(), Form.edtTo->value()), Form.edtFrom->value(),
                     Form.edtTo->value());
}

void TTimeRestDlg::Load(const TArTimeRange &Range)
{
    // Meant for a newly built dialog, since the ranges are appended to whatever the lists already
    // hold.
    edtName->setText(Range.Name);
    // The rule has no separate switch for a section: the box is ticked when there are ranges to
    // show, and a rule without date ranges opens with that section off.
    chbDates->setChecked(Range.DateRangeCount() > 0);
    for (int I = 0; I < Range.DateRangeCount(); ++I)
        AddRangeItem(lbDates, DayRangeText(Range.DateRange(I).Start, Range.DateRange(I).Stop), Range.DateRange(I).Start,
                     Range.DateRange(I).Stop);
    chbHours->setChecked(Range.HourRangeCount() > 0);
    for (int I = 0; I < Range.HourRangeCount(); ++I)
        AddRangeItem(lbHours, HourRangeText(Range.HourRange(I).Start, Range.HourRange(I).Stop),
                     Range.HourRange(I).Start, Range.HourRange(I).Stop);
    // This must come before the loop below. Ticking the box runs DaysToggled(), which clears all
    // the day ticks, so days set earlier would be lost.
    chbDays->setChecked(!Range.ForbiddenDays().empty());
    for (int I = 0; I < lbDays->count(); ++I) {
        QListWidgetItem *Item = lbDays->item(I);
        Item->setCheckState(Range.IsDayForbidden(Item->data(IdRole).toInt()) ? Qt::Checked : Qt::Unchecked);
    }
    UpdateState();
}

void TTimeRestDlg::Store(TArTimeRange &Range) const
{
    Range.Name = edtName->text();
    // The old ranges are cleared whether or not the box is ticked. With three ranges listed and
    // the box off, the rule therefore ends up with none, although the rows are still in the list.
    Range.ClearDateRanges();
    if (chbDates->isChecked())
        for (int I = 0; I < lbDates->count(); ++I)
            Range.AddDateRange(lbDates->item(I)->data(RangeStartRole).toInt(),
                               lbDates->item(I)->data(RangeStopRole).toInt());
    Range.ClearHourRanges();
    if (chbHours->isChecked())
        for (int I = 0; I < lbHours->count(); ++I)
            Range.AddHourRange(lbHours->item(I)->data(RangeStartRole).toInt(),
                               lbHours->item(I)->data(RangeStopRole).toInt());
    // All seven days are written, the allowed ones too, so a ban the rule held before is lifted
    // when its tick or the whole section is off.
    for (int I = 0; I < lbDays->count(); ++I) {
        const QListWidgetItem *Item = lbDays->item(I);
        Range.SetDayForbidden(Item->data(IdRole).toInt(), chbDays->isChecked() && Item->checkState() == Qt::Checked);
    }
}

// ---- TRestrictionForm ---------------------------------------------------------------------

TRestrictionForm::TRestrictionForm(QWidget *Parent)
    : TRuleListForm(Parent, u"lvRestrictions"_s, TRuleSongsKind::TimeRestriction),
      FCopy(std::make_unique<TArTimeRanges>())
{
    setObjectName(u"TRestrictionForm"_s);
    setWindowTitle(u"Blokady czasowe"_s);
    // Another name for the list that the base form created, not a second widget.
    lvRestrictions = List();
    // Loaded ahead of Fill(), because Entries() answers from this copy and would find it empty
    // before.
    FCopy->Load();
    Fill(-1);
}

QList<TRuleListForm::TEntry> TRestrictionForm::Entries() const
{
    QList<TEntry> Result;
    // Pairs each rule's id with its name; the id is what EditEntry() and RemoveEntry() later
    // receive to find the rule.
    for (int I = 0; I < FCopy->Count(); ++I)
        Result.append({FCopy->RangeAt(I)->Id, FCopy->RangeAt(I)->Name});
    return Result;
}

std::optional<int> TRestrictionForm::NewEntry()
{
    TTimeRestDlg Dialog(this);
    // An empty answer tells the caller that nothing was added.
    if (Dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    auto Range = std::make_unique<TArTimeRange>();
    Dialog.Store(*Range);
    // The copy takes ownership of the rule, and the answer of Add() is passed on as the entry's
    // id.
    return FCopy->Add(std::move(Range));
}

std::optional<int> TRestrictionForm::EditEntry(int Id)
{
    // An id that is no longer in the copy ends the edit before a dialog opens.
    const TArTimeRange *Range = FCopy->FindById(Id);
    if (!Range)
        return std::nullopt;
    TTimeRestDlg Dialog(this);
    Dialog.Load(*Range);
    if (Dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // The edits go into a separate object and not into the rule found above, so a cancelled dialog
    // leaves that rule as it was.
    auto Edited = std::make_unique<TArTimeRange>();
    // Store() does not touch the id, so it has to be carried over here; otherwise the edited rule
    // would reach Add() without its identity.
    Edited->Id = Id;
    Dialog.Store(*Edited);
    return FCopy->Add(std::move(Edited));
}

void TRestrictionForm::RemoveEntry(int Id)
{
    FCopy->RemoveById(Id);
}

TSaveResult TRestrictionForm::SaveCopy()
{
    return FCopy->Save();
}

void TRestrictionForm::ReloadProgramRules()
{
    // The program's rules are loaded again and not taken from the copy, so they show what was
    // saved. Without a program list there is nothing to refresh.
    if (ArTimeRanges)
        ArTimeRanges->Load();
}

void EditTimeRestrictions(QWidget *Parent)
{
    // The private copy ends with the form, so edits that were not saved are gone when the window
    // closes.
    TRestrictionForm Form(Parent);
    Form.exec();
}
