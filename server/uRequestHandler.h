#pragma once

#include "server/uDBStorage.h"

#include <optional>

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>

// Embedded: the program's own server, whose "load" names the program's database folder. Group:
// a shared library, which is nobody's folder.
enum class TSessionMode { Embedded, Group };

// Turns one request line into one reply line (without the line end). Never throws: any fault of
// the request or of the database becomes an error reply, so the exchange stays in step.
// Used by the server's one thread; the storage outlives the handler.
class TRequestHandler
{
public:
    // Records per page; big pages keep the number of round trips of a full library load small
    // while one page still answers well within the program's read time-out.
    static constexpr int SongPageSize = 2000;
    static constexpr int RecordPageSize = 5000;

    explicit TRequestHandler(TDBStorage &Storage, TSessionMode Mode = TSessionMode::Embedded);

    // The station whose play history this session's requests read and write.
    void SetStation(int StationId) { FStation = StationId; }
    int Station() const { return FStation; }

    QByteArray Handle(const QByteArray &Line);
    // True once "Close" was answered: the server ends after sending that reply.
    bool CloseRequested() const { return FCloseRequested; }

    static QByteArray ErrorReply(const QString &Reason);

    // Builds the page that follows the last one answered, to be called while the client reads
    // that one: a library load then waits for the database only once. Any other request
    // forgets the built page, since it may change what the page would hold.
    void PrepareNextPage();
    void ForgetNextPage() { FNextPage.reset(); }
    // Whether the last request only read the library (a page), so others' pages stay good.
    bool LastRequestWasRead() const { return FLastWasRead; }

private:
    struct TPageAhead
    {
        TRecordKind Kind;
        qint64 PrevId;
        std::optional<TPage> Page; // unset while only due
    };

    using THandler = QByteArray (TRequestHandler::*)(const QJsonValue &Params);
    static const QHash<QString, THandler> &Handlers();

    QByteArray Load(const QJsonValue &Params);
    QByteArray GetStatus(const QJsonValue &Params);
    QByteArray GetNextArtists(const QJsonValue &Params);
    QByteArray GetNextAlbums(const QJsonValue &Params);
    QByteArray GetNextLabels(const QJsonValue &Params);
    QByteArray GetNextSongs(const QJsonValue &Params);
    QByteArray UpdateSong(const QJsonValue &Params);
    QByteArray UpdateSongs(const QJsonValue &Params);
    QByteArray DeleteSong(const QJsonValue &Params);
    QByteArray UpdateArtist(const QJsonValue &Params);
    QByteArray UpdateArtists(const QJsonValue &Params);
    QByteArray DeleteArtist(const QJsonValue &Params);
    QByteArray UpdateAlbum(const QJsonValue &Params);
    QByteArray UpdateAlbums(const QJsonValue &Params);
    QByteArray DeleteAlbum(const QJsonValue &Params);
    QByteArray UpdateLabel(const QJsonValue &Params);
    QByteArray DeleteLabel(const QJsonValue &Params);
    QByteArray ClearAll(const QJsonValue &Params);
    QByteArray GetSongPlayTimes(const QJsonValue &Params);
    QByteArray GetArtistPlayTimes(const QJsonValue &Params);
    QByteArray AddSongsPlayTime(const QJsonValue &Params);
    QByteArray AddArtistsPlayTime(const QJsonValue &Params);
    QByteArray GetSongsPlayStats(const QJsonValue &Params);
    QByteArray GetArtistsPlayStats(const QJsonValue &Params);
    QByteArray GetSongsPlayTimes(const QJsonValue &Params);
    QByteArray GetArtistsPlayTimes(const QJsonValue &Params);
    QByteArray ClearHistory(const QJsonValue &Params);
    QByteArray AddDayPlays(const QJsonValue &Params);
    QByteArray ReplaceDayPlays(const QJsonValue &Params);
    QByteArray GetServerInfo(const QJsonValue &Params);
    QByteArray GetChanges(const QJsonValue &Params);
    QJsonObject WithVersion(QJsonObject Data, bool Asked) const;
    QByteArray Close(const QJsonValue &Params);

    QByteArray NextPage(TRecordKind Kind, const QJsonValue &Params);
    QByteArray DeleteRecord(void (TDBStorage::*Delete)(int Id), const QJsonValue &Params);
    QByteArray PlayTimes(TPlayKind Kind, const QJsonValue &Params);
    QByteArray AddPlays(TPlayKind Kind, const QJsonValue &Params);
    QByteArray ManyPlayStats(TPlayKind Kind, const QJsonValue &Params);
    QByteArray ManyPlayTimes(TPlayKind Kind, const QJsonValue &Params);

    TDBStorage &FStorage;
    TSessionMode FMode;
    int FStation = TDBStorage::DefaultStation;
    bool FLastWasRead = false;
    QString FLoadError;
    bool FCloseRequested = false;
    std::optional<TPageAhead> FNextPage;
};
