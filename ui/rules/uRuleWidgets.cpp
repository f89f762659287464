/*
 * Supplies the fixed Polish locale and the common set-up of lists and buttons, with no state kept
 * between calls.
 */
#include "ui/rules/uRuleWidgets.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>

using namespace Qt::Literals::StringLiterals;

QLocale ProgramLocale()
{
    return QLocale(QLocale::Polish, QLocale::Poland);
}

void SetupList(QTreeWidget *List, int RowHeight)
{
    List->setHeaderHidden(true);
    List->setRootIsDecorated(false);
    List->setUniformRowHeights(true);
    List->setStyleSheet(u"QTreeView::item { height: %1px; }"_s.arg(RowHeight));
}

QPushButton *ActionButton(QWidget *Parent, const QString &Name, const QString &Text)
{
    // No click is connected here; the caller wires the button, which Parent owns.
    auto *Button = new QPushButton(Text, Parent);
    Button->setObjectName(Name);
    return Button;
}
