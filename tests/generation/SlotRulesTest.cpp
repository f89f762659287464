/*
 * These tests pin what decides whether a slot may take a song at a given minute, and what an
 * accepted song, a slot's priority and its cutting then look like. In most of them rules go into
 * the global Ar objects or Context.Artists, Draw puts earlier plays into the context's histories,
 * and Accepts rebuilds the slot's condition before asking TryCandidate. Accepts records nothing,
 * so one setup can be probed at several minutes. Draws may lie before or after the probed minute,
 * since slots need not be filled in the order of time.
 */
#include "SlotFixture.h"

// ---- Draw history ------------------------------------------------------------------------

TEST(SlotHistory, KeepsDrawsOfAKeyTogetherAndMovesOrRemovesThemBySerial)
{
    // The list is keyed by artist here, so A and C form one group under key 7 and B stands alone
    // under key 5.
    TRandedHistoryList History(TRandedHistoryList::hkArtist);
    TAllowedSong A, B, C;
    A.SongId = 1, A.ArtistId = 7;
    B.SongId = 2, B.ArtistId = 5;
    C.SongId = 3, C.ArtistId = 7;
    History.Add(A, 100);
    History.Add(B, 200);
    History.Add(C, 300);

    const int First = History.IndexOfKey(7);
    ASSERT_GE(First, 0);
    // C was added after B, yet it has to sit directly behind A: looking up a key relies on its
    // draws being neighbours.
    EXPECT_EQ(History.Keys(First + 1), 7);
    EXPECT_EQ(History.DrawCount(7), 2);
    EXPECT_EQ(History.IndexOfKey(6), -1);

    // The minute of A changes from 100 to 900, which puts it past the 300 of C and makes it the
    // latest draw of artist 7.
    History.Add(A, 900); // same serial: moved, not added
    EXPECT_EQ(History.DrawCount(7), 2);
    int Latest = 0;
    ASSERT_TRUE(History.LatestMinute(7, Latest));
    EXPECT_EQ(Latest, 900);

    History.Remove(A.Serial);
    History.Remove(A.Serial); // a second removal changes nothing
    EXPECT_EQ(History.DrawCount(7), 1);
    // B and C remain, so the second removal of A must not have taken another entry with it.
    EXPECT_EQ(History.Count(), 2);
    EXPECT_EQ(History.FindSerial(A.Serial), nullptr);
}

TEST(SlotHistory, ContextRecordsBothHistoriesAndReportsTheLatestDrawAsAMoment)
{
    TRandContext Context;
    Context.Day = 45000;
    TAllowedSong Song;
    Song.SongId = 4;
    Song.ArtistId = 9;
    Context.RecordDraw(Song, 720);
    TDateTime When = 0;
    ASSERT_TRUE(Context.DrawnLastPlay(4, When));
    // Minute 720 of 1440 is half a day, so day 45000 becomes 45000.5.
    EXPECT_DOUBLE_EQ(When, 45000.5);
    EXPECT_EQ(Context.ArtistHistory.DrawCount(9), 1);
    // RecordDraw leaves the serial in Song, so the same object must be kept to undo the draw. One
    // call takes it out of both the song and the artist history.
    Context.ForgetDraw(Song.Serial);
    EXPECT_FALSE(Context.DrawnLastPlay(4, When));
    EXPECT_EQ(Context.ArtistHistory.DrawCount(9), 0);
}

// ---- Song frequency and maximum ------------------------------------------------------------

class SlotFrequency : public TSlotTest
{};

// A gap of 2 hours is 120 minutes, so the draw at 600 closes the minutes from 481 to 720. The
// edges differ: 720 is exactly 120 later and refused, while 480 is exactly 120 earlier and
// accepted.
TEST_F(SlotFrequency, HourGapBlocksCloserDrawsAndAnEarlierDrawAtExactlyTheGap)
{
    ArFreqGroups->SetGlobSongGr(AddGroup(2, TArFreqPeriod::Hours));
    Library->Add(1, 180000);
    auto Slot = MakeSlot();
    Draw(1, 600); // 10:00

    struct TCase
    {
        int Minute;
        bool Accepted;
    } Cases[] = {
        {720, false},              // 12:00: an earlier draw blocks up to the gap inclusive
        {721, true},  {480, true}, // 08:00: a later draw blocks only while closer than the gap
        {481, false}, {600, false},
    };
    for (const TCase &C : Cases)
        EXPECT_EQ(Accepts(*Slot, 1, C.Minute), C.Accepted) << C.Minute;
}

TEST_F(SlotFrequency, SongsOwnGroupWinsOverTheGlobalOneAndDaysBlockAnyEarlierDraw)
{
    ArFreqGroups->SetGlobSongGr(AddGroup(1, TArFreqPeriod::Hours));
    const int Daily = AddGroup(1, TArFreqPeriod::Days);
    Library->Add(1, 180000).Freq_Rest = Daily;
    Library->Add(2, 180000);
    auto Slot = MakeSlot();
    Draw(1, 0);
    Draw(2, 0);
    // Minute 1380 is far beyond the global gap of one hour, so the refusal shows that the song's
    // own daily group is used in place of the global one.
    EXPECT_FALSE(Accepts(*Slot, 1, 23 * 60));
    // Song 2 has no group of its own; 61 minutes is just past the inclusive global gap of 60.
    EXPECT_TRUE(Accepts(*Slot, 2, 61));
    // An unknown group id falls back to the global group.
    Library->Songs[1]->Freq_Rest = 999;
    EXPECT_TRUE(Accepts(*Slot, 1, 61));
}

// The song being placed counts towards the maximum. At minute 700 the draws at 60 and 1300 are 640
// and 600 minutes away, both within 1440, so it would be the third: too many for a maximum of 2,
// allowed for 3. The hourly limit looks both ways and leaves out its edge: 541 and 659 are 59
// minutes from 600 and refused, 540 and 660 are 60 away and accepted.
TEST_F(SlotFrequency, MaximumCountsDrawsStrictlyInsideThePeriod)
{
    struct TCase
    {
        TArMaxPeriod MPeriod;
        int Max;
        QList<int> Draws;
        int Minute;
        bool Accepted;
    } Cases[] = {
        {TArMaxPeriod::Day, 2, {60, 1300}, 700, false}, // a third draw within 24 hours
        {TArMaxPeriod::Day, 3, {60, 1300}, 700, true},
        {TArMaxPeriod::Hour, 1, {600}, 660, true}, // exactly one hour apart is outside
        {TArMaxPeriod::Hour, 1, {600}, 659, false},
        {TArMaxPeriod::Hour, 1, {600}, 541, false},
        {TArMaxPeriod::Hour, 1, {600}, 540, true},
        {TArMaxPeriod(7), 1, {600}, 600, true}, // an unknown period never blocks
    };
    for (const TCase &C : Cases) {
        // The cases share one fixture, so groups and histories must be emptied each time or draws
        // of earlier cases would be counted.
        ArFreqGroups->Clear();
        Context.SongHistory.Clear();
        Context.ArtistHistory.Clear();
        // A frequency of -1 switches the gap test off, which leaves the maximum as the sole reason
        // for a refusal.
        ArFreqGroups->SetGlobSongGr(AddGroup(-1, TArFreqPeriod::Hours, C.Max, C.MPeriod));
        Library->Add(1, 180000);
        auto Slot = MakeSlot();
        for (int Minute : C.Draws)
            Draw(1, Minute);
        EXPECT_EQ(Accepts(*Slot, 1, C.Minute), C.Accepted) << int(C.MPeriod) << " " << C.Max << " " << C.Minute;
    }
}

// ---- Artist frequency ----------------------------------------------------------------------

class SlotArtist : public TSlotTest
{
protected:
    // Each song has a different artist, so a refusal caused by another song's draw must come from
    // the related artists.
    void SetUp() override
    {
        TSlotTest::SetUp();
        Library->Add(1, 180000, 10);
        Library->Add(2, 180000, 20);
        Library->Add(3, 180000, 30);
    }
};

// The group belongs to artist 10, but the draw of artist 20 counts against it because 20 is listed
// as related.
TEST_F(SlotArtist, RelatedArtistsShareTheDailyBlock)
{
    const int Daily = AddGroup(1, TArFreqPeriod::Days);
    Context.Artists[10] = {Daily, {20}};
    auto Slot = MakeSlot();
    Draw(2, 60); // artist 20, an alias of 10
    EXPECT_FALSE(Accepts(*Slot, 1, 1000));
    // Artist 30 has no group of its own and no global group exists.
    Context.Artists[30] = {-1, {}};
    Draw(3, 60);
    EXPECT_TRUE(Accepts(*Slot, 3, 1000));
    // An artist the library does not know passes.
    Context.Artists.erase(10);
    EXPECT_TRUE(Accepts(*Slot, 1, 1000));
}

TEST_F(SlotArtist, HourGapAndMaximumRunOverTheArtistAndItsRelatedArtists)
{
    const int Gap = AddGroup(1, TArFreqPeriod::Hours, 2, TArMaxPeriod::Day);
    Context.Artists[10] = {Gap, {20, 30}};
    auto Slot = MakeSlot();
    Draw(2, 600);
    EXPECT_FALSE(Accepts(*Slot, 1, 659));
    // Minute 661 is 61 minutes after the draw, past the gap, and one draw is still below the
    // maximum of 2.
    EXPECT_TRUE(Accepts(*Slot, 1, 661));
    // At minute 1200 the last draw is 400 minutes back, so the gap is satisfied and the refusal
    // comes from the maximum.
    Draw(3, 800); // two draws of related artists within the day reach the maximum
    EXPECT_FALSE(Accepts(*Slot, 1, 1200));
}

// The draw at 600 already uses up the maximum of 1, so accepting minute 601 shows that an unknown
// frequency period ends the artist test before the maximum is looked at.
TEST_F(SlotArtist, AnUnknownPeriodPassesWithoutTheMaximumTest)
{
    Context.Artists[10] = {AddGroup(1, TArFreqPeriod(5), 1, TArMaxPeriod::Day), {}};
    auto Slot = MakeSlot();
    Draw(1, 600);
    EXPECT_TRUE(Accepts(*Slot, 1, 601));
    // Without a frequency the maximum alone decides.
    Context.Artists[10] = {AddGroup(-1, TArFreqPeriod(5), 1, TArMaxPeriod::Day), {}};
    EXPECT_FALSE(Accepts(*Slot, 1, 601));
}

// ---- Labels, time restrictions and the bypass ------------------------------------------------

class SlotRestrictions : public TSlotTest
{};

TEST_F(SlotRestrictions, LabelsAndTimeRestrictionsRejectUnlessIgnored)
{
    ArDisabledLabels->Add(QStringLiteral("Zła"), 5);
    // The range names the hours in which a song is barred: 8:00 falls within 6 to 9 and is
    // refused, 10:00 is accepted.
    auto Range = std::make_unique<TArTimeRange>();
    Range->AddHourRange(6, 9);
    const int RangeId = ArTimeRanges->Add(std::move(Range));
    // The rules sit in the second label and the third time restriction on purpose, to show that
    // these later fields are checked as well as the first ones.
    Library->Add(1, 180000).Label2_Id = 5;
    Library->Add(2, 180000).Time_Rest3 = RangeId;
    Library->Add(3, 180000).Label1_Id = -1;  // "no label" never matches
    Library->Add(4, 180000).Time_Rest = 777; // names nothing: ignored
    auto Slot = MakeSlot();

    EXPECT_FALSE(Accepts(*Slot, 1, 600));
    EXPECT_FALSE(Accepts(*Slot, 2, 8 * 60));
    EXPECT_TRUE(Accepts(*Slot, 2, 10 * 60));
    EXPECT_TRUE(Accepts(*Slot, 3, 600));
    EXPECT_TRUE(Accepts(*Slot, 4, 600));

    Slot->IgnoreRestrictions = true;
    EXPECT_TRUE(Accepts(*Slot, 1, 600));
    EXPECT_TRUE(Accepts(*Slot, 2, 8 * 60));
}

// TryCandidate accepts a song only if the slot's query contains it. Song 1 is in another category
// and 99 is not in the library; both end as a plain refusal.
TEST_F(SlotRestrictions, ASongOutsideTheSlotsQueryIsRejected)
{
    Library->Add(1, 180000).Category = QStringLiteral("2");
    Library->Add(2, 180000);
    auto Slot = MakeSlot();
    EXPECT_FALSE(Accepts(*Slot, 1, 600));
    EXPECT_FALSE(Accepts(*Slot, 99, 600));
    EXPECT_TRUE(Accepts(*Slot, 2, 600));
}

// Both marks are needed to shorten an accepted song: 150000 - 10000 gives 140000. Subtracting the
// mix lowers the play length, 200000 - 5000 = 195000, but leaves the full length alone. A missing
// mix of -1 comes out as 0, so it cannot lengthen the song.
TEST_F(SlotRestrictions, AcceptedSongTakesItsLengthsFromTheMarks)
{
    struct TCase
    {
        int SongTime, NBegin, NEnd, Mix;
        bool SubtractMix;
        int Full, Play, AcceptedMix;
    } Cases[] = {
        {200000, -1, -1, 5000, false, 200000, 200000, 5000},
        {200000, -1, -1, 5000, true, 200000, 195000, 5000},
        {200000, 10000, 150000, -1, false, 140000, 140000, 0},
        {200000, 10000, -1, -1, false, 200000, 200000, 0},    // one mark alone does not shorten
        {200000, 0, 250000, -1, false, 200000, 200000, 0},    // marks beyond the song
        {200000, 90000, 10000, -1, false, 200000, 200000, 0}, // reversed marks are ignored
    };
    for (const TCase &C : Cases) {
        TDBSong &Song = Library->Add(1, C.SongTime);
        Song.Cues.NBegin = C.NBegin;
        Song.Cues.NEnd = C.NEnd;
        Song.Cues.Mix = C.Mix;
        // The category is text in the library and a number in the accepted song, where it is
        // checked as 1 below.
        Song.Category = QStringLiteral("1");
        auto Slot = MakeSlot();
        Slot->BuildCondition();
        auto Allowed = Slot->TryCandidate(1, 600, C.SubtractMix);
        ASSERT_TRUE(Allowed);
        EXPECT_EQ(Allowed->FullLength, C.Full);
        EXPECT_EQ(Allowed->PlayLength, C.Play);
        EXPECT_EQ(Allowed->Mix, C.AcceptedMix);
        EXPECT_EQ(Allowed->SongCategory, 1);
    }
}

// Unlike the lengths of an accepted song, the key follows a single mark too: a begin at 20000
// alone gives 180000, and an end at 150000 alone gives 150000. Such a song can therefore be listed
// under a shorter length than the one it gets when accepted. An end beyond the song is held to the
// song's time.
TEST(SlotLengths, CandidateKeyFollowsTheMarks)
{
    struct TCase
    {
        int SongTime, NBegin, NEnd, Key;
    } Cases[] = {
        {200000, -1, -1, 200000},     {200000, 10000, 150000, 140000},
        {200000, 0, 250000, 200000},  {200000, 20000, -1, 180000},
        {200000, -1, 150000, 150000}, {200000, 90000, 10000, 200000}, // negative: the song's time
    };
    for (const TCase &C : Cases) {
        TDBSong Song(1);
        Song.Song_Time = C.SongTime;
        Song.Cues.NBegin = C.NBegin;
        Song.Cues.NEnd = C.NEnd;
        EXPECT_EQ(EffectiveSongLength(Song), C.Key) << C.NBegin << " " << C.NEnd;
    }
}

// ---- Priority and cutting ------------------------------------------------------------------

TEST_F(SlotRestrictions, PriorityClassesOfTheThreeKinds)
{
    // Prepare derives the class from the current fields, so it has to be called again after each
    // change. The settings pile up on one slot, which also shows their rank: exact time beats a
    // condition, and high priority beats exact time.
    auto Plain = MakeSlot();
    Plain->Years = {3}; // year ranges do not make a condition slot
    Plain->Prepare();
    EXPECT_EQ(Plain->PriorityClass, TSlotPriority::Plain);
    Plain->Label2 = QStringLiteral("X");
    Plain->Prepare();
    EXPECT_EQ(Plain->PriorityClass, TSlotPriority::Conditional);
    Plain->SetExactTime(true);
    Plain->Prepare();
    EXPECT_EQ(Plain->PriorityClass, TSlotPriority::ExactTime);
    Plain->HighPriority = true;
    Plain->Prepare();
    EXPECT_EQ(Plain->PriorityClass, TSlotPriority::High);

    // A blank starts one step higher than a plain slot, and exact time lifts it straight to High
    // without the HighPriority flag.
    TBlankObj Blank;
    Blank.Prepare();
    EXPECT_EQ(Blank.PriorityClass, TSlotPriority::Conditional);
    Blank.SetExactTime(true);
    Blank.Prepare();
    EXPECT_EQ(Blank.PriorityClass, TSlotPriority::High);

    // A list ranks with the exact-time slots without having the flag set, and with high priority
    // it gets a class of its own.
    TPlayListObj List;
    List.Prepare();
    EXPECT_EQ(List.PriorityClass, TSlotPriority::ExactTime);
    List.HighPriority = true;
    List.Prepare();
    EXPECT_EQ(List.PriorityClass, TSlotPriority::HighList);
}

TEST_F(SlotRestrictions, CuttingNeedsTheSettingMusicAndNoExactTime)
{
    ArOptions->SetCanCut(true);
    ArOptions->SetCutHPrior(false);
    auto Slot = MakeSlot();
    EXPECT_TRUE(Slot->CanBeCut());
    // High priority alone protects a slot from cutting, until the separate setting for such slots
    // allows it too.
    Slot->HighPriority = true;
    EXPECT_FALSE(Slot->CanBeCut());
    ArOptions->SetCutHPrior(true);
    EXPECT_TRUE(Slot->CanBeCut());
    // Exact time forbids cutting although both settings permit it at this point.
    Slot->SetExactTime(true);
    EXPECT_FALSE(Slot->CanBeCut());

    TPlayListObj List;
    List.SetExactTime(true); // no exact-time term for lists
    EXPECT_TRUE(List.CanBeCut());
    // Category 2 is not cut while category 1 is, with all else equal.
    List.SetSongCategory(2);
    EXPECT_FALSE(List.CanBeCut());
    ArOptions->SetCanCut(false);
    // The category goes back to 1 so that the switched-off setting is the one reason left for the
    // refusal.
    List.SetSongCategory(1);
    EXPECT_FALSE(List.CanBeCut());
    EXPECT_FALSE(TBlankObj().CanBeCut());
}
