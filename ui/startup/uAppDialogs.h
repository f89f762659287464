#pragma once

#include <QString>
#include <functional>

class QWidget;

// How the windowed program puts an error in front of the user; tests replace it to read the
// text without a modal box.
using TErrorDialog = std::function<void(const QString &Text)>;

// A modal error box with one OK button over Parent (or the active window).
void ShowErrorDialog(QWidget *Parent, const QString &Text);
// A plain message box without an icon.
void ShowPlainMessage(QWidget *Parent, const QString &Text);

// Lets the log's alerts and flush failures reach the user as dialogs on the GUI thread.
void InstallLogDialogs();

// Qt's own dialogs (files, printing, standard buttons) speak Polish like the rest of the
// program. False when Qt's Polish translation is not installed; they stay in English then.
bool InstallPolishQtTexts();
