/*
 * Answers whether a song has a characteristic value, keeping the values of songs asked about by
 * id. A lookup tries the map under the shared lock, then reads the library with no lock of its own
 * held, and stores the result under the exclusive lock. The songs module's change hook drops stale
 * songs, while year options are checked against their current text at each lookup.
 */
#include "generation/uSongCache.h"

#include "core/uArUtils.h"
#include "db/uDBSongsModule.h"

#include <mutex>

std::shared_ptr<TSongCache> SongCache;

void InitSongCache()
{
    if (SongCache)
        return;
    SongCache = std::make_shared<TSongCache>();
    // The hook holds a weak pointer, so it doesn't keep the cache alive and does nothing once the
    // cache is gone.
    if (SongsModule)
        SongsModule->SetSongsChangedHook([Cache = std::weak_ptr<TSongCache>(SongCache)](const QList<int> &Ids) {
            if (const auto Alive = Cache.lock())
                Alive->Forget(Ids);
        });
}

void DoneSongCache()
{
    if (SongsModule)
        SongsModule->SetSongsChangedHook({});
    SongCache.reset();
}

TYearRange TYearRange::OfOption(int OptionId)
{
    TYearRange Range;
    Range.IsRange = ParseYearRange(CharOptionName(TCharKind::Years, OptionId), Range.From, Range.To);
    return Range;
}

TSongCharValues SongCharValues(const TDBSong &Song)
{
    // CharValuesMatch indexes this array by TCharKind, so the order here must follow that enum.
    return {Song.Chars.TypeId,  Song.Chars.AtmosphereId, Song.Chars.TempoId,
            Song.Chars.VocalId, Song.Chars.LanguageId,   Song.SYear};
}

bool ReadSongCharValues(ISongSource &Source, int SongId, TSongCharValues &Values)
{
    return Source.WithSong(SongId, [&Values](const TDBSong &Song) { Values = SongCharValues(Song); });
}

ISongCharacteristics::TSongTest ISongCharacteristics::SongTest(TCharKind Kind, int Value)
{
    // The test captures this, so it must not outlive the object that made it.
    return [this, Kind, Value](const TDBSong &Song) { return Matches(Song.Id, Kind, Value); };
}

bool CharValuesMatch(const TSongCharValues &Values, TCharKind Kind, int Value, const TYearRange &Years)
{
    if (Kind == TCharKind::Years)
        return Years.Contains(Values[size_t(TCharKind::Years)]);
    return Values[size_t(Kind)] == Value;
}

TSongCache::TSongCache(ISongSourcePtr Source) : FSource(Source ? std::move(Source) : SongsModuleSource())
{}

bool TSongCache::Values(int SongId, TSongCharValues &Values)
{
    {
        std::shared_lock Read(FLock);
        const auto It = FSongs.find(SongId);
        if (It != FSongs.end()) {
            Values = It->second;
            return true;
        }
    }
    if (!ReadSongCharValues(*FSource, SongId, Values))
        return false;
    std::unique_lock Write(FLock);
    // Two threads may miss the same song and both read it; the first entry stored stays.
    FSongs.try_emplace(SongId, Values);
    return true;
}

TYearRange TSongCache::Years(int OptionId)
{
    const QString Text = CharOptionName(TCharKind::Years, OptionId);
    {
        std::shared_lock Read(FLock);
        const auto It = FYears.find(OptionId);
        // A renamed option no longer matches the stored text and is parsed again below.
        if (It != FYears.end() && It->second.first == Text)
            return It->second.second;
    }
    TYearRange Range;
    Range.IsRange = ParseYearRange(Text, Range.From, Range.To);
    std::unique_lock Write(FLock);
    FYears.insert_or_assign(OptionId, std::pair(Text, Range));
    return Range;
}

bool TSongCache::Matches(int SongId, TCharKind Kind, int Value)
{
    TSongCharValues SongValues;
    if (!Values(SongId, SongValues))
        return false;
    return CharValuesMatch(SongValues, Kind, Value, Kind == TCharKind::Years ? Years(Value) : TYearRange());
}

ISongCharacteristics::TSongTest TSongCache::SongTest(TCharKind Kind, int Value)
{
    // The range is resolved once and captured by value, so testing a song takes no lock and
    // doesn't need the cache to be alive.
    const TYearRange Range = Kind == TCharKind::Years ? Years(Value) : TYearRange();
    return
        [Kind, Value, Range](const TDBSong &Song) { return CharValuesMatch(SongCharValues(Song), Kind, Value, Range); };
}

void TSongCache::Forget(const QList<int> &Ids)
{
    std::unique_lock Write(FLock);
    // Year ranges stay, since they don't depend on songs.
    if (Ids.isEmpty()) {
        FSongs.clear();
        return;
    }
    for (int Id : Ids)
        FSongs.erase(Id);
}

void TSongCache::Clear()
{
    std::unique_lock Write(FLock);
    FSongs.clear();
    FYears.clear();
}
