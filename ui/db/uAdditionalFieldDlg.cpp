/*
 * Lets the user enter the name and value of an additional field and hands both back through the
 * caller's strings. EditAdditionalField runs the dialog modally and reads the fields after it has
 * closed with OK. The suggested names come from ArAdditionalFields, and accept adds the name of a
 * new field to that same list.
 */
#include "ui/db/uAdditionalFieldDlg.h"

#include "rules/uArOptions.h"
#include "ui/core/uDialogParts.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TAdditionalFieldDlg::TAdditionalFieldDlg(const QString &Name, const QString &Value, bool IsNew, QWidget *Parent)
    : QDialog(Parent), FIsNew(IsNew)
{
    setObjectName(u"TAdditionalFieldDlg"_s);
    setWindowTitle(u"Pole"_s);
    auto *Layout = new QVBoxLayout(this);
    auto *Form = new QFormLayout;
    cmbName = new QComboBox(this);
    cmbName->setObjectName(u"cmbName"_s);
    cmbName->setEditable(true);
    if (ArAdditionalFields)
        for (int I = 0; I < ArAdditionalFields->Count(); ++I)
            cmbName->addItem(ArAdditionalFields->NameAt(I));
    cmbName->setCurrentText(Name);
    cmbName->setEnabled(IsNew);
    edtValue = new QLineEdit(Value, this);
    edtValue->setObjectName(u"edtValue"_s);
    Form->addRow(u"Name:"_s, cmbName);
    Form->addRow(u"Value:"_s, edtValue);
    Layout->addLayout(Form);
    Layout->addLayout(OkCancelRow(this, btnOK, btnCancel));
    const auto Update = [this] { btnOK->setEnabled(!cmbName->currentText().trimmed().isEmpty()); };
    connect(cmbName, &QComboBox::currentTextChanged, this, Update);
    // The name was set before the signal was connected, so the button's first state has to be
    // worked out by hand.
    Update();
}

QString TAdditionalFieldDlg::Name() const
{
    return cmbName->currentText().trimmed();
}

QString TAdditionalFieldDlg::Value() const
{
    return edtValue->text();
}

void TAdditionalFieldDlg::accept()
{
    if (Name().isEmpty())
        return;
    if (FIsNew && ArAdditionalFields)
        ArAdditionalFields->Add(Name());
    QDialog::accept();
}

bool EditAdditionalField(QWidget *Parent, QString &Name, QString &Value, bool IsNew)
{
    TAdditionalFieldDlg Dialog(Name, Value, IsNew, Parent);
    if (Dialog.exec() != QDialog::Accepted)
        return false;
    // Both strings are written after OK alone, so a cancelled dialog leaves the caller's values as
    // they were.
    Name = Dialog.Name();
    Value = Dialog.Value();
    return true;
}
