/*
 * Shows the separation settings in a modal dialog and writes them back on OK. The constructor
 * fills the controls from the shared ArSeparations object, and accept() puts their values into
 * that same object before saving it to disk. The dialog closes with acceptance only after the save
 * reports success. Without an ArSeparations object the controls keep their initial values and OK
 * just closes the dialog.
 */
#include "ui/rules/uTimeSeparationForm.h"

#include "core/uArUtils.h"
#include "rules/uArSeparations.h"
#include "ui/rules/uRuleMessages.h"
#include "ui/rules/uRuleWidgets.h"
#include "ui/rules/uRuleWindows.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QSpinBox>

using namespace Qt::Literals::StringLiterals;

TTimeSeparationForm::TTimeSeparationForm(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(u"TTimeSeparationForm"_s);
    setWindowTitle(u"Rozkład czasowy"_s);
    auto *Form = new QFormLayout(this);
    chbDefActive = new QCheckBox(u"Domyślnie aktywny"_s, this);
    chbDefActive->setObjectName(u"chbDefActive"_s);
    edtHours = new QSpinBox(this);
    edtHours->setObjectName(u"edtHours"_s);
    // The range has to be set before the value is loaded, because a spin box clamps to its range:
    // a stored 30 would show as 23, and OK would then write 23 back.
    edtHours->setRange(1, 23);
    edtBlockDayCount = new QSpinBox(this);
    edtBlockDayCount->setObjectName(u"edtBlockDayCount"_s);
    edtBlockDayCount->setRange(1, 15);
    Form->addRow(chbDefActive);
    Form->addRow(u"Rozpiętość godzin:"_s, edtHours);
    Form->addRow(u"Ilość dni sprawdzanych wstecz:"_s, edtBlockDayCount);
    Form->addRow(MakeOkCancel(this));
    if (ArSeparations) {
        chbDefActive->setChecked(ArSeparations->DefActive());
        edtHours->setValue(ArSeparations->Hours());
        edtBlockDayCount->setValue(ArSeparations->BlockDayCount());
    }
}

void TTimeSeparationForm::accept()
{
    if (ArSeparations) {
        ArSeparations->SetDefActive(chbDefActive->isChecked());
        ArSeparations->SetHours(edtHours->value());
        ArSeparations->SetBlockDayCount(edtBlockDayCount->value());
        ArSeparations->SetNoBlockDayCount(1);
        // When the save does not succeed the dialog stays open with the entered values, so OK can
        // be tried again.
        if (!SaveOrReport(this, AppFilePath(TArSeparations::FileName()), [] { return ArSeparations->Save(); }))
            return;
    }
    QDialog::accept();
}

void EditSeparationSchedule(QWidget *Parent)
{
    TTimeSeparationForm Form(Parent);
    Form.exec();
}
