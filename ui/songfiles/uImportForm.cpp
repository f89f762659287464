/*
 * Collects files and folders, reads the import candidates from them and passes them to the
 * candidate list. Two adapters stand between the importer and the program: one answers its
 * questions with dialogs, the other forwards library calls and can stop songs from being added.
 * RunImport() creates both, gives them to the importer and also to the list form, which sets the
 * hook and the cancel flag they react to. The form then takes over the number of imported songs
 * from the list.
 */
#include "ui/songfiles/uImportForm.h"

#include "ui/core/uDialogParts.h"
#include "ui/db/uLibraryUserIO.h"
#include "ui/songfiles/uCutFieldLenDlg.h"
#include "ui/songfiles/uDatFileListForm.h"
#include "ui/songfiles/uImportOptionsForm.h"
#include "ui/songfiles/uUnknownOptionForm.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

void TDialogImportUI::CutTooLongText(const QString &Caption, QString &Text, int Limit)
{
    ::CutTooLongText(FParent, Caption, Text, Limit);
}

IImportUI::TUnknownAnswer TDialogImportUI::UnknownOption(TCharKind Kind, const QString &Value)
{
    // The importer keeps going through its list after a cancel, so it still needs an answer here,
    // and gets one without a dialog.
    if (Cancelled) {
        TUnknownAnswer Ignore;
        Ignore.Action = TUnknownAction::Ignore;
        return Ignore;
    }
    return AskUnknownOption(FParent, Kind, Value);
}

void TDialogImportUI::SongAlreadyInLibrary(const QString &Text)
{
    if (!Cancelled)
        LibraryUserIO().Info(FParent, Text);
}

int TProgressImportLibrary::AddSong(const TSongData &Song)
{
    // The first false from OnStep is remembered, so the hook is not called again and later songs
    // are refused at once. With no hook set, songs go straight to the wrapped library. A refused
    // song returns -1 in place of an id.
    if (FStopped || (OnStep && !OnStep(Song))) {
        FStopped = true;
        return -1;
    }
    return FLibrary->AddSong(Song);
}

TImportForm::TImportForm(QWidget *Parent, std::shared_ptr<IImportLibrary> Library)
    : QDialog(Parent), FLibrary(Library ? std::move(Library) : SongsModuleImportLibrary())
{
    setObjectName(u"TImportForm"_s);
    setWindowTitle(u"Import z plików dat"_s);
    auto *Layout = new QVBoxLayout(this);
    Layout->addWidget(new QLabel(u"Import z plików:"_s, this));
    auto *Row = new QHBoxLayout;
    lstEntries = new QListWidget(this);
    lstEntries->setObjectName(u"lstEntries"_s);
    Row->addWidget(lstEntries, 1);
    btnAddFile = NamedButton(this, u"btnAddFile"_s, u"Dodaj plik"_s);
    btnAddFolder = NamedButton(this, u"btnAddFolder"_s, u"Dodaj katalog"_s);
    btnOptions = NamedButton(this, u"btnOptions"_s, u"Opcje importu"_s);
    QVBoxLayout *Side = SideButtonColumn({btnAddFile, btnAddFolder, btnOptions});
    Row->addLayout(Side);
    Layout->addLayout(Row);
    Layout->addWidget(new QLabel(u"Wybrane katalogi będą przeglądane wraz z podkatalogami."_s, this));
    btnImport = NamedButton(this, u"btnImport"_s, u"Import"_s);
    btnImport->setEnabled(false);
    btnCancel = NamedButton(this, u"btnCancel"_s, u"Anuluj"_s);
    Layout->addLayout(RightButtonRow({btnImport, btnCancel}));

    connect(btnAddFile, &QPushButton::clicked, this, [this] {
        AddEntries(LibraryUserIO().OpenFileNames(this, u"Importuj z plików Plyx dat"_s, QString(),
                                                 u"Plyx *.dat (*.dat)"_s, true));
    });
    connect(btnAddFolder, &QPushButton::clicked, this, [this] {
        const QString Folder = LibraryUserIO().FolderName(this, u"Szukaj plików dat w katalogu..."_s, QString());
        if (!Folder.isEmpty())
            AddEntries({Folder});
    });
    connect(btnOptions, &QPushButton::clicked, this, [this] { ShowImportOptions(this); });
    connect(btnImport, &QPushButton::clicked, this, [this] {
        if (RunImport())
            accept();
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(560, 380);
}

void TImportForm::AddEntries(const QStringList &Entries)
{
    // Empty entries are dropped, but an entry added twice stays twice. Paths are kept with forward
    // slashes.
    for (const QString &Entry : Entries)
        if (!Entry.isEmpty())
            lstEntries->addItem(QDir::fromNativeSeparators(Entry));
    btnImport->setEnabled(lstEntries->count() > 0);
}

bool TImportForm::RunImport()
{
    QStringList Entries;
    for (int I = 0; I < lstEntries->count(); ++I)
        Entries << lstEntries->item(I)->text();
    const QStringList Files = CollectDatFiles(Entries);
    auto UI = std::make_shared<TDialogImportUI>(this);
    // Both adapters are new for each run, so a cancel in one run does not carry over to the next.
    auto Library = std::make_shared<TProgressImportLibrary>(FLibrary);
    TDatImporter Importer(Library, UI);
    hide();
    // The options are loaded at this point, so whatever was last saved in the options dialog
    // applies to this import.
    Importer.ReadCandidates(Files, TImportOptions::Load());
    // List keeps a reference to Importer and raw pointers to the two adapters. Being declared
    // after them, it is destroyed first.
    TDatFileListForm List(Importer, parentWidget(), Library.get(), UI.get());
    const bool Imported = List.exec() == QDialog::Accepted;
    FImported = List.Imported();
    if (!Imported)
        show();
    return Imported;
}

void ShowImportForm(QWidget *Parent)
{
    TImportForm Form(Parent);
    Form.exec();
}
