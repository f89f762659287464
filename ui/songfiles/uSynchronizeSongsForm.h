#pragma once

#include "songfiles/uSongsSynchronizer.h"

#include <QDialog>
#include <QList>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// "Synchronizacja nagrań": the songs whose library values differ from their metadata files,
// each with its differing properties, copied either way for the checked ones.
class TSynchronizeSongsForm : public QDialog
{
    Q_OBJECT

public:
    // Takes the songs kept by Synchronizer (which must outlive the window).
    explicit TSynchronizeSongsForm(TSongsSynchronizer &Synchronizer, QWidget *Parent = nullptr);

    bool LibraryWritten() const { return FLibraryWritten; }
    // The row of a kept song.
    QTreeWidgetItem *SongItem(int Index) const;
    QTreeWidgetItem *DifferenceItem(int Index, const QString &Caption) const;

    QTreeWidget *tvSongs = nullptr;
    QPushButton *btnCheck = nullptr;
    QPushButton *btnUncheck = nullptr;
    QPushButton *btnCheckAll = nullptr;
    QPushButton *btnUncheckAll = nullptr;
    QPushButton *btnExpandAll = nullptr;
    QPushButton *btnCollapseAll = nullptr;
    QPushButton *btnLocate = nullptr;
    QPushButton *btnUpdateLibrary = nullptr;
    QPushButton *btnUpdateDat = nullptr;
    QPushButton *btnClose = nullptr;

private:
    void BuildSongItem(QTreeWidgetItem *Item, int Index);
    void SetChecked(QTreeWidgetItem *Item, bool Checked);
    void SongCheckChanged(QTreeWidgetItem *Item);
    void UpdateButtons();
    void Locate();
    void Update(TSongsSynchronizer::TTarget Target);

    TSongsSynchronizer &FSynchronizer;
    bool FLibraryWritten = false;
    bool FBuilding = false;
};

// Compares the songs with their metadata files and, when some differ, shows the window; true
// when the library was written.
bool SynchronizeSongs(QWidget *Parent, const QList<int> &SongIds);
