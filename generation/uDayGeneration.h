#pragma once

#include "core/uAppConfig.h"
#include "core/uBasePrgressObject.h"
#include "core/uEmptyPositionsFile.h"
#include "core/uTDateTime.h"
#include "generation/uRandTimer.h"
#include "playlists/uResultModel.h"

#include <QString>

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

class TClockModel;
class IDayDialogs;

// What one run of TDayGeneration is asked to do.
struct TDayGenerationOptions
{
    // The clock to draw from, e.g. the clock editor's, unsaved changes included. It must not
    // change while Run works. Without it: the day's plan file, then ClockFile.
    const TClockModel *Clock = nullptr;
    // The clock for a day without a plan of its own; empty: what a clock package gives the
    // day, else the first clock of the clock folder.
    QString ClockFile;
    // Accept the day once generated, through the same acceptance as the pending page; the
    // day before must then be accepted already.
    bool Accept = false;
    // The answer to every position the rules leave without a song, for this run only; without
    // it the stored setting decides and "Zapytaj" goes to the questions.
    std::optional<TRandErrorAction> EmptyDrawAnswer;
    // The draws repeat exactly with the same seed, library and rules.
    std::optional<quint32> Seed;
};

struct TDayGenerationResult
{
    bool Ok = false;
    QString Error;         // why the day was refused or stopped, Polish; empty when Ok
    bool Saved = false;    // the day's current file holds what was drawn (a stopped run too)
    bool Accepted = false; // the day is in the history now
    int Positions = 0;
    int Empty = 0;      // positions left without a song
    int EmptyDraws = 0; // draws for which the rules left no song
    double Seconds = 0;
    // When the clock named something that cannot be drawn: the position (and broadcast child)
    // a clock view should select.
    TSlotBuildResult Clock;
    // Every failed draw with its candidates and the rules that refused them; also kept in
    // EmptyPositionsFileName(day) while the day's current playlist exists.
    std::vector<TEmptyPositionReport> EmptyPositions;
    // Positions the check at the final starts gave another song or swapped, and the rules it
    // could not mend (kept with the notes above).
    int Repaired = 0;
    std::vector<TBrokenRulePosition> BrokenRules;
};

// The notes the last generation of Day left; empty when there are none.
std::vector<TEmptyPositionReport> ReadEmptyPositions(TDateTime Day);
std::vector<TBrokenRulePosition> ReadBrokenRules(TDateTime Day);
// "12:03:00 Przeboje: separacja tytułu (nie naprawiono)"
QString BrokenRuleText(const TBrokenRulePosition &Broken);
// Keeps the notes of Day's current playlist; no notes, no file.
void SaveEmptyPositions(TDateTime Day, const std::vector<TEmptyPositionReport> &Positions,
                        const std::vector<TBrokenRulePosition> &Broken = {});
// "separacja wykonawcy 12, długość 3": the rules that refused candidates, biggest first.
QString RefusalSummary(const TEmptyPositionReport &Report);

// The work of "Generuj" (and "generate [--accept]") for one day: the checks that the day may be
// generated, the day's clock, the generation, the hand-over into the day's playlist, the forced
// save of the day's current file and, when asked, acceptance.
//
// Threads: Run may work on any one thread, and never pumps events. Progress and the
// generation's questions are called on that thread; a window that runs Run on a worker answers
// them by handing over to its own thread. Cancel may be called from any thread; the run stops at
// its next progress report. The dialogs given for acceptance are likewise called on Run's
// thread. Run reads the day's files as they are on disk: a window saves the day's clock and
// playlist first and shows the day anew afterwards. One Run at a time per object.
class TDayGeneration : public TBasePrgressObject
{
public:
    // Questions: the two questions of a generation (may be empty: every failed draw then stops
    // the run and restricted labels are kept). Dialogs: messages of saving and the questions of
    // acceptance (may be empty: acceptance then refuses what it would ask about).
    explicit TDayGeneration(IGenerationQuestionsPtr Questions = {}, std::shared_ptr<IDayDialogs> Dialogs = {});
    ~TDayGeneration() override;

    // Where the play-history tasks of the last-play cache go (the general task processor).
    void SetTaskSink(TResultModel::TTaskSink Sink) { FTaskSink = std::move(Sink); }

    TDayGenerationResult Run(TDateTime Day, const TDayGenerationOptions &Options);
    void Cancel() override { FCancelRequested = true; }

    // Why Day may not be generated (already accepted, or the day before has no playlist);
    // with Accept also why it could not be accepted afterwards. Empty when it may.
    static QString CheckDay(TDateTime Day, bool Accept);
    // The clock a generation of Day draws from when Options name none: the day's plan, else
    // Options.ClockFile, else what a package or the clock folder gives the day.
    static bool LoadClock(TClockModel &Clock, TDateTime Day, const TDayGenerationOptions &Options, QString &Error);

private:
    void AttachProgress(TRandTimer &Timer);
    // Saved: the day's playlist as its current file was just saved from it.
    bool AcceptDay(TDateTime Day, std::unique_ptr<TResultModel> Saved, TDayGenerationResult &Result);

    IGenerationQuestionsPtr FQuestions;
    std::shared_ptr<IDayDialogs> FDialogs;
    TResultModel::TTaskSink FTaskSink;
    // The candidates worked out from the library, kept from day to day while it stays unchanged.
    std::shared_ptr<TCandidatePool> FCandidates = std::make_shared<TCandidatePool>();
    std::atomic<bool> FCancelRequested{false};
};
