/*
 * Exercises the server's requests for songs, artists, albums and labels: records are sent through
 * a client, read back page by page and compared as JSON. Most tests take the ids they need from
 * the replies, while the paging tests count on new songs being numbered from 1. Comparing whole
 * records matters here, since it also catches members that the server adds, drops or converts. The
 * tests cover paging, the handing out of ids, replacing a record, and what a deletion takes along
 * or leaves.
 */
#include "ServerFixture.h"

#include "server/uRequestHandler.h"

#include <QJsonDocument>

namespace {

const QString Id = QStringLiteral("id");

// Returns an empty object when no record has the id, so a missing record shows up as a failed
// comparison in the caller.
QJsonObject Find(const QJsonArray &Records, int RecordId)
{
    for (const QJsonValue &R : Records)
        if (R.toObject().value(Id).toInt() == RecordId)
            return R.toObject();
    return {};
}

// Works on its own copy, so the caller's record stays as it was. An id already present is
// replaced: a record sent with -1 becomes the one expected back under its new id.
QJsonObject WithId(QJsonObject Object, int RecordId)
{
    Object.insert(Id, RecordId);
    return Object;
}

// An id of -1 leaves the member out altogether. The tests compare whole records, so a member sent
// needlessly would be expected back as well.
QJsonObject Song(const QString &Title, int ArtistId = -1, int AlbumId = -1)
{
    QJsonObject S{{QStringLiteral("title"), Title}};
    if (ArtistId != -1)
        S.insert(QStringLiteral("artistId"), ArtistId);
    if (AlbumId != -1)
        S.insert(QStringLiteral("albumId"), AlbumId);
    return S;
}

} // namespace

// Adds helpers for sending records to the common server fixture.
class ServerLibraryTest : public TServerTest
{
protected:
    // Sends one record and returns the id from the reply, or -1 if there is none. It serves for
    // changes too: with an existing id in the record, the same id is expected back.
    int Create(const QString &Request, const QJsonObject &Record)
    {
        return FClient->Data(Request, Record).toObject().value(Id).toInt(-1);
    }

    // Sends the songs in batches of at most 1000. The inner loop moves Done forward, which is why
    // the outer one has no step of its own: 2500 songs go as 1000, 1000 and 500, and a count of 0
    // sends nothing.
    void AddSongs(int Count)
    {
        for (int Done = 0; Done < Count;) {
            QJsonArray Batch;
            for (; Done < Count && Batch.size() < 1000; ++Done)
                Batch.append(Song(QStringLiteral("Song %1").arg(Done)));
            FClient->Data(QStringLiteral("updateSongs"), Batch);
        }
    }
};

TEST_F(ServerLibraryTest, EmptyLibraryGivesOneEmptyPageWithEofForEveryKind)
{
    for (const QString &Request : {QStringLiteral("getNextArtists"), QStringLiteral("getNextAlbums"),
                                   QStringLiteral("getNextLabels"), QStringLiteral("getNextSongs")}) {
        // A prevId of -1 asks for the first page.
        const QJsonObject Data = FClient->Data(Request, QJsonObject{{QStringLiteral("prevId"), -1}}).toObject();
        EXPECT_TRUE(Data.value(QStringLiteral("eof")).toBool()) << Request.toStdString();
        EXPECT_TRUE(Data.value(QStringLiteral("content")).toArray().isEmpty());
        // Passes when "error" is empty and also when the member is absent, as both read as an
        // empty string.
        EXPECT_EQ(Data.value(QStringLiteral("error")).toString(), QString());
        // Even a page without records has to carry a numeric "lastId".
        EXPECT_TRUE(Data.value(QStringLiteral("lastId")).isDouble());
    }
}

TEST_F(ServerLibraryTest, ExactMultipleOfThePageSizeEndsWithoutAnEmptyPage)
{
    // Exactly two full pages. The second has to report the end itself; if the end were recognised
    // just by a short page, a third and empty one would be needed.
    AddSongs(2 * TRequestHandler::SongPageSize);
    int Pages = 0;
    const QJsonArray All = AllRecords(QStringLiteral("getNextSongs"), &Pages);
    EXPECT_EQ(All.size(), 2 * TRequestHandler::SongPageSize);
    EXPECT_EQ(Pages, 2);

    const QJsonObject First =
        FClient->Data(QStringLiteral("getNextSongs"), QJsonObject{{QStringLiteral("prevId"), -1}}).toObject();
    EXPECT_FALSE(First.value(QStringLiteral("eof")).toBool());
    // Songs get ids from 1 upwards here, so the last id on the first page equals the page size.
    EXPECT_EQ(First.value(QStringLiteral("lastId")).toInt(), TRequestHandler::SongPageSize);
}

TEST_F(ServerLibraryTest, PagingContinuesAfterPrevIdEvenWhenThatRecordIsGone)
{
    AddSongs(10);
    // Takes out two neighbours in the middle and the last record, so there is a gap inside the
    // list and one at its end. The ids are those of the ten songs just added, 1 to 10.
    for (const int Gone : {3, 4, 10})
        FClient->Data(QStringLiteral("deleteSong"), QJsonObject{{Id, Gone}});
    struct TCase
    {
        int PrevId;
        QList<int> Expected;
    };
    // A page starts with the first existing id above prevId, whether or not prevId itself still
    // exists. So 2 and 3 both lead to 5, while 9 gives an empty page because 10 is gone, just like
    // 1000, which was never given out.
    const TCase Cases[] = {
        {-1, {1, 2, 5, 6, 7, 8, 9}}, {2, {5, 6, 7, 8, 9}}, {3, {5, 6, 7, 8, 9}}, {9, {}}, {1000, {}},
    };
    for (const TCase &C : Cases) {
        const QJsonObject Data =
            FClient->Data(QStringLiteral("getNextSongs"), QJsonObject{{QStringLiteral("prevId"), C.PrevId}}).toObject();
        QList<int> Ids;
        for (const QJsonValue &S : Data.value(QStringLiteral("content")).toArray())
            Ids.append(S.toObject().value(Id).toInt());
        EXPECT_EQ(Ids, C.Expected) << "prevId " << C.PrevId;
        // The seven songs left are expected to fit on one page, so each of these replies is also
        // the last one.
        EXPECT_TRUE(Data.value(QStringLiteral("eof")).toBool());
    }
}

TEST_F(ServerLibraryTest, SongIsStoredAsSentAndReplacedWhole)
{
    // The values are picked to reveal conversions: letters outside ASCII, a date with a fraction,
    // a number kept as text in "songCategoryId", and quotes and a backslash inside a nested array.
    const QJsonObject Full{
        {QStringLiteral("title"), QStringLiteral("Tytuł ąę")},
        {QStringLiteral("artistId"), 4},
        {QStringLiteral("playTime"), 180000},
        {QStringLiteral("createDate"), 45123.5625},
        {QStringLiteral("mode"), 2},
        {QStringLiteral("songCategoryId"), QStringLiteral("14")},
        {QStringLiteral("addFields"),
         QJsonArray{QJsonObject{{QStringLiteral("n"), QStringLiteral("Nośnik")},
                                {QStringLiteral("v"), QStringLiteral("CD \"1\"\\2")}}}},
        {Id, -1},
    };
    const int NewId = Create(QStringLiteral("updateSong"), Full);
    ASSERT_GE(NewId, 0);
    // The id is the one permitted difference: -1 was sent and the assigned id comes back. "14"
    // must still be text and not the number 14.
    EXPECT_EQ(Find(AllRecords(QStringLiteral("getNextSongs")), NewId), WithId(Full, NewId));

    // An update sends the whole song: what it leaves out is gone, nothing is added.
    const QJsonObject Smaller{{QStringLiteral("title"), QStringLiteral("Nowy")}, {Id, NewId}};
    EXPECT_EQ(Create(QStringLiteral("updateSong"), Smaller), NewId);
    const QJsonArray All = AllRecords(QStringLiteral("getNextSongs"));
    // One record in the library shows that the second request changed the song and did not add
    // another.
    ASSERT_EQ(All.size(), 1);
    EXPECT_EQ(All[0].toObject(), Smaller);
}

TEST_F(ServerLibraryTest, NewRecordsGetFreshIdsWhetherIdIsAbsentOrMinusOne)
{
    struct TCase
    {
        QString Request;
        QJsonObject Record;
    };
    // The smallest record for each kind. The member that holds the text differs: "title" for songs
    // and albums, "name" for artists, "value" for labels.
    const TCase Cases[] = {
        {QStringLiteral("updateSong"), Song(QStringLiteral("a"))},
        {QStringLiteral("updateArtist"), QJsonObject{{QStringLiteral("name"), QStringLiteral("a")}}},
        {QStringLiteral("updateAlbum"), QJsonObject{{QStringLiteral("title"), QStringLiteral("a")}}},
        {QStringLiteral("updateLabel"), QJsonObject{{QStringLiteral("value"), QStringLiteral("a")}}},
    };
    for (const TCase &C : Cases) {
        // The first record goes without an id and the second with -1. Both must be taken as new,
        // and the second id must be the higher one.
        const int First = Create(C.Request, C.Record);
        const int Second = Create(C.Request, WithId(C.Record, -1));
        EXPECT_GE(First, 0) << C.Request.toStdString();
        EXPECT_GT(Second, First) << C.Request.toStdString();
        // Sending an existing id changes that record instead of adding one.
        EXPECT_EQ(Create(C.Request, WithId(C.Record, First)), First) << C.Request.toStdString();
    }
    // Three requests were sent for each kind, but the third reused the first id, so two records
    // remain.
    EXPECT_EQ(AllRecords(QStringLiteral("getNextSongs")).size(), 2);
    EXPECT_EQ(AllRecords(QStringLiteral("getNextLabels")).size(), 2);
}

TEST_F(ServerLibraryTest, IdsOfDeletedRecordsAreNotHandedOutAgain)
{
    const int First = Create(QStringLiteral("updateSong"), Song(QStringLiteral("a")));
    const int Last = Create(QStringLiteral("updateSong"), Song(QStringLiteral("b")));
    // The deleted song has the highest id, which is the telling case. With ids 1 and 2, taking the
    // highest remaining id plus one would give out 2 again, while the test requires more than 2.
    FClient->Data(QStringLiteral("deleteSong"), QJsonObject{{Id, Last}});
    EXPECT_GT(Create(QStringLiteral("updateSong"), Song(QStringLiteral("c"))), Last);
    EXPECT_GT(Last, First);
}

TEST_F(ServerLibraryTest, UpdateSongsStoresTheBatchAndRepliesItsIds)
{
    const int Existing = Create(QStringLiteral("updateSong"), Song(QStringLiteral("old")));
    // One batch mixes a change with a new song; the new one carries no id.
    const QJsonArray Batch{WithId(Song(QStringLiteral("changed")), Existing), Song(QStringLiteral("new"))};
    const QJsonArray Ids =
        FClient->Data(QStringLiteral("updateSongs"), Batch).toObject().value(QStringLiteral("ids")).toArray();
    // The size has to be right before the ids are read by position. They follow the order of the
    // batch: first the existing song, then the new one.
    ASSERT_EQ(Ids.size(), 2);
    EXPECT_EQ(Ids[0].toInt(), Existing);
    const QJsonArray All = AllRecords(QStringLiteral("getNextSongs"));
    EXPECT_EQ(Find(All, Existing).value(QStringLiteral("title")).toString(), QStringLiteral("changed"));
    EXPECT_EQ(Find(All, Ids[1].toInt()).value(QStringLiteral("title")).toString(), QStringLiteral("new"));
}

TEST_F(ServerLibraryTest, ArtistAndAlbumMembersComeBackAsSent)
{
    // "alias2" is set without "alias1", so the reply must neither move the value to the other
    // member nor add an empty one.
    const QJsonObject Artist{{QStringLiteral("name"), QStringLiteral("Żuk")},
                             {QStringLiteral("alias2"), 7},
                             {QStringLiteral("freqGroup"), 3}};
    const int ArtistId = Create(QStringLiteral("updateArtist"), Artist);
    EXPECT_EQ(AllRecords(QStringLiteral("getNextArtists")), QJsonArray{WithId(Artist, ArtistId)});

    // The program sends the whole artist; a member left out is back at its default.
    const QJsonObject Changed{{QStringLiteral("name"), QStringLiteral("Żuk")}, {Id, ArtistId}};
    Create(QStringLiteral("updateArtist"), Changed);
    // Defaults are expected as missing members: "alias2" and "freqGroup" may not come back at all,
    // not even with a neutral value, or the arrays would differ.
    EXPECT_EQ(AllRecords(QStringLiteral("getNextArtists")), QJsonArray{Changed});

    // The year is sent as -1 and has to come back as -1; it may not be dropped as if it had been
    // left out.
    const QJsonObject Album{{QStringLiteral("title"), QStringLiteral("A")},
                            {QStringLiteral("artistId"), ArtistId},
                            {QStringLiteral("year"), -1}};
    const int AlbumId = Create(QStringLiteral("updateAlbum"), Album);
    EXPECT_EQ(AllRecords(QStringLiteral("getNextAlbums")), QJsonArray{WithId(Album, AlbumId)});
}

TEST_F(ServerLibraryTest, UpdateAlbumNeverChangesItsArtist)
{
    const int AlbumId =
        Create(QStringLiteral("updateAlbum"),
               QJsonObject{{QStringLiteral("title"), QStringLiteral("A")}, {QStringLiteral("artistId"), 7}, {Id, -1}});
    // The first edit leaves the artist out and the second names another one, 9. Artist 7 must
    // survive both, while title and year follow the edit.
    const QJsonObject Edits[] = {
        {{QStringLiteral("title"), QStringLiteral("B")}, {Id, AlbumId}, {QStringLiteral("year"), 1999}},
        {{QStringLiteral("title"), QStringLiteral("C")},
         {Id, AlbumId},
         {QStringLiteral("year"), 2001},
         {QStringLiteral("artistId"), 9}},
    };
    for (const QJsonObject &Edit : Edits) {
        EXPECT_EQ(Create(QStringLiteral("updateAlbum"), Edit), AlbumId);
        // Read back after each edit, because the reply to the update is used here for nothing more
        // than the id.
        const QJsonObject Stored = Find(AllRecords(QStringLiteral("getNextAlbums")), AlbumId);
        EXPECT_EQ(Stored.value(QStringLiteral("artistId")).toInt(), 7);
        EXPECT_EQ(Stored.value(QStringLiteral("title")), Edit.value(QStringLiteral("title")));
        EXPECT_EQ(Stored.value(QStringLiteral("year")), Edit.value(QStringLiteral("year")));
    }
}

TEST_F(ServerLibraryTest, DeleteArtistTakesSongsAlbumsAndAliasReferencesWithIt)
{
    // Creates an artist and returns its id; an alias of -1 is left out of the record.
    const auto Artist = [this](const QString &Name, int Alias1, int Alias2) {
        QJsonObject A{{QStringLiteral("name"), Name}};
        if (Alias1 != -1)
            A.insert(QStringLiteral("alias1"), Alias1);
        if (Alias2 != -1)
            A.insert(QStringLiteral("alias2"), Alias2);
        return Create(QStringLiteral("updateArtist"), A);
    };
    // Gone is referred to from both alias members, as "alias1" of Kept and as "alias2" of Other.
    // Other also points to Kept, a reference that has to outlive the deletion.
    const int Gone = Artist(QStringLiteral("Gone"), -1, -1);
    const int Kept = Artist(QStringLiteral("Kept"), Gone, -1);
    const int Other = Artist(QStringLiteral("Other"), Kept, Gone);
    const int GoneAlbum =
        Create(QStringLiteral("updateAlbum"),
               QJsonObject{{QStringLiteral("title"), QStringLiteral("g")}, {QStringLiteral("artistId"), Gone}});
    const int KeptAlbum =
        Create(QStringLiteral("updateAlbum"),
               QJsonObject{{QStringLiteral("title"), QStringLiteral("k")}, {QStringLiteral("artistId"), Kept}});
    // Two songs belong to the artist to be deleted, one on an album and one without. The third is
    // by Kept but lies on Gone's album, which separates deleting by artist from deleting by album.
    Create(QStringLiteral("updateSong"), Song(QStringLiteral("g1"), Gone, GoneAlbum));
    Create(QStringLiteral("updateSong"), Song(QStringLiteral("g2"), Gone));
    const int KeptSong = Create(QStringLiteral("updateSong"), Song(QStringLiteral("k1"), Kept, GoneAlbum));

    FClient->Data(QStringLiteral("deleteArtist"), QJsonObject{{Id, Gone}});

    const QJsonArray Artists = AllRecords(QStringLiteral("getNextArtists"));
    // Whole records are compared, so an alias that pointed to Gone must be missing, not left
    // behind as -1 or as the old id.
    EXPECT_EQ(Artists,
              (QJsonArray{QJsonObject{{Id, Kept}, {QStringLiteral("name"), QStringLiteral("Kept")}},
                          QJsonObject{{Id, Other},
                                      {QStringLiteral("name"), QStringLiteral("Other")},
                                      {QStringLiteral("alias1"), Kept}}}));
    const QJsonArray Albums = AllRecords(QStringLiteral("getNextAlbums"));
    ASSERT_EQ(Albums.size(), 1);
    // Of the two albums the one by Kept remains.
    EXPECT_EQ(Albums[0].toObject().value(Id).toInt(), KeptAlbum);
    // A song of another artist keeps its album id even though that album went with its artist.
    const QJsonArray Songs = AllRecords(QStringLiteral("getNextSongs"));
    ASSERT_EQ(Songs.size(), 1);
    EXPECT_EQ(Songs[0].toObject(), WithId(Song(QStringLiteral("k1"), Kept, GoneAlbum), KeptSong));
}

TEST_F(ServerLibraryTest, DeleteAlbumLeavesItsSongsAlone)
{
    const int AlbumId =
        Create(QStringLiteral("updateAlbum"), QJsonObject{{QStringLiteral("title"), QStringLiteral("a")}});
    // The song names the album but no artist, so the album is its one link to the record deleted
    // next.
    const int SongId = Create(QStringLiteral("updateSong"), Song(QStringLiteral("s"), -1, AlbumId));
    FClient->Data(QStringLiteral("deleteAlbum"), QJsonObject{{Id, AlbumId}});
    EXPECT_TRUE(AllRecords(QStringLiteral("getNextAlbums")).isEmpty());
    // The song comes back unchanged and still carries the id of an album that is no longer listed.
    EXPECT_EQ(AllRecords(QStringLiteral("getNextSongs")),
              QJsonArray{WithId(Song(QStringLiteral("s"), -1, AlbumId), SongId)});
}

TEST_F(ServerLibraryTest, LabelsAreCreatedRenamedAndDeleted)
{
    const int A =
        Create(QStringLiteral("updateLabel"), QJsonObject{{QStringLiteral("value"), QStringLiteral("A")}, {Id, -1}});
    const int B =
        Create(QStringLiteral("updateLabel"), QJsonObject{{QStringLiteral("value"), QStringLiteral("B")}, {Id, -1}});
    // Sent with the id of A, so this renames the label in place; its new text is outside ASCII.
    Create(QStringLiteral("updateLabel"), QJsonObject{{QStringLiteral("value"), QStringLiteral("Ą")}, {Id, A}});
    FClient->Data(QStringLiteral("deleteLabel"), QJsonObject{{Id, B}});
    // Comparing the whole list shows at once that A kept its id, that B is gone and that the
    // rename added no label.
    EXPECT_EQ(AllRecords(QStringLiteral("getNextLabels")),
              QJsonArray{QJsonObject({{Id, A}, {QStringLiteral("value"), QStringLiteral("Ą")}})});
}

TEST_F(ServerLibraryTest, ClearAllEmptiesTheLibraryButKeepsTheHistory)
{
    const int ArtistId =
        Create(QStringLiteral("updateArtist"), QJsonObject{{QStringLiteral("name"), QStringLiteral("a")}});
    Create(QStringLiteral("updateAlbum"), QJsonObject{{QStringLiteral("title"), QStringLiteral("a")}});
    Create(QStringLiteral("updateLabel"), QJsonObject{{QStringLiteral("value"), QStringLiteral("a")}});
    const int SongId = Create(QStringLiteral("updateSong"), Song(QStringLiteral("a"), ArtistId));
    // The play has to be recorded before the library is cleared, since it is what must be left
    // afterwards.
    FClient->Data(QStringLiteral("addSongsPlayTime"),
                  QJsonArray{QJsonObject{{Id, SongId}, {QStringLiteral("date"), 45000.5}}});

    FClient->Data(QStringLiteral("clearAll"), QJsonObject());

    // One record of each kind was created above, so each of these lists had something to lose.
    for (const QString &Request : {QStringLiteral("getNextArtists"), QStringLiteral("getNextAlbums"),
                                   QStringLiteral("getNextLabels"), QStringLiteral("getNextSongs")})
        EXPECT_TRUE(AllRecords(Request).isEmpty()) << Request.toStdString();
    const QJsonObject Any{{Id, SongId}, {QStringLiteral("any"), true}};
    // The song itself no longer exists, yet the history still answers for its id, so the play does
    // not depend on the song record.
    EXPECT_TRUE(
        FClient->Data(QStringLiteral("getSongPlayTimes"), Any).toObject().value(QStringLiteral("exists")).toBool());
}
