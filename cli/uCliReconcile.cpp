/*
 * Implements two commands that work on accepted days: one makes them match a log of what was
 * aired, or undoes that, and the other writes a sample log derived from them. Both take their
 * options first, then open a TCliSession, let TReconciler finish a run that stopped part way, and
 * only then look at the days. Reports go to Io.Out while warnings and refusals go to Io.Err, so
 * JSON output stays parseable. Session.Close() has the last word: when it returns false, ceFailure
 * replaces the command's own status.
 */
#include "cli/uCliReconcile.h"

#include "cli/uCliOptions.h"
#include "cli/uCliSession.h"
#include "core/uArError.h"
#include "core/uArUtils.h"
#include "core/uFileUtils.h"
#include "core/uTimeUnits.h"
#include "reconcile/uAsRunDemo.h"
#include "reconcile/uReconcile.h"
#include "reconcile/uReconcileReport.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTime>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Exit statuses of "reconcile": applied or nothing to do, differences left by a dry run, bad
// input (an unreadable log, a day not accepted, wrong options).
constexpr int ExitDone = 0;
constexpr int ExitDifferences = 1;
constexpr int ExitBadInput = 2;

constexpr int DefaultToleranceMinutes = 10;
// 1440 minutes, a whole day, is the widest tolerance accepted; 0 is accepted too.
constexpr int MaxToleranceMinutes = 24 * 60;
constexpr int MaxDemoDays = 366;

// A relative path is resolved against the working directory at the moment of the call. Both
// commands call this before the session starts, so start-up cannot shift which file is meant.
QString AbsolutePath(const QString &Path)
{
    return QDir::fromNativeSeparators(QFileInfo(Path).absoluteFilePath());
}

void PrintJson(TCliOutput &Io, const QJsonObject &Object)
{
    Io.Out << QString::fromUtf8(QJsonDocument(Object).toJson(QJsonDocument::Indented));
}

// Dates go through CliDateText, so the JSON and the text lines spell a day the same way.
QJsonArray DatesJson(const QList<TDateTime> &Days)
{
    QJsonArray Array;
    for (const TDateTime Day : Days)
        Array.append(CliDateText(Day));
    return Array;
}

// Written to Io.Err, since Io.Out may have to carry a single JSON document.
void PrintCompleted(const QList<TDateTime> &Days, TCliOutput &Io)
{
    for (const TDateTime Day : Days)
        Io.Err << u"Dzień %1: dokończono przerwane uzgadnianie z emisją."_s.arg(CliDateText(Day)) << u'\n';
}

// Sorts the days into reconciled and not reconciled before touching anything, so a dry run and a
// real run report the same two lists. A day that was not reconciled is reported but is no error.
// With First later than Last both lists stay empty and the status is 0.
int RunUndo(TReconciler &Reconciler, TDateTime First, TDateTime Last, bool DryRun, bool Json, TCliOutput &Io)
{
    QList<TDateTime> Undone;
    QList<TDateTime> NotReconciled;
    // Both ends are included and adding 1 moves on by a day: a three-day range puts three days
    // into the two lists together.
    for (TDateTime Day = First; Day <= Last; Day += 1)
        (TReconciler::IsReconciled(Day) ? Undone : NotReconciled).append(Day);
    if (!DryRun)
        for (const TDateTime Day : std::as_const(Undone))
            Reconciler.Undo(Day);
    if (Json) {
        PrintJson(Io,
                  {{u"undone"_s, DatesJson(Undone)},
                   {u"notReconciled"_s, DatesJson(NotReconciled)},
                   {u"applied"_s, !DryRun}});
    } else {
        for (const TDateTime Day : std::as_const(Undone))
            Io.Out << (DryRun ? u"Dzień %1: zostałby przywrócony plan."_s : u"Dzień %1: przywrócono plan."_s)
                          .arg(CliDateText(Day))
                   << u'\n';
        for (const TDateTime Day : std::as_const(NotReconciled))
            Io.Out << u"Dzień %1: nie był uzgodniony z emisją."_s.arg(CliDateText(Day)) << u'\n';
        if (Undone.isEmpty())
            Io.Out << u"Nic do zrobienia."_s << u'\n';
    }
    // Status 1 is only for a dry run that found something to undo; a real undo of the same days
    // ends with 0.
    return DryRun && !Undone.isEmpty() ? ExitDifferences : ExitDone;
}

int RunReconcile(const QStringList &Args, TCliOutput &Io)
{
    TCliOptions Options(Args);
    const std::optional<QString> LogFile = Options.Value(u"--log"_s);
    const std::optional<QDate> From = Options.Date(u"--from"_s);
    const std::optional<QDate> To = Options.Date(u"--to"_s);
    const int Tolerance = Options.Int(u"--tolerance"_s, DefaultToleranceMinutes, 0, MaxToleranceMinutes);
    const bool DryRun = Options.Flag(u"--dry-run"_s);
    const bool Json = Options.Flag(u"--json"_s);
    const bool Undo = Options.Flag(u"--undo"_s);
    Options.Finish();
    if (!Undo && (!LogFile || LogFile->isEmpty()))
        throw ECliUsage(u"Brak opcji --log PLIK."_s);
    // An undo needs a range, not the log's contents. A log can supply both ends and --from alone
    // means that single day, but --to alone is refused because it leaves the start open.
    if (Undo && !LogFile && !From)
        throw ECliUsage(u"Opcja --undo wymaga opcji --log PLIK albo --from RRRR-MM-DD."_s);
    if (From && To && *To < *From)
        throw ECliUsage(u"Data --to jest wcześniejsza niż --from."_s);

    // The log is read before anything starts: bad input changes nothing.
    std::optional<TAsRunLog> Log;
    if (LogFile) {
        try {
            Log = ReadAsRunLog(AbsolutePath(*LogFile));
        } catch (const EArError &E) {
            Io.Err << E.Message() << u'\n';
            return ExitBadInput;
        }
        for (const QString &Skipped : std::as_const(Log->Skipped))
            Io.Err << Skipped << u'\n';
    }
    // The checks above guarantee a log or --from, so Log is dereferenced only when it was read. An
    // undo with --from but neither --log nor --to covers one day; with a log, a missing end is
    // taken from the log's own first or last day.
    const TDateTime First = From ? EncodeDate(*From) : Log->FirstDay();
    const TDateTime Last = To ? EncodeDate(*To) : From && !Log ? First : Log->LastDay();

    TCliSession Session(Io);
    TReconciler Reconciler;
    // A run stopped part way is finished first: its days are then the new ones, which the log is
    // compared with below.
    PrintCompleted(Reconciler.CompleteStopped(), Io);
    int Status = ExitDone;
    if (Undo) {
        Status = RunUndo(Reconciler, First, Last, DryRun, Json, Io);
    } else {
        // A dry run goes no further than this call, so Prepare must leave the stored days as they
        // are; Apply is the step that changes them.
        TReconcileRun Run = Reconciler.Prepare(*Log, First, Last, Tolerance * MsPerMinute);
        // One refusal stops the whole run: with nine good days and one refused, none is applied
        // and the status is 2.
        if (!Run.Refusals.isEmpty()) {
            Status = ExitBadInput;
        } else if (Run.Changed()) {
            if (DryRun) {
                Status = ExitDifferences;
            } else {
                for (TDayReconciliation &Day : Run.Days)
                    Reconciler.Apply(Day);
            }
        }
        // The report is built from the same Run after Apply has had its days by reference, so it
        // describes their state at the end of the run.
        if (Json) {
            QJsonObject Report = ReconcileReportJson(Run);
            Report.insert(u"skipped"_s, QJsonArray::fromStringList(Log->Skipped));
            Report.insert(u"dryRun"_s, DryRun);
            PrintJson(Io, Report);
        } else {
            for (const QString &Line : ReconcileReportLines(Run))
                Io.Out << Line << u'\n';
        }
        if (!Run.Refusals.isEmpty())
            Io.Err << u"Nic nie zmieniono."_s << u'\n';
    }
    // The report is already printed by now. An error met while closing still turns the status into
    // ceFailure, in place of ExitBadInput as well.
    return Session.Close() ? Status : ceFailure;
}

int RunDemoAsRun(const QStringList &Args, TCliOutput &Io)
{
    TCliOptions Options(Args);
    const std::optional<QDate> From = Options.Date(u"--from"_s);
    const std::optional<QDate> To = Options.Date(u"--to"_s);
    const std::optional<QString> Out = Options.Value(u"--out"_s);
    // Without --seed the seed is the fixed value 1, not a random one.
    const quint32 Seed = Options.Seed(u"--seed"_s).value_or(1);
    Options.Finish();
    if (!From)
        throw ECliUsage(u"Brak opcji --from RRRR-MM-DD."_s);
    if (!Out || Out->isEmpty())
        throw ECliUsage(u"Brak opcji --out PLIK."_s);
    const QDate Last = To.value_or(*From);
    // daysTo counts steps, not days, hence >=. From 1 January of a common year to the next 1
    // January is 365 steps, which is 366 days and still allowed; one day more is refused.
    if (Last < *From || From->daysTo(Last) >= MaxDemoDays)
        throw ECliUsage(u"Zakres dni --from … --to jest niepoprawny (najwyżej %1 dni)."_s.arg(MaxDemoDays));
    const QString OutFile = AbsolutePath(*Out);

    TCliSession Session(Io);
    TReconciler Reconciler;
    PrintCompleted(Reconciler.CompleteStopped(), Io);
    QList<TDayReconciliation> Days;
    for (QDate Date = *From; Date <= Last; Date = Date.addDays(1)) {
        const TDateTime Day = EncodeDate(Date);
        // A day without a history file has not been accepted. It is reported and left out, and the
        // rest of the range goes on.
        if (ExistingDayFileName(TDayFileKind::History, Day).isEmpty()) {
            Io.Err << NotAcceptedText(Day) << u'\n';
            continue;
        }
        Days.append(Reconciler.ReadDay(Day));
    }
    // Checked before writing, so a file already at --out is left alone when there is nothing to
    // put in it.
    if (Days.isEmpty()) {
        Io.Err << u"Brak zatwierdzonych dni w zakresie: dziennik emisji nie powstał."_s << u'\n';
        Session.Close();
        return ceFailure;
    }
    const TAsRunDemo Demo = MakeAsRunDemo(Days, Reconciler.Songs(), Seed);
    QString Error;
    if (!WriteFileAtomically(OutFile, Demo.Bytes, &Error)) {
        Io.Err << u"Błąd podczas zapisywania pliku \"%1\". (%2)"_s.arg(QDir::toNativeSeparators(OutFile), Error)
               << u'\n';
        Session.Close();
        return ceFailure;
    }
    // Takes milliseconds since midnight and drops the fraction of a second: 3723500 gives
    // 01:02:03.
    const auto Clock = [](int Ms) { return QTime::fromMSecsSinceStartOfDay(Ms).toString(u"HH:mm:ss"_s); };
    for (const TAsRunDemo::TChange &C : Demo.Changes) {
        // A dropped song has only a planned time and an added one only an aired time; the other
        // kinds show both.
        QString Times = C.Kind == TMatchKind::Dropped ? Clock(C.PlannedHour)
            : C.Kind == TMatchKind::Added             ? Clock(C.AiredHour)
                                                      : Clock(C.PlannedHour) + u" → "_s + Clock(C.AiredHour);
        Io.Out << u"%1: %2 %3 %4 - %5"_s.arg(CliDateText(C.Day), MatchKindText(C.Kind), Times, C.Artist, C.Title)
               << u'\n';
    }
    Io.Out << u"Zapisano dziennik emisji \"%1\": %2 pozycji z %3 dni."_s.arg(QDir::toNativeSeparators(OutFile))
                  .arg(Demo.Rows)
                  .arg(Days.size())
           << u'\n';
    return Session.Close() ? ceSuccess : ceFailure;
}

} // namespace

void AddReconcileCommands(TCliCommands &Commands)
{
    // The help repeats the default tolerance as plain text, so it has to be edited together with
    // DefaultToleranceMinutes.
    Commands.Add({u"reconcile"_s,
                  u"Uzgadnia zatwierdzone dni z dziennikiem emisji: historia, odtworzenia i raporty liczą to, co "
                  u"zostało wyemitowane."_s,
                  u"  --log PLIK               dziennik emisji (CSV lub JSON)\n"
                  u"  --from RRRR-MM-DD        pierwszy dzień (domyślnie pierwszy dzień dziennika)\n"
                  u"  --to RRRR-MM-DD          ostatni dzień (domyślnie ostatni dzień dziennika)\n"
                  u"  --tolerance MIN          odchylenie startu uznawane za zgodne z planem (domyślnie 10)\n"
                  u"  --dry-run                tylko raport, bez zmian; kod 1, gdy są różnice\n"
                  u"  --json                   raport w formacie JSON\n"
                  u"  --undo                   przywraca zaplanowane dni zakresu\n"
                  u"Kod wyjścia: 0 uzgodniono (lub nic do zrobienia), 1 różnice w próbie lub błąd, "
                  u"2 błędne dane.\n"_s,
                  RunReconcile});
    Commands.Add({u"demo-asrun"_s,
                  u"Zapisuje przykładowy dziennik emisji zatwierdzonych dni z typowymi zmianami (pominięty, "
                  u"przesunięty i dodany utwór)."_s,
                  u"  --from RRRR-MM-DD        pierwszy dzień\n"
                  u"  --to RRRR-MM-DD          ostatni dzień (domyślnie --from)\n"
                  u"  --out PLIK               plik CSV dziennika\n"
                  u"  --seed S                 ziarno losowania (domyślnie 1)\n"_s,
                  RunDemoAsRun});
}
