/*
 * Asks how to shorten a text that exceeds its field's limit and hands back the chosen result. Two
 * radio buttons select between an automatic cut of the original text and a version edited by hand.
 * Each switch or keystroke runs UpdateResult(), which refreshes the preview from Result() and
 * decides whether the dialog may be closed. CutTooLongText() wraps this in one modal call and
 * changes the caller's text only on OK.
 */
#include "ui/songfiles/uCutFieldLenDlg.h"

#include "songfiles/uDatImport.h"
#include "ui/core/uDialogParts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TCutFieldLenDlg::TCutFieldLenDlg(const QString &Caption, const QString &Text, int Limit, QWidget *Parent)
    : QDialog(Parent), FText(Text), FLimit(Limit)
{
    setObjectName(u"TCutFieldLenDlg"_s);
    setWindowTitle(u"Zbyt długi tekst"_s);
    // The title bar's close button goes away, while Escape still arrives at reject(), which
    // applies the same condition as the buttons.
    setWindowFlag(Qt::WindowCloseButtonHint, false);
    auto *Layout = new QVBoxLayout(this);
    lblMessage = new QLabel(TooLongTextMessage(Caption, Limit), this);
    lblMessage->setObjectName(u"lblMessage"_s);
    lblMessage->setWordWrap(true);
    Layout->addWidget(lblMessage);
    rbAuto = new QRadioButton(u"Automatyczne obcięcie tekstu"_s, this);
    rbAuto->setObjectName(u"rbAuto"_s);
    rbAuto->setChecked(true);
    rbAdjust = new QRadioButton(u"Dostosuj tekst"_s, this);
    rbAdjust->setObjectName(u"rbAdjust"_s);
    edtText = new QLineEdit(this);
    edtText->setObjectName(u"edtText"_s);
    edtText->setEnabled(false);
    lblLength = new QLabel(this);
    lblLength->setObjectName(u"lblLength"_s);
    Layout->addWidget(rbAuto);
    Layout->addWidget(rbAdjust);
    Layout->addWidget(edtText);
    Layout->addWidget(lblLength);
    Layout->addWidget(new QLabel(u"Tekst wynikowy:"_s, this));
    edtResult = new QLineEdit(this);
    edtResult->setObjectName(u"edtResult"_s);
    edtResult->setReadOnly(true);
    Layout->addWidget(edtResult);
    Layout->addLayout(OkCancelRow(this, btnOK, btnCancel));
    connect(rbAdjust, &QRadioButton::toggled, this, [this](bool On) {
        // The original text is copied in only on the first switch to manual editing. Going to
        // automatic and back later keeps what the user has typed so far.
        if (On && !FFilled) {
            FFilled = true;
            edtText->setText(FText);
        }
        edtText->setEnabled(On);
        UpdateResult();
    });
    connect(edtText, &QLineEdit::textChanged, this, &TCutFieldLenDlg::UpdateResult);
    // Sets the first preview, button states and label visibility, as rbAuto was checked before the
    // signals were connected. It has to follow OkCancelRow, because UpdateResult() uses btnOK and
    // btnCancel.
    UpdateResult();
    resize(560, 260);
}

QString TCutFieldLenDlg::Result() const
{
    // The automatic cut starts from the original FText, so text typed in the manual field has no
    // influence on it.
    if (rbAuto->isChecked())
        return CutTextToLimit(FText, FLimit);
    // While the edited text is too long, the preview is that text cut to the limit.
    return edtText->text().left(FLimit);
}

void TCutFieldLenDlg::UpdateResult()
{
    lblLength->setText(u"Aktualna dłogość: %1"_s.arg(edtText->text().size()));
    lblLength->setVisible(rbAdjust->isChecked());
    edtResult->setText(Result());
    // The automatic choice is always acceptable; a manual text needs between 1 and FLimit
    // characters. With a limit of 30, lengths 1 to 30 enable the buttons, while 0 and 31 disable
    // them.
    const bool Ok = rbAuto->isChecked() || (!edtText->text().isEmpty() && edtText->text().size() <= FLimit);
    btnOK->setEnabled(Ok);
    btnCancel->setEnabled(Ok);
}

void TCutFieldLenDlg::reject()
{
    // The dialog cannot be left while its answer is not valid, not even by cancelling.
    if (!btnOK->isEnabled())
        return;
    QDialog::reject();
}

void CutTooLongText(QWidget *Parent, const QString &Caption, QString &Text, int Limit)
{
    TCutFieldLenDlg Dialog(Caption, Text, Limit, Parent);
    if (Dialog.exec() == QDialog::Accepted)
        Text = Dialog.Result();
}
