/*
 * Checks TStatsCache, which answers when and how often a song or artist was played. Day files
 * written by a test give the open days, those after the last accepted one; LoadDays turns them
 * into cached moments, and what lies before them is asked of the fake server. History counts these
 * questions, so the tests prove where an answer came from as well as its value. Later tests cover
 * the memos and PreloadDatabasePlays, which fetches plays in batches and must agree with single
 * questions, and lastly THistoryStats, which lists plays as text.
 */
#include "StatsTestEnv.h"

#include "generation/uHistoryStats.h"
#include "playlists/uResultSongData.h"

#include <QDir>
#include <QRandomGenerator>

namespace {

// Records the days it was asked to load.
class TRecordingCache : public TStatsCache
{
public:
    using TStatsCache::TStatsCache;
    QList<TDateTime> Days;
    // The day is noted before the base class reads it, so an unreadable day appears in Days too.
    // The list shows what was attempted, not what was loaded.
    void LoadDay(bool Light, TDateTime Day) override
    {
        Days.append(Day);
        TStatsCache::LoadDay(Light, Day);
    }
};

class StatsCacheTest : public StatsTestEnv
{
protected:
    const TDateTime D = Day(2024, 3, 10); // the last accepted day

    std::unique_ptr<TRecordingCache> NewCache() { return std::make_unique<TRecordingCache>(History, Library); }

    // Accepted D, open days D+1 (song 1 at 08:00, song 2 at 10:00:00.999) and D+3 (song 1 at 07:00).
    std::unique_ptr<TRecordingCache> LoadedCache()
    {
        // The artist mapping and the files must be in place before LoadDays reads them. Times are
        // milliseconds, so 8 * 3600000 is 08:00. D + 2 gets no file and leaves a gap within the
        // open days.
        Library->ArtistOf = {{1, 100}, {2, 200}};
        WriteHistoryDay(D - 1);
        WriteHistoryDay(D);
        WriteCurrentDay(D + 1, {{1, 8 * 3600000}, {2, 10 * 3600000 + 999}});
        WriteCurrentDay(D + 3, {{1, 7 * 3600000}});
        auto Cache = NewCache();
        EXPECT_TRUE(Cache->LoadDays(true, D - 100, D + 100));
        return Cache;
    }
};

} // namespace

TEST_F(StatsCacheTest, WithoutFilesEveryQuestionGoesToTheServer)
{
    History->Add(5, false, At(D, 12));
    auto Cache = NewCache();
    EXPECT_FALSE(Cache->FindOpenRange());
    EXPECT_TRUE(Cache->LoadRecentDays({}));
    EXPECT_EQ(Cache->FirstDay(), 0);
    EXPECT_TRUE(Cache->Days.isEmpty());

    EXPECT_TRUE(Cache->SongPlayedBetween(5, At(D, 11), At(D, 13)));
    EXPECT_FALSE(Cache->SongPlayedBetween(5, At(D, 13), At(D, 14)));
    EXPECT_EQ(Cache->SongPlayCount(5, false, D, D + 1), 1);
    EXPECT_EQ(Cache->SongPlayCount(5, false, D, 0), 1); // an open end is no bound
    EXPECT_EQ(Cache->SongPlayCount(5, false, D + 1, 0), 0);
    // Five questions, five requests: there is no cached day to answer from, and with false as its
    // second argument SongPlayCount does not use its memo.
    EXPECT_EQ(History->Requests, 5);
}

TEST_F(StatsCacheTest, OpenDaysRunFromTheDayAfterTheLastAcceptedOne)
{
    WriteCurrentDay(D - 5, {{1, 0}}); // older than the first open day: ignored
    auto Cache = LoadedCache();
    EXPECT_EQ(Cache->FirstDay(), D + 1);
    EXPECT_EQ(Cache->LastMoment(), At(D + 3, 23, 59, 59));
    // D + 2 is visited although it has no file: the open range runs without gaps from the first
    // open day to the last current file.
    EXPECT_EQ(Cache->Days, QList<TDateTime>({D + 1, D + 2, D + 3}));

    ASSERT_NE(Cache->SongItem(1), nullptr);
    EXPECT_EQ(Cache->SongItem(1)->Moments, std::vector<TDateTime>({At(D + 1, 8), At(D + 3, 7)}));
    // Starts are whole seconds: the milliseconds are dropped.
    EXPECT_EQ(Cache->SongItem(2)->Moments, std::vector<TDateTime>({At(D + 1, 10)}));
    EXPECT_EQ(Cache->ArtistItem(100)->Count(), 2);
    EXPECT_EQ(Cache->ArtistItem(200)->Count(), 1);
}

TEST_F(StatsCacheTest, NoAcceptedDayStartsAtTheFirstCurrentFile)
{
    WriteCurrentDay(D + 2, {{1, 0}});
    WriteCurrentDay(D + 4, {{1, 0}});
    WriteFileBytes(HomeFile(DayFolderName(TDayFileKind::Current) + QStringLiteral("/notes.plp")), "x");
    auto Cache = NewCache();
    EXPECT_TRUE(Cache->FindOpenRange());
    EXPECT_EQ(Cache->FirstDay(), D + 2);
    // FindOpenRange alone leaves the last moment at the start of the last day. It moves to
    // 23:59:59 only when LoadDays has run, as the test above shows.
    EXPECT_EQ(Cache->LastMoment(), D + 4);
}

TEST_F(StatsCacheTest, CurrentFilesAllBeforeTheFirstOpenDayLoadNothing)
{
    WriteHistoryDay(D);
    WriteCurrentDay(D - 2, {{1, 0}});
    auto Cache = NewCache();
    EXPECT_TRUE(Cache->LoadDays(true, D - 100, D + 100));
    EXPECT_TRUE(Cache->Days.isEmpty());
    EXPECT_EQ(Cache->SongItem(1), nullptr);
}

TEST_F(StatsCacheTest, WindowsBeforeTheOpenDaysAskTheServer)
{
    History->Add(1, false, At(D, 20));
    History->Add(100, true, At(D, 20));
    auto Cache = LoadedCache();

    struct TCase
    {
        TDateTime From, To;
        bool Played;
        int Requests; // server questions the answer took
    };
    const TCase Cases[] = {
        {At(D + 1, 7), At(D + 1, 8), true, 0},        // open day: the cache alone, play at the bound
        {At(D + 1, 8, 0, 1), At(D + 3, 6), false, 0}, // inside the open days, nothing cached
        {At(D, 19), At(D, 21), true, 1},              // before the first open day
        {At(D, 21), At(D + 1, 7), false, 1},          // straddling: cache first, then the server
        {At(D, 21), At(D + 1, 9), true, 0},           // straddling, found in the cache
    };
    // Song and artist are asked the same question, hence twice the requests. In the straddling
    // case from D 21:00 to D + 1 07:00 the cache has nothing before 08:00, so the server is asked,
    // and its 20:00 play lies too early. Extending the end to 09:00 finds the cached play and
    // spares the request.
    for (const TCase &Case : Cases) {
        const int Before = History->Requests;
        EXPECT_EQ(Cache->SongPlayedBetween(1, Case.From, Case.To), Case.Played) << Case.From;
        EXPECT_EQ(Cache->ArtistPlayedBetween(100, Case.From, Case.To), Case.Played) << Case.From;
        EXPECT_EQ(History->Requests - Before, 2 * Case.Requests) << Case.From;
    }
}

TEST_F(StatsCacheTest, LoadDaysReadsOnlyTheRequestedDays)
{
    WriteHistoryDay(D);
    WriteCurrentDay(D + 1, {{1, 0}});
    WriteCurrentDay(D + 400, {{1, 0}});
    auto Cache = NewCache();
    // The days read are the overlap of the open range and the requested one. Here the request ends
    // first, giving D + 1 to D + 10; the second cache stops at D + 400 because the last file does.
    EXPECT_TRUE(Cache->LoadDays(true, D - 10, D + 10));
    ASSERT_EQ(Cache->Days.size(), 10);
    EXPECT_EQ(Cache->Days.first(), D + 1);
    EXPECT_EQ(Cache->Days.last(), D + 10);
    EXPECT_EQ(Cache->LastMoment(), At(D + 10, 23, 59, 59));

    auto Later = NewCache();
    EXPECT_TRUE(Later->LoadDays(true, D + 398, D + 500));
    EXPECT_EQ(Later->Days, QList<TDateTime>({D + 398, D + 399, D + 400}));
}

TEST_F(StatsCacheTest, ProgressReportsRoundedPercentagesAndCancels)
{
    WriteHistoryDay(D);
    WriteCurrentDay(D + 1, {{1, 0}});
    WriteCurrentDay(D + 3, {{1, 0}});

    QList<int> Reported;
    auto Cache = NewCache();
    EXPECT_TRUE(Cache->LoadDays(true, 0, D + 100, [&](int Percent, bool &) { Reported.append(Percent); }));
    // Three days are loaded, the one without a file included: 1/3 gives 33, 2/3 rounds up to 67,
    // then 100.
    EXPECT_EQ(Reported, QList<int>({33, 67, 100}));

    Reported.clear();
    auto One = NewCache();
    EXPECT_TRUE(One->LoadDays(true, 0, D + 1, [&](int Percent, bool &) { Reported.append(Percent); }));
    EXPECT_EQ(Reported, QList<int>({100}));

    auto Cancelled = NewCache();
    // The report comes after a day has been loaded, so cancelling at the first one leaves one day
    // in the cache and makes LoadDays return false.
    EXPECT_FALSE(Cancelled->LoadDays(true, 0, D + 100, [](int, bool &Cancel) { Cancel = true; }));
    EXPECT_EQ(Cancelled->Days.size(), 1);
}

TEST_F(StatsCacheTest, UnreadableDayIsSkipped)
{
    WriteHistoryDay(D);
    // A folder where the file should be: it exists but cannot be read.
    QDir().mkpath(HomeFile(DayFolderName(TDayFileKind::Current) + u'/' +
                           DateToFileName(DayFileExt(TDayFileKind::Current), D + 1)));
    WriteCurrentDay(D + 2, {{2, 0}});
    auto Cache = NewCache();
    EXPECT_TRUE(Cache->LoadDays(true, 0, D + 100));
    EXPECT_EQ(Cache->Days.size(), 2);
    EXPECT_NE(Cache->SongItem(2), nullptr);
}

TEST_F(StatsCacheTest, CountCachedPlaysBounds)
{
    auto Cache = LoadedCache();
    struct TCase
    {
        TDateTime From, To;
        int Count;
    };
    // A bound of 0 means open, and both bounds are inclusive. The fourth window starts one second
    // after the 08:00 play and ends one second before the 07:00 play, so it must count neither.
    const TCase Cases[] = {
        {0, 0, 2},                       // both open: every moment
        {At(D + 2, 0), 0, 1},            // open end
        {At(D + 1, 8), At(D + 1, 8), 1}, // closed bounds
        {At(D + 1, 8, 0, 1), At(D + 3, 6, 59, 59), 0},
        {D - 10, D, 0},    // ends before the first open day
        {D + 4, D + 5, 0}, // starts after the last moment
    };
    for (const TCase &Case : Cases)
        EXPECT_EQ(Cache->CountCachedPlays(1, true, Case.From, Case.To), Case.Count) << Case.From << " " << Case.To;
    // With false the id is looked up among the artists instead of the songs.
    EXPECT_EQ(Cache->CountCachedPlays(100, false, 0, 0), 2);
    EXPECT_EQ(NewCache()->CountCachedPlays(1, true, 0, 0), 0);
}

TEST_F(StatsCacheTest, PlayCountsJoinCacheAndServer)
{
    History->Add(1, false, At(D, 9));
    History->Add(1, false, At(D - 20, 9));
    History->Add(100, true, At(D, 9));
    auto Cache = LoadedCache();

    // Two cached plays plus the server's play on D make 3; the one on D - 20 lies before the
    // window. With both bounds open that play joins in and the count is 4.
    EXPECT_EQ(Cache->SongPlayCount(1, false, D - 14, D + 10), 3);
    EXPECT_EQ(Cache->SongPlayCount(1, false, D + 1, D + 10), 2); // the server is not asked
    EXPECT_EQ(Cache->SongPlayCount(1, false, 0, 0), 4);          // everything
    EXPECT_EQ(Cache->ArtistPlayCount(100, D - 1, D + 10), 3);

    // The memo is keyed by the song alone.
    EXPECT_EQ(Cache->SongPlayCount(1, true, D - 14, D + 10), 3);
    // The window from D + 1 to D + 2 holds a single play, but the memo still returns the 3 worked
    // out for the wider window. A caller that passes true must therefore keep to one window until
    // ClearMemos. The earlier calls with false left no 4 behind, so they do not write the memo.
    const int Before = History->Requests;
    EXPECT_EQ(Cache->SongPlayCount(1, true, D + 1, D + 2), 3);
    EXPECT_EQ(History->Requests, Before);
    Cache->ClearMemos();
    EXPECT_EQ(Cache->SongPlayCount(1, true, D + 1, D + 2), 1);
}

TEST_F(StatsCacheTest, LastSongPlayPrefersTheCacheAndRemembers)
{
    History->Add(1, false, At(D, 9));
    History->Add(7, false, At(D - 3, 9));
    auto Cache = LoadedCache();
    Cache->AddSongPlay(1, At(D + 2, 6)); // added after loading, older than the newest

    TDateTime Moment = 0;
    ASSERT_TRUE(Cache->LastSongPlay(1, Moment));
    // The play added last is not the newest, so the answer must be the maximum of the moments and
    // not the last element. The server's older play on D does not count either.
    EXPECT_EQ(Moment, At(D + 3, 7));
    ASSERT_TRUE(Cache->LastSongPlay(7, Moment));
    EXPECT_EQ(Moment, At(D - 3, 9));

    const int Before = History->Requests;
    ASSERT_TRUE(Cache->LastSongPlay(7, Moment));
    EXPECT_EQ(History->Requests, Before);

    EXPECT_FALSE(Cache->LastSongPlay(9, Moment));
    EXPECT_FALSE(Cache->LastSongPlay(9, Moment));
    EXPECT_EQ(History->Requests, Before + 2); // nothing found is not remembered
}

TEST_F(StatsCacheTest, RemoveSongPlayTakesOneEqualMoment)
{
    TStatsCache Cache(History, Library);
    Cache.AddSongPlay(1, At(D, 8));
    Cache.AddSongPlay(1, At(D, 9));
    Cache.AddSongPlay(1, At(D, 8));
    EXPECT_TRUE(Cache.RemoveSongPlay(1, At(D, 8)));
    // The first of the two equal moments goes and the others keep their order. An unknown moment
    // or song returns false.
    EXPECT_EQ(Cache.SongItem(1)->Moments, std::vector<TDateTime>({At(D, 9), At(D, 8)}));
    EXPECT_FALSE(Cache.RemoveSongPlay(1, At(D, 10)));
    EXPECT_FALSE(Cache.RemoveSongPlay(2, At(D, 8)));
}

TEST_F(StatsCacheTest, AddItemPlayUsesTheLoadingDay)
{
    TStatsCache Cache(History, Library);
    // A row carries only a time of day, so the day must be set first. 3600000 + 1999 ms is
    // 01:00:01.999 and is stored as 01:00:01, under both the song and the artist.
    Cache.SetLoadingDay(D);
    auto Row = std::make_unique<TResultSongData>();
    Row->Song_Id = 3;
    Row->Art_Id = 30;
    Row->Hour = 3600000 + 1999;
    Cache.AddItemPlay(std::move(Row));
    EXPECT_EQ(Cache.SongItem(3)->Moments, std::vector<TDateTime>({At(D, 1, 0, 1)}));
    EXPECT_EQ(Cache.ArtistItem(30)->Moments, std::vector<TDateTime>({At(D, 1, 0, 1)}));
}

TEST_F(StatsCacheTest, DailyWindowLooksAtEachOfTheDaysBefore)
{
    History->Add(1, false, At(D - 2, 10));
    TStatsCache Cache(History, Library);
    const TDateTime From = At(0, 9), To = At(0, 11);
    // The answer is true when the song was not played in the window. The second argument counts
    // days back, including the given day: 2 covers D and D - 1 and misses the play on D - 2, 3
    // reaches it. With 0 days nothing is looked at and the answer is true.
    EXPECT_TRUE(Cache.PlayedInDailyWindow(1, 2, D, From, To));  // D and D-1
    EXPECT_FALSE(Cache.PlayedInDailyWindow(1, 3, D, From, To)); // reaches D-2
    EXPECT_TRUE(Cache.PlayedInDailyWindow(1, 3, D, At(0, 10, 0, 1), At(0, 12)));
    EXPECT_FALSE(Cache.PlayedInDailyWindow(1, 1, D - 2, At(D + 7, 9), At(D + 7, 11))); // only the times count
    EXPECT_TRUE(Cache.PlayedInDailyWindow(1, 0, D - 2, From, To));
}

TEST_F(StatsCacheTest, PreloadedPlaysAnswerAsThePerSongQuestions)
{
    // A random history over 40 days with repeated plays, equal moments and plays at the bounds.
    QRandomGenerator Random(42);
    for (int Id = 1; Id <= 60; ++Id) {
        const int Plays = int(Random.bounded(5));
        for (int P = 0; P < Plays; ++P) {
            const TDateTime T = At(D - int(Random.bounded(40)), int(Random.bounded(24)));
            History->Add(Id, false, T);
            if (P == 0 && Id % 7 == 0)
                History->Add(Id, false, T);
            History->Add(1000 + Id % 10, true, T);
        }
    }
    History->Add(500, false, At(D - 5, 5)); // a song unknown to the library

    // The copy is taken before any question is asked, so both caches see the same plays while
    // their requests are counted apart. Plain, which has no preload, supplies the expected
    // answers.
    auto Direct = std::make_shared<TFakePlayHistory>(*History);
    TStatsCache Plain(Direct, Library);
    TStatsCache Fast(History, Library);
    ASSERT_TRUE(Fast.PreloadDatabasePlays(D - 30));
    EXPECT_EQ(History->BatchRequests, 3);

    QList<TDateTime> Bounds;
    // Steps of 7 hours over 45 days reach from ten days before the preloaded span to beyond the
    // newest play. Song windows span three steps, 21 hours; artist windows span ten, 70 hours, and
    // overlap by half.
    for (int Hour = 0; Hour < 24 * 45; Hour += 7)
        Bounds.append(At(D - 40, 0) + Hour / 24.0);
    for (const int Id : {1, 2, 3, 7, 14, 21, 42, 999, 500}) { // 999 has no play at all
        for (qsizetype I = 0; I + 3 < Bounds.size(); I += 3) {
            const TDateTime From = Bounds[I], To = Bounds[I + 3];
            ASSERT_EQ(Fast.SongPlayedBetween(Id, From, To), Plain.SongPlayedBetween(Id, From, To)) << Id << " " << From;
            ASSERT_EQ(Fast.SongPlayCount(Id, false, From, To), Plain.SongPlayCount(Id, false, From, To)) << Id;
        }
        // Both start at -1, so the comparison also holds for a song without plays, where no moment
        // is found.
        TDateTime A = -1, B = -1;
        EXPECT_EQ(Fast.LastSongPlay(Id, A), Plain.LastSongPlay(Id, B)) << Id;
        EXPECT_EQ(A, B) << Id;
    }
    for (int Artist = 1000; Artist < 1011; ++Artist)
        for (qsizetype I = 0; I + 10 < Bounds.size(); I += 5)
            ASSERT_EQ(Fast.ArtistPlayCount(Artist, Bounds[I], Bounds[I + 10]),
                      Plain.ArtistPlayCount(Artist, Bounds[I], Bounds[I + 10]));
    // Only the windows before the preloaded span, the unknown ids and the songs played more than
    // once needed a question of their own.
    EXPECT_LT(History->Requests, Direct->Requests / 2);
}

TEST_F(StatsCacheTest, PreloadedPlaysFetchRepeatedPlaysInOneExchange)
{
    // Songs 1-3 played twice in the preloaded span, song 4 once, song 5 twice before it.
    for (const int Id : {1, 2, 3}) {
        History->Add(Id, false, At(D - 2, Id));
        History->Add(Id, false, At(D - 1, Id));
    }
    History->Add(4, false, At(D - 1, 4));
    History->Add(5, false, At(D - 20, 5));
    History->Add(5, false, At(D - 19, 5));
    TStatsCache Cache(History, Library);
    ASSERT_TRUE(Cache.PreloadDatabasePlays(D - 10));
    // The preload's own batches are set aside, so the check below sees only what the questions
    // add. Songs 1 to 3 have two plays and need their moments, fetched together in one batch. Song
    // 4, with one play, and song 5, with none in the span, add nothing.
    const int Batches = History->BatchRequests;

    struct TCase
    {
        int Id;
        TDateTime From, To;
        int Count;
    };
    const TCase Cases[] = {
        {1, D - 2, D, 2},
        {2, At(D - 2, 2, 0, 1), D, 1},
        {3, D - 10, At(D - 2, 3), 1},
        {4, D - 10, D, 1},
        {5, D - 10, D, 0},
        {1, D - 1, D - 1, 0},
        {1, D - 2, 0, 2}, // open end
        {4, D, 0, 0},
    };
    for (const TCase &C : Cases)
        EXPECT_EQ(Cache.SongPlayCount(C.Id, false, C.From, C.To), C.Count) << C.Id << " " << C.From;
    EXPECT_EQ(History->BatchRequests, Batches + 1);
    EXPECT_EQ(History->Requests, 0);
}

TEST_F(StatsCacheTest, WindowOverThePreloadedSpanNeedsNoMoments)
{
    // What the last-play refresh asks of every song: its plays since the preload's start.
    History->Add(1, false, At(D - 10, 0));
    History->Add(1, false, At(D - 3, 5));
    History->Add(1, false, At(D - 1, 5));
    History->Add(2, false, At(D - 8, 1));
    History->Add(2, false, At(D - 8, 1));
    TStatsCache Cache(History, Library);
    ASSERT_TRUE(Cache.PreloadDatabasePlays(D - 10));
    const int Batches = History->BatchRequests;
    // A window that starts with the span and ends no earlier than the newest play holds all
    // preloaded plays, so the count alone answers it. An end equal to the newest play is enough,
    // and song 2's two equal moments count as two.
    EXPECT_EQ(Cache.SongPlayCount(1, false, D - 10, 0), 3);
    EXPECT_EQ(Cache.SongPlayCount(1, false, D - 10, At(D - 1, 5)), 3);
    EXPECT_EQ(Cache.SongPlayCount(2, false, D - 10, At(D - 8, 1)), 2);
    EXPECT_EQ(History->BatchRequests, Batches);
    // A window ending before the newest play needs the moments.
    EXPECT_EQ(Cache.SongPlayCount(1, false, D - 10, At(D - 2, 0)), 2);
    EXPECT_EQ(History->BatchRequests, Batches + 1);
    EXPECT_EQ(History->Requests, 0);
}

TEST_F(StatsCacheTest, ClearMemosDropsThePreloadedPlays)
{
    TStatsCache Cache(History, Library);
    ASSERT_TRUE(Cache.PreloadDatabasePlays(D - 10));
    TDateTime Last = 0;
    EXPECT_FALSE(Cache.SongPlayedBetween(1, D - 1, D + 1));
    EXPECT_FALSE(Cache.LastSongPlay(1, Last));
    EXPECT_FALSE(Cache.LastSongPlay(1, Last)); // remembered: no question of its own
    EXPECT_EQ(History->Requests, 0);
    History->Add(1, false, D); // accepted meanwhile
    // The preload had established that song 1 has no plays, and that answer would stand despite
    // the new one. Clearing drops it, and the questions go to the server again.
    Cache.ClearMemos();
    EXPECT_TRUE(Cache.SongPlayedBetween(1, D - 1, D + 1));
    EXPECT_TRUE(Cache.LastSongPlay(1, Last));
    EXPECT_EQ(Last, D);
}

TEST_F(StatsCacheTest, HistoryStatsListsThePeriodOnce)
{
    History->Add(1, false, At(D, 12, 30));
    History->Add(1, false, At(D - 40, 12));
    Library->ArtistOf = {{1, 100}};
    WriteHistoryDay(D);
    WriteCurrentDay(D + 1, {{1, 8 * 3600000}});
    WriteCurrentDay(D + 2, {{1, 0}});

    THistoryStats Stats(History, Library);
    // The half day puts the end at noon, and the last day is still read, with its play at 08:00.
    Stats.LoadPeriod(D - 1, D + 1 + 0.5);
    Stats.LoadPeriod(D - 1, D + 2 + 0.5); // overlaps: D+1 must not be read twice
    QStringList List{QStringLiteral("old")};
    Stats.SongPlayTimes(1, List);
    // The list is emptied before it is filled, so "old" is gone. Plays from the open days come
    // before the server's, a play at midnight shows the date alone, and the one on D - 40 lies
    // outside the period.
    EXPECT_EQ(List,
              QStringList({QStringLiteral("11.03.2024 08:00:00"), QStringLiteral("12.03.2024"),
                           QStringLiteral("10.03.2024 12:30:00")}));
    Stats.ArtistPlayTimes(100, List);
    EXPECT_EQ(List.size(), 2);
    Stats.SongPlayTimes(2, List);
    EXPECT_TRUE(List.isEmpty());
}
