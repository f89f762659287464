#pragma once

#include <QString>

class QWidget;

// Where a window's place and size are kept between runs, under Section of the settings.
void RestoreWindowPlace(QWidget *Window, const QString &Section);
void SaveWindowPlace(const QWidget *Window, const QString &Section);
