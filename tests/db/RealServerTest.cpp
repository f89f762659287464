// Against the real database server built beside the tests.
#include "RealSongsModule.h"

namespace {
// Fixture for tests that write through one songs module, destroy it and read back through a second
// one. Both use the port chosen in SetUp, and the second can show only what was stored outside the
// first.
class RealServerTest : public TTestEnv
{
protected:
    void SetUp() override
    {
        TTestEnv::SetUp();
        // A skip in SetUp also keeps the test body from running, so Port staying 0 does no harm.
        if (RealServerExecutable().isEmpty()) {
            GTEST_SKIP() << "RotaplannerDB is not built";
        }
        Port = FreeTcpPort();
    }

    std::unique_ptr<TDBSongsModule> StartModule()
    {
        auto Module = StartLoadedSongsModule(Port);
        // EXPECT rather than ASSERT, because the ASSERT macros return without a value and do not
        // compile in a function that returns one.
        EXPECT_TRUE(Module->IsLoaded());
        return Module;
    }

    quint16 Port = 0;
};

TEST_F(RealServerTest, LibrarySurvivesARestartWithTextsAndDefaultsIntact)
{
    // Declared outside the block because the ids are compared after the first module is gone.
    int SongId = -1, ArtistId = -1, AlbumId = -1, LabelId = -1;
    {
        auto Module = StartModule();
        EXPECT_EQ(Module->SongCount(), 0);
        // Polish letters and quotes go through both text encoding and JSON escaping on the way.
        ArtistId = Module->FindArtistId(QStringLiteral("Żółta \"Łódź\""), true);
        ASSERT_GE(ArtistId, 0);
        AlbumId = Module->FindAlbumId(QStringLiteral("Płyta"), ArtistId, true);
        LabelId = Module->FindOrAddLabel(QStringLiteral("Wytwórnia ąę"));
        auto Song = std::make_unique<TDBSong>();
        Song->Title = QStringLiteral("Zażółć gęślą jaźń");
        Song->Art_Id = ArtistId;
        Song->Album_Id = AlbumId;
        Song->Label1_Id = LabelId;
        Song->Song_Time = 180000;
        Song->EnsureAddFields().SetValue(QStringLiteral("Pole"), QStringLiteral("ś"));
        // Taken before the save, which is handed the unique_ptr itself; the edit below goes
        // through this pointer.
        TDBSong *Raw = Song.get();
        ASSERT_TRUE(Module->SaveSong(Song));
        SongId = Raw->Id;
        Raw->Song_Info = QStringLiteral("zmiana w kolejce");
        // The result is not checked here: the text found after the restart is the proof. The
        // module is destroyed right after, so a queued edit must not be lost then.
        Module->SaveSong(Raw);
    }
    auto Module = StartModule();
    ASSERT_EQ(Module->SongCount(), 1);
    const TDBSong *Song = Module->FindSong(SongId);
    ASSERT_TRUE(Song);
    EXPECT_EQ(Song->Title, QStringLiteral("Zażółć gęślą jaźń"));
    EXPECT_EQ(Song->Song_Info, QStringLiteral("zmiana w kolejce")); // the queued edit reached the server
    EXPECT_EQ(Song->Art_Name, QStringLiteral("Żółta \"Łódź\""));
    EXPECT_EQ(Song->Album_Title, QStringLiteral("Płyta"));
    EXPECT_EQ(Song->LabValue1, QStringLiteral("Wytwórnia ąę"));
    EXPECT_EQ(Song->Label2_Id, -1);
    EXPECT_EQ(Song->Cues.Intro, -1);
    EXPECT_EQ(Song->SYear, -1);
    ASSERT_TRUE(Song->AddFields());
    // Stored as "Pole" and asked for as "pole": field names are found regardless of case.
    EXPECT_EQ(Song->AddFields()->Value(QStringLiteral("pole")), QStringLiteral("ś"));
    // Compares the whole object, so a member written for an unset field (second label, year, cue
    // points) would fail. Artist, album and label appear by id only, although their names are
    // filled in.
    QJsonObject Expected{{QStringLiteral("id"), SongId},
                         {QStringLiteral("title"), Song->Title},
                         {QStringLiteral("artistId"), ArtistId},
                         {QStringLiteral("albumId"), AlbumId},
                         {QStringLiteral("label1"), LabelId},
                         {QStringLiteral("playTime"), 180000},
                         {QStringLiteral("info"), Song->Song_Info},
                         {QStringLiteral("addFields"),
                          QJsonArray{QJsonObject{{QStringLiteral("n"), QStringLiteral("Pole")},
                                                 {QStringLiteral("v"), QStringLiteral("ś")}}}}};
    EXPECT_EQ(Song->ToJSON(), Expected);
}

TEST_F(RealServerTest, ManySongsPageThroughCompletely)
{
    // Not a multiple of ten, so with a round page size the last page is only partly filled.
    const int N = 1234;
    {
        auto Module = StartModule();
        for (int I = 0; I < N; ++I) {
            auto Song = std::make_unique<TDBSong>();
            Song->Title = QStringLiteral("Utwór %1").arg(I);
            ASSERT_TRUE(Module->SaveSong(Song));
        }
    }
    auto Module = StartModule();
    EXPECT_EQ(Module->SongCount(), N);
    // Checked besides the count, so the text of a load error shows up in the test output.
    EXPECT_TRUE(Module->LastLoadError().isEmpty()) << Module->LastLoadError().toStdString();
}
} // namespace
