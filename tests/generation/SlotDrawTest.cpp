/*
 * These tests pin how a slot finds a song of about a wanted length, from the tolerance arithmetic
 * through the sorted candidate lists to weighted and nearest draws, the one-sided length searches
 * and blank positions. A fixture test fills the in-memory Library, sets restrictions through the
 * global Ar objects, makes a slot and checks the item it returns. Lengths are in milliseconds,
 * while the time of a draw is a minute of the day. MakeSlot clears the context's candidate pool,
 * so the order of library edits, new slots and list builds matters. Random draws are repeated over
 * several rounds or seeds, because one lucky pick would prove nothing.
 */
#include "SlotFixture.h"

#include <set>

class SlotDraw : public TSlotTest
{
protected:
    // Songs 1..N with lengths First, First + Step, ...
    void AddSongs(int N, int First, int Step)
    {
        // Each song gets an artist of its own (1001, 1002, ...), so a recorded draw of one song
        // adds nothing to the artist history of another.
        for (int Id = 1; Id <= N; ++Id)
            Library->Add(Id, First + (Id - 1) * Step, 1000 + Id);
    }
};

// ---- Tolerance ------------------------------------------------------------------------------

TEST(SlotTolerance, AllowanceIsAQuarterAtMostThirtySeconds)
{
    // A quarter of 100000 is 25000 and stays under the cap; a quarter of 200000 would be 50000, so
    // the cap of 30000 applies.
    EXPECT_EQ(LengthAllowance(100000), 25000);
    EXPECT_EQ(LengthAllowance(200000), 30000);
    EXPECT_EQ(LengthAllowance(10), 2); // 2.5 rounds to even
    EXPECT_EQ(LengthAllowance(14), 4); // 3.5 rounds to even
}

// Every case is measured against a target of 180000. A longer song fits while its excess is
// covered by the allowance or by the explicit limit, and that limit is inclusive: 215000 is 35000
// over, so AllowanceOr(35000) takes it and AllowanceOr(34999) does not. A limit says nothing about
// shorter songs: 179999 is refused even with 100000 and gets in through AnyLength.
TEST(SlotTolerance, SongsShorterThanTheTargetNeverFitAndLongerOnesWithinTheAllowance)
{
    const TTolerance AllowanceOnly = TTolerance::AllowanceOnly();
    struct TCase
    {
        int Length;
        TTolerance Tolerance;
        bool Fits;
    } Cases[] = {
        {200000, AllowanceOnly, true}, // allowance 30000 covers 20000
        {200000, TTolerance::AllowanceOr(0), true},
        {215000, AllowanceOnly, false}, // 35000 over, allowance only 30000
        {215000, TTolerance::AllowanceOr(34999), false},
        {215000, TTolerance::AllowanceOr(35000), true},
        {179999, AllowanceOnly, false},
        {179999, TTolerance::AllowanceOr(100000), false},
        {179999, TTolerance::AnyLength(), true},
        {180000, AllowanceOnly, true},
    };
    for (const TCase &C : Cases) {
        TAllowedSong Song;
        Song.PlayLength = C.Length;
        // C must stay a reference into the array, because the index of the failing case is
        // computed from its address.
        EXPECT_EQ(TRandObj::FitsTarget(Song, 180000, C.Tolerance), C.Fits) << "case " << &C - Cases;
    }
}

TEST_F(SlotDraw, NearestModeWalksToTheNextCandidateAndAppliesTheTolerance)
{
    Library->Add(1, 170000);
    Library->Add(2, 181000);
    Library->Add(3, 240000);
    ArDisabledLabels->Add(QStringLiteral("L"), 9);
    Library->Songs[2]->Label1_Id = 9;
    auto Slot = MakeSlot();
    // The shortest longer song is refused by its label, so the next longer one is tried.
    auto Item = Slot->DrawItem(180000, 600, TTolerance::AnyLength(), TNearSide::Longer, TDrawMode::Nearest, false);
    ASSERT_TRUE(Item);
    EXPECT_EQ(Item->Song->SongId, 3);
    // 240000 is 60000 over the target: beyond the allowance, unless the tolerance reaches.
    EXPECT_FALSE(
        Slot->DrawItem(180000, 600, TTolerance::AllowanceOnly(), TNearSide::Longer, TDrawMode::Nearest, false));
    EXPECT_TRUE(
        Slot->DrawItem(180000, 600, TTolerance::AllowanceOr(60000), TNearSide::Longer, TDrawMode::Nearest, false));
    // A target of 0 draws nothing, although songs 1 and 3 are longer, carry no label and any
    // length is tolerated.
    EXPECT_FALSE(Slot->DrawItem(0, 600, TTolerance::AnyLength(), TNearSide::Longer, TDrawMode::Nearest, false));
    EXPECT_EQ(Slot->Candidates.Count(), 0); // emptied after every draw
}

TEST_F(SlotDraw, ExactTimeDrawsOnlyLongEnoughSongsAndPlaysThemForThePlayTime)
{
    // The lengths are 150000, 170000, 190000, 210000, 230000 and 250000, so with a play time of
    // 200000 the draws must come from songs 4 to 6.
    AddSongs(6, 150000, 20000); // 150000 .. 250000
    auto Slot = MakeSlot();
    Slot->PlayTime = 200000;
    Slot->SetExactTime(true);
    // The weighted draw is random, so it is repeated to make a short song slipping through likely
    // to show. The target of 100000 is below all lengths and must not influence the result.
    for (int Round = 0; Round < 20; ++Round) {
        auto Item = Slot->DrawItem(100000, 600, TTolerance::AnyLength(), TNearSide::LongerElseLongest,
                                   TDrawMode::Weighted, false);
        ASSERT_TRUE(Item);
        // The real length has to be read from the library, since the drawn song reports the play
        // time of the slot as both its lengths.
        EXPECT_GE(Library->FindSong(Item->Song->SongId)->Song_Time, 200000);
        EXPECT_EQ(Item->Song->PlayLength, 200000);
        EXPECT_EQ(Item->Song->FullLength, 200000);
        EXPECT_EQ(Item->Length, 200000);
    }
    // Clearing the flag rebuilds the condition: short songs come back.
    Slot->SetExactTime(false);
    Slot->BuildCondition();
    EXPECT_EQ(Slot->Query->Count(), 6);
}

TEST_F(SlotDraw, APositionWithoutConditionsDrawsFromItsWholeCategory)
{
    AddSongs(4, 180000, 1000);
    // This moves song 4 out of the slot's category, which leaves three of the four songs for the
    // first count.
    Library->Songs[4]->Category = QStringLiteral("3");
    auto Slot = MakeSlot();
    Slot->BuildCondition();
    EXPECT_EQ(Slot->Query->Count(), 3);
    Slot->Types = {7};
    Library->Songs[1]->Chars.TypeId = 7;
    // The flag is switched on and straight off again, so the slot ends without exact time and the
    // count of 1 comes from Types alone: song 1 is the one song given type 7.
    Slot->SetExactTime(true); // any change of the condition's inputs is picked up on rebuild
    Slot->SetExactTime(false);
    Slot->BuildCondition();
    EXPECT_EQ(Slot->Query->Count(), 1);
}

// With the mix subtracted, song 1 becomes 200000 - 10000 = 190000 and collides with songs 2 and 3.
// The count of 3 shows that equal keys do not replace each other. Without the mix it is 200000
// again and, as the list is sorted by length, moves to the last index.
TEST_F(SlotDraw, CandidateListsKeepEqualLengthsAndSubtractTheMix)
{
    Library->Add(1, 200000).Cues.Mix = 10000;
    Library->Add(2, 190000);
    Library->Add(3, 190000);
    auto Slot = MakeSlot();
    Slot->BuildCandidates(true);
    ASSERT_EQ(Slot->Candidates.Count(), 3);
    for (int Index = 0; Index < 3; ++Index)
        EXPECT_EQ(Slot->Candidates.Keys(Index), 190000);
    Slot->BuildCandidates(false);
    EXPECT_EQ(Slot->Candidates.Keys(2), 200000);
}

TEST_F(SlotDraw, SlotsOfOneConditionShareTheirCandidatesButNotTheirDraws)
{
    AddSongs(5, 180000, 10000); // 180000 .. 220000
    // Subtracting this mix takes song 5 from 220000 to 190000, from the end of the list to the
    // place right after song 2. The two kinds of list therefore differ in order as well as in
    // keys.
    Library->Songs[5]->Cues.Mix = 30000;
    // All three slots are made before any list is built, because MakeSlot clears the pool they
    // share; a slot made in between would start it afresh and the sharing would go untested.
    auto First = MakeSlot();
    auto Second = MakeSlot();
    auto Exact = MakeSlot();
    Exact->PlayTime = 200000;
    Exact->SetExactTime(true);
    // Flattens a list into (length, song id) pairs, so that one comparison covers keys, ids and
    // the order of equal lengths.
    const auto Entries = [](const TDoubleIntegerList &List) {
        std::vector<std::pair<int, int>> Result;
        for (int Index = 0; Index < List.Count(); ++Index)
            Result.emplace_back(List.Keys(Index), List.Values(Index));
        return Result;
    };
    const std::vector<std::pair<int, int>> WithMix = {{180000, 1}, {190000, 2}, {190000, 5}, {200000, 3}, {210000, 4}};

    // Nearest-length draws delete what they try from the slot's list; the other slot's copy
    // must not lose those songs.
    for (int Round = 0; Round < 3; ++Round)
        ASSERT_TRUE(First->DrawItem(185000, 600, TTolerance::AnyLength(), TNearSide::Longer, TDrawMode::Nearest, true));
    Second->BuildCandidates(true);
    EXPECT_EQ(Entries(Second->Candidates), WithMix);
    Second->BuildCandidates(false);
    // Song 5 is back at its full 220000, so a slot asking without the mix must not be handed the
    // entries built with it.
    EXPECT_EQ(Entries(Second->Candidates).back(), std::make_pair(220000, 5));
    First->BuildCandidates(true);
    EXPECT_EQ(Entries(First->Candidates), WithMix);

    // The exact-time condition is another condition: only songs long enough for it.
    Exact->BuildCandidates(false);
    EXPECT_EQ(Entries(Exact->Candidates), (std::vector<std::pair<int, int>>{{200000, 3}, {210000, 4}, {220000, 5}}));
}

// ---- Draw by length ---------------------------------------------------------------------------

TEST_F(SlotDraw, ASeedRepeatsTheDrawAndTheLeastDrawnSongsGoFirst)
{
    // A step of 0 gives all ten songs the same length, so length cannot favour one of them and the
    // order depends on the seed and on what was drawn before.
    AddSongs(10, 180000, 0);
    // Puts both histories, the generator and the global RandDrawCounter back to the same start
    // before drawing. State left over from an earlier run could make the same seed give another
    // order.
    auto Run = [this](quint32 Seed) {
        Context.SongHistory.Clear();
        Context.ArtistHistory.Clear();
        Context.Seed(Seed);
        RandDrawCounter = 1;
        auto Slot = MakeSlot();
        QList<int> Ids;
        for (int Round = 0; Round < 10; ++Round) {
            auto Item = Slot->DrawItem(180000, 600, TTolerance::AnyLength(), TNearSide::LongerElseLongest,
                                       TDrawMode::Weighted, false);
            Ids.append(Item->Song->SongId);
            // The caller has to record the draw itself; without this the next round would not know
            // that the song has been used.
            Draw(Item->Song->SongId, 600);
        }
        return Ids;
    };
    const QList<int> First = Run(7);
    EXPECT_EQ(Run(7), First);
    // A drawn song counts as played, so ten draws from ten equal songs take each once.
    EXPECT_EQ(std::set<int>(First.begin(), First.end()).size(), 10u);
    EXPECT_NE(Run(8), First);
}

// Longer and Shorter are strict: with songs of 100000 and 170000, Longer than 170000 and Shorter
// than 100000 both find nothing, while 100001 is enough for song 1. LongerElseLongest falls back
// to the longest song when the target of 400000 is out of reach. Any length is tolerated, so a
// missing start position is the sole reason for an empty result.
TEST_F(SlotDraw, WithoutAStartPositionOnTheAskedSideNothingIsDrawn)
{
    Library->Add(1, 100000);
    Library->Add(2, 170000);
    struct TCase
    {
        TNearSide Side;
        int Target;
        bool Found;
    } Cases[] = {
        {TNearSide::Longer, 170000, false},
        {TNearSide::LongerElseLongest, 400000, true},
        {TNearSide::Shorter, 100000, false},
        {TNearSide::Shorter, 100001, true},
    };
    auto Slot = MakeSlot();
    for (const TCase &C : Cases)
        EXPECT_EQ(bool(Slot->DrawItem(C.Target, 600, TTolerance::AnyLength(), C.Side, TDrawMode::Weighted, false)),
                  C.Found)
            << int(C.Side) << " " << C.Target;
}

// The range is measured by counting trials. The start song belongs to the lower part, so the 250
// below are songs 252 to 501 and the 200 above are songs 502 to 701, which makes 450 trials.
TEST_F(SlotDraw, PhaseTwoCollectsAtMostTwoHundredFiftyBelowAndTwoHundredAbove)
{
    const int N = 1000;
    AddSongs(N, 100000, 1000); // song k has 99000 + 1000 k
    ArDisabledLabels->Add(QStringLiteral("L"), 1);
    for (auto &Entry : Library->Songs)
        Entry.second->Label1_Id = 1;
    auto Slot = MakeSlot();
    // Phase 1 tries every candidate once and all are refused; then the restriction goes, so
    // phase 2 can show how far it collects.
    int Trials = 0;
    int Phase2Trials = 0;
    // The hook is used as a counter of tried songs. The first N calls belong to phase 1; call N +
    // 1 opens phase 2 and lifts the label block at that moment, not earlier, or phase 1 would
    // already find a song.
    Context.OnProcessMessages = [&] {
        if (++Trials == N + 1)
            ArDisabledLabels->Clear();
        if (Trials > N)
            ++Phase2Trials;
    };
    const int Target = 599500; // start position: song 501 (600000), index 500
    std::set<int> Seen;
    for (quint32 Seed = 1; Seed <= 30; ++Seed) {
        Trials = 0;
        Phase2Trials = 0;
        // The hook cleared the labels during the previous draw, so the block must be restored for
        // each seed; otherwise phase 1 would succeed and phase 2 would not run.
        ArDisabledLabels->Add(QStringLiteral("L"), 1);
        Context.Seed(Seed);
        auto Item = Slot->DrawItem(Target, 600, TTolerance::AnyLength(), TNearSide::Longer, TDrawMode::Weighted, false);
        ASSERT_TRUE(Item);
        EXPECT_EQ(Phase2Trials, 450);
        const int Id = Item->Song->SongId;
        EXPECT_GE(Id, 501 - 249);
        EXPECT_LE(Id, 501 + 200);
        Seen.insert(Id);
    }
    // Thirty seeds pick from 450 songs, so a few repeats are tolerated but a preference for a
    // handful of songs is not.
    EXPECT_GT(Seen.size(), 20u); // a uniform pick, not a fixed one
}

// All three lengths suit the target, so the disabled label alone empties the result. Both draw
// modes must report that with a null item.
TEST_F(SlotDraw, NothingPassesNothingIsDrawn)
{
    AddSongs(3, 180000, 1000);
    ArDisabledLabels->Add(QStringLiteral("L"), 1);
    for (auto &Entry : Library->Songs)
        Entry.second->Label1_Id = 1;
    auto Slot = MakeSlot();
    EXPECT_FALSE(
        Slot->DrawItem(180000, 600, TTolerance::AnyLength(), TNearSide::LongerElseLongest, TDrawMode::Weighted, false));
    EXPECT_FALSE(
        Slot->DrawItem(180000, 600, TTolerance::AnyLength(), TNearSide::LongerElseLongest, TDrawMode::Nearest, false));
}

// ---- Length searches of the fitting passes ------------------------------------------------------

TEST_F(SlotDraw, ShorterAndLongerTakeTheNearestAcceptedSongOnTheirSide)
{
    AddSongs(5, 100000, 10000); // 100000 .. 140000
    auto Slot = MakeSlot();
    // The draw at minute 0 together with the daily group below bars song 2 for the searches at
    // minute 600, which leaves a gap the searches have to step over.
    Draw(2, 0);
    ArFreqGroups->SetGlobSongGr(AddGroup(1, TArFreqPeriod::Days)); // drawn songs are refused

    // Song 4 has exactly 130000 and is also the current song, so the nearest shorter one is song 3
    // with 120000.
    auto Shorter = Slot->DrawShorter(130000, 4, false, 600);
    ASSERT_TRUE(Shorter);
    EXPECT_EQ(Shorter->Song->SongId, 3);
    // The current song is never its own replacement, and song 2 is refused: song 1.
    Shorter = Slot->DrawShorter(130000, 3, false, 600);
    ASSERT_TRUE(Shorter);
    EXPECT_EQ(Shorter->Song->SongId, 1);

    // Passing -1 means that there is no current song to leave out.
    auto Longer = Slot->DrawLonger(110000, -1, false, 600);
    ASSERT_TRUE(Longer);
    EXPECT_EQ(Longer->Song->SongId, 3);
    // Songs 5 and 1 have exactly these lengths, so an equal length does not count as longer or
    // shorter.
    EXPECT_FALSE(Slot->DrawLonger(140000, -1, false, 600));
    EXPECT_FALSE(Slot->DrawShorter(100000, -1, false, 600));
}

TEST_F(SlotDraw, NearLengthSearchesWithTheMixSubtracted)
{
    AddSongs(5, 100000, 10000);
    for (auto &Entry : Library->Songs)
        Entry.second->Cues.Mix = 5000; // keys 95000 .. 135000
    auto Slot = MakeSlot();
    auto Shorter = Slot->DrawNearLength(600, 120000, true); // longest not longer
    ASSERT_TRUE(Shorter);
    EXPECT_EQ(Shorter->Song->SongId, 3);
    EXPECT_EQ(Shorter->Song->PlayLength, 115000);
    // This tells subtracted lengths from plain ones: song 3 is 120000 long and would satisfy
    // 118000, but its key is 115000, so the answer is song 4 with 125000.
    auto Longer = Slot->DrawNearLength(600, 118000, false); // shortest not shorter
    ASSERT_TRUE(Longer);
    EXPECT_EQ(Longer->Song->SongId, 4);
    // A negative length asks for no particular length. The pick among the shortest is random, so
    // the test checks just that a song comes back.
    auto Any = Slot->DrawNearLength(600, -1, false); // one of the five shortest
    ASSERT_TRUE(Any);
    EXPECT_EQ(TBlankObj().DrawNearLength(600, 1, false), nullptr);
}

// ---- Blank ---------------------------------------------------------------------------------

TEST(SlotBlank, IsAnEmptyPositionOfItsPlayTime)
{
    TBlankObj Blank;
    Blank.PlayTime = 45000;
    Blank.Info = QStringLiteral("Serwis");
    Blank.ItemId = 9905;
    Blank.SetSongCategory(14);
    // The target of 1 has no effect on a blank; its lengths all come from PlayTime. The ids of -1
    // mark an item without a song or artist behind it.
    auto Item = Blank.DrawItem(1, 0, TTolerance::AnyLength(), TNearSide::LongerElseLongest, TDrawMode::Weighted, false);
    ASSERT_TRUE(Item);
    EXPECT_EQ(Item->Song->SongId, -1);
    EXPECT_EQ(Item->Song->ArtistId, -1);
    EXPECT_EQ(Item->Song->SongCategory, 14);
    EXPECT_EQ(Item->Song->PlayLength, 45000);
    EXPECT_EQ(Item->Song->FullLength, 45000);
    EXPECT_EQ(Item->Song->Mix, 0);
    EXPECT_EQ(Item->Length, 45000);
    EXPECT_EQ(Item->Comment, QStringLiteral("Serwis"));
    EXPECT_EQ(Item->ItemId, 9905);
}
