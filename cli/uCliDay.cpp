/*
 * Carries out the accept, revert, apply-package and clear-history commands on a day model. Each
 * handler reads all its options first, then passes its work to RunOnModel, which opens the
 * session, builds a TDayModel over the setup's library and history and leaves the day at the end.
 * Questions the model asks are answered by TCliDayDialogs from --yes. A usage error is thrown
 * before the session starts, a failed save inside it.
 */
#include "cli/uCliDay.h"

#include "startup/uModules.h"
#include "cli/uCliOptions.h"
#include "cli/uCliSession.h"
#include "clocks/uTimerPackeges.h"
#include "playlists/uResultModel.h"

#include <QDate>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

const QString DateHelp = u"  --date DATA      dzień: RRRR-MM-DD, DD.MM.RRRR lub RRRRMMDD\n"_s;
const QString YesHelp = u"  --yes            odpowiada „tak” na pytania (bez niej odpowiedź brzmi „nie”)\n"_s;

// The command line answers every question from --yes, so a script never waits for input.
class TCliDayDialogs : public IDayDialogs
{
public:
    TCliDayDialogs(TCliOutput &Io, bool Yes) : FIo(Io), FYes(Yes) {}

    bool AskYesNo(TDialogKind, const QString &Text) override { return Answer(Text); }
    bool AskOkCancel(const QString &Text) override { return Answer(Text); }
    void ShowMessage(TDialogKind Kind, const QString &Text) override
    {
        (Kind == TDialogKind::Error ? FIo.Err : FIo.Out) << Lines(Text) << u'\n';
    }
    std::optional<int> PickSong(const TBaseClockObject *, const TPickPlace &) override { return std::nullopt; }
    // The MIX file is written from the program's window; here the day is accepted without it,
    // as when the save dialog is cancelled.
    bool ExportDayMix(TResultModel &, TDateTime) override
    {
        FIo.Out << u"Plik MIX nie został zapisany.\n"_s;
        return true;
    }

private:
    static QString Lines(QString Text) { return Text.replace(u"\r\n"_s, u"\n"_s); }

    // The question and its answer go to standard output, so a log shows what was agreed to; the
    // hint about --yes goes to the error stream, and only when the answer was no.
    bool Answer(const QString &Text)
    {
        FIo.Out << Lines(Text) << (FYes ? u" [tak]\n"_s : u" [nie]\n"_s);
        if (!FYes)
            FIo.Err << u"Bez opcji --yes odpowiedź brzmi „nie”.\n"_s;
        return FYes;
    }

    TCliOutput &FIo;
    bool FYes;
};

QString DateText(TDateTime Day)
{
    return DecodeDate(Day).toString(u"dd.MM.yyyy"_s);
}

QString StateText(TDayView View)
{
    switch (View) {
    case TDayView::History: return u"zatwierdzona play lista"_s;
    case TDayView::Pending: return u"play lista do zatwierdzenia"_s;
    case TDayView::Future: return u"zegar"_s;
    default: return u"bez zegara"_s;
    }
}

// Asks DayState by date instead of an open model, so it tells the day's state rather than what the
// command set out to do.
void PrintState(TCliOutput &Io, TDateTime Day)
{
    Io.Out << u"Dzień %1: %2.\n"_s.arg(DateText(Day), StateText(TDayModel::DayState(Day)));
}

// A missing --date and an empty one are the same error; text in no known format is another. Both
// end as ceUsage.
TDateTime TakeDate(TCliOptions &Options)
{
    const QString Text = Options.Value(u"--date"_s).value_or(QString());
    if (Text.isEmpty())
        throw ECliUsage(u"Brak opcji --date."_s);
    TDateTime Date = 0;
    if (!ParseCliDate(Text, Date))
        throw ECliUsage(u"Niepoprawna data: %1"_s.arg(Text));
    return Date;
}

// Shows Day; false when its playlist or clock file cannot be read (the model has printed why).
// Day commands stop there: working on the page of a damaged file would treat it as empty.
bool ShowReadableDay(TDayModel &Model, TDateTime Day)
{
    Model.ShowDay(Day);
    return Model.ReadError().isEmpty();
}

// Runs Work on a day model inside the setup's session. The model lets go of its day before
// the modules go down, so the shown clock or playlist is saved while they are still there.
int RunOnModel(const TDayCommandSetup &Setup, TCliOutput &Io, bool Yes, const std::function<int(TDayModel &)> &Work)
{
    const auto Body = [&]() -> int {
        TDayModel Model(std::make_shared<TCliDayDialogs>(Io, Yes), Setup.Library, Setup.History);
        Model.SetTaskSink(Setup.TaskSink ? Setup.TaskSink : TResultModel::TTaskSink(AddGeneralTask));
        const int Result = Work(Model);
        // A day whose work cannot be saved is a failed command, whatever the work said.
        Model.LeaveDay().ThrowIfFailed();
        return Result;
    };
    return Setup.Session ? Setup.Session(Io, Body) : RunInSession(Io, Body);
}

int RunAccept(const TDayCommandSetup &Setup, TCliOptions Options, TCliOutput &Io)
{
    const TDateTime Date = TakeDate(Options);
    const bool Yes = Options.Flag(u"--yes"_s);
    Options.Finish();
    return RunOnModel(Setup, Io, Yes, [&](TDayModel &Model) -> int {
        // Showing the day finishes an acceptance that was stopped: that is what was asked.
        const bool Stopped = QFileInfo::exists(AcceptingFileName(Date));
        // The accepting file is looked for above, ahead of this call, since finishing the
        // acceptance here may remove it.
        if (!ShowReadableDay(Model, Date))
            return ceFailure;
        // Without this, a day whose acceptance was just finished would fail the pending test
        // below, and the command would report an error for work it had completed.
        if (Stopped && Model.View() == TDayView::History) {
            PrintState(Io, Date);
            return ceSuccess;
        }
        // A pending list with no lines is refused like a missing one, so an empty day is not
        // accepted.
        if (Model.View() != TDayView::Pending || Model.Playlist().LineCount() == 0) {
            Io.Err << u"Dzień %1 nie ma play listy do zatwierdzenia.\n"_s.arg(DateText(Date));
            return ceFailure;
        }
        const bool Accepted = Model.Accept();
        PrintState(Io, Date);
        return Accepted ? ceSuccess : ceFailure;
    });
}

int RunRevert(const TDayCommandSetup &Setup, TCliOptions Options, TCliOutput &Io)
{
    const TDateTime Date = TakeDate(Options);
    const bool Yes = Options.Flag(u"--yes"_s);
    Options.Finish();
    return RunOnModel(Setup, Io, Yes, [&](TDayModel &Model) -> int {
        if (!ShowReadableDay(Model, Date))
            return ceFailure;
        if (Model.View() == TDayView::Empty) {
            Io.Err << u"Dzień %1 nie ma nic do przywrócenia.\n"_s.arg(DateText(Date));
            return ceFailure;
        }
        const bool Stepped = Model.StepBack();
        // Leaving the day here, ahead of PrintState, makes a failed save end the command before
        // any state is printed; RunOnModel calls LeaveDay once more afterwards.
        Model.LeaveDay().ThrowIfFailed();
        PrintState(Io, Date);
        return Stepped ? ceSuccess : ceFailure;
    });
}

// Gives 0 when --days is absent or empty, which the caller reads as one pass of the package. The
// user cannot enter that value: "0", "-3" and "abc" throw ECliUsage.
int TakeDays(TCliOptions &Options)
{
    const QString Text = Options.Value(u"--days"_s).value_or(QString());
    if (Text.isEmpty())
        return 0;
    bool Ok = false;
    const int Days = Text.toInt(&Ok);
    if (!Ok || Days < 1)
        throw ECliUsage(u"Niepoprawna liczba dni: %1"_s.arg(Text));
    return Days;
}

// Lays the package end to end until Days days are covered. Each round shows the next uncovered
// day, applies the package from there and goes on from the day after the last one it set. With 14
// days and calls that set 7 each, the rounds start at First and First + 7; then Day - First is 14
// and the loop ends. The first failure stops it, and the lines already printed tell how far it
// got.
int ApplyPackageOver(TDayModel &Model, const TTimerPackage &Package, TDateTime First, int Days, TCliOutput &Io)
{
    TDateTime Day = First;
    while (Day - First < Days) {
        if (!ShowReadableDay(Model, Day))
            return ceFailure;
        const std::optional<TDateTime> Last = Model.ApplyPackage(Package);
        if (!Last)
            return ceFailure;
        Io.Out << u"Zestaw „%1” ustawiony na dni od %2 do %3.\n"_s.arg(Package.Name, DateText(Day), DateText(*Last));
        Day = *Last + 1;
    }
    return ceSuccess;
}

int RunApplyPackage(const TDayCommandSetup &Setup, TCliOptions Options, TCliOutput &Io)
{
    const TDateTime Date = TakeDate(Options);
    const QString Id = Options.Value(u"--package"_s).value_or(QString());
    if (Id.isEmpty())
        throw ECliUsage(u"Brak opcji --package."_s);
    const int Days = TakeDays(Options);
    const bool Yes = Options.Flag(u"--yes"_s);
    Options.Finish();
    return RunOnModel(Setup, Io, Yes, [&](TDayModel &Model) -> int {
        TTimerPackageList Packages;
        Packages.Load(TTimerPackageList::FileName());
        const TTimerPackage *Package = Packages.FindById(Id);
        if (!Package) {
            Io.Err << u"Nie ma zestawu zegarów o identyfikatorze %1.\n"_s.arg(Id);
            return ceFailure;
        }
        // An empty package is refused before the call below, where without --days its clock count
        // of 0 would be used as the number of days and the loop would end at once with success.
        if (Package->ClockCount() == 0) {
            Io.Err << u"Zestaw zegarów „%1” jest pusty.\n"_s.arg(Package->Name);
            return ceFailure;
        }
        return ApplyPackageOver(Model, *Package, Date, Days > 0 ? Days : Package->ClockCount(), Io);
    });
}

int RunClearHistory(const TDayCommandSetup &Setup, TCliOptions Options, TCliOutput &Io)
{
    const bool Yes = Options.Flag(u"--yes"_s);
    Options.Finish();
    return RunOnModel(Setup, Io, Yes, [&](TDayModel &Model) -> int {
        // Any question ClearHistory() asks gets its answer from --yes; a false result ends with
        // ceFailure and no message from here.
        if (!Model.ClearHistory())
            return ceFailure;
        Io.Out << u"Historia wyczyszczona.\n"_s;
        return ceSuccess;
    });
}

// Binds a setup to a handler and gives it the plain command signature. Setup is captured by value
// because the command outlives this call, and each run parses its arguments into a fresh
// TCliOptions, which the handler gets as its own.
TCliCommand MakeCommand(const QString &Name, const QString &Description, const QString &Options, TDayCommandSetup Setup,
                        int (*Run)(const TDayCommandSetup &, TCliOptions, TCliOutput &))
{
    return {Name, Description, Options, [Setup = std::move(Setup), Run](const QStringList &Args, TCliOutput &Io) {
                return Run(Setup, TCliOptions(Args), Io);
            }};
}

} // namespace

// Tries the three formats in turn, and the whole trimmed text must fit one: "01.03.2021" fails the
// first and matches the second, giving 1 March 2021. An impossible date such as "2021-02-30" fits
// none. Date is written only on success.
bool ParseCliDate(const QString &Text, TDateTime &Date)
{
    for (const QString &Format : {u"yyyy-MM-dd"_s, u"dd.MM.yyyy"_s, u"yyyyMMdd"_s}) {
        const QDate D = QDate::fromString(Text.trimmed(), Format);
        if (D.isValid()) {
            Date = EncodeDate(D);
            return true;
        }
    }
    return false;
}

TCliCommand AcceptDayCommand(TDayCommandSetup Setup)
{
    return MakeCommand(u"accept"_s,
                       u"Zatwierdza play listę dnia: zapisuje historię dnia i odtworzenia w bazie (bez pliku MIX)."_s,
                       DateHelp + YesHelp, std::move(Setup), RunAccept);
}

TCliCommand RevertDayCommand(TDayCommandSetup Setup)
{
    return MakeCommand(u"revert"_s, u"Cofa dzień o jeden etap: historia → play lista → zegar → pusty dzień."_s,
                       DateHelp + YesHelp, std::move(Setup), RunRevert);
}

TCliCommand ApplyPackageCommand(TDayCommandSetup Setup)
{
    return MakeCommand(u"apply-package"_s, u"Ustawia zegary zestawu na kolejne dni od podanego dnia."_s,
                       DateHelp +
                           u"  --package ID     identyfikator zestawu zegarów (zestawy.xml)\n"
                           u"  --days N         liczba dni do obsadzenia; zestaw jest powtarzany (domyślnie raz)\n"_s +
                           YesHelp,
                       std::move(Setup), RunApplyPackage);
}

TCliCommand ClearHistoryCommand(TDayCommandSetup Setup)
{
    return MakeCommand(u"clear-history"_s,
                       u"Kasuje historię odtworzeń, zatwierdzone i bieżące play listy; dzień startowy staje się "
                       u"dzisiejszym."_s,
                       YesHelp, std::move(Setup), RunClearHistory);
}
