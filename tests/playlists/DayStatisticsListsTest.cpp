/*
 * Checks which songs and artists a result model lists for the selected playlist lines, and when it
 * offers those statistics. SetUp fills the library and the fake artist directory, hands both to
 * one model and adds four lines. The tests then select lines by position and compare the answers,
 * so the order in which SetUp adds them matters.
 */
#include "PlaylistsTestEnv.h"

#include "playlists/uResultModel.h"

#include <map>

using namespace Qt::Literals::StringLiterals;

namespace {

class TFakeArtists : public IArtistDirectory
{
public:
    // Unknown ids give an empty name or list; count() comes first because at() throws on a missing
    // key.
    QString ArtistName(int ArtistId) override { return Names.count(ArtistId) ? Names.at(ArtistId) : QString(); }
    QList<int> AliasIds(int ArtistId) override { return Aliases.count(ArtistId) ? Aliases.at(ArtistId) : QList<int>(); }

    std::map<int, QString> Names;
    std::map<int, QList<int>> Aliases;
};

class DayStatisticsLists : public TPlaylistsTestEnv
{
protected:
    void SetUp() override
    {
        TPlaylistsTestEnv::SetUp();
        Library->AddSong(1, 101, u"Anna"_s, u"Lato"_s, 180000);
        Library->AddSong(2, 102, u"Ania"_s, u"Zima"_s, 200000);
        Artists = std::make_shared<TFakeArtists>();
        Artists->Names = {{101, u"Anna"_s}, {102, u"Ania"_s}, {103, u"A.N."_s}};
        // Alias 1 is Ania, alias 2 unset; the alias list names an artist without a name and A.N.
        Artists->Aliases = {{101, {102, -1, 555, 103}}};
        Owned = std::make_unique<TResultModel>(Dialogs, Library);
        Model = Owned.get();
        Model->SetArtistDirectory(Artists);
        ASSERT_TRUE(Model->AddResultItem({.SongId = 1, .ItemId = 10, .Length = 180000, .PlayLength = 180000}));
        ASSERT_TRUE(Model->AddResultItem({.Start = 180000,
                                          .ItemId = 20,
                                          .Comment = u"Blok"_s,
                                          .SongCategory = 3,
                                          .Length = 60000,
                                          .PlayLength = 60000}));
        ASSERT_TRUE(Model->AddResultItem({.Start = 240000,
                                          .Empty = true,
                                          .ItemId = 10,
                                          .Comment = u"Brak"_s,
                                          .Length = 60000,
                                          .PlayLength = 60000}));
        ASSERT_TRUE(
            Model->AddResultItem({.SongId = 2, .Start = 300000, .ItemId = 10, .Length = 200000, .PlayLength = 200000}));
    }

    std::shared_ptr<TFakeArtists> Artists;
    std::unique_ptr<TResultModel> Owned;
    // Borrowed from Owned and valid only as long as it is.
    TResultModel *Model = nullptr;
};

} // namespace

TEST_F(DayStatisticsLists, SongsAndArtistsWithTheirNamedAliases)
{
    Model->SetSelectedLines({0, 1, 3});
    const TStatLists Lists = Model->StatisticsLists();
    const QList<TStatEntry> Songs = {{u"Anna - Lato"_s, 1}, {u"Ania - Zima"_s, 2}};
    // Aliases -1 and 555 drop out, leaving 102 and 103 flagged right after Anna. Ania then comes
    // again unflagged as the artist of song 2, so an alias and an artist with the same id are not
    // merged.
    const QList<TStatEntry> ArtistsExpected = {
        {u"Anna"_s, 101}, {u"Ania"_s, 102, true}, {u"A.N."_s, 103, true}, {u"Ania"_s, 102}};
    EXPECT_EQ(Lists.Songs, Songs);
    EXPECT_EQ(Lists.Artists, ArtistsExpected);

    Model->SetSelectedLines({1});
    EXPECT_TRUE(Model->StatisticsLists().IsEmpty()) << "a blank row has nothing to show";
}

TEST_F(DayStatisticsLists, OfferedForOneFilledLineOnly)
{
    struct TCase
    {
        QList<int> Lines;
        bool Expected;
    };
    const TCase Cases[] = {{{0}, true}, {{1}, true}, {{2}, false}, {{0, 3}, false}, {{}, false}};
    for (const TCase &Case : Cases) {
        Model->SetSelectedLines(Case.Lines);
        EXPECT_EQ(Model->CanShowStatistics(), Case.Expected) << Case.Lines.size();
    }
}
