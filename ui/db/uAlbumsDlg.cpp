#include "ui/db/uAlbumsDlg.h"

#include "db/uDBSongsModule.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
QString EntryText(const TAlbumsDlg::TEntry &E)
{
    return E.Year == -1 ? E.Title : u"%1  (%2)"_s.arg(E.Title).arg(E.Year);
}
} // namespace

TAlbumsDlg::TAlbumsDlg(int ArtistId, QWidget *Parent) : QDialog(Parent), FArtistId(ArtistId)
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
            edtTitle->setText(FEntries.at(Index).Title);
            if (FEntries.at(Index).Year != -1)
                spnYear->setValue(FEntries.at(Index).Year);
        }
        UpdateButtons();
    });
    if (SongsModule) {
        QList<TDBAlbum> Albums;
        SongsModule->AlbumsOfArtist(ArtistId, Albums);
        for (const TDBAlbum &A : std::as_const(Albums))
            FEntries.append({A.Id, A.Title, A.Year, false});
    }
    Rebuild(-1);
    resize(400, 420);
}

int TAlbumsDlg::CurrentEntry() const
{
    const QListWidgetItem *Item = lstAlbums->currentItem();
    return Item && Item->isSelected() ? Item->data(Qt::UserRole).toInt() : -1;
}

void TAlbumsDlg::Rebuild(int SelectIndex)
{
    // By year, then title; each row remembers its entry.
    QList<int> Order;
    for (int I = 0; I < FEntries.size(); ++I)
        Order << I;
    std::sort(Order.begin(), Order.end(), [this](int A, int B) {
        const TEntry &X = FEntries.at(A);
        const TEntry &Y = FEntries.at(B);
        return X.Year != Y.Year ? X.Year < Y.Year : X.Title.localeAwareCompare(Y.Title) < 0;
    });
    QSignalBlocker Block(lstAlbums);
    lstAlbums->clear();
    for (int I : std::as_const(Order)) {
        auto *Item = new QListWidgetItem(EntryText(FEntries.at(I)), lstAlbums);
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
    for (int I = 0; I < FEntries.size(); ++I)
        if (FEntries.at(I).Id == Id && Id != -1)
            Rebuild(I);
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
    const QString Title = edtTitle->text().trimmed();
    const int Year = spnYear->value();
    for (int I = 0; I < FEntries.size(); ++I)
        if (FEntries.at(I).Year == Year && FEntries.at(I).Title == Title) {
            Rebuild(I);
            return;
        }
    FEntries.append({-1, Title, Year, true});
    Rebuild(int(FEntries.size()) - 1);
}

void TAlbumsDlg::Replace()
{
    const int Index = CurrentEntry();
    if (Index < 0)
        return;
    FEntries[Index].Title = edtTitle->text().trimmed();
    FEntries[Index].Year = spnYear->value();
    FEntries[Index].Changed = true;
    Rebuild(Index);
}

void TAlbumsDlg::Delete()
{
    const int Index = CurrentEntry();
    if (Index < 0)
        return;
    if (FEntries.at(Index).Id != -1)
        FDeleted << FEntries.at(Index).Id;
    FEntries.removeAt(Index);
    Rebuild(-1);
    if (lstAlbums->count() > 0) {
        lstAlbums->setCurrentRow(0);
        lstAlbums->item(0)->setSelected(true);
    }
}

void TAlbumsDlg::accept()
{
    if (edtTitle->text().trimmed().isEmpty() || !SongsModule)
        return;
    const int Chosen = CurrentEntry();
    for (TEntry &E : FEntries) {
        if (!E.Changed)
            continue;
        if (E.Id == -1)
            E.Id = SongsModule->AddAlbum(E.Title, FArtistId, E.Year);
        else
            SongsModule->UpdateAlbum(E.Id, E.Title, E.Year);
        E.Changed = false;
    }
    if (Chosen >= 0) {
        FChosenId = FEntries.at(Chosen).Id;
        FChosenTitle = FChosenId == -1 ? QString() : FEntries.at(Chosen).Title;
    }
    for (int Id : std::as_const(FDeleted))
        SongsModule->DeleteAlbum(Id);
    QDialog::accept();
}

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
