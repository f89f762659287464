/*
 * Edits one artist's name, aliases and frequency group, or in group mode just the group for
 * several artists. Both constructors build the same widgets through CreateWidgets and then fill or
 * hide them. Nothing is stored here: Record() and FreqGroup() give the result, and storing it is
 * left to the caller. Aliases live in the list widget while the dialog is open, with the artist id
 * in Qt::UserRole and the name as text. A frequency group of -1 stands for none throughout.
 */
#include "ui/db/uArtistDlg.h"

#include "db/uDBSongsModule.h"
#include "rules/uArFreqGroups.h"
#include "ui/core/uDialogParts.h"
#include "ui/db/uLibraryUserIO.h"
#include "ui/db/uSelectArtistDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

TArtistDlg::TArtistDlg(const TArtistRecord &Record, QWidget *Parent) : QDialog(Parent), FRecord(Record)
{
    CreateWidgets();
    // A non-empty name fires textChanged, which enables OK; an empty one changes nothing, and OK
    // stays disabled.
    edtName->setText(Record.Name);
    for (int Alias : Record.Aliases) {
        auto *Item = new QListWidgetItem(SongsModule ? SongsModule->ArtistName(Alias) : QString(), lstAliases);
        Item->setData(Qt::UserRole, Alias);
    }
    SetFreqGroup(Record.FreqGroup);
    lblCount->hide();
}

TArtistDlg::TArtistDlg(int ArtistCount, QWidget *Parent) : QDialog(Parent), FGroupMode(true)
{
    CreateWidgets();
    lblCount->setText(u"Liczba wykonawców: %1"_s.arg(ArtistCount));
    for (QWidget *W : {static_cast<QWidget *>(edtName), static_cast<QWidget *>(lstAliases),
                       static_cast<QWidget *>(btnAddAlias), static_cast<QWidget *>(btnDelAlias)})
        W->hide();
    // The two labels are not members and are found by object name, so these names must match the
    // ones CreateWidgets sets, or findChild returns null and the call crashes.
    findChild<QLabel *>(u"lblName"_s)->hide();
    findChild<QLabel *>(u"lblAliases"_s)->hide();
    // The hidden name is never edited, so no textChanged would enable OK here.
    btnOK->setEnabled(true);
}

void TArtistDlg::CreateWidgets()
{
    setObjectName(u"TArtistDlg"_s);
    setWindowTitle(u"Wykonawca"_s);
    auto *Layout = new QVBoxLayout(this);
    lblCount = new QLabel(this);
    lblCount->setObjectName(u"lblCount"_s);
    Layout->addWidget(lblCount);
    auto *NameLabel = new QLabel(u"Wykonawca:"_s, this);
    NameLabel->setObjectName(u"lblName"_s);
    edtName = new QLineEdit(this);
    edtName->setObjectName(u"edtName"_s);
    edtName->setMaxLength(50);
    NameLabel->setBuddy(edtName);
    Layout->addWidget(NameLabel);
    Layout->addWidget(edtName);
    auto *AliasLabel = new QLabel(u"Aliasy:"_s, this);
    AliasLabel->setObjectName(u"lblAliases"_s);
    Layout->addWidget(AliasLabel);
    auto *AliasRow = new QHBoxLayout;
    lstAliases = new QListWidget(this);
    lstAliases->setObjectName(u"lstAliases"_s);
    AliasRow->addWidget(lstAliases, 1);
    btnAddAlias = NamedButton(this, u"btnAddAlias"_s, u"Dodaj alias"_s);
    btnDelAlias = NamedButton(this, u"btnDelAlias"_s, u"Usuń alias"_s);
    AliasRow->addLayout(SideButtonColumn({btnAddAlias, btnDelAlias}));
    Layout->addLayout(AliasRow);
    auto *GroupRow = new QHBoxLayout;
    chbFreqGroup = new QCheckBox(u"Blokada częstotliwości:"_s, this);
    chbFreqGroup->setObjectName(u"chbFreqGroup"_s);
    cmbFreqGroup = new QComboBox(this);
    cmbFreqGroup->setObjectName(u"cmbFreqGroup"_s);
    QList<QPair<QString, int>> Groups;
    if (ArFreqGroups)
        for (int I = 0; I < ArFreqGroups->Count(); ++I)
            Groups.append({ArFreqGroups->GroupAt(I)->Name, ArFreqGroups->GroupAt(I)->Id});
    std::sort(Groups.begin(), Groups.end(),
              [](const auto &A, const auto &B) { return A.first.localeAwareCompare(B.first) < 0; });
    for (const auto &[Name, Id] : std::as_const(Groups))
        cmbFreqGroup->addItem(Name, Id);
    // toggled fires on a change only, so the combo box starts disabled to match the unchecked box.
    cmbFreqGroup->setEnabled(false);
    connect(chbFreqGroup, &QCheckBox::toggled, cmbFreqGroup, &QWidget::setEnabled);
    GroupRow->addWidget(chbFreqGroup);
    GroupRow->addWidget(cmbFreqGroup, 1);
    Layout->addLayout(GroupRow);
    Layout->addLayout(OkCancelRow(this, btnOK, btnCancel));
    btnOK->setEnabled(false);
    connect(edtName, &QLineEdit::textChanged, this,
            [this] { btnOK->setEnabled(FGroupMode || !edtName->text().trimmed().isEmpty()); });
    connect(btnAddAlias, &QPushButton::clicked, this, &TArtistDlg::AddAliases);
    // Deleting the item also takes it out of the list, and deleting a null current item does
    // nothing.
    connect(btnDelAlias, &QPushButton::clicked, this, [this] { delete lstAliases->currentItem(); });
    resize(420, 400);
}

// An Id not among the groups gives Index -1, so the box is unchecked and the first group merely
// preselected: SetFreqGroup(-1) shows row 0, greyed out, and FreqGroup() still returns -1.
void TArtistDlg::SetFreqGroup(int Id)
{
    const int Index = cmbFreqGroup->findData(Id);
    chbFreqGroup->setChecked(Id != -1 && Index >= 0);
    cmbFreqGroup->setCurrentIndex(std::max(0, Index));
}

void TArtistDlg::AddAliases()
{
    // The artist itself and the aliases already listed are handed to the selection dialog as ids
    // to leave out; a record with a negative Id has none of its own to add.
    QList<int> LeaveOut;
    if (FRecord.Id >= 0)
        LeaveOut << FRecord.Id;
    for (int I = 0; I < lstAliases->count(); ++I)
        LeaveOut << lstAliases->item(I)->data(Qt::UserRole).toInt();
    TSelectArtistDlg Select(LeaveOut, this);
    if (Select.exec() != QDialog::Accepted)
        return;
    for (int Id : Select.ChosenIds()) {
        auto *Item = new QListWidgetItem(SongsModule ? SongsModule->ArtistName(Id) : QString(), lstAliases);
        Item->setData(Qt::UserRole, Id);
    }
}

int TArtistDlg::FreqGroup() const
{
    return chbFreqGroup->isChecked() && cmbFreqGroup->currentIndex() >= 0 ? cmbFreqGroup->currentData().toInt() : -1;
}

TArtistRecord TArtistDlg::Record() const
{
    // Starting from the record passed in keeps its Id and whatever else this dialog doesn't edit.
    TArtistRecord Result = FRecord;
    Result.Name = edtName->text().trimmed();
    Result.Aliases.clear();
    for (int I = 0; I < lstAliases->count(); ++I)
        Result.Aliases << lstAliases->item(I)->data(Qt::UserRole).toInt();
    Result.FreqGroup = FreqGroup();
    return Result;
}

void TArtistDlg::accept()
{
    // Group mode has no name to check. A taken name is reported and the dialog stays open, so the
    // input can be corrected.
    if (!FGroupMode) {
        const QString Name = edtName->text().trimmed();
        if (Name.isEmpty())
            return;
        if (SongsModule && ArtistNameTaken(*SongsModule, FRecord.Id, Name)) {
            LibraryUserIO().Error(this, ArtistNameTakenText(Name));
            return;
        }
    }
    QDialog::accept();
}
