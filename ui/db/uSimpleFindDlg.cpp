/*
 * Asks for one line of text to search for. SimpleFind runs the dialog modally and hands the text
 * back when "Szukaj" closes it.
 */
#include "ui/db/uSimpleFindDlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TSimpleFindDlg::TSimpleFindDlg(const QString &Caption, QWidget *Parent) : QDialog(Parent)
{
    setObjectName(u"TSimpleFindDlg"_s);
    setWindowTitle(u"Znajdź"_s);
    auto *Layout = new QVBoxLayout(this);
    lblCaption = new QLabel(Caption, this);
    lblCaption->setObjectName(u"lblCaption"_s);
    edtText = new QLineEdit(this);
    edtText->setObjectName(u"edtText"_s);
    edtText->setPlaceholderText(u"Możesz wpisać kilka pierwszych liter..."_s);
    lblCaption->setBuddy(edtText);
    Layout->addWidget(lblCaption);
    Layout->addWidget(edtText);
    auto *Buttons = new QHBoxLayout;
    Buttons->addStretch();
    btnFind = new QPushButton(u"Szukaj"_s, this);
    btnFind->setObjectName(u"btnFind"_s);
    btnFind->setDefault(true);
    // The field starts empty and textChanged has not fired yet, so the button is disabled by hand.
    // Enter in the empty field then does nothing.
    btnFind->setEnabled(false);
    btnCancel = new QPushButton(u"Anuluj"_s, this);
    btnCancel->setObjectName(u"btnCancel"_s);
    Buttons->addWidget(btnFind);
    Buttons->addWidget(btnCancel);
    Layout->addLayout(Buttons);
    connect(edtText, &QLineEdit::textChanged, this, [this] { btnFind->setEnabled(!edtText->text().isEmpty()); });
    connect(btnFind, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

QString TSimpleFindDlg::Text() const
{
    return edtText->text();
}

// Text is written on success alone and is then not empty, because "Szukaj" is disabled for an
// empty field. TLabelsForm::FindLabel relies on this, as an empty text would match its first row.
bool SimpleFind(QWidget *Parent, const QString &Caption, QString &Text)
{
    TSimpleFindDlg Dialog(Caption, Parent);
    if (Dialog.exec() != QDialog::Accepted)
        return false;
    Text = Dialog.Text();
    return true;
}
