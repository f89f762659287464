/*
 * Shows the artists of SongsModule in a sortable, filterable list, either to manage them or to
 * pick one, as FMode says. Fill builds the rows once when the window opens; afterwards the
 * commands write to SongsModule straight away and patch the affected rows. A row carries its
 * artist's id in the name column, and the commands go by ids from SelectedIds rather than by row
 * numbers, which sorting changes. A change of selection runs UpdateStats, which refreshes the
 * label and chart below the list. ShowArtistsForm and PickArtist run the window modally.
 */
#include "ui/db/uArtistsForm.h"

#include "db/uArtistAliasesManager.h"
#include "db/uArtistEdits.h"
#include "db/uDBSongsModule.h"
#include "rules/uArFreqGroups.h"
#include "ui/db/uLibraryStatistics.h"
#include "ui/core/uDialogParts.h"
#include "ui/db/uArtistDlg.h"
#include "ui/db/uLibraryUserIO.h"
#include "ui/db/uSimpleFindDlg.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// These are column numbers of lvArtists, so their order has to match the header labels set in
// CreateList.
enum { colName, colAliases, colSongs };
constexpr int HistoryLimit = 20;

// Names and aliases sort without regard to case, song counts as numbers.
class TArtistItem : public QTreeWidgetItem
{
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    // Called by the tree when it sorts; the column is the one being sorted by, or 0 for an item in
    // no tree. As text, "10" would come before "9", which is why the song counts are converted
    // first.
    bool operator<(const QTreeWidgetItem &Other) const override
    {
        const int Column = treeWidget() ? treeWidget()->sortColumn() : 0;
        if (Column == colSongs)
            return text(colSongs).toInt() < Other.text(colSongs).toInt();
        return text(Column).compare(Other.text(Column), Qt::CaseInsensitive) < 0;
    }
};

int IdOf(const QTreeWidgetItem *Item)
{
    return Item->data(colName, Qt::UserRole).toInt();
}

} // namespace

// The order matters: CreateList makes splStats before it is added to the layout and before
// CreateButtonRow connects to it, and Fill comes last because it needs the list and lblCount.
// Selection changes reach UpdateStats, which uses the widgets made in CreateList.
TArtistsForm::TArtistsForm(TMode Mode, QWidget *Parent) : QDialog(Parent), FMode(Mode)
{
    setObjectName(u"TArtistsForm"_s);
    setWindowTitle(u"Wykonawcy"_s);
    auto *Layout = new QVBoxLayout(this);
    Layout->addWidget(CreateActions());
    Layout->addLayout(CreateFilterRow());
    CreateList();
    Layout->addWidget(splStats, 1);
    Layout->addLayout(CreateButtonRow());
    connect(edtFilter, &QLineEdit::textChanged, this, [this](const QString &Text) {
        for (int I = 0; I < lvArtists->topLevelItemCount(); ++I) {
            QTreeWidgetItem *Item = lvArtists->topLevelItem(I);
            Item->setHidden(!Text.isEmpty() && !Item->text(colName).contains(Text, Qt::CaseInsensitive));
        }
        UpdateCount();
    });
    connect(lvArtists, &QTreeWidget::itemSelectionChanged, this, &TArtistsForm::UpdateStats);
    connect(lvArtists, &QTreeWidget::itemDoubleClicked, this,
            [this] { FMode == TMode::Picker ? accept() : EditArtists(); });
    Fill();
    resize(760, 560);
}

QToolBar *TArtistsForm::CreateActions()
{
    acnNew = KeyAction(this, u"acnNew"_s, u"Nowy"_s, QKeySequence(Qt::Key_Insert));
    acnEdit = KeyAction(this, u"acnEdit"_s, u"Edytuj"_s, QKeySequence(u"Ctrl+E"_s));
    acnDel = KeyAction(this, u"acnDel"_s, u"Usuń"_s, QKeySequence(Qt::Key_Delete));
    acnFind = KeyAction(this, u"acnFind"_s, u"Szukaj"_s, QKeySequence(u"Ctrl+F"_s));
    acnHistory = KeyAction(this, u"acnHistory"_s, u"Statystyka"_s, QKeySequence(u"Ctrl+H"_s));
    acnDel->setVisible(FMode == TMode::Manager);
    connect(acnNew, &QAction::triggered, this, &TArtistsForm::NewArtist);
    connect(acnEdit, &QAction::triggered, this, &TArtistsForm::EditArtists);
    connect(acnDel, &QAction::triggered, this, &TArtistsForm::DeleteArtists);
    connect(acnFind, &QAction::triggered, this, &TArtistsForm::FindArtist);
    connect(acnHistory, &QAction::triggered, this, &TArtistsForm::ShowHistory);
    return TextToolBar(this, {acnNew, acnEdit, acnDel, acnFind, acnHistory});
}

QHBoxLayout *TArtistsForm::CreateFilterRow()
{
    auto *FilterRow = new QHBoxLayout;
    edtFilter = new QLineEdit(this);
    edtFilter->setObjectName(u"edtFilter"_s);
    edtFilter->setPlaceholderText(u"Filtr"_s);
    edtFilter->setClearButtonEnabled(true);
    lblCount = new QLabel(this);
    lblCount->setObjectName(u"lblCount"_s);
    FilterRow->addWidget(edtFilter, 1);
    FilterRow->addWidget(lblCount);
    return FilterRow;
}

// The artists, with the quick look at the current one below them.
void TArtistsForm::CreateList()
{
    lvArtists = new QTreeWidget(this);
    lvArtists->setObjectName(u"lvArtists"_s);
    lvArtists->setHeaderLabels({u"Wykonawca"_s, u"Aliasy"_s, u"Utwory"_s});
    lvArtists->setRootIsDecorated(false);
    lvArtists->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvArtists->setColumnWidth(colName, 260);
    lvArtists->setColumnWidth(colAliases, 260);
    lvArtists->setSortingEnabled(true);
    lvArtists->sortByColumn(colName, Qt::AscendingOrder);
    splStats = new QSplitter(Qt::Vertical, this);
    splStats->setObjectName(u"splStats"_s);
    splStats->addWidget(lvArtists);
    auto *StatsPane = new QWidget(this);
    StatsPane->setObjectName(u"pnlStats"_s);
    auto *StatsLayout = new QHBoxLayout(StatsPane);
    lblStats = new QLabel(StatsPane);
    lblStats->setObjectName(u"lblStats"_s);
    lblStats->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    StatsLayout->addWidget(lblStats);
    // The chart of the artist's plays with its aliases', where the statistics views are installed.
    if (const TLibraryChartFactory &Chart = LibraryChartFactory()) {
        FChart = Chart(StatsPane, TLibraryStatKind::Artists);
        if (FChart) {
            // Below this the plot shrinks to a line and every day label to "…".
            FChart->Widget()->setMinimumHeight(240);
            StatsLayout->addWidget(FChart->Widget(), 2);
        }
    }
    splStats->addWidget(StatsPane);
    splStats->setStretchFactor(0, 4);
    splStats->setStretchFactor(1, 1);
}

QHBoxLayout *TArtistsForm::CreateButtonRow()
{
    auto *Bottom = new QHBoxLayout;
    lnkShowStats = new QLabel(u"<a href=\"#\">Pokaż statystyki</a>"_s, this);
    lnkShowStats->setObjectName(u"lnkShowStats"_s);
    lnkShowStats->hide();
    // Reopens the collapsed pane with a fifth of the height: at 500 pixels the list gets 400 and
    // the pane 100.
    connect(lnkShowStats, &QLabel::linkActivated, this, [this] {
        splStats->setSizes({splStats->height() * 4 / 5, splStats->height() / 5});
        lnkShowStats->hide();
    });
    // A size of 0 for the second part means the pane has been dragged shut, which is when the link
    // appears.
    connect(splStats, &QSplitter::splitterMoved, this,
            [this] { lnkShowStats->setVisible(splStats->sizes().value(1) == 0); });
    Bottom->addWidget(lnkShowStats);
    Bottom->addStretch();
    btnOK = new QPushButton(FMode == TMode::Picker ? u"OK"_s : u"Zamknij"_s, this);
    btnOK->setObjectName(u"btnOK"_s);
    btnCancel = new QPushButton(u"Anuluj"_s, this);
    btnCancel->setObjectName(u"btnCancel"_s);
    btnCancel->setVisible(FMode == TMode::Picker);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    Bottom->addWidget(btnOK);
    Bottom->addWidget(btnCancel);
    return Bottom;
}

void TArtistsForm::Fill()
{
    lvArtists->clear();
    if (!SongsModule)
        return;
    QHash<int, int> Songs;
    // One walk over the songs counts them by artist. A missing key starts at 0, and an artist
    // without songs later gets 0 from value().
    SongsModule->ForEachSong([&Songs](TDBSong &Song) { ++Songs[Song.Art_Id]; });
    QList<int> Ids;
    SongsModule->ForEachArtist([&Ids](const TDBArtistData &Artist) { Ids << Artist.Id; });
    // With sorting on, each added row and set text could re-sort the list, so it is switched off
    // for the loop and the rows are sorted once afterwards.
    lvArtists->setSortingEnabled(false);
    for (int Id : std::as_const(Ids)) {
        QTreeWidgetItem *Item = AddItem(Id);
        Item->setText(colSongs, QString::number(Songs.value(Id)));
    }
    lvArtists->setSortingEnabled(true);
    UpdateCount();
}

// Leaves the songs column empty for the caller to fill. While sorting is on, the row may move as
// its texts are set, but the returned pointer stays valid.
QTreeWidgetItem *TArtistsForm::AddItem(int Id)
{
    auto *Item = new TArtistItem(lvArtists);
    Item->setData(colName, Qt::UserRole, Id);
    Item->setTextAlignment(colSongs, Qt::AlignRight | Qt::AlignVCenter);
    UpdateItem(Item);
    return Item;
}

// Reads the record afresh from SongsModule, which must not be null; the commands and Fill check
// this before they get here. The songs column is left alone.
void TArtistsForm::UpdateItem(QTreeWidgetItem *Item)
{
    const TArtistRecord Record = ReadArtistRecord(*SongsModule, IdOf(Item));
    Item->setText(colName, Record.Name);
    Item->setText(colAliases, AliasNamesText(*SongsModule, Record.Aliases));
}

QTreeWidgetItem *TArtistsForm::ItemOf(int Id) const
{
    for (int I = 0; I < lvArtists->topLevelItemCount(); ++I)
        if (IdOf(lvArtists->topLevelItem(I)) == Id)
            return lvArtists->topLevelItem(I);
    return nullptr;
}

// Counts the rows the filter leaves visible: 10 artists with 7 hidden show as 3.
void TArtistsForm::UpdateCount()
{
    int Shown = 0;
    for (int I = 0; I < lvArtists->topLevelItemCount(); ++I)
        Shown += lvArtists->topLevelItem(I)->isHidden() ? 0 : 1;
    lblCount->setText(u"Liczba wykonawców: %1"_s.arg(Shown));
}

TArtistsForm::~TArtistsForm() = default;

// Runs on a change of selection and is also called directly after an edit, which changes the
// record but not the selection.
void TArtistsForm::UpdateStats()
{
    const QList<int> Ids = SelectedIds();
    // The chart is left alone while its pane has size 0, that is, collapsed. With none or several
    // artists selected it is handed an empty list.
    if (FChart && splStats->sizes().value(1) > 0)
        FChart->ShowEntries(Ids.size() == 1 ? ArtistStatEntries(Ids) : QList<TStatEntry>());
    if (Ids.size() > 1) {
        lblStats->setText(u"Szybki podgląd nieaktywny w multiselekcji"_s);
        return;
    }
    if (Ids.isEmpty() || !SongsModule) {
        lblStats->clear();
        return;
    }
    const TArtistRecord Record = ReadArtistRecord(*SongsModule, Ids.first());
    // The label shows this as rich text, so names are escaped; otherwise characters such as < or &
    // in a name could be read as markup.
    QStringList Lines{u"<b>%1</b>"_s.arg(Record.Name.toHtmlEscaped())};
    if (!Record.Aliases.isEmpty())
        Lines << u"Aliasy: %1"_s.arg(AliasNamesText(*SongsModule, Record.Aliases).toHtmlEscaped());
    const TArFreqGroup *Group = ArFreqGroups ? ArFreqGroups->FindById(Record.FreqGroup) : nullptr;
    if (Group)
        Lines << u"Blokada częstotliwości: %1"_s.arg(Group->Name.toHtmlEscaped());
    lblStats->setText(Lines.join(u"<br>"_s));
}

QList<int> TArtistsForm::SelectedIds() const
{
    QList<int> Ids;
    for (const QTreeWidgetItem *Item : lvArtists->selectedItems())
        Ids << IdOf(Item);
    return Ids;
}

// The current item can be unselected, for instance after a Ctrl+click, and then counts as no
// choice, -1. ChosenName doesn't test this, so PickArtist reads it after ChosenId() has given a
// valid id.
int TArtistsForm::ChosenId() const
{
    const QTreeWidgetItem *Item = lvArtists->currentItem();
    return Item && Item->isSelected() ? IdOf(Item) : -1;
}

QString TArtistsForm::ChosenName() const
{
    const QTreeWidgetItem *Item = lvArtists->currentItem();
    return Item ? Item->text(colName) : QString();
}

// Matches the whole name without regard to case and takes the first hit; with no match the
// selection stays as it is.
void TArtistsForm::SelectByName(const QString &Name)
{
    for (int I = 0; I < lvArtists->topLevelItemCount(); ++I) {
        QTreeWidgetItem *Item = lvArtists->topLevelItem(I);
        if (Item->text(colName).compare(Name, Qt::CaseInsensitive) == 0) {
            lvArtists->setCurrentItem(Item);
            lvArtists->scrollToItem(Item);
            return;
        }
    }
}

void TArtistsForm::NewArtist()
{
    if (!SongsModule)
        return;
    TArtistRecord Record;
    Record.FreqGroup = ArFreqGroups ? ArFreqGroups->DefArtGr() : -1;
    TArtistDlg Dialog(Record, this);
    if (Dialog.exec() != QDialog::Accepted)
        return;
    const int Id = StoreArtist(*SongsModule, Dialog.Record());
    if (Id < 0)
        return;
    // Clearing the filter first brings back the hidden rows, so the filter text doesn't disagree
    // with the new row, which is added unhidden.
    edtFilter->clear();
    QTreeWidgetItem *Item = AddItem(Id);
    Item->setText(colSongs, u"0"_s);
    lvArtists->clearSelection();
    lvArtists->setCurrentItem(Item);
    lvArtists->scrollToItem(Item);
    UpdateCount();
}

void TArtistsForm::EditArtists()
{
    const QList<int> Ids = SelectedIds();
    if (Ids.isEmpty() || !SongsModule)
        return;
    // Several artists have just the frequency group edited, so the int constructor opens the
    // dialog in group mode. No column shows the group, so the rows need no update and UpdateStats
    // alone follows.
    if (Ids.size() > 1) {
        TArtistDlg Dialog(int(Ids.size()), this);
        if (Dialog.exec() == QDialog::Accepted)
            StoreArtistsFreqGroup(*SongsModule, Ids, Dialog.FreqGroup());
        UpdateStats();
        return;
    }
    TArtistDlg Dialog(ReadArtistRecord(*SongsModule, Ids.first()), this);
    if (Dialog.exec() != QDialog::Accepted)
        return;
    if (StoreArtist(*SongsModule, Dialog.Record()) >= 0)
        if (QTreeWidgetItem *Item = ItemOf(Ids.first()))
            UpdateItem(Item);
    UpdateStats();
}

void TArtistsForm::DeleteArtists()
{
    const QList<int> Ids = SelectedIds();
    if (FMode != TMode::Manager || Ids.isEmpty() || !SongsModule)
        return;
    const QString Question = Ids.size() == 1
        ? u"Usunięcie wykonawcy spowoduje usunięcie wszystkich utworów tego wykonawcy z bazy. Czy kontynuować?"_s
        : u"Usunięcie wykonawców spowoduje usunięcie wszystkich utworów tych wykonawców z bazy. Czy kontynuować?"_s;
    if (!LibraryUserIO().Ask(this, Question))
        return;
    // Ids is a copy, so the loop isn't disturbed as deleted rows drop out of the selection. The
    // row goes before its record, so no selected row is left pointing at the artist just deleted
    // when the selection change runs UpdateStats.
    for (int Id : Ids) {
        delete ItemOf(Id);
        DeleteArtistWithAliases(*SongsModule, Id);
    }
    // Other artists may have named the deleted ones as aliases.
    for (int I = 0; I < lvArtists->topLevelItemCount(); ++I)
        UpdateItem(lvArtists->topLevelItem(I));
    UpdateCount();
}

void TArtistsForm::FindArtist()
{
    QString Text;
    if (!SimpleFind(this, u"Wykonawca:"_s, Text))
        return;
    // Compares whole names, unlike the filter, which accepts a part: "abba" finds "ABBA" but not
    // "ABBA Gold".
    for (int I = 0; I < lvArtists->topLevelItemCount(); ++I) {
        QTreeWidgetItem *Item = lvArtists->topLevelItem(I);
        if (Item->text(colName).compare(Text, Qt::CaseInsensitive) == 0) {
            lvArtists->clearSelection();
            lvArtists->setCurrentItem(Item);
            lvArtists->scrollToItem(Item);
            return;
        }
    }
    LibraryUserIO().Info(this, u"Nie znaleziono: %1."_s.arg(Text));
}

// Takes one of two ways: an installed statistics view gets the entries, otherwise a message lists
// plays counted here. Both cut the list to HistoryLimit after asking the user, and a refusal shows
// nothing.
void TArtistsForm::ShowHistory()
{
    QList<int> Ids = SelectedIds();
    if (Ids.isEmpty() || !SongsModule)
        return;
    if (const TLibraryStatisticsOpener &Opener = LibraryStatisticsOpener()) {
        QList<TStatEntry> Entries = ArtistStatEntries(Ids);
        if (Entries.size() > HistoryLimit) {
            if (!LibraryUserIO().Ask(
                    this,
                    u"Zostanie pokazane jedynie %1 pozycji z pośród zaznaczonych. Czy kontynuować?"_s.arg(
                        HistoryLimit)))
                return;
            Entries = Entries.mid(0, HistoryLimit);
        }
        Opener(this, TLibraryStatKind::Artists, Entries);
        return;
    }
    // Each artist counts with its aliases.
    QList<int> Entries;
    // Aliases count towards the limit too: two artists with 12 aliases each make 26 entries, of
    // which the first 20 are shown.
    for (int Id : std::as_const(Ids)) {
        Entries << Id;
        for (int Alias : ReadArtistRecord(*SongsModule, Id).Aliases)
            Entries << Alias;
    }
    if (Entries.size() > HistoryLimit) {
        if (!LibraryUserIO().Ask(
                this,
                u"Zostanie pokazane jedynie %1 pozycji z pośród zaznaczonych. Czy kontynuować?"_s.arg(HistoryLimit)))
            return;
        Entries = Entries.mid(0, HistoryLimit);
    }
    // Taken once, so that the counts cover the same 365 days.
    const TDateTime Now = NowDateTime();
    QStringList Lines;
    for (int Id : std::as_const(Entries))
        Lines << u"%1: %2"_s.arg(SongsModule->ArtistName(Id))
                     .arg(SongsModule->CountPlays(Id, true, Now - 365, Now, false));
    LibraryUserIO().Info(this, u"Ilość w ostatnich 12 miesiącach:\n"_s + Lines.join(u'\n'));
}

// accept and reject both end here, so the aliases are saved whether the window is confirmed or
// cancelled. A failed save is reported but doesn't stop the closing.
void TArtistsForm::done(int Result)
{
    // The further aliases are kept in their own file, written when the window closes.
    // A failed save keeps the aliases modified; the exit tries again.
    if (ArtistAliases)
        if (const TSaveResult Saved = ArtistAliases->Save(); !Saved)
            LibraryUserIO().Error(this, Saved.Error());
    QDialog::done(Result);
}

void ShowArtistsForm(QWidget *Parent)
{
    TArtistsForm Form(TArtistsForm::TMode::Manager, Parent);
    Form.exec();
}

// Id and Name are written on success alone. OK without a selected row counts as a cancel and
// returns false.
bool PickArtist(QWidget *Parent, const QString &CurrentName, int &Id, QString &Name)
{
    TArtistsForm Form(TArtistsForm::TMode::Picker, Parent);
    Form.lvArtists->setSelectionMode(QAbstractItemView::SingleSelection);
    Form.SelectByName(CurrentName);
    if (Form.exec() != QDialog::Accepted || Form.ChosenId() < 0)
        return false;
    Id = Form.ChosenId();
    Name = Form.ChosenName();
    return true;
}
