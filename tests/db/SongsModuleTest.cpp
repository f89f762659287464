/*
 * Drives TDBSongsModule against a fake database server inside the test process and checks both
 * what the module holds in memory and which requests reached the server. A test fills
 * Library.Kinds with records or sets Library.Override, then calls Start or StartAndLoad; requests
 * travel from the module's client through TFakeDBServer into TFakeLibrary::Handle. Queued edits
 * change memory before they reach the server, so their tests call WaitForQueue or destroy the
 * module before reading the recorded requests. Reporter collects the messages that the module
 * would show to the user.
 */
#include "FakeDBServer.h"
#include "TestEnv.h"

#include "db/uDBSongsModule.h"
#include "db/uSongData.h"
#include "db/uSongEdits.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <thread>

namespace {
// Text that does not parse, or is not an object, gives an empty object, so a typo in an expected
// literal shows up as a comparison with {}.
QJsonObject Obj(const char *Text)
{
    return QJsonDocument::fromJson(QByteArray(Text)).object();
}

// Text that does not parse gives an empty array, so a broken literal makes the fake library serve
// no records instead of failing here.
QJsonArray Arr(const char *Text)
{
    return QJsonDocument::fromJson(QByteArray(Text)).array();
}

// Keeps every reported text in order, which lets a test tell one report from a repeated one and
// from none.
class TRecordingReporter : public IDBErrorReporter
{
public:
    void ShowDBError(const QString &Text) override { Errors.append(Text); }
    QStringList Errors;
};

// Serves a library in pages the way the server must: ascending ids, continuing after prevId,
// "eof" on the last page.
struct TFakeLibrary
{
    // Records must stand in ascending id order, because Page skips only the leading run of ids up
    // to prevId.
    std::map<QString, QJsonArray> Kinds; // request name -> records
    // Small enough that three records already need a second page.
    int PageSize = 2;
    // Starts above the ids the tests put into Kinds, so a record created during a test is
    // recognised by its id.
    int NextId = 1000;
    // Asked before the default answers; an empty reply means "not mine" and lets Handle go on.
    std::function<QByteArray(const QString &, const QJsonValue &)> Override;

    // Answers in a fixed order: Override, the status, the pages of a kind, new records, and a null
    // result for the rest. A kind that is not in Kinds is served as one empty page with eof, so a
    // test lists only the kinds it needs.
    QByteArray Handle(const QString &Req, const QJsonValue &Params)
    {
        if (Override) {
            const QByteArray Reply = Override(Req, Params);
            if (!Reply.isEmpty())
                return Reply;
        }
        if (Req == QStringLiteral("getStatus"))
            return TFakeDBServer::Ok(QJsonObject{{QStringLiteral("loaded"), true}});
        const auto Kind = Kinds.find(Req);
        if (Req.startsWith(QStringLiteral("getNext")))
            return Page(Kind == Kinds.end() ? QJsonArray() : Kind->second,
                        Params.toObject().value(QStringLiteral("prevId")).toInt());
        // A missing id counts as -1, so {"name":"Nowy"} creates a record just as {"id":-1} does.
        // The array sent with "updateSongs" has no id either and therefore also draws a number
        // from NextId.
        if (Req.startsWith(QStringLiteral("update")) && Params.toObject().value(QStringLiteral("id")).toInt(-1) == -1)
            return TFakeDBServer::Ok(QJsonObject{{QStringLiteral("id"), NextId++}});
        return TFakeDBServer::Ok(QJsonValue());
    }

    // For ids 5, 9, 12, 20 and a page size of 3, prevId -1 gives 5, 9, 12 with eof false; prevId
    // 12 skips those three and gives 20 with eof true.
    QByteArray Page(const QJsonArray &Records, int PrevId) const
    {
        QJsonArray Content;
        qsizetype I = 0;
        while (I < Records.size() && Records[I].toObject().value(QStringLiteral("id")).toInt() <= PrevId)
            ++I;
        for (; I < Records.size() && Content.size() < PageSize; ++I)
            Content.append(Records[I]);
        // The end is judged by the position in Records and not by a short page, so a last page
        // that is exactly full already says eof.
        return TFakeDBServer::Ok(
            QJsonObject{{QStringLiteral("content"), Content}, {QStringLiteral("eof"), I >= Records.size()}});
    }
};

// Owns the server and the module of one test. Library outlives both within the test, so its
// records, Override and NextId carry over when a test starts a second server.
class SongsModuleTest : public TTestEnv
{
protected:
    TFakeLibrary Library;
    std::unique_ptr<TFakeDBServer> Server;
    std::unique_ptr<TDBSongsModule> Module;
    std::shared_ptr<TRecordingReporter> Reporter = std::make_shared<TRecordingReporter>();

    // Connects without loading, for tests that need only requests. The server has to exist first,
    // because its port is what the client connects to.
    void Start()
    {
        Server = std::make_unique<TFakeDBServer>(
            [this](const QString &Req, const QJsonValue &Params) { return Library.Handle(Req, Params); });
        Module = std::make_unique<TDBSongsModule>();
        Module->SetErrorReporter(Reporter);
        Module->Client().SetPort(Server->Port());
        ASSERT_TRUE(Module->Client().Connect());
    }
    // Returns once the load has ended, which includes a load that failed: IsLoaded turns true then
    // as well, and LastLoadError tells the difference.
    void StartAndLoad()
    {
        Start();
        Module->QueueLoad();
        ASSERT_TRUE(WaitFor([&] { return Module->IsLoaded(); }));
    }
    void TearDown() override
    {
        // The module goes before the server, because its destructor still sends queued edits and a
        // final "Close".
        Module.reset();
        Server.reset();
        TTestEnv::TearDown();
    }
    // The prevId of each request of one kind in the order received, which is the trail the paging
    // took. A first page is asked for with -1.
    QList<int> PrevIds(const QString &Req) const
    {
        QList<int> Ids;
        for (const QJsonValue &P : Server->ParamsOf(Req))
            Ids.append(P.toObject().value(QStringLiteral("prevId")).toInt());
        return Ids;
    }
};

// Counts the requests as well as the songs: a needless extra page would leave SongCount right and
// only lengthen the list of prevIds.
TEST_F(SongsModuleTest, LoadPagesEveryKindToItsEnd)
{
    struct TCase
    {
        const char *Songs;
        int PageSize;
        QList<int> PrevIds;
        int Count;
    };
    // In the last case the first page ends at id 2 without eof, and the request with prevId 2
    // brings 3 and 4 with eof, so no third request may follow.
    const TCase Cases[] = {
        {"[]", 2, {-1}, 0},
        {R"([{"id":5},{"id":9},{"id":12}])", 3, {-1}, 3},               // one full page with eof
        {R"([{"id":5},{"id":9},{"id":12},{"id":20}])", 3, {-1, 12}, 4}, // continues after the last id
        {R"([{"id":1},{"id":2},{"id":3},{"id":4}])", 2, {-1, 2}, 4},    // exact multiple of the page
    };
    for (const TCase &C : Cases) {
        Library.Kinds[QStringLiteral("getNextSongs")] = Arr(C.Songs);
        Library.PageSize = C.PageSize;
        StartAndLoad();
        EXPECT_EQ(PrevIds(QStringLiteral("getNextSongs")), C.PrevIds) << C.Songs;
        EXPECT_EQ(Module->SongCount(), C.Count) << C.Songs;
        // The next Start replaces Server, so the module connected to the old one has to go first.
        Module.reset();
    }
}

// Pages in the server's own form are read on a helper thread while the next one is fetched. A
// page whose records the plain reading refuses (a surrogate pair) still loads, the general way,
// and the pages keep their order.
TEST_F(SongsModuleTest, ServerFormPagesLoadInOrderEvenWhenThePlainReadingRefusesOne)
{
    Library.Override = [](const QString &Req, const QJsonValue &Params) -> QByteArray {
        if (Req != QStringLiteral("getNextSongs"))
            return {};
        // The pages end at ids 2 and 5, so the three requests carry -1, 2 and 5, and the default
        // branch is the last page.
        switch (Params.toObject().value(QStringLiteral("prevId")).toInt()) {
        case -1:
            return R"({"code":"ok","data":{"error":"","lastId":2,"content":[{"id":1,"title":"A"},)"
                   R"({"id":2,"title":"\ud83c\udfb5"}],"eof":false}})";
        case 2: return R"({"code":"ok","data":{"error":"","lastId":5,"content":[{"id":5,"title":"B"}],"eof":false}})";
        default: return R"({"code":"ok","data":{"error":"","lastId":6,"content":[{"id":6,"title":"C"}],"eof":true}})";
        }
    };
    StartAndLoad();
    EXPECT_EQ(PrevIds(QStringLiteral("getNextSongs")), QList<int>({-1, 2, 5}));
    ASSERT_EQ(Module->SongCount(), 4);
    EXPECT_EQ(Module->FindSong(2)->Title, QString::fromUtf8("\xf0\x9f\x8e\xb5"));
    EXPECT_EQ(Module->FindSong(6)->Title, QStringLiteral("C"));
    EXPECT_TRUE(Module->LastLoadError().isEmpty());
}

TEST_F(SongsModuleTest, LoadWaitsForTheServerAndFillsNames)
{
    int StatusCalls = 0;
    Library.Override = [&](const QString &Req, const QJsonValue &) {
        // The count rises only for getStatus, as the name is tested first. Two replies say
        // "loading", and the third falls through to Handle's "loaded".
        if (Req == QStringLiteral("getStatus") && ++StatusCalls < 3)
            return TFakeDBServer::Ok(QJsonObject{{QStringLiteral("loading"), true}});
        return QByteArray();
    };
    Library.Kinds[QStringLiteral("getNextArtists")] =
        Arr(R"([{"id":1,"name":"Artysta","alias1":2},{"id":2,"name":"B"}])");
    Library.Kinds[QStringLiteral("getNextAlbums")] = Arr(R"([{"id":7,"title":"Płyta","artistId":1}])");
    Library.Kinds[QStringLiteral("getNextLabels")] = Arr(R"([{"id":3,"value":"Etykieta"}])");
    Library.Kinds[QStringLiteral("getNextSongs")] = Arr(
        R"([{"id":-3,"title":"bad"},{"id":4,"title":"first","artistId":1,"albumId":7,"label2":3},{"id":4,"title":"again"}])");
    StartAndLoad();
    const QStringList Names = Server->RequestNames();
    // The server is asked again until it has loaded, and no records are requested before that.
    EXPECT_EQ(Names.mid(0, 5),
              (QStringList{QStringLiteral("load"), QStringLiteral("getStatus"), QStringLiteral("getStatus"),
                           QStringLiteral("getStatus"), QStringLiteral("getNextArtists")}));
    EXPECT_EQ(Server->ParamsOf(QStringLiteral("load")).value(0).toString(), TDBClient::DatabaseFolder());
    ASSERT_EQ(Module->SongCount(), 1);
    const TDBSong *Song = Module->FindSong(4);
    ASSERT_TRUE(Song);
    EXPECT_EQ(Song->Title, QStringLiteral("first")); // a repeated id does not replace the first
    EXPECT_EQ(Song->Art_Name, QStringLiteral("Artysta"));
    EXPECT_EQ(Song->Album_Title, QStringLiteral("Płyta"));
    EXPECT_EQ(Song->LabValue2, QStringLiteral("Etykieta"));
    // Alias 2 is missing from the record and must come back as -1; starting from 0 shows that the
    // call really wrote it.
    int A1 = 0, A2 = 0;
    ASSERT_TRUE(Module->ArtistAliasIds(1, A1, A2));
    EXPECT_EQ(A1, 2);
    EXPECT_EQ(A2, -1);
}

TEST_F(SongsModuleTest, SongsSeeEveryArtistOfTheEarlierPagesWhenPagesOverlap)
{
    // One record a page: a song page is built while the next page is fetched, and must still
    // find the artist that came on the last artist page.
    Library.PageSize = 1;
    Library.Kinds[QStringLiteral("getNextArtists")] =
        Arr(R"([{"id":1,"name":"A"},{"id":2,"name":"B"},{"id":3,"name":"C"}])");
    Library.Kinds[QStringLiteral("getNextSongs")] =
        Arr(R"([{"id":10,"artistId":3},{"id":11,"artistId":1},{"id":12,"artistId":3}])");
    StartAndLoad();
    ASSERT_EQ(Module->SongCount(), 3);
    // Songs 10 and 12 need the artist from the last page, song 11 the one from the first, so both
    // ends of the artist list are looked up.
    for (const auto &[Id, Name] : {std::pair{10, "C"}, std::pair{11, "A"}, std::pair{12, "C"}}) {
        const TDBSong *Song = Module->FindSong(Id);
        ASSERT_TRUE(Song) << Id;
        EXPECT_EQ(Song->Art_Name, QString::fromLatin1(Name)) << Id;
    }
}

// Each of the three failing kinds fails in its own way: a refusal, data that is not an object, and
// a page that makes no progress. The songs must load regardless.
TEST_F(SongsModuleTest, LoadFailuresAreKeptAndOtherKindsStillLoad)
{
    Library.Override = [&](const QString &Req, const QJsonValue &) {
        if (Req == QStringLiteral("getNextArtists"))
            return TFakeDBServer::Error(QStringLiteral("brak tabeli"));
        if (Req == QStringLiteral("getNextAlbums"))
            return QByteArray(R"({"code":"ok","data":"nonsense"})");
        if (Req == QStringLiteral("getNextLabels")) // an empty page without eof would restart forever
            return TFakeDBServer::Ok(
                QJsonObject{{QStringLiteral("content"), QJsonArray()}, {QStringLiteral("eof"), false}});
        return QByteArray();
    };
    Library.Kinds[QStringLiteral("getNextSongs")] = Arr(R"([{"id":1}])");
    StartAndLoad();
    EXPECT_EQ(Module->SongCount(), 1);
    // With no last id to continue from, the next request would carry prevId -1 again, so the kind
    // is given up after one.
    EXPECT_EQ(Server->ParamsOf(QStringLiteral("getNextLabels")).size(), 1);
    // Artists are requested first, so their "brak tabeli" has been replaced by the text of a later
    // failure.
    EXPECT_EQ(Module->LastLoadError(), QStringLiteral("Invalid response"));
    EXPECT_TRUE(Reporter->Errors.isEmpty()); // load errors never reach a dialog
}

TEST_F(SongsModuleTest, IdsPastTheProtocolsRangeEndTheLoadInsteadOfRestartingIt)
{
    // A server that pages by a truncated id hands the same page out again and again.
    Library.Override = [&](const QString &Req, const QJsonValue &) {
        // 2147483648 is one more than a signed 32-bit integer holds. The reply never says eof, so
        // the module has to end the kind by itself; song 5 from the same page is kept.
        if (Req == QStringLiteral("getNextSongs"))
            return TFakeDBServer::Ok(QJsonObject{{QStringLiteral("content"), Arr(R"([{"id":5},{"id":2147483648}])")},
                                                 {QStringLiteral("eof"), false}});
        return QByteArray();
    };
    StartAndLoad();
    EXPECT_EQ(Module->SongCount(), 1);
    EXPECT_TRUE(Module->FindSong(5));
    EXPECT_EQ(Server->ParamsOf(QStringLiteral("getNextSongs")).size(), 1);
    EXPECT_EQ(Module->LastLoadError(), QStringLiteral("Invalid response"));
}

// Once the server is gone every request fails the same way; the user hears about it once,
// and an acceptance still gets its own reason to fail with.
TEST_F(SongsModuleTest, ALostServerIsReportedOnce)
{
    Start();
    // With the server alive its null answer also gives false, but without a report. The return
    // value is the same in both states, and only Reporter tells them apart.
    EXPECT_FALSE(Module->HasPlays(1, false));
    EXPECT_TRUE(Reporter->Errors.isEmpty());
    Server.reset();
    for (int I = 0; I < 5; ++I)
        EXPECT_FALSE(Module->HasPlays(1, false));
    EXPECT_EQ(Reporter->Errors, QStringList{QStringLiteral("Problem z płączeniem do bazy danych")});
    // AddDayPlays returns its failure as text, so it has to give a reason even though the one
    // report has already been used up.
    EXPECT_EQ(Module->AddDayPlays(Arr(R"([{"id":1,"date":45000}])"), QJsonArray()),
              QStringLiteral("Połączenie z serwerem bazy danych zostało przerwane."));
}

TEST_F(SongsModuleTest, DayPlaysAreAwaitedAndTheServersRefusalIsTheResult)
{
    Library.Override = [&](const QString &Req, const QJsonValue &Params) {
        if (Req != QStringLiteral("addDayPlays"))
            return QByteArray();
        // The empty song list is only the trigger by which this test asks for a refusal.
        if (Params.toObject().value(QStringLiteral("songs")).toArray().isEmpty())
            return TFakeDBServer::Error(QStringLiteral("dysk pełny"));
        return TFakeDBServer::Ok(QJsonObject{{QStringLiteral("songs"), 1}, {QStringLiteral("artists"), 1}});
    };
    Start();
    const QJsonArray Songs = Arr(R"([{"id":1,"date":45000.5}])");
    const QJsonArray Artists = Arr(R"([{"id":7,"date":45000.5}])");
    EXPECT_EQ(Module->AddDayPlays(Songs, Artists), QString());
    const QJsonObject Sent{{QStringLiteral("songs"), Songs}, {QStringLiteral("artists"), Artists}};
    // Comparing the whole list also proves that songs and artists went out together in a single
    // request.
    EXPECT_EQ(Server->ParamsOf(QStringLiteral("addDayPlays")), QList<QJsonValue>{Sent});
    EXPECT_EQ(Module->AddDayPlays(QJsonArray(), Artists), QStringLiteral("dysk pełny"));
    EXPECT_TRUE(Reporter->Errors.isEmpty()) << "the acceptance shows it, not the module";
}

// The status says neither "loaded" nor "loading", which means the server's own load has failed.
// The module must stop waiting, keep an error and request no records.
TEST_F(SongsModuleTest, FailedServerLoadEndsTheLoad)
{
    Library.Override = [&](const QString &Req, const QJsonValue &) {
        if (Req == QStringLiteral("getStatus"))
            return TFakeDBServer::Ok(QJsonObject{{QStringLiteral("loading"), false}});
        return QByteArray();
    };
    StartAndLoad();
    EXPECT_EQ(Module->LastLoadError(), QStringLiteral("DB load error"));
    EXPECT_FALSE(Server->RequestNames().contains(QStringLiteral("getNextArtists")));
}

TEST_F(SongsModuleTest, DestroyingDuringLoadStopsAtThePageBoundary)
{
    // Atomic because the server's handler counts while the test body reads.
    std::atomic<int> Pages{0};
    Library.Override = [&](const QString &Req, const QJsonValue &Params) {
        if (Req != QStringLiteral("getNextSongs"))
            return QByteArray();
        ++Pages;
        // Slow pages make it likely that the module is destroyed while one is still being fetched.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // Each page holds one record with the next id, 0 after -1 and 1 after 0, and never says
        // eof, so this load would not end by itself.
        const int Id = Params.toObject().value(QStringLiteral("prevId")).toInt() + 1;
        return TFakeDBServer::Ok(
            QJsonObject{{QStringLiteral("content"), QJsonArray{QJsonObject{{QStringLiteral("id"), Id}}}},
                        {QStringLiteral("eof"), false}});
    };
    Start();
    Module->QueueLoad();
    ASSERT_TRUE(WaitFor([&] { return Pages >= 2; }));
    Module.reset();
    const int Seen = Pages;
    // Three times the duration of a page, so a load that still ran would raise the count.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(Pages, Seen);
    // Allows for one more page that begins between the wait and the destructor taking effect.
    EXPECT_LE(Seen, 3);
}

TEST_F(SongsModuleTest, SavingANewSongAwaitsItsId)
{
    StartAndLoad();
    auto Song = std::make_unique<TDBSong>();
    Song->Title = QStringLiteral("Nowa");
    // SaveSong takes the object over and empties the pointer on success. The raw address shows
    // afterwards that this very object was stored and not a copy.
    TDBSong *Raw = Song.get();
    ASSERT_TRUE(Module->SaveSong(Song));
    EXPECT_FALSE(Song);
    // The id comes from the server's reply, so the call has to wait for it and cannot just queue
    // the request.
    EXPECT_EQ(Raw->Id, 1000);
    EXPECT_EQ(Module->FindSong(1000), Raw);
    EXPECT_EQ(Server->ParamsOf(QStringLiteral("updateSong")).value(0).toObject(), Obj(R"({"title":"Nowa","id":-1})"));
}

// A generation keeps what it worked out from the library while the version stays: every change
// of the songs must move it on, and a play (which changes no stored value) must not.
TEST_F(SongsModuleTest, LibraryVersionMovesOnWithEveryChangeOfTheSongs)
{
    Library.Kinds[QStringLiteral("getNextSongs")] = Arr(R"([{"id":1,"title":"A"},{"id":2,"title":"B"}])");
    // The version of a module that has loaded nothing is the baseline for the load itself.
    const quint64 Empty = TDBSongsModule().LibraryVersion();
    StartAndLoad();
    quint64 Seen = Module->LibraryVersion();
    EXPECT_NE(Seen, Empty);
    // Takes the version just read as the next baseline, so each check covers only the change made
    // since the previous one.
    const auto MovedOn = [&] {
        const bool Moved = Module->LibraryVersion() != Seen;
        Seen = Module->LibraryVersion();
        return Moved;
    };
    {
        // The record is changed directly under the library lock, and the block releases the lock
        // before the version is read.
        std::lock_guard Guard(Module->LibraryLock());
        ++Module->FindSong(1)->PlayCount;
    }
    EXPECT_FALSE(MovedOn()) << "a play";
    auto Song = std::make_unique<TDBSong>();
    ASSERT_TRUE(Module->SaveSong(Song));
    EXPECT_TRUE(MovedOn()) << "a new song";
    // A copy, so the new time reaches the stored song only through ReplaceStoredSong.
    TDBSong Edited = *Module->FindSong(1);
    Edited.Song_Time = 1000;
    ASSERT_TRUE(Module->ReplaceStoredSong(Edited));
    EXPECT_TRUE(MovedOn()) << "an edited song";
    Module->DeleteSong(2);
    EXPECT_TRUE(MovedOn()) << "a deleted song";
}

TEST_F(SongsModuleTest, FailedNewSongIsReportedAndNotAdded)
{
    struct TCase
    {
        QByteArray Reply;
        QString Error;
    };
    // A refusal is shown in the server's own words, while a reply that cannot be read is reported
    // as a connection problem.
    const TCase Cases[] = {
        {TFakeDBServer::Error(QStringLiteral("Duplikat")), QStringLiteral("Duplikat")},
        {QByteArray("garbage"), QStringLiteral("Problem z płączeniem do bazy danych")},
    };
    for (const TCase &C : Cases) {
        Library.Override = [&](const QString &Req, const QJsonValue &) {
            return Req == QStringLiteral("updateSong") ? C.Reply : QByteArray();
        };
        StartAndLoad();
        // Both cases share one reporter, so each has to start with an empty list.
        Reporter->Errors.clear();
        auto Song = std::make_unique<TDBSong>();
        EXPECT_FALSE(Module->SaveSong(Song));
        EXPECT_TRUE(Song); // still the caller's
        EXPECT_EQ(Module->SongCount(), 0);
        EXPECT_EQ(Reporter->Errors, QStringList{C.Error});
        Module.reset();
    }
}

TEST_F(SongsModuleTest, QueuedEditsGoOutInOrderAndSurviveShutdown)
{
    Library.Kinds[QStringLiteral("getNextSongs")] = Arr(R"([{"id":1,"title":"a"},{"id":2,"title":"b"}])");
    StartAndLoad();
    TDBSong *Song = Module->FindSong(1);
    // This overload takes a song the module already holds: the caller edits it in memory, and
    // SaveSong then queues the request.
    Song->Title = QStringLiteral("zmieniony");
    Module->SaveSong(Song);
    Module->DeleteSong(2);
    Module->UpdateAlbum(7, QStringLiteral("Album"), 2001);
    EXPECT_EQ(Module->FindSong(2), nullptr); // memory changes at once
    Module.reset();                          // must still send what was queued
    const QStringList Names = Server->RequestNames();
    // The requests of the load come first, so the comparison starts at the first edit.
    const auto First = Names.indexOf(QStringLiteral("updateSong"));
    ASSERT_GE(First, 0);
    // Four neighbouring names prove that the queue kept its order and that "Close" came only after
    // it was empty.
    EXPECT_EQ(Names.mid(First, 4),
              (QStringList{QStringLiteral("updateSong"), QStringLiteral("deleteSong"), QStringLiteral("updateAlbum"),
                           QStringLiteral("Close")}));
    // The loaded record had no playTime, yet the edit sends 0, unlike a song created in memory,
    // whose request in SavingANewSongAwaitsItsId has no such key.
    EXPECT_EQ(Server->ParamsOf(QStringLiteral("updateSong")).value(0).toObject(),
              Obj(R"({"id":1,"title":"zmieniony","playTime":0})"));
    EXPECT_EQ(Server->ParamsOf(QStringLiteral("updateAlbum")).value(0).toObject(),
              Obj(R"({"title":"Album","id":7,"year":2001})"));
}

// The songs window deletes through the module: the song goes only once the server deleted it,
// after whatever edit of it was still queued, and the grid lets go of it in between.
TEST_F(SongsModuleTest, DeletingASongWaitsForTheServersAnswer)
{
    struct TCase
    {
        const char *Name;
        QByteArray Reply; // to "deleteSong"; empty: the server deletes
        bool Deleted;
    };
    const TCase Cases[] = {
        {"deleted", {}, true},
        {"refused", TFakeDBServer::Error(QStringLiteral("Utwór jest w historii")), false},
    };
    for (const TCase &C : Cases) {
        Library.Kinds[QStringLiteral("getNextSongs")] = Arr(R"([{"id":1,"title":"a"},{"id":2,"title":"b"}])");
        Library.Override = [&](const QString &Req, const QJsonValue &) {
            return Req == QStringLiteral("deleteSong") ? C.Reply : QByteArray();
        };
        StartAndLoad();
        Reporter->Errors.clear();
        Module->FindSong(2)->Title = QStringLiteral("zmieniony");
        // Queues an edit of the same song, so the delete has something it must not overtake.
        Module->SaveSong(Module->FindSong(2));
        // Stays false if the callback is not called or is called after the record has gone, so one
        // flag checks both rules.
        bool HeldWhenLeaving = false;
        const bool Deleted = Module->DeleteSong(2, [&] { HeldWhenLeaving = Module->FindSong(2) != nullptr; });
        EXPECT_EQ(Deleted, C.Deleted) << C.Name;
        EXPECT_EQ(Module->FindSong(2) == nullptr, C.Deleted) << C.Name;
        EXPECT_EQ(HeldWhenLeaving, C.Deleted) << C.Name << ": told before the record goes, and only then";
        EXPECT_EQ(Reporter->Errors.isEmpty(), C.Deleted) << C.Name;
        EXPECT_EQ(Server->ParamsOf(QStringLiteral("deleteSong")).value(0).toObject(), Obj(R"({"id":2})")) << C.Name;
        const QStringList Names = Server->RequestNames();
        // Exactly one apart, so nothing came between the edit and the delete. Were the edit
        // missing, indexOf would give -1 and demand the delete at position 0, where "load" stands.
        EXPECT_EQ(Names.indexOf(QStringLiteral("deleteSong")), Names.indexOf(QStringLiteral("updateSong")) + 1)
            << C.Name;
        Module.reset();
    }
}

TEST_F(SongsModuleTest, SongCopiesAndYearPlayCountsSkipSongsNotLoaded)
{
    Library.Kinds[QStringLiteral("getNextArtists")] = Arr(R"([{"id":1,"name":"Artysta"}])");
    Library.Kinds[QStringLiteral("getNextSongs")] =
        Arr(R"([{"id":4,"title":"Cztery","artistId":1},{"id":5,"title":"Pięć","artistId":1}])");
    Library.Override = [&](const QString &Req, const QJsonValue &Params) {
        if (Req != QStringLiteral("getSongPlayTimes"))
            return QByteArray();
        // Song 5 was played twice, song 4 never.
        const int Id = Params.toObject().value(QStringLiteral("id")).toInt();
        return TFakeDBServer::Ok(Id == 5 ? QJsonArray{44000.5, 44100.5} : QJsonArray());
    };
    StartAndLoad();
    // The copy is an object of its own with the artist's name already filled in; an id that is not
    // loaded gives an empty optional.
    const std::optional<TDBSong> Copy = Module->SongCopy(4);
    ASSERT_TRUE(Copy);
    EXPECT_EQ(Copy->Art_Name, QStringLiteral("Artysta"));
    EXPECT_NE(&*Copy, Module->FindSong(4));
    EXPECT_FALSE(Module->SongCopy(9));

    const TDateTime Now = 44200.25;
    // Song 9 is not loaded and drops out. The rest keep the order asked for, 5 before 4, and a
    // song without plays still gets an entry with 0.
    const auto Counts = Module->YearPlayCounts({5, 9, 4}, Now);
    ASSERT_EQ(Counts.size(), 2);
    EXPECT_EQ(Counts[0].Id, 5);
    EXPECT_EQ(Counts[0].Name, QStringLiteral("Artysta - Pięć"));
    EXPECT_EQ(Counts[0].Plays, 2);
    EXPECT_EQ(Counts[1].Id, 4);
    EXPECT_EQ(Counts[1].Plays, 0);
    // Dates count in days, so the window runs from 43835.25 to 44200.25.
    EXPECT_EQ(
        Server->ParamsOf(QStringLiteral("getSongPlayTimes")).value(0).toObject(),
        (QJsonObject{{QStringLiteral("id"), 5}, {QStringLiteral("from"), Now - 365}, {QStringLiteral("to"), Now}}));
}

// A new song from the properties dialog: one the artist already has is not sent at all; a stored
// one is found under the id the server gave it.
TEST_F(SongsModuleTest, NewSongsAreCheckedForDuplicatesAndFoundUnderTheirNewId)
{
    Library.Kinds[QStringLiteral("getNextArtists")] = Arr(R"([{"id":1,"name":"Artysta"}])");
    Library.Kinds[QStringLiteral("getNextSongs")] = Arr(R"([{"id":4,"title":"Jest","artistId":1}])");
    StartAndLoad();
    const auto NewSong = [](int ArtistId, const char *Title) {
        auto Song = std::make_unique<TDBSong>();
        Song->Art_Id = ArtistId;
        Song->Title = QString::fromUtf8(Title);
        return Song;
    };
    // Starts at an unrelated value, so -1 afterwards proves that StoreNewSong resets it when
    // nothing was stored.
    int NewId = 7;
    EXPECT_EQ(StoreNewSong(*Module, NewSong(1, "Jest"), NewId), TNewSongResult::Duplicate);
    EXPECT_EQ(NewId, -1);
    EXPECT_TRUE(Server->ParamsOf(QStringLiteral("updateSong")).isEmpty());

    // Title and artist together make a duplicate, so the same title under artist 2 is stored.
    EXPECT_EQ(StoreNewSong(*Module, NewSong(2, "Jest"), NewId), TNewSongResult::Stored) << "another artist's";
    EXPECT_EQ(NewId, 1000);
    ASSERT_TRUE(Module->FindSong(1000));
    EXPECT_EQ(Module->FindSong(1000)->Title, QStringLiteral("Jest"));

    Library.Override = [](const QString &Req, const QJsonValue &) {
        return Req == QStringLiteral("updateSong") ? TFakeDBServer::Error(QStringLiteral("Brak miejsca"))
                                                   : QByteArray();
    };
    // A title the artist does not have yet passes the duplicate check, so this refusal can only be
    // the server's. NewId still held 1000 from the call before.
    EXPECT_EQ(StoreNewSong(*Module, NewSong(1, "Nowy"), NewId), TNewSongResult::Refused);
    EXPECT_EQ(NewId, -1);
    EXPECT_EQ(Module->SongCount(), 2);
}

TEST_F(SongsModuleTest, UpdateSongsIsSentInBatchesOfAHundred)
{
    StartAndLoad();
    // Sized at once, because List keeps pointers to the elements and a growing vector would move
    // them.
    std::vector<TDBSong> Songs(250);
    QList<const TDBSong *> List;
    for (size_t I = 0; I < Songs.size(); ++I) {
        Songs[I].Id = int(I);
        List.append(&Songs[I]);
    }
    Module->UpdateSongs(List);
    // The batches are queued, so they can be counted only once the queue is empty; 250 songs make
    // 100, 100 and 50.
    Module->WaitForQueue();
    QList<qsizetype> Sizes;
    for (const QJsonValue &P : Server->ParamsOf(QStringLiteral("updateSongs")))
        Sizes.append(P.toArray().size());
    EXPECT_EQ(Sizes, (QList<qsizetype>{100, 100, 50}));
}

TEST_F(SongsModuleTest, DeletingAnArtistTakesItsSongsAlbumsAndAliasesAlong)
{
    // Artist 2 refers to artist 1 by its first alias and artist 3 by its second, so both places
    // have to be cleared.
    Library.Kinds[QStringLiteral("getNextArtists")] =
        Arr(R"([{"id":1,"name":"A"},{"id":2,"name":"B","alias1":1},{"id":3,"name":"C","alias2":1}])");
    Library.Kinds[QStringLiteral("getNextAlbums")] =
        Arr(R"([{"id":5,"title":"X","artistId":1},{"id":6,"title":"Y","artistId":2}])");
    Library.Kinds[QStringLiteral("getNextSongs")] = Arr(R"([{"id":1,"artistId":1},{"id":2,"artistId":2}])");
    StartAndLoad();
    Module->DeleteArtist(1);
    EXPECT_EQ(Module->ArtistName(1), QString());
    EXPECT_EQ(Module->FindSong(1), nullptr);
    EXPECT_NE(Module->FindSong(2), nullptr);
    EXPECT_EQ(Module->AlbumTitle(5), QString());
    EXPECT_EQ(Module->AlbumTitle(6), QStringLiteral("Y"));
    // Set to 0 so that the -1 below must come from the cleared alias.
    int A1 = 0, A2 = 0;
    Module->ArtistAliasIds(2, A1, A2);
    EXPECT_EQ(A1, -1);
    Module->ArtistAliasIds(3, A1, A2);
    EXPECT_EQ(A2, -1);
    Module->WaitForQueue();
    EXPECT_EQ(Server->ParamsOf(QStringLiteral("deleteArtist")).value(0).toObject(), Obj(R"({"id":1})"));
}

TEST_F(SongsModuleTest, FindOrCreateArtistsAlbumsAndLabelsIgnoringCase)
{
    Library.Kinds[QStringLiteral("getNextArtists")] = Arr(R"([{"id":1,"name":"Łzy"}])");
    Library.Kinds[QStringLiteral("getNextAlbums")] = Arr(R"([{"id":5,"title":"Album","artistId":1}])");
    Library.Kinds[QStringLiteral("getNextLabels")] = Arr(R"([{"id":3,"value":"Pop"}])");
    StartAndLoad();
    // The match ignores case for Ł as well. The last argument permits creating, yet nothing may be
    // created when a match exists.
    EXPECT_EQ(Module->FindArtistId(QStringLiteral("łZY"), true), 1);
    EXPECT_EQ(Module->FindAlbumId(QStringLiteral("ALBUM"), 1, true), 5);
    EXPECT_EQ(Module->FindOrAddLabel(QStringLiteral("pop")), 3);
    EXPECT_TRUE(Server->ParamsOf(QStringLiteral("updateArtist")).isEmpty());
    // Without permission to create, an unknown name gives -1.
    EXPECT_EQ(Module->FindArtistId(QStringLiteral("Nowy"), false), -1);
    const int NewArtist = Module->FindArtistId(QStringLiteral("Nowy"), true);
    EXPECT_EQ(NewArtist, 1000);
    EXPECT_EQ(Server->ParamsOf(QStringLiteral("updateArtist")).value(0).toObject(), Obj(R"({"name":"Nowy"})"));
    // Artist 1 already has an album of this title under id 5, but the new artist gets its own with
    // the next free id.
    EXPECT_EQ(Module->FindAlbumId(QStringLiteral("Album"), NewArtist, true), 1001); // albums are per artist
    EXPECT_EQ(Server->ParamsOf(QStringLiteral("updateAlbum")).value(0).toObject(),
              Obj(R"({"title":"Album","id":-1,"artistId":1000})"));
}

TEST_F(SongsModuleTest, LabelEditsRenameCreateDeleteAndRefreshSongs)
{
    Library.Kinds[QStringLiteral("getNextLabels")] = Arr(R"([{"id":1,"value":"A"},{"id":2,"value":"B"}])");
    Library.Kinds[QStringLiteral("getNextSongs")] = Arr(R"([{"id":1,"label1":1,"label2":2}])");
    StartAndLoad();
    // The first list holds ids with new names, where -1 creates a label; the second holds the ids
    // to delete.
    Module->ApplyLabelEdits({{1, QStringLiteral("A2")}, {-1, QStringLiteral("Nowa")}}, {2});
    EXPECT_EQ(Module->LabelName(1), QStringLiteral("A2"));
    EXPECT_EQ(Module->LabelName(1000), QStringLiteral("Nowa"));
    EXPECT_EQ(Module->LabelName(2), QString());
    const TDBSong *Song = Module->FindSong(1);
    // Loaded songs carry the label's text themselves, so a rename has to reach them too, and a
    // deleted label leaves -1 behind.
    EXPECT_EQ(Song->LabValue1, QStringLiteral("A2"));
    EXPECT_EQ(Song->Label2_Id, -1);
    Module->WaitForQueue();
    EXPECT_EQ(Server->ParamsOf(QStringLiteral("deleteLabel")).value(0).toObject(), Obj(R"({"id":2})"));
    // The rename is the last updateLabel request although it stands first in the list.
    EXPECT_EQ(Server->ParamsOf(QStringLiteral("updateLabel")).last().toObject(), Obj(R"({"id":1,"value":"A2"})"));
}

TEST_F(SongsModuleTest, PlayHistoryRequests)
{
    // The form of the reply depends on the parameters: "newest" brings a flag with a date, "any" a
    // flag alone, and otherwise a plain array of dates.
    Library.Override = [&](const QString &Req, const QJsonValue &Params) {
        if (Req != QStringLiteral("getSongPlayTimes") && Req != QStringLiteral("getArtistPlayTimes"))
            return QByteArray();
        const QJsonObject P = Params.toObject();
        if (P.contains(QStringLiteral("newest")))
            return TFakeDBServer::Ok(
                QJsonObject{{QStringLiteral("exists"), true}, {QStringLiteral("playDate"), 44000.5}});
        // Only artists have plays here, so the two HasPlays checks prove that the flag selects the
        // right request.
        if (P.contains(QStringLiteral("any")))
            return TFakeDBServer::Ok(
                QJsonObject{{QStringLiteral("exists"), Req == QStringLiteral("getArtistPlayTimes")}});
        return TFakeDBServer::Ok(QJsonArray{44000.5, 44001.25});
    };
    StartAndLoad();
    QStringList Dates;
    ASSERT_TRUE(Module->PlayDates(3, false, 44000, 44002, false, Dates));
    // The whole part of a date is the day and the fraction the time: .5 is noon and .25 is six in
    // the morning.
    EXPECT_EQ(Dates, (QStringList{QStringLiteral("18.06.2020 12:00:00"), QStringLiteral("19.06.2020 06:00:00")}));
    EXPECT_EQ(Server->ParamsOf(QStringLiteral("getSongPlayTimes")).value(0).toObject(),
              Obj(R"({"id":3,"from":44000,"to":44002})"));
    // With the total asked for, the zero limits are not sent, and the result is the length of the
    // returned array.
    EXPECT_EQ(Module->CountPlays(3, true, 0, 0, true), 2);
    EXPECT_EQ(Server->ParamsOf(QStringLiteral("getArtistPlayTimes")).value(0).toObject(),
              Obj(R"({"id":3,"total":true})"));
    TDateTime Last = 0;
    EXPECT_TRUE(Module->LastPlayDate(3, false, Last));
    EXPECT_EQ(Last, 44000.5);
    EXPECT_FALSE(Module->HasPlays(3, false));
    EXPECT_TRUE(Module->HasPlays(3, true));
}

TEST_F(SongsModuleTest, LoadSongDataAndLookups)
{
    Library.Kinds[QStringLiteral("getNextArtists")] = Arr(R"([{"id":1,"name":"A"}])");
    Library.Kinds[QStringLiteral("getNextSongs")] = Arr(
        R"([{"id":3,"artistId":1,"title":"T","playTime":180000,"nBegin":1000,"nEnd":121000,"tempoId":4},{"id":4,"artistId":1,"title":"T"}])");
    StartAndLoad();
    TSongData Data;
    ASSERT_TRUE(Module->LoadSongData(Data, 3));
    EXPECT_EQ(Data.ArtName, QStringLiteral("A"));
    // The play time is the stretch between the two marks, 121000 - 1000 = 120000, and not the
    // stored 180000.
    EXPECT_EQ(Data.PlayTime, 120000);
    TSongData Missing;
    EXPECT_FALSE(Module->LoadSongData(Missing, 99));
    EXPECT_EQ(Missing.PlayTime, 0);
    int Id = -1;
    // Songs 3 and 4 share artist and title, and the lower id is expected.
    ASSERT_TRUE(Module->FindSongId(1, QStringLiteral("T"), Id));
    EXPECT_EQ(Id, 3);
    // Song titles are matched with their case here, unlike the lookup of artists, albums and
    // labels.
    EXPECT_FALSE(Module->FindSongId(1, QStringLiteral("t"), Id));
    EXPECT_EQ(Module->SongArtistId(4), 1);
    EXPECT_EQ(Module->SongArtistId(99), -1);
    // Left without values on purpose of the call, which fills them in; a characteristic the record
    // lacks, such as Type, comes back as -1.
    int Type, Year, Atm, Vocal, Lang, TOut, TIn, Tempo;
    ASSERT_TRUE(Module->SongCharacteristics(3, Type, Year, Atm, Vocal, Lang, TOut, TIn, Tempo));
    EXPECT_EQ(Tempo, 4);
    EXPECT_EQ(Type, -1);
}
} // namespace
