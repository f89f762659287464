/*
 * Turns the conditions of a clock item into a library query and lists the matching songs in the
 * order a picker offers them. PickerSongs takes its query from ItemSongQuery, which passes
 * category items on to ConditionsSongQuery and filters other items by song category alone. It then
 * copies each match out of the source and sorts the copies.
 */
#include "playlists/uPickerSongs.h"

#include "clocks/uCategory.h"

#include <algorithm>

namespace {

QStringList IdTexts(const QList<int> &Ids)
{
    QStringList Texts;
    for (int Id : Ids)
        Texts << QString::number(Id);
    return Texts;
}

TPickerSong PickerSong(const TDBSong &Song)
{
    return {Song.Id, Song.Art_Name, Song.Title, Song.Song_Time, Song.LastPlayDate};
}

} // namespace

ISongQueryPtr ConditionsSongQuery(int SongCategory, const TObjProperties &P)
{
    return BuildCategoryQuery(SongCategory, P.lab1, P.lab2, P.any ? TQueryMode::AllOf : TQueryMode::AnyOf,
                              IdTexts(P.List(TCharKind::Years)), IdTexts(P.List(TCharKind::Vocal)),
                              IdTexts(P.List(TCharKind::Atmosphere)), IdTexts(P.List(TCharKind::Language)),
                              IdTexts(P.List(TCharKind::Tempo)), IdTexts(P.List(TCharKind::Type)));
}

ISongQueryPtr ItemSongQuery(const TBaseClockObject &Item)
{
    if (Item.ObjType() == TClockObjType::Category)
        return ConditionsSongQuery(Item.SCat(), Item.Properties());
    auto Query = std::make_shared<TSongBaseQuery>();
    Query->Add(std::make_shared<TCategoryQuery>(QString::number(Item.SCat())));
    return Query;
}

QList<TPickerSong> PickerSongs(const TBaseClockObject *Item, ISongSourcePtr Source)
{
    if (!Source)
        Source = SongsModuleSource();
    QList<TPickerSong> Songs;
    const ISongQueryPtr Query = Item ? ItemSongQuery(*Item) : nullptr;
    // The reference is only used during the source's walk, so what the picker needs is copied out
    // here; without a query each song passes.
    Source->ForEachSong([&](TDBSong &Song) {
        if (!Query || Query->Matches(Song))
            Songs.append(PickerSong(Song));
    });
    // Songs equal in last play, artist and title keep the order in which the source gave them.
    std::stable_sort(Songs.begin(), Songs.end(), [](const TPickerSong &A, const TPickerSong &B) {
        if (A.LastPlay != B.LastPlay)
            return A.LastPlay < B.LastPlay;
        const int ByArtist = A.Artist.localeAwareCompare(B.Artist);
        return ByArtist != 0 ? ByArtist < 0 : A.Title.localeAwareCompare(B.Title) < 0;
    });
    return Songs;
}
