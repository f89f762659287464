#include "FakeDBServer.h"
#include "TestEnv.h"

#include "db/uDBClient.h"
#include "db/uJSONObjWriter.h"

#include <QDir>
#include <QFile>
#include <QSettings>

namespace {
class DBClientTest : public TTestEnv
{
protected:
    // A client connected to Server (the handshake already done).
    std::unique_ptr<TDBClient> Connected(TFakeDBServer &Server)
    {
        auto Client = std::make_unique<TDBClient>();
        Client->SetPort(Server.Port());
        EXPECT_TRUE(Client->Connect());
        return Client;
    }
};

TEST_F(DBClientTest, RequestLinesAreFramedExactly)
{
    TFakeDBServer Server([](const QString &, const QJsonValue &) { return TFakeDBServer::Ok(QJsonValue()); });
    auto Client = Connected(Server);
    struct TCase
    {
        QString Name;
        QString Params;
        QByteArray Line;
    };
    const TCase Cases[] = {
        {QStringLiteral("getStatus"), QString(), R"({"req": "getStatus","params": ""})"},
        {QStringLiteral("getNextSongs"), QStringLiteral("{\"prevId\":-1}"),
         R"({"req": "getNextSongs","params": {"prevId":-1}})"},
        {QStringLiteral("load"), QStringLiteral("C:/P/DB"), R"({"req": "load","params": "C:/P/DB"})"},
        // Plain text cannot break out of its JSON string.
        {QStringLiteral("load"), QStringLiteral("a\"b\\c"), R"({"req": "load","params": "a\"b\\c"})"},
    };
    for (const TCase &C : Cases) {
        ASSERT_TRUE(Client->Request(C.Name, C.Params).has_value()) << C.Line.constData();
        EXPECT_EQ(Server.Lines().last(), C.Line);
    }
}

TEST_F(DBClientTest, RequestObjEscapesNonAsciiText)
{
    TFakeDBServer Server([](const QString &, const QJsonValue &) { return TFakeDBServer::Ok(QJsonValue()); });
    auto Client = Connected(Server);
    Client->RequestObj(QStringLiteral("updateArtist"),
                       QJsonObject{{QStringLiteral("name"), QStringLiteral("Zażółć 🎵")}});
    EXPECT_EQ(Server.Lines().last(),
              QByteArray(R"({"req": "updateArtist","params": {"name":"Za\u017c\u00f3\u0142\u0107 \ud83c\udfb5"}})"));
}

TEST_F(DBClientTest, RepliesAreParsedOrRejected)
{
    struct TCase
    {
        QByteArray Reply;
        bool HasObject;
    };
    const TCase Cases[] = {
        {"{\"code\":\"ok\",\"data\":5}", true},
        {"\r\n\r\n  {\"code\":\"ok\",\"data\":5}  ", true}, // empty lines skipped, blanks trimmed
        {"{\"code\":\"error\",\"data\":\"x\"}", true},      // errors reach the caller
        {"not json", false},
        {"[1,2]", false},
    };
    for (const TCase &C : Cases) {
        TFakeDBServer Server([&](const QString &, const QJsonValue &) { return C.Reply; });
        auto Client = Connected(Server);
        EXPECT_EQ(Client->Request(QStringLiteral("x"), QString()).has_value(), C.HasObject) << C.Reply.constData();
    }
}

TEST_F(DBClientTest, ExtraReplyLinesDoNotShiftLaterReplies)
{
    int N = 0;
    TFakeDBServer Server([&](const QString &, const QJsonValue &) {
        ++N;
        return TFakeDBServer::Ok(N) + "\r\n" + TFakeDBServer::Ok(-N);
    });
    auto Client = Connected(Server);
    for (int I = 1; I <= 3; ++I) {
        const auto Reply = Client->Request(QStringLiteral("x"), QString());
        ASSERT_TRUE(Reply);
        EXPECT_EQ(Reply->value(QStringLiteral("data")).toInt(), I);
    }
}

TEST_F(DBClientTest, UnansweredRequestYieldsNothingAndLaterRequestsStillWork)
{
    int N = 0;
    TFakeDBServer Server(
        [&](const QString &, const QJsonValue &) { return ++N == 1 ? QByteArray() : TFakeDBServer::Ok(N); });
    auto Client = Connected(Server);
    EXPECT_FALSE(Client->Request(QStringLiteral("x"), QString()));
    const auto Reply = Client->Request(QStringLiteral("x"), QString());
    ASSERT_TRUE(Reply);
    EXPECT_EQ(Reply->value(QStringLiteral("data")).toInt(), 2);
}

TEST_F(DBClientTest, WrongHandshakeClosesTheConnection)
{
    TFakeDBServer Server(nullptr, "OK_RotaplannerDBv2");
    TDBClient Client;
    Client.SetPort(Server.Port());
    EXPECT_FALSE(Client.Connect());
    EXPECT_FALSE(Client.IsConnected());
    EXPECT_EQ(Server.RequestNames(), QStringList{QStringLiteral("Close")});
    EXPECT_FALSE(Client.Request(QStringLiteral("getStatus"), QString()));
}

TEST_F(DBClientTest, NoServerMeansNoConnection)
{
    TDBClient Client;
    Client.SetPort(FreeTcpPort());
    EXPECT_FALSE(Client.Connect());
    EXPECT_FALSE(Client.Request(QStringLiteral("getStatus"), QString()));
}

TEST_F(DBClientTest, PortComesFromSettingsWithDefault)
{
    TDBClient Client;
    EXPECT_EQ(Client.ReadPort(), 14890);
    Client.WritePort(15001);
    EXPECT_EQ(Client.ReadPort(), 15001);
    // The key sits beside the program's own key, not below it.
    QSettings Beside(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Rotaplanner3DBServer"));
    EXPECT_EQ(Beside.value(QStringLiteral("Port")).toInt(), 15001);
}

TEST_F(DBClientTest, MissingServerExecutableFailsWithTheSystemText)
{
    TDBClient Client;
    Client.WritePort(FreeTcpPort());
    Client.SetServerExecutable(HomeFile(QStringLiteral("no-such-server")));
    QString Error;
    EXPECT_FALSE(Client.StartServer(Error));
    EXPECT_FALSE(Error.isEmpty());
    EXPECT_NE(Error, QStringLiteral("Nie można połączyć się z bazą danych."));
}

TEST_F(DBClientTest, ServerThatNeverListensFailsToConnect)
{
    TDBClient Client;
    Client.WritePort(FreeTcpPort());
    Client.SetServerExecutable(QStringLiteral("/bin/true"));
    QString Error;
    EXPECT_FALSE(Client.StartServer(Error));
    EXPECT_EQ(Error, QStringLiteral("Nie można połączyć się z bazą danych."));
}

// A stand-in for the server executable: it keeps the secret it was given on its standard input,
// announces the fake server's port as its own, and stays until its input ends.
QString WriteServerScript(const QString &Path, quint16 Port, const QString &SecretFile)
{
    WriteFileBytes(Path,
                   QStringLiteral("#!/bin/sh\nread secret\nprintf '%s' \"$secret\" > '%1'\n"
                                  "echo 'RotaplannerDB ready on 127.0.0.1:%2'\nexec cat > /dev/null\n")
                       .arg(SecretFile)
                       .arg(Port)
                       .toUtf8());
    QFile::setPermissions(Path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return Path;
}

// The started server is the program's own: it gets a fresh secret through its standard input
// (never its arguments), the handshake presents it, the port it announces is stored, and a
// server that serves another folder is refused with a message naming both.
TEST_F(DBClientTest, TheStartedServerMustBeTheProgramsOwn)
{
    struct TCase
    {
        const char *Name;
        QString ServedFolder;
        bool Accepted;
    };
    const TCase Cases[] = {
        {"its own folder", HomeFile(QStringLiteral("DB")), true},
        {"another program's folder", HomeFile(QStringLiteral("Inny/DB")), false},
    };
    QByteArray PreviousSecret;
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.Name);
        QDir().mkpath(C.ServedFolder);
        TFakeDBServer Server([&C](const QString &Req, const QJsonValue &) {
            return Req == QStringLiteral("getServerInfo")
                ? TFakeDBServer::Ok(QJsonObject{{QStringLiteral("folder"), C.ServedFolder}})
                : TFakeDBServer::Ok(QJsonValue());
        });
        const QString SecretFile = HomeFile(QStringLiteral("secret.txt"));
        QFile::remove(SecretFile);
        TDBClient Client;
        Client.WritePort(FreeTcpPort());
        Client.SetServerExecutable(WriteServerScript(HomeFile(QStringLiteral("server.sh")), Server.Port(), SecretFile));
        QString Error;
        EXPECT_EQ(Client.StartServer(Error), C.Accepted) << Error.toStdString();
        const QByteArray Secret = ReadFileBytes(SecretFile);
        EXPECT_GE(Secret.size(), 16);
        EXPECT_NE(Secret, PreviousSecret) << "every start has a fresh secret";
        PreviousSecret = Secret;
        ASSERT_FALSE(Server.Lines().isEmpty());
        EXPECT_EQ(Server.Lines().first(), "RotaplannerDBv1 " + Secret);
        if (C.Accepted) {
            EXPECT_EQ(Client.ReadPort(), Server.Port()) << "the port the server announced is stored";
            EXPECT_TRUE(Client.IsConnected());
        } else {
            EXPECT_TRUE(Error.contains(C.ServedFolder)) << Error.toStdString();
            EXPECT_FALSE(Client.IsConnected());
        }
    }
}

TEST(JsonText, StringLiteralsEscapeSpecialsAndNonAscii)
{
    EXPECT_EQ(JsonStringLiteral(QString()), QByteArray("\"\""));
    EXPECT_EQ(JsonStringLiteral(QStringLiteral("a\"\\\n")), QByteArray(R"("a\"\\\n")"));
    EXPECT_EQ(JsonStringLiteral(QStringLiteral("ł")), QByteArray(R"("\u0142")"));
}
} // namespace
