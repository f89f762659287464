#include "ui/uWindowRegistry.h"

#include "ui/db/uArtistsForm.h"
#include "ui/db/uLabelsForm.h"
#include "ui/db/uSongsViewForm.h"
#include "ui/db/uSongsViewPicker.h"
#include "ui/songfiles/uImportForm.h"
#include "ui/songfiles/uImportOptionsForm.h"

using namespace Qt::StringLiterals;

void RegisterLibraryWindows()
{
    RegisterWindow(u"acnSongsView"_s, ShowSongsView);
    RegisterWindow(u"acnArtists"_s, ShowArtistsForm);
    RegisterWindow(u"acnLabels"_s, ShowLabelsForm);
    // The import submenu's entry for metadata files; the submenu's own action opens the same.
    RegisterWindow(u"acnDatFiles"_s, ShowImportForm);
    RegisterWindow(u"acnImport"_s, ShowImportForm);
    RegisterWindow(u"acnImportOptions"_s, ShowImportOptions);
    // Fill, replace and insert of the playlist window choose in the songs view.
    SetSongPicker(std::make_shared<TSongsViewPicker>());
}
