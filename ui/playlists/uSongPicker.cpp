/*
 * Keeps the one song picker shared by the whole program and supplies a plain list dialog as the
 * default. SetSongPicker swaps the shared pointer, SongPicker hands it out and creates the plain
 * picker on demand, and that picker's PickSong runs a modal dialog and returns the chosen song's
 * id.
 */
#include "ui/playlists/uSongPicker.h"

#include "core/uArUtils.h"
#include "playlists/uPickerSongs.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// A function-local static is built on first use, so the picker may be set or fetched at any point
// of start-up without depending on initialisation order.
ISongPickerPtr &CurrentPicker()
{
    static ISongPickerPtr Picker;
    return Picker;
}

// A moment of 0 or less counts as no play and gives an empty cell instead of a date.
QString LastPlayText(TDateTime Moment)
{
    return Moment > 0 ? DecodeDateTime(Moment).toString(u"yyyy-MM-dd hh:mm"_s) : QString();
}

} // namespace

void SetSongPicker(ISongPickerPtr Picker)
{
    CurrentPicker() = std::move(Picker);
}

ISongPickerPtr SongPicker()
{
    // Covers both a picker that was never set and one reset to null; the new plain picker is
    // stored, so later calls share it.
    if (!CurrentPicker())
        CurrentPicker() = std::make_shared<TPlainSongPicker>();
    return CurrentPicker();
}

// The plain list stands in when the library windows are absent; it offers no rule column.
std::optional<int> TPlainSongPicker::PickSong(QWidget *Parent, const TBaseClockObject *Item, const TPickPlace &)
{
    QDialog Dialog(Parent);
    Dialog.setObjectName(u"TSongPickerForm"_s);
    Dialog.setWindowTitle(u"Utwory"_s);
    auto *List = new QTreeWidget(&Dialog);
    List->setObjectName(u"lvSongs"_s);
    List->setRootIsDecorated(false);
    List->setAllColumnsShowFocus(true);
    List->setHeaderLabels({u"Wykonawca"_s, u"Tytuł"_s, u"Czas"_s, u"Ostatnia emisja"_s});
    for (const TPickerSong &Song : PickerSongs(Item)) {
        // Lines keep the order PickerSongs delivers. A negative time is shown as zero: -1 becomes
        // 0 before formatting.
        auto *Line = new QTreeWidgetItem(
            List, {Song.Artist, Song.Title, MsToHHMMSSmmm(std::max(Song.Time, 0)), LastPlayText(Song.LastPlay)});
        // The id rides on column 0 under UserRole and is read back from there after the dialog
        // closes.
        Line->setData(0, Qt::UserRole, Song.Id);
    }
    List->header()->resizeSection(0, 200);
    List->header()->resizeSection(1, 260);
    List->header()->resizeSection(2, 100);
    if (List->topLevelItemCount() > 0)
        List->setCurrentItem(List->topLevelItem(0));
    auto *Buttons = new QDialogButtonBox(&Dialog);
    Buttons->addButton(u"OK"_s, QDialogButtonBox::AcceptRole)->setObjectName(u"btnOK"_s);
    Buttons->addButton(u"Anuluj"_s, QDialogButtonBox::RejectRole)->setObjectName(u"btnCancel"_s);
    QObject::connect(Buttons, &QDialogButtonBox::accepted, &Dialog, &QDialog::accept);
    QObject::connect(Buttons, &QDialogButtonBox::rejected, &Dialog, &QDialog::reject);
    QObject::connect(List, &QTreeWidget::itemActivated, &Dialog, &QDialog::accept);
    auto *Layout = new QVBoxLayout(&Dialog);
    Layout->addWidget(List);
    Layout->addWidget(Buttons);
    Dialog.resize(760, 480);
    // With no songs there is no current item, so even OK counts as no choice.
    if (Dialog.exec() != QDialog::Accepted || !List->currentItem())
        return std::nullopt;
    return List->currentItem()->data(0, Qt::UserRole).toInt();
}
