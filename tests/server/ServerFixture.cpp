#include "ServerFixture.h"

#include <QJsonDocument>

namespace {
constexpr int Deadline = 30000;
}

TServerProcess::~TServerProcess()
{
    Kill();
}

bool TServerProcess::Start(const QStringList &Arguments, const std::optional<QByteArray> &SecretLine)
{
    FProcess.start(BuiltExecutableDir() + QStringLiteral("/RotaplannerDB"), Arguments);
    if (!FProcess.waitForStarted(Deadline))
        return false;
    if (SecretLine)
        FProcess.write(*SecretLine);
    else
        FProcess.closeWriteChannel();
    while (!FProcess.canReadLine()) {
        if (!FProcess.waitForReadyRead(Deadline))
            return false;
    }
    static const QByteArray Ready = "RotaplannerDB ready on 127.0.0.1:";
    const QByteArray Line = FProcess.readLine().trimmed();
    FPort = Line.startsWith(Ready) ? quint16(Line.mid(Ready.size()).toUInt()) : 0;
    return FPort != 0;
}

bool TServerProcess::WaitForEnd()
{
    return FProcess.state() == QProcess::NotRunning || FProcess.waitForFinished(Deadline);
}

void TServerProcess::Kill()
{
    if (FProcess.state() != QProcess::NotRunning) {
        FProcess.kill();
        FProcess.waitForFinished(Deadline);
    }
}

bool TLineClient::Connect(quint16 Port)
{
    FSocket.connectToHost(QHostAddress::LocalHost, Port);
    return FSocket.waitForConnected(Deadline);
}

void TLineClient::SendRaw(const QByteArray &Bytes)
{
    FSocket.write(Bytes);
    while (FSocket.bytesToWrite() > 0)
        if (!FSocket.waitForBytesWritten(Deadline))
            break;
}

QByteArray TLineClient::ReadLine()
{
    for (;;) {
        while (FSocket.canReadLine()) {
            const QByteArray Line = FSocket.readLine().trimmed();
            if (!Line.isEmpty())
                return Line;
        }
        if (FSocket.state() != QAbstractSocket::ConnectedState || !FSocket.waitForReadyRead(Deadline))
            return {};
    }
}

QByteArray TLineClient::Exchange(const QByteArray &Line)
{
    SendRaw(Line + "\r\n");
    return ReadLine();
}

bool TLineClient::WaitForDisconnected()
{
    return FSocket.state() == QAbstractSocket::UnconnectedState || FSocket.waitForDisconnected(Deadline);
}

QJsonObject TLineClient::Request(const QString &Name, const QByteArray &ParamsJson)
{
    const QByteArray Reply = Exchange("{\"req\": \"" + Name.toUtf8() + "\",\"params\": " + ParamsJson + "}");
    return QJsonDocument::fromJson(Reply).object();
}

QJsonObject TLineClient::Request(const QString &Name, const QJsonObject &Params)
{
    return Request(Name, QJsonDocument(Params).toJson(QJsonDocument::Compact));
}

QJsonObject TLineClient::Request(const QString &Name, const QJsonArray &Params)
{
    return Request(Name, QJsonDocument(Params).toJson(QJsonDocument::Compact));
}

QJsonValue TLineClient::Data(const QString &Name, const QJsonObject &Params)
{
    const QJsonObject Reply = Request(Name, Params);
    EXPECT_TRUE(Reply.contains(QStringLiteral("code")) && !IsError(Reply))
        << Name.toStdString() << ": " << QJsonDocument(Reply).toJson().toStdString();
    return Reply.value(QStringLiteral("data"));
}

QJsonValue TLineClient::Data(const QString &Name, const QJsonArray &Params)
{
    const QJsonObject Reply = Request(Name, Params);
    EXPECT_TRUE(Reply.contains(QStringLiteral("code")) && !IsError(Reply))
        << Name.toStdString() << ": " << QJsonDocument(Reply).toJson().toStdString();
    return Reply.value(QStringLiteral("data"));
}

bool IsError(const QJsonObject &Reply)
{
    return Reply.value(QStringLiteral("code")).toString() == QStringLiteral("error");
}

void TServerTest::SetUp()
{
    TTestEnv::SetUp();
    StartServer();
}

void TServerTest::TearDown()
{
    FClient.reset();
    FServer.reset();
    TTestEnv::TearDown();
}

void TServerTest::StartServer()
{
    FClient.reset();
    FServer.reset();
    FPort = FreeTcpPort();
    FServer = std::make_unique<TServerProcess>();
    ASSERT_TRUE(FServer->Start(ServerArguments(FPort))) << FServer->StdErr().toStdString();
    ASSERT_EQ(FServer->Port(), FPort);
    FClient = std::make_unique<TLineClient>();
    ASSERT_TRUE(FClient->Connect(FPort));
    ASSERT_TRUE(FClient->Greet());
}

QJsonArray TServerTest::AllRecords(const QString &Request, int *Pages)
{
    QJsonArray All;
    int PrevId = -1;
    int Count = 0;
    for (;;) {
        const QJsonObject Data = FClient->Data(Request, QJsonObject{{QStringLiteral("prevId"), PrevId}}).toObject();
        ++Count;
        const QJsonArray Content = Data.value(QStringLiteral("content")).toArray();
        for (const QJsonValue &Record : Content) {
            const int Id = Record.toObject().value(QStringLiteral("id")).toInt(-1);
            EXPECT_GT(Id, PrevId) << "records must come in ascending id order after prevId";
            PrevId = Id;
            All.append(Record);
        }
        if (Data.value(QStringLiteral("eof")).toBool())
            break;
        EXPECT_FALSE(Content.isEmpty()) << "an empty page must carry eof";
        if (Content.isEmpty() || Count > 10000)
            break;
    }
    if (Pages)
        *Pages = Count;
    return All;
}
