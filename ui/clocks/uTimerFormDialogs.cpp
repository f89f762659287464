/*
 * Two small modal dialogs, each run through a static Edit that builds it on the stack, blocks in
 * exec and returns the edited value, or nullopt on cancel. The first turns a begin and end in
 * seconds into a length in minutes and recomputes the shown end as that length changes; the second
 * edits one line of text. Applying the result is left to the caller.
 */
#include "ui/clocks/uTimerFormDialogs.h"

#include "ui/core/uDialogParts.h"
#include "core/uArUtils.h"
#include "core/uTimeUnits.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TBroadcastPropsDlg::TBroadcastPropsDlg(QWidget *Parent, const QString &Name, int Begin, int End)
    : QDialog(Parent), FBegin(Begin)
{
    setObjectName(u"TBroadcastPropsDlg"_s);
    setWindowTitle(u"Właściwości audycji"_s);
    edtMinutes = new QSpinBox(this);
    edtMinutes->setObjectName(u"edtMinutes"_s);
    edtMinutes->setRange(1, MinutesPerDay);
    edtMinutes->setSuffix(u" min."_s);
    // An end at or before the begin counts as the next day: 82800 to 3600 gives -79200 + 86400 =
    // 7200, so 120 minutes. Equal times count as a full day.
    int Length = End - Begin;
    if (Length <= 0)
        Length += SecondsPerDay;
    // Seconds beyond a whole minute are dropped, with 1 as the least: 150 s gives 2, 40 s gives 1.
    edtMinutes->setValue(std::clamp(Length / 60, 1, MinutesPerDay));
    lblEnd = new QLabel(SecondsToHMS(End % SecondsPerDay), this);
    lblEnd->setObjectName(u"lblEnd"_s);
    // Connected only now because the lambda writes to lblEnd, which did not exist at setValue.
    // Until the first change the label shows End as passed.
    connect(edtMinutes, &QSpinBox::valueChanged, this,
            [this](int Minutes) { lblEnd->setText(SecondsToHMS((FBegin + Minutes * 60) % SecondsPerDay)); });
    auto *Form = new QFormLayout;
    Form->addRow(u"Nazwa:"_s, new QLabel(Name, this));
    Form->addRow(u"Początek:"_s, new QLabel(SecondsToHMS(Begin % SecondsPerDay), this));
    Form->addRow(u"Czas trwania:"_s, edtMinutes);
    Form->addRow(u"Koniec:"_s, lblEnd);
    auto *Layout = new QVBoxLayout(this);
    Layout->addLayout(Form);
    Layout->addWidget(MakeOkCancel(this));
}

std::optional<int> TBroadcastPropsDlg::Edit(QWidget *Parent, const QString &Name, int Begin, int End)
{
    TBroadcastPropsDlg Dialog(Parent, Name, Begin, End);
    if (Dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return Dialog.edtMinutes->value();
}

TAdvertPropsDlg::TAdvertPropsDlg(QWidget *Parent, const QString &Text) : QDialog(Parent)
{
    setObjectName(u"TAdvertPropsDlg"_s);
    setWindowTitle(u"Reklama o - Właściwości"_s);
    edtTitle = new QLineEdit(Text, this);
    edtTitle->setObjectName(u"edtTitle"_s);
    auto *Buttons = MakeOkCancel(this);
    btnOK = OkButton(Buttons);
    // OK wakes on textEdited, which Qt emits for the user's typing but not for setText, so an
    // untouched title cannot be confirmed.
    btnOK->setEnabled(false);
    connect(edtTitle, &QLineEdit::textEdited, btnOK, [this] { btnOK->setEnabled(true); });
    auto *Form = new QFormLayout;
    Form->addRow(u"Tytuł:"_s, edtTitle);
    auto *Layout = new QVBoxLayout(this);
    Layout->addLayout(Form);
    Layout->addWidget(new QLabel(u"Tekst ten pojawi się w polu tytuł pozycji \"Reklama o\"."_s, this));
    Layout->addWidget(Buttons);
}

// An emptied title comes back as an empty string, which is distinct from the nullopt of a cancel.
std::optional<QString> TAdvertPropsDlg::Edit(QWidget *Parent, const QString &Text)
{
    TAdvertPropsDlg Dialog(Parent, Text);
    if (Dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return Dialog.edtTitle->text();
}
