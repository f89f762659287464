#pragma once

#include <QString>

class QWidget;

// Renders windows into PNG files for people to look at: one picture per window and state,
// named after the window class and the state ("TMainForm-pending.png"). The program's modules
// are up and the demo station is loaded before any area runs.
class TGallery
{
public:
    explicit TGallery(QString OutDir) : FOutDir(std::move(OutDir)) {}

    // Lays the widget out at 1280x800 (dialogs keep their own size), lets pending events run
    // so that models and delayed layouts settle, and writes "<Name>.png".
    void Shot(QWidget *Widget, const QString &Name, bool KeepSize = false);
    // A modal dialog is shown by a zero-delay timer while Open runs its exec(); the picture is
    // taken and the dialog rejected.
    template <typename F>
    void ShotModal(const QString &Name, F &&Open);

    const QString &OutDir() const { return FOutDir; }
    int Count() const { return FCount; }

private:
    void ArmModalShot(const QString &Name);
    QString FOutDir;
    int FCount = 0;
};

template <typename F>
void TGallery::ShotModal(const QString &Name, F &&Open)
{
    ArmModalShot(Name);
    Open();
}

// One function per window area; each lives in its own file of this folder.
void GalleryMain(TGallery &Gallery);
void GalleryClocks(TGallery &Gallery);
void GalleryLibrary(TGallery &Gallery);
void GalleryRules(TGallery &Gallery);
void GalleryAudit(TGallery &Gallery);
void GalleryReconcile(TGallery &Gallery);
