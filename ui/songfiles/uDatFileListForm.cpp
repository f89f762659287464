/*
 * Lists the importer's entries, lets the user choose and edit candidates, and runs the import.
 * Rows hold an index into the importer's entries, and both check marks and edits go straight into
 * the songs there, so the importer needs no separate selection. accept() counts the checked
 * candidates and imports either directly or behind a progress window. In the second case the
 * library's OnStep hook moves the bar and carries a cancel back to the import.
 */
#include "ui/songfiles/uDatFileListForm.h"

#include "core/uArUtils.h"
#include "ui/core/uDialogParts.h"
#include "ui/core/uProgressForm.h"
#include "ui/db/uLibraryUserIO.h"
#include "ui/db/uSongProperties.h"
#include "ui/songfiles/uImportForm.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// The order must match the header labels set in the constructor.
enum { colImport, colArtist, colTitle, colDat, colAudio, colStatus };
// Holds the row's index into FImporter.Entries(), stored on the import column. The entries must
// keep their order and number while the list is open.
constexpr int EntryRole = Qt::UserRole + 1;
} // namespace

TDatFileListForm::TDatFileListForm(TDatImporter &Importer, QWidget *Parent, TProgressImportLibrary *Progress,
                                   TDialogImportUI *UI)
    : QDialog(Parent), FImporter(Importer), FProgress(Progress), FUI(UI)
{
    setObjectName(u"TDatFileListForm"_s);
    setWindowTitle(u"Import z plików dat"_s);
    auto *Layout = new QVBoxLayout(this);
    tvFiles = new QTreeWidget(this);
    tvFiles->setObjectName(u"tvFiles"_s);
    tvFiles->setHeaderLabels({u"Import"_s, u"Wykonawca"_s, u"Tytuł"_s, u"Plik dat"_s, u"Plik muzyczny"_s, u"Status"_s});
    tvFiles->setRootIsDecorated(false);
    tvFiles->setColumnWidth(colImport, 60);
    tvFiles->setColumnWidth(colArtist, 170);
    tvFiles->setColumnWidth(colTitle, 200);
    tvFiles->setColumnWidth(colDat, 160);
    tvFiles->setColumnWidth(colAudio, 160);
    Layout->addWidget(tvFiles, 1);
    btnImport = NamedButton(this, u"btnImport"_s, u"Import"_s);
    btnImport->setDefault(true);
    btnCancel = NamedButton(this, u"btnCancel"_s, u"Anuluj"_s);
    Layout->addLayout(RightButtonRow({btnImport, btnCancel}));
    connect(btnImport, &QPushButton::clicked, this, &TDatFileListForm::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(tvFiles, &QTreeWidget::itemDoubleClicked, this, &TDatFileListForm::EditCandidate);
    connect(tvFiles, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *Item, int Column) {
        // The signal comes for changes in other columns too, but only the check mark is written
        // back to the song.
        if (Column != colImport)
            return;
        TDatFileEntry &Entry = FImporter.Entries().at(size_t(Item->data(colImport, EntryRole).toInt()));
        if (Entry.Song)
            Entry.Song->Import = Item->checkState(colImport) == Qt::Checked;
    });
    Fill();
    resize(950, 520);
}

void TDatFileListForm::Fill()
{
    // The itemChanged handler is already connected when the constructor calls this. Without the
    // blocker, storing the index would fire it while the row has no check state yet, setting
    // Song->Import to false just before it is read below, so every candidate would appear
    // unchecked.
    QSignalBlocker Block(tvFiles);
    tvFiles->clear();
    const auto &Entries = FImporter.Entries();
    for (size_t I = 0; I < Entries.size(); ++I) {
        const TDatFileEntry &Entry = Entries[I];
        auto *Item = new QTreeWidgetItem(tvFiles);
        Item->setData(colImport, EntryRole, int(I));
        Item->setText(colDat, Entry.FileName);
        Item->setText(colStatus, Entry.StatusText());
        if (Entry.CanImport()) {
            Item->setCheckState(colImport, Entry.Song->Import ? Qt::Checked : Qt::Unchecked);
            Item->setText(colArtist, Entry.Song->ArtName);
            Item->setText(colTitle, Entry.Song->Title);
            Item->setText(colAudio, Entry.Song->FileName);
        } else {
            // A row that cannot be imported gets no check state, and without this flag the user
            // cannot give it one.
            Item->setFlags(Item->flags() & ~Qt::ItemIsUserCheckable);
        }
    }
}

void TDatFileListForm::EditCandidate(QTreeWidgetItem *Item)
{
    TDatFileEntry &Entry = FImporter.Entries().at(size_t(Item->data(colImport, EntryRole).toInt()));
    if (!Entry.CanImport())
        return;
    // The song is edited in place, so only the artist and title cells need to be brought up to
    // date.
    if (TSongProperties::EditCandidate(this, *Entry.Song)) {
        QSignalBlocker Block(tvFiles);
        Item->setText(colArtist, Entry.Song->ArtName);
        Item->setText(colTitle, Entry.Song->Title);
    }
}

void TDatFileListForm::accept()
{
    int Checked = 0;
    for (const TDatFileEntry &Entry : FImporter.Entries())
        Checked += Entry.CanImport() && Entry.Song->Import ? 1 : 0;
    // With a progress library given, 49 checked candidates are imported directly and 50 open the
    // progress window. Without one the import is direct for any number.
    if (Checked >= ProgressCandidates && FProgress) {
        TProgressForm Progress(this);
        Progress.SetOperation(u"Import z plików dat"_s);
        Progress.SetMax(Checked);
        // The hook captures the local Progress by reference, so it must be cleared before this
        // block ends; the library object outlives the window.
        FProgress->OnStep = [&Progress, this](const TSongData &Song) {
            Progress.StepBy(1, Song.ArtName + u" - "_s + Song.Title);
            // A cancel takes two routes: the flag silences further questions from the importer,
            // and the false returned below makes the library refuse this song and the later ones.
            if (Progress.Cancelled() && FUI)
                FUI->Cancelled = true;
            return !Progress.Cancelled();
        };
        Progress.OnExecute = [this] { FImported = FImporter.Import(); };
        Progress.Execute(true);
        FProgress->OnStep = nullptr;
    } else {
        FImported = FImporter.Import();
    }
    // The dialog also ends as accepted after a cancelled run, with FImported holding what Import()
    // returned, so the caller treats the import as done.
    LibraryUserIO().Info(this, u"Zaimportowano utworów: %1 z %2."_s.arg(FImported).arg(Checked));
    QDialog::accept();
}
