#include "ui/core/uDialogParts.h"

#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>

using namespace Qt::Literals::StringLiterals;

QAction *KeyAction(QWidget *Owner, const QString &Name, const QString &Text, const QKeySequence &Key)
{
    auto *Action = new QAction(Text, Owner);
    Action->setObjectName(Name);
    if (!Key.isEmpty()) {
        Action->setShortcut(Key);
        Action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    }
    Owner->addAction(Action);
    return Action;
}

QToolButton *ActionToolButton(QAction *Action, QWidget *Parent)
{
    auto *Button = new QToolButton(Parent);
    Button->setDefaultAction(Action);
    Button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return Button;
}

QToolBar *TextToolBar(QWidget *Parent, const QList<QAction *> &Actions)
{
    auto *Tools = new QToolBar(Parent);
    Tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    Tools->addActions(Actions);
    return Tools;
}

QHBoxLayout *OkCancelRow(QDialog *Dialog, QPushButton *&Ok, QPushButton *&Cancel)
{
    auto *Row = new QHBoxLayout;
    Row->addStretch();
    Ok = new QPushButton(u"OK"_s, Dialog);
    Ok->setObjectName(u"btnOK"_s);
    Ok->setDefault(true);
    Cancel = new QPushButton(u"Anuluj"_s, Dialog);
    Cancel->setObjectName(u"btnCancel"_s);
    Row->addWidget(Ok);
    Row->addWidget(Cancel);
    QObject::connect(Ok, &QPushButton::clicked, Dialog, &QDialog::accept);
    QObject::connect(Cancel, &QPushButton::clicked, Dialog, &QDialog::reject);
    return Row;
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

bool AskYesNoBox(QWidget *Parent, const QString &Title, const QString &Text, QMessageBox::Icon Icon, bool NoByDefault)
{
    QMessageBox Box(Icon, Title, Text, QMessageBox::Yes | QMessageBox::No, Parent);
    Box.button(QMessageBox::Yes)->setText(u"Tak"_s);
    Box.button(QMessageBox::No)->setText(u"Nie"_s);
    if (NoByDefault)
        Box.setDefaultButton(QMessageBox::No);
    return Box.exec() == QMessageBox::Yes;
}
