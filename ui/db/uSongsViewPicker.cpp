#include "ui/db/uSongsViewPicker.h"

#include "clocks/uCategory.h"
#include "db/uDBSongQuery.h"
#include "ui/db/uSongsViewForm.h"

namespace {

QStringList IdTexts(const QList<int> &Ids)
{
    QStringList Texts;
    for (int Id : Ids)
        Texts << QString::number(Id);
    return Texts;
}

ISongQueryPtr ConditionsQuery(int SongCategory, const TObjProperties &P)
{
    // Characteristic kinds: 0 type, 1 mood, 2 tempo, 3 vocal, 4 language, 5 years.
    return BuildCategoryQuery(SongCategory, P.lab1, P.lab2, P.any ? 1 : 0, IdTexts(P.List(5)), IdTexts(P.List(3)),
                              IdTexts(P.List(1)), IdTexts(P.List(4)), IdTexts(P.List(2)), IdTexts(P.List(0)));
}

// A fixed list or a blank item is restricted by its category only.
ISongQueryPtr ItemQuery(const TBaseClockObject &Item)
{
    if (Item.ObjType() != TClockObjType::Category) {
        auto Root = std::make_shared<TSongBaseQuery>();
        Root->Add(std::make_shared<TCategoryQuery>(QString::number(Item.SCat())));
        return Root;
    }
    return ConditionsQuery(Item.SCat(), Item.Properties());
}

} // namespace

std::optional<int> TSongsViewPicker::PickSong(QWidget *Parent, const TBaseClockObject *Item)
{
    TSongsViewOptions Options;
    Options.Mode = TSongsViewMode::Picker;
    Options.Query = Item ? ItemQuery(*Item) : nullptr;
    Options.SortField = TSongField::LastPlayDate;
    Options.SortAscending = true;
    const QList<int> Ids = PickSongs(Parent, Options);
    if (Ids.isEmpty())
        return std::nullopt;
    return Ids.first();
}

void ShowConditionSongs(QWidget *Parent, const TObjProperties &Conditions, int SongCategory)
{
    TSongsViewOptions Options;
    Options.Mode = TSongsViewMode::Picker;
    Options.Query = ConditionsQuery(SongCategory, Conditions);
    PickSongs(Parent, Options);
}
