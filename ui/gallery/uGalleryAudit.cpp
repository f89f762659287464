#include "ui/gallery/uGallery.h"

#include "core/uAppConfig.h"
#include "generation/uDayGeneration.h"
#include "ui/db/uSongsViewForm.h"
#include "ui/playlists/uAuditPanel.h"
#include "ui/playlists/uResultForm.h"
#include "ui/uMainForm.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QTableView>
#include <QTimer>
#include <QToolTip>
#include <QTreeView>
#include <QTreeWidget>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The lines of the first Count music songs (fewer when the day has fewer).
QList<int> MusicLines(const TResultModel &Playlist, int Count)
{
    QList<int> Lines;
    for (int I = 0; I < Playlist.LineCount() && Lines.size() < Count; ++I) {
        const TResultSongData *Row = Playlist.Line(I);
        if (Row->Song_Id >= 0 && !Row->Blank && Row->Category == u"1"_s)
            Lines << I;
    }
    return Lines;
}

// The picker of a line's replacement with its rule column, scrolled to where the clean songs
// the list offers first end and the songs breaking rules there begin.
void ShotPicker(TGallery &Gallery, TResultForm &Form, int Line)
{
    Form.RevealLine(Line);
    QTimer::singleShot(0, [&Gallery] {
        auto *Dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (auto *Picker = qobject_cast<TSongsViewForm *>(Dialog); Picker && Picker->RulesColumn() >= 0) {
            const QAbstractItemModel *Grid = Picker->grdSongs->model();
            for (int Row = 0; Row < Grid->rowCount(); ++Row)
                if (!Grid->index(Row, Picker->RulesColumn()).data().toString().isEmpty()) {
                    const QModelIndex First = Grid->index(Row, 0);
                    Picker->grdSongs->setCurrentIndex(First);
                    Picker->grdSongs->scrollTo(First, QAbstractItemView::PositionAtCenter);
                    break;
                }
            Gallery.Shot(Picker, u"TSongsViewForm-picker-rules"_s, true);
        }
        if (Dialog)
            Dialog->reject();
    });
    Form.acnFill->trigger();
}

// An empty line and the tooltip of why it stayed empty. The demo station fills every position,
// so the line is emptied by hand and given the note a tight station's generation leaves; the
// tooltip is drawn inside the window, where a picture of the window can see it.
void ShotWhyNot(TGallery &Gallery, TResultForm &Form, int Line)
{
    TResultModel &Playlist = Form.Model();
    TResultSongData &Row = *Playlist.Line(Line);
    Row.Song_Id = -1;
    Row.Art_Id = -1;
    Row.ArtName.clear();
    Row.Title = u"Brak dostepnęgo utworu"_s;
    Row.Blank = true;
    Row.Empty = true;
    Playlist.MarkModified();
    // Refused by rule, in the order of the rules: conditions, label, time restriction, title and
    // artist separation, frequency group, maximum, same-time separation, length.
    TEmptyPositionReport Note;
    Note.Start = Row.Hour;
    Note.Item = Row.CategoryName;
    Note.Candidates = 242;
    Note.Refused = {0, 3, 0, 41, 118, 57, 9, 0, 14};
    SaveEmptyPositions(Playlist.Day(), {Note});
    Form.Refresh();
    Form.RevealLine(Line);
    Form.AuditPanel()->hide();
    // Laid out at the picture's size first, so that the tip is placed where the picture has it.
    MainForm->resize(1280, 800);
    for (int I = 0; I < 5; ++I)
        QApplication::processEvents();
    QTreeView *View = Form.View();
    const QModelIndex Cell = View->model()->index(Line, int(TResultModel::TColumn::Title));
    View->scrollTo(Cell, QAbstractItemView::PositionAtCenter);
    auto *Tip = new QLabel(Cell.data(Qt::ToolTipRole).toString(), View->viewport());
    Tip->setObjectName(u"lblWhyNotTip"_s);
    Tip->setPalette(QToolTip::palette());
    Tip->setAutoFillBackground(true);
    Tip->setFrameShape(QFrame::Box);
    Tip->setMargin(4);
    Tip->setWordWrap(true);
    Tip->setMaximumWidth(View->viewport()->width() - 8);
    Tip->adjustSize();
    const QRect Rect = View->visualRect(Cell);
    const bool Below = Rect.bottom() + 6 + Tip->height() <= View->viewport()->height();
    const int Left = std::max(4, std::min(Rect.left() + 24, View->viewport()->width() - Tip->width() - 4));
    Tip->move(Left, Below ? Rect.bottom() + 6 : Rect.top() - 6 - Tip->height());
    Tip->show();
    Gallery.Shot(MainForm, u"TMainForm-audit-whynot"_s);
    delete Tip;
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
    const QList<int> Music = MusicLines(Playlist, 3);
    if (Music.size() < 3)
        return;
    const int First = Music[0];
    const int Second = Music[1];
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

    ShotPicker(Gallery, *Form, Second);
    ShotWhyNot(Gallery, *Form, Music[2]);
}
