/*
 * Edits the stored import options: the folders to search for music files, whether subfolders
 * count, and which source value feeds each of two labels. The constructor loads the stored options
 * into the controls, and OK stays disabled until something is changed. accept() builds a fresh
 * options object from the controls and saves it. Nothing is passed back to the caller; the import
 * loads the saved options itself when it runs.
 */
#include "ui/songfiles/uImportOptionsForm.h"

#include "ui/core/uDialogParts.h"
#include "ui/db/uLibraryUserIO.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The list positions: "Jakość", "Kod" and a blank for none.
QComboBox *MappingBox(QWidget *Parent, const QString &Name, int Source)
{
    auto *Box = new QComboBox(Parent);
    Box->setObjectName(Name);
    // Each item carries its source value as data, which Options() reads back. Only the index
    // chosen below depends on the order of these three items, so the two have to be changed
    // together.
    Box->addItem(u"Jakość"_s, TImportOptions::LabelFromQuality);
    Box->addItem(u"Kod"_s, TImportOptions::LabelFromCode);
    Box->addItem(QString(), -1);
    // A source that is neither quality nor code selects the blank item, and is therefore saved as
    // -1 on the next OK.
    Box->setCurrentIndex(Source == TImportOptions::LabelFromQuality    ? 0
                             : Source == TImportOptions::LabelFromCode ? 1
                                                                       : 2);
    return Box;
}

} // namespace

TImportOptionsForm::TImportOptionsForm(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(u"TImportOptionsForm"_s);
    setWindowTitle(u"Opcje importu"_s);
    const TImportOptions Stored = TImportOptions::Load();
    auto *Layout = new QVBoxLayout(this);
    Layout->addWidget(new QLabel(u"Lokalizacje plików muzycznych:"_s, this));
    auto *PathsRow = new QHBoxLayout;
    lstPaths = new QListWidget(this);
    lstPaths->setObjectName(u"lstPaths"_s);
    // Several folders can be selected and removed in one step.
    lstPaths->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lstPaths->addItems(Stored.Paths);
    PathsRow->addWidget(lstPaths, 1);
    btnAdd = NamedButton(this, u"btnAdd"_s, u"Dodaj"_s);
    btnRemove = NamedButton(this, u"btnRemove"_s, u"Usuń"_s);
    btnRemove->setEnabled(false);
    QVBoxLayout *PathButtons = SideButtonColumn({btnAdd, btnRemove});
    PathsRow->addLayout(PathButtons);
    Layout->addLayout(PathsRow);
    chbSubfolders = new QCheckBox(u"Uwzględniaj podkatalogi"_s, this);
    chbSubfolders->setObjectName(u"chbSubfolders"_s);
    chbSubfolders->setChecked(Stored.Subfolders);
    Layout->addWidget(chbSubfolders);
    auto *Mapping = new QGroupBox(u" Mapowanie "_s, this);
    auto *Grid = new QGridLayout(Mapping);
    cmbLabel1 = MappingBox(Mapping, u"cmbLabel1"_s, Stored.ToLabel1Id);
    cmbLabel2 = MappingBox(Mapping, u"cmbLabel2"_s, Stored.ToLabel2Id);
    Grid->addWidget(cmbLabel1, 0, 0);
    Grid->addWidget(new QLabel(u"do"_s, Mapping), 0, 1);
    Grid->addWidget(new QLabel(u"Etykieta 1"_s, Mapping), 0, 2);
    Grid->addWidget(cmbLabel2, 1, 0);
    Grid->addWidget(new QLabel(u"do"_s, Mapping), 1, 1);
    Grid->addWidget(new QLabel(u"Etykieta 2"_s, Mapping), 1, 2);
    Layout->addWidget(Mapping);
    Layout->addLayout(OkCancelRow(this, btnOK, btnCancel));
    // The controls are filled before the change signals are connected below, so loading the stored
    // values does not enable OK.
    btnOK->setEnabled(false);

    connect(btnAdd, &QPushButton::clicked, this, [this] {
        const QString Folder = LibraryUserIO().FolderName(this, u"Wybierz katalog"_s, QString());
        if (Folder.isEmpty())
            return;
        // The folder is stored with forward slashes and is not compared with those already listed.
        lstPaths->addItem(QDir::fromNativeSeparators(Folder));
        Changed();
    });
    connect(btnRemove, &QPushButton::clicked, this, [this] {
        // Deleting a QListWidgetItem also takes it out of its list. selectedItems() returns a
        // separate list of pointers, so the loop is not disturbed as the rows disappear.
        qDeleteAll(lstPaths->selectedItems());
        Changed();
    });
    connect(lstPaths, &QListWidget::itemSelectionChanged, this,
            [this] { btnRemove->setEnabled(!lstPaths->selectedItems().isEmpty()); });
    connect(chbSubfolders, &QCheckBox::toggled, this, &TImportOptionsForm::Changed);
    connect(cmbLabel1, &QComboBox::currentIndexChanged, this, &TImportOptionsForm::Changed);
    connect(cmbLabel2, &QComboBox::currentIndexChanged, this, &TImportOptionsForm::Changed);
    resize(480, 380);
}

void TImportOptionsForm::Changed()
{
    // This goes one way only: putting a control back to its stored value leaves OK enabled.
    btnOK->setEnabled(true);
}

TImportOptions TImportOptionsForm::Options() const
{
    // Starts from default options, not from the stored ones. An option added without a control
    // here would reach Save() with its default value, so it has to be filled in this method too.
    TImportOptions O;
    // With no current item, currentData() is an invalid value that toInt() turns into 0, so -1 for
    // no source is given explicitly.
    O.ToLabel1Id = cmbLabel1->currentIndex() < 0 ? -1 : cmbLabel1->currentData().toInt();
    O.ToLabel2Id = cmbLabel2->currentIndex() < 0 ? -1 : cmbLabel2->currentData().toInt();
    for (int I = 0; I < lstPaths->count(); ++I)
        O.Paths << lstPaths->item(I)->text();
    O.Subfolders = chbSubfolders->isChecked();
    return O;
}

void TImportOptionsForm::accept()
{
    // The save comes before closing, so an import started afterwards loads the new values.
    Options().Save();
    QDialog::accept();
}

void ShowImportOptions(QWidget *Parent)
{
    TImportOptionsForm Form(Parent);
    Form.exec();
}
