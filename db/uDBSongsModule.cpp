#include "db/uDBSongsModule.h"

#include "core/uArError.h"
#include "core/uMsgLog.h"
#include "db/uSongData.h"
#include "db/uJSONObjWriter.h"
#include "db/uSongPageReader.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QThread>

#include <chrono>
#include <future>

using namespace std::chrono_literals;

std::unique_ptr<TDBSongsModule> SongsModule;

namespace {

using TLoadKind = TDBSongsModule::TLoadKind;
const QString LogSource = QStringLiteral("DB");

QJsonObject DataObject(const std::optional<QJsonObject> &Reply)
{
    return Reply ? Reply->value(QStringLiteral("data")).toObject() : QJsonObject();
}

QString ValueText(const QJsonValue &V)
{
    if (V.isString())
        return V.toString();
    if (V.isObject())
        return QString::fromUtf8(QJsonDocument(V.toObject()).toJson(QJsonDocument::Compact));
    if (V.isArray())
        return QString::fromUtf8(QJsonDocument(V.toArray()).toJson(QJsonDocument::Compact));
    if (V.isBool())
        return V.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (V.isDouble())
        return QString::number(V.toDouble());
    return QString();
}

bool IsError(const QJsonObject &Reply)
{
    return Reply.value(QStringLiteral("code")).toString() == QStringLiteral("error");
}

// Sends one request on the module's worker; the reply is not looked at.
class TDBCustomTask : public TTaskData
{
public:
    TDBCustomTask(TDBClient &Client, QString Name, QJsonValue Params)
        : FClient(Client), FName(std::move(Name)), FParams(std::move(Params))
    {}
    QString GetName() const override { return QStringLiteral("DBCustomReqest"); }

protected:
    void DoExecute() override
    {
        if (FParams.isArray())
            FClient.RequestObj(FName, FParams.toArray());
        else
            FClient.RequestObj(FName, FParams.toObject());
    }

private:
    TDBClient &FClient;
    QString FName;
    QJsonValue FParams;
};

// Sends a long list as several requests of at most N elements.
class TDBMultiReqTask : public TTaskData
{
public:
    TDBMultiReqTask(TDBClient &Client, QString Name, QJsonArray List, int N)
        : FClient(Client), FName(std::move(Name)), FList(std::move(List)), FN(qMax(1, N))
    {}
    QString GetName() const override { return QStringLiteral("DBCustomMultiReqest"); }

protected:
    void DoExecute() override
    {
        QJsonArray Part;
        for (const QJsonValue &V : std::as_const(FList)) {
            Part.append(V);
            if (Part.size() == FN) {
                FClient.RequestObj(FName, Part);
                Part = QJsonArray();
            }
        }
        if (!Part.isEmpty())
            FClient.RequestObj(FName, Part);
    }

private:
    TDBClient &FClient;
    QString FName;
    QJsonArray FList;
    int FN;
};

// Asks the server to open its database, waits until it has, then pages through artists,
// albums, labels and songs, handing each page to the module.
class TDBLoadTask : public TTaskData
{
public:
    TDBLoadTask(TDBClient &Client, TDBSongsModule::TPageCallback Callback, TDBSongsModule::TRecordsCallback Records)
        : FClient(Client), FCallback(std::move(Callback)), FRecords(std::move(Records))
    {}
    QString GetName() const override { return QStringLiteral("DB Load"); }
    void Cancel() override
    {
        FCancelled = true;
        std::lock_guard Guard(FCallbackLock);
        FCallback = nullptr;
        FRecords = nullptr;
    }

protected:
    void DoExecute() override
    {
        if (!WaitUntilLoaded())
            return;
        static const std::pair<TLoadKind, QString> Pages[] = {{TLoadKind::Artists, QStringLiteral("getNextArtists")},
                                                              {TLoadKind::Albums, QStringLiteral("getNextAlbums")},
                                                              {TLoadKind::Labels, QStringLiteral("getNextLabels")},
                                                              {TLoadKind::Songs, QStringLiteral("getNextSongs")}};
        for (const auto &[Kind, Request] : Pages) {
            if (FCancelled)
                return;
            LoadKind(Kind, Request);
        }
    }

private:
    bool WaitUntilLoaded()
    {
        // The server takes "/" in the folder: a path travels inside a JSON string.
        QString Folder = TDBClient::DatabaseFolder();
        Folder.replace(u'\\', u'/');
        FClient.Request(QStringLiteral("load"), Folder);
        // A server that opens its database before it listens is loaded at once: ask before
        // waiting.
        for (bool First = true; !FCancelled; First = false) {
            if (!First)
                std::this_thread::sleep_for(100ms);
            const auto Reply = FClient.Request(QStringLiteral("getStatus"), QString());
            if (!Reply)
                return false;
            const QJsonObject Data = DataObject(Reply);
            if (Data.value(QStringLiteral("loaded")).toBool())
                return true;
            if (!Data.value(QStringLiteral("loading")).toBool()) {
                QString Error = Data.value(QStringLiteral("lastError")).toString();
                Report(TLoadKind::Status, Error.isEmpty() ? QStringLiteral("DB load error") : Error);
                return false;
            }
        }
        return false;
    }

    // While one page is read and handed to the module on a helper thread, the next one is
    // fetched here, so the server, the transfer and the building of records overlap. Pages are
    // still handed over one at a time and in order, and a kind is complete before the next one
    // starts (songs take their artist and album names from what is already loaded).
    void LoadKind(TLoadKind Kind, const QString &Request)
    {
        // Before the future: a page still being read when this returns must find its pool.
        TSongTextPool Pool;
        std::future<bool> Handing;
        const auto Previous = [&Handing] { return !Handing.valid() || Handing.get(); };
        int PrevId = -1;
        while (true) {
            QByteArray Line = FClient.RequestLine(Request, "{\"prevId\":" + QByteArray::number(PrevId) + '}');
            // A page in the server's own form is read on the helper thread; anything else in the
            // reply (an error) goes the general way here.
            const std::optional<TPageFrame> Frame = Kind == TLoadKind::Labels ? std::nullopt : PeekPageFrame(Line);
            std::optional<QJsonObject> Reply;
            if (!Frame)
                Reply = TDBClient::ParseReply(Line);
            if (!Previous() || (!Frame && !Reply) || FCancelled)
                return;
            if (Frame) {
                Handing = std::async(std::launch::async, [this, Kind, &Pool, Line = std::move(Line)] {
                    return ReadAndHand(Kind, Line, Pool);
                });
                if (!NextPage(Frame->Eof, Frame->LastId, PrevId, Kind, Previous))
                    return;
                continue;
            }
            if (IsError(*Reply)) {
                Report(Kind, ValueText(Reply->value(QStringLiteral("data"))));
                return;
            }
            const auto Content = PageContent(Kind, *Reply);
            if (!Content)
                return;
            const int LastId =
                Content->isEmpty() ? -1 : Content->last().toObject().value(QStringLiteral("id")).toInt(-1);
            Handing = std::async(std::launch::async, [this, Kind, Content] { return HandPage(Kind, *Content); });
            if (!NextPage(Reply->value(QStringLiteral("data")).toObject().value(QStringLiteral("eof")).toBool(), LastId,
                          PrevId, Kind, Previous))
                return;
        }
    }

    // The records of a page read the general way; nothing (reported) for a page with an error.
    std::optional<QJsonArray> PageContent(TLoadKind Kind, const QJsonObject &Reply)
    {
        const QJsonValue DataValue = Reply.value(QStringLiteral("data"));
        if (!DataValue.isObject()) {
            Report(Kind, QStringLiteral("Invalid response"));
            return std::nullopt;
        }
        const QJsonObject Data = DataValue.toObject();
        const QString Error = Data.value(QStringLiteral("error")).toString();
        if (!Error.isEmpty()) {
            Report(Kind, Error);
            return std::nullopt;
        }
        return Data.value(QStringLiteral("content")).toArray();
    }

    // A page in the server's form whose records the plain reading leaves to the JSON parser
    // (rare texts, unknown member kinds) is read the general way.
    bool ReadAndHand(TLoadKind Kind, const QByteArray &Line, TSongTextPool &Pool)
    {
        TPlainPage Plain;
        if (ReadPlain(Kind, Line, Pool, Plain))
            return HandRecords(std::move(Plain.Records));
        const std::optional<QJsonObject> Reply = TDBClient::ParseReply(Line);
        if (!Reply) {
            Report(Kind, QStringLiteral("Invalid response"));
            return false;
        }
        const auto Content = PageContent(Kind, *Reply);
        return Content && HandPage(Kind, *Content);
    }

    struct TPlainPage
    {
        TDBSongsModule::TLoadedRecords Records;
        int LastId = -1;
        bool Eof = true;
    };

    // Labels are a handful: they always go the general way.
    static bool ReadPlain(TLoadKind Kind, QByteArrayView Line, TSongTextPool &Pool, TPlainPage &Page)
    {
        const auto Take = [&Page](auto &&Read, auto &Records) {
            if (!Read)
                return false;
            Records = std::move(Read->Records);
            Page.LastId = Read->LastId;
            Page.Eof = Read->Eof;
            return true;
        };
        switch (Kind) {
        case TLoadKind::Songs: {
            auto Read = ReadSongPage(Line, &Pool);
            if (!Read)
                return false;
            Page.Records.Songs = std::move(Read->Songs);
            Page.LastId = Read->LastId;
            Page.Eof = Read->Eof;
            return true;
        }
        case TLoadKind::Artists: return Take(ReadArtistPage(Line), Page.Records.Artists);
        case TLoadKind::Albums: return Take(ReadAlbumPage(Line), Page.Records.Albums);
        default: return false;
        }
    }

    // Whether another page follows the one being handed over (PrevId then moves on).
    template <class TPrevious>
    bool NextPage(bool Eof, int LastId, int &PrevId, TLoadKind Kind, TPrevious &Previous)
    {
        if (Eof) {
            Previous();
            return false;
        }
        // A page ending where it started would ask for the same page forever.
        if (LastId <= PrevId) {
            if (Previous())
                Report(Kind, QStringLiteral("Invalid response"));
            return false;
        }
        PrevId = LastId;
        return true;
    }

    bool HandRecords(TDBSongsModule::TLoadedRecords Records)
    {
        std::lock_guard Guard(FCallbackLock);
        if (!FRecords)
            return false;
        FRecords(std::move(Records));
        return true;
    }

    // False when the load was cancelled meanwhile.
    bool HandPage(TLoadKind Kind, const QJsonArray &Records)
    {
        std::lock_guard Guard(FCallbackLock);
        if (!FCallback)
            return false;
        FCallback(Kind, Records, QString());
        return true;
    }

    void Report(TLoadKind Kind, const QString &Error)
    {
        std::lock_guard Guard(FCallbackLock);
        if (FCallback)
            FCallback(Kind, QJsonArray(), Error);
    }

    TDBClient &FClient;
    std::mutex FCallbackLock;
    TDBSongsModule::TPageCallback FCallback;
    TDBSongsModule::TRecordsCallback FRecords;
    std::atomic<bool> FCancelled{false};
};
} // namespace

TDBSongsModule::TDBSongsModule(const QString &RegistryRoot)
    : FProcessor(std::make_unique<TTaskProcessor>()), FClient(std::make_unique<TDBClient>(RegistryRoot)),
      FLabels([this](const QString &Value) { return AddLabel(Value); })
{}

TDBSongsModule::~TDBSongsModule()
{
    if (FLoadTask) {
        FLoadTask->Cancel();
        if (!FLoadTask->IsFinished())
            std::this_thread::sleep_for(50ms);
    }
    // Queued edits are already applied in memory; dropping them would lose them on the server.
    FProcessor->WaitIdle();
    FProcessor.reset();
    FClient->Stop();
}

void TDBSongsModule::StartAndLoad()
{
    QString Error;
    if (!FClient->StartServer(Error))
        throw EArError(Error);
    QueueLoad();
}

void TDBSongsModule::QueueLoad()
{
    FLoadTask = std::make_shared<TDBLoadTask>(
        *FClient,
        [this](TLoadKind Kind, const QJsonArray &Records, const QString &Error) {
            return AddPage(Kind, Records, Error);
        },
        [this](TLoadedRecords Records) { InsertRecords(std::move(Records)); });
    FProcessor->AddTask(FLoadTask);
}

bool TDBSongsModule::IsLoaded() const
{
    return FLoadTask && FLoadTask->IsFinished();
}

QString TDBSongsModule::LastLoadError() const
{
    std::lock_guard Guard(FErrorLock);
    return FLastLoadError;
}

int TDBSongsModule::AddPage(TLoadKind Kind, const QJsonArray &Records, const QString &Error)
{
    if (!Error.isEmpty()) {
        LogMessage(LogSource, llError, Error);
        std::lock_guard Guard(FErrorLock);
        FLastLoadError = Error;
        return -1;
    }
    if (Kind == TLoadKind::Songs)
        return AddSongsPage(Records);
    std::lock_guard Guard(FLock);
    int LastId = -1;
    for (const QJsonValue &V : Records) {
        const QJsonObject R = V.toObject();
        const int Id = R.value(QStringLiteral("id")).toInt(-1);
        LastId = Id;
        if (Id < 0)
            continue;
        if (Kind == TLoadKind::Artists) {
            auto A = std::make_unique<TDBArtistData>();
            A->Id = Id;
            A->Name = R.value(QStringLiteral("name")).toString();
            A->Alias1 = R.value(QStringLiteral("alias1")).toInt(-1);
            A->Alias2 = R.value(QStringLiteral("alias2")).toInt(-1);
            A->FreqGroup = R.value(QStringLiteral("freqGroup")).toInt(-1);
            FArtists.Add(std::move(A));
        } else if (Kind == TLoadKind::Albums) {
            auto A = std::make_unique<TDBAlbum>();
            A->Id = Id;
            A->Title = R.value(QStringLiteral("title")).toString();
            A->ArtistId = R.value(QStringLiteral("artistId")).toInt(0);
            A->Year = R.value(QStringLiteral("year")).toInt(0);
            FAlbums.Add(std::move(A));
        } else if (Kind == TLoadKind::Labels) {
            FLabels.Add(Id, R.value(QStringLiteral("value")).toString());
        }
    }
    return LastId;
}

int TDBSongsModule::AddSongsPage(const QJsonArray &Records)
{
    // Songs are built outside the lock so that readers wait only for the insertion.
    std::vector<std::unique_ptr<TDBSong>> Songs;
    Songs.reserve(Records.size());
    int LastId = -1;
    for (const QJsonValue &V : Records) {
        const QJsonObject R = V.toObject();
        LastId = R.value(QStringLiteral("id")).toInt(-1);
        if (LastId < 0)
            continue;
        auto Song = std::make_unique<TDBSong>(LastId);
        Song->FromJSON(R);
        Songs.push_back(std::move(Song));
    }
    InsertSongs(std::move(Songs));
    return LastId;
}

void TDBSongsModule::InsertRecords(TLoadedRecords Records)
{
    if (!Records.Songs.empty())
        InsertSongs(std::move(Records.Songs));
    std::lock_guard Guard(FLock);
    for (auto &Artist : Records.Artists)
        FArtists.Add(std::move(Artist));
    for (auto &Album : Records.Albums)
        FAlbums.Add(std::move(Album));
}

void TDBSongsModule::InsertSongs(std::vector<std::unique_ptr<TDBSong>> Songs)
{
    std::lock_guard Guard(FLock);
    ++FLibraryVersion;
    for (auto &Song : Songs) {
        const int Id = Song->Id;
        if (FSongs.count(Id))
            continue;
        FillSongNames(*Song);
        // Pages come in ascending id order, so the end is nearly always the right place.
        FSongs.emplace_hint(FSongs.end(), Id, std::move(Song));
    }
}

// ---- Requests

void TDBSongsModule::ReportRequestError(const QString &Text)
{
    const bool OnMainThread =
        QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
    if (!OnMainThread)
        LogMessage(LogSource, llError, Text);
    else if (FErrorReporter)
        FErrorReporter->ShowDBError(Text);
    else
        LogMessage(LogSource, llAlert, Text);
}

std::optional<QJsonValue> TDBSongsModule::HandleReply(const std::optional<QJsonObject> &Reply)
{
    if (!Reply) {
        // A lost connection is never re-established: every later request fails the same way,
        // and saying so once is enough.
        if (!FClient->ConnectionLost() || !FLossReported.exchange(true))
            ReportRequestError(QStringLiteral("Problem z płączeniem do bazy danych"));
        return std::nullopt;
    }
    if (IsError(*Reply)) {
        ReportRequestError(ValueText(Reply->value(QStringLiteral("data"))));
        return std::nullopt;
    }
    return Reply->value(QStringLiteral("data"));
}

std::optional<QJsonValue> TDBSongsModule::SyncRequest(const QString &Name, const QJsonObject &Params)
{
    return HandleReply(FClient->RequestObj(Name, Params));
}

std::optional<QJsonValue> TDBSongsModule::SyncRequest(const QString &Name, const QJsonArray &Params)
{
    return HandleReply(FClient->RequestObj(Name, Params));
}

QByteArray TDBSongsModule::SyncRequestLine(const QString &Name, const QJsonObject &Params)
{
    return FClient->RequestLine(Name, JsonToAsciiText(Params));
}

std::optional<QJsonValue> TDBSongsModule::ReplyData(const QByteArray &Line)
{
    return HandleReply(TDBClient::ParseReply(Line));
}

void TDBSongsModule::QueueRequest(const QString &Name, const QJsonObject &Params)
{
    FProcessor->AddTask(std::make_shared<TDBCustomTask>(*FClient, Name, Params));
}

void TDBSongsModule::QueueRequest(const QString &Name, const QJsonArray &Params)
{
    FProcessor->AddTask(std::make_shared<TDBCustomTask>(*FClient, Name, Params));
}

void TDBSongsModule::QueueBatchRequest(const QString &Name, const QJsonArray &List, int N)
{
    FProcessor->AddTask(std::make_shared<TDBMultiReqTask>(*FClient, Name, List, N));
}

// ---- Globals

void InitSongsModule()
{
    if (SongsModule)
        return;
    auto Module = std::make_unique<TDBSongsModule>();
    Module->StartAndLoad();
    SongsModule = std::move(Module);
}

void DoneSongsModule()
{
    SongsModule.reset();
}
