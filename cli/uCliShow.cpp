/*
 * Prints one day's playlist as text, taking the accepted day when it has a file and the pending
 * one otherwise. RunShow chooses the file and passes it to HistoryLines or CurrentLines; both
 * return finished lines, and RunShow takes an empty list to mean that the file could not be read.
 * Only the pending day opens a session, so an accepted day is shown without starting the modules.
 */
#include "cli/uCliShow.h"

#include "cli/uCliOptions.h"
#include "cli/uCliSession.h"
#include "core/uArUtils.h"
#include "exports/uTextExport.h"
#include "playlists/uDayHistoryView.h"
#include "playlists/uResultModel.h"

using namespace Qt::StringLiterals;

namespace {

// An accepted day keeps only the texts it was shown with, so its rows are printed from them in
// the listing's shape.
QStringList HistoryLines(const QString &FileName, TDateTime Day)
{
    TDayHistoryView View;
    if (!View.LoadHistoryView(FileName))
        return {};
    QStringList Lines = TextExportLines({}, Day);
    // A row without an artist loses the dash as well, so the title follows the hour directly.
    for (const TDayHistoryView::TLine &L : View.Lines())
        Lines << (L.Artist.isEmpty() ? u"%1 %2 (%3)"_s.arg(L.Hour, L.Title, L.Time)
                                     : u"%1 %2 - %3 (%4)"_s.arg(L.Hour, L.Artist, L.Title, L.Time));
    return Lines;
}

// The pending playlist needs the library: its file holds song ids only.
QStringList CurrentLines(const QString &FileName, TDateTime Day, TCliOutput &Io)
{
    // Declared before the model and so destroyed after it: the model goes while the modules are
    // still up.
    TCliSession Session(Io);
    TResultModel Model;
    Model.SetDay(Day);
    if (!Model.LoadCurrentFile(FileName))
        return {};
    return TextExportLines(Model.DisplayedRows(), Day);
}

int RunShow(const QStringList &Args, TCliOutput &Io)
{
    TCliOptions Options(Args);
    const std::optional<QDate> Date = Options.Date(u"--date"_s);
    if (!Date)
        throw ECliUsage(u"Brak opcji --date RRRR-MM-DD."_s);
    Options.Finish();

    const TDateTime Day = EncodeDate(*Date);
    const QString History = ExistingDayFileName(TDayFileKind::History, Day);
    const QString Current = ExistingDayFileName(TDayFileKind::Current, Day);
    if (History.isEmpty() && Current.isEmpty()) {
        Io.Err << u"Brak play listy na dzień %1."_s.arg(Date->toString(u"yyyy-MM-dd"_s)) << u'\n';
        return ceFailure;
    }
    // When both files exist the accepted day wins and the pending file is not opened.
    const QStringList Lines = History.isEmpty() ? CurrentLines(Current, Day, Io) : HistoryLines(History, Day);
    if (Lines.isEmpty()) {
        Io.Err << u"Nie można odczytać play listy z pliku \"%1\"."_s.arg(History.isEmpty() ? Current : History)
               << u'\n';
        return ceFailure;
    }
    for (const QString &Line : Lines)
        Io.Out << Line << u'\n';
    return ceSuccess;
}

} // namespace

TCliCommand ShowCommand()
{
    return {u"show"_s,
            u"Wypisuje play listę dnia (zatwierdzoną, a gdy jej nie ma — bieżącą) w postaci wydruku tekstowego."_s,
            u"  --date RRRR-MM-DD   dzień\n"_s, RunShow};
}
