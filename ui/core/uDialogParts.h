#pragma once

#include <QKeySequence>
#include <QMessageBox>
#include <QList>
#include <QString>

class QAction;
class QDialog;
class QDialogButtonBox;
class QHBoxLayout;
class QPushButton;
class QToolBar;
class QToolButton;
class QVBoxLayout;
class QWidget;

// Small pieces the program's dialogs share.

// An action of Owner named Name; with a key, the key works while Owner or a child has focus.
QAction *KeyAction(QWidget *Owner, const QString &Name, const QString &Text, const QKeySequence &Key = {});
// A text-only button showing and triggering Action.
QToolButton *ActionToolButton(QAction *Action, QWidget *Parent);
// "Dodaj", "Edytuj" and "Usuń" of a window's list (acnAdd on Insert, acnEdit on F2, acnDelete on
// Delete, each while Owner or a child has focus), with a text-only button each in that order.
// Without WithEdit there is no "Edytuj" (Edit stays null).
struct TListEditActions
{
    QAction *Add = nullptr;
    QAction *Edit = nullptr;
    QAction *Delete = nullptr;
    QList<QToolButton *> Buttons;
};
TListEditActions MakeListEditActions(QWidget *Owner, bool WithEdit = true);
// A toolbar of text-only buttons for Actions.
QToolBar *TextToolBar(QWidget *Parent, const QList<QAction *> &Actions);
// A push button named Name.
QPushButton *NamedButton(QWidget *Parent, const QString &Name, const QString &Text);
// Buttons side by side at the right of a row, in the order given.
QHBoxLayout *RightButtonRow(const QList<QPushButton *> &Buttons);
// Buttons one above the other, the room left below them.
QVBoxLayout *SideButtonColumn(const QList<QPushButton *> &Buttons);
// The row "OK" (default, btnOK) and "Anuluj" (btnCancel) at the right, wired to the dialog's
// accept and reject (an overriding accept is the one called).
QHBoxLayout *OkCancelRow(QDialog *Dialog, QPushButton *&Ok, QPushButton *&Cancel);
// "OK" (default) and "Anuluj" as a button box wired to accept and reject; the OK button is
// named btnOK, the other btnCancel.
QDialogButtonBox *MakeOkCancel(QDialog *Dialog);
QPushButton *OkButton(QDialogButtonBox *Box);
// A question with the buttons "Tak" and "Nie" (Qt's own would read "Yes" and "No"); true for
// "Tak". NoByDefault makes "Nie" the answer of a plain Enter.
bool AskYesNoBox(QWidget *Parent, const QString &Title, const QString &Text,
                 QMessageBox::Icon Icon = QMessageBox::Question, bool NoByDefault = false);
