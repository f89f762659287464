/*
 * Shows the shared yes/no question and the error message as modal Qt boxes with fixed Polish
 * titles.
 */
#include "ui/core/uUserPrompts.h"

#include "ui/core/uDialogParts.h"

#include <QMessageBox>

using namespace Qt::Literals::StringLiterals;

bool AskBox(QWidget *Parent, const QString &Text, bool NoByDefault)
{
    return AskYesNoBox(Parent, u"Pytanie"_s, Text, QMessageBox::Question, NoByDefault);
}

void ErrorBox(QWidget *Parent, const QString &Text)
{
    QMessageBox::critical(Parent, u"Błąd"_s, Text);
}
