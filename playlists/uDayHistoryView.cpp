/*
 * Reads the history file of an accepted day into display lines. Each load empties the view, parses
 * the file, looks for the list's root element and copies the attributes of its items as text, so
 * hours and lengths stay as written.
 */
#include "playlists/uDayHistoryView.h"

#include "core/uArError.h"
#include "core/uArUtils.h"
#include "core/uMsgLog.h"
#include "playlists/uDayPlaylistFiles.h"
#include "rules/HTMLParser.h"

#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace {
QString LogSource()
{
    return u"Historia"_s;
}
} // namespace

void TDayHistoryView::Clear()
{
    FLines.clear();
    FFileName.clear();
}

bool TDayHistoryView::LoadHistoryView(const QString &FileName)
{
    Clear();
    // Set before the checks, so after a failed load FileName() still names the file that was asked
    // for.
    FFileName = FileName;
    // A missing file gives false with no log entry, unlike the failures below.
    if (FileName.isEmpty() || !QFileInfo::exists(FileName))
        return false;
    try {
        THTMLParser Parser;
        Parser.LoadFromFile(FileName);
        const TTagNode *Root = FindChildTag(Parser.Root(), PlaylistTexts::HistoryRoot());
        // A cut-off history file would show a day with fewer plays than it had.
        if (!Root || !Root->Complete) {
            LogMessage(LogSource(), llError, u"Błąd w pliku %1"_s.arg(FileName));
            return false;
        }
        // An item without a Blank attribute counts as not blank.
        for (const TTagNode *Item : FindTags(Root, u"Item"_s))
            FLines.append({Item->AttrText(u"hour"_s), Item->AttrText(u"artist"_s), Item->AttrText(u"title"_s),
                           Item->AttrText(u"time"_s), TextToBool(Item->Attr(u"Blank"_s), false)});
        return true;
    } catch (const EArError &E) {
        LogMessage(LogSource(), llError, u"Błąd ładowania play listy z pliku %1. (%2)"_s.arg(FileName, E.Message()));
    } catch (const std::exception &E) {
        LogMessage(LogSource(), llError,
                   u"Błąd ładowania play listy z pliku %1. (%2)"_s.arg(FileName, QString::fromUtf8(E.what())));
    }
    return false;
}
