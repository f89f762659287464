/*
 * Keeps a window's geometry in the application settings under the key Section/geometry, and leaves
 * a window untouched when nothing has been stored for its Section yet.
 */
#include "ui/core/uWindowPlace.h"

#include <QSettings>
#include <QWidget>

using namespace Qt::Literals::StringLiterals;

void RestoreWindowPlace(QWidget *Window, const QString &Section)
{
    QSettings Settings;
    const QByteArray Geometry = Settings.value(Section + u"/geometry"_s).toByteArray();
    if (!Geometry.isEmpty())
        Window->restoreGeometry(Geometry);
}

void SaveWindowPlace(const QWidget *Window, const QString &Section)
{
    QSettings Settings;
    Settings.setValue(Section + u"/geometry"_s, Window->saveGeometry());
}
