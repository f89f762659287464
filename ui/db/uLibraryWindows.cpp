#include "ui/uWindowRegistry.h"

#include "ui/clocks/uCharacterFrame.h"
#include "ui/clocks/uNewClockObjDlg.h"
#include "ui/db/uArtistsForm.h"
#include "ui/db/uLabelsForm.h"
#include "ui/db/uSongProperties.h"
#include "ui/db/uSongsViewForm.h"
#include "ui/db/uSongsViewPicker.h"
#include "ui/rules/uRuleWindows.h"
#include "ui/songfiles/uImportForm.h"
#include "ui/songfiles/uImportOptionsForm.h"

using namespace Qt::StringLiterals;

void RegisterLibraryWindows()
{
    RegisterWindow(u"acnSongsView"_s, ShowSongsView);
    RegisterWindow(u"acnArtists"_s, ShowArtistsForm);
    RegisterWindow(u"acnLabels"_s, ShowLabelsForm);
    // The import submenu's entry for metadata files, its only format.
    RegisterWindow(u"acnDatFiles"_s, ShowImportForm);
    RegisterWindow(u"acnImportOptions"_s, ShowImportOptions);
    // Fill, replace and insert of the playlist window choose in the songs view.
    SetSongPicker(std::make_shared<TSongsViewPicker>());
    // The clock item definitions test their conditions in the songs view and take their
    // labels from the labels window.
    SetClockConditionViewer(ShowConditionSongs);
    SetClockSongEditor([](QWidget *Parent, int SongId) { return TSongProperties::EditSong(Parent, SongId); });
    // The rule windows show a rule's songs in the songs view preset to that rule, and pick the
    // labels of a label restriction in the labels window, with its "Nowa" and search.
    SetShowRuleSongs([](QWidget *Parent, TRuleSongsKind Kind, int Id) {
        TSongsViewOptions Options;
        Options.Mode = TSongsViewMode::PresetFilter;
        Options.PresetCaption =
            Kind == TRuleSongsKind::TimeRestriction ? u"Blokady czasowe"_s : u"Blokada częstotliwościowa"_s;
        Options.PresetValue = Id;
        TSongsViewForm Form(Options, Parent);
        Form.exec();
    });
    SetLabelPicker([](QWidget *Parent, int &Id, QString &Name) {
        return PickLabel(Parent, QString(), false, Id, Name) && Id != -1;
    });
    SetClockLabelPicker([](QWidget *Parent) -> std::optional<QString> {
        int Id = -1;
        QString Name;
        if (!PickLabel(Parent, QString(), true, Id, Name))
            return std::nullopt;
        return Name;
    });
}
