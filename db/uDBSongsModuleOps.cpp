// The library operations of TDBSongsModule: songs, play history, artists, albums and labels.
#include "db/uDBSongsModule.h"
#include "db/uLibraryBatch.h"

#include "core/uTDateTime.h"
#include "db/uSongData.h"
#include "rules/uArFreqGroups.h"

#include <QSet>

namespace {
// Reads up to the terminating zero, so Text must be a zero-terminated UTF-16 literal.
QString Key(const char16_t *Text)
{
    return QString::fromUtf16(Text);
}

// Gives -1 both for a failed request and for a reply whose "id" is absent or not an integer, so
// callers need a single test for a negative id.
int ReplyId(const std::optional<QJsonValue> &Data)
{
    return Data ? Data->toObject().value(Key(u"id")).toInt(-1) : -1;
}

QJsonObject IdParams(int Id)
{
    return QJsonObject{{Key(u"id"), Id}};
}
} // namespace

// ---- Songs

TDBSong *TDBSongsModule::FindSong(int Id)
{
    // The guard covers the lookup alone. Methods that go on to read the song take the same
    // recursive lock first and keep it until they are done.
    std::lock_guard Guard(FLock);
    const auto It = FSongs.find(Id);
    return It == FSongs.end() ? nullptr : It->second.get();
}

// A change being announced on another thread may already have copied the old hook, so the old one
// can still run once after this returns.
void TDBSongsModule::SetSongsChangedHook(TSongsChangedHook Hook)
{
    std::lock_guard Guard(FHookLock);
    FSongsChanged = std::move(Hook);
}

void TDBSongsModule::SongsChanged(const QList<int> &Ids)
{
    // The version moves before the hook runs, so a hook that asks for LibraryVersion sees the new
    // number.
    ++FLibraryVersion;
    TSongsChangedHook Hook;
    {
        // The hook is copied under its lock and called outside it. FHookLock is not recursive, so
        // a hook that called SetSongsChangedHook would otherwise block itself.
        std::lock_guard Guard(FHookLock);
        Hook = FSongsChanged;
    }
    if (Hook)
        Hook(Ids);
}

// The song is turned into JSON here, on the calling thread, so a later change to it needs another
// call. Its names are then looked up again, because its artist, album or label ids may have
// changed.
bool TDBSongsModule::SaveSong(TDBSong *Song)
{
    QueueRequest(Key(u"updateSong"), Song->ToJSON());
    FillSongNames(*Song);
    SongsChanged({Song->Id});
    return true;
}

// The server chooses the id: a new song goes out with id -1 and the reply names the real one. If
// the reply says 812 and no song 812 is loaded, the song gets Id 812 and moves into FSongs. After
// a failed request, or when 812 is already taken, Song keeps Id -1 and stays with the caller. An
// existing song returns true without being moved, so the result alone does not tell who owns it.
bool TDBSongsModule::SaveSong(std::unique_ptr<TDBSong> &Song)
{
    if (Song->Id != -1)
        return SaveSong(Song.get());
    QJsonObject Params = Song->ToJSON();
    Params.insert(Key(u"id"), -1);
    const int NewId = ReplyId(SyncRequest(Key(u"updateSong"), Params));
    if (NewId < 0)
        return false;
    std::lock_guard Guard(FLock);
    // Tested before the move, because emplace may consume the pointer even when the key is taken,
    // and the caller would then lose its song.
    if (FSongs.count(NewId))
        return false;
    Song->Id = NewId;
    FillSongNames(*Song);
    FSongs.emplace(NewId, std::move(Song));
    // The version moves without a call to the hook, which is told of changed or removed songs;
    // this one is new.
    ++FLibraryVersion;
    return true;
}

// Makes up to three awaited requests (artist, album, song) while holding the library lock, so
// nobody else can add the same artist or album between lookup and creation. A non-negative id in
// the record is used as it is, and its name is then ignored. When an artist or album cannot be
// created, the song is still saved, with -1 in that place.
int TDBSongsModule::AddImportedSong(const TSongData &Record)
{
    std::lock_guard Guard(FLock);
    auto Song = std::make_unique<TDBSong>(-1);
    int ArtistId = Record.Art_Id;
    if (ArtistId < 0 && !Record.ArtName.isEmpty())
        ArtistId = FindArtistId(Record.ArtName, true);
    Song->Art_Id = ArtistId;
    int AlbumId = Record.Album_Id;
    // Comes after the artist is settled, because an album is searched for by title together with
    // its artist's id.
    if (AlbumId < 0 && !Record.AlbumTitle.isEmpty())
        AlbumId = FindAlbumId(Record.AlbumTitle, ArtistId, true);
    Song->Album_Id = AlbumId;
    Song->Title = Record.Title;
    Song->Song_Time = Record.PlayTime;
    Song->Category = Record.Category;
    Song->Song_Info = Record.Info;
    Song->Time_Rest = Record.TimeRest;
    Song->Time_Rest2 = Record.TimeRest2;
    Song->Time_Rest3 = Record.TimeRest3;
    Song->Freq_Rest = Record.FreqGroup;
    Song->Label1_Id = Record.Label1_Id;
    Song->Label2_Id = Record.Label2_Id;
    Song->SYear = Record.Year;
    // The braced lists here and below for ZAIKS and Chars are matched by position, so their order
    // has to follow the types they fill.
    Song->Cues = {Record.Intro, Record.Outro, Record.FadeIn, Record.FadeOut, Record.Mix, Record.NBegin, Record.NEnd};
    Song->ZAIKS = {Record.Composer, Record.Author, Record.Producer, Record.Company, Record.PublYear};
    Song->Details.Compress = Record.Compress;
    Song->Details.Frequency = Record.Frequency;
    Song->Details.Mode = Record.Mode;
    Song->Details.Quality = Record.Quality;
    Song->Details.Path = Record.Path;
    Song->Details.FileName = Record.FileName;
    Song->Details.Code = Record.Code;
    Song->Details.CreateDate = NowDateTime();
    Song->Chars = {Record.TypeId,     Record.TempoId,      Record.TempoInId, Record.TempoOutId,
                   Record.LanguageId, Record.AtmosphereId, Record.VocalId};
    if (!Record.AddFields.IsEmpty())
        Song->SetAddFields(Record.AddFields);
    FillSongNames(*Song);
    // A successful SaveSong empties Song, so the id is read through this pointer. The library lock
    // is still held, so no other thread can remove the song before that.
    TDBSong *Raw = Song.get();
    return SaveSong(Song) ? Raw->Id : -1;
}

// One hold of the lock spans the lookup and the copy, so another thread that takes the lock cannot
// remove or change the song halfway.
std::optional<TDBSong> TDBSongsModule::SongCopy(int Id)
{
    std::lock_guard Guard(FLock);
    const TDBSong *Song = FindSong(Id);
    if (!Song)
        return std::nullopt;
    return *Song;
}

bool TDBSongsModule::DeleteSong(int Id, const std::function<void()> &Leaving)
{
    // A queued edit of the song sent after its delete would store it again.
    WaitForQueue();
    if (!SyncRequest(Key(u"deleteSong"), IdParams(Id)))
        return false;
    // The song is still in the library here, so a record pointer held by the callback's owner is
    // valid until RemoveSong below.
    if (Leaving)
        Leaving();
    RemoveSong(Id);
    return true;
}

// Touches the memory only and sends nothing to the server. The lock taken here is released before
// the hook is called. An id that is not loaded erases nothing but is announced all the same.
void TDBSongsModule::RemoveSong(int Id)
{
    {
        std::lock_guard Guard(FLock);
        FSongs.erase(Id);
    }
    SongsChanged({Id});
}

// Sends and announces the songs as they stand. Unlike SaveSong it does not look up their artist,
// album and label names again.
void TDBSongsModule::UpdateSongs(const QList<const TDBSong *> &Songs)
{
    QJsonArray List;
    QList<int> Ids;
    for (const TDBSong *Song : Songs) {
        List.append(Song->ToJSON());
        Ids.append(Song->Id);
    }
    QueueBatchRequest(Key(u"updateSongs"), List, 100);
    // An empty list would tell the hook that the whole library changed.
    if (!Ids.isEmpty())
        SongsChanged(Ids);
}

// Assigns into the existing object instead of replacing it, so pointers to the library's song keep
// their address and see the new values. Nothing is sent.
bool TDBSongsModule::ReplaceStoredSong(const TDBSong &Edited)
{
    {
        std::lock_guard Guard(FLock);
        TDBSong *Song = FindSong(Edited.Id);
        if (!Song)
            return false;
        *Song = Edited;
        // The edited copy may carry names that are out of date and its own copy of the category
        // text. This call renews the names and restores the shared text.
        FillSongNames(*Song);
    }
    SongsChanged({Edited.Id});
    return true;
}

// For a song that is not loaded, SongData keeps what the caller put in it, except that a PlayTime
// of -1 becomes 0 in both cases.
bool TDBSongsModule::LoadSongData(TSongData &SongData, int Id)
{
    std::lock_guard Guard(FLock);
    const auto It = FSongs.find(Id);
    const bool Found = It != FSongs.end();
    if (Found)
        FillSongDataFromDBSong(SongData, *It->second);
    if (SongData.PlayTime == -1)
        SongData.SetPlayTime(0);
    return Found;
}

// Walks the songs until the first match, so the cost grows with the library. The title must match
// exactly, including case. Id is left alone when nothing matches.
bool TDBSongsModule::FindSongId(int ArtistId, const QString &Title, int &Id)
{
    std::lock_guard Guard(FLock);
    for (const auto &[SongId, Song] : FSongs) {
        if (Song->Art_Id == ArtistId && Song->Title == Title) {
            Id = SongId;
            return true;
        }
    }
    return false;
}

int TDBSongsModule::SongArtistId(int Id)
{
    std::lock_guard Guard(FLock);
    const TDBSong *Song = FindSong(Id);
    return Song ? Song->Art_Id : -1;
}

// The output parameters are written only when the song is loaded; on false they keep the caller's
// values.
bool TDBSongsModule::SongCharacteristics(int Id, int &Type, int &Year, int &Atmosphere, int &Vocal, int &Language,
                                         int &TempoOut, int &TempoIn, int &Tempo)
{
    std::lock_guard Guard(FLock);
    const TDBSong *Song = FindSong(Id);
    if (!Song)
        return false;
    Type = Song->Chars.TypeId;
    Year = Song->SYear;
    Atmosphere = Song->Chars.AtmosphereId;
    Vocal = Song->Chars.VocalId;
    Language = Song->Chars.LanguageId;
    TempoOut = Song->Chars.TempoOutId;
    TempoIn = Song->Chars.TempoInId;
    Tempo = Song->Chars.TempoId;
    return true;
}

// The callback runs under the library lock, so it must not wait for a thread that needs that lock.
// It must not add or remove songs either: the lock is recursive and would let it, breaking the
// loop's iterator. Changes it makes to a song are not announced from here.
void TDBSongsModule::ForEachSong(const std::function<void(TDBSong &Song)> &Callback)
{
    std::lock_guard Guard(FLock);
    for (auto &Entry : FSongs)
        Callback(*Entry.second);
}

int TDBSongsModule::SongCount()
{
    std::lock_guard Guard(FLock);
    return int(FSongs.size());
}

// The names are derived from the ids, so this has to run again whenever an id changes. An artist
// or album that is not loaded leaves an empty text, not the previous one. The song need not be in
// the library yet.
void TDBSongsModule::FillSongNames(TDBSong &Song)
{
    std::lock_guard Guard(FLock);
    const TDBArtistData *Artist = FArtists.Find(Song.Art_Id);
    Song.Art_Name = Artist ? Artist->Name : QString();
    const TDBAlbum *Album = FAlbums.Find(Song.Album_Id);
    Song.Album_Title = Album ? Album->Title : QString();
    Song.LabValue1 = FLabels.Value(Song.Label1_Id);
    Song.LabValue2 = FLabels.Value(Song.Label2_Id);
    // The songs of a category share one copy of its text: a category query over the whole
    // library then compares with one string already in the cache, not a hundred thousand
    // scattered ones, and the library holds one allocation instead of one per song.
    const auto Known = FCategoryTexts.constFind(Song.Category);
    // The first song with the category "Pop" puts its text into the set; the second finds it and,
    // as QString shares its data on assignment, drops its own copy for that one.
    if (Known != FCategoryTexts.cend())
        Song.Category = *Known;
    else
        FCategoryTexts.insert(Song.Category);
}

void TDBSongsModule::RefreshLabelNames()
{
    std::lock_guard Guard(FLock);
    for (auto &Entry : FSongs) {
        TDBSong &Song = *Entry.second;
        // If label 7 was removed, a song with Label1_Id 7 gets -1 here, before its text is looked
        // up. No song is sent to the server.
        if (!FLabels.Contains(Song.Label1_Id))
            Song.Label1_Id = -1;
        if (!FLabels.Contains(Song.Label2_Id))
            Song.Label2_Id = -1;
        Song.LabValue1 = FLabels.Value(Song.Label1_Id);
        Song.LabValue2 = FLabels.Value(Song.Label2_Id);
    }
}

// The lists and the server are cleared under one hold of the lock, so no other thread can fill the
// lists in between. The hook is called after that hold ends.
void TDBSongsModule::ClearAll()
{
    {
        std::lock_guard Guard(FLock);
        FSongs.clear();
        FArtists.Clear();
        FAlbums.Clear();
        FLabels.Clear();
        SyncRequest(Key(u"clearAll"), QJsonObject());
    }
    // The server numbers the songs of a new library from the start again.
    SongsChanged({});
}

// ---- Play history

QJsonObject TDBSongsModule::PlayParams(int Id, TDateTime From, TDateTime To, bool Total) const
{
    // With Total the range is left out altogether, so From and To have no effect.
    if (Total)
        return QJsonObject{{Key(u"id"), Id}, {Key(u"total"), true}};
    return QJsonObject{{Key(u"id"), Id}, {Key(u"from"), From}, {Key(u"to"), To}};
}

// The same request answers four questions, told apart by its parameters: "from" with "to", or
// "total", are read as an array of dates; "newest" and "any" are read as an object with "exists".
static QString PlayRequest(bool IsArtist)
{
    return IsArtist ? QStringLiteral("getArtistPlayTimes") : QStringLiteral("getSongPlayTimes");
}

// Nothing means the request failed; an empty array means there were no plays.
std::optional<QJsonArray> TDBSongsModule::PlayDatesData(int Id, bool IsArtist, TDateTime From, TDateTime To, bool Total)
{
    const auto Data = SyncRequest(PlayRequest(IsArtist), PlayParams(Id, From, To, Total));
    if (!Data)
        return std::nullopt;
    return Data->toArray();
}

// Appends to List without clearing it first, and leaves it untouched on failure.
bool TDBSongsModule::PlayDates(int Id, bool IsArtist, TDateTime From, TDateTime To, bool Total, QStringList &List)
{
    const auto Dates = PlayDatesData(Id, IsArtist, From, To, Total);
    if (!Dates)
        return false;
    for (const QJsonValue &V : *Dates)
        List.append(DecodeDateTime(V.toDouble()).toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")));
    return true;
}

// Fetches the dates and counts them. A failed request gives 0, just like a song without plays.
int TDBSongsModule::CountPlays(int Id, bool IsArtist, TDateTime From, TDateTime To, bool Total)
{
    const auto Dates = PlayDatesData(Id, IsArtist, From, To, Total);
    return Dates ? int(Dates->size()) : 0;
}

// One awaited request per loaded song. With Now at 45000.5 the range starts at 44635.5, as dates
// count in days. The name is copied under the lock because the song may be gone by the time the
// count arrives. A song whose request fails stays in the result with 0 plays.
QList<TDBSongsModule::TSongPlayCount> TDBSongsModule::YearPlayCounts(const QList<int> &Ids, TDateTime Now)
{
    QList<TSongPlayCount> Counts;
    for (int Id : Ids) {
        TSongPlayCount Count{Id, {}, 0};
        {
            std::lock_guard Guard(FLock);
            const TDBSong *Song = FindSong(Id);
            if (!Song)
                continue;
            Count.Name = Song->Art_Name + QStringLiteral(" - ") + Song->Title;
        }
        // Not under the lock: the library may be changed while the server answers.
        Count.Plays = CountPlays(Id, false, Now - 365, Now, false);
        Counts.append(Count);
    }
    return Counts;
}

std::optional<QJsonObject> TDBSongsModule::PlayQuery(int Id, bool IsArtist, const QString &Flag)
{
    const auto Data = SyncRequest(PlayRequest(IsArtist), QJsonObject{{Key(u"id"), Id}, {Flag, true}});
    if (!Data)
        return std::nullopt;
    return Data->toObject();
}

// False covers both a failed request and no plays at all; Date is then unchanged.
bool TDBSongsModule::LastPlayDate(int Id, bool IsArtist, TDateTime &Date)
{
    const auto Data = PlayQuery(Id, IsArtist, Key(u"newest"));
    if (!Data || !Data->value(Key(u"exists")).toBool())
        return false;
    Date = Data->value(Key(u"playDate")).toDouble();
    return true;
}

bool TDBSongsModule::HasPlays(int Id, bool IsArtist)
{
    const auto Data = PlayQuery(Id, IsArtist, Key(u"any"));
    return Data && Data->value(Key(u"exists")).toBool();
}

void TDBSongsModule::AddSongPlays(const QJsonArray &Plays)
{
    QueueRequest(Key(u"addSongsPlayTime"), Plays);
}

void TDBSongsModule::AddArtistPlays(const QJsonArray &Plays)
{
    QueueRequest(Key(u"addArtistsPlayTime"), Plays);
}

// Goes to the client directly because SyncRequest would report the failure to the user itself. An
// empty result means success, so each failure path has to return some text.
QString TDBSongsModule::AddDayPlays(const QJsonArray &Songs, const QJsonArray &Artists)
{
    const std::optional<QJsonObject> Reply =
        FClient->RequestObj(Key(u"addDayPlays"), QJsonObject{{Key(u"songs"), Songs}, {Key(u"artists"), Artists}});
    if (!Reply)
        return FClient->ConnectionLost() ? Key(u"Połączenie z serwerem bazy danych zostało przerwane.")
                                         : Key(u"Problem z płączeniem do bazy danych");
    if (Reply->value(Key(u"code")).toString() == Key(u"error")) {
        const QJsonValue Data = Reply->value(Key(u"data"));
        // An error reply with no usable text, such as an empty "data", gets a general message;
        // passing the empty string on would read as success.
        return Data.isString() && !Data.toString().isEmpty() ? Data.toString() : Key(u"Błąd bazy danych.");
    }
    return QString();
}

// Plays are asked from the server when needed, so there is no list to clear here, and the library
// version does not follow them.
void TDBSongsModule::ClearHistory()
{
    SyncRequest(Key(u"clearHistory"), QJsonObject());
}

// ---- Artists

QString TDBSongsModule::ArtistName(int Id)
{
    std::lock_guard Guard(FLock);
    const TDBArtistData *A = FArtists.Find(Id);
    return A ? A->Name : QString();
}

bool TDBSongsModule::ArtistAliasIds(int Id, int &Alias1, int &Alias2)
{
    std::lock_guard Guard(FLock);
    const TDBArtistData *A = FArtists.Find(Id);
    if (!A)
        return false;
    Alias1 = A->Alias1;
    Alias2 = A->Alias2;
    return true;
}

bool TDBSongsModule::ArtistFreqGroup(int Id, int &Group)
{
    std::lock_guard Guard(FLock);
    const TDBArtistData *A = FArtists.Find(Id);
    if (!A)
        return false;
    Group = A->FreqGroup;
    return true;
}

// The lock is held from the search until the new artist is in the list, so two threads asking for
// the same unknown name do not both create it. A new artist has no aliases and takes the default
// frequency group, or -1 when ArFreqGroups does not exist.
int TDBSongsModule::FindArtistId(const QString &Name, bool Create)
{
    std::lock_guard Guard(FLock);
    const int Id = FArtists.FindIdByName(Name);
    if (Id >= 0 || !Create)
        return Id;
    const int Group = ArFreqGroups ? ArFreqGroups->DefArtGr() : -1;
    const TDBArtistData *A = AddArtist(Name, -1, -1, Group);
    return A ? A->Id : -1;
}

TDBArtistData *TDBSongsModule::AddArtist(const QString &Name, int Alias1, int Alias2, int FreqGroup)
{
    std::lock_guard Guard(FLock);
    auto Artist = std::make_unique<TDBArtistData>();
    Artist->Update(Name, Alias1, Alias2, FreqGroup);
    const int Id = ReplyId(SyncRequest(Key(u"updateArtist"), Artist->ToJSON(false)));
    if (Id < 0)
        return nullptr;
    Artist->Id = Id;
    TDBArtistData *Raw = Artist.get();
    // Raw is used only if the list accepted the artist; otherwise the result is whatever the list
    // holds under that id.
    return FArtists.Add(std::move(Artist)) ? Raw : FArtists.Find(Id);
}

// Only queues the request. The library's artist and the Art_Name of its songs are not touched
// here; ReplaceStoredArtist does that part and sends nothing.
void TDBSongsModule::UpdateArtist(const TDBArtistData &Artist)
{
    QueueRequest(Key(u"updateArtist"), Artist.ToJSON(true));
}

bool TDBSongsModule::ReplaceStoredArtist(const TDBArtistData &Edited)
{
    QList<int> Songs;
    {
        std::lock_guard Guard(FLock);
        TDBArtistData *Artist = FArtists.Find(Edited.Id);
        if (!Artist)
            return false;
        *Artist = Edited;
        for (auto &[Id, Song] : FSongs)
            if (Song->Art_Id == Edited.Id) {
                Song->Art_Name = Edited.Name;
                Songs.append(Id);
            }
    }
    // Skipped for an artist without songs, since an empty list would stand for the whole library.
    if (!Songs.isEmpty())
        SongsChanged(Songs);
    return true;
}

// Sends one request with the artist's id, then removes the artist's songs and albums from memory
// along with the artist. The song ids are gathered during the erase, because afterwards nothing in
// the list tells which songs went.
void TDBSongsModule::DeleteArtist(int Id)
{
    QueueRequest(Key(u"deleteArtist"), IdParams(Id));
    QList<int> Songs;
    {
        std::lock_guard Guard(FLock);
        std::erase_if(FSongs, [Id, &Songs](const auto &Entry) {
            if (Entry.second->Art_Id != Id)
                return false;
            Songs.append(Entry.first);
            return true;
        });
        FAlbums.RemoveOfArtist(Id);
        FArtists.Remove(Id);
        // Other artists may name this one as an alias, and would otherwise point at an id that is
        // gone.
        FArtists.ClearAliasesTo(Id);
    }
    if (!Songs.isEmpty())
        SongsChanged(Songs);
}

void TDBSongsModule::ForEachArtist(const std::function<void(const TDBArtistData &Artist)> &Callback)
{
    std::lock_guard Guard(FLock);
    FArtists.ForEach(Callback);
}

int TDBSongsModule::ArtistCount()
{
    std::lock_guard Guard(FLock);
    return FArtists.Count();
}

// ---- Albums

QString TDBSongsModule::AlbumTitle(int Id)
{
    std::lock_guard Guard(FLock);
    const TDBAlbum *A = FAlbums.Find(Id);
    return A ? A->Title : QString();
}

// Replaces the contents of List, unlike PlayDates, which appends.
void TDBSongsModule::AlbumsOfArtist(int ArtistId, QList<TDBAlbum> &List)
{
    std::lock_guard Guard(FLock);
    List = FAlbums.OfArtist(ArtistId);
}

// The same title under another artist is a different album. A new one is created with year -1,
// which stands for no year.
int TDBSongsModule::FindAlbumId(const QString &Title, int ArtistId, bool Create)
{
    std::lock_guard Guard(FLock);
    const int Id = FAlbums.FindId(Title, ArtistId);
    if (Id >= 0 || !Create)
        return Id;
    return AddAlbum(Title, ArtistId, -1);
}

int TDBSongsModule::AddAlbum(const QString &Title, int ArtistId, int Year)
{
    std::lock_guard Guard(FLock);
    const int Id = ReplyId(SyncRequest(Key(u"updateAlbum"), NewAlbumRecord(TDBAlbum{-1, Title, ArtistId, Year})));
    if (Id < 0)
        return -1;
    // The album enters the list only after the server has given it an id, so a failed request
    // leaves the list as it was.
    FAlbums.Add(std::make_unique<TDBAlbum>(TDBAlbum{Id, Title, ArtistId, Year}));
    return Id;
}

void TDBSongsModule::UpdateAlbum(int Id, const QString &Title, int Year)
{
    // No "artistId": an album never moves to another artist on the server.
    QueueRequest(Key(u"updateAlbum"), QJsonObject{{Key(u"title"), Title}, {Key(u"id"), Id}, {Key(u"year"), Year}});
    std::lock_guard Guard(FLock);
    if (TDBAlbum *A = FAlbums.Find(Id)) {
        A->Title = Title;
        A->Year = Year;
    }
}

void TDBSongsModule::DeleteAlbum(int Id)
{
    QueueRequest(Key(u"deleteAlbum"), IdParams(Id));
    std::lock_guard Guard(FLock);
    FAlbums.Remove(Id);
}

int TDBSongsModule::AlbumCount()
{
    std::lock_guard Guard(FLock);
    return FAlbums.Count();
}

// ---- Labels

QString TDBSongsModule::LabelName(int Id)
{
    std::lock_guard Guard(FLock);
    return FLabels.Value(Id);
}

void TDBSongsModule::ForEachLabel(const std::function<void(int Id, const QString &Value)> &Callback)
{
    std::lock_guard Guard(FLock);
    FLabels.ForEach(Callback);
}

// Returns the id the server gave and does not put the label into FLabels. FindOrAddLabel works the
// other way round: the list gives the id and the server is told it.
int TDBSongsModule::AddLabel(const QString &Value)
{
    return ReplyId(SyncRequest(Key(u"updateLabel"), QJsonObject{{Key(u"value"), Value}, {Key(u"id"), -1}}));
}

int TDBSongsModule::FindOrAddLabel(const QString &Value)
{
    std::lock_guard Guard(FLock);
    int Id = FLabels.FindId(Value);
    if (Id >= 0)
        return Id;
    Id = FLabels.Create(Value);
    // Queued requests go out in order, so a song queued later with this label reaches the server
    // after the label itself.
    if (Id >= 0)
        QueueRequest(Key(u"updateLabel"), QJsonObject{{Key(u"value"), Value}, {Key(u"id"), Id}});
    return Id;
}

void TDBSongsModule::ApplyLabelEdits(const QList<QPair<int, QString>> &Edits, const QList<int> &Deleted)
{
    std::lock_guard Guard(FLock);
    QList<int> Changed;
    bool NamedExisting = false;
    for (const auto &[Id, Value] : Edits) {
        if (Id >= 0 && FLabels.Contains(Id)) {
            NamedExisting = true;
            // Only a text that differs is sent. If label 3 is "Rock" and the edit says "Rock", no
            // request is queued, though the songs' label texts are still refreshed below.
            if (FLabels.Value(Id) != Value) {
                FLabels.SetValue(Id, Value);
                Changed.append(Id);
            }
        } else {
            FLabels.Create(Value);
        }
    }
    for (int Id : Deleted)
        FLabels.Remove(Id);
    for (int Id : Deleted)
        QueueRequest(Key(u"deleteLabel"), IdParams(Id));
    for (int Id : Changed)
        QueueRequest(Key(u"updateLabel"), QJsonObject{{Key(u"value"), FLabels.Value(Id)}, {Key(u"id"), Id}});
    // Songs must not keep showing (or pointing at) a label that was just deleted.
    if (NamedExisting || !Deleted.isEmpty())
        RefreshLabelNames();
}

int TDBSongsModule::LabelCount()
{
    std::lock_guard Guard(FLock);
    return FLabels.Count();
}
