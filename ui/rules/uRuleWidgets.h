#pragma once

#include "ui/core/uDialogParts.h"

#include <QLocale>
#include <QString>

class QDialog;
class QDialogButtonBox;
class QPushButton;
class QTreeWidget;
class QWidget;

// Small pieces every rule window shares.

// The locale whose day and month names and time format the windows show.
QLocale ProgramLocale();

// A one-column list of rows RowHeight pixels high without a header.
void SetupList(QTreeWidget *List, int RowHeight);

// A button that triggers an action named Name with Text, reachable by its shortcut.
QPushButton *ActionButton(QWidget *Parent, const QString &Name, const QString &Text);
