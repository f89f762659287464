#pragma once

class QString;
class QWidget;

// The clock windows as the main menu "&Zegar" opens them.
void ShowNewClockEditor(QWidget *Parent);  // "&Nowy"
void ShowEditClockEditor(QWidget *Parent); // "&Edycja": a clock file chosen first
void ShowViewClockEditor(QWidget *Parent); // "&Oglądaj": read-only
// The clock file Path in the modal editor (a clock opened from the main window's clock list).
void ShowClockFileEditor(QWidget *Parent, const QString &Path);
// Puts the clock editor on the main window's page of a future day.
void InstallClockEditorPage();
