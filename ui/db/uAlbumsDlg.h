#pragma once

#include <QDialog>
#include <QList>

class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;

// "Albumy": the albums of one artist, edited in the dialog and stored on "OK".
class TAlbumsDlg : public QDialog
{
    Q_OBJECT

public:
    struct TEntry
    {
        int Id = -1; // -1 for an album not yet stored
        QString Title;
        int Year = -1;
        bool Changed = false;
    };

    TAlbumsDlg(int ArtistId, QWidget *Parent = nullptr);
    void SelectAlbum(int Id);
    int ChosenId() const { return FChosenId; }
    QString ChosenTitle() const { return FChosenTitle; }
    const QList<TEntry> &Entries() const { return FEntries; }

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

    int FArtistId;
    QList<TEntry> FEntries;
    QList<int> FDeleted;
    int FChosenId = -1;
    QString FChosenTitle;
};

// The album chosen for the artist (-1 and empty when none was selected); false when cancelled.
bool PickAlbum(QWidget *Parent, int ArtistId, int &Id, QString &Title);
