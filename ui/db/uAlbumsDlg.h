#pragma once

#include "db/uAlbumEdits.h"

#include <QDialog>

class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;

// "Albumy": the albums of one artist, edited in the dialog and stored on "OK".
class TAlbumsDlg : public QDialog
{
    Q_OBJECT

public:
    TAlbumsDlg(int ArtistId, QWidget *Parent = nullptr);
    void SelectAlbum(int Id);
    int ChosenId() const { return FChosenId; }
    QString ChosenTitle() const { return FChosenTitle; }
    const TAlbumsEditor &Editor() const { return FEditor; }

    QListWidget *lstAlbums = nullptr;
    QLineEdit *edtTitle = nullptr;
    QSpinBox *spnYear = nullptr;
    QPushButton *btnAdd = nullptr;
    QPushButton *btnReplace = nullptr;
    QPushButton *btnDelete = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

protected:
    void accept() override;

private:
    void Rebuild(int SelectIndex);
    int CurrentEntry() const;
    void UpdateButtons();
    void Add();
    void Replace();
    void Delete();

    TAlbumsEditor FEditor;
    int FChosenId = -1;
    QString FChosenTitle;
};

// The album chosen for the artist (-1 and empty when none was selected); false when cancelled.
bool PickAlbum(QWidget *Parent, int ArtistId, int &Id, QString &Title);
