#pragma once

#include "clocks/uClockModel.h"
#include "core/uAppConfig.h"
#include "core/uBasePrgressObject.h"
#include "generation/uRandClassess.h"
#include "generation/uTimerRange.h"
#include "playlists/uDrawnPosition.h"

#include <QDate>
#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class TDetailPlayList;
class TResultModel;
class TStatsCache;
class IRequirementWatchDog;

// Texts of a generation that the window and the command line show.
QString GenerateOperationText();  // "Trwa dobieranie nagrań..."
QString GeneratePreparingText();  // "Przygotowywanie danych..."
QString PreviousDayMissingText(); // refusal when the day before has no playlist
QString UndefinedClockItemText(); // refusal when a clock position names nothing usable
QString EmptyDrawCaption();       // "Błąd losowania"
QString EmptyDrawStopText();      // "Przerwij losowanie"
QString EmptyDrawContinueText();  // "Kontynuuj losowanie. Pozycję będzie można wypełnić ręcznie."
QString DontAskAgainText();       // "Nie pytaj więcej"

// The questions a generation may have to ask. The window answers them with dialogs, the
// command line with its options. Called on the generating (main) thread.
class IGenerationQuestions
{
public:
    virtual ~IGenerationQuestions() = default;
    // A position found no song. Preselected is the answer the stored setting suggests (reStop
    // or reContinue); the result is reStop or reContinue. Setting DontAskAgain makes the
    // answer the stored setting.
    virtual TRandErrorAction AskEmptyDraw(const QString &Message, TRandErrorAction Preselected, bool &DontAskAgain) = 0;
    // A fixed list holds a song with a restricted label; true keeps the song.
    virtual bool AskRestrictedLabel(const QString &Message) = 0;
};
using IGenerationQuestionsPtr = std::shared_ptr<IGenerationQuestions>;

// Which way a pass missed its range: its songs fall short of it or run past it.
enum class TRefitKind : quint8 { Short, Long };

// A position no song could fill, and why: the candidates tried and, per rule, how many it
// refused first.
struct TEmptyPositionReport
{
    int Start = 0; // ms after midnight
    QString Item;  // the clock item's name
    int Candidates = 0;
    std::array<int, RuleKindCount> Refused{};
};

// A position of the finished day that still breaks a rule where it plays: neither another
// song, nor a swap with a neighbouring position of its clock item could mend it.
struct TBrokenRulePosition
{
    int Start = 0; // ms after midnight
    QString Item;  // the clock item's name
    int SongId = -1;
    TRuleKind Rule = TRuleKind::Conditions;
};

// Why building the slots stopped: the top-level position (and the child of a broadcast
// position, -1 otherwise) the clock view should select.
struct TSlotBuildResult
{
    bool Ok = true;
    int Position = -1;
    int Child = -1;
};

// Generates the playlist of one day: one slot per clock position, ranges cut at every fixed
// start, four passes of falling priority, fitting of every range, and the hand-over of the
// drawn positions. Owns its slots, ranges, items, list states and statistics cache; lives for
// one generation. Runs on one thread (the caller's); progress and questions are reported
// synchronously on it, the progress handler at most every ~30 ms of work.
class TRandTimer : public TBasePrgressObject, public TRandContext
{
public:
    explicit TRandTimer(IGenerationQuestionsPtr AQuestions = {});
    ~TRandTimer() override;

    std::vector<std::unique_ptr<TBaseRandObj>> Slots;
    TResultModel *ResultWindow = nullptr;
    std::unique_ptr<TStatsCache> Stats;
    std::vector<std::unique_ptr<TTimerRange>> Ranges;
    QList<int> PassSlots;
    int RefitCount = 0;
    std::vector<int> CategoryTimeLeft;
    std::vector<int> CategorySlotsLeft;
    bool Cancelled = false;
    std::vector<std::unique_ptr<TRandListData>> ListStates;
    QStringList SavedListPositions;
    TLabelQuestionEvent OnLabelQuestion;
    std::shared_ptr<IRequirementWatchDog> WatchDog;
    IGenerationQuestionsPtr Questions;
    // A run with the same seed, library and rules repeats exactly; without it the clock seeds.
    std::optional<quint32> FixedSeed;
    // Tests and benchmarks that bring their own play statistics switch the loading off.
    bool LoadStatistics = true;
    // This run's answer to a position without song; the stored setting when empty.
    std::optional<TRandErrorAction> EmptyDrawAnswer;
    // Draws for which the rules left no song, and why, in the order they failed.
    int EmptyDraws = 0;
    std::vector<TEmptyPositionReport> EmptyPositions;
    // What the check of the finished day mended, and what it could not.
    int RepairedPositions = 0;
    std::vector<TBrokenRulePosition> BrokenRules;
    // Draws that found a song only once the flow rules gave way.
    int FlowRelaxedDraws = 0;

    void Cancel() override { Cancelled = true; }
    void SetDay(TDateTime ADay);
    void AddSlot(std::unique_ptr<TBaseRandObj> Slot);
    // Slots for the positions, in clock order, broadcasts contributing their items.
    TSlotBuildResult BuildSlots(const TClockPositions &Positions);
    void Generate();
    // The list state shared by every position of the list; null when the user declined a
    // restricted label.
    TRandListData *ListState(const TDetailPlayList &ListItem);

    // What the hand-over gives the day playlist, in day order.
    QList<TDrawnPosition> DrawnPositions() const;
    void HandOver();

    bool MethodA() const { return SelectionFlags & sfMethodA; }
    // Alternating methods pick one by the day of the year: odd days B, even days A.
    static quint8 ResolveSelectionFlags(quint8 Flags, const QDate &Today);
    static QString ListPositionFileName(TDateTime Day);

    // Steps of Generate, public so that tests can drive them one by one.
    void BuildRanges();
    void RunPass(TTimerRange &Range, TPassClasses Pass);
    void FinalFit();
    // The fitting moves starts after the draws were judged: every rule is judged again where
    // the songs finally play, with the day check's own walks, and what broke is mended.
    void KeepRulesAtFinalStarts();
    void SaveListPositions();
    // Method A: the shared targets of the pass's slots, and their use by one draw.
    void ComputeCategoryTargets(const TTimerRange &Range);
    int SlotTarget(const TBaseRandObj &Slot) const;
    void ConsumeCategoryTarget(const TBaseRandObj &Slot, int Length);

private:
    // ---- the passes
    bool LoadRecentStats();
    void DrawPassSlot(TTimerRange &Range, int PassIndex);
    void StartFlowRules();
    std::unique_ptr<TRandedItem> DrawRelaxingFlow(TBaseRandObj &Slot, int Target, int Minute);
    std::unique_ptr<TRandedItem> EmptyItem(const TBaseRandObj &Slot, int Target) const;
    bool AllowEmptyPosition(const TBaseRandObj &Slot);
    void FitPass(TTimerRange &Range, TPassClasses Pass);
    void StorePassItems(TTimerRange &Range);
    // The range's items with this pass's items in their cells.
    std::vector<TRandedItem *> CombinedItems(const TTimerRange &Range) const;
    int PassStartMinute(const TTimerRange &Range, int SlotIndex) const;
    void PrepareChain(const TTimerRange &Range);
    void ChainAfterDraw(const TTimerRange &Range, int PassIndex);

    // ---- fitting within a pass
    bool PlaceAndCheck(TTimerRange &Range);
    void Refit(TTimerRange &Range, TRefitKind Kind);
    bool ReplaceItems(TTimerRange &Range, int Missing);
    void ReplaceNearLength(TTimerRange &Range, int &Missing);
    bool ReplaceByDraw(TTimerRange &Range, int Missing);
    // The re-draw; returns the new kind when the direction flipped and another refit is due.
    std::optional<TRefitKind> RedrawItems(TTimerRange &Range, TRefitKind Kind);
    void ReplacePassItem(int PassIndex, std::unique_ptr<TRandedItem> Item);
    void RecordItem(const TRandedItem &Item);
    void ForgetItem(const TRandedItem &Item);

    // ---- the final fit
    bool CutRange(TTimerRange &Range);
    void StretchRange(TTimerRange &Range);

    // ---- the rules at the final starts
    struct TPlacedRow
    {
        TTimerRange *Range = nullptr;
        int Slot = -1;
        // The cell whose start follows from this one's length; -1 at the end of a range.
        int NextSlot = -1;
        TRandedItem *Item() const { return Range->Item(Slot); }
        TRandedItem *Next() const { return NextSlot < 0 ? nullptr : Range->Item(NextSlot); }
        TBaseRandObj *Position() const { return Range->RangeSlots.at(Slot); }
    };
    std::vector<TPlacedRow> PlacedRows() const;
    // Row -> the first rule it breaks at its start.
    std::map<int, TRuleKind> JudgeFinalStarts(const std::vector<TPlacedRow> &Rows);
    void RecordRowsBut(const std::vector<TPlacedRow> &Rows, int SkipA, int SkipB);
    bool RepairRow(const std::vector<TPlacedRow> &Rows, int Row, std::map<int, TRuleKind> &Broken);
    // Puts Item in Row's cell, the later positions of its range Shift ms later, when the day is
    // better for it; true when it stays.
    bool TryInPlace(const std::vector<TPlacedRow> &Rows, int Row, std::unique_ptr<TRandedItem> &Item, int Shift,
                    std::map<int, TRuleKind> &Broken);
    bool TrySwap(const std::vector<TPlacedRow> &Rows, int Row, int Other, std::map<int, TRuleKind> &Broken);

    // ---- building
    bool AddPositionSlot(const TClockObjData &Position);
    void ConfigureSlot(TBaseRandObj &Slot, const TClockObjData &Position, const TBaseClockObject &Item);

    // ---- progress
    void ShowInfo(const QString &Text);
    void PumpIfDue();
    void Pump();

    std::vector<std::unique_ptr<TRandedItem>> FPassItems; // parallel to PassSlots
    // The draws of a pass chain start times only as far as the next draw reads them (see
    // ChainAfterDraw). Set up when the pass starts: its cells, and for each cell the nearest
    // cell at or after (before) it that held an item then; -1 or the cell count when none.
    std::vector<TRandedItem *> FPassChain;
    std::vector<int> FNextPlaced;
    std::vector<int> FPrevPlaced;
    int FLastTotal = 0; // Duration minus this is the missing time of a refit
    QString FInfo;
    QElapsedTimer FSinceReport;
};

// The refusal text when the day before Day has neither a current nor an accepted playlist and
// Day lies after the program's start day; empty when the generation may run.
QString CheckPreviousDay(TDateTime Day);
