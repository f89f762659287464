/*
 * Edits one clock item definition in a dialog, either a new one or an existing one changed in
 * place. The constructor builds the widgets, PrepareNew or PrepareEdit fills them, SetKind fits
 * them to the kind, accept checks the name and ApplyTo writes the fields to an item after
 * confirmation. FSongs holds the fixed list's songs and the tree is rebuilt from it after a
 * change, so row numbers and FSongs indexes stay equal. FRemRest and FRemHPrior keep the user's
 * choices while another kind forces the boxes.
 */
#include "ui/clocks/uNewClockObjDlg.h"

#include "clocks/uBlankInfoText.h"
#include "clocks/uCategory.h"
#include "clocks/uClockObjList.h"
#include "core/uArUtils.h"
#include "db/uDBSongsModule.h"
#include "rules/uArOptions.h"
#include "ui/clocks/uCharacterFrame.h"
#include "ui/clocks/uClockPrompts.h"
#include "ui/playlists/uSongPicker.h"
#include "ui/core/uDialogParts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// A static inside the function is constructed on first use, so a viewer can be installed during
// start-up in whatever order. Until then the function object is empty, which CreatePages and
// TestConditions test for.
TConditionViewer &ConditionViewer()
{
    static TConditionViewer Viewer;
    return Viewer;
}

// Kept the same way as the condition viewer; EditSongRow does nothing while it is empty.
TSongEditor &SongEditor()
{
    static TSongEditor Editor;
    return Editor;
}

// Undefined gives an empty text, and the default branch serves Blank together with the kinds that
// are not named here.
QString TypeText(TClockObjType Kind)
{
    switch (Kind) {
    case TClockObjType::Category: return u"Kategoria podstawowa"_s;
    case TClockObjType::Undefined: return {};
    case TClockObjType::DetailPlayList: return u"Lista"_s;
    default: return u"Pusta"_s;
    }
}

// The order is that of the cmbType entries: CreateFields takes the texts from it and ConnectFields
// turns a chosen index back into a kind, so index 1 is the fixed list in both.
constexpr TClockObjType KindOfTypeIndex[3] = {TClockObjType::Category, TClockObjType::DetailPlayList,
                                              TClockObjType::Blank};

// The numbers follow the order in which CreatePages adds the pages: conditions 0, songs 1,
// information 2. A kind without a page of its own falls back to the conditions.
int PageOfKind(TClockObjType Kind)
{
    return Kind == TClockObjType::DetailPlayList ? 1 : Kind == TClockObjType::Blank ? 2 : 0;
}

// Without loaded options there are no names, and the number itself is shown.
QString SongCategoryName(int Id)
{
    return ArOptions ? ArOptions->Categories().NameOf(Id) : QString::number(Id);
}

} // namespace

void SetClockConditionViewer(TConditionViewer Viewer)
{
    ConditionViewer() = std::move(Viewer);
}

void SetClockSongEditor(TSongEditor Editor)
{
    SongEditor() = std::move(Editor);
}

// Gives nothing both when the song is unknown and when there is no song database. A negative play
// time becomes 0, so it cannot pull down the sum in MeanPlayTimeText.
std::optional<TFixedListRow> LibrarySongRow(int SongId)
{
    if (!SongsModule)
        return std::nullopt;
    const std::optional<TDBSong> Song = SongsModule->SongCopy(SongId);
    if (!Song)
        return std::nullopt;
    return TFixedListRow{SongId, Song->Art_Name, Song->Title, std::max(0, Song->Song_Time)};
}

// For rows of 180000 and 200500 ms the mean is 190250 ms, or 3 min 10 s, and the 250 ms are cut
// off with the point. The early return also prevents a division by zero.
QString MeanPlayTimeText(const std::vector<TFixedListRow> &Rows)
{
    if (Rows.empty())
        return u"0"_s;
    // The sum of many int times can pass the int range, while their mean fits into int again.
    qint64 Sum = 0;
    for (const TFixedListRow &Row : Rows)
        Sum += Row.PlayTimeMs;
    const QString Text = MsToHHMMSSmmm(int(Sum / qint64(Rows.size())));
    return Text.left(Text.indexOf(u'.'));
}

// CreateFields and CreatePages must come first, because LayOut and ConnectFields use the widgets
// they make.
TNewClockObjDlg::TNewClockObjDlg(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(u"TNewClockObjDlg"_s);
    CreateFields();
    CreatePages();
    auto *Buttons = MakeOkCancel(this);
    btnOK = OkButton(Buttons);
    // The name starts empty; the textChanged handler in ConnectFields enables the button as soon
    // as there is a name.
    btnOK->setEnabled(false);
    LayOut(Buttons);
    ConnectFields();
    resize(820, 520);
}

void TNewClockObjDlg::CreateFields()
{
    cmbType = new QComboBox(this);
    cmbType->setObjectName(u"cmbType"_s);
    cmbType->addItems({TypeText(KindOfTypeIndex[0]), TypeText(KindOfTypeIndex[1]), TypeText(KindOfTypeIndex[2])});
    edtType = new QLineEdit(this);
    edtType->setObjectName(u"edtType"_s);
    edtType->setReadOnly(true);
    edtName = new QLineEdit(this);
    edtName->setObjectName(u"edtName"_s);
    memDescr = new QPlainTextEdit(this);
    memDescr->setObjectName(u"memDescr"_s);
    memDescr->setReadOnly(true);
    memDescr->setMaximumHeight(60);
    cmbSongCat = new QComboBox(this);
    cmbSongCat->setObjectName(u"cmbSongCat"_s);
    edtTime = new QLineEdit(this);
    edtTime->setObjectName(u"edtTime"_s);
    edtTime->setInputMask(u"99:99:99"_s);
    // The mask admits digits in each place, so the pattern limits the tens of minutes and seconds
    // to 0..5: 01:75:00 does not pass. It accepts spaces because an unfilled mask position reads
    // as a space, which ApplyTo later turns into 0.
    edtTime->setValidator(
        new QRegularExpressionValidator(QRegularExpression(u"^[0-9 ]{2}:[0-5 ][0-9 ]:[0-5 ][0-9 ]$"_s), edtTime));
    chbExact = new QCheckBox(u"Dokładny czas"_s, this);
    chbExact->setObjectName(u"chbExact"_s);
    chbRest = new QCheckBox(u"Nie uwzględniaj blokad"_s, this);
    chbRest->setObjectName(u"chbRest"_s);
    chbHPrior = new QCheckBox(u"Wysoki priorytet"_s, this);
    chbHPrior->setObjectName(u"chbHPrior"_s);
    cmbSep = new QComboBox(this);
    cmbSep->setObjectName(u"cmbSep"_s);
    // The index itself is stored as the item's SepEnb value, so the order matters:
    // UpdateSeparation sets 1 and PrepareNew sets 2.
    cmbSep->addItems({u"Włączony"_s, u"Wyłączony"_s, u"Domyślnie"_s});
}

// The right half: the conditions, the fixed list's songs or the blank item's information.
void TNewClockObjDlg::CreatePages()
{
    Pages = new QStackedWidget(this);
    auto *CharBox = new QGroupBox(u" Charakterystyka "_s, Pages);
    frmCharacter = new TCharacterFrame(CharBox);
    btnTest = new QPushButton(u"Test"_s, CharBox);
    btnTest->setObjectName(u"btnTest"_s);
    // Tested once, while the dialog is built; a viewer installed later shows its effect in the
    // next dialog.
    btnTest->setEnabled(ConditionViewer() != nullptr);
    auto *CharLayout = new QVBoxLayout(CharBox);
    CharLayout->addWidget(frmCharacter);
    CharLayout->addWidget(btnTest, 0, Qt::AlignRight);
    // The order of the addWidget calls gives the page numbers that PageOfKind returns.
    Pages->addWidget(CharBox);
    Pages->addWidget(CreateSongsPage());
    auto *InfoBox = new QWidget(Pages);
    auto *InfoLayout = new QVBoxLayout(InfoBox);
    memInfo = new QPlainTextEdit(InfoBox);
    memInfo->setObjectName(u"memInfo"_s);
    InfoLayout->addWidget(new QLabel(u"Informacja:"_s, InfoBox));
    InfoLayout->addWidget(memInfo);
    Pages->addWidget(InfoBox);
}

// Both type widgets share one row; PrepareNew shows the combo box and PrepareEdit the read-only
// text.
void TNewClockObjDlg::LayOut(QWidget *Buttons)
{
    auto *Form = new QFormLayout;
    auto *TypeRow = new QHBoxLayout;
    TypeRow->addWidget(cmbType);
    TypeRow->addWidget(edtType);
    Form->addRow(u"Typ:"_s, TypeRow);
    Form->addRow(u"Nazwa:"_s, edtName);
    Form->addRow(u"Opis"_s, memDescr);
    Form->addRow(u"Kategoria nagrania:"_s, cmbSongCat);
    Form->addRow(u"Czas:"_s, edtTime);
    Form->addRow(QString(), chbExact);
    Form->addRow(QString(), chbRest);
    Form->addRow(QString(), chbHPrior);
    Form->addRow(u"Rozkład czasowy:"_s, cmbSep);
    auto *Layout = new QHBoxLayout;
    Layout->addLayout(Form, 1);
    Layout->addWidget(Pages, 1);
    auto *Main = new QVBoxLayout(this);
    Main->addLayout(Layout);
    Main->addWidget(Buttons);
}

// The combo and check boxes are connected through activated and clicked, which Qt emits for the
// user's actions but not for setCurrentIndex or setChecked. SetKind and PrepareEdit can therefore
// fill the fields without clearing songs or overwriting the remembered choices.
void TNewClockObjDlg::ConnectFields()
{
    connect(cmbType, &QComboBox::activated, this,
            [this](int Index) { SetKind(KindOfTypeIndex[std::clamp(Index, 0, 2)]); });
    // Unlike textEdited, textChanged also answers setText, so loading an item's name in
    // PrepareEdit enables OK as well.
    connect(edtName, &QLineEdit::textChanged, this, [this] {
        btnOK->setEnabled(!edtName->text().isEmpty());
        UpdateNameLook();
    });
    connect(cmbSongCat, &QComboBox::activated, this, &TNewClockObjDlg::SongCategoryChosen);
    // Remembered for Category alone, since SetKind checks this box for the other kinds. A user who
    // clears it, looks at the fixed list and comes back finds it cleared again.
    connect(chbRest, &QCheckBox::clicked, this, [this](bool On) {
        if (FKind == TClockObjType::Category)
            FRemRest = On;
    });
    // The fixed list is left out because SetKind checks the box there; Category and Blank share
    // the remembered choice.
    connect(chbHPrior, &QCheckBox::clicked, this, [this](bool On) {
        if (FKind != TClockObjType::DetailPlayList)
            FRemHPrior = On;
    });
    connect(btnTest, &QPushButton::clicked, this, &TNewClockObjDlg::TestConditions);
}

QWidget *TNewClockObjDlg::CreateSongsPage()
{
    auto *Box = new QGroupBox(u" Utwory "_s, this);
    lvSongs = new QTreeWidget(Box);
    lvSongs->setObjectName(u"lvSongs"_s);
    lvSongs->setHeaderLabels({u"Wykonawca"_s, u"Tytuł"_s});
    lvSongs->setRootIsDecorated(false);
    // Several rows can be deleted in one go, while MoveSong insists on exactly one.
    lvSongs->setSelectionMode(QAbstractItemView::ExtendedSelection);
    btnAddSong = new QPushButton(u"Dodaj utwór"_s, Box);
    btnAddSong->setObjectName(u"btnAddSong"_s);
    btnDeleteSong = new QPushButton(u"Usuń utwór"_s, Box);
    btnDeleteSong->setObjectName(u"btnDeleteSong"_s);
    btnSongUp = new QPushButton(u"Przesuń w górę"_s, Box);
    btnSongUp->setObjectName(u"btnSongUp"_s);
    btnSongDown = new QPushButton(u"Przesuń w dół"_s, Box);
    btnSongDown->setObjectName(u"btnSongDown"_s);
    chbRepList = new QCheckBox(u"Zachowaj pełne cykle"_s, Box);
    chbRepList->setObjectName(u"chbRepList"_s);
    lblCount = new QLabel(Box);
    lblCount->setObjectName(u"lblCount"_s);
    lblMean = new QLabel(Box);
    lblMean->setObjectName(u"lblMean"_s);
    connect(btnAddSong, &QPushButton::clicked, this, &TNewClockObjDlg::AddSong);
    // The top-level index of the item is its index in FSongs, which EditSongRow expects.
    connect(lvSongs, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem *Item) { EditSongRow(lvSongs->indexOfTopLevelItem(Item)); });
    connect(btnDeleteSong, &QPushButton::clicked, this, &TNewClockObjDlg::DeleteSongs);
    connect(btnSongUp, &QPushButton::clicked, this, [this] { MoveSong(-1); });
    connect(btnSongDown, &QPushButton::clicked, this, [this] { MoveSong(1); });
    auto *Buttons = new QHBoxLayout;
    for (QPushButton *B : {btnAddSong, btnDeleteSong, btnSongUp, btnSongDown})
        Buttons->addWidget(B);
    auto *Totals = new QHBoxLayout;
    Totals->addWidget(new QLabel(u"Ilość:"_s, Box));
    Totals->addWidget(lblCount);
    Totals->addSpacing(16);
    Totals->addWidget(new QLabel(u"Średni czas:"_s, Box));
    Totals->addWidget(lblMean);
    Totals->addStretch(1);
    auto *Layout = new QVBoxLayout(Box);
    Layout->addWidget(lvSongs, 1);
    Layout->addLayout(Buttons);
    Layout->addLayout(Totals);
    Layout->addWidget(chbRepList);
    return Box;
}

// ---- opening ----------------------------------------------------------------------------

void TNewClockObjDlg::PrepareNew()
{
    setWindowTitle(u"Nowa kategoria"_s);
    // A null FItem marks the new mode: accept then checks whatever name was entered, and
    // UpdateNameLook leaves it in normal type.
    FItem = nullptr;
    cmbType->setVisible(true);
    edtType->setVisible(false);
    cmbType->setCurrentIndex(0);
    const int PlayTime = ArOptions ? ArOptions->DefaultPlayTimeSeconds() : DefaultClockPlayTime;
    edtTime->setText(SecondsToHMS(PlayTime));
    cmbSep->setCurrentIndex(2);
    // Both must be set before SetKind, which copies them into the boxes.
    FRemRest = false;
    FRemHPrior = false;
    chbRepList->setChecked(true);
    // FSettingUp is false here, so SetKind also fills the song categories and selects the kind's
    // default.
    SetKind(TClockObjType::Category);
    UpdateNameLook();
}

// Copies the item's values into the fields and leaves the item as it is; the changes reach it in
// ApplyTo. FItem keeps the address for the name comparisons, so the item must outlive the dialog.
void TNewClockObjDlg::PrepareEdit(TBaseClockObject &Item, bool LockName)
{
    setWindowTitle(u"Kategoria"_s);
    FItem = &Item;
    // Keeps SetKind from selecting the default song category; the item's own is filled in after
    // it.
    FSettingUp = true;
    const TClockObjType Kind = Item.ObjType();
    cmbType->setVisible(false);
    edtType->setVisible(true);
    edtType->setText(TypeText(Kind));
    edtName->setText(Item.Name());
    edtTime->setText(SecondsToHMS(Item.GetPlayTime()));
    FRemRest = Item.Rest();
    FRemHPrior = Item.HPrior();
    if (auto *List = dynamic_cast<const TDetailPlayList *>(&Item)) {
        // Must be known before SetKind, whose UpdateSeparation call reads it.
        FRndList = List->RndList();
        chbRepList->setChecked(List->RepList());
        FSongs.clear();
        // An id without a library row gets no row here, so FSongs can be shorter than the item's
        // list.
        for (int Id : List->Songs())
            if (const auto Row = LibrarySongRow(Id))
                FSongs.push_back(*Row);
    }
    // SetKind puts the kind's standard values into the boxes, so it has to run before the item's
    // own values are set below; the other way round it would overwrite them.
    SetKind(Kind);
    FillSongCategories(Kind, Item.SCat());
    chbExact->setChecked(Item.ExTime());
    chbRest->setChecked(Item.Rest());
    chbHPrior->setChecked(Item.HPrior());
    cmbSep->setCurrentIndex(std::clamp(Item.SepEnb(), 0, 2));
    // Runs after the index is set, because a list without random order is put back to index 1
    // whatever the item holds.
    UpdateSeparation();
    frmCharacter->LoadFrom(Item.Properties());
    // The decoded entries become one line each, and InfoLines splits them again for ApplyTo. The
    // service category is passed as a flag in both directions, so encoding and decoding follow the
    // same form.
    if (auto *Blank = dynamic_cast<const TBlankCategory *>(&Item))
        memInfo->setPlainText(
            DecodeBlankInfo(Blank->Info(), Item.SCat() == TArSongCategories::ServiceCategoryId).join(u'\n'));
    FillSongRows();
    // A predefined item keeps its name, song category and information; LockName by itself locks
    // just the name.
    const bool Predefined = Item.Pred();
    edtName->setReadOnly(Predefined || LockName);
    cmbSongCat->setEnabled(!Predefined);
    memInfo->setReadOnly(Predefined);
    FSettingUp = false;
    UpdateNameLook();
}

// Switches the page and the description, then sets which boxes are free or forced. The exact box
// is off and free for Category, off and locked for the fixed list, and on and locked for the rest.
void TNewClockObjDlg::SetKind(TClockObjType Kind)
{
    FKind = Kind;
    Pages->setCurrentIndex(PageOfKind(Kind));
    memDescr->setPlainText(ClockObjTypeDescription(Kind));
    btnTest->setVisible(Kind == TClockObjType::Category);
    switch (Kind) {
    case TClockObjType::Category:
        chbExact->setChecked(false);
        chbExact->setEnabled(true);
        chbRest->setChecked(FRemRest);
        chbRest->setEnabled(true);
        chbHPrior->setChecked(FRemHPrior);
        chbHPrior->setEnabled(true);
        cmbSep->setEnabled(true);
        break;
    case TClockObjType::DetailPlayList:
        chbExact->setChecked(false);
        chbExact->setEnabled(false);
        // Setting the boxes here emits no clicked signal, so the remembered choices survive and
        // come back with Category.
        chbRest->setChecked(true);
        chbRest->setEnabled(true);
        chbHPrior->setChecked(true);
        chbHPrior->setEnabled(true);
        UpdateSeparation();
        break;
    default:
        chbExact->setChecked(true);
        chbExact->setEnabled(false);
        chbRest->setChecked(true);
        chbRest->setEnabled(false);
        chbHPrior->setChecked(FRemHPrior);
        chbHPrior->setEnabled(true);
        cmbSep->setEnabled(false);
        break;
    }
    // While an item is being loaded PrepareEdit fills the categories itself; -1 asks for the
    // default.
    if (!FSettingUp)
        FillSongCategories(Kind, -1);
}

// Acts on fixed lists only. FRndList comes from the edited list and has no field in the dialog, so
// a newly made list has index 1 with the box locked.
void TNewClockObjDlg::UpdateSeparation()
{
    if (FKind != TClockObjType::DetailPlayList)
        return;
    // A list played in its own order has no use for the separation schedule.
    if (!FRndList)
        cmbSep->setCurrentIndex(1);
    cmbSep->setEnabled(FRndList);
}

// Lists the categories that belong to the kind, with the id as item data. A negative Selected is
// replaced by defItem. An id that is not in the list makes findData return -1, which leaves
// nothing selected.
void TNewClockObjDlg::FillSongCategories(TClockObjType Kind, int Selected)
{
    cmbSongCat->clear();
    const TCategoryAttribution *A = ArOptions ? ArOptions->Categories().Attribution(ClockObjTypeNumber(Kind)) : nullptr;
    if (A) {
        for (int Id : A->Items)
            cmbSongCat->addItem(SongCategoryName(Id), Id);
        if (Selected < 0)
            Selected = A->defItem;
    }
    cmbSongCat->setCurrentIndex(cmbSongCat->findData(Selected));
    // Records the starting point, so that SongCategoryChosen can tell a real change from choosing
    // the same entry again.
    FSongCategory = ChosenSongCategory();
}

// Returns the id stored with the entry, or -1 for no selection, which ApplyTo and AddSong take as
// no category.
int TNewClockObjDlg::ChosenSongCategory() const
{
    return cmbSongCat->currentIndex() >= 0 ? cmbSongCat->currentData().toInt() : -1;
}

// Choosing the current entry again also emits activated; the early return then keeps the songs.
void TNewClockObjDlg::SongCategoryChosen()
{
    const int Chosen = ChosenSongCategory();
    if (Chosen == FSongCategory)
        return;
    FSongCategory = Chosen;
    // The songs were picked from the old category.
    if (!FSongs.empty()) {
        FSongs.clear();
        FillSongRows();
    }
    // The starting text goes into an empty field alone, so information already typed stays.
    if (Chosen == TArSongCategories::ServiceCategoryId && memInfo->toPlainText().isEmpty())
        memInfo->setPlainText(u"#SERWIS 0 $H:$M"_s);
}

// Bold shows that the name differs from the edited item's; typing the old name back makes it
// normal again.
void TNewClockObjDlg::UpdateNameLook()
{
    QFont Font = edtName->font();
    Font.setBold(FItem && edtName->text() != FItem->Name());
    edtName->setFont(Font);
}

// ---- fixed list -------------------------------------------------------------------------

void TNewClockObjDlg::AddSongRow(const TFixedListRow &Row)
{
    FSongs.push_back(Row);
    FillSongRows();
}

// When the editor reports a change, the row is read from the library again. If the library no
// longer has the song, the old row stays.
void TNewClockObjDlg::EditSongRow(int Index)
{
    if (Index < 0 || Index >= int(FSongs.size()) || !SongEditor())
        return;
    if (!SongEditor()(this, FSongs[size_t(Index)].SongId))
        return;
    if (const std::optional<TFixedListRow> Row = LibrarySongRow(FSongs[size_t(Index)].SongId))
        FSongs[size_t(Index)] = *Row;
    FillSongRows();
    // Rebuilding the tree dropped the current item, so it is set again.
    lvSongs->setCurrentItem(lvSongs->topLevelItem(Index));
}

void TNewClockObjDlg::FillSongRows()
{
    lvSongs->clear();
    for (const TFixedListRow &Row : FSongs)
        lvSongs->addTopLevelItem(new QTreeWidgetItem({Row.Artist, Row.Title}));
    lblCount->setText(QString::number(FSongs.size()));
    lblMean->setText(MeanPlayTimeText(FSongs));
}

void TNewClockObjDlg::AddSong()
{
    // Only songs of the chosen song category may go on the list.
    TCategory Filter;
    if (const int Cat = ChosenSongCategory(); Cat >= 0)
        Filter.SetSCat(Cat);
    // No id means that nothing was picked. A song already on the list can be added once more, as
    // duplicates are not looked for.
    const auto Id = SongPicker()->PickSong(this, &Filter);
    if (!Id)
        return;
    if (const auto Row = LibrarySongRow(*Id))
        AddSongRow(*Row);
}

// The unselected rows are gathered first, because the selection lives in the tree items that
// FillSongRows destroys.
void TNewClockObjDlg::DeleteSongs()
{
    std::vector<TFixedListRow> Kept;
    for (int I = 0; I < int(FSongs.size()); ++I)
        if (!lvSongs->topLevelItem(I)->isSelected())
            Kept.push_back(FSongs[I]);
    FSongs = std::move(Kept);
    FillSongRows();
}

// By is -1 for up and 1 for down. Row 2 moved up swaps FSongs[2] with FSongs[1]; row 0 moved up
// gives -1 and nothing happens.
void TNewClockObjDlg::MoveSong(int By)
{
    const QList<QTreeWidgetItem *> Selected = lvSongs->selectedItems();
    if (Selected.size() != 1)
        return;
    const int From = lvSongs->indexOfTopLevelItem(Selected.first());
    const int To = From + By;
    if (To < 0 || To >= int(FSongs.size()))
        return;
    std::swap(FSongs[From], FSongs[To]);
    FillSongRows();
    // Selecting the song in its new place lets repeated clicks carry the same one further.
    lvSongs->topLevelItem(To)->setSelected(true);
    lvSongs->setCurrentItem(lvSongs->topLevelItem(To));
}

void TNewClockObjDlg::TestConditions()
{
    if (!ConditionViewer())
        return;
    // The conditions are read from the frame as they stand, so they can be tried before the item
    // is changed.
    TObjProperties Conditions;
    frmCharacter->SaveTo(Conditions);
    ConditionViewer()(this, Conditions, ChosenSongCategory());
}

// An empty field still yields one empty line, since split keeps empty parts.
QStringList TNewClockObjDlg::InfoLines() const
{
    return memInfo->toPlainText().split(u'\n');
}

// ---- confirming -------------------------------------------------------------------------

void TNewClockObjDlg::accept()
{
    const QString Name = edtName->text();
    if (Name.isEmpty())
        return;
    // An unchanged name is not checked, because the edited item itself already holds it. An empty
    // FNameCheck means that names are not checked.
    const bool NameChanged = !FItem || Name != FItem->Name();
    if (NameChanged && FNameCheck && !FNameCheck(Name)) {
        ClockPrompts().Warning(this, u"Kategoria o nazwie \"%1\" już istnieje."_s.arg(Name));
        return;
    }
    QDialog::accept();
}

// Writes the fields through the item's setters and leaves the dialog untouched. Build uses it on a
// fresh item and ShowForEdit on the existing one.
void TNewClockObjDlg::ApplyTo(TBaseClockObject &Item) const
{
    Item.SetName(edtName->text());
    Item.SetRest(chbRest->isChecked());
    Item.SetHPrior(chbHPrior->isChecked());
    // With no category selected the item keeps its own. This must precede the Blank branch below,
    // which reads SCat to choose the encoding.
    if (const int Cat = ChosenSongCategory(); Cat >= 0)
        Item.SetSCat(Cat);
    Item.SetExTime(chbExact->isChecked());
    // displayText shows unfilled positions as spaces, which count as zeros: a field left at 01:05
    // with blank seconds is read as 01:05:00.
    QString Time = edtTime->displayText();
    Item.SetPlayTime(HMSToSeconds(Time.replace(u' ', u'0')));
    Item.SetSepEnb(cmbSep->currentIndex());
    if (FKind == TClockObjType::Category) {
        TObjProperties Conditions;
        frmCharacter->SaveTo(Conditions);
        // Compared first, so that unchanged conditions do not cause a change notice to the owner.
        if (!(Conditions == Item.Properties())) {
            Item.Properties() = Conditions;
            // Condition lists have no setter of their own; the owner still has to hear of it.
            if (Item.Owner())
                Item.Owner()->ItemChanged(&Item);
        }
    } else if (auto *List = dynamic_cast<TDetailPlayList *>(&Item)) {
        QList<int> Ids;
        for (const TFixedListRow &Row : FSongs)
            Ids << Row.SongId;
        List->SetSongs(Ids);
        List->SetRepList(chbRepList->isChecked());
        List->SetRndList(FRndList);
    } else if (auto *Blank = dynamic_cast<TBlankCategory *>(&Item)) {
        Blank->SetInfo(EncodeBlankInfo(InfoLines(), Item.SCat() == TArSongCategories::ServiceCategoryId));
    }
}

// The result belongs to the caller; it is null if NewClockObject makes nothing for the kind.
std::unique_ptr<TBaseClockObject> TNewClockObjDlg::Build() const
{
    auto Item = NewClockObject(FKind);
    if (Item)
        ApplyTo(*Item);
    return Item;
}

std::unique_ptr<TBaseClockObject> TNewClockObjDlg::ShowForNew(QWidget *Parent, TNameCheck NameCheck)
{
    TNewClockObjDlg Dialog(Parent);
    Dialog.SetNameCheck(std::move(NameCheck));
    Dialog.PrepareNew();
    if (Dialog.exec() != QDialog::Accepted)
        return nullptr;
    return Dialog.Build();
}

// The item is written after the dialog was accepted, so cancelling leaves it unchanged.
bool TNewClockObjDlg::ShowForEdit(QWidget *Parent, TBaseClockObject &Item, TNameCheck NameCheck, bool LockName)
{
    TNewClockObjDlg Dialog(Parent);
    Dialog.SetNameCheck(std::move(NameCheck));
    Dialog.PrepareEdit(Item, LockName);
    if (Dialog.exec() != QDialog::Accepted)
        return false;
    Dialog.ApplyTo(Item);
    return true;
}
