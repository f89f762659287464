// The library windows over the demo station's library: the songs view in its modes, the song
// properties in its uses, the artists, albums and labels windows and their dialogs, the import
// windows and the synchronisation window.
#include "ui/gallery/uGallery.h"

#include "core/uArUtils.h"
#include "core/uFileUtils.h"
#include "db/uArtistEdits.h"
#include "db/uDBSongsModule.h"
#include "songfiles/uImportUtils.h"
#include "ui/db/uAdditionalFieldDlg.h"
#include "ui/db/uAlbumsDlg.h"
#include "ui/db/uArtistDlg.h"
#include "ui/db/uArtistsForm.h"
#include "ui/db/uLabelsForm.h"
#include "ui/db/uSelectArtistDlg.h"
#include "ui/db/uSimpleFindDlg.h"
#include "ui/db/uSongProperties.h"
#include "ui/db/uSongsViewForm.h"
#include "ui/songfiles/uCutFieldLenDlg.h"
#include "ui/songfiles/uDatFileListForm.h"
#include "ui/songfiles/uImportForm.h"
#include "ui/songfiles/uImportOptionsForm.h"
#include "ui/songfiles/uSynchronizeSongsForm.h"
#include "ui/songfiles/uUnknownOptionForm.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace {

// Nothing of the demo library changes while pictures are taken.
class TReadOnlyLibrary : public IImportLibrary
{
public:
    // The one method that asks the real library, so that names of known artists still resolve. The
    // others give fixed answers: no song exists yet, and -1 stands in for the id of a label or
    // song that was not added.
    int FindArtistId(const QString &Name) override { return SongsModule->FindArtistId(Name, false); }
    bool SongExists(int, const QString &) override { return false; }
    int FindOrAddLabel(const QString &) override { return -1; }
    int AddSong(const TSongData &) override { return -1; }
};

// The callback has no way to stop the walk, so the whole library is visited and songs past Count
// are passed over. Only category "1" counts. The result can be shorter than Count, or empty, and
// callers must allow for that.
QList<int> FirstSongIds(int Count)
{
    QList<int> Ids;
    SongsModule->ForEachSong([&Ids, Count](TDBSong &Song) {
        if (Ids.size() < Count && Song.Category == u"1"_s)
            Ids << Song.Id;
    });
    return Ids;
}

// The song is returned by value, so callers may change it without touching the library. An unknown
// id gives a default song, not an error.
TDBSong SongCopy(int Id)
{
    return SongsModule->SongCopy(Id).value_or(TDBSong());
}

// A song of the day the main window's pictures accepted (its plays fill the charts); -1 when
// none was played.
int PlayedSongId()
{
    int Found = -1;
    TDateTime Latest = 0;
    SongsModule->ForEachSong([&](TDBSong &Song) {
        // The strict comparison starting from 0 leaves out songs with no play date, and the first
        // of equal dates wins: dates 0, 5, 5 give the second song.
        if (Song.LastPlayDate > Latest) {
            Latest = Song.LastPlayDate;
            Found = Song.Id;
        }
    });
    return Found;
}

void SongsViews(TGallery &Gallery)
{
    // One window serves the next five pictures and its state carries over from one to the next, so
    // their order matters.
    TSongsViewForm Library;
    Gallery.Shot(&Library, u"TSongsViewForm"_s);
    if (const int Played = PlayedSongId(); Played >= 0) {
        Library.GoToSong(Played);
        Gallery.Shot(&Library, u"TSongsViewForm-chart"_s);
        // ShotModal gets the call that opens the window, not a window built here. The song must be
        // current first, which is why GoToSong comes before.
        Gallery.ShotModal(u"TStatistcForm-song"_s, [&Library] { Library.acnStatistic->trigger(); });
    }
    // The column is set before the text, so that the letter filters artists and not whatever
    // column was chosen earlier.
    Library.ChooseFilterColumn(u"Wykonawca"_s);
    Library.edtFilter->setText(u"a"_s);
    // Row 2 is the third row; with fewer rows nothing is selected.
    Library.grdSongs->selectRow(2);
    Gallery.Shot(&Library, u"TSongsViewForm-filtered"_s);
    // Switching the column again moves the filter from typed text to the list, where index 1 is
    // the second entry.
    Library.ChooseFilterColumn(u"Kategoria nagrania"_s);
    Library.cmbFilterList->setCurrentIndex(1);
    Library.grdSongs->selectAll();
    Gallery.Shot(&Library, u"TSongsViewForm-category-multiselect"_s);

    // The picker is a second window with its own options, untouched by the filters set above.
    TSongsViewOptions Picker;
    Picker.Mode = TSongsViewMode::Picker;
    Picker.SortField = TSongField::LastPlayDate;
    TSongsViewForm PickerForm(Picker);
    Gallery.Shot(&PickerForm, u"TSongsViewForm-picker"_s);
}

void SongProperties(TGallery &Gallery)
{
    // An empty result ends the step before any picture, because the calls of first() below need at
    // least one id.
    const QList<int> Ids = FirstSongIds(3);
    if (Ids.isEmpty())
        return;
    TSongProperties New(TSongProperties::TMode::New);
    Gallery.Shot(&New, u"TSongProperties-new"_s, true);
    TSongProperties Edit(TSongProperties::TMode::Edit);
    // The dialog is loaded from a copy, so the library's own song stays as it is.
    Edit.LoadSong(SongCopy(Ids.first()));
    Gallery.Shot(&Edit, u"TSongProperties-edit"_s, true);
    // The same dialog is pictured page by page; each index must fit the page named in the picture.
    Edit.pgcTabs->setCurrentIndex(1);
    Gallery.Shot(&Edit, u"TSongProperties-edit-characteristics"_s, true);
    Edit.pgcTabs->setCurrentIndex(2);
    Gallery.Shot(&Edit, u"TSongProperties-edit-times"_s, true);
    Edit.pgcTabs->setCurrentIndex(3);
    Gallery.Shot(&Edit, u"TSongProperties-edit-recording"_s, true);
    TSongProperties Multi(TSongProperties::TMode::Multi);
    // Ticks one toggle, so that the picture shows category chosen as a field to change.
    Multi.Toggles.at(TMultiEditField::Category)->setChecked(true);
    Gallery.Shot(&Multi, u"TSongProperties-many"_s, true);
    Multi.pgcTabs->setCurrentIndex(1);
    Gallery.Shot(&Multi, u"TSongProperties-many-characteristics"_s, true);
    TSongProperties Import(TSongProperties::TMode::Import);
    // Import mode takes TSongData, not TDBSong, so a library song is turned into a candidate here
    // and no file is needed.
    TSongData Candidate;
    SongsModule->LoadSongData(Candidate, Ids.first());
    Import.LoadCandidate(Candidate);
    Gallery.Shot(&Import, u"TSongProperties-import"_s, true);
}

void ArtistsAndLabels(TGallery &Gallery)
{
    TArtistsForm Artists;
    // With no artists topLevelItem(0) is nullptr and no item becomes current.
    Artists.lvArtists->setCurrentItem(Artists.lvArtists->topLevelItem(0));
    Gallery.Shot(&Artists, u"TArtistsForm"_s);
    if (const int Played = PlayedSongId(); Played >= 0) {
        // The window finds artists by name, so the played song is used only to get from its id to
        // Art_Name.
        Artists.SelectByName(SongCopy(Played).Art_Name);
        Gallery.Shot(&Artists, u"TArtistsForm-chart"_s);
        Gallery.ShotModal(u"TStatistcForm-artist"_s, [&Artists] { Artists.acnHistory->trigger(); });
    }
    TArtistsForm Picker(TArtistsForm::TMode::Picker);
    Gallery.Shot(&Picker, u"TArtistsForm-picker"_s);
    // -1 marks that nothing is found yet: the first artist visited sets the id and later ones fail
    // the test.
    int ArtistId = -1;
    SongsModule->ForEachArtist([&ArtistId](const TDBArtistData &A) {
        if (ArtistId < 0)
            ArtistId = A.Id;
    });
    TArtistRecord Record = ReadArtistRecord(*SongsModule, ArtistId);
    TArtistDlg ArtistDlg(Record);
    Gallery.Shot(&ArtistDlg, u"TArtistDlg"_s, true);
    TArtistDlg GroupDlg(12);
    Gallery.Shot(&GroupDlg, u"TArtistDlg-group"_s, true);
    TSelectArtistDlg Select({ArtistId});
    Gallery.Shot(&Select, u"TSelectArtistDlg"_s, true);
    TAlbumsDlg Albums(ArtistId);
    Gallery.Shot(&Albums, u"TAlbumsDlg"_s, true);
    TLabelsForm Labels(TLabelsForm::TMode::Manager);
    Gallery.Shot(&Labels, u"TLabelsForm"_s, true);
    TLabelsForm LabelPicker(TLabelsForm::TMode::Picker, QString(), true);
    Gallery.Shot(&LabelPicker, u"TLabelsForm-picker"_s, true);
    TLabelDlg LabelDlg(u"Nowa etykieta"_s);
    Gallery.Shot(&LabelDlg, u"TLabelDlg"_s, true);
    TSimpleFindDlg Find(u"Wykonawca:"_s);
    Gallery.Shot(&Find, u"TSimpleFindDlg"_s, true);
    TAdditionalFieldDlg Field(u"ISRC"_s, u"PL-A01-18-00001"_s, true);
    Gallery.Shot(&Field, u"TAdditionalFieldDlg"_s, true);
}

void ImportWindows(TGallery &Gallery, const QString &Folder, const QList<int> &Ids)
{
    TImportForm Import(nullptr, std::make_shared<TReadOnlyLibrary>());
    // Pictured before the incomplete file is written below, so this window lists only the files
    // GalleryLibrary made.
    Import.AddEntries({Folder});
    Gallery.Shot(&Import, u"TImportForm"_s, true);
    TImportOptionsForm Options;
    Gallery.Shot(&Options, u"TImportOptionsForm"_s, true);

    TDatImporter Importer(std::make_shared<TReadOnlyLibrary>(), {});
    // Collected before zepsuty.dat exists, which is then added by hand. Collecting after the write
    // would put that file in the list twice.
    QStringList Files = CollectDatFiles({Folder});
    // A title line without an artist, so that the importer also meets an incomplete file.
    WriteFileAtomically(Folder + u"/zepsuty.dat"_s, "Tyt=Bez wykonawcy\r\n");
    Files << Folder + u"/zepsuty.dat"_s;
    // The files must be read before the list window is built over the importer.
    Importer.ReadCandidates(Files, TImportOptions());
    TDatFileListForm List(Importer);
    Gallery.Shot(&List, u"TDatFileListForm"_s, true);

    TUnknownOptionForm Unknown(TCharKind::Tempo, u"Bardzo szybkie"_s);
    Unknown.rbReplace->setChecked(true);
    Gallery.Shot(&Unknown, u"TUnknownOptionForm"_s, true);
    // 210 characters against a limit of 200, so ten are over.
    TCutFieldLenDlg Cut(u"Wykonawca"_s, QString(210, u'x'), 200);
    Gallery.Shot(&Cut, u"TCutFieldLenDlg"_s, true);
    // The phrase has 19 characters with its closing space; twelve times gives 228, which is 28
    // over the limit.
    TCutFieldLenDlg Adjust(u"Tytuł"_s, u"Bardzo długi tytuł "_s.repeated(12), 200);
    Adjust.rbAdjust->setChecked(true);
    Gallery.Shot(&Adjust, u"TCutFieldLenDlg-adjust"_s, true);
    (void)Ids;
}

void Synchronisation(TGallery &Gallery, const QString &Folder, const QList<int> &Ids)
{
    TSongsSynchronizer Synchronizer;
    // Count and Song below work on what this call builds. At most two songs are then pointed at
    // files, by id: song 57 is looked for as 57.dat, the name GalleryLibrary saved it under.
    Synchronizer.BuildDifferences(Ids);
    // The first song is compared with its file changed by the playout system; the others have
    // no file where the library says.
    for (int I = 0; I < Synchronizer.Count() && I < 2; ++I)
        Synchronizer.Song(I).LocateDatFile(Folder + u"/%1.dat"_s.arg(Synchronizer.Song(I).SongId()));
    TSynchronizeSongsForm Form(Synchronizer);
    Gallery.Shot(&Form, u"TSynchronizeSongsForm"_s, true);
}

} // namespace

void GalleryLibrary(TGallery &Gallery)
{
    // The helpers above use SongsModule without a check of their own, so this test stands for all
    // of them.
    if (!SongsModule)
        return;
    SongsViews(Gallery);
    SongProperties(Gallery);
    ArtistsAndLabels(Gallery);

    // Metadata files of a few demo songs, some of them changed as the playout system would.
    QTemporaryDir Dir;
    // With fewer than four matching songs there are simply fewer files.
    const QList<int> Ids = FirstSongIds(4);
    for (int I = 0; I < Ids.size(); ++I) {
        // A copy again: the changes below reach the file but not the library, and that is what
        // makes the two differ.
        TDBSong Song = SongCopy(Ids.at(I));
        // The first file differs in title, mix cue and composer, the second only in its tempo id;
        // the rest match the library.
        if (I == 0) {
            Song.Title += u" (radio edit)"_s;
            Song.Cues.Mix = 4500;
            Song.ZAIKS.Composer = u"J. Kowalski"_s;
        }
        if (I == 1)
            Song.Chars.TempoId = -1;
        // The file name is the bare song id; Synchronisation depends on it.
        SaveSongToDatFile(Song, Dir.filePath(u"%1.dat"_s.arg(Song.Id)));
    }
    // Both steps must finish while Dir is in scope, as QTemporaryDir deletes the folder when
    // destroyed. The extra file left by the import step does no harm, since the next step asks for
    // files by id.
    ImportWindows(Gallery, Dir.path(), Ids);
    Synchronisation(Gallery, Dir.path(), Ids);
}
