// Requests and replies. Every request is {"req": name, "params": value}; every reply is
// {"code":"ok","data":...} or {"code":"error","data":"<reason>"}. Ids are 32-bit integers,
// date-times are numbers (days since 1899-12-30).
//
//   load               "<folder>" (must be the folder the server was started with)   -> {}
//   getStatus          anything                       -> {"loaded","loading","lastError"}
//   getNextArtists, getNextAlbums, getNextLabels, getNextSongs
//                      {"prevId":N}                   -> {"error":"","lastId","content":[...],"eof"}
//                      records with id > N in ascending id order; an empty page has "eof" true
//   updateSong         song object, "id" -1/absent = new -> {"id"}
//   updateSongs        [song objects] (one transaction)  -> {"ids":[...]}
//   updateArtist       {"id"?,"name"?,"alias1"?,"alias2"?,"freqGroup"?} -> {"id"}
//   updateAlbum        {"id"?,"title"?,"artistId"?,"year"?} -> {"id"}; an existing album keeps its artist
//   updateArtists, updateAlbums
//                      [objects as above] (one transaction) -> {"ids":[...]} in the order sent
//   updateLabel        {"id"?,"value"?}               -> {"id"}
//   deleteSong, deleteArtist, deleteAlbum, deleteLabel {"id"} -> {}
//                      deleteArtist also removes the artist's songs and albums and clears aliases naming it
//   clearAll           anything                       -> {} (songs, artists, albums, labels; not the history)
//   getSongPlayTimes, getArtistPlayTimes
//                      {"id","total":true}            -> [dates]   all plays, ascending
//                      {"id","from","to"}             -> [dates]   plays within [from, to]
//                      {"id","newest":true}           -> {"exists","playDate"}
//                      {"id","any":true}              -> {"exists"}
//   addSongsPlayTime, addArtistsPlayTime [{"id","date"}] (one transaction) -> {}
//   clearHistory       anything                       -> {}
//   Close              anything                       -> {} and the server ends
//
// The handshake is "RotaplannerDBv1 <secret>", the secret being the first line the program wrote
// to the server's standard input; a connection without it is never served.
//
// Acceptance of a day, awaited by the program before it writes the day's history file:
//   addDayPlays        {"songs":[{"id","date"}],"artists":[{"id","date"}]} (one transaction)
//                      -> {"songs":added,"artists":added}; a play is one (id, minute) slot and
//                         slots the history already holds are not added again
// Reconciliation of an accepted day with what aired (and its undoing):
//   replaceDayPlays    {"from","to","songs":[{"id","date"}],"artists":[{"id","date"}]}
//                      -> {"removedSongs","removedArtists","songs","artists"}; every song and
//                         artist play within [from, to] is replaced by the given ones in one
//                         transaction; a play outside [from, to] refuses the whole request
// Which folder this server serves, so that a program never works on another one's library:
//   getServerInfo      anything                       -> {"folder"}
//
// Beyond the program's own catalogue, for callers that ask about many ids at once (one exchange
// instead of one per song during generation and statistics):
//   getSongsPlayStats, getArtistsPlayStats
//                      {"ids":[...],"from","to"} or {"ids":[...],"total":true}
//                      -> [{"id","count","newest"?}] in the order of "ids"; "newest" is the newest
//                         play in the window, absent when "count" is 0. Each element equals what
//                         the per-id questions with the same window answer.
//                      {"played":true,"from","to"} or {"played":true,"total":true}
//                      -> the same for every id with a play in the window, ascending by id
//   getSongsPlayTimes, getArtistsPlayTimes
//                      {"ids":[...],"from","to"} or {"ids":[...],"total":true}
//                      -> [[dates], ...] in the order of "ids", each as getSongPlayTimes answers it
//
// Editors at the same time. Any update may carry the record's "version" as the editor read it;
// when the stored record has another one (or is gone) the update is refused with "Utwór został
// zmieniony przez innego użytkownika" (artists, albums, labels alike) and nothing of the request
// is written. Replies of updates then carry the new "version" (a group's server always does):
//   getChanges         {"since":V} (-1: everything)  -> {"version","cleared","songs":[...],"artists":[...],
//                      "albums":[...],"labels":[...],"deleted":{"songs":[ids],...}}; records as the pages
//                      give them plus "version"; "cleared": the library was emptied after V, so
//                      what the reader holds is gone; deletions come before the records listed
//
// Stored records come back exactly as sent: a member absent from the request is absent from
// the reply, so the program reads its own default for it.

#include "server/uRequestHandler.h"

#include "server/uJsonText.h"
#include "server/uServerOptions.h"
#include "server/uStorageError.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// A request the server cannot carry out as asked; its text goes back as the error reply.
class ERequestError : public std::runtime_error
{
public:
    explicit ERequestError(const QString &Reason) : std::runtime_error(Reason.toStdString()), FReason(Reason) {}
    const QString &Reason() const { return FReason; }

private:
    QString FReason;
};

QByteArray OkReply(const QByteArray &DataJson)
{
    return "{\"code\":\"ok\",\"data\":" + DataJson + '}';
}

QByteArray Ok(const QJsonObject &Data = {})
{
    return OkReply(JsonAscii(Data));
}

QJsonObject RequireObject(const QJsonValue &Params)
{
    if (!Params.isObject())
        throw ERequestError(QStringLiteral("Parametry żądania muszą być obiektem JSON."));
    return Params.toObject();
}

QJsonArray RequireArray(const QJsonValue &Params)
{
    if (!Params.isArray())
        throw ERequestError(QStringLiteral("Parametry żądania muszą być tablicą JSON."));
    return Params.toArray();
}

[[noreturn]] void WrongType(const QString &Name, const char *Expected)
{
    throw ERequestError(
        QStringLiteral("Parametr \"%1\" ma zły typ (oczekiwano: %2).").arg(Name, QString::fromUtf8(Expected)));
}

int ToInt(const QJsonValue &Value, const QString &Name)
{
    const double D = Value.toDouble(std::nan(""));
    if (!Value.isDouble() || std::trunc(D) != D || D < std::numeric_limits<int>::min() ||
        D > std::numeric_limits<int>::max())
        WrongType(Name, "liczba całkowita");
    return int(D);
}

// Absent and null both mean "not given".
std::optional<int> OptInt(const QJsonObject &Object, const QString &Name)
{
    const QJsonValue Value = Object.value(Name);
    if (Value.isUndefined() || Value.isNull())
        return std::nullopt;
    return ToInt(Value, Name);
}

int RequireInt(const QJsonObject &Object, const QString &Name)
{
    const std::optional<int> Value = OptInt(Object, Name);
    if (!Value)
        throw ERequestError(QStringLiteral("Brak parametru \"%1\".").arg(Name));
    return *Value;
}

// A record id in an update: absent or -1 asks for a new record.
int RecordId(const QJsonObject &Object)
{
    const int Id = OptInt(Object, QStringLiteral("id")).value_or(-1);
    if (Id < -1)
        throw ERequestError(QStringLiteral("Nieprawidłowy identyfikator %1.").arg(Id));
    return Id;
}

std::optional<double> OptNumber(const QJsonObject &Object, const QString &Name)
{
    const QJsonValue Value = Object.value(Name);
    if (Value.isUndefined() || Value.isNull())
        return std::nullopt;
    if (!Value.isDouble())
        WrongType(Name, "liczba");
    return Value.toDouble();
}

double RequireNumber(const QJsonObject &Object, const QString &Name)
{
    const std::optional<double> Value = OptNumber(Object, Name);
    if (!Value)
        throw ERequestError(QStringLiteral("Brak parametru \"%1\".").arg(Name));
    return *Value;
}

bool OptBool(const QJsonObject &Object, const QString &Name)
{
    const QJsonValue Value = Object.value(Name);
    if (Value.isUndefined() || Value.isNull())
        return false;
    if (!Value.isBool())
        WrongType(Name, "wartość logiczna");
    return Value.toBool();
}

std::optional<QString> OptString(const QJsonObject &Object, const QString &Name)
{
    const QJsonValue Value = Object.value(Name);
    if (Value.isUndefined() || Value.isNull())
        return std::nullopt;
    if (!Value.isString())
        WrongType(Name, "tekst");
    return Value.toString();
}

// The version of a record as the editor read it; not part of the record itself.
std::optional<qint64> OptVersion(const QJsonObject &Object)
{
    const std::optional<double> Value = OptNumber(Object, QStringLiteral("version"));
    if (!Value)
        return std::nullopt;
    if (std::trunc(*Value) != *Value || *Value < 0 || *Value > 9007199254740992.0)
        WrongType(QStringLiteral("version"), "liczba całkowita nieujemna");
    return qint64(*Value);
}

TSongRecord SongRecord(const QJsonValue &Value)
{
    QJsonObject Song = RequireObject(Value);
    TSongRecord Record;
    Record.Id = RecordId(Song);
    Record.ArtistId = OptInt(Song, QStringLiteral("artistId")).value_or(-1);
    Record.AlbumId = OptInt(Song, QStringLiteral("albumId")).value_or(-1);
    Record.Version = OptVersion(Song);
    Song.remove(QStringLiteral("id"));
    Song.remove(QStringLiteral("version"));
    Record.Json = JsonAscii(Song);
    return Record;
}

TArtistRecord ArtistRecord(const QJsonValue &Value)
{
    const QJsonObject Object = RequireObject(Value);
    TArtistRecord Artist;
    Artist.Id = RecordId(Object);
    Artist.Name = OptString(Object, QStringLiteral("name"));
    Artist.Alias1 = OptInt(Object, QStringLiteral("alias1"));
    Artist.Alias2 = OptInt(Object, QStringLiteral("alias2"));
    Artist.FreqGroup = OptInt(Object, QStringLiteral("freqGroup"));
    Artist.Version = OptVersion(Object);
    return Artist;
}

TAlbumRecord AlbumRecord(const QJsonValue &Value)
{
    const QJsonObject Object = RequireObject(Value);
    TAlbumRecord Album;
    Album.Id = RecordId(Object);
    Album.Title = OptString(Object, QStringLiteral("title"));
    Album.ArtistId = OptInt(Object, QStringLiteral("artistId"));
    Album.Year = OptInt(Object, QStringLiteral("year"));
    Album.Version = OptVersion(Object);
    return Album;
}

// The window of a play question: both bounds, or none with "total" true.
struct TWindow
{
    std::optional<double> From, To;
};

TWindow PlayWindow(const QJsonObject &Object)
{
    if (OptBool(Object, QStringLiteral("total")))
        return {};
    return {RequireNumber(Object, QStringLiteral("from")), RequireNumber(Object, QStringLiteral("to"))};
}

QJsonObject IdData(int Id)
{
    return {{QStringLiteral("id"), Id}};
}

QJsonArray IdArray(const QList<int> &Ids)
{
    QJsonArray Result;
    for (const int Id : Ids)
        Result.append(Id);
    return Result;
}

} // namespace

TRequestHandler::TRequestHandler(TDBStorage &Storage, TSessionMode Mode) : FStorage(Storage), FMode(Mode)
{}

QByteArray TRequestHandler::ErrorReply(const QString &Reason)
{
    return "{\"code\":\"error\",\"data\":" + JsonString(Reason) + '}';
}

const QHash<QString, TRequestHandler::THandler> &TRequestHandler::Handlers()
{
    static const QHash<QString, THandler> Table = {
        {QStringLiteral("load"), &TRequestHandler::Load},
        {QStringLiteral("getStatus"), &TRequestHandler::GetStatus},
        {QStringLiteral("getNextArtists"), &TRequestHandler::GetNextArtists},
        {QStringLiteral("getNextAlbums"), &TRequestHandler::GetNextAlbums},
        {QStringLiteral("getNextLabels"), &TRequestHandler::GetNextLabels},
        {QStringLiteral("getNextSongs"), &TRequestHandler::GetNextSongs},
        {QStringLiteral("updateSong"), &TRequestHandler::UpdateSong},
        {QStringLiteral("updateSongs"), &TRequestHandler::UpdateSongs},
        {QStringLiteral("deleteSong"), &TRequestHandler::DeleteSong},
        {QStringLiteral("updateArtist"), &TRequestHandler::UpdateArtist},
        {QStringLiteral("updateArtists"), &TRequestHandler::UpdateArtists},
        {QStringLiteral("deleteArtist"), &TRequestHandler::DeleteArtist},
        {QStringLiteral("updateAlbum"), &TRequestHandler::UpdateAlbum},
        {QStringLiteral("updateAlbums"), &TRequestHandler::UpdateAlbums},
        {QStringLiteral("deleteAlbum"), &TRequestHandler::DeleteAlbum},
        {QStringLiteral("updateLabel"), &TRequestHandler::UpdateLabel},
        {QStringLiteral("deleteLabel"), &TRequestHandler::DeleteLabel},
        {QStringLiteral("clearAll"), &TRequestHandler::ClearAll},
        {QStringLiteral("getSongPlayTimes"), &TRequestHandler::GetSongPlayTimes},
        {QStringLiteral("getArtistPlayTimes"), &TRequestHandler::GetArtistPlayTimes},
        {QStringLiteral("addSongsPlayTime"), &TRequestHandler::AddSongsPlayTime},
        {QStringLiteral("addArtistsPlayTime"), &TRequestHandler::AddArtistsPlayTime},
        {QStringLiteral("getSongsPlayStats"), &TRequestHandler::GetSongsPlayStats},
        {QStringLiteral("getArtistsPlayStats"), &TRequestHandler::GetArtistsPlayStats},
        {QStringLiteral("getSongsPlayTimes"), &TRequestHandler::GetSongsPlayTimes},
        {QStringLiteral("getArtistsPlayTimes"), &TRequestHandler::GetArtistsPlayTimes},
        {QStringLiteral("clearHistory"), &TRequestHandler::ClearHistory},
        {QStringLiteral("addDayPlays"), &TRequestHandler::AddDayPlays},
        {QStringLiteral("replaceDayPlays"), &TRequestHandler::ReplaceDayPlays},
        {QStringLiteral("getServerInfo"), &TRequestHandler::GetServerInfo},
        {QStringLiteral("getChanges"), &TRequestHandler::GetChanges},
        {QStringLiteral("Close"), &TRequestHandler::Close},
    };
    return Table;
}

QByteArray TRequestHandler::Handle(const QByteArray &Line)
{
    QJsonParseError ParseError;
    const QJsonDocument Doc = QJsonDocument::fromJson(Line, &ParseError);
    if (ParseError.error != QJsonParseError::NoError || !Doc.isObject())
        return ErrorReply(QStringLiteral("Żądanie nie jest obiektem JSON."));
    const QJsonObject Request = Doc.object();
    const QJsonValue Name = Request.value(QStringLiteral("req"));
    if (!Name.isString())
        return ErrorReply(QStringLiteral("Brak nazwy żądania (\"req\")."));
    const auto It = Handlers().constFind(Name.toString());
    if (It == Handlers().constEnd())
        return ErrorReply(QStringLiteral("Nieznane żądanie \"%1\".").arg(Name.toString()));
    const THandler Handler = It.value();
    FLastWasRead = Handler == &TRequestHandler::GetNextArtists || Handler == &TRequestHandler::GetNextAlbums ||
        Handler == &TRequestHandler::GetNextLabels || Handler == &TRequestHandler::GetNextSongs;
    if (!FLastWasRead)
        FNextPage.reset();
    // One storage serves every session; each request speaks for its own session's station.
    FStorage.SetStation(FStation);
    try {
        return (this->*It.value())(Request.value(QStringLiteral("params")));
    } catch (const ERequestError &E) {
        return ErrorReply(E.Reason());
    } catch (const EVersionConflict &E) {
        return ErrorReply(E.Reason());
    } catch (const EStorageError &E) {
        FNextPage.reset();
        FStorage.RecoverAfterError();
        return ErrorReply(QStringLiteral("Błąd bazy danych: %1").arg(E.Reason()));
    } catch (const std::exception &E) {
        return ErrorReply(QStringLiteral("Błąd serwera: %1").arg(QString::fromLocal8Bit(E.what())));
    }
}

QByteArray TRequestHandler::Load(const QJsonValue &Params)
{
    if (!Params.isString())
        throw ERequestError(QStringLiteral("Parametrem żądania \"load\" jest folder bazy danych (tekst)."));
    // A group's library is shared: the program's own folder does not name it.
    if (FMode == TSessionMode::Group)
        return Ok();
    // The server serves the one folder it was started with and never touches files elsewhere.
    if (!SameFolder(Params.toString(), FStorage.Folder())) {
        FLoadError = QStringLiteral("Folder bazy danych \"%1\" nie jest folderem tego serwera (\"%2\").")
                         .arg(Params.toString(), FStorage.Folder());
        throw ERequestError(FLoadError);
    }
    FLoadError.clear();
    return Ok();
}

QByteArray TRequestHandler::GetStatus(const QJsonValue &)
{
    // The database is opened before the server listens, so it is loaded unless a "load" named a
    // folder this server does not serve.
    return Ok({{QStringLiteral("loaded"), FLoadError.isEmpty()},
               {QStringLiteral("loading"), false},
               {QStringLiteral("lastError"), FLoadError}});
}

namespace {

// Room for the head of a page reply with the longest id.
constexpr qsizetype PageHeadRoom = 80;

int PageSize(TRecordKind Kind)
{
    return Kind == TRecordKind::Songs ? TRequestHandler::SongPageSize : TRequestHandler::RecordPageSize;
}

} // namespace

QByteArray TRequestHandler::NextPage(TRecordKind Kind, const QJsonValue &Params)
{
    const int PrevId = RequireInt(RequireObject(Params), QStringLiteral("prevId"));
    TPage Page;
    if (FNextPage && FNextPage->Page && FNextPage->Kind == Kind && FNextPage->PrevId == PrevId)
        Page = std::move(*FNextPage->Page);
    else
        Page = FStorage.Page(Kind, PrevId, PageSize(Kind), PageHeadRoom);
    FNextPage.reset();
    if (!Page.Eof)
        FNextPage = TPageAhead{Kind, Page.LastId, std::nullopt};
    // Built in place: a page of songs is a megabyte and every extra copy shows in a full load.
    // The head goes into the room left before the content, and the room it does not need is
    // dropped from the front, which moves no bytes.
    const QByteArray Head =
        "{\"code\":\"ok\",\"data\":{\"error\":\"\",\"lastId\":" + QByteArray::number(Page.LastId) + ",\"content\":";
    QByteArray Reply = std::move(Page.Content);
    const qsizetype Unused = PageHeadRoom - Head.size();
    std::copy(Head.cbegin(), Head.cend(), Reply.begin() + Unused);
    Reply.remove(0, Unused);
    Reply.append(",\"eof\":").append(Page.Eof ? "true" : "false").append("}}");
    return Reply;
}

void TRequestHandler::PrepareNextPage()
{
    if (!FNextPage || FNextPage->Page)
        return;
    try {
        FNextPage->Page = FStorage.Page(FNextPage->Kind, FNextPage->PrevId, PageSize(FNextPage->Kind), PageHeadRoom);
    } catch (const std::exception &) {
        // The request itself builds the page again and answers with the error.
        FNextPage.reset();
    }
}

QByteArray TRequestHandler::GetNextArtists(const QJsonValue &Params)
{
    return NextPage(TRecordKind::Artists, Params);
}

QByteArray TRequestHandler::GetNextAlbums(const QJsonValue &Params)
{
    return NextPage(TRecordKind::Albums, Params);
}

QByteArray TRequestHandler::GetNextLabels(const QJsonValue &Params)
{
    return NextPage(TRecordKind::Labels, Params);
}

QByteArray TRequestHandler::GetNextSongs(const QJsonValue &Params)
{
    return NextPage(TRecordKind::Songs, Params);
}

QJsonObject TRequestHandler::WithVersion(QJsonObject Data, bool Asked) const
{
    // The program's own server answers as it always did unless the editor sent a version.
    if (Asked || FMode == TSessionMode::Group)
        Data.insert(QStringLiteral("version"), double(FStorage.LastVersion()));
    return Data;
}

namespace {

template <typename TRecord>
bool AnyVersion(const QList<TRecord> &Records)
{
    return std::any_of(Records.cbegin(), Records.cend(), [](const TRecord &R) { return R.Version.has_value(); });
}

} // namespace

QByteArray TRequestHandler::UpdateSong(const QJsonValue &Params)
{
    const TSongRecord Song = SongRecord(Params);
    return Ok(WithVersion(IdData(FStorage.UpdateSongs({Song}).constFirst()), Song.Version.has_value()));
}

QByteArray TRequestHandler::UpdateSongs(const QJsonValue &Params)
{
    QList<TSongRecord> Songs;
    for (const QJsonValue &Song : RequireArray(Params))
        Songs.append(SongRecord(Song));
    return Ok(WithVersion({{QStringLiteral("ids"), IdArray(FStorage.UpdateSongs(Songs))}}, AnyVersion(Songs)));
}

QByteArray TRequestHandler::DeleteSong(const QJsonValue &Params)
{
    return DeleteRecord(&TDBStorage::DeleteSong, Params);
}

QByteArray TRequestHandler::UpdateArtist(const QJsonValue &Params)
{
    const TArtistRecord Artist = ArtistRecord(Params);
    return Ok(WithVersion(IdData(FStorage.UpdateArtist(Artist)), Artist.Version.has_value()));
}

QByteArray TRequestHandler::UpdateArtists(const QJsonValue &Params)
{
    QList<TArtistRecord> Artists;
    for (const QJsonValue &Artist : RequireArray(Params))
        Artists.append(ArtistRecord(Artist));
    return Ok(WithVersion({{QStringLiteral("ids"), IdArray(FStorage.UpdateArtists(Artists))}}, AnyVersion(Artists)));
}

QByteArray TRequestHandler::DeleteArtist(const QJsonValue &Params)
{
    return DeleteRecord(&TDBStorage::DeleteArtist, Params);
}

QByteArray TRequestHandler::UpdateAlbum(const QJsonValue &Params)
{
    const TAlbumRecord Album = AlbumRecord(Params);
    return Ok(WithVersion(IdData(FStorage.UpdateAlbum(Album)), Album.Version.has_value()));
}

QByteArray TRequestHandler::UpdateAlbums(const QJsonValue &Params)
{
    QList<TAlbumRecord> Albums;
    for (const QJsonValue &Album : RequireArray(Params))
        Albums.append(AlbumRecord(Album));
    return Ok(WithVersion({{QStringLiteral("ids"), IdArray(FStorage.UpdateAlbums(Albums))}}, AnyVersion(Albums)));
}

QByteArray TRequestHandler::DeleteAlbum(const QJsonValue &Params)
{
    return DeleteRecord(&TDBStorage::DeleteAlbum, Params);
}

QByteArray TRequestHandler::UpdateLabel(const QJsonValue &Params)
{
    const QJsonObject Object = RequireObject(Params);
    TLabelRecord Label;
    Label.Id = RecordId(Object);
    Label.Value = OptString(Object, QStringLiteral("value"));
    Label.Version = OptVersion(Object);
    return Ok(WithVersion(IdData(FStorage.UpdateLabel(Label)), Label.Version.has_value()));
}

QByteArray TRequestHandler::DeleteLabel(const QJsonValue &Params)
{
    return DeleteRecord(&TDBStorage::DeleteLabel, Params);
}

QByteArray TRequestHandler::DeleteRecord(void (TDBStorage::*Delete)(int Id), const QJsonValue &Params)
{
    (FStorage.*Delete)(RequireInt(RequireObject(Params), QStringLiteral("id")));
    return Ok();
}

QByteArray TRequestHandler::ClearAll(const QJsonValue &)
{
    FStorage.ClearAll();
    return Ok();
}

QByteArray TRequestHandler::PlayTimes(TPlayKind Kind, const QJsonValue &Params)
{
    const QJsonObject Object = RequireObject(Params);
    const int Id = RequireInt(Object, QStringLiteral("id"));
    if (OptBool(Object, QStringLiteral("newest"))) {
        const TPlayStats Stats = FStorage.PlayStats(Kind, Id, std::nullopt, std::nullopt);
        return Ok({{QStringLiteral("exists"), Stats.Count > 0},
                   {QStringLiteral("playDate"), Stats.Count > 0 ? Stats.Newest : 0.0}});
    }
    if (OptBool(Object, QStringLiteral("any")))
        return Ok({{QStringLiteral("exists"), FStorage.PlayStats(Kind, Id, std::nullopt, std::nullopt).Count > 0}});
    const TWindow Window = PlayWindow(Object);
    QJsonArray Dates;
    for (const double Date : FStorage.PlayTimes(Kind, Id, Window.From, Window.To))
        Dates.append(Date);
    return OkReply(JsonAscii(Dates));
}

QByteArray TRequestHandler::GetSongPlayTimes(const QJsonValue &Params)
{
    return PlayTimes(TPlayKind::Songs, Params);
}

QByteArray TRequestHandler::GetArtistPlayTimes(const QJsonValue &Params)
{
    return PlayTimes(TPlayKind::Artists, Params);
}

namespace {

QList<TPlay> RequirePlays(const QJsonValue &Params)
{
    QList<TPlay> Plays;
    for (const QJsonValue &Element : RequireArray(Params)) {
        const QJsonObject Play = RequireObject(Element);
        Plays.append({RequireInt(Play, QStringLiteral("id")), RequireNumber(Play, QStringLiteral("date"))});
    }
    return Plays;
}

} // namespace

QByteArray TRequestHandler::AddPlays(TPlayKind Kind, const QJsonValue &Params)
{
    FStorage.AddPlays(Kind, RequirePlays(Params));
    return Ok();
}

QByteArray TRequestHandler::AddDayPlays(const QJsonValue &Params)
{
    const QJsonObject Object = RequireObject(Params);
    // Both lists are checked before anything is written.
    const QList<TPlay> Songs = RequirePlays(Object.value(QStringLiteral("songs")));
    const QList<TPlay> Artists = RequirePlays(Object.value(QStringLiteral("artists")));
    const auto [AddedSongs, AddedArtists] = FStorage.AddDayPlays(Songs, Artists);
    return Ok({{QStringLiteral("songs"), AddedSongs}, {QStringLiteral("artists"), AddedArtists}});
}

QByteArray TRequestHandler::ReplaceDayPlays(const QJsonValue &Params)
{
    const QJsonObject Object = RequireObject(Params);
    const double From = RequireNumber(Object, QStringLiteral("from"));
    const double To = RequireNumber(Object, QStringLiteral("to"));
    const QList<TPlay> Songs = RequirePlays(Object.value(QStringLiteral("songs")));
    const QList<TPlay> Artists = RequirePlays(Object.value(QStringLiteral("artists")));
    if (!(From <= To))
        throw ERequestError(QStringLiteral("Początek zakresu jest późniejszy niż jego koniec."));
    // A play outside the window would survive the next replacement of the same day.
    for (const QList<TPlay> *Plays : {&Songs, &Artists})
        for (const TPlay &Play : *Plays)
            if (Play.Time < From || Play.Time > To)
                throw ERequestError(QStringLiteral("Odtworzenie poza zakresem dnia."));
    const auto [RemovedSongs, RemovedArtists] = FStorage.ReplacePlays(From, To, Songs, Artists);
    return Ok({{QStringLiteral("removedSongs"), RemovedSongs},
               {QStringLiteral("removedArtists"), RemovedArtists},
               {QStringLiteral("songs"), int(Songs.size())},
               {QStringLiteral("artists"), int(Artists.size())}});
}

QByteArray TRequestHandler::GetServerInfo(const QJsonValue &)
{
    if (FMode == TSessionMode::Group)
        return Ok({{QStringLiteral("folder"), FStorage.Folder()},
                   {QStringLiteral("group"), true},
                   {QStringLiteral("stationId"), FStation}});
    return Ok({{QStringLiteral("folder"), FStorage.Folder()}});
}

QByteArray TRequestHandler::AddSongsPlayTime(const QJsonValue &Params)
{
    return AddPlays(TPlayKind::Songs, Params);
}

QByteArray TRequestHandler::AddArtistsPlayTime(const QJsonValue &Params)
{
    return AddPlays(TPlayKind::Artists, Params);
}

namespace {

QList<int> RequireIds(const QJsonObject &Object)
{
    const QJsonValue IdsValue = Object.value(QStringLiteral("ids"));
    if (!IdsValue.isArray())
        WrongType(QStringLiteral("ids"), "tablica liczb całkowitych");
    QList<int> Ids;
    for (const QJsonValue &Id : IdsValue.toArray())
        Ids.append(ToInt(Id, QStringLiteral("ids")));
    return Ids;
}

} // namespace

QByteArray TRequestHandler::ManyPlayStats(TPlayKind Kind, const QJsonValue &Params)
{
    const QJsonObject Object = RequireObject(Params);
    const bool Played = OptBool(Object, QStringLiteral("played"));
    const QList<int> Ids = Played ? QList<int>() : RequireIds(Object);
    const TWindow Window = PlayWindow(Object);
    const QList<TPlayStats> Answers = Played ? FStorage.PlayedStats(Kind, Window.From, Window.To)
                                             : FStorage.PlayStats(Kind, Ids, Window.From, Window.To);
    // Written directly: answers for the whole library are common and QJsonArray is slow at that size.
    QByteArray Result = "[";
    Result.reserve(Answers.size() * 40);
    for (const TPlayStats &Stats : Answers) {
        if (Result.size() > 1)
            Result.append(',');
        Result.append("{\"id\":").append(QByteArray::number(Stats.Id));
        Result.append(",\"count\":").append(QByteArray::number(Stats.Count));
        if (Stats.Count > 0)
            AppendJsonDouble(Result.append(",\"newest\":"), Stats.Newest);
        Result.append('}');
    }
    Result.append(']');
    return OkReply(Result);
}

QByteArray TRequestHandler::GetSongsPlayStats(const QJsonValue &Params)
{
    return ManyPlayStats(TPlayKind::Songs, Params);
}

QByteArray TRequestHandler::GetArtistsPlayStats(const QJsonValue &Params)
{
    return ManyPlayStats(TPlayKind::Artists, Params);
}

QByteArray TRequestHandler::ManyPlayTimes(TPlayKind Kind, const QJsonValue &Params)
{
    const QJsonObject Object = RequireObject(Params);
    const QList<int> Ids = RequireIds(Object);
    const TWindow Window = PlayWindow(Object);
    QByteArray Result = "[";
    for (const QList<double> &Times : FStorage.PlayTimes(Kind, Ids, Window.From, Window.To)) {
        if (Result.size() > 1)
            Result.append(',');
        Result.append('[');
        for (qsizetype I = 0; I < Times.size(); ++I) {
            if (I > 0)
                Result.append(',');
            AppendJsonDouble(Result, Times.at(I));
        }
        Result.append(']');
    }
    Result.append(']');
    return OkReply(Result);
}

QByteArray TRequestHandler::GetSongsPlayTimes(const QJsonValue &Params)
{
    return ManyPlayTimes(TPlayKind::Songs, Params);
}

QByteArray TRequestHandler::GetArtistsPlayTimes(const QJsonValue &Params)
{
    return ManyPlayTimes(TPlayKind::Artists, Params);
}

QByteArray TRequestHandler::GetChanges(const QJsonValue &Params)
{
    const std::optional<double> Since = OptNumber(RequireObject(Params), QStringLiteral("since"));
    if (!Since)
        throw ERequestError(QStringLiteral("Brak parametru \"since\"."));
    if (std::trunc(*Since) != *Since || *Since < -1)
        WrongType(QStringLiteral("since"), "wersja biblioteki lub -1");
    const TChanges Changes = FStorage.Changes(qint64(*Since));
    static const std::pair<TRecordKind, const char *> Kinds[] = {{TRecordKind::Songs, "songs"},
                                                                 {TRecordKind::Artists, "artists"},
                                                                 {TRecordKind::Albums, "albums"},
                                                                 {TRecordKind::Labels, "labels"}};
    QByteArray Data =
        "{\"version\":" + QByteArray::number(Changes.Version) + ",\"cleared\":" + (Changes.Cleared ? "true" : "false");
    for (const auto &[Kind, Name] : Kinds)
        Data.append(",\"").append(Name).append("\":").append(Changes.Records.at(Kind));
    Data.append(",\"deleted\":{");
    bool First = true;
    for (const auto &[Kind, Name] : Kinds) {
        Data.append(First ? "\"" : ",\"").append(Name).append("\":");
        First = false;
        const auto It = Changes.Deleted.find(Kind);
        Data.append(JsonAscii(IdArray(It == Changes.Deleted.end() ? QList<int>() : It->second)));
    }
    Data.append("}}");
    return OkReply(Data);
}

QByteArray TRequestHandler::ClearHistory(const QJsonValue &)
{
    FStorage.ClearHistory();
    return Ok();
}

QByteArray TRequestHandler::Close(const QJsonValue &)
{
    FCloseRequested = true;
    return Ok();
}
