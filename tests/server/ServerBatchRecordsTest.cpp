// Artists and albums sent many at a time: all of them in one transaction, ids in the order sent.
#include "ServerFixture.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

class ServerBatchRecordsTest : public TServerTest
{
protected:
    // A reply without an ids list gives an empty array, which the callers' size checks catch.
    QJsonArray Ids(const QString &Request, const QJsonArray &Records)
    {
        return FClient->Data(Request, Records).toObject().value(QStringLiteral("ids")).toArray();
    }
};

TEST_F(ServerBatchRecordsTest, ArtistsAndAlbumsComeBackAsSentInTheOrderSent)
{
    const QJsonArray Artists{
        QJsonObject{{QStringLiteral("name"), QStringLiteral("Żuk")}},
        QJsonObject{{QStringLiteral("name"), QStringLiteral("Osa")}, {QStringLiteral("freqGroup"), 3}}};
    const QJsonArray ArtistIds = Ids(QStringLiteral("updateArtists"), Artists);
    ASSERT_EQ(ArtistIds.size(), 2);
    // The albums name the artists in reverse order, so Pierwsza belongs to Osa and Druga to Żuk.
    // Artist ids returned in the wrong order would therefore also be seen in the albums.
    const QJsonArray Albums{
        QJsonObject{{QStringLiteral("title"), QStringLiteral("Pierwsza")}, {QStringLiteral("artistId"), ArtistIds[1]}},
        QJsonObject{{QStringLiteral("title"), QStringLiteral("Druga")},
                    {QStringLiteral("artistId"), ArtistIds[0]},
                    {QStringLiteral("year"), 1999}}};
    const QJsonArray AlbumIds = Ids(QStringLiteral("updateAlbums"), Albums);
    ASSERT_EQ(AlbumIds.size(), 2);

    struct TCase
    {
        const char *Kind;
        QString Request;
        QJsonArray Sent;
        QJsonArray Ids;
    };
    const TCase Cases[] = {
        {"artists", QStringLiteral("getNextArtists"), Artists, ArtistIds},
        {"albums", QStringLiteral("getNextAlbums"), Albums, AlbumIds},
    };
    for (const TCase &C : Cases) {
        QJsonArray Expected;
        for (qsizetype I = 0; I < C.Sent.size(); ++I) {
            // The expected record is the one sent plus its id. Whole arrays are compared, so a
            // different order fails, and so does a member that was not sent, such as a year on
            // Pierwsza.
            QJsonObject Record = C.Sent[I].toObject();
            Record.insert(QStringLiteral("id"), C.Ids[I]);
            Expected.append(Record);
        }
        EXPECT_EQ(AllRecords(C.Request), Expected) << C.Kind;
    }
}

TEST_F(ServerBatchRecordsTest, ABadRecordLeavesTheWholeBatchOut)
{
    for (const QString &Request : {QStringLiteral("updateArtists"), QStringLiteral("updateAlbums")}) {
        // The first record has both a name and a title, so the same batch serves both requests.
        // The second one's id is text instead of a number, which must refuse the batch.
        const QJsonArray Batch{
            QJsonObject{{QStringLiteral("name"), QStringLiteral("a")}, {QStringLiteral("title"), QStringLiteral("a")}},
            QJsonObject{{QStringLiteral("id"), QStringLiteral("x")}}};
        EXPECT_TRUE(IsError(FClient->Request(Request, Batch))) << Request.toStdString();
        // A single object in place of the list is refused too.
        EXPECT_TRUE(IsError(FClient->Request(Request, QJsonObject{}))) << Request.toStdString();
    }
    // Had the good first record been kept, "a" would show up in one of these lists.
    EXPECT_TRUE(AllRecords(QStringLiteral("getNextArtists")).isEmpty());
    EXPECT_TRUE(AllRecords(QStringLiteral("getNextAlbums")).isEmpty());
}

} // namespace
