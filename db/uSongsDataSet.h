#pragma once

#include "db/uDBSong.h"
#include "db/uDBSongQuery.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QString>

#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class TDBSongsModule;

// The published properties of a library song, as the songs grid and its filter know them.
enum class TSongField {
    Id,
    Song_Id,
    Art_Id,
    Art_Name,
    Album_Id,
    Album_Title,
    Label1_Id,
    Label2_Id,
    LabValue1,
    LabValue2,
    Song_Info,
    Song_Time,
    Title,
    SYear,
    Category,
    Time_Rest,
    Time_Rest2,
    Time_Rest3,
    Freq_Rest,
    LastPlayDate,
    PlayCount,
    CreateDate,
    STypeStr,
    TempoStr,
    TempoInStr,
    TempoOutStr,
    LanguageStr,
    AtmosphereStr,
    VocalStr,
};

enum class TSongFieldType { Text, Integer, DateTime };

QList<TSongField> AllSongFields();
QString SongFieldName(TSongField Field);
std::optional<TSongField> SongFieldByName(const QString &Name);
TSongFieldType SongFieldType(TSongField Field);
// The grid's caption ("Wykonawca" for Art_Name); the field name for fields the grid lacks.
QString SongFieldCaption(TSongField Field);
// The property as the dataset holds it: text, integer or date-time (a double).
QVariant SongFieldValue(const TDBSong &Song, TSongField Field);
// The cell text of the songs grid: play time in the hours form (empty when unset), category,
// time restriction and frequency group names, dates as local date and time.
QString SongFieldText(const TDBSong &Song, TSongField Field);
// The value an export writes: as the cell text, except that the time restrictions and the
// frequency group are their ids (empty when unset).
QString SongFieldExportText(const TDBSong &Song, TSongField Field);

// Lower case of the letters A to Z only: the filter compares other letters (Polish ones with
// diacritics among them) as they are.
QString AsciiLower(const QString &Text);
// Whether a song passes a filter on Field whose text was prepared with AsciiLower.
bool SongPassesFilter(const TDBSong &Song, TSongField Field, const QString &LowerText);

// The songs grid: a table over the library's own song objects (rows hold pointers, never copies),
// with the program's filter rules and sorting done by the model itself, since a sort proxy
// would re-read every cell through the item API and cannot be made fast at 100,000 rows.
//
// Threads: used on the main thread. Cells are read from the song objects each time they are
// shown, under the library lock when one is given. The rows stay valid while songs are only
// added to the library; a song that leaves the library must leave the dataset first
// (RemoveSong), which is how the songs window deletes.
class TSongsDataSet : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum TRole { SongIdRole = Qt::UserRole + 1, ValueRole };

    explicit TSongsDataSet(QObject *Parent = nullptr);

    void SetLibraryLock(std::recursive_mutex *Lock) { FLibraryLock = Lock; }
    // Reads the songs under the lock of Module's library (none while there is no module).
    void FollowLibrary(TDBSongsModule *Module);
    // The lock the cells are read under (not taken when there is none), for a model that reads
    // the dataset's songs itself.
    std::unique_lock<std::recursive_mutex> LockLibrary() const;
    // The grid's columns in order; every field when never set.
    void SetColumns(const QList<TSongField> &Columns);
    const QList<TSongField> &Columns() const { return FColumns; }
    int ColumnOf(TSongField Field) const { return int(FColumns.indexOf(Field)); }

    // Every song of Source (only those Query matches when given), then the current sort and
    // filter. Songs enter in id order.
    void Fill(ISongSource &Source, const ISongQueryPtr &Query = {});
    void Clear();
    // Appends a row (it stays last until the next sort) even when the filter would hide it,
    // so that a song just created is seen.
    void AddSong(TDBSong *Song);
    void RemoveSong(int Id);

    int TotalCount() const { return int(FAll.size()); }
    TDBSong *SongAt(int Row) const;
    int SongIdAt(int Row) const;
    int RowOfSong(int Id) const; // -1 when not shown

    // Filter state. The text is kept prepared (AsciiLower); switching filtering off also forgets
    // the column.
    void SetFilterColumn(const QString &FieldName);
    void SetFilterColumn(std::optional<TSongField> Field);
    void SetFilterText(const QString &Text);
    void SetFiltered(bool Flag);
    // All three at once, with one reset of the view.
    void SetFilter(std::optional<TSongField> Field, const QString &Text);
    std::optional<TSongField> FilterColumn() const { return FFilterColumn; }
    QString FilterText() const { return FFilterText; }
    bool Filtered() const { return FFiltered; }

    void Sort(TSongField Field, bool Ascending);
    std::optional<TSongField> SortField() const { return FSortField; }
    bool SortAscending() const { return FSortAscending; }
    // Re-reads the cells (after songs were changed in place).
    void Refresh();

    int rowCount(const QModelIndex &Parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &Parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &Index, int Role = Qt::DisplayRole) const override;
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role = Qt::DisplayRole) const override;
    void sort(int Column, Qt::SortOrder Order = Qt::AscendingOrder) override;

private:
    // The collation rank of each text a text field had when it was ranked: equal ranks for texts
    // the collation holds equal. A rank table of more texts orders a subset just the same.
    using TTextRanks = QHash<QString, int>;
    using TTextRanksPtr = std::shared_ptr<const TTextRanks>;

    void SortRows(std::vector<TDBSong *> &Rows) const;
    // Keys[I] becomes the rank of the text of Rows[I]: from the kept table when it knows every
    // text, else from a new one that is kept instead.
    void RankRows(TSongField Field, const std::vector<TDBSong *> &Rows, std::vector<double> &Keys) const;
    // Ranks the titles on a worker thread, so that the first sort by title does
    // not pay for collating every title while the user waits.
    void PrepareTextRanks();
    void ApplyFilter();

    std::recursive_mutex *FLibraryLock = nullptr;
    QList<TSongField> FColumns;
    std::vector<TDBSong *> FAll;  // every song of the dataset, in sort order
    std::vector<TDBSong *> FRows; // those that pass the filter
    std::optional<TSongField> FFilterColumn;
    QString FFilterText;
    bool FFiltered = false;
    std::optional<TSongField> FSortField;
    bool FSortAscending = true;
    mutable std::map<TSongField, std::shared_future<TTextRanksPtr>> FTextRanks;
};
