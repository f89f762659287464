#pragma once

#include "core/uTDateTime.h"

#include <QDialog>

#include <functional>
#include <memory>

class QColor;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableView;
class QToolButton;
class TReconcileModel;
class TReconciler;

// "Uzgodnij z emisją": an accepted day against the playout's as-run log. The user picks the
// log, sees the differences coloured by class and applies them ("Zastosuj") or leaves
// ("Anuluj"). Reading, matching and applying are the model's; the window shows its answers.
class TReconcileForm : public QDialog
{
    Q_OBJECT

public:
    explicit TReconcileForm(TDateTime Day, QWidget *Parent = nullptr, std::shared_ptr<TReconciler> Reconciler = {});
    ~TReconcileForm() override;

    TReconcileModel &Model() const { return *FModel; }
    // The file dialog; tests put their own answer here.
    std::function<QString(QWidget *Owner, const QString &Start)> BrowseFile;

    // Reads the log named in the file field and shows the differences.
    void ReadLog();
    void Apply();

    QLineEdit *edtLogFile = nullptr;
    QToolButton *btnBrowse = nullptr;
    QSpinBox *spnTolerance = nullptr;
    QPushButton *btnRead = nullptr;
    QLabel *lblSummary = nullptr;
    QTableView *grdDifferences = nullptr;
    QPushButton *btnApply = nullptr;
    QPushButton *btnCancel = nullptr;

private:
    void UpdateState();

    TReconcileModel *FModel = nullptr;
};

// "Cofnij uzgodnienie" for Day: asks, then gives the planned day back; true when it did.
bool UndoReconciliation(QWidget *Parent, TDateTime Day, std::shared_ptr<TReconciler> Reconciler = {});

// The colour of a row of the given TMatchKind in the preview.
QColor ReconcileKindColor(int Kind);
