/*
 * Edits a clock in memory and checks how TClockModel keeps its rows in time order. A row either
 * has a fixed start (OwnStart) or follows the row before it, beginning where that one ends.
 * Dropping, moving, deleting and changing lengths therefore shift the following rows, while fixed
 * ones stay put or the edit is refused. Build sets up the rows and Starts reads them back as start
 * and fixed-flag pairs. In SetStart and the move calls an empty string means success; otherwise
 * the text is the message and the clock stays unchanged.
 */
#include "ClocksTestEnv.h"

#include "clocks/uClockModel.h"

using namespace Qt::StringLiterals;

namespace {

// Clocks built with Pop (id 4, 200 s) from the fixture lists.
class TClockModelTest : public TClocksTest
{
protected:
    void SetUp() override
    {
        TClocksTest::SetUp();
        LoadFixtureLists();
        // The list exists only once LoadFixtureLists has run, so the lookup comes last.
        Pop = ClockObjList->FindById(4);
    }
    // Positions with the given starts; a negative start means "follows the one before".
    void Build(const std::vector<int> &Starts)
    {
        // Each row is appended and then, if its start is zero or more, fixed there. Build({3600,
        // -1}) gives a row fixed at 3600 and one following at 3600 + 200 = 3800. A failed
        // assertion leaves just this helper, not the calling test.
        for (int Start : Starts) {
            TClockObjData *P = Clock.DropItem(*Pop, Clock.Count());
            if (Start >= 0) {
                ASSERT_EQ(Clock.SetStart(Clock.Count() - 1, Start, true), QString());
            }
            (void)P;
        }
    }
    std::vector<std::pair<int, bool>> Starts() const
    {
        std::vector<std::pair<int, bool>> R;
        for (const auto &P : Clock.Positions())
            R.emplace_back(P->Start, P->OwnStart);
        return R;
    }

    // Borrowed from ClockObjList, which owns it.
    TBaseClockObject *Pop = nullptr;
    TClockModel Clock;
};

using TStarts = std::vector<std::pair<int, bool>>;

} // namespace

TEST_F(TClockModelTest, DroppedItemFollowsThePositionBefore)
{
    Build({21600});
    // Written directly into the position, so the drop has to use this row's own length: 21600 +
    // 210 = 21810. Pop's 200 s would give 21800.
    Clock.Position(0)->PlayTime = 210;
    TClockObjData *P = Clock.DropItem(*Pop, 1);
    ASSERT_TRUE(P);
    EXPECT_EQ(P->Start, 21810);
    EXPECT_FALSE(P->OwnStart);
    EXPECT_EQ(P->PlayTime, 200);
    EXPECT_EQ(P->Conditions[TClockColumn::Tempo], u"Wolne,Szybkie"_s);
    EXPECT_TRUE(Clock.Modified());
}

TEST_F(TClockModelTest, BroadcastWithBeginOpensItsRowsAtTheBegin)
{
    const TBroadcast &Morning = *BroadcastList->FindById(10001);
    TClockObjData *P = Clock.DropItem(Morning, 0);
    ASSERT_TRUE(P);
    // The start is the broadcast's own begin, 06:00:00, and it counts as fixed although nobody
    // called SetStart.
    EXPECT_EQ(P->Start, 21600);
    EXPECT_TRUE(P->OwnStart);
    ASSERT_EQ(P->Children.size(), 1u);
    EXPECT_EQ(P->Children[0]->Start, 21600);
    // A later position starts at the broadcast's fixed end.
    TClockObjData *After = Clock.DropItem(*Pop, 1);
    EXPECT_EQ(After->Start, 32400);
    EXPECT_TRUE(After->OwnStart);
}

TEST_F(TClockModelTest, BroadcastThatDoesNotFitIsRefused)
{
    // Rows fixed at 07:00:00 and 08:20:00. A broadcast beginning at 06:00:00 cannot go between
    // them, so DropItem returns null and adds no row.
    Build({25200, 30000});
    QString Error;
    EXPECT_FALSE(Clock.DropItem(*BroadcastList->FindById(10001), 1, &Error));
    EXPECT_EQ(Error, u"Niewłaściwa godzina początkowa 06:00:00. \r\nGodzina powinna być późniejsza niż 07:00:00."_s);
    EXPECT_EQ(Clock.Count(), 2);
}

TEST_F(TClockModelTest, BroadcastWithoutTimesGetsChildRowsFromItsStart)
{
    Build({3600});
    TClockObjData *P = Clock.DropItem(*BroadcastList->FindById(10002), 1);
    ASSERT_TRUE(P);
    EXPECT_EQ(P->Start, 3800);
    ASSERT_EQ(P->Children.size(), 2u);
    // Children are laid end to end from the broadcast's start: 3600 + 200 = 3800 for the first,
    // and its 210 s put the second at 4010.
    EXPECT_EQ(P->Children[0]->Start, 3800);
    EXPECT_EQ(P->Children[1]->Start, 4010);
    // Every condition column of the copied items is inherited from the master.
    EXPECT_EQ(P->Children[0]->Conditions[TClockColumn::Type], u"Rock"_s);
}

TEST_F(TClockModelTest, MovesBetweenFixedStartsAreRefused)
{
    Build({3600, 7200});
    // Both rows are fixed, so swapping them would put 02:00:00 ahead of 01:00:00.
    EXPECT_EQ(Clock.MoveUp(1),
              u"Nie można przesunąć pozycji rozpoczynającej się o godzinie 02:00:00 przed godzinę 01:00:00."_s);
    EXPECT_EQ(Clock.MoveDown(0),
              u"Nie można przesunąć pozycji rozpoczynającej się o godzinie 01:00:00 za godzinę 02:00:00."_s);
    EXPECT_EQ(Starts(), (TStarts{{3600, true}, {7200, true}}));
}

TEST_F(TClockModelTest, MovingAboveAFirstRowAtMidnightTakesItsPlace)
{
    Build({-1, -1, -1});
    // Row 0 is already at 0; the call only turns that into a fixed start. The two direct writes
    // below skip the reflow, so row 2 holds a start that no longer matches the lengths before it.
    ASSERT_EQ(Clock.SetStart(0, 0, true), QString());
    Clock.Position(1)->PlayTime = 100;
    Clock.Position(2)->Start = 200;
    // Cleared so that the flag checked at the end can come only from MoveUp.
    Clock.SetModified(false);
    EXPECT_EQ(Clock.MoveUp(1), QString());
    // The moved row gets 0 and lasts 100 s, the old first row gives up its fixed start and follows
    // at 100, and its 200 s put the last row at 300.
    EXPECT_EQ(Starts(), (TStarts{{0, false}, {100, false}, {300, false}}));
    EXPECT_EQ(Clock.Position(0)->PlayTime, 100);
    EXPECT_TRUE(Clock.Modified());
}

TEST_F(TClockModelTest, MovesKeepFixedStartsAndReflowTheRest)
{
    struct TCase
    {
        const char *Name;
        std::vector<int> Build; // -1: follows
        bool Up;
        int Index;
        TStarts Expected;
    };
    // With 200 s per row, "below fixed" starts as 1000, 1200, 5000, 5200. The moved row gives up
    // 1200 and follows the fixed one at 5200, which pushes the last row to 5400. In "fixed down"
    // the passed row goes from 1200 back to 200, the end of the first row.
    const std::vector<TCase> Cases = {
        // Fixed row moves up over a following row: the other row goes after it.
        {"fixed up", {0, -1, 1000}, true, 2, {{0, true}, {1000, true}, {1200, false}}},
        // Row without fixed start moves down over another one: they swap places.
        {"plain down", {1000, -1, -1}, false, 1, {{1000, true}, {1200, false}, {1400, false}}},
        // Row without fixed start moves down below a fixed one: it follows it.
        {"below fixed", {1000, -1, 5000, -1}, false, 1, {{1000, true}, {5000, true}, {5200, false}, {5400, false}}},
        // Fixed row moves down: the row it passes starts where the one before ended.
        {"fixed down", {0, 1000, -1}, false, 1, {{0, true}, {200, false}, {1000, true}}},
    };
    for (const TCase &C : Cases) {
        TClockModel Fresh;
        // Build and Starts work on the member Clock, so each case swaps in an empty model. The
        // rows of the case before go into Fresh and are freed with it.
        std::swap(Clock, Fresh);
        Build(C.Build);
        EXPECT_EQ(C.Up ? Clock.MoveUp(C.Index) : Clock.MoveDown(C.Index), QString()) << C.Name;
        EXPECT_EQ(Starts(), C.Expected) << C.Name;
    }
}

TEST_F(TClockModelTest, DeleteReflowsAndFocusesANeighbour)
{
    Build({1000, -1, -1});
    // The result is the row to focus: the one that moved up into the gap, the new last row when
    // the end was deleted, or -1 when the clock is empty. The row behind the gap closes up from
    // 1400 to 1200.
    EXPECT_EQ(Clock.Delete(1), 1);
    EXPECT_EQ(Starts(), (TStarts{{1000, true}, {1200, false}}));
    EXPECT_EQ(Clock.Delete(1), 0);
    EXPECT_EQ(Clock.Delete(0), -1);
}

TEST_F(TClockModelTest, FixedStartMustLieBetweenItsFixedNeighbours)
{
    Build({3600, -1, 7200});
    // Both bounds are exclusive: a start equal to that of either fixed neighbour is refused too.
    EXPECT_EQ(Clock.SetStart(1, 3600, true),
              u"Niewłaściwa godzina początkowa 01:00:00. \r\nGodzina powinna być późniejsza niż 01:00:00."_s);
    EXPECT_EQ(Clock.SetStart(1, 7200, true),
              u"Niewłaściwa godzina początkowa 02:00:00. \r\nGodzina nie może być późniejsza niż 02:00:00."_s);
    EXPECT_EQ(Clock.Position(1)->Start, 3800);
    EXPECT_EQ(Clock.SetStart(1, 5000, true), QString());
    EXPECT_EQ(Starts(), (TStarts{{3600, true}, {5000, true}, {7200, true}}));
    // With false the 0 is ignored: the row follows again, at 3600 + 200 = 3800.
    EXPECT_EQ(Clock.SetStart(1, 0, false), QString());
    EXPECT_EQ(Starts(), (TStarts{{3600, true}, {3800, false}, {7200, true}}));
}

TEST_F(TClockModelTest, PlayTimeEditMarksOwnTimeAndExactTime)
{
    Build({0, -1});
    // The final true asks for an exact length, which sets both time flags on the position's item.
    // The next row moves from 200 to 300, and the total is 300 + 200 = 500.
    Clock.SetPlayTime(0, 300, true);
    const TClockObjData &P = *Clock.Position(0);
    EXPECT_TRUE(P.OwnPlayTime);
    EXPECT_TRUE(P.Item->ExTime());
    EXPECT_TRUE(P.Item->UExTime());
    EXPECT_EQ(Clock.Position(1)->Start, 300);
    EXPECT_EQ(Clock.TotalSeconds(), 500);
}

TEST_F(TClockModelTest, ConditionAndLinkOverrides)
{
    Build({0});
    Clock.SetCondition(0, TClockColumn::Tempo, u"Wolne"_s);
    // Pop already asks for "Rock", so writing the same text must not count as an override.
    Clock.SetCondition(0, TClockColumn::Type, u"Rock"_s); // unchanged text
    Clock.SetAny(0, false);
    const TClockObjData &P = *Clock.Position(0);
    EXPECT_TRUE(P.Overridden[TClockColumn::Tempo]);
    EXPECT_FALSE(P.Overridden[TClockColumn::Type]);
    EXPECT_TRUE(P.Overridden[TClockColumn::Link]);
    EXPECT_EQ(P.Changes(),
              (1 << ClockColumnNumber(TClockColumn::Tempo)) | (1 << ClockColumnNumber(TClockColumn::Link)));
    // The word for "any" is stored as no restriction, hence an empty id list.
    Clock.SetCondition(0, TClockColumn::Years, u"dowolne"_s);
    EXPECT_TRUE(Clock.Position(0)->ConditionIdList(TClockColumn::Years).isEmpty());
}

TEST(TClockTotals, PolishForms)
{
    // Covers the three Polish plural forms: 1, then 2 to 4, then the rest including 0. The 12 is
    // there because it ends in 2 and still takes the form "godzin". Days are left out when there
    // are none, while the other units are written even at 0, and a space ends the text.
    const std::vector<std::pair<int, QString>> Cases = {
        {0, u"0 godzin 0 minut 0 sekund "_s},
        {86400 + 2 * 3600 + 5 * 60 + 1, u"1 dzień 2 godziny 5 minut 1 sekunda "_s},
        {12 * 3600, u"12 godzin 0 minut 0 sekund "_s},
        {2 * 86400 + 3600 + 60 + 4, u"2 dni 1 godzina 1 minuta 4 sekundy "_s},
    };
    for (const auto &[Seconds, Text] : Cases)
        EXPECT_EQ(TotalTimeText(Seconds), Text);
    // The adjective has to agree with the gender of the column's noun, so there is no single word
    // for "any".
    EXPECT_EQ(AnyConditionText(TClockColumn::Tempo), u"dowolne"_s);
    EXPECT_EQ(AnyConditionText(TClockColumn::Mood), u"dowolny"_s);
}
