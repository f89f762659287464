/*
 * Tests how required shares of matching songs are tracked hour by hour, how song properties are
 * looked up through a cache, and how two tasks sum up plays and categories. The watchdog tests
 * need no songs: slots are registered for an hour, then matches are counted until the needed
 * number is reached. The cache and requirement task tests read four prepared songs from a source
 * in memory. Year requirements also depend on a list of year ranges set outside the fixture's own
 * objects, so it is installed before each test and removed afterwards.
 */
#include "MemorySongSource.h"
#include "TestEnv.h"

#include "core/uArUtils.h"
#include "generation/uRequirementWatchDog.h"
#include "generation/uSongCache.h"

#include <QHash>

#include <atomic>
#include <thread>

namespace {

// Offers options for years only. OptionId and OptionName ignore the kind and go straight to the
// year list, so an index must first be checked against OptionCount.
class TYearOptions : public ICharOptionLists
{
public:
    QList<QPair<int, QString>> Years;
    bool HasKind(TCharKind Kind) const override { return Kind == TCharKind::Years; }
    int OptionCount(TCharKind Kind) const override { return Kind == TCharKind::Years ? int(Years.size()) : 0; }
    int OptionId(TCharKind, int Index) const override { return Years.at(Index).first; }
    QString OptionName(TCharKind, int Index) const override { return Years.at(Index).second; }
    void AppendOption(TCharKind, int Id, const QString &Name) override { Years.append({Id, Name}); }
    int GetLastId(TCharKind) const override { return -1; }
    void SetLastId(TCharKind, int) override {}
};

// The kind is passed as its number. In these tests 0 is used for type, 4 for language, 5 for
// years, and 7 is a number no kind has.
TQRequirement Requirement(int Begin, int End, int Kind, int Value, int Percent)
{
    TQRequirementEdit R;
    R.SetBegin(Begin);
    R.SetEnd(End);
    R.SetKindNumber(Kind);
    R.SetValue(Value);
    R.SetPercent(Percent);
    return R;
}

class WatchdogTest : public TTestEnv
{
protected:
    void SetUp() override
    {
        TTestEnv::SetUp();
        Options = std::make_shared<TYearOptions>();
        // Requirements refer to the id, which starts at 1, and not to the position. The third
        // range has stray blanks and an end that is no number, to exercise the parsing.
        Options->Years = {
            {1, QStringLiteral("1990-1999")}, {2, QStringLiteral("2005")}, {3, QStringLiteral(" 1980 - x ")}};
        SetCharOptionLists(Options);
        Source = std::make_shared<TMemorySongSource>();

        TDBSong &A = Source->Add(1);
        A.Chars = {3, 4, -1, -1, 18, 5, 2}; // type, tempo, in, out, language, mood, vocal
        A.SYear = 1990;
        TDBSong &B = Source->Add(2);
        B.Chars.LanguageId = 18;
        B.SYear = 1999;
        TDBSong &C = Source->Add(3);
        C.Chars.LanguageId = 7;
        C.SYear = 2005;
        TDBSong &D = Source->Add(4);
        // The other properties of song 4 keep their defaults; the case that expects type -1 to
        // match relies on that.
        D.SYear = 2000;
    }
    void TearDown() override
    {
        // The list was handed to a free function and would otherwise stay installed for the tests
        // that run after this one.
        SetCharOptionLists(nullptr);
        TTestEnv::TearDown();
    }

    std::shared_ptr<TYearOptions> Options;
    std::shared_ptr<TMemorySongSource> Source;
};

} // namespace

TEST_F(WatchdogTest, ItemsCoverEachHourOfEachRequirement)
{
    // The end hour is exclusive: 8 to 11 gives items for 8, 9 and 10, 5 to 5 gives none, and 9 to
    // 10 gives one, so 3 + 0 + 1 = 4. Items follow the order of the requirements, not of the
    // hours.
    TRequirementWatchDog Dog(
        {Requirement(8, 11, 4, 18, 30), Requirement(5, 5, 0, 1, 50), Requirement(9, 10, 0, 3, 60)});
    ASSERT_EQ(Dog.Items().size(), 4u);
    EXPECT_EQ(Dog.Items()[0].Begin(), 8);
    EXPECT_EQ(Dog.Items()[0].End(), 9);
    EXPECT_EQ(Dog.Items()[2].Begin(), 10);
    EXPECT_EQ(Dog.Items()[3].Kind(), TCharKind::Type);
    EXPECT_EQ(Dog.Items()[3].Begin(), 9);
}

TEST_F(WatchdogTest, NeedsOneMoreMatchThanTheRoundedShare)
{
    // Ten slots at 30 percent make 3, and one more is needed, so the third match still leaves the
    // hour unsatisfied and the fourth satisfies it.
    TRequirementWatchDog Dog({Requirement(8, 9, 4, 18, 30)});
    for (int I = 0; I < 10; ++I)
        Dog.RegisterSlot(8, true);
    EXPECT_EQ(Dog.Items()[0].Slots, 10);
    EXPECT_EQ(Dog.Items()[0].Needed, 4);
    for (int I = 0; I < 3; ++I) {
        EXPECT_FALSE(Dog.IsSatisfied(8));
        Dog.CountMatch(8);
    }
    EXPECT_FALSE(Dog.IsSatisfied(8));
    Dog.CountMatch(8);
    EXPECT_TRUE(Dog.IsSatisfied(8));
}

TEST_F(WatchdogTest, HoursWithoutRequirementAndZeroPercent)
{
    TRequirementWatchDog Dog({Requirement(6, 7, 4, 18, 0)});
    // At zero percent nothing is needed, so the hour counts as satisfied even before it has a
    // slot.
    EXPECT_TRUE(Dog.IsSatisfied(6));
    Dog.RegisterSlot(6, false);
    EXPECT_EQ(Dog.Items()[0].Needed, 0);
    EXPECT_TRUE(Dog.IsSatisfied(6));

    // Hour 7 is the exclusive end and belongs to no item. Registering and counting there change
    // nothing, and an hour without a requirement answers false.
    Dog.RegisterSlot(7, true);
    Dog.CountMatch(7);
    EXPECT_FALSE(Dog.IsSatisfied(7));
    // This is the slot registered for hour 6 above; the one for hour 7 was not added to it.
    EXPECT_EQ(Dog.Items()[0].Slots, 1);
    EXPECT_EQ(Dog.Items()[0].Matched, 0);

    TRequirementWatchDog Empty(std::vector<TQRequirement>{});
    EXPECT_FALSE(Empty.IsSatisfied(6));
}

TEST_F(WatchdogTest, EarlierRequirementRulesAnOverlappingHour)
{
    // The items are hours 8 and 9 of the first requirement, then 9, 10 and 11 of the second. Four
    // slots at 50 percent need 2 + 1 = 3.
    TRequirementWatchDog Dog({Requirement(8, 10, 4, 18, 50), Requirement(9, 12, 0, 3, 100)});
    for (int I = 0; I < 4; ++I)
        Dog.RegisterSlot(9, true);
    Dog.RegisterSlot(10, true);
    EXPECT_EQ(Dog.Items()[1].Slots, 4); // the first requirement's hour 9
    EXPECT_EQ(Dog.Items()[1].Needed, 3);
    EXPECT_EQ(Dog.Items()[2].Slots, 0); // the second one's hour 9 is never used
    EXPECT_EQ(Dog.Items()[3].Slots, 1);
    // The extra match is added at 100 percent too: 1 + 1 = 2, more than the single slot
    // registered.
    EXPECT_EQ(Dog.Items()[3].Needed, 2);
}

TEST_F(WatchdogTest, SongCacheMatchesEveryKind)
{
    TSongCache Cache(Source);
    using enum TCharKind;
    struct TCase
    {
        int Song;
        TCharKind Kind;
        int Value;
        bool Matches;
    };
    // Songs 1 and 2 are from 1990 and 1999, so their matches show that both ends of a range count.
    // The entry "2005" is a range of one year.
    const TCase Cases[] = {
        {1, Type, 3, true},       {1, Atmosphere, 5, true}, {1, Tempo, 4, true},      {1, Vocal, 2, true},
        {1, Language, 18, true},  {1, Type, 4, false},      {3, Language, 18, false}, {4, Type, -1, true},
        {1, Years, 1, true},      {2, Years, 1, true},      {3, Years, 1, false},     {3, Years, 2, true},
        {4, Years, 2, false},     {4, Years, 3, true}, // "1980 - x": the unreadable end counts as 2000
        {9, Language, 18, false},                      // not in the library
    };
    for (const TCase &Case : Cases) {
        EXPECT_EQ(Cache.Matches(Case.Song, Case.Kind, Case.Value), Case.Matches)
            << Case.Song << " " << CharKindNumber(Case.Kind) << " " << Case.Value;
        // The candidate lists test the songs at hand and must answer alike.
        if (const auto Song = Source->Songs.find(Case.Song); Song != Source->Songs.end()) {
            // SongTest returns a predicate that is applied to the song itself. Song 9 has no
            // object to test, so only the lookup by id is checked for it.
            EXPECT_EQ(Cache.SongTest(Case.Kind, Case.Value)(*Song->second), Case.Matches)
                << "song at hand " << Case.Song << " " << CharKindNumber(Case.Kind) << " " << Case.Value;
        }
    }
}

TEST_F(WatchdogTest, SongCacheReadsEachSongOnceUntilCleared)
{
    TSongCache Cache(Source);
    EXPECT_TRUE(Cache.Matches(1, TCharKind::Language, 18));
    EXPECT_TRUE(Cache.Matches(1, TCharKind::Type, 3));
    // Two questions about different kinds cost one read, because the first one brings in the
    // properties for both.
    EXPECT_EQ(Source->Reads, 1);
    // The song changes behind the cache's back: the old language keeps being answered until Clear
    // forces a second read.
    Source->Songs[1]->Chars.LanguageId = 7;
    EXPECT_TRUE(Cache.Matches(1, TCharKind::Language, 18));
    Cache.Clear();
    EXPECT_FALSE(Cache.Matches(1, TCharKind::Language, 18));
    EXPECT_EQ(Source->Reads, 2);
}

TEST_F(WatchdogTest, SongCacheServesSeveralThreads)
{
    // The songs are added before the threads start, so the source does not grow while it is being
    // read.
    for (int Id = 10; Id < 400; ++Id)
        Source->Add(Id).Chars.LanguageId = Id % 3;
    TSongCache Cache(Source);
    // Atomic because four threads may raise it at once. EXPECT macros are left to the main thread.
    std::atomic<int> Wrong{0};
    std::vector<std::thread> Threads;
    for (int T = 0; T < 4; ++T)
        Threads.emplace_back([&] {
            for (int Id = 10; Id < 400; ++Id)
                if (Cache.Matches(Id, TCharKind::Language, 1) != (Id % 3 == 1))
                    ++Wrong;
        });
    for (std::thread &Thread : Threads)
        Thread.join();
    EXPECT_EQ(Wrong, 0);
    // Ids 10 to 399 are 390 songs. Threads may miss the same song at the same time and each read
    // it, so up to 1560 reads are accepted, not just 390.
    EXPECT_LE(Source->Reads, 4 * 390);
    EXPECT_TRUE(Cache.Matches(10, TCharKind::Language, 1));
}

TEST_F(WatchdogTest, RequirementsTaskReportsEveryRequirement)
{
    // The first two requirements overlap at hour 9. Unlike in the watchdog, each counts the hour
    // for itself.
    TCalcRequirementsTask Task({Requirement(8, 10, 4, 18, 50), Requirement(9, 12, 5, 1, 30),
                                Requirement(9, 10, 7, 1, 30), Requirement(20, 22, 4, 18, 10)},
                               Source);
    Task.AddPlay(8, 1);
    Task.AddPlay(9, 2);
    Task.AddPlay(9, 3);
    Task.AddPlay(10, 4);
    Task.AddPlay(11, 1);
    Task.AddPlay(9, 77); // left the library: not counted

    std::vector<TQRequirementStat> Results;
    // Before Execute there is nothing to hand out, and the result says so.
    EXPECT_FALSE(Task.GetResults(Results));
    Task.Execute();
    ASSERT_TRUE(Task.GetResults(Results));
    ASSERT_EQ(Results.size(), 4u);
    EXPECT_EQ(Results[0].Total, 3); // hours 8 and 9 (songs 1, 2, 3)
    EXPECT_EQ(Results[0].Matched, 2);
    // 2 of 3 is 66.7 percent, rounded to 67.
    EXPECT_EQ(Results[0].AchievedPercent(), 67);
    // Hours 9, 10 and 11 hold songs 2, 3, 4 and 1. Song 77 also lies in hour 9 but is missing from
    // the source, so the total is 4 and not 5.
    EXPECT_EQ(Results[1].Total, 4); // years 1990-1999: songs 2 and 1
    EXPECT_EQ(Results[1].Matched, 2);
    EXPECT_EQ(Results[2].Total, 0); // unknown kind
    EXPECT_EQ(Results[3].Total, 0); // no music in those hours
    EXPECT_EQ(Results[3].AchievedPercent(), 0);
    EXPECT_EQ(Task.GetName(), QStringLiteral("CalcRequirementsTask"));

    std::vector<TQRequirementStat> Again;
    // The results are handed out once: a second call still reports success but brings an empty
    // list.
    EXPECT_TRUE(Task.GetResults(Again));
    EXPECT_TRUE(Again.empty());
}

TEST_F(WatchdogTest, CategorySummaryMostFrequentFirst)
{
    TCalcSummaryByCategoryTask Task;
    for (const char *Name : {"Hity", "", "Hity", "Rock", "Hity", "", "Ballady"})
        Task.AddCategory(QString::fromUtf8(Name));
    QStringList Lines;
    Task.GetResults(Lines);
    EXPECT_TRUE(Lines.isEmpty());
    Task.Execute();
    Task.GetResults(Lines);
    // Equal counts are ordered by name, so Ballady precedes Rock although Rock was added first.
    // The two empty names are gathered under a label of their own.
    EXPECT_EQ(Lines,
              QStringList({QStringLiteral("Hity=3"), QStringLiteral("Bez kategorii=2"), QStringLiteral("Ballady=1"),
                           QStringLiteral("Rock=1")}));
    Lines.clear();
    Task.GetResults(Lines);
    EXPECT_TRUE(Lines.isEmpty());
    EXPECT_EQ(Task.GetName(), QStringLiteral("CalcSummaryByCategoryTask"));
}
