/*
 * Runs a window with a grid of songs, whose mode decides whether it manages the library or lets a
 * caller pick songs. TSongsDataSet holds, sorts and filters the rows; a picker given rules puts
 * TPickerRulesModel between it and the grid, so DataRow and GridIndex convert row numbers. Filter
 * controls lead to ApplyFilter, selection changes to UpdateActions and UpdateStats, and actions
 * work on song ids. Sorting and filtering move rows, so they note the current id first and return
 * to it with GoToSong. The column layout is read on construction and written on closing.
 */
#include "ui/db/uSongsViewForm.h"

#include "core/uArError.h"
#include "core/uArUtils.h"
#include "core/uGraphicsBox.h"
#include "db/uDBSongsModule.h"
#include "db/uSongsExport.h"
#include "rules/uArFreqGroups.h"
#include "rules/uArOptions.h"
#include "rules/uArTimeRanges.h"
#include "songfiles/uImportUtils.h"
#include "songfiles/uSongPlayer.h"
#include "ui/db/uLibraryUserIO.h"
#include "ui/db/uSongProperties.h"
#include "ui/db/uLibraryStatistics.h"
#include "ui/db/uSongsViewPicker.h"
#include "ui/songfiles/uSynchronizeSongsForm.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSplitter>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Group under the registry root that ReadLayout and WriteLayout share. Another name would leave
// the stored column layout unread.
const QString GridGroup = u"SongsView/Grid"_s;
// Highest number of songs ShowStatistics passes on to a statistics view; a longer selection is cut
// to it after a question.
constexpr int StatisticsLimit = 20;

// Without the statistics views: how often and when each song was played, in a plain list.
void ShowPlainStatistics(QWidget *Parent, const QList<int> &SongIds)
{
    QDialog Dialog(Parent);
    Dialog.setObjectName(u"TSongStatistics"_s);
    Dialog.setWindowTitle(u"Statystyka utworu"_s);
    auto *Layout = new QVBoxLayout(&Dialog);
    auto *List = new QListWidget(&Dialog);
    // Without the songs module the list stays empty, but the dialog still opens.
    if (SongsModule)
        for (const auto &Count : SongsModule->YearPlayCounts(SongIds, NowDateTime()))
            List->addItem(u"%1: %2"_s.arg(Count.Name).arg(Count.Plays));
    Layout->addWidget(new QLabel(u"Ilość w ostatnich 12 miesiącach:"_s, &Dialog));
    Layout->addWidget(List);
    auto *Buttons = new QDialogButtonBox(QDialogButtonBox::Close, &Dialog);
    // Close has the reject role in QDialogButtonBox, so its click arrives as rejected and no
    // accepted connection is needed.
    QObject::connect(Buttons, &QDialogButtonBox::rejected, &Dialog, &QDialog::reject);
    Layout->addWidget(Buttons);
    Dialog.resize(500, 300);
    Dialog.exec();
}

// Builds the DAT path beside the song's own file: folder "D:/Music" and file "a.b.mp3" give
// "D:/Music/a.b.dat", because completeBaseName cuts just the last suffix. The result is empty when
// the file name or folder is missing or the folder isn't an existing directory; SaveToDat then
// asks the user for a path.
QString DatTarget(const TDBSong &Song)
{
    const QString &Folder = Song.Details.Path;
    if (Song.Details.FileName.isEmpty() || Folder.isEmpty() || !QFileInfo(Folder).isDir())
        return {};
    return QDir(Folder).filePath(QFileInfo(Song.Details.FileName).completeBaseName() + u".dat"_s);
}

} // namespace

// The position in this list serves as the data set's column, the grid's logical section and the
// key of the stored layout. A field inserted in the middle would therefore give the stored widths
// and hidden flags of the later columns to their neighbours, and shift the default widths set in
// CreateGrid.
const QList<TSongField> &TSongsViewForm::GridColumns()
{
    static const QList<TSongField> Columns{TSongField::Art_Name,    TSongField::Title,         TSongField::Song_Time,
                                           TSongField::Album_Title, TSongField::Category,      TSongField::LabValue1,
                                           TSongField::LabValue2,   TSongField::Song_Info,     TSongField::Time_Rest,
                                           TSongField::Freq_Rest,   TSongField::LastPlayDate,  TSongField::PlayCount,
                                           TSongField::CreateDate,  TSongField::STypeStr,      TSongField::TempoStr,
                                           TSongField::LanguageStr, TSongField::AtmosphereStr, TSongField::VocalStr};
    return Columns;
}

// The order of steps matters. The models come before the widgets, because CreateGrid and
// ConnectWidgets ask GridModel for the final model. ReadLayout needs the grid, and
// RebuildFilterColumns has to follow it, since it offers just the columns left visible. The preset
// filter comes after that, when there are columns to choose from.
TSongsViewForm::TSongsViewForm(TSongsViewOptions Options, QWidget *Parent)
    : QDialog(Parent), FOptions(std::move(Options))
{
    setObjectName(u"TSongsViewForm"_s);
    setWindowTitle(u"Utwory"_s);
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    FDataSet = new TSongsDataSet(this);
    FDataSet->setObjectName(u"SongsDataSet"_s);
    FDataSet->SetColumns(GridColumns());
    FDataSet->FollowLibrary(SongsModule.get());
    // Stays null in library mode or without rules; the row and column helpers below test it to
    // decide whether a conversion is needed.
    if (FOptions.Rules && FOptions.Mode != TSongsViewMode::Library)
        FRulesModel = new TPickerRulesModel(FDataSet, FOptions.Rules, this);
    CreateActions();
    CreateWidgets();
    ReadLayout();

    const bool Library = FOptions.Mode == TSongsViewMode::Library;
    // The library ignores the sort options and starts by artist, ascending; the other modes take
    // both field and direction from the options.
    FDataSet->Sort(Library ? TSongField::Art_Name : FOptions.SortField, Library || FOptions.SortAscending);
    Reload();
    grdSongs->horizontalHeader()->setSortIndicator(FDataSet->ColumnOf(*FDataSet->SortField()),
                                                   FDataSet->SortAscending() ? Qt::AscendingOrder
                                                                             : Qt::DescendingOrder);
    RebuildFilterColumns();
    if (FOptions.Mode == TSongsViewMode::PresetFilter) {
        // Choosing the column fires FilterColumnChanged, which fills cmbFilterList. The value can
        // be looked up after that and not before. The controls are then disabled, so the user
        // can't leave the preset.
        ChooseFilterColumn(FOptions.PresetCaption);
        const int Index = cmbFilterList->findData(FOptions.PresetValue);
        cmbFilterList->setCurrentIndex(Index);
        cmbFilterBy->setEnabled(false);
        cmbFilterList->setEnabled(false);
        edtFilter->setEnabled(false);
    }
    if (FOptions.Mode == TSongsViewMode::QuickPicker)
        SetStatsVisible(false);
    if (FDataSet->rowCount() > 0)
        grdSongs->setCurrentIndex(GridModel()->index(0, 0));
    UpdateActions();
    UpdateStats();
    resize(1100, 650);
}

TSongsViewForm::~TSongsViewForm() = default;

// The model the grid shows. Take indexes for grdSongs from here, since an index of the data set
// isn't valid in a view that shows the rules model. The cast gives both branches of the
// conditional a common type.
QAbstractItemModel *TSongsViewForm::GridModel() const
{
    return FRulesModel ? static_cast<QAbstractItemModel *>(FRulesModel) : FDataSet;
}

// Logical section of the rules column, or -1 when the grid has none.
int TSongsViewForm::RulesColumn() const
{
    return FRulesModel ? FRulesModel->RulesColumn() : -1;
}

// Turns a grid index into a row of the data set, -1 for an invalid index. With the rules model,
// grid row 0 may stand for data row 7, so this returns 7; without it the row passes through
// unchanged.
int TSongsViewForm::DataRow(const QModelIndex &Index) const
{
    if (!Index.isValid())
        return -1;
    return FRulesModel ? FRulesModel->SourceRow(Index.row()) : Index.row();
}

// The reverse of DataRow: for data row 7 shown at the top of a rules picker it gives the index of
// grid row 0.
QModelIndex TSongsViewForm::GridIndex(int DataRow) const
{
    return GridModel()->index(FRulesModel ? FRulesModel->RowOfSource(DataRow) : DataRow, 0);
}

// Null when the grid has no current row, so callers test the pointer before they read from it.
const TDBSong *TSongsViewForm::CurrentSong() const
{
    return FDataSet->SongAt(DataRow(grdSongs->currentIndex()));
}

void TSongsViewForm::CreateActions()
{
    // Takes the member pointer by reference, so that the new action lands in the form's own field.
    // The action is also added to the form itself: with this shortcut context the key works while
    // the focus is in the form or one of its children, not just in the toolbar.
    const auto Make = [this](QAction *&Action, const QString &Name, const QString &Caption, const QKeySequence &Key,
                             void (TSongsViewForm::*Slot)()) {
        Action = new QAction(Caption, this);
        Action->setObjectName(Name);
        if (!Key.isEmpty())
            Action->setShortcut(Key);
        Action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        if (Slot)
            connect(Action, &QAction::triggered, this, Slot);
        addAction(Action);
    };
    Make(acnNew, u"acnNew"_s, u"&Nowy"_s, QKeySequence(Qt::Key_Insert), &TSongsViewForm::NewSong);
    Make(acnEdit, u"acnEdit"_s, u"&Edytuj"_s, QKeySequence(u"Ctrl+E"_s), &TSongsViewForm::EditSongs);
    Make(acnDel, u"acnDel"_s, u"&Usuń"_s, QKeySequence(Qt::Key_Delete), &TSongsViewForm::DeleteSongs);
    Make(acnPlay, u"acnPlay"_s, u"&Graj"_s, QKeySequence(u"Ctrl+P"_s), &TSongsViewForm::PlaySong);
    Make(acnStatistic, u"acnStatistic"_s, u"Statystyka utworu"_s, QKeySequence(u"Ctrl+H"_s),
         &TSongsViewForm::ShowStatistics);
    Make(acnSaveToFile, u"acnSaveToFile"_s, u"Zapisz jako..."_s, QKeySequence(u"Ctrl+S"_s),
         &TSongsViewForm::SaveToFile);
    Make(acnSaveToDat, u"acnSaveToDat"_s, u"Zapisz do pliku DAT"_s, {}, &TSongsViewForm::SaveToDat);
    Make(acnUpdateFromDat, u"acnUpdateFromDat"_s, u"Synchronizacja DAT"_s, {}, &TSongsViewForm::UpdateFromDat);
    // Passed without a slot, because selecting is done by the grid and not by a method of the
    // form; the next line connects it.
    Make(acnSelectAll, u"acnSelectAll"_s, u"Zaznacz wszystko"_s, QKeySequence(u"Ctrl+A"_s), nullptr);
    connect(acnSelectAll, &QAction::triggered, this, [this] { grdSongs->selectAll(); });
    Make(acnCustomize, u"acnCustomize"_s, u"Dostosuj"_s, {}, &TSongsViewForm::Customize);
}

void TSongsViewForm::CreateWidgets()
{
    auto *Layout = new QVBoxLayout(this);
    tbActions = new QToolBar(this);
    tbActions->setObjectName(u"tbActions"_s);
    tbActions->setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (QAction *A : {acnNew, acnEdit, acnDel, acnPlay, acnStatistic, acnSaveToFile, acnSaveToDat, acnUpdateFromDat,
                       acnSelectAll, acnCustomize})
        tbActions->addAction(A);
    Layout->addWidget(tbActions);
    Layout->addLayout(CreateFilterRow());
    // CreateStatsPanel puts grdSongs into its splitter, so the grid has to exist by then.
    // ConnectWidgets comes last because it reaches into the filter controls, the grid and its
    // selection model.
    CreateGrid();
    CreateStatsPanel();
    Layout->addWidget(splStats, 1);
    Layout->addLayout(CreateButtonRow());
    ConnectWidgets();
}

QHBoxLayout *TSongsViewForm::CreateFilterRow()
{
    auto *FilterRow = new QHBoxLayout;
    auto *FilterLabel = new QLabel(u"Filtruj po:"_s, this);
    cmbFilterBy = new QComboBox(this);
    cmbFilterBy->setObjectName(u"cmbFilterBy"_s);
    cmbFilterBy->setMinimumWidth(200);
    FilterLabel->setBuddy(cmbFilterBy);
    edtFilter = new QLineEdit(this);
    edtFilter->setObjectName(u"edtFilter"_s);
    edtFilter->setClearButtonEnabled(true);
    cmbFilterList = new QComboBox(this);
    cmbFilterList->setObjectName(u"cmbFilterList"_s);
    // The text field and the list share one place in the row. FilterColumnChanged shows one and
    // hides the other, depending on the chosen column.
    cmbFilterList->hide();
    lblCount = new QLabel(this);
    lblCount->setObjectName(u"lblCount"_s);
    FilterRow->addWidget(FilterLabel);
    FilterRow->addWidget(cmbFilterBy);
    FilterRow->addWidget(edtFilter, 1);
    FilterRow->addWidget(cmbFilterList, 1);
    FilterRow->addSpacing(20);
    FilterRow->addWidget(lblCount);
    return FilterRow;
}

void TSongsViewForm::CreateGrid()
{
    grdSongs = new QTableView(this);
    grdSongs->setObjectName(u"grdSongs"_s);
    grdSongs->setModel(GridModel());
    grdSongs->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdSongs->setSelectionBehavior(QAbstractItemView::SelectRows);
    const bool Multi = FOptions.Mode == TSongsViewMode::Library || FOptions.MultiSelect;
    grdSongs->setSelectionMode(Multi ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    // The view's own sorting stays off, because the data set sorts in the sectionClicked handler
    // below. The header arrow is just painted and has to be set by hand after each sort.
    grdSongs->setSortingEnabled(false);
    grdSongs->horizontalHeader()->setSectionsClickable(true);
    grdSongs->horizontalHeader()->setSortIndicatorShown(true);
    grdSongs->verticalHeader()->setDefaultSectionSize(grdSongs->fontMetrics().height() + 6);
    grdSongs->verticalHeader()->hide();
    grdSongs->setWordWrap(false);
    // Lets eventFilter see the grid gain and lose focus, on which the actions of a
    // single-selection picker depend.
    grdSongs->installEventFilter(this);
    // The given widths are minimums: a caption longer than its column would be cut, so such a
    // column is as wide as its header asks.
    const int Widths[] = {160, 170, 90, 130, 120, 110, 100, 160, 120, 150};
    // Covers the first ten columns, up to Freq_Rest. Song_Time has 90 here, so a header hint of
    // 105 makes it 105 and a hint of 70 leaves it at 90. The other eight keep the header's default
    // width unless ReadLayout finds a stored one.
    for (int I = 0; I < 10; ++I)
        grdSongs->setColumnWidth(I, std::max(Widths[I], grdSongs->horizontalHeader()->sectionSizeHint(I)));
    // Next to the song's time, where it is seen without scrolling.
    if (RulesColumn() >= 0) {
        grdSongs->setColumnWidth(RulesColumn(), 300);
        // moveSection takes visual positions. Nothing has been moved yet, so the logical number of
        // the rules column is still its visual one. Song_Time is at position 2, hence the target
        // 3.
        grdSongs->horizontalHeader()->moveSection(RulesColumn(), 3);
    }
    connect(grdSongs->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int Section) {
        // The rule column already leads the order.
        if (Section >= GridColumns().size())
            return;
        // A click on the column already sorted by reverses the direction, and another column
        // starts ascending. Sorted by title ascending, a click on the title gives descending, and
        // a click on the album then gives ascending.
        const bool SameColumn = FDataSet->SortField() && FDataSet->ColumnOf(*FDataSet->SortField()) == Section;
        const bool Ascending = SameColumn ? !FDataSet->SortAscending() : true;
        const int Current = CurrentSongId();
        FDataSet->Sort(GridColumns().at(Section), Ascending);
        grdSongs->horizontalHeader()->setSortIndicator(Section, Ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
        GoToSong(Current);
    });
    // In a picker a double click chooses the song, as "OK" would.
    connect(grdSongs, &QTableView::doubleClicked, this, [this] {
        if (FOptions.Mode == TSongsViewMode::Picker) {
            if (SelectedSongIds().size() == 1)
                accept();
            return;
        }
        // Outside the plain picker the click goes through EditSongs, which opens the editor in the
        // library and accepts the dialog in a quick picker.
        EditSongs();
    });
}

// Below the grid, the quick look at the current song; dragged shut, a link brings it back.
void TSongsViewForm::CreateStatsPanel()
{
    splStats = new QSplitter(Qt::Vertical, this);
    splStats->setObjectName(u"splStats"_s);
    splStats->addWidget(grdSongs);
    pnlStats = new QWidget(this);
    pnlStats->setObjectName(u"pnlStats"_s);
    auto *StatsLayout = new QHBoxLayout(pnlStats);
    lblStats = new QLabel(pnlStats);
    lblStats->setObjectName(u"lblStats"_s);
    lblStats->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    StatsLayout->addWidget(lblStats);
    // The chart of the current song's plays, where the statistics views are installed.
    if (const TLibraryChartFactory &Chart = LibraryChartFactory()) {
        // The factory may return nothing, and FChart then stays null. Later uses of the chart test
        // it and fall back to the text label alone.
        FChart = Chart(pnlStats, TLibraryStatKind::Songs);
        if (FChart) {
            // Below this the plot shrinks to a line and every day label to "…".
            FChart->Widget()->setMinimumHeight(240);
            StatsLayout->addWidget(FChart->Widget(), 3);
        }
    }
    splStats->addWidget(pnlStats);
    splStats->setStretchFactor(0, FChart ? 2 : 4);
    splStats->setStretchFactor(1, 1);
    // Runs when the user drags the handle, by which time CreateButtonRow has made the link.
    // setSizes doesn't emit this signal, so SetStatsVisible sets the link's visibility itself.
    connect(splStats, &QSplitter::splitterMoved, this,
            [this] { lnkShowStats->setVisible(splStats->sizes().value(1) == 0); });
}

QHBoxLayout *TSongsViewForm::CreateButtonRow()
{
    auto *Bottom = new QHBoxLayout;
    lnkShowStats = new QLabel(u"<a href=\"#\">Pokaż statystyki</a>"_s, this);
    lnkShowStats->setObjectName(u"lnkShowStats"_s);
    lnkShowStats->hide();
    connect(lnkShowStats, &QLabel::linkActivated, this, [this] { SetStatsVisible(true); });
    Bottom->addWidget(lnkShowStats);
    Bottom->addStretch();
    // In library mode there is nothing to confirm, so the accepting button reads "Zamknij" and the
    // cancel button is hidden further down.
    btnOK = new QPushButton(FOptions.Mode == TSongsViewMode::Library ? u"Zamknij"_s : u"OK"_s, this);
    btnOK->setObjectName(u"btnOK"_s);
    btnOK->setDefault(true);
    btnCancel = new QPushButton(u"Anuluj"_s, this);
    btnCancel->setObjectName(u"btnCancel"_s);
    btnCancel->setVisible(FOptions.Mode != TSongsViewMode::Library);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    Bottom->addWidget(btnOK);
    Bottom->addWidget(btnCancel);
    return Bottom;
}

void TSongsViewForm::ConnectWidgets()
{
    connect(cmbFilterBy, &QComboBox::currentIndexChanged, this, &TSongsViewForm::FilterColumnChanged);
    connect(edtFilter, &QLineEdit::textChanged, this, &TSongsViewForm::ApplyFilter);
    connect(cmbFilterList, &QComboBox::currentIndexChanged, this, &TSongsViewForm::ApplyFilter);
    // The label is refreshed from the model's signals, so code that adds, removes or refills rows
    // needn't update it.
    connect(GridModel(), &QAbstractItemModel::modelReset, this, &TSongsViewForm::UpdateCount);
    connect(GridModel(), &QAbstractItemModel::rowsInserted, this, &TSongsViewForm::UpdateCount);
    connect(GridModel(), &QAbstractItemModel::rowsRemoved, this, &TSongsViewForm::UpdateCount);
    // Has to be connected after setModel, which gives the view a new selection model; connections
    // to an earlier one would no longer report anything.
    connect(grdSongs->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        UpdateActions();
        UpdateStats();
    });
    // With extended selection the current row can move while the selection stays, as with Ctrl and
    // an arrow key. The panel shows the current song, so it listens to this signal as well.
    connect(grdSongs->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { UpdateStats(); });
    // A model reset clears the selection without a selectionChanged signal, so actions and panel
    // are refreshed here. Otherwise they would still describe the rows from before the reset.
    connect(GridModel(), &QAbstractItemModel::modelReset, this, [this] {
        UpdateActions();
        UpdateStats();
    });
}

// ---- Layout store -----------------------------------------------------------------------

void TSongsViewForm::ReadLayout()
{
    const auto Root = OpenRegistryRoot();
    Root->beginGroup(GridGroup);
    for (int I = 0; I < GridColumns().size(); ++I) {
        const QString Key = QString::number(I);
        if (Root->contains(Key))
            grdSongs->setColumnHidden(I, !TextToBool(Root->value(Key).toString(), true));
        bool Ok = false;
        const int Width = Root->value(u"W"_s + Key).toString().toInt(&Ok);
        if (Ok && Width > 0)
            grdSongs->setColumnWidth(I, Width);
    }
}

void TSongsViewForm::WriteLayout()
{
    // Closing through the window frame reaches closeEvent and then, through QDialog, done as well.
    // The flag makes the first of them write and the second return, so a form stores its layout
    // once in its life.
    if (FLayoutWritten)
        return;
    FLayoutWritten = true;
    const auto Root = OpenRegistryRoot();
    Root->beginGroup(GridGroup);
    for (int I = 0; I < GridColumns().size(); ++I) {
        const QString Key = QString::number(I);
        Root->setValue(Key, !grdSongs->isColumnHidden(I));
        // A hidden column reports width 0. That is what gets stored, and ReadLayout skips it, so
        // the column has its default width when it is shown again.
        Root->setValue(u"W"_s + Key, QString::number(grdSongs->columnWidth(I)));
    }
}

void TSongsViewForm::closeEvent(QCloseEvent *Event)
{
    WriteLayout();
    QDialog::closeEvent(Event);
}

void TSongsViewForm::done(int Result)
{
    WriteLayout();
    QDialog::done(Result);
}

bool TSongsViewForm::eventFilter(QObject *Watched, QEvent *Event)
{
    // The event is only observed here and then passed on, so the grid still handles its focus as
    // usual.
    if (Watched == grdSongs && (Event->type() == QEvent::FocusIn || Event->type() == QEvent::FocusOut))
        UpdateActions();
    return QDialog::eventFilter(Watched, Event);
}

// ---- Filter -----------------------------------------------------------------------------

QList<TSongField> TSongsViewForm::VisibleColumns() const
{
    // Walks the header from left to right as the user sees it, so the filter choices and the
    // exported columns follow the screen. The rules column is passed over because its logical
    // number lies beyond GridColumns and no song field belongs to it.
    QList<TSongField> Columns;
    const QHeaderView *Header = grdSongs->horizontalHeader();
    for (int Visual = 0; Visual < Header->count(); ++Visual) {
        const int Logical = Header->logicalIndex(Visual);
        if (Logical < GridColumns().size() && !Header->isSectionHidden(Logical))
            Columns << GridColumns().at(Logical);
    }
    return Columns;
}

// Refills the column choice after the visible columns change and keeps the chosen one by its
// caption. If that column is still visible, the filter and its text stay untouched. If it has been
// hidden, findText gives -1, nothing is chosen, and FilterColumnChanged drops the filter.
void TSongsViewForm::RebuildFilterColumns()
{
    const QString Chosen = cmbFilterBy->currentText();
    const bool First = cmbFilterBy->count() == 0;
    // clear and addItem change the current index, and each such signal would run
    // FilterColumnChanged and wipe the typed filter. As the first fill is silent too, the handler
    // is called directly at the end.
    QSignalBlocker Block(cmbFilterBy);
    cmbFilterBy->clear();
    for (TSongField Field : VisibleColumns())
        cmbFilterBy->addItem(SongFieldCaption(Field), int(Field));
    cmbFilterBy->setCurrentIndex(First ? 0 : cmbFilterBy->findText(Chosen));
    Block.unblock();
    if (First || cmbFilterBy->currentIndex() < 0)
        FilterColumnChanged();
}

// Empty when no column is chosen, which ApplyFilter treats as no filter. The field travels as the
// combo item's data, so the order of the items doesn't matter.
std::optional<TSongField> TSongsViewForm::ChosenFilterField() const
{
    if (cmbFilterBy->currentIndex() < 0)
        return std::nullopt;
    return TSongField(cmbFilterBy->currentData().toInt());
}

void TSongsViewForm::ChooseFilterColumn(const QString &Caption)
{
    cmbFilterBy->setCurrentIndex(cmbFilterBy->findText(Caption));
}

void TSongsViewForm::FilterColumnChanged()
{
    const std::optional<TSongField> Field = ChosenFilterField();
    const bool IsList =
        Field == TSongField::Category || Field == TSongField::Time_Rest || Field == TSongField::Freq_Rest;
    {
        // Clearing and filling would otherwise run ApplyFilter on half-built controls. The
        // blockers end with this scope, and the filter is applied once at the end of the method.
        QSignalBlocker BlockList(cmbFilterList);
        QSignalBlocker BlockEdit(edtFilter);
        cmbFilterList->clear();
        edtFilter->clear();
        edtFilter->setValidator(nullptr);
        if (IsList) {
            // The blank first entry means no filter. ApplyFilter recognises it by its empty text
            // and not by the -1.
            cmbFilterList->addItem(QString(), -1);
            if (Field == TSongField::Category && ArOptions) {
                QList<QPair<QString, int>> Categories;
                ArOptions->Categories().AddDatabaseCategories(Categories);
                for (const auto &[Name, Id] : std::as_const(Categories))
                    cmbFilterList->addItem(Name, Id);
            } else if (Field == TSongField::Time_Rest && ArTimeRanges) {
                for (int I = 0; I < ArTimeRanges->Count(); ++I)
                    cmbFilterList->addItem(ArTimeRanges->RangeAt(I)->Name, ArTimeRanges->RangeAt(I)->Id);
            } else if (Field == TSongField::Freq_Rest && ArFreqGroups) {
                for (int I = 0; I < ArFreqGroups->Count(); ++I)
                    cmbFilterList->addItem(ArFreqGroups->GroupAt(I)->Name, ArFreqGroups->GroupAt(I)->Id);
            }
        } else if (Field == TSongField::Song_Time) {
            edtFilter->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9:.]*"_s), edtFilter));
        }
    }
    // Visibility has to be settled before ApplyFilter, which decides by the list's visibility
    // which of the two controls to read.
    cmbFilterList->setVisible(IsList);
    edtFilter->setVisible(!IsList);
    ApplyFilter();
}

// Turns the visible control into the text the data set filters by. List columns pass the id and
// not the name, so a category with id 4 gives "4"; a song time is passed as milliseconds; other
// columns pass the text as typed. Empty text or no column turns the filter off.
void TSongsViewForm::ApplyFilter()
{
    const std::optional<TSongField> Field = ChosenFilterField();
    QString Text;
    // isVisibleTo tells whether the list would show once the form does. Plain isVisible would be
    // false during construction, and a preset filter would then be read from the empty text field.
    if (Field && cmbFilterList->isVisibleTo(this)) {
        if (!cmbFilterList->currentText().isEmpty())
            Text = QString::number(cmbFilterList->currentData().toInt());
    } else if (Field) {
        Text = edtFilter->text();
        if (*Field == TSongField::Song_Time && !Text.isEmpty())
            Text = QString::number(TimeTextToMs(Text));
    }
    const int Current = CurrentSongId();
    if (!Field || Text.isEmpty())
        FDataSet->SetFiltered(false);
    else
        FDataSet->SetFilter(Field, Text);
    // Does nothing if the filter has removed the song that was current. In that case the first
    // remaining row becomes current, so the actions and the panel have a song to work on.
    GoToSong(Current);
    if (grdSongs->currentIndex().row() < 0 && FDataSet->rowCount() > 0)
        grdSongs->setCurrentIndex(GridModel()->index(0, 0));
}

void TSongsViewForm::UpdateCount()
{
    lblCount->setText(u"Liczba utworów: %1"_s.arg(FDataSet->rowCount()));
}

// ---- State ------------------------------------------------------------------------------

int TSongsViewForm::CurrentSongId() const
{
    return FDataSet->SongIdAt(DataRow(grdSongs->currentIndex()));
}

// Ids of the selected songs in grid order. selectedRows gives no promise of that order, so the row
// numbers are sorted before they become ids: rows picked as 7, 2, 5 come back as 2, 5, 7. With
// nothing selected, the current song stands in, and the list is empty only if there isn't one
// either.
QList<int> TSongsViewForm::SelectedSongIds() const
{
    QList<int> Rows;
    for (const QModelIndex &Index : grdSongs->selectionModel()->selectedRows())
        Rows << Index.row();
    std::sort(Rows.begin(), Rows.end());
    QList<int> Ids;
    for (int Row : std::as_const(Rows))
        Ids << FDataSet->SongIdAt(DataRow(GridModel()->index(Row, 0)));
    if (Ids.isEmpty() && CurrentSongId() >= 0)
        Ids << CurrentSongId();
    return Ids;
}

QString TSongsViewForm::CurrentArtist() const
{
    const TDBSong *Song = CurrentSong();
    return Song ? Song->Art_Name : QString();
}

QString TSongsViewForm::CurrentTitle() const
{
    const TDBSong *Song = CurrentSong();
    return Song ? Song->Title : QString();
}

// -1 marks the absence of a current song, so that it can't be mistaken for a length of zero.
int TSongsViewForm::CurrentPlayTime() const
{
    const TDBSong *Song = CurrentSong();
    return Song ? Song->Song_Time : -1;
}

// Makes the song current, selects its row alone and scrolls to it. A negative id, or a song not
// among the data set's rows, leaves the grid as it is, so callers may pass the remembered id
// without checking it.
void TSongsViewForm::GoToSong(int Id)
{
    const int Row = Id < 0 ? -1 : FDataSet->RowOfSong(Id);
    if (Row < 0)
        return;
    const QModelIndex Index = GridIndex(Row);
    grdSongs->setCurrentIndex(Index);
    grdSongs->selectionModel()->select(Index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    grdSongs->scrollTo(Index);
}

// Fills the rows again with the query the form was opened with. Callers that want to keep their
// place have to call GoToSong afterwards, as UpdateFromDat does.
void TSongsViewForm::Reload()
{
    if (SongsModule) {
        const ISongSourcePtr Source = SongsModuleSource();
        FDataSet->Fill(*Source, FOptions.Query);
    } else {
        FDataSet->Clear();
    }
    UpdateCount();
}

void TSongsViewForm::UpdateActions()
{
    const bool Library = FOptions.Mode == TSongsViewMode::Library;
    const int Selected = int(grdSongs->selectionModel()->selectedRows().size());
    const bool Multi = grdSongs->selectionMode() == QAbstractItemView::ExtendedSelection;
    bool Edit = false;
    bool Play = false;
    bool Stats = false;
    // With extended selection the number of selected rows decides: one song can be played, and one
    // or more can be edited in the library. With three rows selected there, edit, delete and
    // statistics are on and play is off.
    if (Multi) {
        Edit = Library && Selected > 0;
        Play = Selected == 1;
        Stats = Edit;
    } else {
        // A picker: the grid's focus is what the keys act on.
        const bool Focus = grdSongs->hasFocus() || !isVisible();
        Edit = Library && Focus;
        Play = Focus && CurrentSongId() >= 0;
        Stats = Play;
    }
    acnNew->setEnabled(Library);
    // A quick picker keeps this action enabled because EditSongs serves there as the choice of a
    // song.
    acnEdit->setEnabled(Edit || FOptions.Mode == TSongsViewMode::QuickPicker);
    acnDel->setEnabled(Edit);
    acnPlay->setEnabled(Play);
    acnStatistic->setEnabled(Stats);
    acnSaveToDat->setVisible(Library);
    acnUpdateFromDat->setVisible(Library);
    acnSaveToDat->setEnabled(Edit);
    acnUpdateFromDat->setEnabled(Edit);
    acnNew->setVisible(Library);
}

void TSongsViewForm::SetStatsVisible(bool Visible)
{
    // The minimum of 200 covers a splitter that has no real height yet. At a height of 600 the
    // panel gets 200 with a chart and 120 without, and the grid the rest.
    const int Total = std::max(200, splStats->height());
    // A chart needs more height than the text alone.
    const int Pane = FChart ? Total / 3 : Total / 5;
    splStats->setSizes(Visible ? QList<int>{Total - Pane, Pane} : QList<int>{Total, 0});
    lnkShowStats->setVisible(!Visible);
    // UpdateStats passes over the chart while the panel is collapsed, so a chart just brought back
    // may still show an earlier song.
    if (Visible && FChart)
        UpdateStats();
}

void TSongsViewForm::UpdateStats()
{
    const bool Multi = grdSongs->selectionModel()->selectedRows().size() > 1;
    // With several rows selected the song counts as none, which also empties the chart in the next
    // step.
    const TDBSong *Song = Multi ? nullptr : CurrentSong();
    // Only a shown pane asks the server for its plays.
    if (FChart && splStats->sizes().value(1) > 0)
        FChart->ShowEntries(Song ? SongStatEntries({Song->Id}) : QList<TStatEntry>());
    if (Multi) {
        lblStats->setText(u"Szybki podgląd nieaktywny w multiselekcji"_s);
        return;
    }
    if (!Song) {
        lblStats->clear();
        return;
    }
    // The label shows rich text, so a title such as "A & B <live>" has to be escaped or part of it
    // would be read as markup. The four values go in with one arg call, which replaces the markers
    // in a single pass; a "%3" inside a title is therefore left alone.
    lblStats->setText(u"<b>%1 - %2</b><br>Ostatnio wybrany: %3<br>Ilość w ostatnich 12 miesiącach: %4"_s.arg(
        Song->Art_Name.toHtmlEscaped(), Song->Title.toHtmlEscaped(), SongFieldText(*Song, TSongField::LastPlayDate),
        QString::number(Song->PlayCount)));
}

// ---- Actions ----------------------------------------------------------------------------

void TSongsViewForm::NewSong()
{
    if (FOptions.Mode != TSongsViewMode::Library)
        return;
    int NewId = -1;
    if (!TSongProperties::NewSong(this, NewId) || !SongsModule)
        return;
    // The grid takes the song from the module by its new id, so it shows what was stored and not
    // what the dialog held.
    FDataSet->AddSong(SongsModule->FindSong(NewId));
    GoToSong(NewId);
}

void TSongsViewForm::EditSongs()
{
    const QList<int> Ids = SelectedSongIds();
    if (FOptions.Mode == TSongsViewMode::QuickPicker) {
        if (Ids.size() == 1)
            accept();
        return;
    }
    if (FOptions.Mode != TSongsViewMode::Library || Ids.isEmpty())
        return;
    // Noted before the editor opens, because the sorting and filtering after it move the rows.
    const int Current = CurrentSongId();
    if (Ids.size() > 1) {
        if (TSongProperties::EditSongs(this, Ids))
            FDataSet->Refresh();
        return;
    }
    if (TSongProperties::EditSong(this, Current)) {
        // The edit may have changed the field the grid is sorted by, or one the filter tests, so
        // both are applied again before the song is looked up. Without a sort field, column 0, the
        // artist, is used.
        const int Column = FDataSet->SortField() ? FDataSet->ColumnOf(*FDataSet->SortField()) : 0;
        FDataSet->sort(Column, FDataSet->SortAscending() ? Qt::AscendingOrder : Qt::DescendingOrder);
        ApplyFilter();
        GoToSong(Current);
    }
}

void TSongsViewForm::DeleteSongs()
{
    if (FOptions.Mode != TSongsViewMode::Library || !acnDel->isEnabled() || !SongsModule)
        return;
    const QList<int> Ids = SelectedSongIds();
    if (Ids.isEmpty())
        return;
    const QString Question = Ids.size() == 1 ? u"Czy na pewno chcesz usunąć ten utwór?"_s
                                             : u"Czy na pewno chcesz usunąć zaznaczone utwory?"_s;
    if (!LibraryUserIO().Ask(this, Question))
        return;
    // Read before the loop, since removing songs shifts the rows. After deleting row 5 the row
    // above it, 4, becomes current; after deleting row 0 the value is -1 and is raised to 0, the
    // song that moved up.
    const int Before = grdSongs->currentIndex().row() - 1;
    // The row leaves the grid through the callback given to DeleteSong. The first refusal ends the
    // loop, and the songs after it aren't tried.
    for (int Id : Ids) {
        // A refused delete keeps the song in the grid as in the library.
        if (!SongsModule->DeleteSong(Id, [this, Id] { FDataSet->RemoveSong(Id); }))
            break;
    }
    const int Row = std::clamp(Before, 0, FDataSet->rowCount() - 1);
    if (Row >= 0) {
        grdSongs->clearSelection();
        grdSongs->setCurrentIndex(FDataSet->index(Row, 0));
    }
}

void TSongsViewForm::PlaySong()
{
    const TDBSong *Song = CurrentSong();
    if (!Song)
        return;
    TSongPlayer Player([this](const QString &Text) { LibraryUserIO().Error(this, Text); });
    Player.Play(Song->Details.Path, Song->Details.FileName);
}

void TSongsViewForm::ShowStatistics()
{
    QList<int> Ids = SelectedSongIds();
    if (Ids.isEmpty())
        return;
    if (Ids.size() > StatisticsLimit) {
        if (!LibraryUserIO().Ask(
                this,
                u"Zostanie pokazane jedynie %1 pozycji z pośród zaznaczonych. Czy kontynuować?"_s.arg(StatisticsLimit)))
            return;
        // The ids are in grid order, so of 35 selected songs the 20 nearest the top are kept. A
        // refusal of the question shows nothing at all.
        Ids = Ids.mid(0, StatisticsLimit);
    }
    // The opener is used where one has been registered; otherwise the plain list takes its place
    // with the same songs.
    if (const TLibraryStatisticsOpener &Opener = LibraryStatisticsOpener())
        Opener(this, TLibraryStatKind::Songs, SongStatEntries(Ids));
    else
        ShowPlainStatistics(this, Ids);
}

void TSongsViewForm::SaveToFile()
{
    const QStringList Filters{u"Plik tekstowy (*.txt)"_s, u"Dokument HTML (*.htm)"_s, u"Plik CSV (*.csv)"_s,
                              u"Excel(*.xls)"_s};
    // Goes in as the proposed filter, HTML, and comes back as the one the user picked.
    QString Filter = Filters.at(1);
    const QString Chosen = LibraryUserIO().SaveFileName(this, u"Zapisz jako..."_s, QString(), Filters, &Filter);
    if (Chosen.isEmpty())
        return;
    // Runs parallel to Filters, so both lists have to keep the same order: the CSV filter is at
    // index 2 and so is its format. A filter that isn't found gives -1, which is raised to 0 and
    // means plain text.
    const TSongsExportFormat Formats[] = {TSongsExportFormat::Text, TSongsExportFormat::Html, TSongsExportFormat::Csv,
                                          TSongsExportFormat::Excel};
    const TSongsExportFormat Format = Formats[std::max<qsizetype>(0, Filters.indexOf(Filter))];
    const QString FileName = SongsExportFileName(Chosen, Format);
    const int Current = CurrentSongId();
    QString Error;
    if (!ExportSongs(*FDataSet, VisibleColumns(), Format, FileName, Error))
        LibraryUserIO().Error(this, u"Błąd podczas zapisywania pliku \"%1\". (%2)"_s.arg(FileName, Error));
    GoToSong(Current);
}

// Handles the songs one at a time. One that the module no longer has, or whose file dialog is
// cancelled, is skipped, and a write error is shown before the loop goes on with the next.
void TSongsViewForm::SaveToDat()
{
    if (FOptions.Mode != TSongsViewMode::Library || !SongsModule)
        return;
    for (int Id : SelectedSongIds()) {
        const std::optional<TDBSong> Found = SongsModule->SongCopy(Id);
        if (!Found)
            continue;
        const TDBSong &Copy = *Found;
        QString Target = DatTarget(Copy);
        if (Target.isEmpty()) {
            const QString Proposed = Copy.Details.FileName.isEmpty()
                ? QString()
                : QFileInfo(Copy.Details.FileName).completeBaseName() + u".dat"_s;
            Target = LibraryUserIO().SaveFileName(this, u"Zapisz \"%1 - %2\" jako:"_s.arg(Copy.Art_Name, Copy.Title),
                                                  Proposed, {u"Plik DAT (*.dat)"_s}, nullptr);
            if (Target.isEmpty())
                continue;
            // The suffix is added only where the typed name has none: "song" becomes "song.dat",
            // while "song.v2" is kept as it is.
            if (QFileInfo(Target).suffix().isEmpty())
                Target += u".dat"_s;
        }
        try {
            SaveSongToDatFile(Copy, Target);
        } catch (const EArError &E) {
            LibraryUserIO().Error(this, u"Błąd zapisu do pliku DAT: \"%1\""_s.arg(E.Message()));
        }
    }
}

void TSongsViewForm::UpdateFromDat()
{
    if (FOptions.Mode != TSongsViewMode::Library)
        return;
    const QList<int> Ids = SelectedSongIds();
    if (Ids.isEmpty())
        return;
    if (SynchronizeSongs(this, Ids)) {
        // The synchronization may have changed the songs themselves, so the rows are filled again.
        // That loses the place in the grid, hence the return to the first of the songs.
        Reload();
        GoToSong(Ids.first());
    }
}

void TSongsViewForm::Customize()
{
    QDialog Dialog(this);
    Dialog.setObjectName(u"TCustomizeColumns"_s);
    Dialog.setWindowTitle(u"Wybierz kolumny"_s);
    auto *Layout = new QVBoxLayout(&Dialog);
    auto *List = new QListWidget(&Dialog);
    List->setObjectName(u"lstColumns"_s);
    // The list row equals the grid's logical column, which the loop after the dialog relies on.
    // The rules column isn't offered, since it is no part of GridColumns.
    for (int I = 0; I < GridColumns().size(); ++I) {
        auto *Item = new QListWidgetItem(SongFieldCaption(GridColumns().at(I)), List);
        Item->setFlags(Item->flags() | Qt::ItemIsUserCheckable);
        Item->setCheckState(grdSongs->isColumnHidden(I) ? Qt::Unchecked : Qt::Checked);
    }
    auto *Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &Dialog);
    Buttons->button(QDialogButtonBox::Cancel)->setText(u"Anuluj"_s);
    const auto AnyChecked = [List] {
        for (int I = 0; I < List->count(); ++I)
            if (List->item(I)->checkState() == Qt::Checked)
                return true;
        return false;
    };
    // At least one column stays visible.
    connect(List, &QListWidget::itemChanged, &Dialog,
            [Buttons, AnyChecked] { Buttons->button(QDialogButtonBox::Ok)->setEnabled(AnyChecked()); });
    connect(Buttons, &QDialogButtonBox::accepted, &Dialog, &QDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, &Dialog, &QDialog::reject);
    Layout->addWidget(List);
    Layout->addWidget(Buttons);
    if (Dialog.exec() != QDialog::Accepted)
        return;
    // The grid is changed only after "OK", so a cancelled dialog leaves it untouched. The choice
    // reaches the registry later, when the form closes and WriteLayout runs.
    for (int I = 0; I < List->count(); ++I)
        grdSongs->setColumnHidden(I, List->item(I)->checkState() != Qt::Checked);
    RebuildFilterColumns();
}

// ---- Openers ----------------------------------------------------------------------------

void ShowSongsView(QWidget *Parent)
{
    TSongsViewForm Form({}, Parent);
    Form.exec();
}

// Opens the form modally and returns the chosen ids in grid order. They are read after exec, while
// the form still exists. An empty list means either a cancelled dialog or no song to choose, and
// the caller can't tell these apart.
QList<int> PickSongs(QWidget *Parent, const TSongsViewOptions &Options)
{
    TSongsViewForm Form(Options, Parent);
    if (Form.exec() != QDialog::Accepted)
        return {};
    return Form.SelectedSongIds();
}
