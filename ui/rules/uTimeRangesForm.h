#pragma once

#include "rules/uArTimeRanges.h"
#include "ui/rules/uRuleListForm.h"

#include <QDialog>
#include <QSet>

#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QSpinBox;
class QTreeWidget;

// "Zakres godzin": whole hours from 0 to 24, the start before the end.
class THourRangeForm : public QDialog
{
    Q_OBJECT
public:
    explicit THourRangeForm(QWidget *Parent = nullptr);
    QSpinBox *edtFrom = nullptr;
    QSpinBox *edtTo = nullptr;
    void accept() override;
};

// "Zakres dni": day and month of both ends; the day's maximum follows the month.
class TDateRangeForm : public QDialog
{
    Q_OBJECT
public:
    explicit TDateRangeForm(QWidget *Parent = nullptr);
    QSpinBox *edtFromDay = nullptr;
    QComboBox *cmbFromMonth = nullptr;
    QSpinBox *edtToDay = nullptr;
    QComboBox *cmbToMonth = nullptr;
    // Day numbers of a common year.
    int StartDay() const;
    int StopDay() const;
    void accept() override;
};

// "Blokada czasowa": one time restriction with its date, hour and week-day sections.
class TTimeRestDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TTimeRestDlg(QWidget *Parent = nullptr);
    void Load(const TArTimeRange &Range);
    // Name and the checked sections; an unchecked section stores nothing.
    void Store(TArTimeRange &Range) const;

    QLineEdit *edtName = nullptr;
    QCheckBox *chbDates = nullptr;
    QListWidget *lbDates = nullptr;
    QAction *acnAddDate = nullptr;
    QAction *acnDelDate = nullptr;
    QCheckBox *chbHours = nullptr;
    QListWidget *lbHours = nullptr;
    QAction *acnAddHour = nullptr;
    QAction *acnDelHour = nullptr;
    QCheckBox *chbDays = nullptr;
    QListWidget *lbDays = nullptr;

private:
    void UpdateState();
    void AddDateRange();
    void AddHourRange();
    void DaysToggled(bool Checked);
    void AddRangeItem(QListWidget *List, const QString &Text, int Start, int Stop);
    QDialogButtonBox *FButtons = nullptr;
};

// "Blokady czasowe": the time restrictions on a copy loaded from the file; OK saves the copy
// and reloads the program's restrictions.
class TRestrictionForm : public TRuleListForm
{
    Q_OBJECT
public:
    explicit TRestrictionForm(QWidget *Parent = nullptr);

    QTreeWidget *lvRestrictions = nullptr;
    const TArTimeRanges &Copy() const { return *FCopy; }

private:
    QList<TEntry> Entries() const override;
    std::optional<int> NewEntry() override;
    std::optional<int> EditEntry(int Id) override;
    void RemoveEntry(int Id) override;
    TSaveResult SaveCopy() override;
    void ReloadProgramRules() override;

    std::unique_ptr<TArTimeRanges> FCopy;
};

void EditTimeRestrictions(QWidget *Parent);
