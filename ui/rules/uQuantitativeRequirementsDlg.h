#pragma once

#include "rules/uQuantitativeRequirements.h"
#include "rules/uRequirementsEditor.h"

#include <QDialog>

#include <memory>

class QAction;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class QSpinBox;
class QTreeWidget;

// "Specyfikacja wymagania": hours, characteristic, option and share of one requirement.
class TQRequirementEditEdlg : public QDialog
{
    Q_OBJECT
public:
    // Editor judges the hours against the other requirements (IgnoreId is the edited one).
    TQRequirementEditEdlg(const TRequirementsEditor &Editor, int IgnoreId, QWidget *Parent = nullptr);
    void SetForm(const TRequirementForm &Form);
    TRequirementForm Form() const;

    QSpinBox *edtBegin = nullptr;
    QSpinBox *edtEnd = nullptr;
    QComboBox *cmbKind = nullptr;
    QComboBox *cmbValue = nullptr;
    QSpinBox *edtPercent = nullptr;
    QLabel *lblInvalid = nullptr;

private:
    void FillValues();
    void UpdateState();
    const TRequirementsEditor &FEditor;
    int FIgnoreId;
    QDialogButtonBox *FButtons = nullptr;
};

// "Wymagania ilościowe": the requirements on a copy loaded from the file; OK saves the copy when
// anything changed and reloads the program's requirements, telling their listeners.
class TQuantitativeRequirementsDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TQuantitativeRequirementsDlg(QWidget *Parent = nullptr);
    ~TQuantitativeRequirementsDlg() override;

    QTreeWidget *lvRequirements = nullptr;
    QAction *acnAdd = nullptr;
    QAction *acnEdit = nullptr;
    QAction *acnDelete = nullptr;

    void accept() override;
    const TQuantitativeRequirements &Copy() const { return *FCopy; }

private:
    void Fill(int SelectId);
    QList<int> SelectedIds() const;
    void UpdateActions();
    void AddRequirement();
    void EditRequirement();
    void DeleteRequirements();
    // Runs the dialog on the requirement; true when it was confirmed with a change.
    bool RunDialog(TQRequirementEdit &Requirement, bool IsNew);

    std::unique_ptr<TQuantitativeRequirements> FCopy;
    std::unique_ptr<TRequirementsEditor> FEditor;
    bool FModified = false;
};
