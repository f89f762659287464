#include "MemorySongSource.h"
#include "TestEnv.h"

#include "db/uSongsDataSet.h"

#include <QAbstractItemModelTester>
#include <QLocale>
#include <QSignalSpy>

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
