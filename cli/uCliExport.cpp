/*
 * Writes a day's playlist to a MIX, text or Simian file, a range of days to MIX files, and the
 * ZAiKS report. RunExport turns the options into a TDayExport; ExportOneDay then chooses between
 * the pending playlist and the accepted history, and the rows end in WriteMix or WriteListing. A
 * range goes to ExportMixRange instead, and RunZaiks works on its own. Small classes answer the
 * questions of the playlist code and send its messages to the streams. Malformed or missing
 * options throw ECliUsage before a session is opened; later failures are told on Io.Err and return
 * ceFailure.
 */
#include "cli/uCliExport.h"

#include "cli/uCliOptions.h"
#include "cli/uCliSession.h"
#include "core/uArUtils.h"
#include "core/uFileUtils.h"
#include "exports/uMIXFileExport.h"
#include "exports/uTextExport.h"
#include "exports/uZaiksReport.h"
#include "playlists/uDayHistoryView.h"
#include "playlists/uPlaylistDialogs.h"
#include "playlists/uResultModel.h"
#include "rules/uArOptions.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

using TShortenAnswer = IMixExportQuestions::TShortenAnswer;
using TRowList = QList<const TResultSongData *>;

// These are also the words typed on the command line: RunExport compares the first argument with
// them exactly, case included.
const QString FormatMix = u"mix"_s;
const QString FormatText = u"txt"_s;
const QString FormatSimian = u"simian"_s;

QString NoPlaylistText(TDateTime Day)
{
    return u"Brak play listy na dzień %1."_s.arg(CliDateText(Day));
}

QString SaveErrorText(const QString &FileName, const QString &Why)
{
    return u"Błąd podczas zapisywania pliku \"%1\". (%2)"_s.arg(FileName, Why);
}

QString SavedText(const QString &FileName)
{
    return u"Zapisano plik \"%1\"."_s.arg(FileName);
}

QString ShortenAnswerText(TShortenAnswer Answer)
{
    switch (Answer) {
    case TShortenAnswer::Fade: return u"Tak"_s;
    case TShortenAnswer::DontFade: return u"Nie"_s;
    // Leaves the switch for the return below it, so a value outside the enumeration also reads as
    // an abort.
    case TShortenAnswer::Abort: break;
    }
    return u"Przerwij"_s;
}

// The answer to the shortening question; nothing: the one stored with the category mix table.
using TShortenChoice = std::optional<TShortenAnswer>;

// The MIX writer's questions answered by the command's options. Each question goes to the
// error stream with the answer given, so an unattended run leaves a trace of what it decided.
class TCliMixQuestions : public IMixExportQuestions
{
public:
    // Io is kept by reference and has to outlive this object.
    TCliMixQuestions(TCliOutput &Io, bool ContinueOnOverrun, TShortenChoice Shorten)
        : FIo(Io), FContinue(ContinueOnOverrun), FShorten(Shorten)
    {}

    // The question is reported before the answer is returned, so the trace is already out if the
    // writer then stops.
    bool ConfirmOverrun(const QString &Text) override
    {
        Report(Text, FContinue ? u"Tak"_s : u"Nie"_s);
        return FContinue;
    }
    // With an answer from the options DontAskAgain is left as it came, so a later question is
    // answered and reported separately. Only the stored choice sets it, and that path reports
    // nothing.
    TShortenAnswer AskShortening(const QString &Text, bool &DontAskAgain) override
    {
        if (!FShorten) {
            // Giving back the stored answer with "don't ask again" keeps it as it is and lets the
            // writer use it for every later position without asking.
            DontAskAgain = true;
            // A true GetMixCSong stands for "don't fade"; without ArOptions the answer is Fade.
            return ArOptions && ArOptions->GetMixCSong() ? TShortenAnswer::DontFade : TShortenAnswer::Fade;
        }
        Report(Text, ShortenAnswerText(*FShorten));
        return *FShorten;
    }
    void ShowError(const QString &Text) override { FIo.Err << Text << u'\n' << Qt::flush; }

    // The line (from 0) the next question is about; the playlist export tells it.
    void SetLine(int Line) { FLine = Line; }

private:
    // Carriage returns would send a terminal back over the text already shown, so they become line
    // feeds.
    void Report(const QString &Text, const QString &Answer)
    {
        QString Shown = Text;
        Shown.replace(u'\r', u'\n');
        // FLine stays -1 until SetLine is called. Only WriteMix connects it, so the questions of a
        // range export carry no position number.
        if (FLine >= 0)
            FIo.Err << u"Pozycja %1: "_s.arg(FLine + 1);
        FIo.Err << Shown << u"\nOdpowiedź: "_s << Answer << u'\n' << Qt::flush;
    }

    TCliOutput &FIo;
    bool FContinue;
    TShortenChoice FShorten;
    int FLine = -1;
};

// The playlist code's messages reach the error stream. A song that has left the library is
// dropped from the rows, as the range export drops it without asking.
class TCliExportDialogs : public IPlaylistDialogs
{
public:
    explicit TCliExportDialogs(TCliOutput &Io) : FIo(Io) {}

    // The answer is yes whatever the kind of dialog; the text and the answer are both left on the
    // error stream.
    bool AskYesNo(TDialogKind, const QString &Text) override
    {
        FIo.Err << Text << u"\nOdpowiedź: Tak\n"_s << Qt::flush;
        return true;
    }
    void ShowMessage(TDialogKind, const QString &Text) override { FIo.Err << Text << u'\n' << Qt::flush; }
    // Nobody is there to choose a song, so no pick is given.
    std::optional<int> PickSong(const TBaseClockObject *, const TPickPlace &) override { return std::nullopt; }

private:
    TCliOutput &FIo;
};

// One day's export as the options describe it. Selected without a value means the whole day, which
// differs from a list; when present it comes from ParseSelected, so it is sorted, free of
// duplicates and not empty.
struct TDayExport
{
    QString Format;
    TDateTime Day = 0;
    QString OutFile;
    std::optional<QList<int>> Selected; // lines from 0, in day order
    bool ContinueOnOverrun = true;
    TShortenChoice Shorten = TShortenAnswer::Fade;
};

// "3,1,3" gives lines 0 and 2: numbers from 1 as the listing shows them, each taken once.
QList<int> ParseSelected(const QString &Text)
{
    QList<int> Lines;
    // An empty part is not a number, so "1,,3", a trailing comma and an empty value are all
    // refused. Spaces around a number are allowed.
    for (const QString &Part : Text.split(u',')) {
        bool Ok = false;
        const int Number = Part.trimmed().toInt(&Ok);
        if (!Ok || Number < 1)
            throw ECliUsage(u"Opcja --selected wymaga numerów pozycji od 1, rozdzielonych przecinkami."_s);
        if (!Lines.contains(Number - 1))
            Lines.append(Number - 1);
    }
    // Day order is also what lets CheckSelected look at the last entry alone.
    std::sort(Lines.begin(), Lines.end());
    return Lines;
}

// Expects a word that Options.Choice has already checked, so what is left at the end is "fade". No
// value stands for "stored" and makes TCliMixQuestions fall back on the setting.
TShortenChoice ShortenChoiceOf(const QString &Choice)
{
    if (Choice == u"stored"_s)
        return std::nullopt;
    if (Choice == u"nofade"_s)
        return TShortenAnswer::DontFade;
    if (Choice == u"abort"_s)
        return TShortenAnswer::Abort;
    return TShortenAnswer::Fade;
}

// An empty value, as in "--out=", counts as a missing option. A relative path is resolved against
// the current directory here, before a session is opened, so later code gets a full path.
QString AbsoluteOutFile(const std::optional<QString> &Out)
{
    if (!Out || Out->isEmpty())
        throw ECliUsage(u"Brak opcji --out PLIK."_s);
    return QDir::fromNativeSeparators(QFileInfo(*Out).absoluteFilePath());
}

bool CheckSelected(const std::optional<QList<int>> &Selected, qsizetype LineCount, TDateTime Day, TCliOutput &Io)
{
    if (!Selected || Selected->isEmpty() || Selected->last() < LineCount)
        return true;
    Io.Err << u"Play lista dnia %1 ma %2 pozycji; nie ma pozycji %3."_s.arg(CliDateText(Day))
                  .arg(LineCount)
                  .arg(Selected->last() + 1)
           << u'\n';
    return false;
}

// Call CheckSelected first, because Rows.at must not be given a line past the end. Only pointers
// are copied, so the owner of the rows has to live until the result has been written.
TRowList SelectRows(const TRowList &Rows, const std::optional<QList<int>> &Selected)
{
    if (!Selected)
        return Rows;
    TRowList Result;
    for (int Line : *Selected)
        Result.append(Rows.at(Line));
    return Result;
}

// Whatever is not FormatText is written as Simian. MIX does not get here: ExportCurrent branches
// it off, and the history path is taken for text alone.
int WriteListing(const TRowList &Rows, const TDayExport &Request, TCliOutput &Io)
{
    const QStringList Lines =
        Request.Format == FormatText ? TextExportLines(Rows, Request.Day) : SimianExportLines(Rows);
    QString Error;
    // The reason for a failure comes back through Error and is put into the message.
    if (!WriteFileAtomically(Request.OutFile, ExportLinesToBytes(Lines), &Error)) {
        Io.Err << SaveErrorText(Request.OutFile, Error) << u'\n';
        return ceFailure;
    }
    Io.Out << SavedText(Request.OutFile) << u'\n';
    return ceSuccess;
}

int WriteMix(const TRowList &Rows, const TDayExport &Request, TCliOutput &Io)
{
    auto Questions = std::make_shared<TCliMixQuestions>(Io, Request.ContinueOnOverrun, Request.Shorten);
    TPlaylistMixExport Export(Questions);
    // The hook keeps a plain pointer. Questions is declared before Export and so is destroyed
    // after it, which keeps the pointer valid for as long as the hook exists.
    Export.SetRevealHook([Q = Questions.get()](int Line) { Q->SetLine(Line); });
    // Unlike the listings, MIX gets all the rows with the selection beside them. The last argument
    // tells a missing --selected from a list, since value_or turns the missing one into an empty
    // list.
    if (!Export.ExportToMix(Rows, Request.Selected.value_or(QList<int>()), Request.OutFile,
                            Request.Selected.has_value())) {
        Io.Err << u"Plik \"%1\" nie został zapisany."_s.arg(Request.OutFile) << u'\n';
        return ceFailure;
    }
    Io.Out << SavedText(Request.OutFile) << u'\n';
    return ceSuccess;
}

// The pending playlist as the playlist window holds it; needs the running modules for the
// songs, the category names and the clock items.
int ExportCurrent(const QString &FileName, const TDayExport &Request, TCliOutput &Io)
{
    TResultModel Model(std::make_shared<TCliExportDialogs>(Io));
    Model.SetDay(Request.Day);
    if (!Model.LoadCurrentFile(FileName)) {
        Io.Err << u"Nie można odczytać play listy z pliku \"%1\"."_s.arg(FileName) << u'\n';
        return ceFailure;
    }
    if (!Model.CheckFilled())
        return ceFailure;
    // Rows holds plain pointers and owns nothing, so Model has to stay alive until the file is
    // written.
    const TRowList Rows = Model.DisplayedRows();
    if (!CheckSelected(Request.Selected, Rows.size(), Request.Day, Io))
        return ceFailure;
    // MIX takes the unfiltered rows; for the listings SelectRows narrows them first.
    if (Request.Format == FormatMix)
        return WriteMix(Rows, Request, Io);
    return WriteListing(SelectRows(Rows, Request.Selected), Request, Io);
}

// An accepted day keeps only its texts: start, artist (or clock item), title and play time.
std::vector<std::unique_ptr<TResultSongData>> HistoryRows(const TDayHistoryView &View)
{
    // The rows are allocated one by one, so pointers to them stay valid when the vector grows or
    // is moved out.
    std::vector<std::unique_ptr<TResultSongData>> Rows;
    for (const TDayHistoryView::TLine &L : View.Lines()) {
        auto Row = std::make_unique<TResultSongData>();
        Row->Blank = L.Blank;
        Row->Hour = TimeTextToMs(L.Hour);
        // A blank's "artist" is the name of its clock item, which the listing does not show.
        Row->ArtName = L.Blank ? QString() : L.Artist;
        Row->Title = L.Title;
        // The history holds no category, so the row must not keep one of its own.
        Row->Category.clear();
        Row->SetPlayTime(TimeTextToMs(L.Time));
        Rows.push_back(std::move(Row));
    }
    return Rows;
}

// Works from the history file alone, without opening a TCliSession. The rows are built anew by
// HistoryRows and then take the same check, selection and writing as a pending day.
int ExportHistoryText(const QString &FileName, const TDayExport &Request, TCliOutput &Io)
{
    TDayHistoryView View;
    if (!View.LoadHistoryView(FileName)) {
        Io.Err << u"Nie można odczytać play listy z pliku \"%1\"."_s.arg(FileName) << u'\n';
        return ceFailure;
    }
    // Owned keeps the rows alive while Rows only points at them, so it must last until
    // WriteListing returns.
    const auto Owned = HistoryRows(View);
    TRowList Rows;
    for (const auto &Row : Owned)
        Rows.append(Row.get());
    if (!CheckSelected(Request.Selected, Rows.size(), Request.Day, Io))
        return ceFailure;
    // Goes to the error stream as a notice, not a failure: the export continues and its own result
    // decides the exit code.
    Io.Err << u"Dzień %1 jest zatwierdzony: wykaz powstaje z historii emisji, bez nazw kategorii."_s.arg(
                  CliDateText(Request.Day))
           << u'\n';
    return WriteListing(SelectRows(Rows, Request.Selected), Request, Io);
}

// A pending playlist wins over a history of the same day. The history is used only when no pending
// file exists and the format is text; for the other formats the message says the day is accepted,
// so the user does not look for a lost playlist.
int ExportOneDay(const TDayExport &Request, TCliOutput &Io)
{
    const QString Current = ExistingDayFileName(TDayFileKind::Current, Request.Day);
    if (Current.isEmpty()) {
        const QString History = ExistingDayFileName(TDayFileKind::History, Request.Day);
        if (!History.isEmpty() && Request.Format == FormatText)
            return ExportHistoryText(History, Request, Io);
        if (History.isEmpty())
            Io.Err << NoPlaylistText(Request.Day) << u'\n';
        else
            Io.Err << u"Dzień %1 jest zatwierdzony; jego historia emisji nie wystarcza do zapisu w formacie %2."_s.arg(
                          CliDateText(Request.Day), Request.Format)
                   << u'\n';
        return ceFailure;
    }
    TCliSession Session(Io);
    // The session is closed after a failed export too. A failed Close spoils a good result, while
    // an earlier failure is returned as it is.
    const int Result = ExportCurrent(Current, Request, Io);
    const bool Closed = Session.Close();
    return Result == ceSuccess && !Closed ? ceFailure : Result;
}

// The day the range export stopped at, told the way the user can act on.
void ReportRangeStop(TDateTime Day, TCliOutput &Io)
{
    // No pending file explains the stop by itself; if there is one, the export of that day broke
    // off for another reason.
    if (ExistingDayFileName(TDayFileKind::Current, Day).isEmpty())
        Io.Err << NoPlaylistText(Day) << u'\n';
    else
        Io.Err << u"Eksport dnia %1 został przerwany."_s.arg(CliDateText(Day)) << u'\n';
}

int ExportMixRange(const QDate &First, const QDate &Last, bool ContinueOnOverrun, TShortenChoice Shorten,
                   TCliOutput &Io)
{
    // Checked before the session opens, so a reversed range costs no start-up. Equal dates are a
    // range of one day.
    if (First > Last)
        throw ECliUsage(MixTexts::InvalidDayRange());
    TCliSession Session(Io);
    if (MixFolder().isEmpty()) {
        // Without it the files would land wherever the command happens to run.
        Io.Err << u"Nie ustawiono katalogu plików MIX (\"PlayListy\" w pliku konfig.dat)."_s << u'\n';
        return ceFailure;
    }
    TPlayListToMIXFile Export(std::make_shared<TCliMixQuestions>(Io, ContinueOnOverrun, Shorten));
    const int Written = Export.ExportDays(EncodeDate(First), EncodeDate(Last));
    Io.Out << MixTexts::SavedFiles(Written) << u'\n';
    // The count of files is compared with the days in the range, both ends included: 1 to 5 March
    // gives daysTo 4, so 5 files are expected. If only 3 were written, the stop is reported for
    // First plus 3 days, 4 March. This relies on the days being written in order from First
    // without gaps.
    const bool All = Written == First.daysTo(Last) + 1;
    if (!All)
        ReportRangeStop(EncodeDate(First.addDays(Written)), Io);
    const bool Closed = Session.Close();
    // Files written before the stop are counted in the message above, yet an incomplete range is
    // still a failure.
    return All && Closed ? ceSuccess : ceFailure;
}

int RunExport(const QStringList &Args, TCliOutput &Io)
{
    const QStringList Formats = {FormatMix, FormatText, FormatSimian};
    // The format has to come first, because the options are read only from the arguments after it.
    if (Args.isEmpty() || !Formats.contains(Args.first()))
        throw ECliUsage(u"Podaj format: mix, txt lub simian."_s);
    TDayExport Request;
    Request.Format = Args.first();
    TCliOptions Options(Args.mid(1));
    const std::optional<QDate> Date = Options.Date(u"--date"_s);
    const std::optional<QDate> From = Options.Date(u"--from"_s);
    const std::optional<QDate> To = Options.Date(u"--to"_s);
    const std::optional<QString> Out = Options.Value(u"--out"_s);
    const std::optional<QString> Selected = Options.Value(u"--selected"_s);
    Request.ContinueOnOverrun = Options.Choice(u"--overrun"_s, {u"yes"_s, u"no"_s}, u"yes"_s) == u"yes"_s;
    Request.Shorten =
        ShortenChoiceOf(Options.Choice(u"--shorten"_s, {u"fade"_s, u"nofade"_s, u"abort"_s, u"stored"_s}, u"fade"_s));
    // Called after all the options have been taken and before their combinations are judged, so an
    // unknown argument is the first thing reported.
    Options.Finish();

    // Either end switches to range mode, where the files are named and placed by the range export.
    // A single date, an output file or a selection would have no meaning there and is refused
    // rather than ignored.
    if (From || To) {
        if (Request.Format != FormatMix || Date || Out || Selected)
            throw ECliUsage(
                u"Zakres dni (--from, --to) dotyczy tylko formatu mix, bez opcji --date, --out i --selected."_s);
        if (!From)
            throw ECliUsage(u"Brak opcji --from RRRR-MM-DD."_s);
        // Without --to the range is the one day of --from.
        return ExportMixRange(*From, To.value_or(*From), Request.ContinueOnOverrun, Request.Shorten, Io);
    }
    if (!Date)
        throw ECliUsage(u"Brak opcji --date RRRR-MM-DD."_s);
    Request.Day = EncodeDate(*Date);
    Request.OutFile = AbsoluteOutFile(Out);
    // Assigned only when the option is present, so that a missing one still means the whole day.
    if (Selected)
        Request.Selected = ParseSelected(*Selected);
    return ExportOneDay(Request, Io);
}

// Errors go out at once; information is held until the outcome says which stream it belongs on.
class TCliZaiksMessages : public IZaiksReportMessages
{
public:
    explicit TCliZaiksMessages(TCliOutput &Io) : FIo(Io) {}

    void ShowError(const QString &Text) override { FIo.Err << Text << u'\n' << Qt::flush; }
    // Kept back because the right stream depends on the result, which is known only after Generate
    // returns.
    void ShowInformation(const QString &Text) override { Information.append(Text); }

    QStringList Information;

private:
    TCliOutput &FIo;
};

// Dates and output path are checked before the session opens. The held messages are printed
// between Generate and Close, and anything but a written report ends in ceFailure, even if the
// session closes well.
int RunZaiks(const QStringList &Args, TCliOutput &Io)
{
    TCliOptions Options(Args);
    const std::optional<QDate> From = Options.Date(u"--from"_s);
    const std::optional<QDate> To = Options.Date(u"--to"_s);
    const std::optional<QString> Out = Options.Value(u"--out"_s);
    Options.Finish();
    if (!From)
        throw ECliUsage(u"Brak opcji --from RRRR-MM-DD."_s);
    const QString OutFile = AbsoluteOutFile(Out);

    TCliSession Session(Io);
    TZaiksReport Report;
    // Without --to the report covers the single day of --from.
    Report.SetDates(EncodeDate(*From), EncodeDate(To.value_or(*From)));
    TCliZaiksMessages Messages(Io);
    const TZaiksReport::TResult Result = Report.Generate(OutFile, Messages);
    // "No data" writes nothing, so a script must not take it for a report.
    QTextStream &Stream = Result == TZaiksReport::TResult::Written ? Io.Out : Io.Err;
    for (const QString &Text : std::as_const(Messages.Information))
        Stream << Text << u'\n';
    const bool Closed = Session.Close();
    return Result == TZaiksReport::TResult::Written && Closed ? ceSuccess : ceFailure;
}

} // namespace

// The option names, words and defaults in the help are plain text. A change in RunExport has to be
// repeated here.
TCliCommand ExportCommand()
{
    return {u"export"_s, u"Zapisuje play listę dnia do pliku MIX, TXT lub Simian; pliki MIX także dla zakresu dni."_s,
            u"  mix|txt|simian           format pliku (pierwszy argument)\n"
            u"  --date RRRR-MM-DD        dzień; bieżąca play lista (txt: także zatwierdzona historia)\n"
            u"  --out PLIK               plik wynikowy\n"
            u"  --selected N,M,...       tylko te pozycje (numery od 1); bez opcji cały dzień\n"
            u"  --from RRRR-MM-DD        mix: pierwszy dzień zakresu; pliki RRRRMMDD.mix w katalogu MIX\n"
            u"  --to RRRR-MM-DD          mix: ostatni dzień zakresu (domyślnie --from)\n"
            u"  --overrun yes|no         pozycja dłuższa od nagrania: kontynuuj (domyślnie) lub przerwij\n"
            u"  --shorten fade|nofade|abort|stored  skrócony utwór: wycisz (domyślnie), nie wyciszaj, przerwij\n"
            u"                           lub bez pytania według odpowiedzi zapisanej z tabelą miksów kategorii\n"_s,
            RunExport};
}

TCliCommand ZaiksCommand()
{
    return {u"zaiks"_s, u"Zapisuje raport do ZAIKS: utwory z play list zakresu dni i liczba ich emisji."_s,
            u"  --from RRRR-MM-DD        pierwszy dzień\n"
            u"  --to RRRR-MM-DD          ostatni dzień (domyślnie --from)\n"
            u"  --out PLIK               plik raportu\n"_s,
            RunZaiks};
}
