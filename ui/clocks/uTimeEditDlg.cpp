/*
 * Asks for a time together with a check box. Edit fills the dialog, runs it and compares the
 * result with the start value, so callers get a value when there is something to apply and nullopt
 * otherwise.
 */
#include "ui/clocks/uTimeEditDlg.h"

#include "core/uArUtils.h"
#include "ui/core/uDialogParts.h"

#include <QCheckBox>
#include <QPushButton>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// 90061 seconds give 025:01:01 with three hour digits and 25:01:01 with two. Hours stop at 999 in
// the wide form and wrap after 99 in the narrow one, so the text fits the mask; negative input
// counts as 0.
QString TimeFieldText(int Seconds, bool ThreeHourDigits)
{
    Seconds = std::max(0, Seconds);
    const int Hours = ThreeHourDigits ? std::min(Seconds / 3600, 999) : Seconds / 3600 % 100;
    return u"%1:%2:%3"_s.arg(Hours, ThreeHourDigits ? 3 : 2, 10, QChar(u'0'))
        .arg(Seconds / 60 % 60, 2, 10, QChar(u'0'))
        .arg(Seconds % 60, 2, 10, QChar(u'0'));
}

TTimeEditDlg::TTimeEditDlg(QWidget *Parent, bool ThreeHourDigits, bool FieldFollowsBox)
    : QDialog(Parent), FThreeDigits(ThreeHourDigits)
{
    setObjectName(u"TTimeEditDlg"_s);
    setWindowTitle(u"Czas"_s);
    edtTime = new QLineEdit(this);
    edtTime->setObjectName(u"edtTime"_s);
    edtTime->setInputMask(ThreeHourDigits ? u"999:99:99"_s : u"99:99:99"_s);
    // Minutes and seconds start with 0..5.
    edtTime->setValidator(new QRegularExpressionValidator(
        QRegularExpression(ThreeHourDigits ? u"^[0-9 ]{3}:[0-5 ][0-9 ]:[0-5 ][0-9 ]$"_s
                                           : u"^[0-9 ]{2}:[0-5 ][0-9 ]:[0-5 ][0-9 ]$"_s),
        edtTime));
    chbExact = new QCheckBox(u"Dokładny czas"_s, this);
    chbExact->setObjectName(u"chbExact"_s);
    auto *Buttons = MakeOkCancel(this);
    auto *Form = new QFormLayout;
    Form->addRow(u"Czas:"_s, edtTime);
    Form->addRow(QString(), chbExact);
    auto *Layout = new QVBoxLayout(this);
    Layout->addLayout(Form);
    Layout->addWidget(Buttons);
    if (FieldFollowsBox)
        connect(chbExact, &QCheckBox::toggled, edtTime, &QWidget::setEnabled);
}

void TTimeEditDlg::SetValue(TValue Value)
{
    edtTime->setText(TimeFieldText(Value.Seconds, FThreeDigits));
    chbExact->setChecked(Value.Checked);
}

TTimeEditDlg::TValue TTimeEditDlg::Value() const
{
    // Unfilled mask positions appear as spaces and are read as zeros.
    QString Text = edtTime->displayText();
    Text.replace(u' ', u'0');
    return {HMSToSeconds(Text), chbExact->isChecked()};
}

std::optional<TTimeEditDlg::TValue> TTimeEditDlg::Edit(QWidget *Parent, TValue Value, bool ThreeHourDigits,
                                                       bool FieldFollowsBox)
{
    TTimeEditDlg Dialog(Parent, ThreeHourDigits, FieldFollowsBox);
    Dialog.SetValue(Value);
    // A new box is unchecked, so SetValue with false emits no toggled signal and the field would
    // stay enabled without this line.
    if (FieldFollowsBox)
        Dialog.edtTime->setEnabled(Value.Checked);
    if (Dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const TValue New = Dialog.Value();
    // Confirming the same value counts as a cancel, which saves callers a needless change.
    if (New.Seconds == Value.Seconds && New.Checked == Value.Checked)
        return std::nullopt;
    return New;
}
