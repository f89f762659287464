#pragma once

#include <QDialog>
#include <QList>

#include <memory>

class ILibraryChart;
class QAction;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSplitter;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;

// "Wykonawcy": the library's artists with their aliases and song counts; the manager of the
// main window's menu, or the artist picker of the song properties.
class TArtistsForm : public QDialog
{
    Q_OBJECT

public:
    enum class TMode { Manager, Picker };

    explicit TArtistsForm(TMode Mode = TMode::Manager, QWidget *Parent = nullptr);
    ~TArtistsForm() override;

    // Picker: the artist preselected by name.
    void SelectByName(const QString &Name);
    QList<int> SelectedIds() const;
    int ChosenId() const;
    QString ChosenName() const;
    QTreeWidgetItem *ItemOf(int Id) const;

    QLineEdit *edtFilter = nullptr;
    QTreeWidget *lvArtists = nullptr;
    QLabel *lblCount = nullptr;
    QSplitter *splStats = nullptr;
    QLabel *lblStats = nullptr;
    QLabel *lnkShowStats = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
    QAction *acnNew = nullptr;
    QAction *acnEdit = nullptr;
    QAction *acnDel = nullptr;
    QAction *acnFind = nullptr;
    QAction *acnHistory = nullptr;

protected:
    void done(int Result) override;

private:
    QToolBar *CreateActions();
    QHBoxLayout *CreateFilterRow();
    void CreateList();
    QHBoxLayout *CreateButtonRow();
    void Fill();
    QTreeWidgetItem *AddItem(int Id);
    void UpdateItem(QTreeWidgetItem *Item);
    void UpdateCount();
    void UpdateStats();
    void NewArtist();
    void EditArtists();
    void DeleteArtists();
    void FindArtist();
    void ShowHistory();

    TMode FMode;
    std::unique_ptr<ILibraryChart> FChart;
};

void ShowArtistsForm(QWidget *Parent);
// The picker: true with the chosen artist's id and name.
bool PickArtist(QWidget *Parent, const QString &CurrentName, int &Id, QString &Name);
