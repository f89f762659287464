#pragma once

#include "rules/uArFreqGroups.h"
#include "ui/rules/uRuleListForm.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QLineEdit;
class QSpinBox;
class QTreeWidget;

// "Grupa częstotliwości": the name and the two limits of one frequency group.
class TFreqEditForm : public QDialog
{
    Q_OBJECT
public:
    explicit TFreqEditForm(QWidget *Parent = nullptr);
    void Load(const TArFreqGroup &Group);
    void Store(TArFreqGroup &Group) const;

    QLineEdit *edtName = nullptr;
    QCheckBox *chbFreq = nullptr;
    QSpinBox *edtFreq = nullptr;
    QComboBox *cmbFreqUnit = nullptr;
    QCheckBox *chbMax = nullptr;
    QSpinBox *edtMax = nullptr;
    QComboBox *cmbMaxPeriod = nullptr;

private:
    void UpdateState();
    QDialogButtonBox *FButtons = nullptr;
};

// "Blokady częstotliwości": the groups on a copy loaded from the file; OK saves the copy and
// reloads the program's groups. Groups the program defines itself stay read-only.
class TFreqGroupsForm : public TRuleListForm
{
    Q_OBJECT
public:
    explicit TFreqGroupsForm(QWidget *Parent = nullptr);

    QTreeWidget *lvGroups = nullptr;
    const TArFreqGroups &Copy() const { return *FCopy; }

private:
    QList<TEntry> Entries() const override;
    bool CanChange(int Id) const override;
    std::optional<int> NewEntry() override;
    std::optional<int> EditEntry(int Id) override;
    void RemoveEntry(int Id) override;
    TSaveResult SaveCopy() override;
    void ReloadProgramRules() override;

    std::unique_ptr<TArFreqGroups> FCopy;
};
