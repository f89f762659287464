/*
 * Checks the order in which the driver asks slots for songs, the target length it hands them, and
 * how a run ends on an empty draw, a cancellation or an error. Scripted slots write their ids to
 * the shared DrawLog and note the targets and minutes they were given, so most checks read these
 * notes after Generate. The setting RandErrorAction is global and may be changed by an answer
 * during a run, so it is set before and checked after.
 */
#include "DriverFixture.h"

#include "core/uArError.h"
#include "core/uFileUtils.h"
#include "core/uMsgLog.h"

#include <QFileInfo>

namespace {

// Seconds in an hour, the unit of slot starts. Drawn positions report milliseconds, hence H * 1000
// in the expected starts.
constexpr int H = 3600;

// Fails the generation from inside a draw.
class TThrowingSlot : public TScriptedSlot
{
public:
    using TScriptedSlot::TScriptedSlot;
    // Generate has no handler around it in the test, so the error must be caught inside the driver
    // for the test to go on.
    std::unique_ptr<TRandedItem> DrawItem(int, int, TTolerance, TNearSide, TDrawMode, bool) override
    {
        throw EArError(QStringLiteral("awaria"));
    }
};

} // namespace

class DriverPassTest : public TDriverTest
{};

TEST_F(DriverPassTest, PassesFillClassesInFallingPriorityOverAllRanges)
{
    auto Timer = MakeTimer();
    // Range one: 0..3600 s, five positions of 600 s with songs of 720 s; range two from 3600 s.
    AddScripted(*Timer, 1, TSlotPriority::Plain, 720000, 0, 600000, true);
    AddScripted(*Timer, 2, TSlotPriority::HighList, 720000, 600, 600000);
    AddScripted(*Timer, 3, TSlotPriority::ExactTime, 720000, 1200, 600000);
    AddScripted(*Timer, 4, TSlotPriority::High, 720000, 1800, 600000);
    AddScripted(*Timer, 5, TSlotPriority::Conditional, 720000, 2400, 600000);
    AddScripted(*Timer, 6, TSlotPriority::Conditional, 180000, H, 180000, true);
    AddScripted(*Timer, 7, TSlotPriority::HighList, 180000, H + 180, 180000);
    AddScripted(*Timer, 8, TSlotPriority::High, 180000, H + 360, 180000);
    Timer->Generate();

    // Each pass goes through both ranges before the next begins: 2 and 7 as HighList, 4 and 8 as
    // High, then 3 as ExactTime. Plain and Conditional share the last pass, which follows the
    // order of the slots: 1, 5, then 6 in the second range.
    EXPECT_EQ(DrawLog, (std::vector<int>{2, 7, 4, 8, 3, 1, 5, 6}));

    // A position follows the end of its neighbour placed by an earlier pass; otherwise it
    // starts at its own start.
    auto &Third = static_cast<TScriptedSlot &>(*Timer->Slots[2]);
    // Slots counts from 0 while the ids count from 1, so index 0 is position 1. The casts hold
    // because AddScripted made all the slots.
    auto &First = static_cast<TScriptedSlot &>(*Timer->Slots[0]);
    auto &Fifth = static_cast<TScriptedSlot &>(*Timer->Slots[4]);
    EXPECT_EQ(Third.Minutes, std::vector<int>{22}) << "after position 2: 10 min + 12 min";
    EXPECT_EQ(First.Minutes, std::vector<int>{0});
    // Position 1, drawn earlier in the same pass, has pushed positions 2 to 4 back to 36 min.
    EXPECT_EQ(Fifth.Minutes, std::vector<int>{48}) << "after position 4: 36 min + 12 min";

    const QList<TDrawnPosition> Drawn = Timer->DrawnPositions();
    ASSERT_EQ(Drawn.size(), 8);
    QList<int> Starts;
    for (const TDrawnPosition &P : Drawn)
        Starts.append(P.Start);
    // Five songs of 720000 fill the first hour exactly, 5 * 720000 = 3600000, so the chain runs up
    // to the second range without a gap or an excess.
    EXPECT_EQ(Starts,
              (QList<int>{0, 720000, 1440000, 2160000, 2880000, H * 1000, H * 1000 + 180000, H * 1000 + 360000}));
    EXPECT_TRUE(Drawn[0].StartsRange);
    EXPECT_FALSE(Drawn[1].StartsRange);
    EXPECT_TRUE(Drawn[5].StartsRange);
}

// The three music slots pool 3 * 240000 = 720000, and a slot's target is the time left divided by
// the slots left. After 200000 this is 520000 / 2 = 260000, after 300000 it is 220000 / 1. The
// exact-time slot stays out of the pool; with it the first target would be 820000 / 4 = 205000.
TEST_F(DriverPassTest, MethodASharesEachCategorysTimeAmongItsSlots)
{
    auto Timer = MakeTimer();
    Timer->SelectionFlags = sfMethodA;
    auto &A = AddCategorySlot(*Timer, 0, 240000, true);
    AddCategorySlot(*Timer, 240, 240000);
    AddCategorySlot(*Timer, 480, 240000);
    auto &Exact = AddCategorySlot(*Timer, 720, 100000);
    Exact.SetExactTime(true);
    auto &Foreign = AddCategorySlot(*Timer, 820, 150000);
    // The fixture's table holds only categories 1 and 3, so 7 has no row to share time in.
    Foreign.SetSongCategory(7);
    Timer->BuildRanges();
    // Generate isn't run here, so the pass is named by hand as slot indices before the targets are
    // computed from it.
    Timer->PassSlots = {0, 1, 2, 3, 4};
    Timer->ComputeCategoryTargets(*Timer->Ranges[0]);

    EXPECT_EQ(Timer->SlotTarget(A), 240000);
    EXPECT_EQ(Timer->SlotTarget(Exact), 100000) << "an exact-time slot keeps its own length";
    EXPECT_EQ(Timer->SlotTarget(Foreign), 150000) << "an unknown category keeps its own play time";

    const std::vector<std::pair<int, int>> Draws = {{200000, 260000}, {300000, 220000}, {250000, 240000}};
    for (const auto &[Length, Next] : Draws) {
        Timer->ConsumeCategoryTarget(A, Length);
        EXPECT_EQ(Timer->SlotTarget(A), Next) << "after a draw of " << Length;
    }
    // 240000 is the play time again: with no slot left the target falls back to it.
    EXPECT_EQ(Timer->CategorySlotsLeft[0], 0);
    EXPECT_EQ(Timer->CategoryTimeLeft[0], 0);

    // A remainder that is not positive leaves no target to share.
    Timer->ComputeCategoryTargets(*Timer->Ranges[0]);
    // Takes more than the whole 720000 at once. Two slots are still left, yet with no time to
    // share the target is the play time again.
    Timer->ConsumeCategoryTarget(A, 800000);
    EXPECT_EQ(Timer->CategoryTimeLeft[0], 0);
    EXPECT_EQ(Timer->SlotTarget(A), 240000);
}

TEST_F(DriverPassTest, MethodATargetsFollowTheDrawsOfAPass)
{
    auto Timer = MakeTimer();
    Timer->SelectionFlags = sfMethodA;
    auto &A = AddScripted(*Timer, 1, TSlotPriority::Plain, 200000, 0, 240000, true);
    auto &B = AddScripted(*Timer, 2, TSlotPriority::Plain, 200000, 240, 240000);
    auto &C = AddScripted(*Timer, 3, TSlotPriority::Plain, 200000, 480, 240000);
    // The slots need a common category from the table, or each would just keep its own play time
    // as target.
    for (TScriptedSlot *S : {&A, &B, &C})
        S->SetSongCategory(1);
    Timer->Generate();
    // The same sharing within a real run: 720000 / 3, then 520000 / 2, then 320000 / 1. One entry
    // per slot is right even if the short pass is re-drawn, as re-draws are noted in Redraws and
    // not in Targets.
    EXPECT_EQ(A.Targets, std::vector<int>{240000});
    EXPECT_EQ(B.Targets, std::vector<int>{260000});
    EXPECT_EQ(C.Targets, std::vector<int>{320000});
}

struct TFailureCase
{
    const char *Name;
    TRandErrorAction Setting;
    bool WithQuestions;
    TRandErrorAction Answer;
    bool DontAsk;
    int Questions;          // how often the user is asked
    std::vector<int> Draws; // slots asked for a song, in order
    bool Cancelled;
    TRandErrorAction SettingAfter;
};

class DriverFailureRuleTest : public TDriverTest, public ::testing::WithParamInterface<TFailureCase>
{};

// Slots 2 and 3 have a length of -1 and give no song, so each run meets one empty draw, or two if
// it goes on after the first.
TEST_P(DriverFailureRuleTest, EmptyDrawFollowsTheSettingOrTheAnswer)
{
    const TFailureCase &Case = GetParam();
    RandErrorAction = Case.Setting;
    auto Questions = std::make_shared<TScriptedQuestions>();
    Questions->Answer = Case.Answer;
    Questions->DontAsk = Case.DontAsk;
    // Without questions the driver gets null and has nobody to ask. The test keeps its own
    // pointer, so the message list can be read in either case.
    auto Timer = MakeTimer(Case.WithQuestions ? Questions : nullptr);
    AddScripted(*Timer, 1, TSlotPriority::Plain, 180000, 0, 180000, true);
    AddScripted(*Timer, 2, TSlotPriority::Plain, -1, 180, 200000).Name = QStringLiteral("Ballady");
    AddScripted(*Timer, 3, TSlotPriority::Plain, -1, 380, 180000);
    AddScripted(*Timer, 4, TSlotPriority::Plain, 180000, 560, 180000);
    Timer->Generate();

    // Two empty draws make two questions, unless the first answer is to be kept: then the setting
    // itself changes and slot 3 follows it unasked.
    EXPECT_EQ(Questions->EmptyDrawMessages.size(), Case.Questions);
    if (Case.Questions > 0) {
        EXPECT_EQ(Questions->EmptyDrawMessages.first(),
                  QStringLiteral("Brak dostepnej pozycji dla kategorii: Ballady"));
    }
    EXPECT_EQ(DrawLog, Case.Draws);
    EXPECT_EQ(Timer->Cancelled, Case.Cancelled);
    EXPECT_EQ(RandErrorAction, Case.SettingAfter);
    EXPECT_EQ(QFileInfo::exists(SettingsFileName()), Case.DontAsk && Case.Questions > 0)
        << "only \"Nie pytaj więcej\" stores the answer";

    // Whatever was drawn is handed over, stopped or not.
    const QList<TDrawnPosition> Drawn = Timer->DrawnPositions();
    // Only slot 1 was drawn before slot 2 stopped the run. Scripted songs take the slot's id as
    // song id, hence 1.
    if (Case.Cancelled) {
        ASSERT_EQ(Drawn.size(), 1);
        EXPECT_EQ(Drawn[0].SongId, 1);
        return;
    }
    ASSERT_EQ(Drawn.size(), 4);
    EXPECT_TRUE(Drawn[1].Empty);
    EXPECT_EQ(Drawn[1].SongId, -1);
    EXPECT_EQ(Drawn[1].Comment, QStringLiteral("Brak dostepnęgo utworu"));
    EXPECT_EQ(Drawn[1].PlayLength, 200000) << "the empty position keeps the target length";
    EXPECT_EQ(Drawn[1].ItemId, 2);
    EXPECT_TRUE(Drawn[2].Empty);
}

// In the first two rows the scripted answer is the opposite of the setting, so asking for it would
// change the draws. The last row shows that reAsk with nobody to answer stops the run and leaves
// the setting as it was.
INSTANTIATE_TEST_SUITE_P(
    Cases, DriverFailureRuleTest,
    ::testing::Values(
        TFailureCase{"stop", reStop, true, reContinue, false, 0, {1, 2}, true, reStop},
        TFailureCase{"continue", reContinue, true, reStop, false, 0, {1, 2, 3, 4}, false, reContinue},
        TFailureCase{"ask, stop", reAsk, true, reStop, false, 1, {1, 2}, true, reAsk},
        TFailureCase{"ask, continue each time", reAsk, true, reContinue, false, 2, {1, 2, 3, 4}, false, reAsk},
        TFailureCase{
            "ask, continue and do not ask again", reAsk, true, reContinue, true, 1, {1, 2, 3, 4}, false, reContinue},
        TFailureCase{"ask, stop and do not ask again", reAsk, true, reStop, true, 1, {1, 2}, true, reStop},
        TFailureCase{"ask with nobody to answer", reAsk, false, reContinue, false, 0, {1, 2}, true, reAsk}),
    [](const ::testing::TestParamInfo<TFailureCase> &Info) {
        QString Name = QString::fromUtf8(Info.param.Name);
        // The case names hold spaces and commas, which googletest refuses in test names. Each such
        // character becomes an underscore: "ask, stop" turns into "ask__stop".
        Name.replace(QRegularExpression(QStringLiteral("[^A-Za-z]")), QStringLiteral("_"));
        return Name.toStdString();
    });

TEST_F(DriverPassTest, CancelledGenerationDrawsNothingMoreButStillSavesListPositions)
{
    auto Timer = MakeTimer();
    Timer->SetDay(Day);
    AddScripted(*Timer, 1, TSlotPriority::Plain, 180000, 0, 180000, true);
    AddScripted(*Timer, 2, TSlotPriority::Plain, 180000, 180, 180000);
    // The cancellation comes before the run, so this also checks that Generate does not clear it
    // at the start.
    Timer->Cancel();
    Timer->Generate();
    EXPECT_TRUE(DrawLog.empty());
    EXPECT_TRUE(Timer->DrawnPositions().isEmpty());
    // SetDay has removed any file of this day, so one that exists now was written by the cancelled
    // run, even without a list among its slots.
    EXPECT_TRUE(QFileInfo::exists(TRandTimer::ListPositionFileName(Day)));
}

TEST_F(DriverPassTest, ErrorInsideTheGenerationIsLoggedAndListPositionsAreStillSaved)
{
    auto Timer = MakeTimer();
    Timer->SetDay(Day);
    AddScripted(*Timer, 1, TSlotPriority::Plain, 180000, 0, 180000, true);
    auto Throwing = std::make_unique<TThrowingSlot>(TSlotPriority::Plain, 0, nullptr);
    Add(*Timer, std::move(Throwing), 180, 180000);
    Timer->Generate();
    // The log has to be flushed before its file is read, or the last lines might not be there yet.
    FlushLog();
    // The log file is in code page 1250 and must be decoded before comparing, since the expected
    // text has Polish letters.
    const QString Log = FromCp1250(ReadFileBytes(HomeFile(QStringLiteral("rotaplanner.log"))));
    EXPECT_TRUE(Log.contains(QStringLiteral("Losowanie"))) << Log.toStdString();
    EXPECT_TRUE(Log.contains(QStringLiteral("Błąd losowania: awaria"))) << Log.toStdString();
    EXPECT_TRUE(QFileInfo::exists(TRandTimer::ListPositionFileName(Day)));
}
