/*
 * Moves option names between a sorted list of chosen ones and a sorted combo box of those still on
 * offer. Choose splits the current comma-separated text, runs the dialog modally and joins the
 * list again. The button handlers each take a name out of one widget, put it into the other and
 * then call Changed, which unlocks OK.
 */
#include "ui/clocks/uCharacterForm.h"
#include "ui/core/uDialogParts.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Scans for the first entry not below Name, ignoring case: with "Pop" and "Soul" in the box,
// "rock" goes in at index 1. In an empty box it lands at 0.
void InsertSorted(QComboBox *Box, const QString &Name)
{
    int I = 0;
    while (I < Box->count() && Box->itemText(I).compare(Name, Qt::CaseInsensitive) < 0)
        ++I;
    Box->insertItem(I, Name);
}

} // namespace

TCharacterForm::TCharacterForm(QWidget *Parent, const QStringList &Candidates, const QStringList &Chosen)
    : QDialog(Parent)
{
    setObjectName(u"TCharacterForm"_s);
    setWindowTitle(u"Charakterystyka"_s);
    lbOptions = new QListWidget(this);
    lbOptions->setObjectName(u"lbOptions"_s);
    // The list places added items itself, so Add and Swap need no counterpart of InsertSorted for
    // it.
    lbOptions->setSortingEnabled(true);
    cmbAvailable = new QComboBox(this);
    cmbAvailable->setObjectName(u"cmbAvailable"_s);
    btnAdd = new QPushButton(u"Dodaj"_s, this);
    btnAdd->setObjectName(u"btnAdd"_s);
    btnRemove = new QPushButton(u"Usuń z listy"_s, this);
    btnRemove->setObjectName(u"btnRemove"_s);
    btnSwap = new QPushButton(u"Zamień"_s, this);
    btnSwap->setObjectName(u"btnSwap"_s);
    auto *Buttons = MakeOkCancel(this);
    btnOK = OkButton(Buttons);
    // OK stays locked until the first move; undoing that move by hand does not lock it again.
    btnOK->setEnabled(false);
    connect(btnAdd, &QPushButton::clicked, this, &TCharacterForm::Add);
    connect(btnRemove, &QPushButton::clicked, this, &TCharacterForm::Remove);
    connect(btnSwap, &QPushButton::clicked, this, &TCharacterForm::Swap);

    auto *Grid = new QGridLayout;
    Grid->addWidget(new QLabel(u"Lista opcji"_s, this), 0, 0);
    Grid->addWidget(lbOptions, 1, 0, 4, 1);
    Grid->addWidget(new QLabel(u"Dostępne opcje"_s, this), 0, 1);
    Grid->addWidget(cmbAvailable, 1, 1);
    Grid->addWidget(btnAdd, 2, 1);
    Grid->addWidget(btnRemove, 3, 1);
    Grid->addWidget(btnSwap, 4, 1);
    auto *Layout = new QVBoxLayout(this);
    Layout->addLayout(Grid);
    Layout->addWidget(Buttons);

    // A chosen name that is not among the candidates is listed too, and so stays in the result
    // until it is removed.
    for (const QString &Name : Chosen)
        if (!Name.isEmpty())
            lbOptions->addItem(Name);
    for (const QString &Name : Candidates)
        if (!Chosen.contains(Name, Qt::CaseInsensitive))
            InsertSorted(cmbAvailable, Name);
}

QStringList TCharacterForm::Chosen() const
{
    QStringList Names;
    for (int I = 0; I < lbOptions->count(); ++I)
        Names << lbOptions->item(I)->text();
    return Names;
}

void TCharacterForm::Add()
{
    if (cmbAvailable->currentIndex() < 0)
        return;
    // The text has to be read before removeItem, which makes another entry current.
    lbOptions->addItem(cmbAvailable->currentText());
    cmbAvailable->removeItem(cmbAvailable->currentIndex());
    Changed();
}

void TCharacterForm::Remove()
{
    QListWidgetItem *Item = lbOptions->currentItem();
    if (!Item)
        return;
    InsertSorted(cmbAvailable, Item->text());
    // Deleting the item is what takes it out of the list widget, so its text is copied to the
    // combo box first.
    delete Item;
    Changed();
}

void TCharacterForm::Swap()
{
    QListWidgetItem *Item = lbOptions->currentItem();
    // Both sides must have a current entry; otherwise nothing is moved and OK keeps its state.
    if (!Item || cmbAvailable->currentIndex() < 0)
        return;
    const QString Offered = cmbAvailable->currentText();
    cmbAvailable->removeItem(cmbAvailable->currentIndex());
    InsertSorted(cmbAvailable, Item->text());
    delete Item;
    lbOptions->addItem(Offered);
    Changed();
}

void TCharacterForm::Changed()
{
    btnOK->setEnabled(true);
}

std::optional<QString> TCharacterForm::Choose(QWidget *Parent, const QStringList &Candidates, const QString &Current)
{
    // "Rock,Pop" gives two names, while an empty text must not reach split, which would return one
    // empty name.
    const QStringList Chosen =
        Current.startsWith(u"dowoln"_s) || Current.isEmpty() ? QStringList() : Current.split(u',');
    TCharacterForm Form(Parent, Candidates, Chosen);
    if (Form.exec() != QDialog::Accepted)
        return std::nullopt;
    return Form.Chosen().join(u',');
}
