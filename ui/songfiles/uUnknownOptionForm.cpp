/*
 * Asks what to do with an option value that is not known: add it, ignore it or replace it with one
 * from the list. AskUnknownOption runs the dialog modally and turns the chosen radio button into
 * an answer through Answer, or reports Cancel if the dialog was not accepted.
 */
#include "ui/songfiles/uUnknownOptionForm.h"

#include "core/uArUtils.h"
#include "rules/uArOptions.h"
#include "ui/core/uDialogParts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TUnknownOptionForm::TUnknownOptionForm(TCharKind Kind, const QString &Value, QWidget *Parent) : QDialog(Parent)
{
    setObjectName(u"TUnknownOptionForm"_s);
    setWindowTitle(u"Nieznana opcja"_s);
    auto *Layout = new QVBoxLayout(this);
    Layout->addWidget(new QLabel(u"Znaleziono nieznaną opcję:"_s, this));
    // Both texts go into a single arg call, so a "%1" or "%2" inside the value is shown as it is
    // and not substituted again.
    lblValue = new QLabel(u"%1: %2"_s.arg(CharKindName(Kind), Value), this);
    lblValue->setObjectName(u"lblValue"_s);
    QFont Bold = lblValue->font();
    Bold.setBold(true);
    lblValue->setFont(Bold);
    Layout->addWidget(lblValue);
    rbAdd = new QRadioButton(u"Dodaj do listy"_s, this);
    rbAdd->setObjectName(u"rbAdd"_s);
    rbAdd->setChecked(true);
    rbIgnore = new QRadioButton(u"Zignoruj"_s, this);
    rbIgnore->setObjectName(u"rbIgnore"_s);
    // The three radio buttons exclude one another because they share the dialog as parent; sitting
    // in a separate row layout does not change that.
    rbReplace = new QRadioButton(u"Zastąp wartością"_s, this);
    rbReplace->setObjectName(u"rbReplace"_s);
    cmbReplacement = new QComboBox(this);
    cmbReplacement->setObjectName(u"cmbReplacement"_s);
    // A kind without an option list leaves the combo box empty.
    if (const TCharOptionList *Options = OptionsOf(Kind))
        for (int I = 0; I < Options->Count(); ++I)
            cmbReplacement->addItem(Options->NameAt(I));
    chbAlways = new QCheckBox(u"Zawsze zastępuj tą wartością"_s, this);
    chbAlways->setObjectName(u"chbAlways"_s);
    // rbAdd starts checked, so no toggled signal would come to switch these two off at the start.
    cmbReplacement->setEnabled(false);
    chbAlways->setEnabled(false);
    connect(rbReplace, &QRadioButton::toggled, cmbReplacement, &QWidget::setEnabled);
    connect(rbReplace, &QRadioButton::toggled, chbAlways, &QWidget::setEnabled);
    Layout->addWidget(rbAdd);
    Layout->addWidget(rbIgnore);
    auto *ReplaceRow = new QHBoxLayout;
    ReplaceRow->addWidget(rbReplace);
    ReplaceRow->addWidget(cmbReplacement, 1);
    Layout->addLayout(ReplaceRow);
    Layout->addWidget(chbAlways);
    Layout->addLayout(OkCancelRow(this, btnOK, btnCancel));
}

IImportUI::TUnknownAnswer TUnknownOptionForm::Answer() const
{
    IImportUI::TUnknownAnswer A;
    // With rbAdd checked neither branch runs and the answer keeps its default action. The
    // replacement and the "always" tick are read for Replace alone, so a tick left in the disabled
    // box has no effect.
    if (rbIgnore->isChecked())
        A.Action = IImportUI::TUnknownAction::Ignore;
    else if (rbReplace->isChecked()) {
        A.Action = IImportUI::TUnknownAction::Replace;
        A.Replacement = cmbReplacement->currentText();
        A.AlwaysReplace = chbAlways->isChecked();
    }
    return A;
}

IImportUI::TUnknownAnswer AskUnknownOption(QWidget *Parent, TCharKind Kind, const QString &Value)
{
    TUnknownOptionForm Form(Kind, Value, Parent);
    if (Form.exec() != QDialog::Accepted) {
        IImportUI::TUnknownAnswer Cancel;
        Cancel.Action = IImportUI::TUnknownAction::Cancel;
        return Cancel;
    }
    return Form.Answer();
}
