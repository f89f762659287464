/*
 * Answers when and how often a song or artist was played by joining two sources: the open days'
 * plays held in memory and the server's history for the days before. Loading first finds the range
 * FFirstDay to FLastMoment, then reads its day files row by row into FSongs and FArtists. A window
 * question looks in memory first and turns to the database side when the window starts before
 * FFirstDay or no day is open. There the preloaded plays answer if they can, otherwise a request
 * goes out. Memos and preloaded plays last until ClearMemos, so a preload must come after it.
 */
#include "generation/uStatsCache.h"

#include "core/uArUtils.h"
#include "core/uTimeUnits.h"
#include "db/uDBSongsModule.h"
#include "generation/uPlayReplyReader.h"
#include "playlists/uDayPlaylistFiles.h"
#include "playlists/uResultSongData.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

namespace {

// A TDateTime counts days, so a second is a fraction of 1. It turns row times into moments and
// ends a day one second before the next midnight.
constexpr TDateTime OneSecond = 1.0 / SecondsPerDay;
// Beyond any play the server can hold: the open end of a preloaded window.
constexpr TDateTime FarFuture = 2958465.0; // 31.12.9999

TDateTime DatePart(TDateTime Value)
{
    return std::floor(Value);
}

// The last name of the folder (in name order) that encodes a date; 0 when none does.
TDateTime LastDatedName(QStringList Names, const std::function<void(TDateTime)> &EachDate = {})
{
    // Callers take the result as the newest date, so the file names must sort in date order.
    // EachDate sees the dates in that same order.
    Names.sort();
    TDateTime Last = 0;
    for (const QString &Name : std::as_const(Names)) {
        const TDateTime Date = FileNameToDate(Name);
        if (Date == 0)
            continue;
        Last = Date;
        if (EachDate)
            EachDate(Date);
    }
    return Last;
}

// With Total the bounds are left out of the request altogether, which is why callers can pass 0
// for both.
QJsonObject WindowParams(TDateTime From, TDateTime To, bool Total)
{
    if (Total)
        return {{QStringLiteral("total"), true}};
    return {{QStringLiteral("from"), From}, {QStringLiteral("to"), To}};
}

QJsonObject IdsParams(const QList<int> &Ids, TDateTime From, TDateTime To, bool Total)
{
    QJsonObject Params = WindowParams(From, To, Total);
    QJsonArray IdArray;
    for (const int Id : Ids)
        IdArray.append(Id);
    Params.insert(QStringLiteral("ids"), IdArray);
    return Params;
}

// The data of a reply no plain reader took, read the general way; nothing on failure.
std::optional<QJsonArray> ReplyArray(const QByteArray &Line)
{
    const auto Data = SongsModule->ReplyData(Line);
    if (!Data || !Data->isArray())
        return std::nullopt;
    return Data->toArray();
}

// Puts the history questions to the global SongsModule. It can be null, so each method checks it,
// directly or through Stats, and then answers with nothing, 0 or false. The batch questions fetch
// the raw reply line and try a specialised reader first, then the general JSON route.
class TSongsModuleHistory : public IPlayHistory
{
public:
    std::optional<QList<TDateTime>> PlayMoments(int Id, bool IsArtist, TDateTime From, TDateTime To,
                                                bool Total) override
    {
        if (!SongsModule)
            return std::nullopt;
        QJsonObject Params = WindowParams(From, To, Total);
        Params.insert(QStringLiteral("id"), Id);
        const auto Data = SongsModule->SyncRequest(
            IsArtist ? QStringLiteral("getArtistPlayTimes") : QStringLiteral("getSongPlayTimes"), Params);
        if (!Data || !Data->isArray())
            return std::nullopt;
        QList<TDateTime> Moments;
        for (const QJsonValue &V : Data->toArray())
            Moments.append(V.toDouble());
        return Moments;
    }
    int CountPlays(int Id, bool IsArtist, TDateTime From, TDateTime To, bool Total) override
    {
        return SongsModule ? SongsModule->CountPlays(Id, IsArtist, From, To, Total) : 0;
    }
    bool LastPlayDate(int Id, bool IsArtist, TDateTime &Date) override
    {
        return SongsModule && SongsModule->LastPlayDate(Id, IsArtist, Date);
    }
    std::optional<std::vector<TPlayStat>> PlayStats(const QList<int> &Ids, bool IsArtist, TDateTime From, TDateTime To,
                                                    bool Total) override
    {
        return Stats(StatsRequest(IsArtist), IdsParams(Ids, From, To, Total));
    }
    std::optional<std::vector<TPlayStat>> PlayedStats(bool IsArtist, TDateTime From, TDateTime To, bool Total) override
    {
        QJsonObject Params = WindowParams(From, To, Total);
        Params.insert(QStringLiteral("played"), true);
        return Stats(StatsRequest(IsArtist), Params);
    }
    std::optional<std::vector<QList<TDateTime>>> ManyPlayMoments(const QList<int> &Ids, bool IsArtist, TDateTime From,
                                                                 TDateTime To, bool Total) override
    {
        if (!SongsModule)
            return std::nullopt;
        const QByteArray Line = SongsModule->SyncRequestLine(IsArtist ? QStringLiteral("getArtistsPlayTimes")
                                                                      : QStringLiteral("getSongsPlayTimes"),
                                                             IdsParams(Ids, From, To, Total));
        // The raw line is kept so that a reply this reader declines can still be parsed by
        // ReplyArray below, without a second exchange.
        if (auto Read = ReadPlayTimesReply(Line))
            return Read;
        const auto Data = ReplyArray(Line);
        if (!Data)
            return std::nullopt;
        const QJsonArray &Lists = *Data;
        std::vector<QList<TDateTime>> Result;
        Result.reserve(size_t(Lists.size()));
        for (const QJsonValue &List : Lists) {
            // Lists belong to ids by position alone. Skipping a malformed one would shift the
            // later lists onto the wrong ids, so the whole answer is dropped.
            if (!List.isArray())
                return std::nullopt;
            QList<TDateTime> &Moments = Result.emplace_back();
            for (const QJsonValue &V : List.toArray())
                Moments.append(V.toDouble());
        }
        return Result;
    }

private:
    static QString StatsRequest(bool IsArtist)
    {
        return IsArtist ? QStringLiteral("getArtistsPlayStats") : QStringLiteral("getSongsPlayStats");
    }
    static std::optional<std::vector<TPlayStat>> Stats(const QString &Request, const QJsonObject &Params)
    {
        if (!SongsModule)
            return std::nullopt;
        const QByteArray Line = SongsModule->SyncRequestLine(Request, Params);
        if (auto Read = ReadPlayStatsReply(Line))
            return Read;
        return ReadStats(ReplyArray(Line));
    }
    static std::optional<std::vector<TPlayStat>> ReadStats(const std::optional<QJsonArray> &Data)
    {
        if (!Data)
            return std::nullopt;
        std::vector<TPlayStat> Stats;
        Stats.reserve(size_t(Data->size()));
        for (const QJsonValue &V : *Data) {
            const QJsonObject Element = V.toObject();
            // A missing field does not fail the reply: the id becomes -1, the count and the newest
            // moment 0.
            Stats.push_back({Element.value(QStringLiteral("id")).toInt(-1),
                             Element.value(QStringLiteral("count")).toInt(),
                             Element.value(QStringLiteral("newest")).toDouble()});
        }
        return Stats;
    }
};

} // namespace

IPlayHistoryPtr SongsModuleHistory()
{
    return std::make_shared<TSongsModuleHistory>();
}

std::optional<std::vector<QList<TDateTime>>> IPlayHistory::ManyPlayMoments(const QList<int> &Ids, bool IsArtist,
                                                                           TDateTime From, TDateTime To, bool Total)
{
    std::vector<QList<TDateTime>> Result;
    Result.reserve(size_t(Ids.size()));
    for (const int Id : Ids) {
        auto Moments = PlayMoments(Id, IsArtist, From, To, Total);
        // One failed id fails the whole batch, because a result with a gap could no longer be
        // matched to Ids by position.
        if (!Moments)
            return std::nullopt;
        Result.push_back(std::move(*Moments));
    }
    return Result;
}

// ---- TPreloadedPlays

bool TPreloadedPlays::Fill(IPlayHistory &History, bool IsArtist, TDateTime From, TEntries &Entries)
{
    // The window's end is FarFuture, so plays the server dates later than now are counted too.
    // Moments stay unset here; Count fetches them when a question needs them.
    const auto Stats = History.PlayedStats(IsArtist, From, FarFuture, false);
    if (!Stats)
        return false;
    Entries.reserve(Stats->size());
    for (const TPlayStat &Stat : *Stats)
        Entries[Stat.Id] = TEntry{Stat, std::nullopt};
    return true;
}

// Loads all or nothing: three exchanges have to succeed, and if one fails the partly filled maps
// are cleared, so no question is answered from half the data. The first exchange covers all time
// and serves Newest; the other two start at From and serve Count.
bool TPreloadedPlays::Load(IPlayHistory &History, TDateTime From)
{
    Clear();
    const auto Newest = History.PlayedStats(false, 0, 0, true);
    if (!Newest || !Fill(History, false, From, FSongs) || !Fill(History, true, From, FArtists)) {
        Clear();
        return false;
    }
    FNewest.reserve(Newest->size());
    for (const TPlayStat &Stat : *Newest)
        FNewest[Stat.Id] = Stat;
    FFrom = From;
    FLoaded = true;
    return true;
}

void TPreloadedPlays::Clear()
{
    FLoaded = false;
    FFrom = 0;
    FSongs.clear();
    FArtists.clear();
    FNewest.clear();
}

// Tries the cheap answers first and compares single moments last. Nothing as a result means "ask
// the server", while 0 is a real answer. A window starting before FFrom is refused, since the
// plays between From and FFrom were not loaded.
std::optional<int> TPreloadedPlays::Count(IPlayHistory &History, int Id, bool IsArtist, TDateTime From, TDateTime To)
{
    if (!FLoaded || From < FFrom)
        return std::nullopt;
    TEntries &Entries = IsArtist ? FArtists : FSongs;
    const auto It = Entries.find(Id);
    // Only ids with plays were sent: any other has none in the window.
    if (It == Entries.end())
        return 0;
    TEntry &Entry = It->second;
    if (Entry.Stat.Count == 0 || From > To || From > Entry.Stat.Newest)
        return 0;
    // The single play is at Stat.Newest, and From lying after it was ruled out above, so the end
    // of the window decides.
    if (Entry.Stat.Count == 1)
        return To >= Entry.Stat.Newest ? 1 : 0;
    // A window over all of the loaded span holds every play counted: no moments needed (the
    // last-play refresh asks this of every song played in the last year).
    if (From <= FFrom && To >= Entry.Stat.Newest)
        return Entry.Stat.Count;
    // The fetch fills this entry through the same map, so Entry is looked at again afterwards.
    // After a failure nothing is stored, and the next question tries the exchange again.
    if (!Entry.Moments && (!FetchMoments(History, IsArtist, Entries) || !Entry.Moments))
        return std::nullopt;
    return int(
        std::count_if(Entry.Moments->begin(), Entry.Moments->end(), [&](TDateTime T) { return From <= T && T <= To; }));
}

bool TPreloadedPlays::FetchMoments(IPlayHistory &History, bool IsArtist, TEntries &Entries) const
{
    // A generation asks about most of the repeatedly played ids sooner or later; one exchange for
    // all of them costs far less than one per id.
    QList<int> Ids;
    for (const auto &[Id, Entry] : Entries)
        if (Entry.Stat.Count > 1 && !Entry.Moments)
            Ids.append(Id);
    const auto Lists = History.ManyPlayMoments(Ids, IsArtist, FFrom, FarFuture, false);
    // The lists are matched to Ids by index, so a reply of another length cannot be assigned and
    // is refused as a whole.
    if (!Lists || Lists->size() != size_t(Ids.size()))
        return false;
    for (size_t I = 0; I < Lists->size(); ++I) {
        const QList<TDateTime> &Moments = (*Lists)[I];
        // Ids came from Entries, so this finds existing keys and adds none, and the reference held
        // by Count stays valid. An empty list is stored as well, which marks the id as fetched.
        Entries[Ids.at(qsizetype(I))].Moments.emplace(Moments.begin(), Moments.end());
    }
    return true;
}

// Three outcomes matter to LastSongPlay: nothing means not loaded, so the server must be asked;
// false means the song is known to have no play; true comes with the moment.
std::optional<std::pair<bool, TDateTime>> TPreloadedPlays::Newest(int Id) const
{
    if (!FLoaded)
        return std::nullopt;
    const auto It = FNewest.find(Id);
    if (It == FNewest.end())
        return std::make_pair(false, TDateTime(0));
    return std::make_pair(It->second.Count > 0, It->second.Newest);
}

// ---- TStatsCache

TStatsCache::TStatsCache(IPlayHistoryPtr History, IPlaylistLibraryPtr Library)
    : FHistory(History ? std::move(History) : SongsModuleHistory()),
      FLibrary(Library ? std::move(Library) : SongsModuleLibrary())
{}

TStatsCache::~TStatsCache() = default;

// Works out which days are open, without reading any plays. They start the day after the last
// accepted one, or at the first current file when nothing was accepted. Returns true when a
// current file lies in that range.
bool TStatsCache::FindOpenRange()
{
    QStringList Names;
    ListDayFiles(Names, TDayFileKind::History);
    const TDateTime LastAccepted = LastDatedName(Names);
    // With accepted files up to day 100 and current files for 99, 101 and 103, the range becomes
    // 101 to 103, and the leftover file for 99 is ignored.
    FFirstDay = LastAccepted == 0 ? 0 : LastAccepted + 1;
    FLastMoment = FFirstDay;

    ListDayFiles(Names, TDayFileKind::Current);
    const TDateTime LastCurrent = LastDatedName(Names, [this](TDateTime Date) {
        if (FFirstDay == 0)
            FFirstDay = FLastMoment = Date;
        else if (Date >= FFirstDay && Date > FLastMoment)
            FLastMoment = Date;
    });
    return LastCurrent != 0 && LastCurrent >= FFirstDay;
}

bool TStatsCache::LoadDays(bool Light, TDateTime From, TDateTime To, const TProgress &Progress)
{
    // Nothing to load counts as success. FFirstDay keeps the value found, so questions about
    // accepted days still reach the server.
    if (!FindOpenRange())
        return true;
    FFirstDay = std::max(FFirstDay, From);
    FLastMoment = std::min(FLastMoment, To);

    // Both end days count: days 10 to 12 give 3, and progress runs 33, 67, 100.
    const int Total = int(std::abs(DatePart(FLastMoment) - DatePart(FFirstDay))) + 1;
    int Done = 0;
    bool Cancel = false;
    for (TDateTime Day = DatePart(FFirstDay); Day <= FLastMoment && !Cancel; Day += 1) {
        // Has to be set before LoadDay, because AddItemPlay builds each moment from FLoadingDay
        // and not from the Day passed along.
        FLoadingDay = Day;
        try {
            LoadDay(Light, Day);
        } catch (...) {
            // An unreadable day loads nothing; the others still count.
        }
        ++Done;
        if (Progress && Total > 0)
            Progress(int(std::nearbyint(Done * 100.0 / Total)), Cancel);
    }
    // Until here FLastMoment marked the start of the last day. Moving it to that day's last second
    // lets windows later in the day, such as an evening one, still meet the open range.
    FLastMoment = DatePart(FLastMoment) + 1 - OneSecond;
    FFirstDay = DatePart(FFirstDay);
    return !Cancel;
}

bool TStatsCache::LoadRecentDays(const TProgress &Progress)
{
    const TDateTime Now = NowDateTime();
    // The window reaches far ahead because days can be generated well before they are played.
    return LoadDays(true, Now - 365, Now + 36525, Progress);
}

bool TStatsCache::LoadDaysFor(TDateTime Day, const TProgress &Progress)
{
    const TDateTime Now = NowDateTime();
    // The span covers both the clock and Day. At Now 1000, Day 3000 gives 635 to 39525, and Day
    // 500 gives 135 to 37525.
    return LoadDays(true, std::min(Now, DatePart(Day)) - 365, std::max(Now, DatePart(Day)) + 36525, Progress);
}

void TStatsCache::LoadDay(bool Light, TDateTime Day)
{
    // Rows arrive one at a time and go straight into AddItemPlay, which takes ownership of each.
    ReadCurrentDay(
        nullptr, Light, [this](std::unique_ptr<TResultSongData> Row) { AddItemPlay(std::move(Row)); }, Day,
        FLibrary.get());
}

bool TStatsCache::PreloadDatabasePlays(TDateTime From)
{
    return FPreloaded.Load(*FHistory, From);
}

// Appends without checking for duplicates: two plays at the same moment count as two.
void TStatsCache::AddMoment(TItems &Items, int Id, TDateTime Moment)
{
    // Blanks and songs that left the library have no id; nobody asks about them.
    if (Id < 0)
        return;
    TCacheItem &Item = Items[Id];
    Item.Id = Id;
    Item.Moments.push_back(Moment);
}

// Keeps just the moment, under both the song and the artist, and frees the row on return. It does
// not widen the open range; LoadDays or SetLoadingDay must have done that.
void TStatsCache::AddItemPlay(std::unique_ptr<TResultSongData> Item)
{
    if (!Item)
        return;
    // Hour is scaled down by 1000 to seconds and added to the day: 3600000 gives 3600 seconds,
    // 1/24 of a day.
    const TDateTime Moment = FLoadingDay + (Item->Hour / 1000) * OneSecond;
    AddMoment(FSongs, Item->Song_Id, Moment);
    AddMoment(FArtists, Item->Art_Id, Moment);
}

// Records the play for the song alone; the artist's plays are left as they are. Answers already in
// the memos do not change either and stay until ClearMemos.
void TStatsCache::AddSongPlay(int SongId, TDateTime Moment)
{
    OpenDay(Moment);
    AddMoment(FSongs, SongId, Moment);
}

void TStatsCache::OpenDay(TDateTime Day)
{
    const TDateTime Date = DatePart(Day);
    // The first open day stays where the load put it: the server answers for the days before.
    if (FFirstDay == 0)
        FFirstDay = Date;
    // The end only ever grows here: a play at 101.5 opens day 101 up to its last second, and a
    // play on an earlier day leaves the end alone.
    FLastMoment = std::max(FLastMoment, Date + 1 - OneSecond);
}

bool TStatsCache::RemoveSongPlay(int SongId, TDateTime Moment)
{
    const auto It = FSongs.find(SongId);
    if (It == FSongs.end())
        return false;
    std::vector<TDateTime> &Moments = It->second.Moments;
    // Moments are compared exactly, so the caller must pass the very value that was added. One
    // match is removed even if there are several, and the artist's plays and the open range stay
    // untouched.
    const auto At = std::find(Moments.begin(), Moments.end(), Moment);
    if (At == Moments.end())
        return false;
    Moments.erase(At);
    return true;
}

const TCacheItem *TStatsCache::FindItem(const TItems &Items, int Id)
{
    const auto It = Items.find(Id);
    return It == Items.end() ? nullptr : &It->second;
}

// True when the window and the open range share at least one moment, both ends included. FFirstDay
// 0 means no day is open.
bool TStatsCache::Covers(TDateTime From, TDateTime To) const
{
    return FFirstDay != 0 && FFirstDay <= To && FLastMoment >= From;
}

bool TStatsCache::HasCachedPlay(int Id, bool BySong, TDateTime From, TDateTime To) const
{
    if (!Covers(From, To))
        return false;
    const TCacheItem *Item = FindItem(BySong ? FSongs : FArtists, Id);
    return Item &&
        std::any_of(Item->Moments.begin(), Item->Moments.end(), [&](TDateTime T) { return From <= T && T <= To; });
}

int TStatsCache::DatabaseCount(int Id, bool IsArtist, TDateTime From, TDateTime To)
{
    // Both bounds 0 stand for the whole history. That question skips the preloaded plays, which
    // hold counts just from their own start on.
    const bool Total = From == 0 && To == 0;
    // An open end is no upper bound; the database's window [From, 0] would hold no play at all.
    if (!Total && To == 0)
        To = FarFuture;
    if (!Total)
        if (const auto Count = FPreloaded.Count(*FHistory, Id, IsArtist, From, To))
            return *Count;
    return FHistory->CountPlays(Id, IsArtist, From, To, Total);
}

// Memory is asked first because a hit there saves a request. With FFirstDay 101, a window starting
// at 101.2 never reaches the server, while one starting at 99 does if memory has no match.
bool TStatsCache::PlayedBetween(int Id, bool IsArtist, TDateTime From, TDateTime To)
{
    if (HasCachedPlay(Id, !IsArtist, From, To))
        return true;
    // The server holds the accepted days only; the open days are all in memory.
    if (FFirstDay == 0 || FFirstDay > From)
        return DatabaseCount(Id, IsArtist, From, To) > 0;
    return false;
}

bool TStatsCache::SongPlayedBetween(int Id, TDateTime From, TDateTime To)
{
    return PlayedBetween(Id, false, From, To);
}

bool TStatsCache::ArtistPlayedBetween(int Id, TDateTime From, TDateTime To)
{
    return PlayedBetween(Id, true, From, To);
}

int TStatsCache::CountCachedPlays(int Id, bool BySong, TDateTime From, TDateTime To) const
{
    if (FFirstDay == 0)
        return 0;
    // To 0 with a From set means no upper bound; both 0 means every play held. The early return
    // below therefore tests To against FFirstDay only when To is a real bound.
    const bool Open = From == 0 && To == 0;
    if (!Open && ((To != 0 && FFirstDay > To) || FLastMoment < From))
        return 0;
    const TCacheItem *Item = FindItem(BySong ? FSongs : FArtists, Id);
    if (!Item)
        return 0;
    return int(std::count_if(Item->Moments.begin(), Item->Moments.end(),
                             [&](TDateTime T) { return Open || (T >= From && (To == 0 || T <= To)); }));
}

// The memo is keyed by song alone, not by window. Callers using it must keep to one window until
// ClearMemos, or they get the count of an earlier one.
int TStatsCache::SongPlayCount(int SongId, bool UseMemo, TDateTime From, TDateTime To)
{
    if (UseMemo)
        if (const int *Memo = FPlayCounts.Find(SongId))
            return *Memo;
    // The two counts can be added because the server holds accepted days and memory the open ones.
    // With FFirstDay 101 and a window from 90 to 103, 3 server plays and 2 in memory give 5.
    int Count = CountCachedPlays(SongId, true, From, To);
    if (FFirstDay > From || FFirstDay == 0)
        Count += DatabaseCount(SongId, false, From, To);
    if (UseMemo)
        FPlayCounts.Set(SongId, Count);
    return Count;
}

// Adds up like SongPlayCount but without a memo, so a window reaching before the open days goes to
// DatabaseCount on each call.
int TStatsCache::ArtistPlayCount(int Id, TDateTime From, TDateTime To)
{
    int Count = CountCachedPlays(Id, false, From, To);
    if (FFirstDay > From || FFirstDay == 0)
        Count += DatabaseCount(Id, true, From, To);
    return Count;
}

// Returns true when the song was not played in the window on any of the days, and false at the
// first play found. With Days 0 there is nothing to check and the result is true.
bool TStatsCache::PlayedInDailyWindow(int SongId, int Days, TDateTime Day, TDateTime TimeFrom, TDateTime TimeTo)
{
    // Drops the date and keeps the time of day, which is then added to each day checked. Day 200.9
    // with Days 3 checks days 200, 199 and 198.
    const TDateTime FromTime = TimeFrom - DatePart(TimeFrom);
    const TDateTime ToTime = TimeTo - DatePart(TimeTo);
    TDateTime D = DatePart(Day);
    for (int I = 0; I < Days; ++I, D -= 1)
        if (SongPlayedBetween(SongId, D + FromTime, D + ToTime))
            return false;
    return true;
}

// Looks in the memo, then the open days, then the preloaded plays, and asks the server last.
// Moment is written only when a play is found.
bool TStatsCache::LastSongPlay(int SongId, TDateTime &Moment)
{
    if (const TDateTime *Memo = FLastPlays.Find(SongId)) {
        if (*Memo == 0)
            return false;
        Moment = *Memo;
        return true;
    }
    TDateTime Found = 0;
    const TCacheItem *Item = FFirstDay != 0 ? FindItem(FSongs, SongId) : nullptr;
    // Open days come after the accepted ones, so a play found here is newer than what the server
    // holds and it need not be asked. The moments are unsorted, hence the search for the largest.
    if (Item && !Item->Moments.empty())
        Found = *std::max_element(Item->Moments.begin(), Item->Moments.end());
    if (Found == 0) {
        if (const auto Preloaded = FPreloaded.Newest(SongId)) {
            if (Preloaded->first)
                Found = Preloaded->second;
            // Most of a library has no play: remembering that spares the lookups on every later
            // draw. A song-by-song "no" may be a failed exchange and is asked again.
            FLastPlays.Set(SongId, Found);
        } else if (!FHistory->LastPlayDate(SongId, false, Found)) {
            // The failed call may have written to Found, so it is reset before the test below.
            Found = 0;
        }
    }
    if (Found == 0)
        return false;
    FLastPlays.Set(SongId, Found);
    Moment = Found;
    return true;
}

// The open days' plays and their range stay; what goes is the remembered answers. Until
// PreloadDatabasePlays runs again, questions about accepted days cost a request each.
void TStatsCache::ClearMemos()
{
    FPlayCounts.Clear();
    FLastPlays.Clear();
    // The preloaded plays are a memo of the server as well and go stale with the others.
    FPreloaded.Clear();
}
