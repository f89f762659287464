/*
 * Opens the songs view as a picker and adds a last column telling which rules a song would break.
 * PickSong gathers the query, sort order and optional rules into the view's options and returns
 * the first id chosen. TPickerRulesModel keeps two row maps and a text for each grid row, filled
 * together by Rebuild under the library lock. The mapping and data methods rely on them, so a
 * change of the dataset's rows has to pass through Rebuild before the maps are used again.
 */
#include "ui/db/uSongsViewPicker.h"

#include "clocks/uCategory.h"
#include "db/uDBSongQuery.h"
#include "db/uSongsDataSet.h"
#include "generation/uRuleAudit.h"
#include "playlists/uPickerSongs.h"
#include "playlists/uResultModel.h"
#include "ui/db/uSongsViewForm.h"

using namespace Qt::StringLiterals;

std::optional<int> TSongsViewPicker::PickSong(QWidget *Parent, const TBaseClockObject *Item, const TPickPlace &Place)
{
    TSongsViewOptions Options;
    Options.Mode = TSongsViewMode::Picker;
    Options.Query = Item ? ItemSongQuery(*Item) : nullptr;
    Options.SortField = TSongField::LastPlayDate;
    Options.SortAscending = true;
    if (Place.Playlist && Place.Line >= 0 && Place.Line < Place.Playlist->LineCount())
        Options.Rules = std::make_shared<TPickerRules>(*Place.Playlist, Place.Line);
    const QList<int> Ids = PickSongs(Parent, Options);
    if (Ids.isEmpty())
        return std::nullopt;
    return Ids.first();
}

void ShowConditionSongs(QWidget *Parent, const TObjProperties &Conditions, int SongCategory)
{
    TSongsViewOptions Options;
    Options.Mode = TSongsViewMode::Picker;
    Options.Query = ConditionsSongQuery(SongCategory, Conditions);
    PickSongs(Parent, Options);
}

QString PickerRulesCaption()
{
    return u"Naruszone reguły"_s;
}

TPickerRulesModel::TPickerRulesModel(TSongsDataSet *Songs, std::shared_ptr<TPickerRules> Rules, QObject *Parent)
    : QAbstractProxyModel(Parent), FSongs(Songs), FRules(std::move(Rules))
{
    setSourceModel(Songs);
    // The dataset resets on every sort and filter; a changed row set is reordered as a whole.
    const auto Begin = [this] { beginResetModel(); };
    // The maps are rebuilt before endResetModel, because views read the rows and texts again as
    // soon as the reset ends.
    const auto End = [this] {
        Rebuild();
        endResetModel();
    };
    connect(Songs, &QAbstractItemModel::modelAboutToBeReset, this, Begin);
    connect(Songs, &QAbstractItemModel::modelReset, this, End);
    connect(Songs, &QAbstractItemModel::rowsAboutToBeInserted, this, Begin);
    connect(Songs, &QAbstractItemModel::rowsInserted, this, End);
    connect(Songs, &QAbstractItemModel::rowsAboutToBeRemoved, this, Begin);
    connect(Songs, &QAbstractItemModel::rowsRemoved, this, End);
    connect(Songs, &QAbstractItemModel::layoutAboutToBeChanged, this, Begin);
    connect(Songs, &QAbstractItemModel::layoutChanged, this, End);
    // Neighbouring dataset rows may lie far apart in the grid, so the whole grid is announced as
    // changed. With no rows there are no corner cells to name.
    connect(Songs, &QAbstractItemModel::dataChanged, this, [this] {
        if (rowCount() > 0)
            Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    });
    // Fills the maps for rows the dataset already holds, for which no signal will come.
    Rebuild();
}

TPickerRulesModel::~TPickerRulesModel() = default;

// Songs is indexed by dataset row, and Order answers with those row numbers in grid order. If it
// gives {2, 0, 1}, grid row 0 shows dataset row 2 and FFromSource becomes {1, 2, 0}. Without rules
// the order is the dataset's own. Each number must be a valid dataset row, since it indexes both
// vectors unchecked.
void TPickerRulesModel::Rebuild()
{
    // Held to the end of the method, as the song pointers collected below are read again for their
    // texts.
    const auto Guard = FSongs->LockLibrary();
    std::vector<const TDBSong *> Songs(size_t(FSongs->rowCount()));
    for (int Row = 0; Row < int(Songs.size()); ++Row)
        Songs[size_t(Row)] = FSongs->SongAt(Row);
    FToSource = FRules ? FRules->Order(Songs) : std::vector<int>();
    if (!FRules)
        for (int Row = 0; Row < int(Songs.size()); ++Row)
            FToSource.push_back(Row);
    FFromSource.assign(Songs.size(), -1);
    FTexts.assign(Songs.size(), QString());
    for (int Row = 0; Row < int(FToSource.size()); ++Row) {
        const int Source = FToSource[size_t(Row)];
        FFromSource[size_t(Source)] = Row;
        if (FRules && Songs[size_t(Source)])
            FTexts[size_t(Row)] = FRules->Text(*Songs[size_t(Source)]);
    }
}

// The rule column sits just past the dataset's columns: with 5 of them it is column 5 and
// columnCount gives 6.
int TPickerRulesModel::RulesColumn() const
{
    return FSongs->columnCount();
}

int TPickerRulesModel::SourceRow(int Row) const
{
    return Row >= 0 && Row < int(FToSource.size()) ? FToSource[size_t(Row)] : -1;
}

int TPickerRulesModel::RowOfSource(int SourceRow) const
{
    return SourceRow >= 0 && SourceRow < int(FFromSource.size()) ? FFromSource[size_t(SourceRow)] : -1;
}

QModelIndex TPickerRulesModel::mapToSource(const QModelIndex &Index) const
{
    if (!Index.isValid() || Index.column() >= RulesColumn())
        return {};
    return FSongs->index(SourceRow(Index.row()), Index.column());
}

QModelIndex TPickerRulesModel::mapFromSource(const QModelIndex &Index) const
{
    if (!Index.isValid())
        return {};
    return index(RowOfSource(Index.row()), Index.column());
}

QModelIndex TPickerRulesModel::index(int Row, int Column, const QModelIndex &Parent) const
{
    if (Parent.isValid() || Row < 0 || Row >= rowCount() || Column < 0 || Column >= columnCount())
        return {};
    return createIndex(Row, Column);
}

int TPickerRulesModel::rowCount(const QModelIndex &Parent) const
{
    return Parent.isValid() ? 0 : int(FToSource.size());
}

int TPickerRulesModel::columnCount(const QModelIndex &Parent) const
{
    return Parent.isValid() ? 0 : RulesColumn() + 1;
}

QVariant TPickerRulesModel::data(const QModelIndex &Index, int Role) const
{
    if (!Index.isValid())
        return {};
    if (Index.column() < RulesColumn())
        return FSongs->data(mapToSource(Index), Role);
    if (Role == Qt::DisplayRole || Role == Qt::ToolTipRole)
        return FTexts[size_t(Index.row())];
    // The rule column answers the song id itself, because mapToSource gives it no dataset cell to
    // ask.
    if (Role == TSongsDataSet::SongIdRole)
        return FSongs->SongIdAt(SourceRow(Index.row()));
    return {};
}

Qt::ItemFlags TPickerRulesModel::flags(const QModelIndex &Index) const
{
    return Index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

QVariant TPickerRulesModel::headerData(int Section, Qt::Orientation Orientation, int Role) const
{
    if (Orientation == Qt::Horizontal && Section == RulesColumn())
        return Role == Qt::DisplayRole ? QVariant(PickerRulesCaption()) : QVariant();
    return FSongs->headerData(Section, Orientation, Role);
}
