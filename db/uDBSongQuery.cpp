/*
 * Builds filter trees over songs and runs them against a song source. BuildCategoryQuery nests
 * leaf conditions in groups, and each group asks its members in turn whether a song matches.
 * TDBSongQuery passes the songs of its source through such a tree and keeps pointers to the
 * matches in two lists: one in result order, one sorted by id for binary search. Run starts both
 * lists afresh, while AddSong extends them one song at a time. By default the source is the global
 * SongsModule, whose absence is treated as an empty library.
 */
#include "db/uDBSongQuery.h"

#include "core/uArUtils.h"
#include "db/uDBSongsModule.h"

#include <algorithm>
#include <mutex>

namespace {

// A text that is not a number stands for an id no song has.
constexpr int NoSuchOption = -200;

// Accepts surrounding blanks. The fallback differs from -1, which TCharacterQuery::Matches takes
// to mean that the song has no value.
int OptionIdOf(const QString &Text)
{
    bool Ok = false;
    const int Id = Text.trimmed().toInt(&Ok);
    return Ok ? Id : NoSuchOption;
}

int YearOf(const QString &Text)
{
    bool Ok = false;
    const int Year = Text.trimmed().toInt(&Ok);
    return Ok ? Year : -1;
}

// Years has no id to return, so it gives -1, the same as a characteristic that is not set.
int CharacteristicOf(const TDBSong &Song, TCharKind Kind)
{
    switch (Kind) {
    case TCharKind::Type: return Song.Chars.TypeId;
    case TCharKind::Atmosphere: return Song.Chars.AtmosphereId;
    case TCharKind::Tempo: return Song.Chars.TempoId;
    case TCharKind::Vocal: return Song.Chars.VocalId;
    case TCharKind::Language: return Song.Chars.LanguageId;
    case TCharKind::Years: break;
    }
    return -1;
}

bool ById(const TDBSong *A, const TDBSong *B)
{
    return A->Id < B->Id;
}

// SongsModule is checked on every call rather than stored, so a source created before the module
// exists starts delivering songs once it does.
class TSongsModuleSource : public ISongSource
{
public:
    void ForEachSong(const std::function<void(TDBSong &Song)> &Callback) override
    {
        if (SongsModule)
            SongsModule->ForEachSong(Callback);
    }
    bool WithSong(int Id, const std::function<void(const TDBSong &Song)> &Callback) override
    {
        if (!SongsModule)
            return false;
        // The guard spans the callback too, so the song stays locked while it is being read.
        std::lock_guard Guard(SongsModule->LibraryLock());
        const TDBSong *Song = SongsModule->FindSong(Id);
        if (Song)
            Callback(*Song);
        return Song != nullptr;
    }
    TDBSong *FindSong(int Id) override
    {
        if (!SongsModule)
            return nullptr;
        // The lock covers the lookup only; the returned pointer is used after it is released and
        // depends on the song staying in the library.
        std::lock_guard Guard(SongsModule->LibraryLock());
        return SongsModule->FindSong(Id);
    }
    std::optional<quint64> Version() const override
    {
        return SongsModule ? std::optional(SongsModule->LibraryVersion()) : std::nullopt;
    }
};

} // namespace

// ---- Conditions

bool TSongBaseQuery::Matches(const TDBSong &Song) const
{
    // std::all_of is true for an empty range, so without this test an empty AllOf group would
    // match the whole library.
    if (FConditions.empty())
        return false;
    if (FMode == TQueryMode::AnyOf)
        return std::any_of(FConditions.begin(), FConditions.end(),
                           [&](const IQueryConditionPtr &C) { return C->Matches(Song); });
    return std::all_of(FConditions.begin(), FConditions.end(),
                       [&](const IQueryConditionPtr &C) { return C->Matches(Song); });
}

void TSongBaseQuery::Add(IQueryConditionPtr Condition)
{
    // Dropping null pointers here lets Matches dereference each member unchecked and keeps Count
    // equal to the number of real conditions.
    if (Condition)
        FConditions.push_back(std::move(Condition));
}

TCharacterQuery::TCharacterQuery(TCharKind Kind, const QStringList &OptionIds) : FKind(Kind)
{
    FIds.reserve(size_t(OptionIds.size()));
    for (const QString &Text : OptionIds)
        FIds.push_back(OptionIdOf(Text));
    // Matches uses binary_search, which needs this order; repeated ids do no harm.
    std::sort(FIds.begin(), FIds.end());
}

bool TCharacterQuery::Matches(const TDBSong &Song) const
{
    const int Id = CharacteristicOf(Song, FKind);
    // The -1 test comes first so that a song without a value fails even if "-1" was among the
    // option texts.
    return Id != -1 && std::binary_search(FIds.begin(), FIds.end(), Id);
}

// Turns the option's name into an inclusive range: "1990 - 1999" is cut at the first dash into
// "1990 " and " 1999", which YearOf trims to 1990 and 1999. A plain "1985" gives 1985 to 1985.
TYearQuery::TYearQuery(const QString &OptionId)
{
    // The option's name is looked up once here, not for every song the query visits.
    const QString Name = CharOptionName(TCharKind::Years, OptionIdOf(OptionId));
    const qsizetype Dash = Name.indexOf(u'-');
    if (Dash < 0) {
        FFrom = FTo = YearOf(Name);
        return;
    }
    const int From = YearOf(Name.left(Dash));
    const int To = YearOf(Name.mid(Dash + 1));
    if (From != -1 && To != -1) {
        FFrom = From;
        FTo = To;
    } else {
        // With one readable end the range shrinks to that single year, so "1990 -" covers just
        // 1990.
        FFrom = FTo = (From != -1 ? From : To);
    }
}

TYearsQuery::TYearsQuery(const QStringList &OptionIds) : TSongBaseQuery(TQueryMode::AnyOf)
{
    for (const QString &Id : OptionIds)
        Add(std::make_shared<TYearQuery>(Id));
}

ISongQueryPtr BuildCategoryQuery(int CategoryId, const QString &Label1, const QString &Label2, TQueryMode Mode,
                                 const QStringList &Years, const QStringList &Vocals, const QStringList &Moods,
                                 const QStringList &Languages, const QStringList &Tempos, const QStringList &Types,
                                 bool &OnlyCategory)
{
    auto Root = std::make_shared<TSongBaseQuery>(TQueryMode::AllOf);
    Root->Add(std::make_shared<TCategoryQuery>(QString::number(CategoryId)));

    // The optional conditions get their own group so that Mode cannot loosen the category test.
    // With AnyOf, type 3 and tempo 5 give: category and (type 3 or tempo 5).
    auto Sub = std::make_shared<TSongBaseQuery>(Mode);
    const std::pair<TCharKind, const QStringList *> Chars[] = {{TCharKind::Type, &Types},
                                                               {TCharKind::Tempo, &Tempos},
                                                               {TCharKind::Language, &Languages},
                                                               {TCharKind::Atmosphere, &Moods},
                                                               {TCharKind::Vocal, &Vocals}};
    for (const auto &[Kind, List] : Chars)
        if (!List->isEmpty())
            Sub->Add(std::make_shared<TCharacterQuery>(Kind, *List));
    if (!Label1.isEmpty())
        Sub->Add(std::make_shared<TLabel1Query>(Label1));
    if (!Label2.isEmpty())
        Sub->Add(std::make_shared<TLabel2Query>(Label2));
    // Several years go into an AnyOf group of their own; added singly under AllOf, they would
    // demand that a song lie in all the spans at once.
    if (Years.size() == 1)
        Sub->Add(std::make_shared<TYearQuery>(Years.first()));
    else if (Years.size() > 1)
        Sub->Add(std::make_shared<TYearsQuery>(Years));

    // An empty group matches nothing, so adding it to the AllOf root would make the whole query
    // come out empty.
    if (Sub->Count() > 0)
        Root->Add(Sub);
    OnlyCategory = Root->Count() == 1;
    return Root;
}

ISongQueryPtr BuildCategoryQuery(int CategoryId, const QString &Label1, const QString &Label2, TQueryMode Mode,
                                 const QStringList &Years, const QStringList &Vocals, const QStringList &Moods,
                                 const QStringList &Languages, const QStringList &Tempos, const QStringList &Types)
{
    bool OnlyCategory = false;
    return BuildCategoryQuery(CategoryId, Label1, Label2, Mode, Years, Vocals, Moods, Languages, Tempos, Types,
                              OnlyCategory);
}

// ---- Running

ISongSourcePtr SongsModuleSource()
{
    return std::make_shared<TSongsModuleSource>();
}

TDBSongQuery::TDBSongQuery(ISongSourcePtr Source) : FSource(Source ? std::move(Source) : SongsModuleSource())
{}

void TDBSongQuery::Run(const ISongQueryPtr &Query)
{
    FResults.clear();
    FIndex.clear();
    FQuery = Query;
    if (!Query)
        return;
    // The library visits songs in id order, so the index stays sorted by appending.
    FSource->ForEachSong([this, &Query](TDBSong &Song) {
        if (Query->Matches(Song)) {
            FResults.push_back(&Song);
            FIndex.push_back(&Song);
        }
    });
    // Only the result list is reordered, as FIndex must stay in id order for the binary searches.
    // The stable sort leaves songs of equal time in id order.
    if (Query->GetSortByTime())
        std::stable_sort(FResults.begin(), FResults.end(),
                         [](const TDBSong *A, const TDBSong *B) { return A->Song_Time < B->Song_Time; });
}

// Returns the insertion position, or -Position - 1 if the id is already there. The extra 1 keeps
// position 0 distinct: a duplicate at 0 gives -1, one at 3 gives -4, and AddSong reverses this
// with the same formula.
int TDBSongQuery::AddToIndex(TDBSong *Song)
{
    const auto At = std::lower_bound(FIndex.begin(), FIndex.end(), Song, ById);
    const int Position = int(At - FIndex.begin());
    if (At != FIndex.end() && (*At)->Id == Song->Id)
        return -Position - 1;
    FIndex.insert(At, Song);
    return Position;
}

int TDBSongQuery::AddSong(int Id)
{
    TDBSong *Song = FSource->FindSong(Id);
    if (!Song)
        return -1;
    const int Position = AddToIndex(Song);
    if (Position < 0)
        return -Position - 1;
    // The song goes to the end of the results even after a sort by time, so the returned index
    // position is no argument for Items: adding id 7 to 5 and 9 returns 1, while Items holds it at
    // 2.
    FResults.push_back(Song);
    return Position;
}

bool TDBSongQuery::Find(int Id, TDBSong *&Song) const
{
    const auto At =
        std::lower_bound(FIndex.begin(), FIndex.end(), Id, [](const TDBSong *S, int Key) { return S->Id < Key; });
    // lower_bound stops at the first id not below the one sought, so equality must still be
    // checked. Song is overwritten even on failure, with null.
    Song = (At != FIndex.end() && (*At)->Id == Id) ? *At : nullptr;
    return Song != nullptr;
}
