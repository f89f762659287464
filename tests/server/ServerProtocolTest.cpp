/*
 * Drives a running database server over its line-based TCP protocol and checks what it answers,
 * what it refuses and what a refusal leaves unchanged. A request is one line holding a JSON object
 * with req and params, served only after the client has greeted with the secret. Tests talk
 * through FClient, the fixture's session, which is already greeted. The server holds one session
 * at a time, so a test that needs another client to get in resets FClient first. Replies come in
 * request order, which lets a follow-up getStatus reveal a surplus reply.
 */
#include "ServerFixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonDocument>

namespace {

// If the reply's data is not an object, toObject gives an empty one, so a check for loaded reads
// false and fails instead of crashing.
QJsonObject Status(TLineClient &Client)
{
    return Client.Data(QStringLiteral("getStatus"), QJsonObject()).toObject();
}

} // namespace

using ServerProtocolTest = TServerTest;

// Only the program that started the server knows its secret: any other local process, whatever
// it sends first, is answered with an error and cut off, and can neither close the server nor
// touch the library or the history.
TEST_F(ServerProtocolTest, AnythingButTheGreetingWithTheSecretIsRefused)
{
    SKIP_IN_GROUP_MODE();
    // One recorded play gives the last check something to lose if a refused clearHistory were
    // carried out after all.
    FClient->Data(QStringLiteral("addSongsPlayTime"),
                  QJsonArray{QJsonObject{{QStringLiteral("id"), 1}, {QStringLiteral("date"), 45000.5}}});
    FClient.reset(); // the fixture's session would make the server refuse the next one
    const QByteArray Secret = TServerProcess::Secret();
    // The greeting must match exactly. Near misses cover another version, no secret, a wrong one,
    // one character too many or too few, a doubled space and the secret without its prefix. The
    // last two lines are well-formed requests that skip the greeting.
    const QByteArray Cases[] = {
        "RotaplannerDBv2",
        "RotaplannerDBv1",
        "RotaplannerDBv1 wrong",
        "RotaplannerDBv1 " + Secret + "x",
        "RotaplannerDBv1 " + Secret.chopped(1),
        "RotaplannerDBv1  " + Secret,
        Secret,
        R"({"req": "Close","params": ""})",
        R"({"req": "clearHistory","params": {}})",
    };
    for (const QByteArray &Line : Cases) {
        // Each case needs a connection of its own, because the server hangs up after the first
        // refused line.
        TLineClient Client;
        ASSERT_TRUE(Client.Connect(FPort));
        const QJsonObject Reply = QJsonDocument::fromJson(Client.Exchange(Line)).object();
        EXPECT_TRUE(IsError(Reply)) << Line.constData();
        EXPECT_TRUE(Client.WaitForDisconnected()) << Line.constData();
    }

    // The server is still there, with its history, for a client that greets properly.
    EXPECT_TRUE(FServer->Running());
    TLineClient Next;
    ASSERT_TRUE(Next.Connect(FPort));
    ASSERT_TRUE(Next.Greet());
    // The single play from the start must still be there; an executed clearHistory would make the
    // size 0.
    EXPECT_EQ(Next.Data(QStringLiteral("getSongPlayTimes"),
                        QJsonObject{{QStringLiteral("id"), 1}, {QStringLiteral("total"), true}})
                  .toArray()
                  .size(),
              1);
}

TEST_F(ServerProtocolTest, ASilentConnectionNeitherLocksOutTheProgramNorStays)
{
    SKIP_IN_GROUP_MODE();
    FClient.reset();
    TLineClient Silent;
    ASSERT_TRUE(Silent.Connect(FPort));
    // Without a line end the server has no complete line to judge, so it can neither accept nor
    // refuse this peer yet.
    Silent.SendRaw("RotaplannerDBv"); // half a greeting, then nothing

    // The program's own client gets in at once while the silent one waits.
    TLineClient Program;
    ASSERT_TRUE(Program.Connect(FPort));
    ASSERT_TRUE(Program.Greet());
    EXPECT_TRUE(Status(Program).value(QStringLiteral("loaded")).toBool());

    // The silent one is dropped after a few seconds; the program's session goes on.
    QElapsedTimer Waited;
    Waited.start();
    EXPECT_TRUE(Silent.WaitForDisconnected());
    // The bound is generous, so that a slow machine does not fail the test while a connection kept
    // open for much longer does.
    EXPECT_LT(Waited.elapsed(), 10000);
    EXPECT_TRUE(Status(Program).value(QStringLiteral("loaded")).toBool());
}

TEST_F(ServerProtocolTest, EveryBadRequestGetsOneErrorReplyAndTheSessionGoesOn)
{
    // The cases go from lines that are no request at all, through a req that is missing, not a
    // string or unknown, to params of the wrong shape. Ids are tried as a string, a fraction, a
    // negative and 1e12, which is beyond 32 bits. The last line lacks its final brace.
    const QByteArray Cases[] = {
        "not json at all",
        "[1,2,3]",
        "{\"params\": {}}",
        "{\"req\": 5,\"params\": {}}",
        "{\"req\": \"noSuchRequest\",\"params\": {}}",
        "{\"req\": \"deleteSong\",\"params\": \"\"}",
        "{\"req\": \"deleteSong\",\"params\": {}}",
        "{\"req\": \"deleteSong\",\"params\": {\"id\": \"7\"}}",
        "{\"req\": \"deleteSong\",\"params\": {\"id\": 1.5}}",
        "{\"req\": \"deleteSong\",\"params\": {\"id\": 1e12}}",
        "{\"req\": \"getNextSongs\",\"params\": {}}",
        "{\"req\": \"getNextSongs\",\"params\": {\"prevId\": null}}",
        "{\"req\": \"updateSong\",\"params\": [1]}",
        "{\"req\": \"updateSong\",\"params\": {\"id\": -5, \"title\": \"x\"}}",
        "{\"req\": \"updateSong\",\"params\": {\"title\": \"x\", \"artistId\": \"3\"}}",
        "{\"req\": \"updateSongs\",\"params\": {\"title\": \"x\"}}",
        "{\"req\": \"updateArtist\",\"params\": {\"name\": 12}}",
        "{\"req\": \"getSongPlayTimes\",\"params\": {\"id\": 1}}",
        "{\"req\": \"getSongPlayTimes\",\"params\": {\"id\": 1, \"from\": 1}}",
        "{\"req\": \"getArtistPlayTimes\",\"params\": {\"id\": 1, \"total\": \"yes\"}}",
        "{\"req\": \"addSongsPlayTime\",\"params\": [{\"id\": 1}]}",
        "{\"req\": \"getSongsPlayStats\",\"params\": {\"ids\": [1, \"2\"], \"total\": true}}",
        "{\"req\": \"load\",\"params\": {\"folder\": \"x\"}}",
        "{\"req\": \"getNextSongs\",\"params\": {\"prevId\": -1}",
    };
    for (const QByteArray &Line : Cases) {
        const QByteArray Reply = FClient->Exchange(Line);
        const QJsonObject Object = QJsonDocument::fromJson(Reply).object();
        EXPECT_TRUE(IsError(Object)) << Line.toStdString() << " -> " << Reply.toStdString();
        // On an error, data carries the message as a string. toString gives an empty string for
        // other types, so this also fails if data is an object.
        EXPECT_FALSE(Object.value(QStringLiteral("data")).toString().isEmpty()) << Line.toStdString();
        // The next request gets its own reply, not a leftover one.
        EXPECT_TRUE(Status(*FClient).value(QStringLiteral("loaded")).toBool()) << Line.toStdString();
    }
}

TEST_F(ServerProtocolTest, RejectedBatchesChangeNothing)
{
    // The first song is valid and the second has a string as its id. A server that stored entries
    // while still checking them would leave "a" behind, so the order matters here.
    const QJsonArray Songs{
        QJsonObject{{QStringLiteral("title"), QStringLiteral("a")}},
        QJsonObject{{QStringLiteral("title"), QStringLiteral("b")}, {QStringLiteral("id"), QStringLiteral("x")}}};
    EXPECT_TRUE(IsError(FClient->Request(QStringLiteral("updateSongs"), Songs)));
    EXPECT_TRUE(AllRecords(QStringLiteral("getNextSongs")).isEmpty());

    // The same pattern for plays: a complete entry first, then one without a date.
    const QJsonArray Plays{QJsonObject{{QStringLiteral("id"), 1}, {QStringLiteral("date"), 100.0}},
                           QJsonObject{{QStringLiteral("id"), 1}}};
    EXPECT_TRUE(IsError(FClient->Request(QStringLiteral("addSongsPlayTime"), Plays)));
    // With "any" the reply only says whether song 1 has plays, in exists; it must be false because
    // the valid first entry was dropped too.
    const QJsonObject Any{{QStringLiteral("id"), 1}, {QStringLiteral("any"), true}};
    EXPECT_FALSE(
        FClient->Data(QStringLiteral("getSongPlayTimes"), Any).toObject().value(QStringLiteral("exists")).toBool());
}

TEST_F(ServerProtocolTest, OverLongLineIsAnsweredOnceAndTheSessionGoesOn)
{
    // Just past the limit, sent in pieces as a real peer would.
    const QByteArray Chunk(1024 * 1024, 'x');
    // 65 pieces of 1 MiB make 68,157,440 bytes without a line end, so the server must cope with
    // the excess before it knows where the line stops.
    for (int I = 0; I < 65; ++I)
        FClient->SendRaw(Chunk);
    FClient->SendRaw("\r\n");
    const QJsonObject Reply = QJsonDocument::fromJson(FClient->ReadLine()).object();
    EXPECT_TRUE(IsError(Reply));
    // If the tail of the long line were taken for another request, its error would be read here
    // instead of the status and loaded would be false.
    EXPECT_TRUE(Status(*FClient).value(QStringLiteral("loaded")).toBool());
}

TEST_F(ServerProtocolTest, BlankLinesAndPipelinedRequestsStayInStep)
{
    // Two blank lines and two requests go out in one write, the first request ended by CRLF and
    // the second by a bare LF. Blank lines must get no reply, or the first ReadLine below would
    // not see the id of label A.
    FClient->SendRaw("\r\n\r\n{\"req\": \"updateLabel\",\"params\": {\"value\":\"A\"}}\r\n"
                     "{\"req\": \"updateLabel\",\"params\": {\"value\":\"B\"}}\n");
    EXPECT_EQ(QJsonDocument::fromJson(FClient->ReadLine())
                  .object()
                  .value(QStringLiteral("data"))
                  .toObject()
                  .value(QStringLiteral("id"))
                  .toInt(),
              1);
    // Label B gets id 2 after A got 1, which shows that the requests were handled and answered in
    // the order sent.
    EXPECT_EQ(QJsonDocument::fromJson(FClient->ReadLine())
                  .object()
                  .value(QStringLiteral("data"))
                  .toObject()
                  .value(QStringLiteral("id"))
                  .toInt(),
              2);
}

TEST_F(ServerProtocolTest, RepliesAreAsciiWithNonAsciiEscaped)
{
    // The last character lies above U+FFFF, so its JSON escape takes a surrogate pair, unlike the
    // Polish letters.
    const QString Title = QStringLiteral("Zażółć gęślą jaźń \U0001F3B5");
    FClient->Data(QStringLiteral("updateSong"), QJsonObject{{QStringLiteral("title"), Title}});
    const QByteArray Reply = FClient->Exchange("{\"req\": \"getNextSongs\",\"params\": {\"prevId\":-1}}");
    // The cast matters where char is signed: a byte such as 0xC5 would be negative there and pass
    // the comparison.
    for (const char C : Reply)
        ASSERT_LT(static_cast<unsigned char>(C), 0x80) << Reply.toStdString();
    // The letter ż is U+017C, and the escape is expected in lower-case hex.
    EXPECT_TRUE(Reply.contains("\\u017c")) << Reply.toStdString();
    const QJsonArray Content = QJsonDocument::fromJson(Reply)
                                   .object()
                                   .value(QStringLiteral("data"))
                                   .toObject()
                                   .value(QStringLiteral("content"))
                                   .toArray();
    ASSERT_EQ(Content.size(), 1);
    // Parsing the escapes must give back the very title that was stored, surrogate pair included.
    EXPECT_EQ(Content[0].toObject().value(QStringLiteral("title")).toString(), Title);
}

TEST_F(ServerProtocolTest, LoadAcceptsOnlyTheServersOwnFolder)
{
    SKIP_IN_GROUP_MODE();
    const QString Own = DbFolder();
    QString Backslashed = Own;
    // The literal is two backslashes, so each slash in the path becomes a pair.
    Backslashed.replace(u'/', QStringLiteral("\\\\")); // as the command line passes it: doubled
    struct TCase
    {
        QString Folder;
        bool Accepted;
    };
    const TCase Cases[] = {
        {Own, true},
        {Own + u'/', true},
        {Backslashed, true},
        {QString(Own).replace(u'/', QStringLiteral("//")), true},
        {HomeFile(QStringLiteral("Other")), false},
        {Home(), false},
        {Own + QStringLiteral("/sub"), false},
        {QString(), false},
    };
    for (const TCase &C : Cases) {
        // QJsonDocument holds only arrays and objects, so the folder is wrapped in an array and
        // the brackets are cut off again: ["/a/DB"] becomes "/a/DB", with quotes and backslashes
        // properly escaped.
        const QJsonObject Reply =
            FClient->Request(QStringLiteral("load"),
                             QJsonDocument(QJsonArray{C.Folder}).toJson(QJsonDocument::Compact).mid(1).chopped(1));
        EXPECT_EQ(!IsError(Reply), C.Accepted) << C.Folder.toStdString();
        // The accepted folders come first, so the first refused one also shows that a failed load
        // leaves the server not loaded, with lastError set, even after earlier successes.
        const QJsonObject S = Status(*FClient);
        EXPECT_EQ(S.value(QStringLiteral("loaded")).toBool(), C.Accepted) << C.Folder.toStdString();
        EXPECT_FALSE(S.value(QStringLiteral("loading")).toBool());
        EXPECT_EQ(S.value(QStringLiteral("lastError")).toString().isEmpty(), C.Accepted);
    }
    // A refused folder is never created or written to.
    EXPECT_FALSE(QFileInfo::exists(HomeFile(QStringLiteral("Other"))));
    EXPECT_FALSE(QFileInfo::exists(Own + QStringLiteral("/sub")));
    EXPECT_EQ(QDir(Home()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("DB")});
}

TEST_F(ServerProtocolTest, SecondSessionIsRefusedWhileOneIsOpen)
{
    SKIP_IN_GROUP_MODE();
    TLineClient Second;
    ASSERT_TRUE(Second.Connect(FPort));
    // The secret is right, so only the session held by FClient can be the reason for the refusal.
    EXPECT_TRUE(
        IsError(QJsonDocument::fromJson(Second.Exchange("RotaplannerDBv1 " + TServerProcess::Secret())).object()));
    EXPECT_TRUE(Second.WaitForDisconnected());

    // The first session is untouched, and once it ends another client may connect.
    EXPECT_TRUE(Status(*FClient).value(QStringLiteral("loaded")).toBool());
    FClient.reset();
    TLineClient Third;
    ASSERT_TRUE(Third.Connect(FPort));
    EXPECT_TRUE(Third.Greet());
}

TEST_F(ServerProtocolTest, CloseIsAnsweredAndEndsTheServer)
{
    SKIP_IN_GROUP_MODE();
    // The reply has to arrive before the connection drops, and the process ends after that; the
    // checks follow this order.
    EXPECT_FALSE(IsError(FClient->Request(QStringLiteral("Close"), QByteArrayLiteral("\"\""))));
    EXPECT_TRUE(FClient->WaitForDisconnected());
    ASSERT_TRUE(FServer->WaitForEnd());
    EXPECT_EQ(FServer->ExitStatus(), QProcess::NormalExit);
    EXPECT_EQ(FServer->ExitCode(), 0);
}
