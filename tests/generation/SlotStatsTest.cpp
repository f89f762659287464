/*
 * Tests how stored plays steer which songs a slot accepts and draws, and how an hourly requirement
 * narrows the draw. Plays go into an in-memory history, are read through a TStatsCache and reach
 * the slot by the pointer that MakeStatsSlot sets. The history is shared with the cache, so a test
 * can change plays after the slot exists. Acceptance tests ask about one song at one minute of the
 * day; draw tests repeat DrawItem under known seeds and compare the songs that came out. The
 * requirement tests build slots around a fake watchdog and read back the hours it recorded.
 */
#include "SlotFixture.h"

#include "generation/uRequirementWatchDog.h"
#include "generation/uSongCache.h"
#include "generation/uStatsCache.h"
#include "rules/uQuantitativeRequirements.h"

#include <set>

namespace {

// The server's play history in memory: moments per song and per artist.
class TFakePlayHistory : public IPlayHistory
{
public:
    // Both window ends count as inside, and Total ignores the window. The returned optional always
    // holds a list, which is why CountPlays and PlayStats dereference it without a check. Moments
    // keep their stored order and may be unsorted.
    std::optional<QList<TDateTime>> PlayMoments(int Id, bool IsArtist, TDateTime From, TDateTime To,
                                                bool Total) override
    {
        QList<TDateTime> List;
        for (TDateTime T : Plays(IsArtist)[Id])
            if (Total || (From <= T && T <= To))
                List.append(T);
        return List;
    }
    int CountPlays(int Id, bool IsArtist, TDateTime From, TDateTime To, bool Total) override
    {
        return int(PlayMoments(Id, IsArtist, From, To, Total)->size());
    }
    bool LastPlayDate(int Id, bool IsArtist, TDateTime &Date) override
    {
        const auto &List = Plays(IsArtist)[Id];
        if (List.isEmpty())
            return false;
        Date = *std::max_element(List.begin(), List.end());
        return true;
    }
    std::optional<std::vector<TPlayStat>> PlayStats(const QList<int> &Ids, bool IsArtist, TDateTime From, TDateTime To,
                                                    bool Total) override
    {
        std::vector<TPlayStat> Stats;
        for (int Id : Ids) {
            TPlayStat Stat;
            Stat.Id = Id;
            // Held by name: a range-for over *temporary would read a destroyed optional.
            const auto Moments = PlayMoments(Id, IsArtist, From, To, Total);
            for (TDateTime T : *Moments) {
                ++Stat.Count;
                Stat.Newest = std::max(Stat.Newest, T);
            }
            Stats.push_back(Stat);
        }
        return Stats;
    }
    std::optional<std::vector<TPlayStat>> PlayedStats(bool IsArtist, TDateTime From, TDateTime To, bool Total) override
    {
        auto Stats = PlayStats(Keys(Plays(IsArtist)), IsArtist, From, To, Total);
        // Drops ids whose plays all lie outside the window, and also the empty lists that
        // operator[] left in the map when an earlier question named an unknown id.
        std::erase_if(*Stats, [](const TPlayStat &Stat) { return Stat.Count == 0; });
        return Stats;
    }

    std::map<int, QList<TDateTime>> SongPlays;
    std::map<int, QList<TDateTime>> ArtistPlays;

private:
    std::map<int, QList<TDateTime>> &Plays(bool IsArtist) { return IsArtist ? ArtistPlays : SongPlays; }
    static QList<int> Keys(const std::map<int, QList<TDateTime>> &Map)
    {
        QList<int> Ids;
        for (const auto &Entry : Map)
            Ids.append(Entry.first);
        return Ids;
    }
};

// Time of day as a fraction of a day, to be added to a whole day: 07:30 is 450 / 1440.0 = 0.3125.
// The divisor must stay a double, since integer division would give 0 for times below 24 hours.
TDateTime Hm(int Hours, int Minutes)
{
    return (Hours * 60 + Minutes) / 1440.0;
}

} // namespace

class SlotStats : public TSlotTest
{
protected:
    void SetUp() override
    {
        TSlotTest::SetUp();
        History = std::make_shared<TFakePlayHistory>();
        Stats = std::make_unique<TStatsCache>(History);
    }

    std::unique_ptr<TRandObj> MakeStatsSlot()
    {
        auto Slot = MakeSlot();
        Slot->Stats = Stats.get();
        return Slot;
    }
    // Draws Rounds times with fresh seeds; the set of songs drawn.
    std::set<int> DrawnSongs(TRandObj &Slot, int Rounds, int Target = 180000)
    {
        std::set<int> Ids;
        for (int Round = 0; Round < Rounds; ++Round) {
            // Seeds run from 1 to Rounds, so two calls with equal Rounds use the same seeds and a
            // different set comes from changed data. Clearing the memos keeps counts remembered in
            // an earlier round out of this one.
            Context.Seed(quint32(Round + 1));
            Stats->ClearMemos();
            auto Item = Slot.DrawItem(Target, 600, TTolerance::AnyLength(), TNearSide::LongerElseLongest,
                                      TDrawMode::Weighted, false);
            // A draw without a result enters -1, so a match with a set such as {1, 2} also proves
            // that no round came back empty.
            Ids.insert(Item ? Item->Song->SongId : -1);
        }
        return Ids;
    }

    std::shared_ptr<TFakePlayHistory> History;
    std::unique_ptr<TStatsCache> Stats;
};

TEST_F(SlotStats, SeparationKeepsASongAwayFromItsTimeOnThePreviousDays)
{
    ArSeparations->SetHours(1);
    ArSeparations->SetBlockDayCount(2);
    Library->Add(1, 180000);
    History->SongPlays[1] = {Context.Day - 1 + Hm(7, 30)};
    auto Slot = MakeStatsSlot();
    Slot->Separation = 0;
    // Minutes count from the start of the day: 495 is 08:15, by the clock 45 minutes after
    // yesterday's 07:30 play, while 09:31 is 121 minutes after it.
    EXPECT_FALSE(Accepts(*Slot, 1, 8 * 60 + 15));
    EXPECT_TRUE(Accepts(*Slot, 1, 9 * 60 + 31));
    // Restrictions off does not turn the separation off.
    Slot->IgnoreRestrictions = true;
    EXPECT_FALSE(Accepts(*Slot, 1, 8 * 60 + 15));

    History->SongPlays[1] = {Context.Day - 2 + Hm(8, 0)}; // the second day back still counts
    EXPECT_FALSE(Accepts(*Slot, 1, 8 * 60 + 15));
    History->SongPlays[1] = {Context.Day - 3 + Hm(8, 0)};
    EXPECT_TRUE(Accepts(*Slot, 1, 8 * 60 + 15));

    History->SongPlays[1] = {Context.Day - 1 + Hm(8, 0)};
    // A value of 1 lets the song through although yesterday's play is only 15 minutes off by the
    // clock. With 2 the outcome follows ArSeparations: accepted at first, refused after
    // SetDefActive(true).
    Slot->Separation = 1;
    EXPECT_TRUE(Accepts(*Slot, 1, 8 * 60 + 15));
    Slot->Separation = 2;
    EXPECT_TRUE(Accepts(*Slot, 1, 8 * 60 + 15));
    ArSeparations->SetDefActive(true);
    EXPECT_FALSE(Accepts(*Slot, 1, 8 * 60 + 15));
}

TEST_F(SlotStats, StoredPlaysBlockByHoursOrByWholeDays)
{
    struct TCase
    {
        int Freq;
        TArFreqPeriod FPeriod;
        TDateTime PlayedAgo; // before the day's start
        int Minute;
        bool Accepted;
    } Cases[] = {
        {2, TArFreqPeriod::Hours, Hm(1, 0), 60, false}, // 23:00 yesterday, slot 01:00: exactly two hours
        {2, TArFreqPeriod::Hours, Hm(1, 0), 61, true},
        {3, TArFreqPeriod::Days, 2 - Hm(0, 10), 600, false}, // two days back at 00:10
        {3, TArFreqPeriod::Days, 2 + Hm(0, 10), 600, true},  // before the window's first day
        {1, TArFreqPeriod::Days, Hm(0, 10), 600, true},      // once a day: only this day's draws count
    };
    // In the day cases the window holds the slot's own day and the Freq - 1 days before it. With 3
    // it opens at midnight two days back, so a play at 00:10 on that day refuses the song, while
    // one at 23:50 the evening before does not.
    for (const TCase &C : Cases) {
        ArFreqGroups->Clear();
        ArFreqGroups->SetGlobSongGr(AddGroup(C.Freq, C.FPeriod));
        Library->Add(1, 180000);
        History->SongPlays[1] = {Context.Day - C.PlayedAgo};
        auto Slot = MakeStatsSlot();
        EXPECT_EQ(Accepts(*Slot, 1, C.Minute), C.Accepted) << C.Freq << " " << int(C.FPeriod) << " " << C.Minute;
    }
}

TEST_F(SlotStats, MaximumAddsThePreviousDaysPlaysThatTheWindowReaches)
{
    // The limit is two plays, measured over the 24 hours before the slot. For 06:00 that reaches
    // back to 06:00 yesterday: the 07:00 play and the draw make two, so the song is refused, while
    // a play at 05:59 falls out and leaves one.
    ArFreqGroups->SetGlobSongGr(AddGroup(-1, TArFreqPeriod::Days, 2, TArMaxPeriod::Day));
    Library->Add(1, 180000, 50);
    auto Slot = MakeStatsSlot();
    History->SongPlays[1] = {Context.Day - 1 + Hm(7, 0)};
    Draw(1, 30);
    EXPECT_FALSE(Accepts(*Slot, 1, 6 * 60));               // one stored play and one draw
    History->SongPlays[1] = {Context.Day - 1 + Hm(5, 59)}; // before the 24 hours
    EXPECT_TRUE(Accepts(*Slot, 1, 6 * 60));
}

TEST_F(SlotStats, ArtistStoredPlaysOfRelatedArtistsBlock)
{
    Library->Add(1, 180000, 10);
    // Song 1 belongs to artist 10, whose entry names artist 11. The play is stored under 11 alone,
    // so the refusal can only come through that relation.
    Context.Artists[10] = {AddGroup(2, TArFreqPeriod::Days), {11}};
    auto Slot = MakeStatsSlot();
    EXPECT_TRUE(Accepts(*Slot, 1, 600));
    History->ArtistPlays[11] = {Context.Day - 1 + Hm(12, 0)};
    EXPECT_FALSE(Accepts(*Slot, 1, 600));
}

// ---- Weighting by plays ----------------------------------------------------------------------

TEST_F(SlotStats, OldestPlayGroupsAreTriedOldestFirst)
{
    Context.SelectionFlags = sfOldestPlay;
    Context.FreeDays = 3;
    const int DaysAgo[] = {20, 19, 15, 2};
    for (int Id = 1; Id <= 4; ++Id) {
        Library->Add(Id, 180000 + Id * 1000);
        History->SongPlays[Id] = {Context.Day - DaysAgo[Id - 1] + Hm(12, 0)};
    }
    auto Slot = MakeStatsSlot();
    EXPECT_EQ(DrawnSongs(*Slot, 30), (std::set<int>{1, 2}));

    // Label 1 is disabled, so giving it to a song takes the song out of the draw. As the older
    // groups empty, the draw moves on to song 3 and then song 4: a play two days ago postpones a
    // song here but does not bar it.
    ArDisabledLabels->Add(QStringLiteral("L"), 1);
    Library->Songs[1]->Label1_Id = 1;
    Library->Songs[2]->Label1_Id = 1;
    EXPECT_EQ(DrawnSongs(*Slot, 10), (std::set<int>{3}));
    Library->Songs[3]->Label1_Id = 1;
    EXPECT_EQ(DrawnSongs(*Slot, 10), (std::set<int>{4}));

    // A never-played song joins the first group of played ones.
    Library->Add(5, 185000);
    auto Fresh = MakeStatsSlot(); // a slot's query is run once, so the new song needs a new slot
    // Songs 1 to 3 are still labelled, which leaves 4 and 5. The new song is not grouped with song
    // 4, played two days ago, but shares a group with song 1, played 20 days ago, once that label
    // is gone.
    EXPECT_EQ(DrawnSongs(*Fresh, 30), (std::set<int>{5}));
    Library->Songs[1]->Label1_Id = -1;
    EXPECT_EQ(DrawnSongs(*Fresh, 40), (std::set<int>{1, 5}));
}

TEST_F(SlotStats, PlaysOfTheLastFortnightPushASongBack)
{
    Library->Add(1, 180000);
    Library->Add(2, 180000);
    History->SongPlays[1] = {Context.Day - 3};
    History->SongPlays[2] = {Context.Day - 15}; // outside the fourteen days
    auto Slot = MakeStatsSlot();
    EXPECT_EQ(DrawnSongs(*Slot, 20), (std::set<int>{2}));
}

TEST_F(SlotStats, EveryFourthDrawTakesTheTieWithTheOldestPlay)
{
    for (int Id = 1; Id <= 4; ++Id) {
        Library->Add(Id, 180000);
        History->SongPlays[Id] = {Context.Day - 20 - Id * 5}; // song 4 played longest ago
    }
    auto Slot = MakeStatsSlot();
    std::set<int> Rhythm;
    std::set<int> Other;
    for (quint32 Seed = 1; Seed <= 24; ++Seed) {
        Context.Seed(Seed);
        // The counter is set before both draws, so the result does not depend on how many draws
        // ran earlier. At 3 the oldest play wins whatever the seed; at 4 the tie is left to
        // chance, and 24 seeds must bring up more than one song.
        RandDrawCounter = 3; // this draw is the fourth
        Rhythm.insert(Slot->DrawItem(180000, 600, TTolerance::AnyLength(), TNearSide::LongerElseLongest,
                                     TDrawMode::Weighted, false)
                          ->Song->SongId);
        RandDrawCounter = 4;
        Other.insert(Slot->DrawItem(180000, 600, TTolerance::AnyLength(), TNearSide::LongerElseLongest,
                                    TDrawMode::Weighted, false)
                         ->Song->SongId);
    }
    EXPECT_EQ(Rhythm, (std::set<int>{4}));
    EXPECT_GT(Other.size(), 1u);
}

// ---- Quantitative requirement ----------------------------------------------------------------

namespace {

class TFakeWatchDog : public IRequirementWatchDog
{
public:
    void RegisterSlot(int Hour, bool) override { Registered.append(Hour); }
    void CountMatch(int Hour) override { Counted.append(Hour); }
    bool IsSatisfied(int) override { return Satisfied; }
    QList<int> Registered;
    QList<int> Counted;
    bool Satisfied = false;
};

class TFakeCharacteristics : public ISongCharacteristics
{
public:
    bool Matches(int SongId, TCharKind Kind, int Value) override
    {
        // Only language 18 can match, the kind and value the requirement from SetUp carries. Any
        // other pair gives false even for a listed song.
        return Kind == TCharKind::Language && Value == 18 && Ids.count(SongId);
    }
    void Clear() override {}
    std::set<int> Ids;
};

} // namespace

class SlotRequirement : public SlotStats
{
protected:
    void SetUp() override
    {
        SlotStats::SetUp();
        QuantitativeRequirements = std::make_unique<TQuantitativeRequirements>();
        TQRequirementEdit *Req = QuantitativeRequirements->Add(); // language 18, the whole day
        Req->SetBegin(6);
        Req->SetEnd(10);
        QuantitativeRequirements->Sort();
        Chars = std::make_shared<TFakeCharacteristics>();
        Chars->Ids = {1};
        Context.Characteristics = Chars;
        WatchDog = std::make_shared<TFakeWatchDog>();
        for (int Id = 1; Id <= 3; ++Id)
            Library->Add(Id, 180000);
    }
    void TearDown() override
    {
        QuantitativeRequirements.reset();
        SlotStats::TearDown();
    }
    std::unique_ptr<TRandObj> MakeRequirementSlot(int Hour, int Category = 1)
    {
        Context.CandidatePool->Clear(); // a new library state, as in MakeSlot
        // The watchdog goes in through the constructor, so MakeSlot is not used here. The start
        // time is in seconds (7 * 3600 = 25200) and must precede the category: a jingle slot
        // differs from a music slot only by its category, so registering and taking the
        // requirement happen no earlier than SetSongCategory and need the hour by then.
        auto Slot = std::make_unique<TRandObj>(WatchDog);
        Slot->Timer = &Context;
        Slot->Separation = 1;
        Slot->SetStartTime(Hour * 3600);
        Slot->SetSongCategory(Category);
        return Slot;
    }

    std::shared_ptr<TFakeCharacteristics> Chars;
    std::shared_ptr<TFakeWatchDog> WatchDog;
};

TEST_F(SlotRequirement, MusicSlotsRegisterOnceAndTakeTheirHoursRequirement)
{
    auto Slot = MakeRequirementSlot(7);
    EXPECT_TRUE(Slot->HasRequirement);
    EXPECT_EQ(Slot->RequirementKind, TCharKind::Language);
    EXPECT_EQ(Slot->RequirementValue, 18);
    // Setting the same category again must not register hour 7 twice. Hour 11 is registered as
    // well, although no requirement covers it.
    Slot->SetSongCategory(1);
    auto Outside = MakeRequirementSlot(11);
    EXPECT_FALSE(Outside->HasRequirement);
    auto Jingle = MakeRequirementSlot(7, 2);
    EXPECT_FALSE(Jingle->HasRequirement);
    EXPECT_EQ(WatchDog->Registered, QList<int>({7, 11})); // the jingle never counts as music
}

TEST_F(SlotRequirement, MatchingSongsArePreferredUntilTheHourIsSatisfied)
{
    auto Slot = MakeRequirementSlot(7);
    for (int Round = 0; Round < 10; ++Round) {
        Context.Seed(quint32(Round));
        // The three songs are equally long, so only the requirement can favour song 1. Odd rounds
        // draw weighted, even ones nearest.
        auto Item = Slot->DrawItem(170000, 7 * 60, TTolerance::AnyLength(), TNearSide::LongerElseLongest,
                                   Round % 2 ? TDrawMode::Weighted : TDrawMode::Nearest, false);
        ASSERT_TRUE(Item);
        EXPECT_EQ(Item->Song->SongId, 1);
    }
    EXPECT_EQ(WatchDog->Counted.size(), 10);
    EXPECT_EQ(WatchDog->Counted.first(), 7);

    WatchDog->Satisfied = true;
    WatchDog->Counted.clear();
    EXPECT_EQ(DrawnSongs(*Slot, 30, 170000).size(), 3u);
    EXPECT_TRUE(WatchDog->Counted.isEmpty());

    // When no matching song passes, all candidates are drawn from and nothing is counted.
    WatchDog->Satisfied = false;
    ArDisabledLabels->Add(QStringLiteral("L"), 1);
    Library->Songs[1]->Label1_Id = 1;
    EXPECT_EQ(DrawnSongs(*Slot, 30, 170000), (std::set<int>{2, 3}));
    EXPECT_TRUE(WatchDog->Counted.isEmpty());
}

TEST_F(SlotRequirement, ARejectedFitIsNotCounted)
{
    // Song 1 is the only match and far off the target, 400000 against 180000. Songs 2 and 3 would
    // hit it exactly, yet the draw comes back empty: a failed fit does not widen the choice to
    // songs that miss the requirement.
    Library->Songs[1]->Song_Time = 400000;
    auto Slot = MakeRequirementSlot(7);
    EXPECT_FALSE(Slot->DrawItem(180000, 7 * 60, TTolerance::AllowanceOnly(), TNearSide::LongerElseLongest,
                                TDrawMode::Nearest, false));
    EXPECT_TRUE(WatchDog->Counted.isEmpty());
}
