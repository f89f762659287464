#pragma once

class QWidget;

// The clock windows as the main menu "&Zegar" opens them.
void ShowNewClockEditor(QWidget *Parent);  // "&Nowy"
void ShowEditClockEditor(QWidget *Parent); // "&Edycja": a clock file chosen first
void ShowViewClockEditor(QWidget *Parent); // "&Oglądaj": read-only
// Puts the clock editor on the main window's page of a future day.
void InstallClockEditorPage();
