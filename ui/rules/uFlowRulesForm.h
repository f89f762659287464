#pragma once

#include "rules/uArFlowRules.h"
#include "ui/rules/uRuleListForm.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QSpinBox;
class QStackedWidget;
class QTableWidget;

// "Reguła przepływu": one run or transition rule. Which options it offers follows the chosen
// characteristic; OK asks the rules model whether the rule can be stored.
class TFlowRuleEditForm : public QDialog
{
    Q_OBJECT
public:
    explicit TFlowRuleEditForm(QWidget *Parent = nullptr);
    void Load(const TArFlowRule &Rule);
    void Store(TArFlowRule &Rule) const;
    void accept() override;

    QLineEdit *edtName = nullptr;
    QComboBox *cmbKind = nullptr;
    QComboBox *cmbCharacteristic = nullptr;
    QStackedWidget *pgKind = nullptr;
    QListWidget *lstRunOptions = nullptr;
    QCheckBox *chbOthers = nullptr;
    QSpinBox *edtRunLimit = nullptr;
    QListWidget *lstFromOptions = nullptr;
    QListWidget *lstToOptions = nullptr;
    QSpinBox *edtStepLimit = nullptr;

private:
    void FillOptions();
    void UpdateState();
    QDialogButtonBox *FButtons = nullptr;
};

// "Przepływ muzyki": the album separation of the station and of each song category, which
// categories are music, and the run and transition rules, on a copy loaded from the file; OK
// saves the copy and reloads the program's rules.
class TFlowRulesForm : public TRuleListForm
{
    Q_OBJECT
public:
    explicit TFlowRulesForm(QWidget *Parent = nullptr);

    QTreeWidget *lvRules = nullptr;
    QSpinBox *edtAlbumMinutes = nullptr;
    // One row per song category: its name, whether it is music, its own album separation.
    QTableWidget *tblCategories = nullptr;
    const TArFlowRules &Copy() const { return *FCopy; }

private:
    QList<TEntry> Entries() const override;
    bool ShowsSongs() const override { return false; }
    std::optional<int> NewEntry() override;
    std::optional<int> EditEntry(int Id) override;
    void RemoveEntry(int Id) override;
    TSaveResult SaveCopy() override;
    void ReloadProgramRules() override;
    void FillCategories();
    void CategoriesChanged();

    std::unique_ptr<TArFlowRules> FCopy;
};
