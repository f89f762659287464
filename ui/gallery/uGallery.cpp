/*
 * Saves pictures of shown widgets as PNG files, and catches a modal dialog with a timer armed
 * before its exec starts.
 */
#include "ui/gallery/uGallery.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QTimer>
#include <QWidget>

void TGallery::Shot(QWidget *Widget, const QString &Name, bool KeepSize)
{
    if (!KeepSize)
        Widget->resize(1280, 800);
    Widget->show();
    for (int I = 0; I < 5; ++I)
        QApplication::processEvents();
    Widget->grab().save(QDir(FOutDir).filePath(Name + QStringLiteral(".png")));
    ++FCount;
}

void TGallery::ArmModalShot(const QString &Name)
{
    // The timer fires inside the dialog's own event loop, as exec blocks the caller.
    QTimer::singleShot(0, [this, Name] {
        auto *Dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!Dialog)
            return;
        Shot(Dialog, Name, true);
        Dialog->reject();
    });
}
