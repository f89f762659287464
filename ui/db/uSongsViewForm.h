#pragma once

#include "db/uDBSongQuery.h"
#include "db/uSongsDataSet.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <optional>

class QAbstractItemModel;
class QAction;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSplitter;
class QTableView;
class QToolBar;
class QWidget;
class TPickerRules;
class TPickerRulesModel;
class ILibraryChart;

enum class TSongsViewMode { Library, Picker, QuickPicker, PresetFilter };

struct TSongsViewOptions
{
    TSongsViewMode Mode = TSongsViewMode::Library;
    // Pickers: only the songs this query matches (all when none), in this order.
    ISongQueryPtr Query;
    TSongField SortField = TSongField::Art_Name;
    bool SortAscending = true;
    bool MultiSelect = false;
    // Preset filter: the column caption ("Blokady czasowe", "Blokada częstotliwościowa") and
    // the id shown.
    QString PresetCaption;
    int PresetValue = -1;
    // A picker for a playlist line: the rule column, and the songs that break no rule first.
    std::shared_ptr<TPickerRules> Rules;
};

// "Utwory": the library in a grid with filtering, sorting, statistics, editing, deletion,
// exports and the metadata file actions; also the song picker of other windows. The grid reads
// the library's own song objects through TSongsDataSet, so opening it copies nothing.
class TSongsViewForm : public QDialog
{
    Q_OBJECT

public:
    explicit TSongsViewForm(TSongsViewOptions Options = {}, QWidget *Parent = nullptr);
    ~TSongsViewForm() override;

    // The song of the current row (-1 when none) and the selected ones, in grid order.
    int CurrentSongId() const;
    QList<int> SelectedSongIds() const;
    QString CurrentArtist() const;
    QString CurrentTitle() const;
    int CurrentPlayTime() const;

    TSongsDataSet *DataSet() const { return FDataSet; }
    // What the grid shows: the dataset, or the dataset with the rule column of a picker.
    QAbstractItemModel *GridModel() const;
    // The grid's column of the rules; -1 when there is none.
    int RulesColumn() const;
    // The grid's columns in their default order.
    static const QList<TSongField> &GridColumns();
    // Moves the cursor to the song's row (when it is shown).
    void GoToSong(int Id);
    // Re-reads the library into the grid, keeping sort and filter.
    void Reload();
    // The filter of the chosen caption; with a list column, Text is the entry's id.
    void ChooseFilterColumn(const QString &Caption);

    QTableView *grdSongs = nullptr;
    QComboBox *cmbFilterBy = nullptr;
    QLineEdit *edtFilter = nullptr;
    QComboBox *cmbFilterList = nullptr;
    QLabel *lblCount = nullptr;
    QSplitter *splStats = nullptr;
    QWidget *pnlStats = nullptr;
    QLabel *lblStats = nullptr;
    QLabel *lnkShowStats = nullptr;
    QToolBar *tbActions = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

    QAction *acnNew = nullptr;
    QAction *acnEdit = nullptr;
    QAction *acnDel = nullptr;
    QAction *acnPlay = nullptr;
    QAction *acnStatistic = nullptr;
    QAction *acnSaveToFile = nullptr;
    QAction *acnSaveToDat = nullptr;
    QAction *acnUpdateFromDat = nullptr;
    QAction *acnSelectAll = nullptr;
    QAction *acnCustomize = nullptr;

protected:
    void closeEvent(QCloseEvent *Event) override;
    void done(int Result) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void CreateActions();
    void CreateWidgets();
    QHBoxLayout *CreateFilterRow();
    void CreateGrid();
    void CreateStatsPanel();
    QHBoxLayout *CreateButtonRow();
    void ConnectWidgets();
    void ReadLayout();
    void WriteLayout();
    void RebuildFilterColumns();
    void FilterColumnChanged();
    void ApplyFilter();
    void UpdateCount();
    void UpdateActions();
    void UpdateStats();
    void SetStatsVisible(bool Visible);
    std::optional<TSongField> ChosenFilterField() const;
    QList<TSongField> VisibleColumns() const;
    // The dataset's row of a grid index and the grid index of a dataset row.
    int DataRow(const QModelIndex &Index) const;
    QModelIndex GridIndex(int DataRow) const;
    const TDBSong *CurrentSong() const;

    void NewSong();
    void EditSongs();
    void DeleteSongs();
    void PlaySong();
    void ShowStatistics();
    void SaveToFile();
    void SaveToDat();
    void UpdateFromDat();
    void Customize();

    TSongsViewOptions FOptions;
    TSongsDataSet *FDataSet = nullptr;
    TPickerRulesModel *FRulesModel = nullptr;
    bool FLayoutWritten = false;
    std::unique_ptr<ILibraryChart> FChart;
};

// Opens "Utwory" as the library window (modal).
void ShowSongsView(QWidget *Parent);
// A picker over the songs a query matches; the chosen song ids (empty when cancelled).
QList<int> PickSongs(QWidget *Parent, const TSongsViewOptions &Options);
