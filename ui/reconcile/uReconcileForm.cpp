/*
 * Lets the user compare a day's plan with a broadcast log and apply the differences, and offers
 * the way back as a separate function. The dialog holds only widgets: TReconcileModel reads the
 * log, fills the table and carries out the change. ReadLog must succeed in giving the model
 * something to apply before Apply does anything, and UpdateState runs after each step to match the
 * buttons to the model. Failures are reported with the model's own error text.
 */
#include "ui/reconcile/uReconcileForm.h"

#include "reconcile/uReconcileModel.h"
#include "ui/rules/uRuleMessages.h"

#include <QColor>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Paints the model's rows by their class; the model itself knows no colours.
class TKindColours : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    // Only the background is answered here; the row's class is fetched from the source model
    // through KindRole and mapped to a colour. Texts and other roles pass through unchanged.
    QVariant data(const QModelIndex &Index, int Role) const override
    {
        if (Role == Qt::BackgroundRole)
            return ReconcileKindColor(QIdentityProxyModel::data(Index, TReconcileModel::KindRole).toInt());
        return QIdentityProxyModel::data(Index, Role);
    }
};

QString DayText(TDateTime Day)
{
    return DecodeDate(Day).toString(u"dd.MM.yyyy"_s);
}

} // namespace

// Kind arrives as a plain int from the model's data. AsPlanned and any number outside the
// enumeration end up white.
QColor ReconcileKindColor(int Kind)
{
    switch (TMatchKind(Kind)) {
    case TMatchKind::Moved: return QColor(0xFF, 0xF2, 0xB3);        // yellow
    case TMatchKind::Dropped: return QColor(0xF8, 0xC8, 0xC8);      // red
    case TMatchKind::Added: return QColor(0xC8, 0xEC, 0xC8);        // green
    case TMatchKind::AddedUnknown: return QColor(0xC8, 0xD8, 0xF4); // blue
    case TMatchKind::AsPlanned: break;
    }
    return QColor(Qt::white);
}

TReconcileForm::TReconcileForm(TDateTime Day, QWidget *Parent, std::shared_ptr<TReconciler> Reconciler)
    : QDialog(Parent), FModel(new TReconcileModel(Day, std::move(Reconciler), this))
{
    setObjectName(u"TReconcileForm"_s);
    setWindowTitle(u"Uzgodnij z emisją – %1"_s.arg(DayText(Day)));
    resize(760, 480);
    // The click handler calls BrowseFile when the button is pressed, so another function assigned
    // after construction takes effect. An empty result means the user cancelled.
    BrowseFile = [](QWidget *Owner, const QString &Start) {
        return QFileDialog::getOpenFileName(Owner, u"Dziennik emisji"_s, Start,
                                            u"Dzienniki emisji (*.csv *.txt *.json);;Wszystkie pliki (*)"_s);
    };

    auto *Layout = new QVBoxLayout(this);
    auto *Form = new QFormLayout;
    auto *FileRow = new QHBoxLayout;
    edtLogFile = new QLineEdit(this);
    edtLogFile->setObjectName(u"edtLogFile"_s);
    btnBrowse = new QToolButton(this);
    btnBrowse->setObjectName(u"btnBrowse"_s);
    btnBrowse->setText(u"..."_s);
    FileRow->addWidget(edtLogFile, 1);
    FileRow->addWidget(btnBrowse);
    auto *FileLabel = new QLabel(u"&Dziennik emisji:"_s, this);
    // The buddy makes the label's Alt shortcut move the focus to the edit, which has no caption of
    // its own.
    FileLabel->setBuddy(edtLogFile);
    Form->addRow(FileLabel, FileRow);
    auto *ToleranceRow = new QHBoxLayout;
    spnTolerance = new QSpinBox(this);
    spnTolerance->setObjectName(u"spnTolerance"_s);
    // The tolerance is in minutes, from 0 up to 24 * 60 = 1440, a whole day.
    spnTolerance->setRange(0, 24 * 60);
    spnTolerance->setValue(10);
    spnTolerance->setSuffix(u" min"_s);
    btnRead = new QPushButton(u"&Wczytaj"_s, this);
    btnRead->setObjectName(u"btnRead"_s);
    ToleranceRow->addWidget(spnTolerance);
    ToleranceRow->addStretch();
    ToleranceRow->addWidget(btnRead);
    auto *ToleranceLabel = new QLabel(u"&Tolerancja startu:"_s, this);
    ToleranceLabel->setBuddy(spnTolerance);
    Form->addRow(ToleranceLabel, ToleranceRow);
    Layout->addLayout(Form);

    grdDifferences = new QTableView(this);
    grdDifferences->setObjectName(u"grdDifferences"_s);
    // The view sees the proxy, not the model, so the colours stay out of FModel. Rows and columns
    // are the same in both.
    auto *Colours = new TKindColours(this);
    Colours->setSourceModel(FModel);
    grdDifferences->setModel(Colours);
    grdDifferences->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdDifferences->verticalHeader()->hide();
    grdDifferences->horizontalHeader()->setStretchLastSection(true);
    for (const auto &[Column, Width] : {std::pair(0, 170), std::pair(1, 80), std::pair(2, 80), std::pair(3, 180)})
        grdDifferences->setColumnWidth(Column, Width);
    Layout->addWidget(grdDifferences, 1);
    lblSummary = new QLabel(this);
    lblSummary->setObjectName(u"lblSummary"_s);
    lblSummary->setWordWrap(true);
    Layout->addWidget(lblSummary);

    auto *Buttons = new QHBoxLayout;
    Buttons->addStretch();
    btnApply = new QPushButton(u"&Zastosuj"_s, this);
    btnApply->setObjectName(u"btnApply"_s);
    btnCancel = new QPushButton(u"Anuluj"_s, this);
    btnCancel->setObjectName(u"btnCancel"_s);
    Buttons->addWidget(btnApply);
    Buttons->addWidget(btnCancel);
    Layout->addLayout(Buttons);

    // Choosing a file reads it at once. Cancelling leaves the path and any differences already
    // shown as they were.
    connect(btnBrowse, &QToolButton::clicked, this, [this] {
        const QString Name = BrowseFile(this, edtLogFile->text());
        if (Name.isEmpty())
            return;
        edtLogFile->setText(Name);
        ReadLog();
    });
    connect(btnRead, &QPushButton::clicked, this, &TReconcileForm::ReadLog);
    connect(edtLogFile, &QLineEdit::returnPressed, this, &TReconcileForm::ReadLog);
    // Typing only refreshes the buttons; the log is read on Enter, on the read button or after
    // browsing.
    connect(edtLogFile, &QLineEdit::textChanged, this, &TReconcileForm::UpdateState);
    connect(btnApply, &QPushButton::clicked, this, &TReconcileForm::Apply);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Sets the starting state, since no signal has fired yet: with an empty path the read button
    // is disabled.
    UpdateState();
}

TReconcileForm::~TReconcileForm() = default;

// Loads the named log into the model, with the tolerance in minutes, and shows the outcome. A path
// of blanks alone is ignored, which matters because Enter in the edit gets here even while the
// read button is disabled.
void TReconcileForm::ReadLog()
{
    if (edtLogFile->text().trimmed().isEmpty())
        return;
    const bool Read = FModel->LoadLog(edtLogFile->text().trimmed(), spnTolerance->value());
    // The summary is refreshed after a failed read too, so the label follows the model's present
    // state.
    lblSummary->setText(FModel->Summary());
    // At most one message appears: the error when reading failed, otherwise the skipped entries,
    // one per line, if there are any.
    if (!Read)
        RuleMessages().Error(this, FModel->Error());
    else if (!FModel->Skipped().isEmpty())
        RuleMessages().Information(this, FModel->Skipped().join(u'\n'));
    UpdateState();
}

void TReconcileForm::Apply()
{
    if (!FModel->CanApply())
        return;
    // On failure the dialog stays open with the error shown, and the buttons are set again because
    // the model's state may have changed. Only success closes it as accepted.
    if (!FModel->Apply()) {
        RuleMessages().Error(this, FModel->Error());
        UpdateState();
        return;
    }
    accept();
}

// Enables each button for what can be done now and moves the default between them. While nothing
// can be applied, Enter belongs to reading; once CanApply() holds, it belongs to applying.
void TReconcileForm::UpdateState()
{
    btnRead->setEnabled(!edtLogFile->text().trimmed().isEmpty());
    btnApply->setEnabled(FModel->CanApply());
    btnApply->setDefault(FModel->CanApply());
    btnRead->setDefault(!FModel->CanApply());
}

// Puts the planned day back after a reconciliation, using a short-lived model and no dialog of its
// own. Returns true only when the day was really restored; a day never reconciled, a refusal and a
// failed undo all give false, so the caller need refresh only on true.
bool UndoReconciliation(QWidget *Parent, TDateTime Day, std::shared_ptr<TReconciler> Reconciler)
{
    TReconcileModel Model(Day, std::move(Reconciler));
    // Checked before the question, so the user is not asked to confirm something that cannot be
    // done.
    if (!Model.CanUndo()) {
        RuleMessages().Information(Parent, u"Dzień %1 nie był uzgodniony z emisją."_s.arg(DayText(Day)));
        return false;
    }
    if (!RuleMessages().Ask(
            Parent, u"Przywrócić zaplanowany dzień %1? Uzgodnienie z emisją zostanie cofnięte."_s.arg(DayText(Day))))
        return false;
    if (!Model.Undo()) {
        RuleMessages().Error(Parent, Model.Error());
        return false;
    }
    return true;
}
