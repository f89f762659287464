#include "cli/uCliGenerate.h"

#include "startup/uModules.h"
#include "cli/uCliOptions.h"
#include "cli/uCliSession.h"
#include "clocks/uClockModel.h"
#include "clocks/uTimerList.h"
#include "clocks/uTimerPackeges.h"
#include "core/uArUtils.h"
#include "core/uMsgLog.h"
#include "db/uDBSongsModule.h"
#include "generation/uRandTimer.h"
#include "playlists/uResultModel.h"

#include <QElapsedTimer>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

constexpr int MaxDays = 3660;

// The generation's questions answered by the command's options; every question is a position
// the rules left without a song.
class TCliGenerationQuestions : public IGenerationQuestions
{
public:
    explicit TCliGenerationQuestions(TRandErrorAction OnEmpty) : FOnEmpty(OnEmpty) {}

    TRandErrorAction AskEmptyDraw(const QString &, TRandErrorAction, bool &) override
    {
        ++Refusals;
        return FOnEmpty;
    }
    // Unattended runs never put a song of a restricted label on the air.
    bool AskRestrictedLabel(const QString &) override { return false; }

    int Refusals = 0;

private:
    TRandErrorAction FOnEmpty;
};

// Messages of the playlist code reach the error stream; nothing is asked interactively.
class TCliPlaylistDialogs : public IPlaylistDialogs
{
public:
    bool AskYesNo(TDialogKind, const QString &Text) override
    {
        Messages.append(Text);
        return false;
    }
    void ShowMessage(TDialogKind, const QString &Text) override { Messages.append(Text); }
    std::optional<int> PickSong(const TBaseClockObject *) override { return std::nullopt; }

    QStringList Messages;
};

// Restores the stored answer to an empty draw whatever happens, so that the command's choice
// never reaches "konfig.dat".
class TErrorActionScope
{
public:
    explicit TErrorActionScope(TRandErrorAction Value) : FSaved(RandErrorAction) { RandErrorAction = Value; }
    ~TErrorActionScope() { RandErrorAction = FSaved; }

private:
    TRandErrorAction FSaved;
};

QString DateText(TDateTime Day)
{
    return DecodeDate(Day).toString(u"yyyy-MM-dd"_s);
}

QString FirstPackageClock()
{
    TTimerPackageList Packages;
    try {
        Packages.Load(TTimerPackageList::FileName());
    } catch (...) {
        return {};
    }
    for (int I = 0; I < Packages.Count(); ++I) {
        const TTimerPackage *P = Packages.PackageAt(I);
        // Applied from a day on, a package puts its last entry on that day.
        if (P->ClockCount() > 0 && P->ClockAt(P->ClockCount() - 1).HasClock())
            return P->ClockAt(P->ClockCount() - 1).Path;
    }
    return {};
}

QString FirstClockFile()
{
    TTimerList Clocks;
    Clocks.Refresh(true);
    return Clocks.Count() > 0 ? Clocks.At(0).Path : QString();
}

// The day's own plan first, then the clock the user named, then what a package or the clock
// list would give the day.
bool LoadDayClock(TClockModel &Clock, TDateTime Day, const QString &ClockFile, QString &Error)
{
    const QString Plan = ExistingDayFileName(dfPlan, Day);
    if (!Plan.isEmpty())
        return Clock.LoadClock(Plan, &Error);
    QString Path = ClockFile;
    if (Path.isEmpty())
        Path = FirstPackageClock();
    if (Path.isEmpty())
        Path = FirstClockFile();
    if (Path.isEmpty() || !QFileInfo::exists(Path)) {
        Error = Path.isEmpty() ? u"Brak zegara dla dnia %1."_s.arg(DateText(Day)) : u"Brak pliku \"%1\"."_s.arg(Path);
        return false;
    }
    return Clock.SetDayClock(Day, Path, &Error);
}

int CountEmpty(const TResultModel &Model)
{
    int N = 0;
    for (int I = 0; I < Model.LineCount(); ++I)
        if (Model.Line(I)->Empty)
            ++N;
    return N;
}

bool AcceptGenerated(TResultModel &Model, TDateTime Day, TCliPlaylistDialogs &Dialogs, QString &Error)
{
    const bool Accepted = Model.CheckFilled() && Model.AcceptDay(Day);
    if (!Accepted)
        Error = Dialogs.Messages.isEmpty() ? u"Nie można zatwierdzić dnia %1."_s.arg(DateText(Day))
                                           : Dialogs.Messages.join(u' ');
    return Accepted;
}

QString SummaryLine(TDateTime Day, const TDayGenerationResult &R)
{
    return u"%1: pozycje %2, puste %3, odmowy reguł %4, czas %5 s"_s.arg(DateText(Day))
        .arg(R.Positions)
        .arg(R.Empty)
        .arg(R.Refusals)
        .arg(QString::number(R.Seconds, 'f', 2));
}

int RunGenerate(const QStringList &Args, TCliOutput &Io)
{
    TCliOptions Options(Args);
    const std::optional<QDate> First = Options.Date(u"--date"_s);
    if (!First)
        throw ECliUsage(u"Brak opcji --date RRRR-MM-DD."_s);
    const int Days = Options.Int(u"--days"_s, 1, 1, MaxDays);
    TDayGenerationOptions Day;
    Day.ClockFile = Options.Value(u"--clock"_s).value_or(QString());
    Day.Accept = Options.Flag(u"--accept"_s);
    Day.OnEmpty =
        Options.Choice(u"--on-empty"_s, {u"stop"_s, u"continue"_s}, u"stop"_s) == u"continue"_s ? reContinue : reStop;
    Day.Seed = Options.Seed(u"--seed"_s);
    Options.Finish();

    TCliSession Session(Io);
    for (int I = 0; I < Days; ++I) {
        const TDateTime Date = EncodeDate(First->addDays(I));
        // A run that was stopped is repeated as it was given: the days it accepted are done,
        // and a day it was accepting is accepted with the playlist it had then.
        if (Day.Accept) {
            QString Error;
            if (CompleteAcceptedDay(Date, &Error)) {
                Io.Out << u"%1: zatwierdzony wcześniej\n"_s.arg(DateText(Date)) << Qt::flush;
                continue;
            }
            if (!Error.isEmpty()) {
                Io.Err << u"%1: %2\n"_s.arg(DateText(Date), Error);
                return ceFailure;
            }
        }
        const TDayGenerationResult R = GenerateDay(Date, I, Day);
        if (!R.Ok) {
            Io.Err << u"%1: %2\n"_s.arg(DateText(Date), R.Error);
            return ceFailure;
        }
        Io.Out << SummaryLine(Date, R) << u'\n' << Qt::flush;
    }
    return Session.Close() ? ceSuccess : ceFailure;
}

} // namespace

TDayGenerationResult GenerateDay(TDateTime Day, int DayIndex, const TDayGenerationOptions &Options)
{
    TDayGenerationResult R;
    QElapsedTimer Clock;
    Clock.start();
    if (!ExistingDayFileName(dfHistory, Day).isEmpty()) {
        R.Error = u"Dzień jest już zatwierdzony."_s;
        return R;
    }
    R.Error = CheckPreviousDay(Day);
    if (!R.Error.isEmpty())
        return R;
    TClockModel DayClock;
    if (!LoadDayClock(DayClock, Day, Options.ClockFile, R.Error))
        return R;

    auto Dialogs = std::make_shared<TCliPlaylistDialogs>();
    TResultModel Model(Dialogs);
    Model.SetTaskSink(AddGeneralTask);
    Model.SetDay(Day);
    auto Questions = std::make_shared<TCliGenerationQuestions>(Options.OnEmpty);
    bool Cancelled = false;
    {
        const TErrorActionScope Asking(reAsk);
        TRandTimer Timer(Questions);
        Timer.ResultWindow = &Model;
        if (Options.Seed)
            Timer.FixedSeed = *Options.Seed + quint32(DayIndex);
        Timer.SetDay(Day);
        if (!Timer.BuildSlots(DayClock.Positions()).Ok) {
            R.Error = UndefinedClockItemText();
            return R;
        }
        Timer.Generate();
        Cancelled = Timer.Cancelled;
    }
    // A stopped generation still leaves what it drew in the day's file, as the window does.
    Model.SetFileName(DayFileName(dfCurrent, Day));
    if (!Model.SaveCurrentFile(Model.FileName(), true)) {
        R.Error = u"Nie można zapisać pliku \"%1\"."_s.arg(Model.FileName());
        return R;
    }
    R.Positions = Model.LineCount();
    R.Empty = CountEmpty(Model);
    R.Refusals = Questions->Refusals;
    if (Cancelled) {
        R.Error = u"Losowanie przerwane: brak utworu dla pozycji (odmowy reguł: %1)."_s.arg(R.Refusals);
        return R;
    }
    if (Options.Accept && !AcceptGenerated(Model, Day, *Dialogs, R.Error))
        return R;
    R.Seconds = double(Clock.nsecsElapsed()) / 1e9;
    R.Ok = true;
    return R;
}

TCliCommand GenerateCommand()
{
    return {u"generate"_s, u"Układa play listy kolejnych dni według zegara dnia i reguł; opcjonalnie je zatwierdza."_s,
            u"  --date RRRR-MM-DD        pierwszy dzień\n"
            u"  --days N                 liczba kolejnych dni (domyślnie 1)\n"
            u"  --clock PLIK             zegar dla dni bez własnego planu\n"
            u"  --accept                 zatwierdza każdy ułożony dzień (historia emisji)\n"
            u"  --on-empty stop|continue gdy żaden utwór nie pasuje: przerwij (domyślnie) lub zostaw pustą pozycję\n"
            u"  --seed S                 ziarno losowania; bez niego losowanie zależy od zegara\n"_s,
            RunGenerate};
}
