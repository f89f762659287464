#pragma once

#include "core/uTDateTime.h"
#include "db/uDBAlbumList.h"
#include "db/uDBArtistList.h"
#include "db/uDBClient.h"
#include "db/uDBLabels.h"
#include "db/uDBSong.h"
#include "db/uTaskProcessor.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QSet>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class TSongData;

// Shows the failure of an awaited request to the user. Set by the window layer; without one,
// the text goes to the log as an alert.
class IDBErrorReporter
{
public:
    virtual ~IDBErrorReporter() = default;
    virtual void ShowDBError(const QString &Text) = 0;
};

// The program's view of the song library: the whole library in memory, loaded in pages from the
// database server by a task on the module's own worker, and every change applied to the lists
// at once and sent to the server, awaited (SyncRequest) or queued (in order, on the worker).
//
// Threads and locks: the library lock (recursive) guards songs, artists, albums and labels; it
// may be held while an awaited request takes the client's request lock, never the reverse.
// Song pointers handed out stay valid only while the library lock is held or no other thread
// removes songs.
class TDBSongsModule
{
public:
    // What a page of the library load holds, in load order; an error while waiting for the
    // server to open its database comes as Status.
    enum class TLoadKind : quint8 { Status, Artists, Albums, Labels, Songs };
    // Adds one page (or stores Error when not empty); the id of the last record handled.
    using TPageCallback = std::function<int(TLoadKind Kind, const QJsonArray &Records, const QString &Error)>;
    // A page read straight from the reply: records of one kind.
    struct TLoadedRecords
    {
        std::vector<std::unique_ptr<TDBSong>> Songs;
        std::vector<std::unique_ptr<TDBArtistData>> Artists;
        std::vector<std::unique_ptr<TDBAlbum>> Albums;
    };
    using TRecordsCallback = std::function<void(TLoadedRecords Records)>;

    explicit TDBSongsModule(const QString &RegistryRoot = QStringLiteral("Software\\Rotaplanner3"));
    ~TDBSongsModule();
    TDBSongsModule(const TDBSongsModule &) = delete;
    TDBSongsModule &operator=(const TDBSongsModule &) = delete;

    TDBClient &Client() { return *FClient; }
    // Told the ids of songs whose stored values changed or went (empty: the whole library), so
    // that what was read from them can be forgotten. Called on the changing thread, maybe under
    // the library lock: the hook takes no lock that is held while the library lock is taken.
    using TSongsChangedHook = std::function<void(const QList<int> &Ids)>;
    void SetSongsChangedHook(TSongsChangedHook Hook);
    void SetErrorReporter(std::shared_ptr<IDBErrorReporter> Reporter) { FErrorReporter = std::move(Reporter); }

    // Starts the server and queues the load; throws EArError with the reason on failure.
    void StartAndLoad();
    // Queues the load on an already connected client (StartAndLoad without the start).
    void QueueLoad();
    bool IsLoaded() const;
    QString LastLoadError() const;
    void Lock() { FLock.lock(); }
    void Unlock() { FLock.unlock(); }
    std::recursive_mutex &LibraryLock() { return FLock; }
    // Moves on whenever songs come, go or change their stored values (not their plays), so
    // that what was worked out from the whole library can tell it is still current.
    quint64 LibraryVersion() const { return FLibraryVersion; }

    // Awaited request: the reply's "data", or nothing after the failure was reported.
    std::optional<QJsonValue> SyncRequest(const QString &Name, const QJsonObject &Params);
    std::optional<QJsonValue> SyncRequest(const QString &Name, const QJsonArray &Params);
    // For answers large enough that the caller reads them straight from the reply text: the
    // reply line as it came (empty on failure). A line the caller cannot read itself goes to
    // ReplyData, which reads it as SyncRequest would, reporting errors the same way.
    QByteArray SyncRequestLine(const QString &Name, const QJsonObject &Params);
    std::optional<QJsonValue> ReplyData(const QByteArray &Line);
    void QueueRequest(const QString &Name, const QJsonObject &Params);
    void QueueRequest(const QString &Name, const QJsonArray &Params);
    void QueueBatchRequest(const QString &Name, const QJsonArray &List, int N);
    // Waits until every queued request has been sent.
    void WaitForQueue() { FProcessor->WaitIdle(); }

    // ---- Songs
    TDBSong *FindSong(int Id);
    // A copy of a loaded song, taken under the library lock, for windows that read it at leisure.
    std::optional<TDBSong> SongCopy(int Id);
    // An existing song: "updateSong" is queued. Always true.
    bool SaveSong(TDBSong *Song);
    // A new song (Id -1): awaited; when the server gives it an id not yet loaded, the song
    // moves into the library (Song becomes empty) and the result is true. Otherwise the caller
    // keeps it. A song with an id is saved as an existing one and stays with the caller.
    bool SaveSong(std::unique_ptr<TDBSong> &Song);
    int AddImportedSong(const TSongData &Record);
    // Awaited, after the queued requests: the song leaves the library only once the server
    // deleted it, so a refused delete (reported) keeps it everywhere. Leaving is called between the
    // two, for whoever holds the song's record (a grid) to let go of it. False when refused.
    bool DeleteSong(int Id, const std::function<void()> &Leaving = {});
    void RemoveSong(int Id);
    void UpdateSongs(const QList<const TDBSong *> &Songs);
    // A song the server has already stored (an awaited edit): the library's copy takes its values
    // and whoever cached what it read from the old ones is told. False when it is not loaded.
    bool ReplaceStoredSong(const TDBSong &Edited);
    bool LoadSongData(TSongData &SongData, int Id);
    bool FindSongId(int ArtistId, const QString &Title, int &Id);
    int SongArtistId(int Id);
    bool SongCharacteristics(int Id, int &Type, int &Year, int &Atmosphere, int &Vocal, int &Language, int &TempoOut,
                             int &TempoIn, int &Tempo);
    void ForEachSong(const std::function<void(TDBSong &Song)> &Callback);
    int SongCount();
    void FillSongNames(TDBSong &Song);
    void RefreshLabelNames();
    void ClearAll();

    // ---- Play history
    bool PlayDates(int Id, bool IsArtist, TDateTime From, TDateTime To, bool Total, QStringList &List);
    int CountPlays(int Id, bool IsArtist, TDateTime From, TDateTime To, bool Total);
    // "artist - title" of each loaded song of Ids with its plays in the 365 days before Now, in
    // the order of Ids; songs no longer loaded are left out.
    struct TSongPlayCount
    {
        int Id = -1;
        QString Name;
        int Plays = 0;
    };
    QList<TSongPlayCount> YearPlayCounts(const QList<int> &Ids, TDateTime Now);
    bool LastPlayDate(int Id, bool IsArtist, TDateTime &Date);
    bool HasPlays(int Id, bool IsArtist);
    void AddSongPlays(const QJsonArray &Plays);
    void AddArtistPlays(const QJsonArray &Plays);
    // The plays of an accepted day, awaited: empty once the server holds them all (songs and
    // artists in one transaction; plays it already holds at the same minute are not added
    // again), otherwise the reason. Reports nothing itself: the acceptance fails with it.
    QString AddDayPlays(const QJsonArray &Songs, const QJsonArray &Artists);
    void ClearHistory();

    // ---- Artists
    QString ArtistName(int Id);
    bool ArtistAliasIds(int Id, int &Alias1, int &Alias2);
    bool ArtistFreqGroup(int Id, int &Group);
    int FindArtistId(const QString &Name, bool Create);
    // The new artist (owned by the list), nullptr when the server gave no id.
    TDBArtistData *AddArtist(const QString &Name, int Alias1, int Alias2, int FreqGroup);
    void UpdateArtist(const TDBArtistData &Artist);
    // An artist the server has already stored: the library's artist and the artist name of its
    // songs take the new values, and the songs' readers are told. False when it is not loaded.
    bool ReplaceStoredArtist(const TDBArtistData &Edited);
    void DeleteArtist(int Id);
    void ForEachArtist(const std::function<void(const TDBArtistData &Artist)> &Callback);
    int ArtistCount();

    // ---- Albums
    QString AlbumTitle(int Id);
    void AlbumsOfArtist(int ArtistId, QList<TDBAlbum> &List);
    int FindAlbumId(const QString &Title, int ArtistId, bool Create);
    int AddAlbum(const QString &Title, int ArtistId, int Year);
    void UpdateAlbum(int Id, const QString &Title, int Year);
    void DeleteAlbum(int Id);
    int AlbumCount();

    // ---- Labels
    QString LabelName(int Id);
    void ForEachLabel(const std::function<void(int Id, const QString &Value)> &Callback);
    int AddLabel(const QString &Value);
    int FindOrAddLabel(const QString &Value);
    void ApplyLabelEdits(const QList<QPair<int, QString>> &Edits, const QList<int> &Deleted);
    int LabelCount();

private:
    std::optional<QJsonValue> HandleReply(const std::optional<QJsonObject> &Reply);
    void ReportRequestError(const QString &Text);
    int AddPage(TLoadKind Kind, const QJsonArray &Records, const QString &Error);
    int AddSongsPage(const QJsonArray &Records);
    void InsertSongs(std::vector<std::unique_ptr<TDBSong>> Songs);
    void InsertRecords(TLoadedRecords Records);
    QJsonObject PlayParams(int Id, TDateTime From, TDateTime To, bool Total) const;
    std::optional<QJsonArray> PlayDatesData(int Id, bool IsArtist, TDateTime From, TDateTime To, bool Total);
    std::optional<QJsonObject> PlayQuery(int Id, bool IsArtist, const QString &Flag);

    std::unique_ptr<TTaskProcessor> FProcessor;
    std::unique_ptr<TDBClient> FClient;
    std::recursive_mutex FLock;
    std::atomic<quint64> FLibraryVersion{0};
    TDBSongList FSongs;
    TDBArtistList FArtists;
    TDBAlbumList FAlbums;
    TDBLabels FLabels;
    // One shared text per category value (see FillSongNames).
    QSet<QString> FCategoryTexts;
    ITaskDataPtr FLoadTask;
    mutable std::mutex FErrorLock;
    QString FLastLoadError;
    std::shared_ptr<IDBErrorReporter> FErrorReporter;
    std::atomic<bool> FLossReported{false};
    std::mutex FHookLock;
    TSongsChangedHook FSongsChanged;
    void SongsChanged(const QList<int> &Ids);
};

extern std::unique_ptr<TDBSongsModule> SongsModule;
// Creates the module, starts the server and queues the load (nothing when it exists); throws
// EArError when the server cannot be started.
void InitSongsModule();
void DoneSongsModule();
