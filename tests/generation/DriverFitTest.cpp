/*
 * Checks how planned positions are fitted to time: the overlap of two neighbours, the start times
 * chained from it, the re-drawing of a pass and the final cutting of a range. Some tests call one
 * step on hand-made items, building the ranges before putting songs in and running FinalFit;
 * others let Generate draw and fit in one go. Slot starts are given in seconds, while song
 * lengths, play times and item start times are in milliseconds. The category pairs are global
 * state in ArOptions, so they are set through SetMusicMix before the step that reads them.
 */
#include "DriverFixture.h"

using namespace Qt::StringLiterals;

namespace {

// Replaces the pairs of category 1, which the fixture's SetUp has added. In the text "1(5)" the
// category comes first and the overlap in seconds stands in brackets; an empty text leaves music
// without a pair.
void SetMusicMix(const QString &Text)
{
    ArOptions->Categories().ParseMixText(ArOptions->Categories().IndexOfId(1), Text);
}

} // namespace

class DriverFitTest : public TDriverTest
{};

TEST_F(DriverFitTest, CategoryPairsDecideOverlapAndLength)
{
    struct TCase
    {
        const char *Name;
        QString Mix; // what music may mix into
        int Mix0;    // the song's own mix point
        bool Cut;
        int PlayLength; // of a cut song
        int NextCategory;
        int Length;
        int Overlap;
        // True only if the overlap came from the seconds written in the pair, not from the song's
        // own mix point or a cut song's fade.
        bool PairOverlap;
        // True whenever something overlaps, whatever the source. A pair alone is not enough: with
        // a mix point of 0 and no seconds it stays false.
        bool Mixed;
    };
    // Length is the time until the next item starts, so it is the played length less Overlap. With
    // "1(5)" the pair's 5 s win over the song's own 4 s: 200000 - 5000 = 195000. A cut song
    // ignores its mix point and fades over 3 s: 150000 - 3000 = 147000.
    const std::vector<TCase> Cases = {
        {"fixed pair overlap", QStringLiteral("1(5)"), 4000, false, 0, 1, 195000, 5000, true, true},
        {"pair without seconds keeps the song's mix", QStringLiteral("1"), 4000, false, 0, 1, 196000, 4000, false,
         true},
        {"no pair: no overlap", QString(), 4000, false, 0, 1, 200000, 0, false, false},
        {"pair to another category only", QStringLiteral("3(2)"), 4000, false, 0, 1, 200000, 0, false, false},
        {"pair towards commercials", QStringLiteral("3(2)"), 4000, false, 0, 3, 198000, 2000, true, true},
        {"cut song fades over 3 s", QStringLiteral("1"), 4000, true, 150000, 1, 147000, 3000, false, true},
        {"cut song without pair plays its cut length", QString(), 4000, true, 150000, 1, 150000, 0, false, false},
        {"pair with nothing to overlap", QStringLiteral("1"), 0, false, 0, 1, 200000, 0, false, false},
    };
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        SetMusicMix(Case.Mix);
        auto Prev = MakeItem(1, 200000, Case.Mix0);
        // MakeItem sets PlayLength equal to FullLength, so a cut song needs both the flag and a
        // shorter PlayLength.
        if (Case.Cut) {
            Prev->Cut = true;
            Prev->Song->PlayLength = Case.PlayLength;
        }
        auto Next = MakeItem(2, 100000, 0, Case.NextCategory);
        UpdateItemLength(*Prev, *Next, true);
        EXPECT_EQ(Prev->Length, Case.Length);
        EXPECT_EQ(Prev->Overlap, Case.Overlap);
        EXPECT_EQ(Prev->PairOverlap, Case.PairOverlap);
        EXPECT_EQ(Prev->Mixed, Case.Mixed);
    }
}

TEST_F(DriverFitTest, StartTimesChainOverGapsFromTheFirstPresentItem)
{
    SetMusicMix(QStringLiteral("1(2)"));
    auto A = MakeItem(1, 100000);
    auto B = MakeItem(2, 50000);
    auto C = MakeItem(3, 70000);
    A->StartTime = 500000;
    // Empty slots are skipped, yet the pairs still work across them: A overlaps B by 2 s although
    // a null lies between. Slot 0 is empty here, so the range start 0 is given to nobody and A's
    // own 500000 starts the chain.
    ChainStartTimes({nullptr, A.get(), nullptr, B.get(), C.get()}, 0);
    EXPECT_EQ(A->StartTime, 500000) << "only the first slot's own item is put at the range start";
    EXPECT_EQ(B->StartTime, 500000 + 98000);
    EXPECT_EQ(C->StartTime, 500000 + 98000 + 48000);
    EXPECT_EQ(C->Length, 70000) << "the last item has nothing to overlap";

    // Now A fills the first slot and moves to the range start: 1000 + 98000 puts B at 99000.
    ChainStartTimes({A.get(), B.get()}, 1000);
    EXPECT_EQ(A->StartTime, 1000);
    EXPECT_EQ(B->StartTime, 99000);
}

// The final fit over a range of two category slots (0..Duration) followed by a fixed start.
struct TFinalFitCase
{
    const char *Name;
    QString Mix;
    int Duration;
    int First;
    int Second;
    bool Cuttable;
    // After the fit:
    int FirstLength;
    int FirstPlayLength;
    bool FirstCut;
    int SecondLength;
    int SecondPlayLength;
    bool SecondCut;
};

class DriverFinalFitTest : public TDriverTest, public ::testing::WithParamInterface<TFinalFitCase>
{};

// Puts two songs into a range by hand, runs only the final fit and compares lengths, cuts and
// starts. Nothing is drawn, so the results depend on the given lengths alone.
TEST_P(DriverFinalFitTest, RangesAreCutToTheirLengthWithinLimits)
{
    const TFinalFitCase &Case = GetParam();
    SetMusicMix(Case.Mix);
    auto Timer = MakeTimer();
    if (Case.Cuttable) {
        AddCategorySlot(*Timer, 0, 200000, true);
        AddCategorySlot(*Timer, 200, 200000);
    } else {
        // Scripted slots take the same times as the category slots above, but their songs may not
        // be cut. Their drawn length of 0 plays no part, as the items are set by hand.
        AddScripted(*Timer, 1, TSlotPriority::Plain, 0, 0, 200000, true);
        AddScripted(*Timer, 2, TSlotPriority::Plain, 0, 200, 200000);
    }
    // This slot opens the second range and thereby fixes where the first one ends. The first
    // range's duration comes from that start, not from the play times: two slots of 200 s still
    // make a range of 600 s.
    AddBlank(*Timer, Case.Duration / 1000, 60000, true);
    Timer->BuildRanges();
    TTimerRange &Range = *Timer->Ranges[0];
    ASSERT_EQ(Range.Duration(), Case.Duration);
    Range.SetItem(0, MakeItem(1, Case.First));
    Range.SetItem(1, MakeItem(2, Case.Second));
    Timer->Ranges[1]->SetItem(0, MakeItem(-1, 60000, 0, 3));

    Timer->FinalFit();

    const TRandedItem &A = *Range.Item(0);
    const TRandedItem &B = *Range.Item(1);
    EXPECT_EQ(A.Length, Case.FirstLength);
    EXPECT_EQ(A.Song->PlayLength, Case.FirstPlayLength);
    EXPECT_EQ(A.Cut, Case.FirstCut);
    EXPECT_EQ(B.Length, Case.SecondLength);
    EXPECT_EQ(B.Song->PlayLength, Case.SecondPlayLength);
    EXPECT_EQ(B.Cut, Case.SecondCut);
    // Holds because the range starts at 0 and Length already has the overlap taken off.
    EXPECT_EQ(B.StartTime, A.Length);
    EXPECT_EQ(Timer->Ranges[1]->Item(0)->StartTime, Case.Duration) << "a fixed start never moves";
}

// In the first case 400000 + 250000 is 50000 over, so the first song shrinks to 350000 and plays
// 353000 with its fade. In the third, both songs stop at 300000, three quarters of 400000, and the
// range stays 200000 too long. Without a pair the first song counts its full 353000; the second,
// last in the range, still has 3 s taken off its play length, so 353000 + 247000 = 600000.
INSTANTIATE_TEST_SUITE_P(Cases, DriverFinalFitTest,
                         ::testing::Values(
                             // 50 s too long: the longest song loses the excess (and its 3 s fade).
                             TFinalFitCase{"excess_within_a_quarter", QStringLiteral("1"), 600000, 400000, 250000, true,
                                           350000, 353000, true, 250000, 250000, false},
                             // 200 s too long: neither song may lose more than a quarter of its length.
                             TFinalFitCase{"excess_shared_by_two_songs", QStringLiteral("1"), 600000, 400000, 400000,
                                           true, 300000, 303000, true, 300000, 303000, true},
                             TFinalFitCase{"excess_beyond_the_limits_stays", QStringLiteral("1"), 400000, 400000,
                                           400000, true, 300000, 303000, true, 300000, 303000, true},
                             // Without a pair the cut song's fade is no overlap: the second song gives up 3 s more.
                             TFinalFitCase{"cut_without_category_pair", QString(), 600000, 400000, 250000, true, 353000,
                                           353000, true, 247000, 250000, true},
                             TFinalFitCase{"positions_that_may_not_be_cut", QStringLiteral("1"), 600000, 400000, 250000,
                                           false, 400000, 400000, false, 250000, 250000, false},
                             TFinalFitCase{"exact_fit_is_left_alone", QStringLiteral("1"), 600000, 350000, 250000, true,
                                           350000, 350000, false, 250000, 250000, false}),
                         [](const ::testing::TestParamInfo<TFinalFitCase> &Info) {
                             // The name becomes part of the test's name, where googletest accepts
                             // only letters, digits and underscores and wants no duplicates. The
                             // case names above must keep to that.
                             return std::string(Info.param.Name);
                         });

// The range holds 230000 + 200000 + 100000 = 530000 of 600000, so 70 s are free. The second song's
// 60 s fit into that and it plays in full again; the first song's 20 s would not fit into the 10 s
// then left.
TEST_F(DriverFitTest, ShortRangeGetsBackTimeCutFromItsMostCutSong)
{
    SetMusicMix(QString());
    auto Timer = MakeTimer();
    AddCategorySlot(*Timer, 0, 200000, true);
    AddCategorySlot(*Timer, 200, 200000);
    AddCategorySlot(*Timer, 400, 200000);
    AddBlank(*Timer, 600, 60000, true);
    Timer->BuildRanges();
    TTimerRange &Range = *Timer->Ranges[0];
    auto A = MakeItem(1, 250000);
    A->Cut = true;
    A->Song->PlayLength = 230000; // 20 s cut
    auto B = MakeItem(2, 260000);
    B->Cut = true;
    B->Song->PlayLength = 200000; // 60 s cut: the most cut
    // The range takes ownership here. A and B are null from now on, so the checks below have to
    // read the items through Range.
    Range.SetItem(0, std::move(A));
    Range.SetItem(1, std::move(B));
    Range.SetItem(2, MakeItem(3, 100000));
    Timer->Ranges[1]->SetItem(0, MakeItem(-1, 60000, 0, 3));

    Timer->FinalFit();

    // 530 s of 600 s: the last song ends at 530 s; 60 s go back to the second song.
    EXPECT_EQ(Range.Item(0)->Song->PlayLength, 230000);
    EXPECT_EQ(Range.Item(1)->Song->PlayLength, 260000);
    EXPECT_EQ(Range.Item(1)->Length, 260000);
    EXPECT_EQ(Range.Item(2)->StartTime, 490000);
}

// No fixed start follows, so there is no end to fit to. Both songs stay whole, 800000 in all
// against 400000 planned, although category slots may be cut and the pair would allow a fade.
TEST_F(DriverFitTest, TheLastRangeOfTheDayIsNeitherCutNorStretched)
{
    SetMusicMix(QStringLiteral("1"));
    auto Timer = MakeTimer();
    AddCategorySlot(*Timer, 0, 200000, true);
    AddCategorySlot(*Timer, 200, 200000);
    Timer->BuildRanges();
    ASSERT_EQ(Timer->Ranges.size(), 1u);
    Timer->Ranges[0]->SetItem(0, MakeItem(1, 400000));
    Timer->Ranges[0]->SetItem(1, MakeItem(2, 400000));
    Timer->FinalFit();
    EXPECT_FALSE(Timer->Ranges[0]->Item(0)->Cut);
    EXPECT_EQ(Timer->Ranges[0]->TotalLength(), 800000);
    EXPECT_EQ(Timer->Ranges[0]->Item(1)->StartTime, 400000);
}

// Draws from a library that has no song of the planned length: the pass must be refitted and
// the final fit must bring the range to its fixed end.
TEST_F(DriverFitTest, PlainCategoriesAreRefittedToTheirRange)
{
    SetMusicMix(QStringLiteral("1"));
    int Id = 100;
    // Twelve songs with ids from 100 on, three of each length. None has the planned 200000, so the
    // 600000 of the range can't be met by three exact draws.
    for (int Length : {150000, 170000, 230000, 250000})
        for (int Copy = 0; Copy < 3; ++Copy)
            Library->Add(Id++, Length);
    for (quint32 Seed : {1u, 2u, 3u, 4u, 5u}) {
        SCOPED_TRACE(Seed);
        auto Timer = MakeTimer();
        // Replaces the fixture's seed of 7. Each seed gives a repeatable run, so a failing one can
        // be run again by the number in the trace.
        Timer->FixedSeed = Seed;
        for (int Second : {0, 200, 400})
            AddCategorySlot(*Timer, Second, 200000, Second == 0);
        AddBlank(*Timer, 600, 60000, true);
        Timer->Generate();

        ASSERT_EQ(Timer->Ranges.size(), 2u);
        const TTimerRange &Range = *Timer->Ranges[0];
        // Must stop the test on failure, since the loop below dereferences the item of each of the
        // three slots.
        ASSERT_EQ(Range.PlacedCount(), 3);
        EXPECT_EQ(Range.TotalLength(), 600000);
        for (int S = 0; S < 3; ++S) {
            const TRandedItem &Item = *Range.Item(S);
            EXPECT_GE(Item.Length, qRound(0.75 * Item.Song->FullLength)) << "never below three quarters, slot " << S;
        }
        const TRandedItem &Last = *Range.Item(2);
        EXPECT_EQ(Last.StartTime + Last.Length, 600000);
        EXPECT_EQ(Timer->Ranges[1]->Item(0)->StartTime, 600000);
    }
}

// Whether a pass is fitted, and in which direction, for two positions filling 0..600 s.
TEST_F(DriverFitTest, PassIsFittedOnlyWhenItLeavesTheRangeShortOrFarTooLong)
{
    struct TCase
    {
        const char *Name;
        TSlotPriority Classes[2];
        int Lengths[2];
        int Replacement; // what a re-draw offers each position once
        QString Redraws[2];
        int FinalLengths[2];
    };
    using enum TSlotPriority;
    // In the first case 560000 leaves 40 s free. One re-draw gives 590000, still short, and the
    // second 620000, which is 20 s over and accepted. With a replacement of -1 each position is
    // asked once, gives nothing and keeps its song. In the last case the high-priority song stays
    // and only the plain one changes, to 280000 + 330000 = 610000.
    const std::vector<TCase> Cases = {
        {"short pass is lengthened until it fits",
         {Plain, Plain},
         {280000, 280000},
         310000,
         {u"L"_s, u"L"_s},
         {310000, 310000}},
        {"short pass without longer songs stays short",
         {Plain, Plain},
         {280000, 280000},
         -1,
         {u"L"_s, u"L"_s},
         {280000, 280000}},
        // 20 s over, within a quarter of the last song (at most 30 s): left to the final fit.
        {"overshoot within the allowance is accepted",
         {Plain, Plain},
         {300000, 320000},
         310000,
         {u""_s, u""_s},
         {300000, 320000}},
        // Too long always fills the range, so only a category slot's replacement could shorten it.
        {"overshoot beyond the allowance fills the range",
         {Plain, Plain},
         {350000, 350000},
         310000,
         {u""_s, u""_s},
         {350000, 350000}},
        {"exact-time pass is never fitted",
         {ExactTime, ExactTime},
         {280000, 280000},
         310000,
         {u""_s, u""_s},
         {280000, 280000}},
        // The high-priority pass is not the range's last; the plain one is fitted alone.
        {"only the range's last pass is fitted",
         {High, Plain},
         {280000, 280000},
         330000,
         {u""_s, u"L"_s},
         {280000, 330000}},
    };
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        auto Timer = MakeTimer();
        // The timer owns the slots; the pointers are kept to set the replacement before the run
        // and read the notes after it. With no second range behind them, and as scripted slots,
        // their songs aren't cut at the end, so the lengths show the pass fitting alone.
        TScriptedSlot *Slots[2] = {&AddScripted(*Timer, 1, Case.Classes[0], Case.Lengths[0], 0, 300000, true),
                                   &AddScripted(*Timer, 2, Case.Classes[1], Case.Lengths[1], 300, 300000)};
        for (TScriptedSlot *Slot : Slots)
            Slot->Replacement = Case.Replacement;
        Timer->Generate();
        for (int S = 0; S < 2; ++S) {
            // Each letter stands for one request, L for a longer song and S for a shorter one. An
            // empty string therefore proves that the position was not asked at all.
            EXPECT_EQ(Slots[S]->Redraws, Case.Redraws[S]) << S;
            EXPECT_EQ(Timer->Ranges[0]->Item(S)->Length, Case.FinalLengths[S]) << S;
        }
    }
}
