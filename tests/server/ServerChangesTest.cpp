/*
 * Checks how the server keeps simultaneous editors from overwriting each other, and how it reports
 * what changed since a given version. The tests read a record's version from the change feed, send
 * it back with an edit, and expect a refusal once someone else has saved in between. The feed test
 * carries the version from one reply into the next question, so the order of its steps matters.
 * The last test compares raw reply text for updates sent without a version.
 */
#include "ServerFixture.h"

#include <QJsonDocument>

namespace {

const QString Id = QStringLiteral("id");
const QString Version = QStringLiteral("version");
const QString Title = QStringLiteral("title");

// Without an id the server adds a new song; with one it edits that song.
QJsonObject Song(const QString &Name, int SongId = -1)
{
    QJsonObject S{{Title, Name}};
    if (SongId >= 0)
        S.insert(Id, SongId);
    return S;
}

// Takes the record by value, so the caller's copy stays without a version. JSON numbers are
// doubles, which hold whole numbers exactly up to 2^53.
QJsonObject WithVersion(QJsonObject Record, qint64 V)
{
    Record.insert(Version, double(V));
    return Record;
}

} // namespace

// Editors at the same time: record versions, refused stale edits and the change feed. Each
// "editor" is the version it read; the group test has two programs for real.
class ServerChangesTest : public TServerTest
{
protected:
    QJsonObject Changes(qint64 Since)
    {
        // A since of -1 asks for the whole library, and a version asks for what came after it.
        return FClient->Data(QStringLiteral("getChanges"), QJsonObject{{QStringLiteral("since"), double(Since)}})
            .toObject();
    }
    // The record's version as the feed gives it.
    qint64 VersionOf(const QString &Kind, int RecordId)
    {
        // Walks the full feed, as the page records carry no version. A record that is not there
        // gives -1, which the check for a version above 0 catches.
        for (const QJsonValue &R : Changes(-1).value(Kind).toArray())
            if (R[Id].toInt() == RecordId)
                return qint64(R[Version].toDouble());
        return -1;
    }
    // Reads through the pages instead of the feed, so it shows what is really stored. An empty
    // result means that the song is gone.
    QString StoredTitle(int SongId)
    {
        for (const QJsonValue &S : AllRecords(QStringLiteral("getNextSongs")))
            if (S[Id].toInt() == SongId)
                return S[Title].toString();
        return {};
    }
};

TEST_F(ServerChangesTest, AnEditOfAnOlderVersionIsRefusedAndChangesNothing)
{
    const int SongId =
        FClient->Data(QStringLiteral("updateSong"), Song(QStringLiteral("Pierwszy"))).toObject()[Id].toInt();
    // The reply to an update sent without a version is not relied on for one, so it is read from
    // the feed.
    const qint64 Read = VersionOf(QStringLiteral("songs"), SongId);
    ASSERT_GT(Read, 0);

    // The first editor saves what it read; the second one read the same version and comes later.
    const QJsonObject First =
        FClient->Data(QStringLiteral("updateSong"), WithVersion(Song(QStringLiteral("Od Ani"), SongId), Read))
            .toObject();
    // A save that sent a version gets the new one back, and it must be higher than the one read.
    EXPECT_GT(qint64(First[Version].toDouble()), Read);
    const QJsonObject Second =
        FClient->Request(QStringLiteral("updateSong"), WithVersion(Song(QStringLiteral("Od Bartka"), SongId), Read));
    ASSERT_TRUE(IsError(Second));
    EXPECT_EQ(Second[QStringLiteral("data")].toString(),
              QStringLiteral("Utwór został zmieniony przez innego użytkownika"));
    EXPECT_EQ(StoredTitle(SongId), QStringLiteral("Od Ani"));

    // Having reloaded, the second editor's save goes through.
    const qint64 Reloaded = VersionOf(QStringLiteral("songs"), SongId);
    // The reply and the feed must agree, so an editor could go on saving with the version from its
    // last reply.
    EXPECT_EQ(Reloaded, qint64(First[Version].toDouble()));
    EXPECT_FALSE(IsError(FClient->Request(QStringLiteral("updateSong"),
                                          WithVersion(Song(QStringLiteral("Od Bartka"), SongId), Reloaded))));
    EXPECT_EQ(StoredTitle(SongId), QStringLiteral("Od Bartka"));

    // A batch with one stale record writes none of them.
    const int Other = FClient->Data(QStringLiteral("updateSong"), Song(QStringLiteral("Inny"))).toObject()[Id].toInt();
    // The first record is current, while the second carries the version from before both saves.
    // The good one comes first, so a server that wrote records as it went would already have
    // renamed Inny.
    const QJsonArray Batch{
        WithVersion(Song(QStringLiteral("Nowszy"), Other), VersionOf(QStringLiteral("songs"), Other)),
        WithVersion(Song(QStringLiteral("Stary"), SongId), Read)};
    EXPECT_TRUE(IsError(FClient->Request(QStringLiteral("updateSongs"), Batch)));
    EXPECT_EQ(StoredTitle(Other), QStringLiteral("Inny"));

    // Gone meanwhile: the editor learns that instead of bringing it back.
    FClient->Data(QStringLiteral("deleteSong"), QJsonObject{{Id, Other}});
    // The message must speak of a deletion and not of a change, though a version was sent here
    // too.
    const QJsonObject Deleted =
        FClient->Request(QStringLiteral("updateSong"), WithVersion(Song(QStringLiteral("Wskrzeszony"), Other), 1));
    EXPECT_EQ(Deleted[QStringLiteral("data")].toString(),
              QStringLiteral("Utwór został usunięty przez innego użytkownika"));
    EXPECT_TRUE(StoredTitle(Other).isEmpty());
}

TEST_F(ServerChangesTest, OtherKindsAreGuardedTheSameWay)
{
    struct TCase
    {
        // Member is the field that names a record of this kind, and Message is the exact refusal,
        // whose grammar differs from kind to kind.
        QString Update, Kind, Member, Message;
    };
    const TCase Cases[] = {
        {QStringLiteral("updateArtist"), QStringLiteral("artists"), QStringLiteral("name"),
         QStringLiteral("Wykonawca został zmieniony przez innego użytkownika")},
        {QStringLiteral("updateAlbum"), QStringLiteral("albums"), QStringLiteral("title"),
         QStringLiteral("Album został zmieniony przez innego użytkownika")},
        {QStringLiteral("updateLabel"), QStringLiteral("labels"), QStringLiteral("value"),
         QStringLiteral("Wytwórnia została zmieniona przez innego użytkownika")},
    };
    for (const TCase &C : Cases) {
        const int RecordId =
            FClient->Data(C.Update, QJsonObject{{C.Member, QStringLiteral("A")}}).toObject()[Id].toInt();
        const qint64 Read = VersionOf(C.Kind, RecordId);
        // This save uses the version just read and goes through, which makes that same version
        // stale for the next request.
        EXPECT_FALSE(IsError(FClient->Request(
            C.Update, QJsonObject{{Id, RecordId}, {C.Member, QStringLiteral("B")}, {Version, double(Read)}})))
            << C.Update.toStdString();
        const QJsonObject Stale = FClient->Request(
            C.Update, QJsonObject{{Id, RecordId}, {C.Member, QStringLiteral("C")}, {Version, double(Read)}});
        EXPECT_EQ(Stale[QStringLiteral("data")].toString(), C.Message) << C.Update.toStdString();
    }
}

TEST_F(ServerChangesTest, TheFeedGivesWhatChangedAfterAVersion)
{
    const QJsonObject Empty = Changes(-1);
    // Even an empty library has a version, and it serves as the starting point for everything
    // added below.
    const qint64 Start = qint64(Empty[Version].toDouble());
    for (const char *Kind : {"songs", "artists", "albums", "labels"})
        EXPECT_TRUE(Empty[QString::fromUtf8(Kind)].toArray().isEmpty()) << Kind;

    const int Artist =
        FClient
            ->Data(QStringLiteral("updateArtist"), QJsonObject{{QStringLiteral("name"), QStringLiteral("Wykonawca")}})
            .toObject()[Id]
            .toInt();
    // The alias points to the first artist, so deleting that artist later has to change this
    // record too.
    const int Alias =
        FClient
            ->Data(QStringLiteral("updateArtist"),
                   QJsonObject{{QStringLiteral("name"), QStringLiteral("Alias")}, {QStringLiteral("alias1"), Artist}})
            .toObject()[Id]
            .toInt();
    const int Album = FClient
                          ->Data(QStringLiteral("updateAlbum"),
                                 QJsonObject{{QStringLiteral("title"), QStringLiteral("Płyta")},
                                             {QStringLiteral("artistId"), Artist}})
                          .toObject()[Id]
                          .toInt();
    QJsonObject Own = Song(QStringLiteral("Jego"));
    Own.insert(QStringLiteral("artistId"), Artist);
    const int HisSong = FClient->Data(QStringLiteral("updateSong"), Own).toObject()[Id].toInt();
    // This song has no artist, so it outlives the deletion below.
    const int Kept =
        FClient->Data(QStringLiteral("updateSong"), Song(QStringLiteral("Zostaje"))).toObject()[Id].toInt();

    // Both songs and both artists were added after Start, so all four must be in the feed.
    const QJsonObject All = Changes(Start);
    EXPECT_EQ(All[QStringLiteral("songs")].toArray().size(), 2);
    EXPECT_EQ(All[QStringLiteral("artists")].toArray().size(), 2);
    // Records come as the pages give them, with their version.
    const QJsonObject Page = AllRecords(QStringLiteral("getNextSongs"))[1].toObject();
    // Index 1 is the second song added, here and in the page. The version is taken out before
    // comparing because the page record has none.
    QJsonObject Fed = All[QStringLiteral("songs")][1].toObject();
    EXPECT_GT(Fed.take(Version).toDouble(), double(Start));
    EXPECT_EQ(Fed, Page);

    // Plays are not library changes.
    const qint64 Before = qint64(Changes(-1)[Version].toDouble());
    FClient->Data(QStringLiteral("addSongsPlayTime"),
                  QJsonArray{QJsonObject{{Id, Kept}, {QStringLiteral("date"), 46000.5}}});
    const QJsonObject Quiet = Changes(Before);
    EXPECT_EQ(qint64(Quiet[Version].toDouble()), Before);
    EXPECT_TRUE(Quiet[QStringLiteral("songs")].toArray().isEmpty());

    // Deleting the artist takes his song and album and changes the artist who named him.
    FClient->Data(QStringLiteral("deleteArtist"), QJsonObject{{Id, Artist}});
    // Before still holds as the starting point, since the play did not move the version. The
    // answer therefore contains only the deletion and what followed from it.
    const QJsonObject After = Changes(Before);
    EXPECT_EQ(After[QStringLiteral("deleted")][QStringLiteral("songs")].toArray(), QJsonArray{HisSong});
    EXPECT_EQ(After[QStringLiteral("deleted")][QStringLiteral("albums")].toArray(), QJsonArray{Album});
    EXPECT_EQ(After[QStringLiteral("deleted")][QStringLiteral("artists")].toArray(), QJsonArray{Artist});
    const QJsonArray Changed = After[QStringLiteral("artists")].toArray();
    // Only the alias is left as a changed artist: the deleted one is listed by id under deleted,
    // not here. Its alias1 member must be gone instead of pointing to a missing artist.
    ASSERT_EQ(Changed.size(), 1);
    EXPECT_EQ(Changed[0][Id].toInt(), Alias);
    EXPECT_FALSE(Changed[0].toObject().contains(QStringLiteral("alias1")));
    EXPECT_FALSE(After[QStringLiteral("cleared")].toBool());

    // An emptied library says so once, instead of listing every record.
    const qint64 BeforeClear = qint64(After[Version].toDouble());
    FClient->Data(QStringLiteral("clearAll"), QJsonObject());
    // The flag stands in for the list of deleted ids, so a reader that ignored it would keep
    // records that no longer exist.
    const QJsonObject Cleared = Changes(BeforeClear);
    EXPECT_TRUE(Cleared[QStringLiteral("cleared")].toBool());
    EXPECT_TRUE(Cleared[QStringLiteral("deleted")][QStringLiteral("songs")].toArray().isEmpty());
    // Asked again from the version just received, the feed must not report the clearing a second
    // time.
    EXPECT_FALSE(Changes(qint64(Cleared[Version].toDouble()))[QStringLiteral("cleared")].toBool());

    // Refused are a missing since, text, a fraction and a number below -1, the lowest value in
    // use.
    for (const char *Bad : {"{}", "{\"since\":\"1\"}", "{\"since\":1.5}", "{\"since\":-2}"})
        EXPECT_TRUE(IsError(FClient->Request(QStringLiteral("getChanges"), QByteArray(Bad)))) << Bad;
}

// The program's own server answers updates exactly as it always did unless a version was sent.
TEST_F(ServerChangesTest, RepliesWithoutVersionsStayAsTheyWere)
{
    SKIP_IN_GROUP_MODE();
    // The reply is compared as text, not as parsed JSON, so an added version member, a space or
    // another order of members would fail. Songs and labels are numbered separately, so both get
    // id 1.
    EXPECT_EQ(FClient->Exchange("{\"req\": \"updateSong\",\"params\": {\"title\":\"x\"}}"),
              "{\"code\":\"ok\",\"data\":{\"id\":1}}");
    EXPECT_EQ(FClient->Exchange("{\"req\": \"updateLabel\",\"params\": {\"value\":\"x\"}}"),
              "{\"code\":\"ok\",\"data\":{\"id\":1}}");
}
