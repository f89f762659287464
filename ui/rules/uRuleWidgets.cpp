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

QDialogButtonBox *MakeOkCancel(QDialog *Dialog)
{
    auto *Box = new QDialogButtonBox(Dialog);
    QPushButton *Ok = Box->addButton(u"OK"_s, QDialogButtonBox::AcceptRole);
    Ok->setObjectName(u"btnOK"_s);
    Ok->setDefault(true);
    QPushButton *Cancel = Box->addButton(u"Anuluj"_s, QDialogButtonBox::RejectRole);
    Cancel->setObjectName(u"btnCancel"_s);
    QObject::connect(Box, &QDialogButtonBox::accepted, Dialog, &QDialog::accept);
    QObject::connect(Box, &QDialogButtonBox::rejected, Dialog, &QDialog::reject);
    return Box;
}

QPushButton *OkButton(QDialogButtonBox *Box)
{
    return Box->findChild<QPushButton *>(u"btnOK"_s);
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
    auto *Button = new QPushButton(Text, Parent);
    Button->setObjectName(Name);
    return Button;
}
