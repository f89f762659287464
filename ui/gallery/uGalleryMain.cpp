#include "ui/gallery/uGallery.h"

#include "core/uAppConfig.h"
#include "core/uArUtils.h"
#include "ui/core/uProgressForm.h"
#include "ui/exports/uExportDialogs.h"
#include "ui/generation/uDaySummaryForm.h"
#include "ui/playlists/uResultForm.h"
#include "ui/playlists/uSongPicker.h"
#include "ui/playlists/uWindowDayDialogs.h"
#include "ui/uMainForm.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

QAction *Action(const QString &Name)
{
    return MainForm->findChild<QAction *>(Name);
}

// The first clock file of the list (the demo station's clock).
void ChooseFirstClock()
{
    for (int I = 0; I < MainForm->lbClocks->count(); ++I)
        if (MainForm->lbClocks->item(I)->data(Qt::UserRole).toString().endsWith(u".ctm"_s)) {
            MainForm->lbClocks->setCurrentRow(I);
            Q_EMIT MainForm->lbClocks->itemActivated(MainForm->lbClocks->item(I));
            return;
        }
}

// An empty position when the generation left one, else the first song.
int ShowcaseLine(TResultModel &Playlist)
{
    for (int I = 0; I < Playlist.LineCount(); ++I)
        if (Playlist.Line(I)->Empty)
            return I;
    for (int I = 0; I < Playlist.LineCount(); ++I)
        if (Playlist.Line(I)->Song_Id >= 0)
            return I;
    return 0;
}

} // namespace

void GalleryMain(TGallery &Gallery)
{
    if (!MainForm || !MainForm->Initialized())
        return;
    // The demo station plans its first days: a day well after them has neither clock nor playlist.
    const QDate Today = QDate::currentDate();
    MainForm->ShowDay(Today.addDays(60), true);
    Gallery.Shot(MainForm, u"TMainForm-empty"_s);

    MainForm->ShowDay(Today, true);
    ChooseFirstClock();
    Gallery.Shot(MainForm, u"TMainForm-future"_s);

    // Positions without a song stay empty, so the picture can show one.
    RandErrorAction = reContinue;
    Gallery.ShotModal(u"TProgressForm-generate"_s, [] { Action(u"acnGenerate"_s)->trigger(); });
    TResultModel &Playlist = MainForm->Day().Playlist();
    MainForm->ResultForm()->RevealLine(ShowcaseLine(Playlist));
    // The summary beside the list pictured with its numbers, not while they are counted.
    if (auto *Summary = MainForm->findChild<TDaySummaryForm *>()) {
        QElapsedTimer Waited;
        Waited.start();
        do {
            QApplication::processEvents();
            Summary->CollectResults();
        } while (Summary->Pending() && Waited.elapsed() < 10000);
    }
    Gallery.Shot(MainForm, u"TMainForm-pending"_s);

    Gallery.ShotModal(u"TResultItemEditForm"_s, [] { MainForm->ResultForm()->EditRow(); });
    Gallery.ShotModal(u"TSongPickerForm"_s, [] { SongPicker()->PickSong(MainForm, nullptr); });
    Gallery.ShotModal(u"TMainForm-print-preview"_s, [] { Action(u"acnPrintPreview"_s)->trigger(); });

    TDayRangeDialog Range(Today, MainForm);
    Gallery.Shot(&Range, u"TDayRangeDialog"_s, true);
    Range.hide();
    TMixShortenDialog Shorten(
        u"Pozycja \"Artysta - Tytuł\" została skrócona o 12.500 sekund. Czy wyciszyć tę pozycję?"_s, MainForm);
    Gallery.Shot(&Shorten, u"TMixShortenDialog"_s, true);
    Shorten.hide();
    TPutEmtyRandItemQuestionDlg Empty(u"Brak dostepnej pozycji dla kategorii: Muzyka"_s, reContinue, MainForm);
    Gallery.Shot(&Empty, u"TPutEmtyRandItemQuestionDlg"_s, true);
    Empty.hide();

    // The accepted day, through the playlist's own acceptance (no MIX dialog on the way).
    Playlist.AcceptDay(MainForm->Day().Day());
    MainForm->ShowDay(Today, true);
    Gallery.Shot(MainForm, u"TMainForm-history"_s);
}
