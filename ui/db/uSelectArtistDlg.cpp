/*
 * Lets the user choose several artists from a sorted list narrowed by a filter field. Each row
 * carries its artist's id, which ChosenIds() collects from the selection once the dialog is
 * accepted.
 */
#include "ui/db/uSelectArtistDlg.h"

#include "db/uDBSongsModule.h"
#include "ui/core/uDialogParts.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TSelectArtistDlg::TSelectArtistDlg(const QList<int> &LeaveOut, QWidget *Parent) : QDialog(Parent)
{
    setObjectName(u"TSelectArtistDlg"_s);
    setWindowTitle(u"Wybierz wykonawcę"_s);
    auto *Layout = new QVBoxLayout(this);
    edtFilter = new QLineEdit(this);
    edtFilter->setObjectName(u"edtFilter"_s);
    edtFilter->setPlaceholderText(u"Filtr"_s);
    lstArtists = new QListWidget(this);
    lstArtists->setObjectName(u"lstArtists"_s);
    lstArtists->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lstArtists->setSortingEnabled(true);
    if (SongsModule)
        SongsModule->ForEachArtist([this, &LeaveOut](const TDBArtistData &Artist) {
            if (LeaveOut.contains(Artist.Id))
                return;
            auto *Item = new QListWidgetItem(Artist.Name, lstArtists);
            Item->setData(Qt::UserRole, Artist.Id);
        });
    Layout->addWidget(edtFilter);
    Layout->addWidget(lstArtists);
    Layout->addLayout(OkCancelRow(this, btnOK, btnCancel));
    btnOK->setEnabled(false);
    // Filtering hides rows instead of removing them, so ids and selection survive while the filter
    // changes. An empty filter matches every name and shows all rows again.
    connect(edtFilter, &QLineEdit::textChanged, this, [this](const QString &Text) {
        for (int I = 0; I < lstArtists->count(); ++I)
            lstArtists->item(I)->setHidden(!lstArtists->item(I)->text().contains(Text, Qt::CaseInsensitive));
    });
    connect(lstArtists, &QListWidget::itemSelectionChanged, this,
            [this] { btnOK->setEnabled(!lstArtists->selectedItems().isEmpty()); });
    connect(lstArtists, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    resize(360, 480);
}

// A selected row stays selected when the filter hides it, so hidden rows are left out here. With
// two rows selected and one of them hidden, one id is returned.
QList<int> TSelectArtistDlg::ChosenIds() const
{
    QList<int> Ids;
    for (const QListWidgetItem *Item : lstArtists->selectedItems())
        if (!Item->isHidden())
            Ids << Item->data(Qt::UserRole).toInt();
    return Ids;
}
