/*
 * Shows one two-line tree row per song with its differing properties as children, and copies the
 * ticked ones to the library or to the DAT file. SynchronizeSongs has the synchronizer gather the
 * differences, opens the window only if some song was kept, and hands back whether the library was
 * written. Rows refer to their song by its index in the synchronizer, through which BuildSongItem
 * fills a row and refills it after Locate or Update. Tick changes come back through itemChanged,
 * which greys or restores the children and refreshes the buttons.
 */
#include "ui/songfiles/uSynchronizeSongsForm.h"

#include "core/uArUtils.h"
#include "ui/core/uProgressForm.h"
#include "ui/db/uLibraryUserIO.h"

#include <QApplication>
#include <QBrush>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

enum { colCaption, colCurrent, colDat };
// Index of the song in the synchronizer, stored on the caption column; rows are looked up by it
// and not by their position in the tree.
constexpr int SongIndexRole = Qt::UserRole + 1;

// Holds the colour of the second line and also marks a row as a song: the delegate gives its
// two-line layout just to caption cells where this role is set.
constexpr int DetailColorRole = Qt::UserRole + 2;

// Songs are the top-level rows and differences their children. Null gives false, so the current
// item can be passed without a check.
bool IsSongItem(const QTreeWidgetItem *Item)
{
    return Item && !Item->parent();
}

// A song's two lines: "artist - title" in bold (green once nothing differs) and below it the
// file's state in its own colour, each as wide as it needs.
class TSongRowDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *Painter, const QStyleOptionViewItem &Option, const QModelIndex &Index) const override
    {
        const QVariant Detail = Index.data(DetailColorRole);
        if (Index.column() != colCaption || !Detail.isValid()) {
            QStyledItemDelegate::paint(Painter, Option, Index);
            return;
        }
        QStyleOptionViewItem Item = Option;
        initStyleOption(&Item, Index);
        const QStringList Lines = Item.text.split(u'\n');
        // With the text removed the style draws the background, selection and check box; left in,
        // the caption would be painted a second time under the two lines below.
        Item.text.clear();
        const QWidget *View = Option.widget;
        QStyle *Style = View ? View->style() : QApplication::style();
        Style->drawControl(QStyle::CE_ItemViewItem, &Item, Painter, View);
        const QRect Text = Style->subElementRect(QStyle::SE_ItemViewItemText, &Item, View).adjusted(2, 0, -2, 0);
        const bool Selected = Item.state & QStyle::State_Selected;
        Painter->save();
        QFont Bold = Item.font;
        Bold.setBold(true);
        Painter->setFont(Bold);
        Painter->setPen(Selected ? Item.palette.color(QPalette::HighlightedText)
                                 : Index.data(Qt::ForegroundRole).value<QBrush>().color());
        // Each line gets half of the text area: with a height of 40, the first is centred in the
        // upper 20 pixels and the second in the lower 20. Lines.value gives an empty string if the
        // caption has no such line.
        const int Half = Text.height() / 2;
        Painter->drawText(Text.adjusted(0, 0, 0, -Half), Qt::AlignLeft | Qt::AlignVCenter, Lines.value(0));
        QFont Plain = Item.font;
        Plain.setBold(false);
        Painter->setFont(Plain);
        Painter->setPen(Selected ? Item.palette.color(QPalette::HighlightedText) : Detail.value<QColor>());
        Painter->drawText(Text.adjusted(0, Half, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, Lines.value(1));
        Painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem &Option, const QModelIndex &Index) const override
    {
        QSize Size = QStyledItemDelegate::sizeHint(Option, Index);
        if (Index.column() != colCaption || !Index.data(DetailColorRole).isValid())
            return Size;
        QFont Plain = Option.font;
        Plain.setBold(false);
        const QStringList Lines = Index.data(Qt::DisplayRole).toString().split(u'\n');
        QFont Bold = Option.font;
        Bold.setBold(true);
        const int Wide = std::max(QFontMetrics(Bold).horizontalAdvance(Lines.value(0)),
                                  QFontMetrics(Plain).horizontalAdvance(Lines.value(1)));
        // Room for the check box and the margins around the text.
        Size.setWidth(Wide + 48);
        Size.setHeight(40);
        return Size;
    }
};

bool IsChecked(const QTreeWidgetItem *Item)
{
    return Item->data(colCaption, Qt::CheckStateRole).isValid() && Item->checkState(colCaption) == Qt::Checked;
}

} // namespace

TSynchronizeSongsForm::TSynchronizeSongsForm(TSongsSynchronizer &Synchronizer, QWidget *Parent)
    : QDialog(Parent), FSynchronizer(Synchronizer)
{
    setObjectName(u"TSynchronizeSongsForm"_s);
    setWindowTitle(u"Synchronizacja nagrań"_s);
    auto *Layout = new QVBoxLayout(this);
    Layout->addWidget(new QLabel(u"Wybierz nagrania i ich właściwiści do synchronizacji."_s, this));
    tvSongs = new QTreeWidget(this);
    tvSongs->setObjectName(u"tvSongs"_s);
    tvSongs->setHeaderLabels({u"Właściwość"_s, u"Wartość bieżąca"_s, u"Wartość DAT"_s});
    tvSongs->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The view does not take ownership of a delegate, so tvSongs is made its parent to have it
    // deleted along with the tree.
    tvSongs->setItemDelegate(new TSongRowDelegate(tvSongs));
    tvSongs->setColumnWidth(colCaption, 330);
    tvSongs->setColumnWidth(colCurrent, 250);
    Layout->addWidget(tvSongs, 1);
    auto *Grid = new QGridLayout;
    const auto Button = [this](const QString &Text, const QString &Name) {
        auto *B = new QPushButton(Text, this);
        B->setObjectName(Name);
        return B;
    };
    btnCheck = Button(u"Zaznacz"_s, u"btnCheck"_s);
    btnUncheck = Button(u"Odznacz"_s, u"btnUncheck"_s);
    btnCheckAll = Button(u"Zaznacz wszystko"_s, u"btnCheckAll"_s);
    btnUncheckAll = Button(u"Odznacz wszystko"_s, u"btnUncheckAll"_s);
    btnExpandAll = Button(u"Rozwiń wszystko"_s, u"btnExpandAll"_s);
    btnCollapseAll = Button(u"Zwiń wszystko"_s, u"btnCollapseAll"_s);
    btnLocate = Button(u"Zmień lokalizację pliku DAT"_s, u"btnLocate"_s);
    btnUpdateLibrary = Button(u"Aktualizuj  w programie"_s, u"btnUpdateLibrary"_s);
    btnUpdateDat = Button(u"Aktualizuj  w pliku DAT"_s, u"btnUpdateDat"_s);
    btnClose = Button(u"Zamknij"_s, u"btnClose"_s);
    Grid->addWidget(btnCheck, 0, 0);
    Grid->addWidget(btnUncheck, 0, 1);
    Grid->addWidget(btnCheckAll, 0, 2);
    Grid->addWidget(btnUncheckAll, 0, 3);
    Grid->addWidget(btnExpandAll, 1, 0);
    Grid->addWidget(btnCollapseAll, 1, 1);
    Grid->addWidget(btnLocate, 1, 2, 1, 2);
    Grid->addWidget(btnUpdateLibrary, 2, 0, 1, 2);
    Grid->addWidget(btnUpdateDat, 2, 2);
    Grid->addWidget(btnClose, 2, 3);
    Layout->addLayout(Grid);

    connect(btnCheck, &QPushButton::clicked, this, [this] {
        for (QTreeWidgetItem *Item : tvSongs->selectedItems())
            SetChecked(Item, true);
    });
    connect(btnUncheck, &QPushButton::clicked, this, [this] {
        for (QTreeWidgetItem *Item : tvSongs->selectedItems())
            SetChecked(Item, false);
    });
    // The song is set before its children because SetChecked refuses a child whose song is
    // unchecked. When ticking, this opens the way for the children; when unticking, the children
    // are refused and keep their own ticks, which count for nothing while the song is off.
    const auto All = [this](bool Checked) {
        for (int I = 0; I < tvSongs->topLevelItemCount(); ++I) {
            QTreeWidgetItem *Song = tvSongs->topLevelItem(I);
            SetChecked(Song, Checked);
            for (int J = 0; J < Song->childCount(); ++J)
                SetChecked(Song->child(J), Checked);
        }
    };
    connect(btnCheckAll, &QPushButton::clicked, this, [All] { All(true); });
    connect(btnUncheckAll, &QPushButton::clicked, this, [All] { All(false); });
    connect(btnExpandAll, &QPushButton::clicked, tvSongs, &QTreeWidget::expandAll);
    connect(btnCollapseAll, &QPushButton::clicked, tvSongs, &QTreeWidget::collapseAll);
    connect(btnLocate, &QPushButton::clicked, this, &TSynchronizeSongsForm::Locate);
    connect(btnUpdateLibrary, &QPushButton::clicked, this, [this] { Update(TSongsSynchronizer::TTarget::Library); });
    connect(btnUpdateDat, &QPushButton::clicked, this, [this] { Update(TSongsSynchronizer::TTarget::DatFile); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(tvSongs, &QTreeWidget::itemSelectionChanged, this, &TSynchronizeSongsForm::UpdateButtons);
    connect(tvSongs, &QTreeWidget::currentItemChanged, this, &TSynchronizeSongsForm::UpdateButtons);
    // itemChanged fires for other item data too, fonts and colours included, so FBuilding keeps a
    // half-filled song row from being handled. SongCheckChanged alters child rows alone, and these
    // fail IsSongItem, so the signals it raises do not call it again.
    connect(tvSongs, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *Item, int Column) {
        if (!FBuilding && Column == colCaption && IsSongItem(Item))
            SongCheckChanged(Item);
        UpdateButtons();
    });

    for (int I = 0; I < FSynchronizer.Count(); ++I)
        BuildSongItem(new QTreeWidgetItem(tvSongs), I);
    tvSongs->expandAll();
    // No title and no "(bez różnic)" cut short: the column is as wide as its longest line.
    tvSongs->resizeColumnToContents(colCaption);
    tvSongs->setColumnWidth(colCaption, std::max(330, tvSongs->columnWidth(colCaption)));
    UpdateButtons();
    resize(900, 600);
}

QTreeWidgetItem *TSynchronizeSongsForm::SongItem(int Index) const
{
    for (int I = 0; I < tvSongs->topLevelItemCount(); ++I)
        if (tvSongs->topLevelItem(I)->data(colCaption, SongIndexRole).toInt() == Index)
            return tvSongs->topLevelItem(I);
    return nullptr;
}

QTreeWidgetItem *TSynchronizeSongsForm::DifferenceItem(int Index, const QString &Caption) const
{
    QTreeWidgetItem *Song = SongItem(Index);
    for (int I = 0; Song && I < Song->childCount(); ++I)
        if (Song->child(I)->text(colCaption) == Caption)
            return Song->child(I);
    return nullptr;
}

// Fills a new row or refills an old one in place, so the song's row keeps its pointer and
// position. The children are made anew, with their ticks back at CheckedByDefault, so earlier
// pointers to them are no longer valid.
void TSynchronizeSongsForm::BuildSongItem(QTreeWidgetItem *Item, int Index)
{
    FBuilding = true;
    const TSynchSong &Song = FSynchronizer.Song(Index);
    qDeleteAll(Item->takeChildren());
    Item->setData(colCaption, SongIndexRole, Index);
    const TSynchRowState State = SynchRowState(Song);
    Item->setText(colCaption, SynchSongText(Song) + u'\n' + State.Detail);
    QFont Bold = Item->font(colCaption);
    Bold.setBold(true);
    Item->setFont(colCaption, Bold);
    Item->setForeground(colCaption, State.Kind == TSynchRowKind::Same ? QBrush(Qt::darkGreen) : QBrush());
    Item->setToolTip(colCaption, State.Detail);
    Item->setData(colCurrent, Qt::ForegroundRole,
                  QBrush(State.Kind == TSynchRowKind::NoFile ? QColor(Qt::blue) : QColor(Qt::gray)));
    Item->setData(colCaption, DetailColorRole,
                  State.Kind == TSynchRowKind::NoFile ? QColor(Qt::blue) : QColor(Qt::gray));
    Item->setSizeHint(colCaption, QSize(0, 40));
    // An empty variant takes the check box away, which matters on a refill where the row had one
    // before.
    if (State.Checkable)
        Item->setCheckState(colCaption, Qt::Checked);
    else
        Item->setData(colCaption, Qt::CheckStateRole, QVariant());
    for (const TSynchPropertiesPtr &P : Song.Differences()) {
        auto *Child = new QTreeWidgetItem(Item, {P->Caption, P->CurrentValue, P->DatValue});
        Child->setSizeHint(colCaption, QSize(0, 18));
        Child->setCheckState(colCaption, P->CheckedByDefault() ? Qt::Checked : Qt::Unchecked);
    }
    // The flag is dropped first, then the children are brought into line by a direct call, since
    // the handler ignored the tick set above while building.
    FBuilding = false;
    SongCheckChanged(Item);
}

void TSynchronizeSongsForm::SetChecked(QTreeWidgetItem *Item, bool Checked)
{
    // setCheckState would give a check box to a row that has none, so such rows are left alone.
    if (!Item->data(colCaption, Qt::CheckStateRole).isValid())
        return;
    // A difference follows its song: it can be checked only while the song is.
    if (!IsSongItem(Item) && !IsChecked(Item->parent()))
        return;
    Item->setCheckState(colCaption, Checked ? Qt::Checked : Qt::Unchecked);
}

// Locks and greys the differences of an unticked song, or frees them again. Removing
// ItemIsUserCheckable stops clicks but leaves the tick itself, so the earlier choice is back in
// force when the song is ticked again.
void TSynchronizeSongsForm::SongCheckChanged(QTreeWidgetItem *Item)
{
    const bool On = IsChecked(Item);
    for (int I = 0; I < Item->childCount(); ++I) {
        QTreeWidgetItem *Child = Item->child(I);
        Qt::ItemFlags Flags = Child->flags();
        Child->setFlags(On ? Flags | Qt::ItemIsUserCheckable : Flags & ~Qt::ItemIsUserCheckable);
        for (int C = 0; C < 3; ++C)
            Child->setForeground(C, On ? QBrush() : QBrush(Qt::gray));
    }
}

void TSynchronizeSongsForm::UpdateButtons()
{
    const QList<QTreeWidgetItem *> Selected = tvSongs->selectedItems();
    QTreeWidgetItem *Current = tvSongs->currentItem();
    const bool OneSong = Selected.size() == 1 && IsSongItem(Selected.first());
    btnLocate->setEnabled(OneSong);
    bool CanUpdate = false;
    // A single song must be ticked and have differences. With several rows selected, the test is
    // just that the current one is a song; Update then does its own filtering and may find nothing
    // to do.
    if (OneSong) {
        const int Index = Selected.first()->data(colCaption, SongIndexRole).toInt();
        CanUpdate = IsChecked(Selected.first()) && FSynchronizer.Song(Index).HasDifferences();
    } else if (Selected.size() > 1) {
        CanUpdate = IsSongItem(Current);
    }
    btnUpdateLibrary->setEnabled(CanUpdate);
    btnUpdateDat->setEnabled(CanUpdate);
}

void TSynchronizeSongsForm::Locate()
{
    QTreeWidgetItem *Item = tvSongs->currentItem();
    if (!IsSongItem(Item))
        return;
    const int Index = Item->data(colCaption, SongIndexRole).toInt();
    TSynchSong &Song = FSynchronizer.Song(Index);
    const QStringList Files =
        LibraryUserIO().OpenFileNames(this, u"Podaj likalizację pliku DAT"_s,
                                      Song.NoFile() ? QString() : Song.DatFileName(), u"Plik DAT (*.dat)"_s, false);
    if (Files.isEmpty())
        return;
    Song.LocateDatFile(Files.first().trimmed());
    // Another file can give another state and other differences, so the row is rebuilt and opened
    // to show them.
    BuildSongItem(Item, Index);
    Item->setExpanded(true);
    UpdateButtons();
}

void TSynchronizeSongsForm::Update(TSongsSynchronizer::TTarget Target)
{
    QList<TSongsSynchronizer::TChoice> Choices;
    QList<QTreeWidgetItem *> Items;
    const QList<QTreeWidgetItem *> Selected = tvSongs->selectedItems();
    for (int I = 0; I < tvSongs->topLevelItemCount(); ++I) {
        QTreeWidgetItem *Item = tvSongs->topLevelItem(I);
        if (!Selected.contains(Item) || !IsChecked(Item))
            continue;
        TSongsSynchronizer::TChoice Choice;
        Choice.Index = Item->data(colCaption, SongIndexRole).toInt();
        for (int J = 0; J < Item->childCount(); ++J)
            if (IsChecked(Item->child(J)))
                Choice.Captions << Item->child(J)->text(colCaption);
        // A song with no ticked difference is left out. Choices and Items grow together, so the
        // same position in both means the same song in the loop at the end.
        if (Choice.Captions.isEmpty())
            continue;
        Choices << Choice;
        Items << Item;
    }
    if (Choices.isEmpty())
        return;
    int Updated = 0;
    const auto OnError = [this](const TSynchSong &, const QString &Text) { LibraryUserIO().Error(this, Text); };
    // Counts selected rows, difference rows included, and not the songs in Choices.
    if (Selected.size() >= TSongsSynchronizer::ProgressWindowRows) {
        TProgressForm Progress(this);
        Progress.SetOperation(SynchronizingText);
        Progress.AttachProgress(&FSynchronizer);
        Progress.OnCancel = [this](TProgressForm *) { FSynchronizer.Cancel(); };
        Progress.OnExecute = [&] { Updated = FSynchronizer.Update(Target, Choices, OnError); };
        Progress.Execute(true);
        // FSynchronizer outlives this progress window, so the callbacks are emptied while the
        // window still exists, and a later run without one starts with none.
        Progress.AttachProgress(nullptr);
        FSynchronizer.OnInfo = nullptr;
        FSynchronizer.OnStep = nullptr;
        FSynchronizer.OnSetMax = nullptr;
    } else {
        TWaitCursor Wait;
        Updated = FSynchronizer.Update(Target, Choices, OnError);
    }
    // Once set, the flag stays set for the window's life; writing DAT files does not set it.
    if (Target == TSongsSynchronizer::TTarget::Library && Updated > 0)
        FLibraryWritten = true;
    for (int I = 0; I < Items.size(); ++I) {
        // Expansion is read before the rebuild takes the children away. A song that still reports
        // differences is opened even if it was collapsed.
        const bool Expanded = Items.at(I)->isExpanded();
        BuildSongItem(Items.at(I), Choices.at(I).Index);
        const bool Failed = FSynchronizer.Song(Choices.at(I).Index).HasDifferences();
        Items.at(I)->setExpanded(Expanded || Failed);
    }
    UpdateButtons();
}

bool SynchronizeSongs(QWidget *Parent, const QList<int> &SongIds)
{
    // Declared first so that it outlives both the progress window and the form, which keeps a
    // reference to it.
    TSongsSynchronizer Synchronizer;
    bool Cancelled = false;
    if (SongIds.size() < TSongsSynchronizer::ProgressWindowSongs) {
        TWaitCursor Wait;
        Cancelled = Synchronizer.BuildDifferences(SongIds);
    } else {
        TProgressForm Progress(Parent);
        Progress.SetOperation(LoadingDataText);
        Progress.AttachProgress(&Synchronizer);
        Progress.OnCancel = [&Synchronizer](TProgressForm *) { Synchronizer.Cancel(); };
        Progress.OnExecute = [&] { Cancelled = Synchronizer.BuildDifferences(SongIds); };
        Progress.Execute(true);
        Cancelled = Cancelled || Progress.Cancelled();
        Synchronizer.OnInfo = nullptr;
        Synchronizer.OnStep = nullptr;
        Synchronizer.OnSetMax = nullptr;
    }
    // No form is shown after a cancel or when no song was kept, and the library was not written,
    // so the result is false; the message depends on the empty list alone.
    if (Cancelled || Synchronizer.Count() == 0) {
        if (Synchronizer.Count() == 0)
            LibraryUserIO().Info(Parent, NoDifferencesText);
        return false;
    }
    TSynchronizeSongsForm Form(Synchronizer, Parent);
    Form.exec();
    return Form.LibraryWritten();
}
