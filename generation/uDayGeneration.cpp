/*
 * Draws one day's playlist from a clock and can accept it straight away. Run passes through
 * CheckDay, the choice of clock, the draws of a TRandTimer into a TResultModel, the save of that
 * model and, if asked, AcceptDay, which takes the same model over. A step that fails puts its text
 * in the result's Error and ends the run with Ok still false. Notes on failed draws and broken
 * rules go to a JSON file beside the playlist, and the readers at the end turn them back into
 * structures and text.
 */
#include "generation/uDayGeneration.h"

#include "clocks/uClockModel.h"
#include "clocks/uTimerList.h"
#include "clocks/uTimerPackeges.h"
#include "core/uArUtils.h"
#include "core/uFileUtils.h"
#include "core/uMsgLog.h"
#include "db/uDBSongsModule.h"
#include "playlists/uDayModel.h"
#include "playlists/uResultModel.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

QString DateText(TDateTime Day)
{
    return DecodeDate(Day).toString(u"yyyy-MM-dd"_s);
}

// A package file that fails to load counts as no package, so LoadClock goes on to the clock folder
// instead of stopping.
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

// Shared by the writer and both readers: under a changed key the notes already on disk would read
// as empty lists.
const QString PositionsKey = u"positions"_s;
const QString BrokenKey = u"broken"_s;

int CountEmpty(const TResultModel &Model)
{
    int N = 0;
    for (int I = 0; I < Model.LineCount(); ++I)
        if (Model.Line(I)->Empty)
            ++N;
    return N;
}

} // namespace

// Written atomically so the window never reads half a file; no notes, no file.
void SaveEmptyPositions(TDateTime Day, const std::vector<TEmptyPositionReport> &Positions,
                        const std::vector<TBrokenRulePosition> &Broken)
{
    const QString FileName = EmptyPositionsFileName(Day);
    if (Positions.empty() && Broken.empty()) {
        // Notes left by an earlier generation would otherwise be read as belonging to the new
        // playlist.
        QFile::remove(FileName);
        return;
    }
    QJsonArray List;
    for (const TEmptyPositionReport &P : Positions) {
        // The place in the array is the rule kind: the third number counts refusals by
        // TRuleKind(2). ReadEmptyPositions relies on the same order.
        QJsonArray Refused;
        for (int N : P.Refused)
            Refused.append(N);
        List.append(QJsonObject{
            {u"start"_s, P.Start}, {u"item"_s, P.Item}, {u"candidates"_s, P.Candidates}, {u"refused"_s, Refused}});
    }
    QJsonArray BrokenList;
    for (const TBrokenRulePosition &B : Broken)
        BrokenList.append(
            QJsonObject{{u"start"_s, B.Start}, {u"item"_s, B.Item}, {u"songId"_s, B.SongId}, {u"rule"_s, int(B.Rule)}});
    QJsonObject Root{{PositionsKey, List}};
    if (!BrokenList.isEmpty())
        Root.insert(BrokenKey, BrokenList);
    const QByteArray Bytes = QJsonDocument(Root).toJson();
    QString Error;
    if (!WriteFileAtomically(FileName, Bytes, &Error))
        LogMessage(u"Losowanie"_s, llError, u"Błąd zapisu pliku %1. (%2)"_s.arg(FileName, Error));
}

TDayGeneration::TDayGeneration(IGenerationQuestionsPtr Questions, std::shared_ptr<IDayDialogs> Dialogs)
    : FQuestions(std::move(Questions)), FDialogs(std::move(Dialogs))
{}

TDayGeneration::~TDayGeneration() = default;

// Not a pure query: it may complete an acceptance that was interrupted, which changes the day on
// disk. The checks run in order and the first refusal is returned.
QString TDayGeneration::CheckDay(TDateTime Day, bool Accept)
{
    // Drops the fraction, so 45000.75 and 45000 lead to the same day's files.
    const TDateTime Date = std::floor(Day);
    // A day whose acceptance stopped is finished before anything is drawn for it: the server
    // may hold that playlist's plays, and a new playlist would add its own beside them.
    if (QFileInfo::exists(AcceptingFileName(Date))) {
        // Asked before CompleteAcceptedDay, since the history file may exist afterwards. It
        // separates a day finished just now, which gets its own message, from one that was already
        // in the history and falls through to the plain refusal below.
        const bool Pending = ExistingDayFileName(TDayFileKind::History, Date).isEmpty();
        QString Error;
        const bool Completed = CompleteAcceptedDay(Date, &Error);
        if (!Error.isEmpty())
            return u"%1 %2"_s.arg(UnfinishedAcceptanceText(Date), Error);
        if (Completed && Pending)
            return u"Zatwierdzanie dnia %1 zostało dokończone play listą, która była wtedy zatwierdzana. "
                   u"Aby ułożyć dzień od nowa, najpierw cofnij jego zatwierdzenie."_s.arg(DateText(Date));
    }
    if (!ExistingDayFileName(TDayFileKind::History, Date).isEmpty())
        return u"Dzień jest już zatwierdzony."_s;
    // Checked before drawing: a day that could not be accepted afterwards would be left
    // generated but pending, which is not what was asked for.
    if (Accept) {
        const QString Refusal = TDayModel::PreviousDayBlocksAcceptance(Date);
        if (!Refusal.isEmpty())
            return Refusal;
    }
    return CheckPreviousDay(Date);
}

// The day's own plan first, then the clock the caller named, then what a package or the clock
// list would give the day.
bool TDayGeneration::LoadClock(TClockModel &Clock, TDateTime Day, const TDayGenerationOptions &Options, QString &Error)
{
    // A plan file settles the matter: if it fails to load, that error is returned and neither
    // ClockFile nor a package is tried.
    const QString Plan = ExistingDayFileName(TDayFileKind::Plan, Day);
    if (!Plan.isEmpty())
        return Clock.LoadClock(Plan, &Error);
    QString Path = Options.ClockFile;
    if (Path.isEmpty())
        Path = FirstPackageClock();
    if (Path.isEmpty())
        Path = FirstClockFile();
    // Reached with a path from any of the three sources. A ClockFile that was named but does not
    // exist is an error here and is not replaced by a package's clock; an empty path means no
    // source had one.
    if (Path.isEmpty() || !QFileInfo::exists(Path)) {
        Error = Path.isEmpty() ? u"Brak zegara dla dnia %1."_s.arg(DateText(Day)) : u"Brak pliku \"%1\"."_s.arg(Path);
        return false;
    }
    return Clock.SetDayClock(Day, Path, &Error);
}

// The callbacks capture this object, so the timer must not outlive it; Run keeps the timer in a
// local scope.
void TDayGeneration::AttachProgress(TRandTimer &Timer)
{
    // The caller's cancel reaches the generation at its next report, on the generating thread,
    // so the timer's own flag is never written from another thread.
    Timer.OnInfo = [this](TBasePrgressObject *, const QString &Info, bool &Stop) {
        DoInfo(Info, Stop);
        // A stop set by the receiver of DoInfo is kept; the cancel flag can only add one.
        Stop = Stop || FCancelRequested;
    };
    Timer.OnStep = [this](TBasePrgressObject *) { DoStep(); };
    Timer.OnSetMax = [this](TBasePrgressObject *, int Max) { DoSetMax(Max); };
}

bool TDayGeneration::AcceptDay(TDateTime Day, std::unique_ptr<TResultModel> Saved, TDayGenerationResult &Result)
{
    TDayModel Days(FDialogs);
    Days.SetTaskSink(FTaskSink);
    // The model moves into the day model here. Any view other than Pending means there is no
    // playlist waiting for acceptance, so nothing is accepted.
    if (Days.ShowSavedDay(Day, std::move(Saved)) != TDayView::Pending) {
        Result.Error = u"Brak play listy na dzień %1."_s.arg(DateText(Day));
        return false;
    }
    // Positions left empty would go on air as silence; a person fills them before acceptance.
    if (!Days.Playlist().CheckFilled()) {
        Result.Error = u"Play lista zawiera nie wypełnione pozycje."_s;
        return false;
    }
    Result.Accepted = Days.Accept();
    if (SongsModule)
        SongsModule->WaitForQueue(); // the next day's generation reads these plays back
    // AcceptError may be empty, and trimming then removes the space left before its placeholder.
    if (!Result.Accepted)
        Result.Error =
            u"Nie można zatwierdzić dnia %1. %2"_s.arg(DateText(Day), Days.Playlist().AcceptError()).trimmed();
    return Result.Accepted;
}

TDayGenerationResult TDayGeneration::Run(TDateTime Date, const TDayGenerationOptions &Options)
{
    TDayGenerationResult R;
    QElapsedTimer Elapsed;
    Elapsed.start();
    // Clears a cancel left from the previous run; a Cancel called before this point has no effect
    // on this one.
    FCancelRequested = false;
    const TDateTime Day = std::floor(Date);
    R.Error = CheckDay(Day, Options.Accept);
    if (!R.Error.isEmpty())
        return R;
    TClockModel DayClock;
    // A clock given in Options bypasses the day's plan and ClockFile altogether, so DayClock stays
    // unused.
    if (!Options.Clock && !LoadClock(DayClock, Day, Options, R.Error))
        return R;
    const TClockModel &Clock = Options.Clock ? *Options.Clock : DayClock;

    auto Model = std::make_unique<TResultModel>(FDialogs);
    Model->SetTaskSink(FTaskSink);
    Model->SetDay(Day);
    bool Cancelled = false;
    {
        // The timer holds a bare pointer to the model, so it lives in this inner scope and is gone
        // before the model is saved and handed on.
        TRandTimer Timer(FQuestions);
        AttachProgress(Timer);
        Timer.ResultWindow = Model.get();
        Timer.EmptyDrawAnswer = Options.EmptyDrawAnswer;
        Timer.FixedSeed = Options.Seed;
        // The pool belongs to this object, not to the run, so the next day's Run can reuse the
        // candidates.
        Timer.CandidatePool = FCandidates;
        bool Stop = false;
        DoInfo(GeneratePreparingText(), Stop);
        Timer.SetDay(Day);
        R.Clock = Timer.BuildSlots(Clock.Positions());
        // Returns before the save, so a clock that cannot be drawn leaves the day's current file
        // as it was.
        if (!R.Clock.Ok) {
            R.Error = UndefinedClockItemText();
            return R;
        }
        // Stop holds the answer to the preparing message; a stop given that early skips the draws.
        if (!Stop && !FCancelRequested)
            Timer.Generate();
        // A run can be stopped by the preparing message, by the timer itself or by Cancel. The
        // flag is read again because a Cancel may arrive after the last progress report.
        Cancelled = Stop || Timer.Cancelled || FCancelRequested;
        R.EmptyDraws = Timer.EmptyDraws;
        // Moved out because the timer ends with this scope.
        R.EmptyPositions = std::move(Timer.EmptyPositions);
        R.Repaired = Timer.RepairedPositions;
        R.BrokenRules = std::move(Timer.BrokenRules);
    }
    // A stopped generation still leaves what it drew in the day's file.
    Model->SetFileName(DayFileName(TDayFileKind::Current, Day));
    if (const TSaveResult Saved = Model->SaveCurrentFile(Model->FileName(), true); !Saved) {
        R.Error = Saved.Error();
        return R;
    }
    R.Saved = true;
    // Written only after the playlist was saved, so a failed save leaves the earlier notes alone.
    SaveEmptyPositions(Day, R.EmptyPositions, R.BrokenRules);
    // Counted now, because AcceptDay takes the model away below.
    R.Positions = Model->LineCount();
    R.Empty = CountEmpty(*Model);
    // Ok stays false here while Saved is true and the counts are filled, which tells a stopped run
    // from one that wrote nothing.
    if (Cancelled) {
        R.Error = R.EmptyDraws > 0
            ? u"Losowanie przerwane: brak utworu dla pozycji (odmowy reguł: %1)."_s.arg(R.EmptyDraws)
            : u"Losowanie przerwane."_s;
        return R;
    }
    if (Options.Accept && !AcceptDay(Day, std::move(Model), R))
        return R;
    // Set only for a run that succeeds, acceptance included: 2,500,000,000 ns gives 2.5.
    R.Seconds = double(Elapsed.nsecsElapsed()) / 1e9;
    R.Ok = true;
    return R;
}

std::vector<TEmptyPositionReport> ReadEmptyPositions(TDateTime Day)
{
    QFile File(EmptyPositionsFileName(Day));
    if (!File.open(QIODevice::ReadOnly))
        return {};
    std::vector<TEmptyPositionReport> Result;
    // Damaged JSON yields an empty document and so an empty list, the same as a file without
    // notes.
    const QJsonArray List = QJsonDocument::fromJson(File.readAll()).object().value(PositionsKey).toArray();
    for (const QJsonValue &Value : List) {
        const QJsonObject O = Value.toObject();
        TEmptyPositionReport P;
        P.Start = O.value(u"start"_s).toInt();
        P.Item = O.value(u"item"_s).toString();
        P.Candidates = O.value(u"candidates"_s).toInt();
        const QJsonArray Refused = O.value(u"refused"_s).toArray();
        // Bounded on both sides: surplus numbers in the file are ignored, and a shorter array
        // leaves the remaining kinds at their initial values.
        for (qsizetype I = 0; I < Refused.size() && I < RuleKindCount; ++I)
            P.Refused[size_t(I)] = Refused.at(I).toInt();
        Result.push_back(P);
    }
    return Result;
}

std::vector<TBrokenRulePosition> ReadBrokenRules(TDateTime Day)
{
    QFile File(EmptyPositionsFileName(Day));
    if (!File.open(QIODevice::ReadOnly))
        return {};
    std::vector<TBrokenRulePosition> Result;
    const QJsonArray List = QJsonDocument::fromJson(File.readAll()).object().value(BrokenKey).toArray();
    for (const QJsonValue &Value : List) {
        const QJsonObject O = Value.toObject();
        // A missing rule reads as -1 and the entry is skipped, as is a number outside the known
        // kinds, so the cast below yields only kinds RuleKindText can be asked for.
        const int Rule = O.value(u"rule"_s).toInt(-1);
        if (Rule < 0 || Rule >= RuleKindCount)
            continue;
        Result.push_back({O.value(u"start"_s).toInt(), O.value(u"item"_s).toString(), O.value(u"songId"_s).toInt(-1),
                          TRuleKind(Rule)});
    }
    return Result;
}

QString BrokenRuleText(const TBrokenRulePosition &Broken)
{
    // Start is in milliseconds: 43,380,000 becomes 12:03:00 once the part after the dot is cut
    // off.
    return u"%1 %2: %3 (nie naprawiono)"_s.arg(TextBeforeDot(MsToHHMMSSmmm(Broken.Start)), Broken.Item,
                                               RuleKindText(Broken.Rule));
}

QString RefusalSummary(const TEmptyPositionReport &Report)
{
    std::vector<int> Kinds;
    for (int K = 0; K < RuleKindCount; ++K)
        if (Report.Refused[size_t(K)] > 0)
            Kinds.push_back(K);
    // Stable, so kinds with equal counts stay in rule order. Refusals of 3, 0 and 12 for kinds 0,
    // 1 and 2 leave kinds 0 and 2, listed as 2 then 0; with no refusals the text is empty.
    std::stable_sort(Kinds.begin(), Kinds.end(),
                     [&Report](int A, int B) { return Report.Refused[size_t(A)] > Report.Refused[size_t(B)]; });
    QStringList Parts;
    for (int K : Kinds)
        Parts.append(u"%1 %2"_s.arg(RuleKindText(TRuleKind(K))).arg(Report.Refused[size_t(K)]));
    return Parts.join(u", "_s);
}
