/*
 * Checks which moments a time range blocks and how the list of ranges is kept in blokady.xml. A
 * table of cases feeds IsFree with hours, dates and forbidden weekdays; the other tests mostly
 * take TArTimeRanges through Load, edits, Save and Shutdown and compare objects, log and file
 * text. The list takes ownership of a range passed to Add, gives it an id counted on from LastId,
 * and carries one date-time of its own, First.
 */
#include "RestrictionsTestEnv.h"

#include "rules/uArTimeRanges.h"

#include <QDir>

namespace {

const QString FileName = QStringLiteral("blokady.xml");

// One moment and the rules it is tested against. Hours holds whole hours, Dates holds day numbers
// of a 365-day year, Days holds weekdays from 1 for Sunday to 7 for Saturday, and Minute counts
// from midnight.
struct TIsFreeCase
{
    const char *What;
    std::vector<TArSmallRange> Hours;
    std::vector<TArSmallRange> Dates;
    std::vector<int> Days;
    QDate Date;
    int Minute;
    bool Free;
};

// GoogleTest finds this function by argument-dependent lookup, so it must stay in the namespace of
// TIsFreeCase. Without it a failing case would be printed as raw bytes instead of its name.
void PrintTo(const TIsFreeCase &Case, std::ostream *Os)
{
    *Os << Case.What;
}

class RestrictionsTimeRangeIsFree : public ::testing::TestWithParam<TIsFreeCase>
{};

TEST_P(RestrictionsTimeRangeIsFree, BlocksExactlyTheGivenMoments)
{
    const TIsFreeCase &C = GetParam();
    TArTimeRange Range;
    // Nothing here puts the bounds in order, so reversed pairs such as 9-6 reach the range just as
    // the table gives them.
    for (const auto &H : C.Hours)
        Range.AddHourRange(H.Start, H.Stop);
    for (const auto &D : C.Dates)
        Range.AddDateRange(D.Start, D.Stop);
    for (int Day : C.Days)
        Range.SetDayForbidden(Day, true);
    EXPECT_EQ(Range.IsFree(C.Minute, C.Date), C.Free);
    // The overload that takes an encoded date must agree with the one for QDate.
    EXPECT_EQ(Range.IsFree(C.Minute, EncodeDate(C.Date)), C.Free);
}

const QDate Wednesday(2023, 6, 14);

// Both bounds belong to a range: 6-9 blocks minutes 360 to 540, so 09:00 is blocked and 09:01,
// minute 541, is free. Dates use common-year numbers, so 1 December 2024, really day 336, must
// still match 335. 29 February behaves like day 59: 32-59 blocks it, while 60-60 and 60-90, which
// begin on 1 March, leave it free. Reversed bounds match nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, RestrictionsTimeRangeIsFree,
    ::testing::Values(TIsFreeCase{"no rules", {}, {}, {}, Wednesday, 600, true},
                      TIsFreeCase{"6-9 at 05:59", {{6, 9}}, {}, {}, Wednesday, 359, true},
                      TIsFreeCase{"6-9 at 06:00", {{6, 9}}, {}, {}, Wednesday, 360, false},
                      TIsFreeCase{"6-9 at 09:00", {{6, 9}}, {}, {}, Wednesday, 540, false},
                      TIsFreeCase{"6-9 at 09:01", {{6, 9}}, {}, {}, Wednesday, 541, true},
                      TIsFreeCase{"0-24 at 00:00", {{0, 24}}, {}, {}, Wednesday, 0, false},
                      TIsFreeCase{"0-24 at 23:59", {{0, 24}}, {}, {}, Wednesday, 1439, false},
                      TIsFreeCase{"second hour range", {{1, 2}, {20, 21}}, {}, {}, Wednesday, 1230, false},
                      TIsFreeCase{"hours 9-6 never match", {{9, 6}}, {}, {}, Wednesday, 420, true},
                      TIsFreeCase{"Dec 2023: 30 Nov free", {}, {{335, 365}}, {}, QDate(2023, 11, 30), 0, true},
                      TIsFreeCase{"Dec 2023: 1 Dec", {}, {{335, 365}}, {}, QDate(2023, 12, 1), 0, false},
                      TIsFreeCase{"Dec 2023: 31 Dec", {}, {{335, 365}}, {}, QDate(2023, 12, 31), 0, false},
                      // A leap year blocks the same calendar days as a common one.
                      TIsFreeCase{"leap 2024: 30 Nov free", {}, {{335, 365}}, {}, QDate(2024, 11, 30), 0, true},
                      TIsFreeCase{"leap 2024: 1 Dec", {}, {{335, 365}}, {}, QDate(2024, 12, 1), 0, false},
                      TIsFreeCase{"leap 2024: 31 Dec", {}, {{335, 365}}, {}, QDate(2024, 12, 31), 0, false},
                      TIsFreeCase{"leap 2024: 1 Mar is 1 Mar", {}, {{60, 60}}, {}, QDate(2024, 3, 1), 0, false},
                      TIsFreeCase{"leap 2024: 29 Feb not 1 Mar", {}, {{60, 60}}, {}, QDate(2024, 2, 29), 0, true},
                      TIsFreeCase{
                          "leap 2024: Feb to 28th takes 29th", {}, {{32, 59}}, {}, QDate(2024, 2, 29), 0, false},
                      TIsFreeCase{"leap 2024: March leaves 29 Feb", {}, {{60, 90}}, {}, QDate(2024, 2, 29), 0, true},
                      TIsFreeCase{"leap 2024: 1 Jan", {}, {{1, 1}}, {}, QDate(2024, 1, 1), 0, false},
                      TIsFreeCase{"common 2023: 1 Mar is day 60", {}, {{60, 60}}, {}, QDate(2023, 3, 1), 0, false},
                      TIsFreeCase{"dates 365-1 never match", {}, {{365, 1}}, {}, QDate(2023, 1, 1), 0, true},
                      TIsFreeCase{"Sunday forbidden on Sunday", {}, {}, {1}, QDate(2024, 1, 7), 600, false},
                      TIsFreeCase{"Sunday forbidden on Monday", {}, {}, {1}, QDate(2024, 1, 8), 600, true},
                      TIsFreeCase{"Saturday forbidden on Saturday", {}, {}, {7}, QDate(2024, 1, 6), 600, false},
                      TIsFreeCase{"Monday forbidden on Monday", {}, {}, {2}, QDate(2024, 1, 8), 600, false}));

class RestrictionsTimeRanges : public TRuleFilesTest
{};

TEST_F(RestrictionsTimeRanges, ReadsFixtureInKeyTextOrder)
{
    CopyFixture(QStringLiteral("Restrictions_blokady.xml"), FileName);
    TArTimeRanges Ranges;
    Ranges.Load();

    EXPECT_FALSE(Ranges.Modified());
    // LastId is higher than both ids present, 10 and 2, so it cannot be replaced by the largest id
    // in the list.
    EXPECT_EQ(Ranges.LastId(), 12);
    EXPECT_DOUBLE_EQ(Ranges.First(), 45292.75);
    ASSERT_EQ(Ranges.Count(), 2);
    // "10" sorts before "2": the list is keyed by the id's text.
    EXPECT_EQ(Ranges.RangeAt(0)->Id, 10);
    EXPECT_EQ(Ranges.RangeAt(1)->Id, 2);

    const TArTimeRange *Xmas = Ranges.FindById(10);
    ASSERT_TRUE(Xmas);
    EXPECT_EQ(Xmas->Name, QStringLiteral("Święta & Boże Narodzenie"));
    EXPECT_EQ(Xmas->HourRangeCount(), 0);
    ASSERT_EQ(Xmas->DateRangeCount(), 1);
    EXPECT_EQ(Xmas->DateRange(0), (TArSmallRange{335, 365}));

    const TArTimeRange *Morning = Ranges.FindById(2);
    ASSERT_TRUE(Morning);
    ASSERT_EQ(Morning->HourRangeCount(), 2);
    EXPECT_EQ(Morning->HourRange(1), (TArSmallRange{22, 24}));
    EXPECT_EQ(Morning->ForbiddenDays(), (std::set<int>{1, 7}));
    // An unknown id gives null, so a caller has to test the result before using it, as the
    // ASSERT_TRUE lines above do.
    EXPECT_EQ(Ranges.FindById(3), nullptr);
}

TEST_F(RestrictionsTimeRanges, SaveWritesTheFileByteForByteAndReadsBackAlike)
{
    CopyFixture(QStringLiteral("Restrictions_blokady.xml"), FileName);
    TArTimeRanges Ranges;
    Ranges.Load();
    ASSERT_TRUE(Ranges.Save());
    const QByteArray Written = HomeBytes(FileName);
    EXPECT_EQ(Written, Fixture(QStringLiteral("Restrictions_blokady.xml")));

    // A second list reads what the first one saved, so a value that is altered by a further round
    // of reading and writing would show here.
    TArTimeRanges Again;
    Again.Load();
    ASSERT_TRUE(Again.Save());
    EXPECT_EQ(HomeBytes(FileName), Written);
}

TEST_F(RestrictionsTimeRanges, RangesWithoutIdOrWithARepeatedIdAreAddedAsTheListAdds)
{
    // The ranges carry id 1, no id, and id 1 again. The one without an id gets lastId + 1 = 5 and
    // moves LastId to 5; the third takes the place of the first, so two ranges remain.
    WriteText(FileName,
              QStringLiteral("<ranges lastId=\"4\" first=\"45000.5\">\r\n"
                             "  <range id=\"1\" name=\"first\">\r\n"
                             "  </range>\r\n"
                             "  <range name=\"no id\">\r\n"
                             "  </range>\r\n"
                             "  <range id=\"1\" name=\"replaces the first\">\r\n"
                             "    <hours count=\"1\">\r\n"
                             "      <Item start=\"x\" stop=\"3\"/>\r\n"
                             "    </hours>\r\n"
                             "  </range>\r\n"
                             "</ranges>"));
    TArTimeRanges Ranges;
    Ranges.Load();

    EXPECT_DOUBLE_EQ(Ranges.First(), 45000.5); // a point reads as well as a comma
    ASSERT_EQ(Ranges.Count(), 2);
    const TArTimeRange *NoId = Ranges.FindById(5);
    ASSERT_TRUE(NoId);
    EXPECT_EQ(NoId->Name, QStringLiteral("no id"));
    EXPECT_EQ(Ranges.LastId(), 5);

    const TArTimeRange *Replaced = Ranges.FindById(1);
    ASSERT_TRUE(Replaced);
    EXPECT_EQ(Replaced->Name, QStringLiteral("replaces the first"));
    ASSERT_EQ(Replaced->HourRangeCount(), 1);
    EXPECT_EQ(Replaced->HourRange(0), (TArSmallRange{0, 3})); // a malformed start reads 0
}

TEST_F(RestrictionsTimeRanges, CountLimitsItemsAndFewerItemsLowerTheCount)
{
    // The count attribute is an upper limit. With hours at 0 the one Item is skipped; with dates
    // at 5 and two Items present, two are read. A missing stop reads as 0, and a day Item without
    // an id is dropped instead of becoming a forbidden day.
    WriteText(FileName,
              QStringLiteral("<ranges lastId=\"1\" first=\"45000\">\r\n"
                             "  <range id=\"1\" name=\"a\">\r\n"
                             "    <hours count=\"0\">\r\n"
                             "      <Item start=\"1\" stop=\"2\"/>\r\n"
                             "    </hours>\r\n"
                             "    <dates count=\"5\">\r\n"
                             "      <Item start=\"10\" stop=\"20\"/>\r\n"
                             "      <Item start=\"30\"/>\r\n"
                             "    </dates>\r\n"
                             "    <days>\r\n"
                             "    <Item/>\r\n"
                             "    <Item id=\"3\"/>\r\n"
                             "    </days>\r\n"
                             "  </range>\r\n"
                             "</ranges>\r\n"));
    TArTimeRanges Ranges;
    Ranges.Load();
    const TArTimeRange *Range = Ranges.FindById(1);
    ASSERT_TRUE(Range);
    EXPECT_EQ(Range->HourRangeCount(), 0);
    ASSERT_EQ(Range->DateRangeCount(), 2);
    EXPECT_EQ(Range->DateRange(1), (TArSmallRange{30, 0}));
    EXPECT_EQ(Range->ForbiddenDays(), (std::set<int>{3}));

    ASSERT_TRUE(Ranges.Save());
    // The saved count is the number of ranges held, so 5 has become 2. An empty group is still
    // written, with its opening and closing tags.
    const QString Text = FromCp1250(HomeBytes(FileName));
    EXPECT_TRUE(Text.contains(QStringLiteral("    <dates count=\"2\">\r\n")));
    EXPECT_TRUE(Text.contains(QStringLiteral("    <hours count=\"0\">\r\n    </hours>\r\n")));
}

TEST_F(RestrictionsTimeRanges, UnreadableFirstMeansTheMomentOfLoading)
{
    WriteText(FileName, QStringLiteral("<ranges lastId=\"0\" first=\"wczoraj\">\r\n</ranges>\r\n"));
    // The clock is read before and after Load, because the value taken at loading cannot be known
    // exactly, only enclosed between the two readings.
    const TDateTime Before = NowDateTime();
    TArTimeRanges Ranges;
    Ranges.Load();
    EXPECT_GE(Ranges.First(), Before);
    EXPECT_LE(Ranges.First(), NowDateTime());
}

TEST_F(RestrictionsTimeRanges, FirstTextUsesDecimalCommaAndReadsBothSeparators)
{
    EXPECT_EQ(FirstDateToText(45292.75), QStringLiteral("45292,75"));
    EXPECT_EQ(FirstDateToText(45292), QStringLiteral("45292"));
    // TextToFirstDate returns whether the text was readable and hands the number out through
    // Value.
    TDateTime Value = 0;
    EXPECT_TRUE(TextToFirstDate(QStringLiteral("45292,5"), Value));
    EXPECT_DOUBLE_EQ(Value, 45292.5);
    EXPECT_TRUE(TextToFirstDate(QStringLiteral("45292.25"), Value));
    EXPECT_DOUBLE_EQ(Value, 45292.25);
    // Being readable as a floating-point number is not enough: infinity and 1e300 are refused
    // along with empty text and words.
    for (const QString &Bad : {QString(), QStringLiteral("abc"), QStringLiteral("inf"), QStringLiteral("1e300")})
        EXPECT_FALSE(TextToFirstDate(Bad, Value)) << Bad.toStdString();
}

TEST_F(RestrictionsTimeRanges, AnIdAboveLastIdIsNotHandedOutAgain)
{
    // The stored lastId is 1 although a range has id 2. Counting on from 1 would give out 2 again,
    // and since a repeated id replaces its holder, "kept" would be lost. The counter therefore has
    // to pass 2, which makes the new id 3.
    WriteText(
        FileName,
        QStringLiteral("<ranges lastId=\"1\">\r\n  <range id=\"2\" name=\"kept\">\r\n  </range>\r\n</ranges>\r\n"));
    TArTimeRanges Ranges;
    Ranges.Load();
    const int NewId = Ranges.Add(std::make_unique<TArTimeRange>());
    EXPECT_EQ(NewId, 3);
    ASSERT_TRUE(Ranges.FindById(2));
    EXPECT_EQ(Ranges.FindById(2)->Name, QStringLiteral("kept"));
}

TEST_F(RestrictionsTimeRanges, EditsMarkModifiedAndLoadClearsIt)
{
    TArTimeRanges Ranges;
    // There is no file yet, so the list starts empty with LastId 0 and unmodified, and the first
    // range added gets id 1.
    Ranges.Load();
    ASSERT_FALSE(Ranges.Modified());
    auto Range = std::make_unique<TArTimeRange>();
    Range->Name = QStringLiteral("nowa");
    EXPECT_EQ(Ranges.Add(std::move(Range)), 1);
    EXPECT_TRUE(Ranges.Modified());
    EXPECT_EQ(Ranges.LastId(), 1);

    ASSERT_TRUE(Ranges.Save());
    EXPECT_FALSE(Ranges.Modified());
    // The removal exists in memory alone. The Load further down reads the saved file, brings the
    // range back and clears the mark.
    Ranges.RemoveById(1);
    EXPECT_TRUE(Ranges.Modified());
    EXPECT_EQ(Ranges.Count(), 0);

    Ranges.Load();
    EXPECT_FALSE(Ranges.Modified());
    EXPECT_EQ(Ranges.Count(), 1);
}

TEST_F(RestrictionsTimeRanges, MissingFileIsAWarningAndShutdownStillWritesIt)
{
    TArTimeRanges Ranges;
    Ranges.Load();
    EXPECT_EQ(Ranges.Count(), 0);
    EXPECT_EQ(Ranges.LastId(), 0);
    EXPECT_TRUE(Logged(QStringLiteral("Opcje"), QStringLiteral("Brak pliku \"%1\".").arg(HomeFile(FileName))));
    EXPECT_TRUE(Alerts().isEmpty());

    // Unlike the label list and the schedule, this list is written at shutdown even when it was
    // not modified.
    EXPECT_TRUE(Ranges.Shutdown());
    const QString Text = FromCp1250(HomeBytes(FileName));
    // The value of first is left out of the comparison; just the text before and after it is
    // checked.
    EXPECT_TRUE(Text.startsWith(QStringLiteral("<ranges lastId=\"0\" first=\""))) << Text.toStdString();
    EXPECT_TRUE(Text.endsWith(QStringLiteral("\">\r\n</ranges>\r\n"))) << Text.toStdString();
}

TEST_F(RestrictionsTimeRanges, SetFirstSavesAtOnce)
{
    TArTimeRanges Ranges;
    // No Save follows, so the second list can read the new value only if SetFirst has written the
    // file itself.
    ASSERT_TRUE(Ranges.SetFirst(45300.5));
    TArTimeRanges Reread;
    Reread.Load();
    EXPECT_DOUBLE_EQ(Reread.First(), 45300.5);
}

TEST_F(RestrictionsTimeRanges, UnreadableFileIsALoadError)
{
    // A folder in the file's place cannot be read (nor replaced).
    ASSERT_TRUE(QDir(Home()).mkdir(FileName));
    TArTimeRanges Ranges;
    Ranges.Load();
    EXPECT_EQ(Ranges.Count(), 0);
    const QString Path = HomeFile(FileName);
    // The message goes on after the bracket with details that are not compared, so the lines are
    // searched for their fixed part. Logged would not do, as it matches the end of a line.
    bool Found = false;
    for (const QString &Line : LoggedLines())
        Found |= Line.contains(QStringLiteral(" Opcje : Błąd podczas ładowania pliku \"%1\". (").arg(Path));
    EXPECT_TRUE(Found);

    // The mark gives Save something to lose: a failed write must leave it set.
    Ranges.MarkModified();
    EXPECT_FALSE(Ranges.Save());
    EXPECT_TRUE(Ranges.Modified()); // the edits wait for a save that works
    // Cleared so that the message found for the load cannot pass for the one expected from the
    // save.
    Found = false;
    for (const QString &Line : LoggedLines())
        Found |= Line.contains(QStringLiteral(" Opcje : Błąd podczas zapisywania pliku \"%1\". (").arg(Path));
    EXPECT_TRUE(Found);
    // The load told the user which file it could not read; the failed save is the caller's to show.
    ASSERT_EQ(Alerts().size(), 1);
    EXPECT_TRUE(Alerts().first().contains(Path)) << Alerts().first().toStdString();
}

} // namespace
