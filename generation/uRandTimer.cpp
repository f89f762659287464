/*
 * Fills one day's clock with drawn songs. SetDay comes first, because it loads the list positions
 * that BuildSlots hands to the fixed lists; BuildSlots turns clock positions into slots, and
 * Generate then loads play statistics, cuts the slots into ranges and runs four priority passes
 * over them. Within a pass, drawn items wait in FPassItems, parallel to PassSlots, while
 * FPassChain gives a combined view for start times; StorePassItems moves them into the range at
 * the end. Cancelled is the shared stop flag: progress reports and refused empty positions set it,
 * and the loops test it between draws. The result leaves through HandOver, and the list positions
 * are saved for the following day.
 */
#include "generation/uRandTimer.h"

#include "clocks/uCategory.h"
#include "clocks/uClockObjList.h"
#include "core/uArError.h"
#include "core/uArUtils.h"
#include "core/uFileUtils.h"
#include "core/uMsgLog.h"
#include "generation/uFlowCheck.h"
#include "generation/uRequirementWatchDog.h"
#include "generation/uSongCache.h"
#include "generation/uStatsCache.h"
#include "playlists/uResultModel.h"
#include "rules/uArOptions.h"
#include "rules/uArSeparations.h"
#include "rules/uArTimeRanges.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

const QString LogSource = u"Losowanie"_s;
constexpr int ReportIntervalMs = 30;
constexpr int PreloadDays = 31;

QString ErrorText(const QString &Reason)
{
    return u"Błąd losowania: %1"_s.arg(Reason);
}

// Callers cast the result to size_t and compare it with their vector's size before indexing, so a
// category outside the vectors is left out of the shared targets instead of being an error.
int CategoryIndex(int CategoryId)
{
    return ArOptions ? ArOptions->Categories().IndexOfId(CategoryId) : TArSongCategories::NoIndex;
}

// The definition that decides what a position draws: a broadcast item draws as its master.
const TBaseClockObject *DrawingDefinition(const TBaseClockObject &Item)
{
    // Null when the master cannot be looked up; AddPositionSlot then refuses the position, which
    // stops BuildSlots.
    if (const auto *B = dynamic_cast<const TBroadcastItem *>(&Item))
        return ClockObjList ? ClockObjList->FindById(B->MasterId()) : nullptr;
    return &Item;
}

} // namespace

QString GenerateOperationText()
{
    return u"Trwa dobieranie nagrań..."_s;
}
QString GeneratePreparingText()
{
    return u"Przygotowywanie danych..."_s;
}
QString PreviousDayMissingText()
{
    return u"Najpierw należy ułożyć play listę na dzień poprzedni."_s;
}
QString UndefinedClockItemText()
{
    return u"Zegar zawiera niezdefiniowaną kategorię. Operacje nie może być kontynuowana."_s;
}
QString EmptyDrawCaption()
{
    return u"Błąd losowania"_s;
}
QString EmptyDrawStopText()
{
    return u"Przerwij losowanie"_s;
}
QString EmptyDrawContinueText()
{
    return u"Kontynuuj losowanie. Pozycję będzie można wypełnić ręcznie."_s;
}
QString DontAskAgainText()
{
    return u"Nie pytaj więcej"_s;
}

// An empty result means the generation may run. Either a current or a history file for the day
// before is enough.
QString CheckPreviousDay(TDateTime Day)
{
    const TDateTime Date = std::floor(Day);
    if (!ExistingDayFileName(TDayFileKind::Current, Date - 1).isEmpty() ||
        !ExistingDayFileName(TDayFileKind::History, Date - 1).isEmpty())
        return {};
    // The program's first day has no day before it, so Date equal to First passes. With First =
    // 45000, Day 45000.6 floors to 45000 and is allowed, while 45001 is refused if no file exists
    // for 45000. Without time ranges First is 0, so a missing previous day refuses any positive
    // date.
    const TDateTime First = ArTimeRanges ? std::floor(ArTimeRanges->First()) : 0;
    return First < Date ? PreviousDayMissingText() : QString();
}

// ---- creation -----------------------------------------------------------------------------

TRandTimer::TRandTimer(IGenerationQuestionsPtr AQuestions)
    : Stats(std::make_unique<TStatsCache>()), WatchDog(std::make_shared<TRequirementWatchDog>()),
      Questions(std::move(AQuestions))
{
    Characteristics = SongCache;
    // The two method A vectors get their size here, one cell per category known now; SlotTarget
    // falls back to the slot's own length for an index beyond them.
    const size_t Categories = ArOptions ? size_t(ArOptions->Categories().Count()) : 0;
    CategoryTimeLeft.assign(Categories, 0);
    CategorySlotsLeft.assign(Categories, 0);
    // The alternation goes by today's date, not by the day being generated, and is settled once
    // for the life of this object.
    SelectionFlags = ResolveSelectionFlags(RandMethod.ToByte(), QDate::currentDate());
    // The lambda holds its own shared pointer, so the question object stays alive as long as the
    // handler does. Without Questions the handler stays unset.
    if (Questions)
        OnLabelQuestion = [Q = Questions](const QString &Message) { return Q->AskRestrictedLabel(Message); };
    OnProcessMessages = [this] { PumpIfDue(); };
    FSinceReport.start();
}

// The header only forward-declares TStatsCache, and unique_ptr needs the complete type to delete
// it, so the destructor has to be defined where that type is included.
TRandTimer::~TRandTimer() = default;

quint8 TRandTimer::ResolveSelectionFlags(quint8 Flags, const QDate &Today)
{
    // Only a request for both methods is resolved; any other combination passes through, as do the
    // remaining bits. 1 February is day 32, even, so B is cleared and A stays. In a common year 31
    // December is day 365 and 1 January is day 1, both odd, so B runs on two days in a row.
    if ((Flags & sfMethodA) && (Flags & sfMethodB))
        Flags &= quint8(~(Today.dayOfYear() % 2 ? sfMethodA : sfMethodB));
    return Flags;
}

QString TRandTimer::ListPositionFileName(TDateTime Day)
{
    return AppFilePath(u"List/"_s + DateToFileName(u"dat"_s, std::floor(Day)));
}

// Must run before BuildSlots, since ListState passes SavedListPositions on when it builds a list's
// state, and before Generate, which uses Day for the statistics and the saved file.
void TRandTimer::SetDay(TDateTime ADay)
{
    Day = std::floor(ADay);
    // Cleared before the file is looked for, so a missing or unreadable file leaves no positions
    // from an earlier call.
    SavedListPositions.clear();
    const QString Previous = ListPositionFileName(Day - 1);
    if (QFileInfo::exists(Previous)) {
        QFile File(Previous);
        // SaveListPositions ends each line with a line break, which would yield an empty last
        // entry if empty parts were kept. A file that cannot be opened is logged and the day goes
        // on without saved positions.
        if (File.open(QIODevice::ReadOnly))
            SavedListPositions =
                FromCp1250(File.readAll()).split(QRegularExpression(u"\r\n|\n|\r"_s), Qt::SkipEmptyParts);
        else
            LogMessage(LogSource, llError, ErrorText(File.errorString()));
    }
    // A generation that fails half-way must not leave the positions of an older run behind.
    QFile::remove(ListPositionFileName(Day));
}

// Takes ownership and appends. BuildRanges walks Slots in this order and takes range ends from
// neighbouring starts, so slots must be added in time order.
void TRandTimer::AddSlot(std::unique_ptr<TBaseRandObj> Slot)
{
    Slot->Timer = this;
    Slot->Stats = Stats.get();
    Slots.push_back(std::move(Slot));
}

TRandListData *TRandTimer::ListState(const TDetailPlayList &ListItem)
{
    // One state per list id lets several positions of the same list continue from one another. The
    // states sit behind unique_ptr, so the raw pointers kept in slots stay valid when the vector
    // grows. A state whose Build fails is not stored, and the null makes AddPositionSlot fail.
    for (const auto &State : ListStates)
        if (State->ListId == ListItem.Id())
            return State.get();
    auto State = std::make_unique<TRandListData>();
    if (!State->Build(ListItem.Id(), ListItem.Name(), ListItem.Songs(), ListItem.RepList(), SavedListPositions,
                      OnLabelQuestion, SongSource))
        return nullptr;
    ListStates.push_back(std::move(State));
    return ListStates.back().get();
}

// ---- slots from the clock -------------------------------------------------------------------

TSlotBuildResult TRandTimer::BuildSlots(const TClockPositions &Positions)
{
    for (int P = 0; P < int(Positions.size()); ++P) {
        const TClockObjData &Position = *Positions[size_t(P)];
        // A broadcast without an item also goes to AddPositionSlot, which refuses it, so the
        // failure names the top-level position. A broadcast with an item adds only its children;
        // if the third child of position 4 fails, the result is {false, 4, 2}. Slots added before
        // a failure remain in Slots.
        if (!Position.IsBroadcast() || !Position.Item) {
            if (!AddPositionSlot(Position))
                return {false, P, -1};
            continue;
        }
        for (int C = 0; C < int(Position.Children.size()); ++C)
            if (!AddPositionSlot(*Position.Children[size_t(C)]))
                return {false, P, C};
    }
    return {};
}

bool TRandTimer::AddPositionSlot(const TClockObjData &Position)
{
    if (!Position.Item)
        return false;
    const TBaseClockObject &Item = *Position.Item;
    // Two objects take part from here on: Definition chooses the slot type and what is drawn,
    // while Item, the clock's own entry, supplies the name, labels, restrictions and priority.
    // They differ only for a broadcast item.
    const TBaseClockObject *Definition = DrawingDefinition(Item);
    if (!Definition)
        return false;

    std::unique_ptr<TBaseRandObj> Slot;
    if (const auto *List = dynamic_cast<const TDetailPlayList *>(Definition)) {
        TRandListData *State = ListState(*List);
        if (!State)
            return false;
        auto S = std::make_unique<TPlayListObj>();
        S->ListData = State;
        S->RandomOrder = List->RndList();
        S->FullCycles = List->RepList();
        // A list position takes no length from the clock. BuildRanges can still give it one when
        // it stands alone in its range.
        S->PlayTime = 0;
        Slot = std::move(S);
    } else if (const auto *Blank = dynamic_cast<const TBlankCategory *>(Definition)) {
        auto S = std::make_unique<TBlankObj>();
        // A text on the clock item itself takes precedence over the blank category's general one.
        S->Info = Item.UserInfo().isEmpty() ? Blank->Info() : Item.UserInfo();
        S->PlayTime = SlotSecondsToMs(Position.PlayTime);
        Slot = std::move(S);
    } else if (dynamic_cast<const TCategory *>(Definition)) {
        auto S = std::make_unique<TRandObj>(WatchDog);
        S->PlayTime = SlotSecondsToMs(Position.PlayTime);
        S->Vocals = Position.ConditionIdList(TClockColumn::Vocal);
        S->Atmospheres = Position.ConditionIdList(TClockColumn::Mood);
        S->Tempos = Position.ConditionIdList(TClockColumn::Tempo);
        S->Languages = Position.ConditionIdList(TClockColumn::Language);
        S->Types = Position.ConditionIdList(TClockColumn::Type);
        S->Years = Position.ConditionIdList(TClockColumn::Years);
        S->AllConditions = Position.Any;
        S->Label1 = Item.Properties().lab1;
        S->Label2 = Item.Properties().lab2;
        Slot = std::move(S);
    } else {
        return false;
    }
    // For a broadcast item this is the master's id, although ConfigureSlot takes the name from the
    // broadcast item.
    Slot->ItemId = Definition->Id();
    ConfigureSlot(*Slot, Position, Item);
    AddSlot(std::move(Slot));
    return true;
}

void TRandTimer::ConfigureSlot(TBaseRandObj &Slot, const TClockObjData &Position, const TBaseClockObject &Item)
{
    // The requirement set-up behind the two setters below needs the slot's owner.
    Slot.Timer = this;
    // AddSlot sets the same two pointers again, because it also accepts slots that did not pass
    // through here.
    Slot.Stats = Stats.get();
    Slot.SetStartTime(Position.Start);
    Slot.StartsRange = Position.OwnStart;
    Slot.Name = Item.Name();
    Slot.IgnoreRestrictions = Item.Rest();
    Slot.HighPriority = Item.HPrior();
    Slot.SetExactTime(Item.ExTime());
    Slot.Separation = quint8(Item.SepEnb());
    Slot.SetSongCategory(Item.SCat());
}

// ---- the generation -------------------------------------------------------------------------

void TRandTimer::Generate()
{
    // Errors of both caught kinds are logged and end the run without reaching the caller. The list
    // positions are written after the try block, so that happens after a failure or a cancel as
    // well.
    try {
        // Without a fixed seed the low 32 bits of the millisecond clock are used, so two runs
        // normally differ.
        Seed(FixedSeed ? *FixedSeed : quint32(QDateTime::currentMSecsSinceEpoch() & 0xFFFFFFFFu));
        CandidatePool->StartDay((SongSource ? SongSource : SongsModuleSource())->Version());
        if (LoadRecentStats()) {
            for (const auto &Slot : Slots)
                Slot->Prepare();
            StartFlowRules();
            BuildRanges();
            DoSetMax(5 * int(Ranges.size()) + 2);
            // High-priority lists; high-priority categories and blanks; exact-time categories and
            // lists; the rest, which absorbs whatever the earlier passes left of each range.
            static constexpr std::array<TPassClasses, 4> Passes = {TPassClasses::HighLists, TPassClasses::High,
                                                                   TPassClasses::ExactTime, TPassClasses::Rest};
            // The passes form the outer loop, so a high-priority position late in the day is drawn
            // before an ordinary one in the morning and gets the first choice of songs.
            for (TPassClasses Pass : Passes)
                for (const auto &Range : Ranges)
                    RunPass(*Range, Pass);
            DoStep();
            if (!Cancelled) {
                FinalFit();
                KeepRulesAtFinalStarts();
            }
            DoStep();
            // A cancel during the passes skips the fitting and the rule check, but what was
            // already placed is still handed over.
            HandOver();
        }
    } catch (const EArError &E) {
        LogMessage(LogSource, llError, ErrorText(E.Message()));
    } catch (const std::exception &E) {
        LogMessage(LogSource, llError, ErrorText(QString::fromUtf8(E.what())));
    }
    SaveListPositions();
}

bool TRandTimer::LoadRecentStats()
{
    if (!LoadStatistics)
        return true;
    // The callback serves both as progress report and as stop button. Cancelled is set here too,
    // so that a stop is remembered after the loading has returned. When this method returns false,
    // Generate draws nothing.
    const bool Loaded = Stats->LoadDaysFor(Day, [this](int Percent, bool &Cancel) {
        bool Stop = false;
        DoInfo(u"Przygotowywanie danych (%1%)..."_s.arg(Percent), Stop);
        if (Stop)
            Cancelled = true;
        Cancel = Cancel || Cancelled;
    });
    if (!Loaded || Cancelled)
        return false;
    // The rules look back a month at most (the longest maximum period), the separation schedule
    // its own number of days: fetching those plays in a few exchanges spares the thousands of
    // candidates one server question each.
    const int Days = std::max(PreloadDays, ArSeparations ? ArSeparations->BlockDayCount() + 1 : 0);
    // The longer look-back wins: a schedule of 10 days gives max(31, 11) = 31 days, one of 40 days
    // gives 41.
    Stats->PreloadDatabasePlays(Day - Days);
    return true;
}

// The first slot opens a range even when it has no fixed start of its own. A range ends where the
// next one starts; the last ends at its last slot's start plus play time. The ranges hold plain
// pointers to slots owned by Slots.
void TRandTimer::BuildRanges()
{
    Ranges.clear();
    TTimerRange *Current = nullptr;
    for (const auto &Slot : Slots) {
        if (!Current || Slot->StartsRange) {
            if (Current)
                Current->End = Slot->StartTime;
            Ranges.push_back(std::make_unique<TTimerRange>(Slot->StartTime));
            Current = Ranges.back().get();
        }
        Current->AddSlot(Slot.get());
    }
    if (Current)
        Current->End = Slots.back()->StartTime + Slots.back()->PlayTime;
    if (Ranges.size() < 2)
        return;
    // A lone position between two fixed starts has nothing to share the range with: it must
    // fill it exactly.
    for (size_t R = 0; R < Ranges.size(); ++R) {
        if (Ranges[R]->SlotCount() != 1)
            continue;
        TBaseRandObj *Slot = Ranges[R]->RangeSlots.first();
        // A lone slot at 32400000 ms (09:00) followed by a range at 32700000 ms (09:05) gets a
        // PlayTime of 300000 ms. In the last range there is no next start to measure against, so a
        // lone slot there becomes exact but keeps its own length.
        Slot->SetExactTime(true);
        if (R + 1 < Ranges.size())
            Slot->PlayTime = Ranges[R + 1]->RangeSlots.first()->StartTime - Slot->StartTime;
    }
}

// ---- method A -------------------------------------------------------------------------------

void TRandTimer::ComputeCategoryTargets(const TTimerRange &Range)
{
    // Each category's target is the average play time of its slots in this pass: 180000, 200000
    // and 240000 ms give 620000 / 3 = 206666 ms for each of the three. Exact-time slots stay out
    // of both sum and count. PassSlots must already be filled for this range.
    std::vector<qint64> Sums(CategoryTimeLeft.size(), 0);
    std::fill(CategorySlotsLeft.begin(), CategorySlotsLeft.end(), 0);
    for (int SlotIndex : PassSlots) {
        const TBaseRandObj &Slot = *Range.RangeSlots.at(SlotIndex);
        const size_t C = size_t(CategoryIndex(Slot.SongCategory));
        if (Slot.ExactTime() || C >= Sums.size())
            continue;
        Sums[C] += Slot.PlayTime;
        ++CategorySlotsLeft[C];
    }
    for (size_t C = 0; C < Sums.size(); ++C)
        CategoryTimeLeft[C] = CategorySlotsLeft[C] > 0 ? int(Sums[C] / CategorySlotsLeft[C]) : 0;
}

int TRandTimer::SlotTarget(const TBaseRandObj &Slot) const
{
    // An exact-time position has a length of its own that no shared target may change.
    if (!MethodA() || Slot.ExactTime())
        return Slot.PlayTime;
    // A target of 0 means that the category has no budget to share, either because no slot is left
    // or because earlier draws used it up; the slot's own length then applies.
    const size_t C = size_t(CategoryIndex(Slot.SongCategory));
    if (C >= CategoryTimeLeft.size() || CategoryTimeLeft[C] <= 0)
        return Slot.PlayTime;
    return CategoryTimeLeft[C];
}

// Spreads the difference between target and drawn length over the category's remaining slots. With
// three slots at 206666 ms and a song of 250000 ms, 619998 - 250000 = 369998 ms remain, so the
// next two aim at 184999 ms. If the songs overspend the budget the target becomes 0.
void TRandTimer::ConsumeCategoryTarget(const TBaseRandObj &Slot, int Length)
{
    const size_t C = size_t(CategoryIndex(Slot.SongCategory));
    if (!MethodA() || Slot.ExactTime() || C >= CategoryTimeLeft.size() || CategorySlotsLeft[C] <= 0)
        return;
    const int Left = CategorySlotsLeft[C] - 1;
    // Computed before the counter is lowered, because the budget still includes the slot just
    // drawn. The 64-bit product avoids overflow.
    const qint64 Rest = qint64(CategoryTimeLeft[C]) * CategorySlotsLeft[C] - Length;
    CategorySlotsLeft[C] = Left;
    CategoryTimeLeft[C] = Left > 0 && Rest > 0 ? int(Rest / Left) : 0;
}

// ---- one pass over one range --------------------------------------------------------------

void TRandTimer::RunPass(TTimerRange &Range, TPassClasses Pass)
{
    // Counted before the early return below, so a pass with nothing to draw still moves the
    // progress.
    DoStep();
    PassSlots.clear();
    FPassItems.clear();
    // Cells filled by an earlier pass are skipped, so no pass draws over another's item.
    for (int I = 0; I < Range.SlotCount(); ++I)
        if (!Range.Item(I) && PassTakes(Pass, Range.RangeSlots.at(I)->PriorityClass))
            PassSlots.append(I);
    if (PassSlots.isEmpty())
        return;
    // True when this pass fills the last empty cells: in a range of 6 with 2 placed, a pass taking
    // 4 is the last. Until then the total length is not known, so fitting has to wait.
    const bool LastPass = int(PassSlots.size()) + Range.PlacedCount() == Range.SlotCount();
    FPassItems.resize(size_t(PassSlots.size()));
    PrepareChain(Range);
    RefitCount = 0;
    if (MethodA())
        ComputeCategoryTargets(Range);
    for (int K = 0; K < int(PassSlots.size()) && !Cancelled; ++K)
        DrawPassSlot(Range, K);
    if (!Cancelled && LastPass && (Pass == TPassClasses::High || Pass == TPassClasses::Rest))
        FitPass(Range, Pass);
    // Runs after a cancel too, so the items drawn so far reach the range and the hand-over.
    StorePassItems(Range);
}

void TRandTimer::DrawPassSlot(TTimerRange &Range, int PassIndex)
{
    const int SlotIndex = PassSlots.at(PassIndex);
    TBaseRandObj &Slot = *Range.RangeSlots.at(SlotIndex);
    ShowInfo(u"Dobieranie utworu: %1 - %2"_s.arg(TextBeforeDot(MsToHHMMSSmmm(Slot.StartTime)), Slot.Name));
    const int Target = SlotTarget(Slot);
    // Why lives in this call's frame and WhyNot points to it only during the draws, so WhyNot is
    // reset to null before the result is handled.
    TWhyNotCounts Why;
    WhyNot = &Why;
    auto Item = Slot.DrawItem(Target, PassStartMinute(Range, SlotIndex), TTolerance::AnyLength(),
                              TNearSide::LongerElseLongest, TDrawMode::Weighted, false);
    if (!Item && !Cancelled)
        Item = DrawRelaxingFlow(Slot, Target, PassStartMinute(Range, SlotIndex));
    WhyNot = nullptr;
    if (!Item) {
        // A cancel pressed during the draw is no failed draw to ask about.
        if (Cancelled)
            return;
        // Reported before the decision is taken, so the position that ends a run is on the list as
        // well.
        EmptyPositions.push_back({Slot.StartTime, Slot.Name, Why.Total(), Why.Counts()});
        if (!AllowEmptyPosition(Slot)) {
            Cancelled = true;
            return;
        }
        Item = EmptyItem(Slot, Target);
    }
    // A provisional start. ChainAfterDraw replaces it when an item is placed earlier in the range.
    Item->StartTime = Slot.StartTime;
    // The reference stays valid after the move below, because only the ownership changes hands,
    // not the object.
    TRandedItem &Drawn = *Item;
    FPassItems[size_t(PassIndex)] = std::move(Item);
    FPassChain[size_t(SlotIndex)] = &Drawn;
    // Must come before RecordItem, which stores the minute of the start, and before the target is
    // consumed, because linking the following item can change the drawn one's length.
    ChainAfterDraw(Range, PassIndex);
    Range.Dirty = true;
    RecordItem(Drawn);
    ConsumeCategoryTarget(Slot, Drawn.Length);
}

// The flow rules give way before any other rule does (see TFlowRelax): step by step, and only
// for the draw that found nothing under all of them. The why-not counts keep what refused each
// song first, under all the rules.
std::unique_ptr<TRandedItem> TRandTimer::DrawRelaxingFlow(TBaseRandObj &Slot, int Target, int Minute)
{
    // Without flow rules there is nothing to relax, and a repeated draw would face the same rules.
    if (!Flow)
        return nullptr;
    std::unique_ptr<TRandedItem> Item;
    for (const TFlowRelax Relax : {TFlowRelax::NoTransitions, TFlowRelax::NoRuns, TFlowRelax::NoFlowRules}) {
        Flow->Relax = Relax;
        Item = Slot.DrawItem(Target, Minute, TTolerance::AnyLength(), TNearSide::LongerElseLongest, TDrawMode::Weighted,
                             false);
        if (Item || Cancelled)
            break;
    }
    // Restored on success, failure and cancel alike, so the next position is again drawn under all
    // the flow rules.
    Flow->Relax = TFlowRelax::None;
    if (Item)
        ++FlowRelaxedDraws;
    return Item;
}

void TRandTimer::StartFlowRules()
{
    // Flow stays null when the program has no flow rules, which also switches off the relaxed
    // retries. The slots must exist by now, because Setup receives them.
    Flow.reset();
    if (const auto Rules = TFlowRuleSet::FromProgram()) {
        Flow = std::make_shared<TFlowDay>(Rules, SongSource ? SongSource : SongsModuleSource(), Stats.get(), Day);
        Flow->Setup(Slots);
    }
}

int TRandTimer::PassStartMinute(const TTimerRange &Range, int SlotIndex) const
{
    if (SlotIndex > 0)
        if (const TRandedItem *Before = Range.Item(SlotIndex - 1))
            return MsToMinutes(Before->StartTime + Before->Length);
    return MsToMinutes(Range.RangeSlots.at(SlotIndex)->StartTime);
}

// Builds two lookup tables over the items present when the pass starts. With 5 cells and items in
// cells 1 and 3, FNextPlaced is 1, 1, 3, 3, 5 and FPrevPlaced is -1, 1, 1, 3, 3. The draws of the
// pass do not update them; ChainAfterDraw allows for that.
void TRandTimer::PrepareChain(const TTimerRange &Range)
{
    FPassChain = CombinedItems(Range);
    const int Count = int(FPassChain.size());
    FNextPlaced.assign(size_t(Count), Count);
    FPrevPlaced.assign(size_t(Count), -1);
    for (int I = Count - 1; I >= 0; --I)
        FNextPlaced[size_t(I)] = FPassChain[size_t(I)] ? I : (I + 1 < Count ? FNextPlaced[size_t(I + 1)] : Count);
    for (int I = 0; I < Count; ++I)
        FPrevPlaced[size_t(I)] = FPassChain[size_t(I)] ? I : (I > 0 ? FPrevPlaced[size_t(I - 1)] : -1);
}

// Chaining the whole range after every draw made a day plan of thousands of positions
// quadratic. A draw changes the start of everything after it, but the next draw reads only the
// items before the next pass slot (and their lengths, which depend on the item that follows
// each). So this chains from the item before the drawn one through the placed items up to the
// first placed item after the next pass slot; the pass's slots are drawn in order, so every
// later draw starts where this one stopped. Storing the pass chains the whole range once.
void TRandTimer::ChainAfterDraw(const TTimerRange &Range, int PassIndex)
{
    const int Count = int(FPassChain.size());
    const int Slot = PassSlots.at(PassIndex);
    // FPrevPlaced knows only items from before the pass, so the previous pass slot is checked as
    // well and the later of the two wins. With items in cells 1 and 3 and pass slots 0, 2 and 4,
    // the draw for cell 2 compares cell 1 with drawn cell 0 and links from cell 1.
    int Before = Slot > 0 ? FPrevPlaced[size_t(Slot - 1)] : -1;
    if (PassIndex > 0 && FPassChain[size_t(PassSlots.at(PassIndex - 1))])
        Before = std::max(Before, PassSlots.at(PassIndex - 1));
    const int NextDraw = PassIndex + 1 < int(PassSlots.size()) ? PassSlots.at(PassIndex + 1) : Count;

    TRandedItem *Prev = Before >= 0 ? FPassChain[size_t(Before)] : nullptr;
    // The order matters: the length of the earlier item depends on what follows it, so it is
    // updated first and the new start is derived from the result.
    const auto Link = [&Prev](TRandedItem *Item) {
        UpdateItemLength(*Prev, *Item, false);
        Item->StartTime = Prev->StartTime + Prev->Length;
        Prev = Item;
    };
    TRandedItem *Drawn = FPassChain[size_t(Slot)];
    if (Prev)
        Link(Drawn);
    else {
        // With no earlier item, only the first cell is tied to the range's start; a later cell
        // keeps the clock start given by DrawPassSlot.
        if (Slot == 0)
            Drawn->StartTime = Range.RangeSlots.first()->StartTime;
        Prev = Drawn;
    }
    for (int I = Slot + 1 < Count ? FNextPlaced[size_t(Slot + 1)] : Count; I < Count;
         I = I + 1 < Count ? FNextPlaced[size_t(I + 1)] : Count) {
        Link(FPassChain[size_t(I)]);
        if (I > NextDraw)
            break;
    }
}

// The returned pointers own nothing, and a null marks a cell still empty. It works during a pass
// and after StorePassItems, when FPassItems is empty and the items come from the range alone.
std::vector<TRandedItem *> TRandTimer::CombinedItems(const TTimerRange &Range) const
{
    std::vector<TRandedItem *> Items(size_t(Range.SlotCount()), nullptr);
    for (int I = 0; I < Range.SlotCount(); ++I)
        Items[size_t(I)] = Range.Item(I);
    for (int K = 0; K < int(PassSlots.size()) && K < int(FPassItems.size()); ++K)
        if (FPassItems[size_t(K)])
            Items[size_t(PassSlots[K])] = FPassItems[size_t(K)].get();
    return Items;
}

void TRandTimer::StorePassItems(TTimerRange &Range)
{
    for (int K = 0; K < int(FPassItems.size()); ++K)
        if (FPassItems[size_t(K)])
            Range.SetItem(PassSlots.at(K), std::move(FPassItems[size_t(K)]));
    FPassItems.clear();
    // ChainAfterDraw stops early, so the starts further on may be out of date; this brings the
    // complete range into line.
    ChainStartTimes(CombinedItems(Range), Range.RangeSlots.first()->StartTime);
    Range.Dirty = true;
}

std::unique_ptr<TRandedItem> TRandTimer::EmptyItem(const TBaseRandObj &Slot, int Target) const
{
    auto Song = std::make_unique<TAllowedSong>();
    // The negative id marks a position without song and is what makes RecordItem skip it. The
    // target serves as both lengths of the placeholder.
    Song->SongId = -1;
    Song->ArtistId = -1;
    Song->SongCategory = Slot.SongCategory;
    Song->Mix = 0;
    Song->PlayLength = Target;
    Song->FullLength = Target;
    Song->Normalize();
    auto Item = std::make_unique<TRandedItem>(std::move(Song), Slot.ItemId);
    Item->Comment = u"Brak dostepnęgo utworu"_s;
    Item->Empty = true;
    return Item;
}

bool TRandTimer::AllowEmptyPosition(const TBaseRandObj &Slot)
{
    const QString Message = u"Brak dostepnej pozycji dla kategorii: %1"_s.arg(Slot.Name);
    LogMessage(LogSource, llWarning, Message);
    ++EmptyDraws;
    // This run's own answer goes before the stored setting, and a question is asked only when
    // neither decides.
    const TRandErrorAction Action = EmptyDrawAnswer.value_or(RandErrorAction);
    if (Action == reStop)
        return false;
    if (Action == reContinue)
        return true;
    // Without anyone to ask, stopping is the answer that leaves nothing half-done unnoticed.
    if (!Questions)
        return false;
    bool DontAskAgain = false;
    // Any answer other than reContinue counts as stop.
    const TRandErrorAction Answer =
        Questions->AskEmptyDraw(Message, reStop, DontAskAgain) == reContinue ? reContinue : reStop;
    if (DontAskAgain) {
        RandErrorAction = Answer;
        SaveSettings();
    }
    return Answer == reContinue;
}

void TRandTimer::RecordItem(const TRandedItem &Item)
{
    // Empty positions hold no song: there is nothing for the rules to remember.
    if (Item.Song->SongId >= 0)
        RecordDraw(*Item.Song, MsToMinutes(Item.StartTime));
}

void TRandTimer::ForgetItem(const TRandedItem &Item)
{
    ForgetDraw(Item.Song->Serial);
}

// ---- hand-over and list positions -------------------------------------------------------------

QList<TDrawnPosition> TRandTimer::DrawnPositions() const
{
    // Ranges and cells are walked in order, which gives day order. Cells without an item, as a
    // cancel can leave them, are skipped, whereas positions left empty on purpose are included
    // with Empty set.
    QList<TDrawnPosition> Result;
    for (const auto &Range : Ranges) {
        for (int I = 0; I < Range->SlotCount(); ++I) {
            const TRandedItem *Item = Range->Item(I);
            if (!Item)
                continue;
            TDrawnPosition P;
            P.SongId = Item->Song->SongId;
            P.Start = Item->StartTime;
            P.Empty = Item->Empty;
            P.Overlap = Item->Overlap;
            P.Mixed = Item->Mixed;
            P.ItemId = Item->ItemId;
            P.Comment = Item->Comment;
            P.SongCategory = Item->Song->SongCategory;
            // Taken from the slot, not from the place in the range, because the first range can
            // begin with a slot that has no fixed start.
            P.StartsRange = Range->RangeSlots.at(I)->StartsRange;
            P.Length = Item->Length;
            P.PlayLength = std::max(0, Item->Song->PlayLength);
            Result.append(P);
        }
    }
    return Result;
}

void TRandTimer::HandOver()
{
    if (!ResultWindow)
        return;
    for (const TDrawnPosition &P : DrawnPositions())
        ResultWindow->AddResultItem(P);
}

// Writes one line per list used on this day, in the encoding and line format that SetDay reads
// when the next day is generated. A day without lists gives an empty file, and a failed write is
// logged, not thrown.
void TRandTimer::SaveListPositions()
{
    QString Text;
    for (const auto &State : ListStates)
        Text += State->PositionLine() + u"\r\n"_s;
    QString Error;
    if (!WriteFileAtomically(ListPositionFileName(Day), ToCp1250(Text), &Error))
        LogMessage(LogSource, llError, ErrorText(Error));
}

// ---- progress ---------------------------------------------------------------------------------

void TRandTimer::ShowInfo(const QString &Text)
{
    // The text is kept even when no report is due, so the next one shows the latest position.
    FInfo = Text;
    PumpIfDue();
}

void TRandTimer::PumpIfDue()
{
    if (FSinceReport.elapsed() >= ReportIntervalMs)
        Pump();
}

void TRandTimer::Pump()
{
    bool Stop = false;
    DoInfo(FInfo, Stop);
    // Stop can only set the flag; a later report without a stop does not take a cancel back.
    if (Stop)
        Cancelled = true;
    // Restarted after the handler returns, so its own running time does not count towards the
    // interval and a slow handler does not make the next report due at once.
    FSinceReport.restart();
}
