/*
 * Edits named sets of clocks in two nested modal dialogs. The outer one loads the sets from a
 * file, lists them and opens the inner one on a chosen or newly made set. The inner one works on
 * its own copy of the clock paths and writes name and paths into the set only when confirmed. The
 * outer one saves the file only when it is itself confirmed and the contents differ, so cancelling
 * it also drops sets already confirmed in the inner dialog.
 */
#include "ui/clocks/uTimerPackagesForm.h"

#include "ui/core/uDialogParts.h"
#include "clocks/uTimerList.h"
#include "core/uArUtils.h"
#include "core/uMsgLog.h"
#include "ui/clocks/uClockChoiceList.h"
#include "ui/clocks/uClockPrompts.h"
#include "ui/clocks/uTimerForm.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// ---- TTimerPackageDlg -------------------------------------------------------------------

TTimerPackageDlg::TTimerPackageDlg(QWidget *Parent, TTimerPackage &Package) : QDialog(Parent), FPackage(Package)
{
    setObjectName(u"TTimerPackageDlg"_s);
    setWindowTitle(u"Zestaw zegarów"_s);
    edtName = new QLineEdit(Package.Name, this);
    edtName->setObjectName(u"edtName"_s);
    lbClocks = new QListWidget(this);
    lbClocks->setObjectName(u"lbClocks"_s);
    btnAdd = new QPushButton(u"Dodaj zegar"_s, this);
    btnAdd->setObjectName(u"btnAdd"_s);
    btnDelete = new QPushButton(u"Usuń"_s, this);
    btnDelete->setObjectName(u"btnDelete"_s);
    btnView = new QPushButton(u"Zobacz/Edytuj"_s, this);
    btnView->setObjectName(u"btnView"_s);
    connect(btnAdd, &QPushButton::clicked, this, [this] {
        // Tests whether a choice was made, not whether the path is empty: an empty path is a valid
        // entry, listed as "Brak zegara".
        if (const auto Key = TClockChoiceDlg::Choose(this, TTimerChoiceFlag::NoClock | TTimerChoiceFlag::FromFile))
            AddClock(*Key);
    });
    connect(btnDelete, &QPushButton::clicked, this, [this] { DeleteEntry(lbClocks->currentRow()); });
    connect(btnView, &QPushButton::clicked, this, [this] { ViewEntry(lbClocks->currentRow()); });
    connect(lbClocks, &QListWidget::currentRowChanged, this, &TTimerPackageDlg::UpdateButtons);
    for (int I = 0; I < Package.ClockCount(); ++I)
        FPaths << Package.ClockAt(I).Path;
    auto *Buttons = new QHBoxLayout;
    Buttons->addWidget(btnAdd);
    Buttons->addWidget(btnDelete);
    Buttons->addWidget(btnView);
    Buttons->addStretch(1);
    auto *Layout = new QVBoxLayout(this);
    Layout->addWidget(new QLabel(u"Nazwa:"_s, this));
    Layout->addWidget(edtName);
    Layout->addWidget(lbClocks, 1);
    Layout->addLayout(Buttons);
    Layout->addWidget(MakeOkCancel(this));
    resize(420, 420);
    FillList();
}

// Refreshes a new TTimerList for each non-empty path instead of keeping names, so captions can
// follow a rename. A path the list has no name for takes the name of a TTimerFile made from it.
QString TTimerPackageDlg::EntryCaption(const QString &Path) const
{
    if (Path.isEmpty())
        return u"Brak zegara"_s;
    TTimerList Timers;
    Timers.Refresh();
    const QString Name = Timers.NameOf(Path);
    return Name.isEmpty() ? TTimerFile::Create(Path).Name : Name;
}

void TTimerPackageDlg::FillList()
{
    const int Row = lbClocks->currentRow();
    lbClocks->clear();
    for (const QString &Path : FPaths) {
        auto *Item = new QListWidgetItem(EntryCaption(Path), lbClocks);
        if (Path.isEmpty())
            Item->setForeground(QColor(0, 128, 0));
    }
    // clear() dropped the selection, so the old row is set again, held to the new last row: with
    // row 2 of three deleted, min(2, 1) selects row 1. An empty list gives -1, no selection.
    lbClocks->setCurrentRow(std::min(Row, int(FPaths.size()) - 1));
    // Called directly as well, since setting row -1 on a list without a current row emits no row
    // change.
    UpdateButtons();
}

void TTimerPackageDlg::UpdateButtons()
{
    const int Row = lbClocks->currentRow();
    btnDelete->setEnabled(Row >= 0);
    // The row test has to come first, because at() needs a valid index. An entry without a clock
    // can be deleted but has nothing to open.
    btnView->setEnabled(Row >= 0 && !FPaths.at(Row).isEmpty());
}

// The same path may be added more than once. The new entry is selected after FillList, which would
// otherwise restore the former row.
void TTimerPackageDlg::AddClock(const QString &Path)
{
    FPaths << Path;
    FillList();
    lbClocks->setCurrentRow(int(FPaths.size()) - 1);
}

void TTimerPackageDlg::DeleteEntry(int Index)
{
    if (Index < 0 || Index >= FPaths.size())
        return;
    if (!ClockPrompts().Ask(this, u"Czy usunąć \"%1\"?"_s.arg(lbClocks->item(Index)->text())))
        return;
    // Removes by position, so another entry with the same path stays.
    FPaths.removeAt(Index);
    FillList();
}

void TTimerPackageDlg::ViewEntry(int Index)
{
    if (Index < 0 || Index >= FPaths.size() || FPaths.at(Index).isEmpty())
        return;
    TTimerForm Editor(this);
    Editor.LoadClock(FPaths.at(Index));
    Editor.ExecModal();
    // Refilled however the editor was closed, so that a name changed there reaches the captions.
    FillList();
}

// Returning without QDialog::accept keeps the dialog open with its input intact. A blank name is
// refused, but an accepted one is stored as typed, outer spaces included. Entries without a clock
// count as entries here. FPackage refers to the caller's set and is written only after both checks
// pass.
void TTimerPackageDlg::accept()
{
    if (edtName->text().trimmed().isEmpty()) {
        ClockPrompts().Warning(this, u"Podaj nazwę."_s);
        return;
    }
    if (FPaths.isEmpty()) {
        ClockPrompts().Warning(this, u"Lista zegarów nie moze być pusta."_s);
        return;
    }
    FPackage.Name = edtName->text();
    FPackage.SetClocks(FPaths);
    QDialog::accept();
}

// ---- TTimerPackagesForm -----------------------------------------------------------------

TTimerPackagesForm::TTimerPackagesForm(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(u"TTimerPackagesForm"_s);
    setWindowTitle(u"Zestawy zegarów"_s);
    lbPackages = new QListWidget(this);
    lbPackages->setObjectName(u"lbPackages"_s);
    btnEdit = new QPushButton(u"Edycja"_s, this);
    btnEdit->setObjectName(u"btnEdit"_s);
    btnDelete = new QPushButton(u"Usuń"_s, this);
    btnDelete->setObjectName(u"btnDelete"_s);
    connect(lbPackages, &QListWidget::itemActivated, this,
            [this](QListWidgetItem *Item) { OpenRow(lbPackages->row(Item)); });
    connect(btnEdit, &QPushButton::clicked, this, [this] { OpenRow(lbPackages->currentRow()); });
    connect(btnDelete, &QPushButton::clicked, this, &TTimerPackagesForm::DeletePackage);
    auto *Buttons = new QHBoxLayout;
    Buttons->addWidget(btnEdit);
    Buttons->addWidget(btnDelete);
    Buttons->addStretch(1);
    auto *Layout = new QVBoxLayout(this);
    Layout->addWidget(lbPackages, 1);
    Layout->addLayout(Buttons);
    Layout->addWidget(MakeOkCancel(this));
    resize(420, 420);
    try {
        FPackages.Load(TTimerPackageList::FileName());
    } catch (...) {
        const QString Text = u"Błąd podczas ładowania pliku \"%1\"."_s.arg(TTimerPackageList::FileName());
        LogMessage(u"Zestawy zegarow"_s, llError, Text);
        ClockPrompts().Error(this, Text);
    }
    // The baseline for accept, taken before the user can edit anything.
    FLoadedText = FPackages.Text();
    FillList();
}

void TTimerPackagesForm::FillList(const QString &SelectId)
{
    lbPackages->clear();
    for (int I = 0; I < FPackages.Count(); ++I) {
        const TTimerPackage *P = FPackages.PackageAt(I);
        auto *Item = new QListWidgetItem(P->Caption(), lbPackages);
        Item->setData(Qt::UserRole, P->Id);
        if (P->Id == SelectId)
            lbPackages->setCurrentItem(Item);
    }
    // This row carries no id, so OpenRow finds no package for it and makes a new one.
    auto *New = new QListWidgetItem(u"Utwórz nowy zestaw"_s, lbPackages);
    New->setForeground(QColor(0, 0, 255));
}

TTimerPackage *TTimerPackagesForm::CurrentPackage() const
{
    const QListWidgetItem *Item = lbPackages->currentItem();
    return Item ? FPackages.FindById(Item->data(Qt::UserRole).toString()) : nullptr;
}

void TTimerPackagesForm::OpenRow(int Row)
{
    if (Row < 0 || Row >= lbPackages->count())
        return;
    const QString Id = lbPackages->item(Row)->data(Qt::UserRole).toString();
    TTimerPackage *Package = FPackages.FindById(Id);
    const bool Created = !Package;
    if (Created)
        Package = FPackages.NewPackage();
    // The dialog keeps a reference to the set, so the set must stay in FPackages until exec
    // returns. That is why a new one is created first and removed again on cancel.
    TTimerPackageDlg Dialog(this, *Package);
    if (Dialog.exec() != QDialog::Accepted) {
        // A package that was never confirmed does not stay.
        if (Created)
            FPackages.Delete(QString(Package->Id));
        return;
    }
    // Refills because the caption may have changed, and selects the set by id, as the old items
    // are gone.
    FillList(Package->Id);
}

void TTimerPackagesForm::DeletePackage()
{
    // Null without a current row and on the row for a new set; both end here before Caption() is
    // called.
    const TTimerPackage *Package = CurrentPackage();
    if (!Package || !ClockPrompts().Ask(this, u"Czy usunąć \"%1\"?"_s.arg(Package->Caption())))
        return;
    // Passes a copy of the id, as the original belongs to the package being deleted.
    FPackages.Delete(QString(Package->Id));
    FillList();
}

void TTimerPackagesForm::accept()
{
    // Compares the whole text, so edits that were undone by hand cause no write. When Save fails
    // the window stays open with the edits still in memory, and OK can be pressed again.
    if (FPackages.Text() != FLoadedText) {
        QString Error;
        if (!FPackages.Save(TTimerPackageList::FileName(), &Error)) {
            ClockPrompts().Error(this, Error);
            return;
        }
    }
    QDialog::accept();
}

void ShowTimerPackagesForm(QWidget *Parent)
{
    TTimerPackagesForm Form(Parent);
    Form.exec();
}
