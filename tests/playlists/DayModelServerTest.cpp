// Acceptance and stepping back against the real database server built beside the tests.
#include "DayTestEnv.h"

#include "RealSongsModule.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Runs a day model on a live songs module. It is a second model beside the one from the base
// fixture, and only ServerModel is to be used in these tests.
class DayModelServer : public TDayTestEnv
{
protected:
    void SetUp() override
    {
        TDayTestEnv::SetUp();
        if (RealServerExecutable().isEmpty()) {
            // The skip returns from SetUp at once, so the module and the model are not created.
            // TearDown still runs and has to cope with that.
            GTEST_SKIP() << "RotaplannerDB is not built";
        }
        auto Module = StartLoadedSongsModule(FreeTcpPort());
        ASSERT_TRUE(Module->IsLoaded());
        // The module must be in its global place before AddSong is called, as the helpers work
        // through SongsModule.
        SongsModule = std::move(Module);
        for (int I = 0; I < 4; ++I)
            SongIds.append(AddSong(u"Wykonawca %1"_s.arg(I), u"Utwór %1"_s.arg(I)));
        // The program's own library and history: the songs module and its server.
        ServerModel = std::make_unique<TDayModel>(DayDialogs);
    }

    void TearDown() override
    {
        // The model goes first because it works on the songs module, and the module goes before
        // the base environment is taken down.
        ServerModel.reset();
        SongsModule.reset();
        TDayTestEnv::TearDown();
    }

    int AddSong(const QString &Artist, const QString &Title)
    {
        auto Song = std::make_unique<TDBSong>();
        Song->Title = Title;
        Song->Art_Id = SongsModule->FindArtistId(Artist, true);
        Song->Song_Time = SixHours;
        Song->Category = u"3"_s;
        // Song is handed to SaveSong, so the id is read afterwards through this plain pointer,
        // once saving has settled it.
        TDBSong *Raw = Song.get();
        EXPECT_TRUE(SongsModule->SaveSong(Song));
        return Raw->Id;
    }

    void WriteServerDay(TDateTime Date)
    {
        TResultModel Playlist(Dialogs);
        Playlist.SetDay(Date);
        // Four songs of six hours start at 0, 6, 12 and 18 hours and fill the day, so accepting it
        // raises no question about an incomplete playlist.
        for (int I = 0; I < SongIds.size(); ++I)
            ASSERT_TRUE(Playlist.AddResultItem({.SongId = SongIds.at(I),
                                                .Start = I * SixHours,
                                                .ItemId = 10,
                                                .SongCategory = 3,
                                                .Length = SixHours,
                                                .PlayLength = SixHours}));
        ASSERT_TRUE(Playlist.SaveCurrentFile(DayFileName(TDayFileKind::Current, Date), true));
    }

    // Plays of every song and of every artist on the day, as the server holds them.
    std::pair<int, int> ServerPlays(TDateTime Date)
    {
        // Recording may still be queued when Accept returns; counting before the queue is empty
        // could miss plays.
        SongsModule->WaitForQueue();
        int Songs = 0;
        int Artists = 0;
        for (int Id : SongIds) {
            Songs += SongsModule->CountPlays(Id, false, Date, Date + 1, false);
            // Each song was added with an artist of its own, so four plays give four for the
            // artists too, with no artist counted twice.
            Artists += SongsModule->CountPlays(SongsModule->SongArtistId(Id), true, Date, Date + 1, false);
        }
        return {Songs, Artists};
    }

    QList<int> SongIds;
    std::unique_ptr<TDayModel> ServerModel;
};

} // namespace

TEST_F(DayModelServer, AcceptRevertAcceptLeavesOnePlayPerSongAndArtist)
{
    WriteServerDay(Day(1));
    ServerModel->ShowDay(Day(1));
    ASSERT_EQ(ServerModel->View(), TDayView::Pending);
    ASSERT_EQ(ServerModel->Playlist().LineCount(), 4);
    ASSERT_TRUE(ServerModel->Accept());
    EXPECT_EQ(ServerPlays(Day(1)), std::pair(4, 4));

    ASSERT_TRUE(ServerModel->StepBack());
    EXPECT_EQ(ServerPlays(Day(1)), std::pair(4, 4)) << "stepping back leaves the server's history alone";
    // Acceptance removed the current file and stepping back does not recreate it, so the same
    // playlist is written again. The count staying at 4 shows that repeated plays are not added
    // twice.
    WriteServerDay(Day(1));
    ServerModel->ShowDay(Day(1));
    ASSERT_TRUE(ServerModel->Accept());
    EXPECT_EQ(ServerPlays(Day(1)), std::pair(4, 4));

    // The next day is recorded on its own, and clearing the history empties the server's.
    WriteServerDay(Day(2));
    ServerModel->ShowDay(Day(2));
    ASSERT_TRUE(ServerModel->Accept());
    EXPECT_EQ(ServerPlays(Day(2)), std::pair(4, 4));
    // Day 20 has no files and shows the empty page, the one from which the history can be cleared.
    ServerModel->ShowDay(Day(20));
    ASSERT_TRUE(ServerModel->ClearHistory());
    EXPECT_EQ(ServerPlays(Day(1)), std::pair(0, 0));
    EXPECT_EQ(ServerPlays(Day(2)), std::pair(0, 0));
}
