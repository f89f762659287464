/*
 * Edits the albums of one artist in memory and writes them to SongsModule when the dialog is
 * accepted. FEditor holds the entries, and the list widget is a view of them: its rows follow
 * FEditor.Order(), and each carries its entry's index, which CurrentEntry reads back. Add, Replace
 * and Delete change FEditor and then call Rebuild, which renews the rows and the buttons.
 * PickAlbum runs the dialog and takes the id and title that accept has noted.
 */
#include "ui/db/uAlbumsDlg.h"

#include "db/uDBSongsModule.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TAlbumsDlg::TAlbumsDlg(int ArtistId, QWidget *Parent) : QDialog(Parent)
{
    setObjectName(u"TAlbumsDlg"_s);
    setWindowTitle(u"Albumy"_s);
    auto *Layout = new QVBoxLayout(this);
    Layout->addWidget(new QLabel(u"Albumy:"_s, this));
    lstAlbums = new QListWidget(this);
    lstAlbums->setObjectName(u"lstAlbums"_s);
    Layout->addWidget(lstAlbums, 1);
    auto *Form = new QFormLayout;
    edtTitle = new QLineEdit(this);
    edtTitle->setObjectName(u"edtTitle"_s);
    edtTitle->setMaxLength(50);
    spnYear = new QSpinBox(this);
    spnYear->setObjectName(u"spnYear"_s);
    spnYear->setRange(1900, 2200);
    spnYear->setValue(2018);
    Form->addRow(u"Tytuł albumu:"_s, edtTitle);
    Form->addRow(u"Rok wydania:"_s, spnYear);
    Layout->addLayout(Form);
    auto *Buttons = new QHBoxLayout;
    const auto Button = [this, Buttons](const QString &Text, const QString &Name) {
        auto *B = new QPushButton(Text, this);
        B->setObjectName(Name);
        Buttons->addWidget(B);
        return B;
    };
    btnAdd = Button(u"Dodaj"_s, u"btnAdd"_s);
    btnReplace = Button(u"Zamień"_s, u"btnReplace"_s);
    btnDelete = Button(u"Usuń"_s, u"btnDelete"_s);
    Buttons->addStretch();
    btnOK = Button(u"OK"_s, u"btnOK"_s);
    btnCancel = Button(u"Anuluj"_s, u"btnCancel"_s);
    Layout->addLayout(Buttons);
    connect(btnAdd, &QPushButton::clicked, this, &TAlbumsDlg::Add);
    connect(btnReplace, &QPushButton::clicked, this, &TAlbumsDlg::Replace);
    connect(btnDelete, &QPushButton::clicked, this, &TAlbumsDlg::Delete);
    connect(btnOK, &QPushButton::clicked, this, &TAlbumsDlg::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(edtTitle, &QLineEdit::textChanged, this, &TAlbumsDlg::UpdateButtons);
    connect(lstAlbums, &QListWidget::currentRowChanged, this, [this] {
        const int Index = CurrentEntry();
        if (Index >= 0) {
            edtTitle->setText(FEditor.Entries().at(Index).Title);
            // A Year of -1 leaves the spin box as it was; setValue(-1) would be clamped to 1900
            // and look like a real year.
            if (FEditor.Entries().at(Index).Year != -1)
                spnYear->setValue(FEditor.Entries().at(Index).Year);
        }
        UpdateButtons();
    });
    if (SongsModule)
        FEditor.Load(*SongsModule, ArtistId);
    Rebuild(-1);
    resize(400, 420);
}

// Gives an index into FEditor.Entries(), not a row number, or -1 when no current item is selected.
// If Order() yields 2, 0, 1, the top row returns 2.
int TAlbumsDlg::CurrentEntry() const
{
    const QListWidgetItem *Item = lstAlbums->currentItem();
    return Item && Item->isSelected() ? Item->data(Qt::UserRole).toInt() : -1;
}

void TAlbumsDlg::Rebuild(int SelectIndex)
{
    // Signals are held back while the rows are replaced, so currentRowChanged doesn't overwrite
    // the title and year being edited. The buttons are therefore refreshed by the explicit call at
    // the end.
    QSignalBlocker Block(lstAlbums);
    lstAlbums->clear();
    for (int I : FEditor.Order()) {
        auto *Item = new QListWidgetItem(TAlbumsEditor::Text(FEditor.Entries().at(I)), lstAlbums);
        Item->setData(Qt::UserRole, I);
        if (I == SelectIndex) {
            lstAlbums->setCurrentItem(Item);
            Item->setSelected(true);
        }
    }
    UpdateButtons();
}

void TAlbumsDlg::SelectAlbum(int Id)
{
    if (const int Index = FEditor.IndexOfId(Id); Index >= 0)
        Rebuild(Index);
}

void TAlbumsDlg::UpdateButtons()
{
    const bool HasTitle = !edtTitle->text().trimmed().isEmpty();
    btnAdd->setEnabled(HasTitle);
    btnOK->setEnabled(HasTitle);
    btnReplace->setEnabled(CurrentEntry() >= 0);
    btnDelete->setEnabled(CurrentEntry() >= 0);
}

void TAlbumsDlg::Add()
{
    Rebuild(FEditor.Add(edtTitle->text().trimmed(), spnYear->value()));
}

void TAlbumsDlg::Replace()
{
    const int Index = CurrentEntry();
    if (Index < 0)
        return;
    FEditor.Replace(Index, edtTitle->text().trimmed(), spnYear->value());
    Rebuild(Index);
}

void TAlbumsDlg::Delete()
{
    const int Index = CurrentEntry();
    if (Index < 0)
        return;
    FEditor.Remove(Index);
    Rebuild(-1);
    if (lstAlbums->count() > 0) {
        // Rebuild's signal blocker is gone by now, so selecting the first row fills the title and
        // year from that album.
        lstAlbums->setCurrentRow(0);
        lstAlbums->item(0)->setSelected(true);
    }
}

void TAlbumsDlg::accept()
{
    if (edtTitle->text().trimmed().isEmpty() || !SongsModule)
        return;
    // The index is noted before Store and the entry looked up after it, so the id returned is the
    // one the entry has once stored. An entry whose Id is still -1 then gives an empty title.
    const int Chosen = CurrentEntry();
    FEditor.Store(*SongsModule);
    if (Chosen >= 0) {
        FChosenId = FEditor.Entries().at(Chosen).Id;
        FChosenTitle = FChosenId == -1 ? QString() : FEditor.Entries().at(Chosen).Title;
    }
    QDialog::accept();
}

// Id goes in as the album to preselect and comes out as the choice; both references keep their
// values on cancel.
bool PickAlbum(QWidget *Parent, int ArtistId, int &Id, QString &Title)
{
    TAlbumsDlg Dialog(ArtistId, Parent);
    Dialog.SelectAlbum(Id);
    if (Dialog.exec() != QDialog::Accepted)
        return false;
    Id = Dialog.ChosenId();
    Title = Dialog.ChosenTitle();
    return true;
}
