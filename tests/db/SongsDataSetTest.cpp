#include "MemorySongSource.h"
#include "TestEnv.h"

#include "db/uSongsDataSet.h"

#include <QAbstractItemModelTester>
#include <QCollator>
#include <QLocale>
#include <QSignalSpy>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// A small library that shows every filter rule: categories 1, 10 and 21, play times around
// three minutes, time restrictions in each of the three places, names in both letter cases.
class SongsDataSetTest : public TTestEnv
{
protected:
    void SetUp() override
    {
        TTestEnv::SetUp();
        // Polish collation: Ł sorts right after L.
        QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
        Add(1, u"ABBA"_s, u"Waterloo"_s, u"1"_s, 180000);
        Add(2, u"abba"_s, u"Dancing Queen"_s, u"10"_s, 179999);
        Add(3, u"Łzy"_s, u"Agnieszka"_s, u"21"_s, 240000).Time_Rest2 = 4;
        Add(4, u"łzy"_s, u"Narcyz"_s, u"1"_s, 95000).Time_Rest3 = 4;
        Add(5, u"Budka Suflera"_s, u"Jolka"_s, u"2"_s, -1).Time_Rest = 4;
        Add(6, QString(), u"Bez wykonawcy"_s, u"1"_s, 200000);
        Model.SetLibraryLock(&Lock);
        Model.Fill(Library);
    }

    TDBSong &Add(int Id, const QString &Artist, const QString &Title, const QString &Category, int Time)
    {
        TDBSong &Song = Library.Add(Id);
        Song.Art_Name = Artist;
        Song.Title = Title;
        Song.Category = Category;
        Song.Song_Time = Time;
        return Song;
    }

    void TearDown() override
    {
        QLocale::setDefault(QLocale::c());
        TTestEnv::TearDown();
    }

    QList<int> ShownIds() const
    {
        QList<int> Ids;
        for (int Row = 0; Row < Model.rowCount(); ++Row)
            Ids << Model.SongIdAt(Row);
        return Ids;
    }

    TMemorySongSource Library;
    std::recursive_mutex Lock;
    TSongsDataSet Model;
};

} // namespace

TEST_F(SongsDataSetTest, FilterRulesOfEachColumnKind)
{
    QAbstractItemModelTester Tester(&Model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    struct TCase
    {
        TSongField Field;
        QString Text;
        QList<int> Expected;
    };
    const QList<TCase> Cases{
        // Letters A to Z ignore their case; a Polish capital does not find its small form.
        {TSongField::Art_Name, u"aBBa"_s, {1, 2}},
        {TSongField::Art_Name, u"Łzy"_s, {3}},
        {TSongField::Art_Name, u"ZY"_s, {3, 4}},
        {TSongField::Title, u"QUEEN"_s, {2}},
        // Category is exact: 1 neither brings 10 nor 21.
        {TSongField::Category, u"1"_s, {1, 4, 6}},
        {TSongField::Category, u"10"_s, {2}},
        // Play time: at least the milliseconds given.
        {TSongField::Song_Time, u"180000"_s, {1, 3, 6}},
        {TSongField::Song_Time, u"3:00"_s, {}},
        // Any of the three time restrictions.
        {TSongField::Time_Rest, u"4"_s, {3, 4, 5}},
        {TSongField::Time_Rest, u"x"_s, {}},
        // Other whole numbers compare equal; text that is no number lets nothing through.
        {TSongField::PlayCount, u"0"_s, {1, 2, 3, 4, 5, 6}},
        {TSongField::PlayCount, u"zero"_s, {}},
        // Dates have no rule.
        {TSongField::CreateDate, u"2020"_s, {}},
    };
    for (const TCase &C : Cases) {
        Model.SetFilter(C.Field, C.Text);
        EXPECT_EQ(ShownIds(), C.Expected) << qPrintable(SongFieldName(C.Field)) << " " << qPrintable(C.Text);
    }
    Model.SetFiltered(false);
    EXPECT_EQ(ShownIds(), (QList<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_FALSE(Model.FilterColumn().has_value());
}

TEST_F(SongsDataSetTest, SortsTextsWithoutCaseAndNumbersAsNumbers)
{
    QAbstractItemModelTester Tester(&Model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    Model.Sort(TSongField::Song_Time, true);
    EXPECT_EQ(ShownIds(), (QList<int>{5, 4, 2, 1, 6, 3}));
    Model.Sort(TSongField::Song_Time, false);
    EXPECT_EQ(ShownIds(), (QList<int>{3, 6, 1, 2, 4, 5}));

    // "ABBA" and "abba" are equal and keep their earlier (time) order; the empty name comes
    // first and the Polish letter Ł sorts after L, so after B.
    Model.Sort(TSongField::Art_Name, true);
    EXPECT_EQ(ShownIds(), (QList<int>{6, 1, 2, 5, 3, 4}));
    Model.Sort(TSongField::Art_Name, false);
    EXPECT_EQ(ShownIds(), (QList<int>{3, 4, 5, 1, 2, 6}));

    // The sort stays under a filter and a filter stays under a sort.
    Model.SetFilter(TSongField::Category, u"1"_s);
    Model.Sort(TSongField::Title, false);
    EXPECT_EQ(ShownIds(), (QList<int>{1, 4, 6}));
}

TEST_F(SongsDataSetTest, CellsAreReadLiveFromTheLibrarySongs)
{
    Model.SetColumns({TSongField::Art_Name, TSongField::Song_Time, TSongField::Time_Rest, TSongField::LastPlayDate});
    QAbstractItemModelTester Tester(&Model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    const int Row = Model.RowOfSong(1);
    EXPECT_EQ(Model.data(Model.index(Row, 1)).toString(), u"00:03:00.000"_s);
    EXPECT_EQ(Model.data(Model.index(Model.RowOfSong(5), 1)).toString(), QString());
    EXPECT_EQ(Model.data(Model.index(Row, 3)).toString(), QString());
    EXPECT_EQ(Model.headerData(0, Qt::Horizontal).toString(), u"Wykonawca"_s);

    Library.FindSong(1)->Art_Name = u"Abba"_s;
    EXPECT_EQ(Model.data(Model.index(Row, 0)).toString(), u"Abba"_s);
    EXPECT_EQ(Model.data(Model.index(Row, 0), TSongsDataSet::SongIdRole).toInt(), 1);
}

TEST_F(SongsDataSetTest, RemovingAndAddingSongsKeepsTheLibraryIntact)
{
    QAbstractItemModelTester Tester(&Model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    Model.SetFilter(TSongField::Art_Name, u"abba"_s);
    QSignalSpy Removed(&Model, &QAbstractItemModel::rowsRemoved);
    Model.RemoveSong(2);
    EXPECT_EQ(Removed.count(), 1);
    EXPECT_EQ(ShownIds(), QList<int>{1});
    // The dataset only refers to the songs: the library still holds it.
    ASSERT_NE(Library.FindSong(2), nullptr);
    Library.Songs.erase(2);
    Model.RemoveSong(2);
    EXPECT_EQ(Model.TotalCount(), 5);

    // A new song shows even when the filter would hide it, until the filter changes.
    Model.AddSong(&Add(7, u"Nowy"_s, u"Nowość"_s, u"1"_s, 1000));
    EXPECT_EQ(ShownIds(), (QList<int>{1, 7}));
    Model.SetFilterText(u"ab"_s);
    EXPECT_EQ(ShownIds(), QList<int>{1});
}

namespace {

// The order a plain collation gives: case-insensitive Polish collation of the whole text, texts
// the collation holds equal in their earlier order. The grid's sort must give exactly this.
QList<int> CollatedIds(TMemorySongSource &Library, QList<int> Ids, TSongField Field, bool Ascending)
{
    QCollator Collator{QLocale()};
    Collator.setCaseSensitivity(Qt::CaseInsensitive);
    const auto Text = [&](int Id) { return SongFieldValue(*Library.FindSong(Id), Field).toString().toCaseFolded(); };
    std::stable_sort(Ids.begin(), Ids.end(), [&](int A, int B) {
        const int Order = Collator.compare(Text(A), Text(B));
        return Ascending ? Order < 0 : Order > 0;
    });
    return Ids;
}

} // namespace

// Text columns are ranked once and the ranks kept between sorts (the titles even before the
// first sort): a kept rank must never give another order than the collation, also after songs
// changed under it.
TEST_F(SongsDataSetTest, KeptTextRanksSortAsTheCollationAfterEdits)
{
    const QStringList Titles{u"Łódź"_s,   u"lody"_s,   u"Lody"_s, u"łza"_s,     u"Zażółć"_s, u"źdźbło"_s,
                             u"Żaba"_s,   u"zebra"_s,  u"Ćma"_s,  u"ciasto"_s,  u"Ąb"_s,     u"ab"_s,
                             u"10 lat"_s, u"2 lata"_s, QString(), u" spacja"_s, u"ęka"_s,    u"Ela"_s,
                             u"Éclair"_s, u"eclair"_s, u"ÓSMY"_s, u"osa"_s,     u"LODY"_s,   u"Śnieg"_s};
    Library.Songs.clear();
    for (int I = 0; I < Titles.size(); ++I) {
        TDBSong &Song = Add(100 + I, u"Wykonawca"_s, Titles[I], u"1"_s, 1000 * (Titles.size() - I));
        Song.Album_Title = Titles[(I * 7) % Titles.size()];
    }
    Model.Fill(Library);
    QAbstractItemModelTester Tester(&Model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    const auto Check = [&](TSongField Field, bool Ascending) {
        Model.Sort(TSongField::Song_Time, true);
        const QList<int> Before = ShownIds();
        Model.Sort(Field, Ascending);
        EXPECT_EQ(ShownIds(), CollatedIds(Library, Before, Field, Ascending))
            << qPrintable(SongFieldName(Field)) << (Ascending ? " ascending" : " descending");
    };

    // An edit before the first sort: the ranks made when the window filled lack the new title.
    Library.FindSong(100)->Title = u"Aaa"_s;
    for (const TSongField Field : {TSongField::Title, TSongField::Album_Title})
        for (const bool Ascending : {true, false})
            Check(Field, Ascending);

    // Edits after ranked sorts: to a new text, to the text of another song, to an empty one,
    // and a song added.
    Library.FindSong(101)->Title = u"Łabędź"_s;
    Library.FindSong(102)->Title = u"osa"_s;
    Library.FindSong(103)->Album_Title = QString();
    Model.AddSong(&Add(200, u"Nowy"_s, u"ŁÓDŹ"_s, u"1"_s, 5));
    Model.Refresh();
    for (const TSongField Field : {TSongField::Title, TSongField::Album_Title})
        for (const bool Ascending : {true, false})
            Check(Field, Ascending);

    // A new fill of the same library keeps the ranks and still sorts the same.
    Model.Fill(Library);
    Check(TSongField::Title, true);
}

// A library large enough that its titles are keyed on two threads: the halves must come back
// in place, or titles of one half would rank against keys of the other.
TEST_F(SongsDataSetTest, TitlesKeyedOnTwoThreadsSortAsTheCollation)
{
    const QStringList Stems{u"Łódź"_s,   u"lody"_s, u"Zażółć"_s, u"źdźbło"_s, u"Żaba"_s, u"Ćma"_s,
                            u"ciasto"_s, u"Ąb"_s,   u"ęka"_s,    u"Éclair"_s, u"ÓSMY"_s, u"Śnieg"_s};
    Library.Songs.clear();
    constexpr int Count = 24000;
    for (int I = 0; I < Count; ++I)
        Add(100 + I, u"Wykonawca"_s, u"%1 %2"_s.arg(Stems[I % Stems.size()]).arg((I * 7919) % 30011), u"1"_s, I);
    Model.Fill(Library);
    Model.Sort(TSongField::Song_Time, true);
    const QList<int> Before = ShownIds();
    Model.Sort(TSongField::Title, true);
    EXPECT_EQ(ShownIds(), CollatedIds(Library, Before, TSongField::Title, true));
}
