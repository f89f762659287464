#include "MemorySongSource.h"

#include "clocks/uCategory.h"
#include "playlists/uPickerSongs.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Songs 1 to 4 of category 2: 1 and 2 of type 5, 3 of type 6, 4 without a type; song 9 is of
// category 3. Plays: 3 never, then 2, 1, 4, 9.
std::shared_ptr<TMemorySongSource> Library()
{
    auto Source = std::make_shared<TMemorySongSource>();
    const struct
    {
        int Id;
        const char *Category;
        int Type;
        TDateTime LastPlay;
        const char *Artist;
    } Songs[] = {
        {1, "2", 5, 44010, "B"},  {2, "2", 5, 44001, "A"}, {3, "2", 6, 0, "C"},
        {4, "2", -1, 44020, "D"}, {9, "3", 5, 44030, "E"},
    };
    for (const auto &S : Songs) {
        TDBSong &Song = Source->Add(S.Id);
        Song.Category = QString::fromUtf8(S.Category);
        Song.Chars.TypeId = S.Type;
        Song.LastPlayDate = S.LastPlay;
        Song.Art_Name = QString::fromUtf8(S.Artist);
    }
    return Source;
}

QList<int> Ids(const QList<TPickerSong> &Songs)
{
    QList<int> List;
    for (const TPickerSong &Song : Songs)
        List << Song.Id;
    return List;
}

} // namespace

// The playlist's picker and the songs view's picker both ask ItemSongQuery, so they offer the
// same songs for an item: its conditions for a category item, the category alone otherwise.
TEST(PickerSongs, EachItemKindOffersItsSongsLongestRestedFirst)
{
    const auto Source = Library();
    TCategory Conditioned;
    Conditioned.SetSCat(2);
    Conditioned.Properties().List(TCharKind::Type) = {5};
    TCategory Plain;
    Plain.SetSCat(2);
    TDetailPlayList Fixed;
    Fixed.SetSCat(2);
    Fixed.SetSongs({9}); // the list's songs do not widen what may be picked by hand
    TBlankCategory Blank;
    Blank.SetSCat(3);

    struct TCase
    {
        const char *Name;
        const TBaseClockObject *Item;
        QList<int> Expected;
    };
    const TCase Cases[] = {
        {"conditions", &Conditioned, {2, 1}},  {"category only", &Plain, {3, 2, 1, 4}},
        {"fixed list", &Fixed, {3, 2, 1, 4}},  {"blank", &Blank, {9}},
        {"no item", nullptr, {3, 2, 1, 4, 9}},
    };
    for (const TCase &C : Cases) {
        EXPECT_EQ(Ids(PickerSongs(C.Item, Source)), C.Expected) << C.Name;
        if (!C.Item)
            continue;
        // The songs view runs the same query over its grid.
        QList<int> Matched;
        const ISongQueryPtr Query = ItemSongQuery(*C.Item);
        Source->ForEachSong([&](TDBSong &Song) {
            if (Query->Matches(Song))
                Matched << Song.Id;
        });
        std::sort(Matched.begin(), Matched.end());
        QList<int> Expected = C.Expected;
        std::sort(Expected.begin(), Expected.end());
        EXPECT_EQ(Matched, Expected) << C.Name;
    }
}
