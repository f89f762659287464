#pragma once

class QWidget;

// The clock windows as the main menu "&Zegar" opens them.
void ShowNewClockEditor(QWidget *Parent);  // "&Nowy"
void ShowEditClockEditor(QWidget *Parent); // "&Edycja": a clock file chosen first
void ShowViewClockEditor(QWidget *Parent); // "&Oglądaj": read-only
