/*
 * Builds the actions, buttons, layouts and question box that dialogs share. Actions and widgets
 * get the parent passed in, which then owns them; the layouts come back without a parent and have
 * to be installed by the caller. List actions are returned with no handler, so the caller connects
 * their triggered signal. Object names such as btnOK let later code find a button again.
 */
#include "ui/core/uDialogParts.h"

#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

QAction *KeyAction(QWidget *Owner, const QString &Name, const QString &Text, const QKeySequence &Key)
{
    auto *Action = new QAction(Text, Owner);
    Action->setObjectName(Name);
    if (!Key.isEmpty()) {
        Action->setShortcut(Key);
        // With Qt's default window-wide context, two lists in one window using the same key would
        // make it ambiguous.
        Action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    }
    // Being the action's parent is not enough: the shortcut works only once the action is added to
    // a widget.
    Owner->addAction(Action);
    return Action;
}

QToolButton *ActionToolButton(QAction *Action, QWidget *Parent)
{
    auto *Button = new QToolButton(Parent);
    // The button follows the action's text and enabled state, so callers enable or disable the
    // action, not the button.
    Button->setDefaultAction(Action);
    Button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return Button;
}

TListEditActions MakeListEditActions(QWidget *Owner, bool WithEdit)
{
    TListEditActions Actions;
    Actions.Add = KeyAction(Owner, u"acnAdd"_s, u"Dodaj"_s, QKeySequence(Qt::Key_Insert));
    if (WithEdit)
        Actions.Edit = KeyAction(Owner, u"acnEdit"_s, u"Edytuj"_s, QKeySequence(Qt::Key_F2));
    Actions.Delete = KeyAction(Owner, u"acnDelete"_s, u"Usuń"_s, QKeySequence(Qt::Key_Delete));
    // Edit is null without WithEdit and is skipped, which leaves two buttons instead of three.
    for (QAction *Action : {Actions.Add, Actions.Edit, Actions.Delete})
        if (Action)
            Actions.Buttons << ActionToolButton(Action, Owner);
    return Actions;
}

QToolBar *TextToolBar(QWidget *Parent, const QList<QAction *> &Actions)
{
    auto *Tools = new QToolBar(Parent);
    Tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    Tools->addActions(Actions);
    return Tools;
}

QPushButton *NamedButton(QWidget *Parent, const QString &Name, const QString &Text)
{
    auto *Button = new QPushButton(Text, Parent);
    Button->setObjectName(Name);
    return Button;
}

QHBoxLayout *RightButtonRow(const QList<QPushButton *> &Buttons)
{
    auto *Row = new QHBoxLayout;
    Row->addStretch();
    for (QPushButton *Button : Buttons)
        Row->addWidget(Button);
    return Row;
}

QVBoxLayout *SideButtonColumn(const QList<QPushButton *> &Buttons)
{
    auto *Column = new QVBoxLayout;
    for (QPushButton *Button : Buttons)
        Column->addWidget(Button);
    Column->addStretch();
    return Column;
}

QHBoxLayout *OkCancelRow(QDialog *Dialog, QPushButton *&Ok, QPushButton *&Cancel)
{
    Ok = NamedButton(Dialog, u"btnOK"_s, u"OK"_s);
    Ok->setDefault(true);
    Cancel = NamedButton(Dialog, u"btnCancel"_s, u"Anuluj"_s);
    QHBoxLayout *Row = RightButtonRow({Ok, Cancel});
    QObject::connect(Ok, &QPushButton::clicked, Dialog, &QDialog::accept);
    QObject::connect(Cancel, &QPushButton::clicked, Dialog, &QDialog::reject);
    return Row;
}

QDialogButtonBox *MakeOkCancel(QDialog *Dialog)
{
    auto *Box = new QDialogButtonBox(Dialog);
    // Added with its own text and a role instead of as a standard button, so the caption does not
    // depend on Qt's translations. The role decides which signal of the box a click emits and
    // where the platform places the button.
    QPushButton *Ok = Box->addButton(u"OK"_s, QDialogButtonBox::AcceptRole);
    Ok->setObjectName(u"btnOK"_s);
    Ok->setDefault(true);
    QPushButton *Cancel = Box->addButton(u"Anuluj"_s, QDialogButtonBox::RejectRole);
    Cancel->setObjectName(u"btnCancel"_s);
    QObject::connect(Box, &QDialogButtonBox::accepted, Dialog, &QDialog::accept);
    QObject::connect(Box, &QDialogButtonBox::rejected, Dialog, &QDialog::reject);
    return Box;
}

// Searches by the name MakeOkCancel gives, and returns null when the box has no such button.
// Box->button(QDialogButtonBox::Ok) would not find it, as it was added by role.
QPushButton *OkButton(QDialogButtonBox *Box)
{
    return Box->findChild<QPushButton *>(u"btnOK"_s);
}

bool AskYesNoBox(QWidget *Parent, const QString &Title, const QString &Text, QMessageBox::Icon Icon, bool NoByDefault)
{
    QMessageBox Box(Icon, Title, Text, QMessageBox::Yes | QMessageBox::No, Parent);
    // New texts leave the standard button ids alone, so the comparison with Yes below still holds.
    // Escape counts as "Nie", the one button with a No role.
    Box.button(QMessageBox::Yes)->setText(u"Tak"_s);
    Box.button(QMessageBox::No)->setText(u"Nie"_s);
    if (NoByDefault)
        Box.setDefaultButton(QMessageBox::No);
    return Box.exec() == QMessageBox::Yes;
}
