/*
 * Checks which songs a category query picks, from single conditions up to whole result lists. The
 * fixture installs a global table of year options and an in-memory song source; a test fills the
 * source, builds a query and either calls Matches on one song or sends the query through Run,
 * which returns the ids in result order. Year conditions look up their option names in that global
 * table, so it must be set before a query is matched and is taken away again after each test.
 */
#include "MemorySongSource.h"
#include "TestEnv.h"

#include "core/uArUtils.h"
#include "db/uDBSongQuery.h"

#include <QHash>

#include <algorithm>
#include <map>

namespace {

// Option lists held in memory, keyed by the number of the kind. OptionId and OptionName use at(),
// so an index must be below OptionCount; a kind without a list counts 0 options.
class TQueryCharOptions : public ICharOptionLists
{
public:
    QHash<int, QList<QPair<int, QString>>> Lists;

    bool HasKind(TCharKind) const override { return true; }
    int OptionCount(TCharKind Kind) const override { return int(Lists.value(int(Kind)).size()); }
    int OptionId(TCharKind Kind, int Index) const override { return Lists.value(int(Kind)).at(Index).first; }
    QString OptionName(TCharKind Kind, int Index) const override { return Lists.value(int(Kind)).at(Index).second; }
    void AppendOption(TCharKind Kind, int Id, const QString &Name) override { Lists[int(Kind)].append({Id, Name}); }
    int GetLastId(TCharKind) const override { return -1; }
    void SetLastId(TCharKind, int) override {}
};

class QueryTest : public TTestEnv
{
protected:
    void SetUp() override
    {
        TTestEnv::SetUp();
        auto Options = std::make_shared<TQueryCharOptions>();
        // Key 5 must be the number of TCharKind::Years, or the year tests would find no names. The
        // names cover a closed range, a single year, an end without a start, a start without an
        // end, and two texts without numbers.
        Options->Lists[5] = {{1, QStringLiteral("1980 - 1989")}, {2, QStringLiteral("2001")},
                             {3, QStringLiteral("-1975")},       {4, QStringLiteral("1990-")},
                             {5, QStringLiteral("lata")},        {6, QStringLiteral("x - y")}};
        SetCharOptionLists(Options);
        Source = std::make_shared<TMemorySongSource>();
    }
    void TearDown() override
    {
        // The lists are global, so they are taken out before the base teardown and do not leak
        // into the next test.
        SetCharOptionLists(nullptr);
        TTestEnv::TearDown();
    }

    // Returns ids in the order of the result rows, so the expected lists check sorting as well as
    // selection.
    QList<int> Run(const ISongQueryPtr &Query)
    {
        TDBSongQuery Result(Source);
        Result.Run(Query);
        QList<int> Ids;
        for (int I = 0; I < Result.Count(); ++I)
            Ids.append(Result.Items(I)->Id);
        return Ids;
    }

    std::shared_ptr<TMemorySongSource> Source;
};

// An empty list means that the condition is not asked for at all.
const QStringList None;

QStringList L(std::initializer_list<const char *> Items)
{
    QStringList List;
    for (const char *Item : Items)
        List.append(QString::fromUtf8(Item));
    return List;
}

} // namespace

TEST_F(QueryTest, PositionWithoutConditionsIsJustTheCategory)
{
    bool OnlyCategory = false;
    // The three lists that the tests below fill are, in argument order, the years (5th), the
    // atmospheres (7th) and the types (10th).
    const ISongQueryPtr Query = BuildCategoryQuery(7, QString(), QString(), TQueryMode::AnyOf, None, None, None, None,
                                                   None, None, OnlyCategory);
    EXPECT_TRUE(OnlyCategory);
    EXPECT_EQ(Query->Count(), 1);
    Source->Add(1).Category = QStringLiteral("7");
    Source->Add(2).Category = QStringLiteral("17");
    Source->Add(3).Category = QStringLiteral("07"); // the text must be equal, not the number
    EXPECT_EQ(Run(Query), QList<int>({1}));

    // One label is enough to make the query more than a category, so the flag must be turned back
    // to false.
    BuildCategoryQuery(7, QStringLiteral("x"), QString(), TQueryMode::AnyOf, None, None, None, None, None, None,
                       OnlyCategory);
    EXPECT_FALSE(OnlyCategory);
}

TEST_F(QueryTest, ModeDecidesBetweenAnyAndAllOfTheCharacteristics)
{
    // The queries ask for category 1, which these songs have without setting it; only song 5 is
    // moved away. Its type 3 would match, so its absence shows that the category is required even
    // with AnyOf.
    TDBSong &TypeOnly = Source->Add(1);
    TypeOnly.Chars.TypeId = 3;
    TDBSong &MoodOnly = Source->Add(2);
    MoodOnly.Chars.AtmosphereId = 7;
    TDBSong &Both = Source->Add(3);
    Both.Chars.TypeId = 3;
    Both.Chars.AtmosphereId = 7;
    Source->Add(4).Chars.TypeId = 4;
    TDBSong &OtherCategory = Source->Add(5);
    OtherCategory.Chars.TypeId = 3;
    OtherCategory.Category = QStringLiteral("2");

    // AnyOf takes song 1 by type 3, song 2 by atmosphere 7 and song 3 by both; AllOf leaves only
    // song 3. Song 4 has type 4 and fails either way.
    EXPECT_EQ(Run(BuildCategoryQuery(1, {}, {}, TQueryMode::AnyOf, None, None, L({"7"}), None, None, L({"3"}))),
              QList<int>({1, 2, 3}));
    EXPECT_EQ(Run(BuildCategoryQuery(1, {}, {}, TQueryMode::AllOf, None, None, L({"7"}), None, None, L({"3"}))),
              QList<int>({3}));
}

TEST_F(QueryTest, CharacteristicKindsReadTheirOwnField)
{
    struct TCase
    {
        TCharKind Kind;
        // Sets the one field that belongs to the kind, so a query reading a neighbouring field
        // would fail its case.
        void (*Set)(TDBSong &, int);
    };
    const TCase Cases[] = {
        {TCharKind::Type, [](TDBSong &S, int V) { S.Chars.TypeId = V; }},
        {TCharKind::Atmosphere, [](TDBSong &S, int V) { S.Chars.AtmosphereId = V; }},
        {TCharKind::Tempo, [](TDBSong &S, int V) { S.Chars.TempoId = V; }},
        {TCharKind::Vocal, [](TDBSong &S, int V) { S.Chars.VocalId = V; }},
        {TCharKind::Language, [](TDBSong &S, int V) { S.Chars.LanguageId = V; }},
    };
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(CharKindName(Case.Kind).toStdString());
        TCharacterQuery Query(Case.Kind, L({"5", "9"}));
        TDBSong Song(1);
        EXPECT_FALSE(Query.Matches(Song));
        Case.Set(Song, 9);
        EXPECT_TRUE(Query.Matches(Song));
        Case.Set(Song, 6);
        EXPECT_FALSE(Query.Matches(Song));
    }
    // Years are not answered by this class: option id 5 must not be compared with the year 5.
    TDBSong Song(1);
    Song.SYear = 5;
    EXPECT_FALSE(TCharacterQuery(TCharKind::Years, L({"5"})).Matches(Song));
}

TEST_F(QueryTest, NoneAndUnreadableOptionIdsMatchNothing)
{
    TDBSong Song(1); // every characteristic -1
    // -1 stands for "not set", so asking for it must not find the songs without a type.
    EXPECT_FALSE(TCharacterQuery(TCharKind::Type, L({"-1"})).Matches(Song));
    Song.Chars.TypeId = 12;
    EXPECT_FALSE(TCharacterQuery(TCharKind::Type, L({"abc", ""})).Matches(Song));
    // An unreadable id is passed over and does not spoil the readable one beside it.
    EXPECT_TRUE(TCharacterQuery(TCharKind::Type, L({"abc", "12"})).Matches(Song));
}

TEST_F(QueryTest, TempoListIgnoresTempoInAndOut)
{
    TDBSong Song(1);
    Song.Chars.TempoInId = 4;
    Song.Chars.TempoOutId = 4;
    EXPECT_FALSE(TCharacterQuery(TCharKind::Tempo, L({"4"})).Matches(Song));
    Song.Chars.TempoId = 4;
    EXPECT_TRUE(TCharacterQuery(TCharKind::Tempo, L({"4"})).Matches(Song));
}

TEST_F(QueryTest, LabelsCompareTheirOwnValueExactly)
{
    TDBSong Song(1);
    Song.LabValue1 = QStringLiteral("Sony");
    Song.LabValue2 = QStringLiteral("EMI");
    EXPECT_TRUE(TLabel1Query(QStringLiteral("Sony")).Matches(Song));
    // The comparison is case-sensitive, and each query looks at its own label only.
    EXPECT_FALSE(TLabel1Query(QStringLiteral("sony")).Matches(Song));
    EXPECT_FALSE(TLabel1Query(QStringLiteral("EMI")).Matches(Song));
    EXPECT_TRUE(TLabel2Query(QStringLiteral("EMI")).Matches(Song));
    EXPECT_FALSE(TLabel2Query(QStringLiteral("Sony")).Matches(Song));
}

TEST_F(QueryTest, YearOptionsByTheirName)
{
    struct TCase
    {
        const char *Option;
        QList<int> Matching;
    };
    // Holds both ends of the range with their outer neighbours (1979 and 1980, 1989 and 1990), the
    // years around the open-ended options, and -1 for a song without a year.
    const QList<int> Years = {-1, 1974, 1975, 1979, 1980, 1985, 1989, 1990, 1991, 2000, 2001};
    // An option with one readable number means exactly that year: "-1975" takes 1975 but not 1974.
    // An option with no number at all ends up as -1 and so finds the songs whose year is not set.
    const TCase Cases[] = {
        {"1", {1980, 1985, 1989}}, // "1980 - 1989"
        {"2", {2001}},             // "2001"
        {"3", {1975}},             // "-1975"
        {"4", {1990}},             // "1990-": only the start given
        {"5", {-1}},               // not a number
        {"6", {-1}},               // neither side a number
        {"99", {-1}},              // unknown option: empty name
        {"abc", {-1}},
    };
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(Case.Option);
        const TYearQuery Query(QString::fromUtf8(Case.Option));
        QList<int> Matching;
        for (const int Year : Years) {
            TDBSong Song(1);
            Song.SYear = Year;
            if (Query.Matches(Song))
                Matching.append(Year);
        }
        EXPECT_EQ(Matching, Case.Matching);
    }
}

TEST_F(QueryTest, SeveralYearOptionsMatchAnyOfThem)
{
    // The year doubles as the song's id, so the expected lists read as years.
    for (const int Year : {1975, 1985, 2001, 1995})
        Source->Add(Year).SYear = Year;
    // AllOf applies between the conditions, not inside the year list: no song could be of both
    // 2001 and 1975, yet each is found. 1995 lies in none of the options.
    EXPECT_EQ(Run(BuildCategoryQuery(1, {}, {}, TQueryMode::AllOf, L({"2", "3"}), None, None, None, None, None)),
              QList<int>({1975, 2001}));
    EXPECT_EQ(Run(BuildCategoryQuery(1, {}, {}, TQueryMode::AllOf, L({"1"}), None, None, None, None, None)),
              QList<int>({1985}));
}

TEST_F(QueryTest, LabelsAndYearsJoinTheCharacteristicGroup)
{
    TDBSong &A = Source->Add(1);
    A.LabValue1 = QStringLiteral("Sony");
    A.SYear = 2001;
    TDBSong &B = Source->Add(2);
    B.LabValue1 = QStringLiteral("Sony");
    TDBSong &C = Source->Add(3);
    C.LabValue2 = QStringLiteral("EMI");
    C.SYear = 2001;
    // Asks for first label "Sony" and year option 2, which is 2001. Songs 1 and 2 have the label,
    // songs 1 and 3 the year, so only song 1 meets both.
    const auto Query = [](TQueryMode Mode) {
        return BuildCategoryQuery(1, QStringLiteral("Sony"), QString(), Mode, L({"2"}), None, None, None, None, None);
    };
    EXPECT_EQ(Run(Query(TQueryMode::AnyOf)), QList<int>({1, 2, 3}));
    EXPECT_EQ(Run(Query(TQueryMode::AllOf)), QList<int>({1}));
}

TEST_F(QueryTest, EmptyGroupMatchesNothing)
{
    TDBSong Song(1);
    // "All of nothing" would be true by plain logic; here a group without conditions matches no
    // song in either mode.
    EXPECT_FALSE(TSongBaseQuery(TQueryMode::AllOf).Matches(Song));
    EXPECT_FALSE(TSongBaseQuery(TQueryMode::AnyOf).Matches(Song));
    EXPECT_FALSE(TYearsQuery(QStringList()).Matches(Song));
}

TEST_F(QueryTest, SortByTimeOrdersTheResults)
{
    Source->Add(1).Song_Time = 180000;
    Source->Add(2).Song_Time = 95000;
    Source->Add(3).Song_Time = 240000;
    Source->Add(4).Song_Time = 95000;
    const ISongQueryPtr Query = BuildCategoryQuery(1, {}, {}, TQueryMode::AnyOf, None, None, None, None, None, None);
    // Without sorting the rows keep the order of the source.
    EXPECT_EQ(Run(Query), QList<int>({1, 2, 3, 4}));
    Query->SetSortByTime(true);
    // Songs 2 and 4 share 95000 and must stay in source order, so the sort has to be stable.
    EXPECT_EQ(Run(Query), QList<int>({2, 4, 1, 3}));

    TDBSongQuery Result(Source);
    Result.Run(Query);
    TDBSong *Found = nullptr;
    // Find goes by id and must still work after sorting, when rows no longer follow the ids: song
    // 3 is now the last of four.
    ASSERT_TRUE(Result.Find(3, Found));
    EXPECT_EQ(Found->Song_Time, 240000);
    EXPECT_FALSE(Result.Find(5, Found));
    // A failed search clears the pointer, so the song found before does not linger in it.
    EXPECT_EQ(Found, nullptr);
}

TEST_F(QueryTest, AddSongExtendsResultsAndIndex)
{
    for (const int Id : {10, 20, 30})
        Source->Add(Id);
    // Keeps song 20 out of the query's result, so that AddSong has something to add.
    Source->Songs[20]->Category = QStringLiteral("2");

    TDBSongQuery Result(Source);
    Result.Run(BuildCategoryQuery(1, {}, {}, TQueryMode::AnyOf, None, None, None, None, None, None));
    ASSERT_EQ(Result.Count(), 2);
    // The returned 1 is not the new row: the song is appended behind 10 and 30, as row 2. The same
    // value comes back for a song already there, so the count tells the two apart.
    EXPECT_EQ(Result.AddSong(20), 1);
    EXPECT_EQ(Result.Count(), 3);
    EXPECT_EQ(Result.Items(2)->Id, 20);
    TDBSong *Found = nullptr;
    EXPECT_TRUE(Result.Find(20, Found));

    EXPECT_EQ(Result.AddSong(20), 1); // already there: no second row
    EXPECT_EQ(Result.Count(), 3);
    // An id the source does not know gives -1 and leaves the rows alone.
    EXPECT_EQ(Result.AddSong(99), -1);
    EXPECT_EQ(Result.Count(), 3);

    // Running without a query empties the earlier result.
    Result.Run(nullptr);
    EXPECT_EQ(Result.Count(), 0);
}
