/*
 * Runs the play statistics tasks against an in-memory cache and the test library, then checks the
 * LastPlayDate and PlayCount left on the songs. Adding and removing tasks change the cache through
 * a shared TLastSongPlayTask, after which a song's figures follow the plays the cache still holds.
 * Executing TLastSongPlayTask itself refreshes the whole library, once that is loaded. The tests
 * call Execute directly, so results can be checked on the next line.
 */
#include "PlaylistsTestEnv.h"

#include "playlists/uDayPlaylistFiles.h"
#include "playlists/uStatTasks.h"
#include "rules/HTMLParser.h"

#include <QDate>

#include <functional>
#include <map>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace {

TDateTime TestDay()
{
    // A TDateTime counts days, so the tests add fractions to this midnight: 0.25 is 06:00, 0.75 is
    // 18:00.
    return EncodeDate(QDate(2021, 3, 14));
}

// Moments per song, newest last; counts every moment regardless of the window.
class TFakeCache : public IPlayStatsCache
{
public:
    void ClearMemos() override { ++MemoClears; }
    bool LoadRecentDays(const TProgress &) override
    {
        ++Loads;
        return true;
    }
    bool PreloadDatabasePlays(TDateTime From) override
    {
        PreloadedFrom = From;
        return true;
    }
    bool LastSongPlay(int SongId, TDateTime &Moment) override
    {
        const auto &List = Plays[SongId];
        if (List.isEmpty())
            return false;
        Moment = *std::max_element(List.cbegin(), List.cend());
        return true;
    }
    int SongPlayCount(int SongId, bool, TDateTime, TDateTime) override
    {
        // The callback is emptied before it runs, so it fires once even if it leads to another
        // count.
        if (OnCount)
            std::exchange(OnCount, nullptr)();
        return int(Plays[SongId].size());
    }
    void AddSongPlay(int SongId, TDateTime Moment) override { Plays[SongId].append(Moment); }
    bool RemoveSongPlay(int SongId, TDateTime Moment) override
    {
        auto &List = Plays[SongId];
        // Moments are compared exactly, so a removal has to arrive at the same value as the
        // addition did. Of duplicates, one goes per call.
        const qsizetype Index = List.indexOf(Moment);
        if (Index < 0)
            return false;
        List.removeAt(Index);
        return true;
    }
    void SetLoadingDay(TDateTime Day) override { LoadingDay = Day; }
    void AddItemPlay(std::unique_ptr<TResultSongData> Item) override
    {
        // Hour is milliseconds into the day and carries no date, so SetLoadingDay has to come
        // before a file's items.
        AddSongPlay(Item->Song_Id, PlayMoment(LoadingDay, Item->Hour));
        ArtistIds.append(Item->Art_Id);
    }

    std::map<int, QList<TDateTime>> Plays;
    QList<int> ArtistIds;
    TDateTime LoadingDay = 0;
    int MemoClears = 0;
    int Loads = 0;
    TDateTime PreloadedFrom = 0;
    std::function<void()> OnCount; // once, at the first count
};

} // namespace

class StatTasks : public TPlaylistsTestEnv
{
protected:
    void SetUp() override
    {
        TPlaylistsTestEnv::SetUp();
        Library->AddSong(1, 101, u"A"_s, u"T1"_s, 180000);
        Library->AddSong(2, 102, u"B"_s, u"T2"_s, 200000);
        Cache = std::make_shared<TFakeCache>();
        LastPlay = std::make_shared<TLastSongPlayTask>(Cache, Library);
    }
    TDBSong &Song(int Id) { return *Library->Songs.at(Id); }

    std::shared_ptr<TFakeCache> Cache;
    std::shared_ptr<TLastSongPlayTask> LastPlay;
};

TEST_F(StatTasks, AddingAndRemovingSinglePlays)
{
    const TDateTime Morning = TestDay() + 0.25;
    const TDateTime Evening = TestDay() + 0.75;
    TAddSongPlay(LastPlay, 1, Morning, Library).Execute();
    TAddSongPlay(LastPlay, 1, Evening, Library).Execute();
    TAddSongPlay(LastPlay, 42, Evening, Library).Execute();
    EXPECT_EQ(Cache->Plays[1].size(), 2);
    EXPECT_TRUE(Cache->Plays[42].isEmpty()) << "an unknown song is not recorded";
    EXPECT_DOUBLE_EQ(Song(1).LastPlayDate, Evening);
    EXPECT_EQ(Song(1).PlayCount, 2);

    TRemoveSongPlay(LastPlay, 1, Evening, Library).Execute();
    // With the evening play gone, the latest one left counts; after the last removal the date
    // drops to 0.
    EXPECT_DOUBLE_EQ(Song(1).LastPlayDate, Morning);
    EXPECT_EQ(Song(1).PlayCount, 1);
    TRemoveSongPlay(LastPlay, 1, Morning, Library).Execute();
    EXPECT_DOUBLE_EQ(Song(1).LastPlayDate, 0);
    EXPECT_EQ(Song(1).PlayCount, 0);
    // Three additions and two removals ran: the total fits one clear per task, the unknown song's
    // included.
    EXPECT_EQ(Cache->MemoClears, 5);
    EXPECT_TRUE(Library->SentSongPlays.isEmpty()) << "the server's play history is never touched";
}

TEST_F(StatTasks, RemovingAPlayTheCacheNeverHeldChangesNothing)
{
    // These figures disagree with the empty cache, so a recount after the failed removal would
    // show up as 0 instead of 7.
    Song(1).LastPlayDate = TestDay();
    Song(1).PlayCount = 7;
    TRemoveSongPlay(LastPlay, 1, TestDay() + 0.5, Library).Execute();
    EXPECT_DOUBLE_EQ(Song(1).LastPlayDate, TestDay());
    EXPECT_EQ(Song(1).PlayCount, 7);
}

TEST_F(StatTasks, WithoutTheLastPlayTaskNothingHappens)
{
    TAddSongPlay Task(nullptr, 1, TestDay(), Library);
    Task.Execute();
    EXPECT_TRUE(Task.IsFinished());
    EXPECT_EQ(Song(1).PlayCount, 0);
}

TEST_F(StatTasks, AFilesPlaysComeAndGo)
{
    const QString FileName = HomeFile(u"day.plp"_s);
    TResultSongData First;
    First.Song_Id = 1;
    First.Hour = 3601500;
    // The blank has no song in the library, yet it reaches the cache too: its artist -1 is
    // expected between the two songs' artists.
    TResultSongData Blank;
    Blank.Blank = true;
    Blank.Hour = 3800000;
    TResultSongData Second;
    Second.Song_Id = 2;
    Second.Hour = 7200000;
    WriteFileBytes(FileName, XmlLinesToBytes(CurrentFileLines({&First, &Blank, &Second})));

    TAddSongsPlay(LastPlay, FileName, TestDay(), Library).Execute();
    ASSERT_EQ(Cache->Plays[1].size(), 1);
    EXPECT_DOUBLE_EQ(Cache->Plays[1][0], TestDay() + 3601.0 / 86400.0) << "whole seconds of the start";
    EXPECT_EQ(Cache->ArtistIds, (QList<int>{101, -1, 102}));
    EXPECT_EQ(Song(1).PlayCount, 1);
    EXPECT_EQ(Song(2).PlayCount, 1);
    EXPECT_DOUBLE_EQ(Song(2).LastPlayDate, TestDay() + 7200.0 / 86400.0);

    TDoubleIntegerList Starts;
    // The start comes with its half second again. The removal must cut 3601500 ms to 3601 s just
    // as the loading did, or the cache's exact comparison finds nothing.
    Starts.AddPair(1, First.Hour);
    Starts.AddPair(2, 1); // never recorded at that moment
    TRemoveSongsPlay(LastPlay, Starts, TestDay(), Library).Execute();
    EXPECT_TRUE(Cache->Plays[1].isEmpty());
    EXPECT_EQ(Song(1).PlayCount, 0);
    EXPECT_EQ(Song(2).PlayCount, 1);
}

TEST_F(StatTasks, LastPlayTaskWaitsForTheLibraryThenRefreshesEverySong)
{
    Cache->Plays[2] = {TestDay()};
    // Until the library is loaded, the task only asks to be repeated and leaves the cache alone.
    Library->Loaded = false;
    LastPlay->Execute();
    EXPECT_TRUE(LastPlay->NeedsRepeat());
    EXPECT_EQ(Cache->Loads, 0);
    EXPECT_EQ(Cache->PreloadedFrom, 0);

    Library->Loaded = true;
    LastPlay->Execute();
    EXPECT_FALSE(LastPlay->NeedsRepeat());
    EXPECT_EQ(Cache->Loads, 1);
    // The whole library is asked about a year back: the database's plays of that year are fetched
    // at once.
    const TDateTime YearAgo = EncodeDateTime(QDateTime::currentDateTime().addYears(-1));
    // YearAgo is read after the run, so it is an upper bound for the task's own year back; the
    // lower bound leaves a day of slack.
    EXPECT_GT(Cache->PreloadedFrom, YearAgo - 1);
    EXPECT_LE(Cache->PreloadedFrom, YearAgo);
    EXPECT_EQ(Song(2).PlayCount, 1);
    EXPECT_DOUBLE_EQ(Song(2).LastPlayDate, TestDay());
    EXPECT_EQ(LastPlay->GetName(), u"Song last play count"_s);
}

TEST_F(StatTasks, LastPlayRefreshSetsEverySongOnceFound)
{
    // Song 1's figures are stale: no play is left. Song 3 joins the library while the answers
    // are being found: it was not asked about and keeps its own figures.
    Song(1).LastPlayDate = TestDay() - 3;
    Song(1).PlayCount = 5;
    Cache->Plays[2] = {TestDay() - 1, TestDay()};
    // Fires inside Execute, at the first count, when the songs to ask about are already chosen.
    // Writing answers to every song then in the library would overwrite the 9.
    Cache->OnCount = [this] {
        Library->AddSong(3, 103, u"C"_s, u"T3"_s, 150000);
        Song(3).PlayCount = 9;
    };
    LastPlay->Execute();
    EXPECT_EQ(Song(1).PlayCount, 0);
    // A full refresh differs here from removing the last play, which sets the date to 0.
    EXPECT_DOUBLE_EQ(Song(1).LastPlayDate, TestDay() - 3) << "no play found leaves the date";
    EXPECT_EQ(Song(2).PlayCount, 2);
    EXPECT_DOUBLE_EQ(Song(2).LastPlayDate, TestDay());
    EXPECT_EQ(Song(3).PlayCount, 9);
}
