#pragma once

#include "db/uDBSongQuery.h"
#include "generation/uStatsCache.h"
#include "ui/playlists/uSongPicker.h"

#include <QAbstractProxyModel>

#include <vector>

class TPickerRules;
class TSongsDataSet;
struct TObjProperties;

// The playlist window's song picker as the songs view: the songs a position may take (its song
// category and conditions, without the play-time one), the longest unplayed first. For a line
// being filled or replaced, a column tells what each song would break there and the songs that
// break nothing come first.
class TSongsViewPicker : public ISongPicker
{
public:
    std::optional<int> PickSong(QWidget *Parent, const TBaseClockObject *Item, const TPickPlace &Place = {}) override;
};

// The songs a category item's conditions match for the song category, in the songs view
// (what "Test" of the definition dialog shows); no new song can be made there.
void ShowConditionSongs(QWidget *Parent, const TObjProperties &Conditions, int SongCategory);

// "Naruszone reguły"
QString PickerRulesCaption();

// The songs grid of a picker with the rule column added last: its rows are the grid's rows
// reordered as TPickerRules orders them, recomputed whenever the grid resets (sort, filter).
class TPickerRulesModel : public QAbstractProxyModel
{
    Q_OBJECT

public:
    // The rules are read under the dataset's library lock.
    TPickerRulesModel(TSongsDataSet *Songs, std::shared_ptr<TPickerRules> Rules, QObject *Parent = nullptr);
    ~TPickerRulesModel() override;

    int RulesColumn() const;
    // The dataset's row of a grid row and back; -1 when there is none.
    int SourceRow(int Row) const;
    int RowOfSource(int SourceRow) const;

    QModelIndex mapToSource(const QModelIndex &Index) const override;
    QModelIndex mapFromSource(const QModelIndex &Index) const override;
    QModelIndex index(int Row, int Column, const QModelIndex &Parent = {}) const override;
    QModelIndex parent(const QModelIndex &) const override { return {}; }
    QModelIndex sibling(int Row, int Column, const QModelIndex &) const override { return index(Row, Column); }
    Qt::ItemFlags flags(const QModelIndex &Index) const override;
    int rowCount(const QModelIndex &Parent = {}) const override;
    int columnCount(const QModelIndex &Parent = {}) const override;
    QVariant data(const QModelIndex &Index, int Role = Qt::DisplayRole) const override;
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role = Qt::DisplayRole) const override;

private:
    void Rebuild();

    TSongsDataSet *FSongs;
    std::shared_ptr<TPickerRules> FRules;
    std::vector<int> FToSource;
    std::vector<int> FFromSource;
    std::vector<QString> FTexts; // per grid row
};
