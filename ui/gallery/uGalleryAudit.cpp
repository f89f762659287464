#include "ui/gallery/uGallery.h"

#include "core/uAppConfig.h"
#include "ui/playlists/uAuditPanel.h"
#include "ui/playlists/uResultForm.h"
#include "ui/uMainForm.h"

#include <QAction>
#include <QListWidget>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace {

// The lines of the first two music songs; -1 when the day has fewer.
std::pair<int, int> FirstTwoSongs(const TResultModel &Playlist)
{
    std::pair<int, int> Lines{-1, -1};
    for (int I = 0; I < Playlist.LineCount() && Lines.second < 0; ++I) {
        const TResultSongData *Row = Playlist.Line(I);
        if (Row->Song_Id < 0 || Row->Blank || Row->Category != u"1"_s)
            continue;
        (Lines.first < 0 ? Lines.first : Lines.second) = I;
    }
    return Lines;
}

} // namespace

// The rule check of the pending day: clean as generated, then after a hand edit that repeats a
// song, with the finding's line selected.
void GalleryAudit(TGallery &Gallery)
{
    if (!MainForm || !MainForm->Initialized())
        return;
    MainForm->ShowDay(QDate::currentDate().addDays(1), true);
    for (int I = 0; I < MainForm->lbClocks->count(); ++I)
        if (MainForm->lbClocks->item(I)->data(Qt::UserRole).toString().endsWith(u".ctm"_s)) {
            MainForm->lbClocks->setCurrentRow(I);
            Q_EMIT MainForm->lbClocks->itemActivated(MainForm->lbClocks->item(I));
            break;
        }
    RandErrorAction = reContinue;
    Gallery.ShotModal(u"TMainForm-audit-generate"_s,
                      [] { MainForm->findChild<QAction *>(u"acnGenerate"_s)->trigger(); });
    TResultForm *Form = MainForm->ResultForm();
    if (!Form)
        return;
    Form->acnCheckRules->trigger();
    Gallery.Shot(MainForm, u"TMainForm-audit-clean"_s);

    TResultModel &Playlist = Form->Model();
    const auto [First, Second] = FirstTwoSongs(Playlist);
    if (Second < 0)
        return;
    TResultSongData &Copy = *Playlist.Line(Second);
    const TResultSongData &Original = *Playlist.Line(First);
    Copy.Song_Id = Original.Song_Id;
    Copy.Art_Id = Original.Art_Id;
    Copy.ArtName = Original.ArtName;
    Copy.Title = Original.Title;
    Playlist.MarkModified();
    Form->acnCheckRules->trigger();
    if (QTreeWidgetItem *Finding = Form->AuditPanel()->List()->topLevelItem(0))
        Q_EMIT Form->AuditPanel()->List()->itemClicked(Finding, 0);
    Gallery.Shot(MainForm, u"TMainForm-audit-findings"_s);
}
