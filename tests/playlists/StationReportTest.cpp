/*
 * Checks the station report's figures on hand-made days: hours off their fixed times, incomplete
 * days, plays per category, the share of long songs, and artist and title repeats. Each test gives
 * a report its library and any artist separation first, adds days of rows, and then queries it.
 * Row times are milliseconds from the day's midnight and may run past its end.
 */
#include "playlists/uStationReport.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int Minute = 60000;
constexpr int Hour = 60 * Minute;
constexpr int DayMs = 24 * Hour;
constexpr TDateTime Monday = 46000;

using TRow = TStationReport::TRow;

// A day of one fixed row per hour (a three-minute news) followed by one song row that fills the
// hour up to its end plus Over[h] milliseconds (negative: ends early).
TStationReport::TDay HourlyDay(TDateTime Date, const QList<int> &Over, int SongId = 1)
{
    TStationReport::TDay Day;
    Day.Date = Date;
    for (int H = 0; H < 24; ++H) {
        // A fixed row opens a range that lasts until the next fixed row, or midnight. With Over[5]
        // = -30000 the song runs from 05:03:00 to 05:59:30.
        Day.Rows.append({H * Hour, 3 * Minute, -1, true});
        // value() gives 0 for an hour the list does not cover, so such an hour ends on time.
        Day.Rows.append({H * Hour + 3 * Minute, 57 * Minute + Over.value(H), SongId, false});
    }
    return Day;
}

TEST(StationReportTest, HoursOffTheirFixedTimesAreThoseOutsideTheLimits)
{
    struct TCase
    {
        const char *What;
        int Over;
        bool Off;
    };
    // The limits are uneven, and both still count as on time: 30 seconds short, 3 seconds long.
    const TCase Cases[] = {
        {"exactly on time", 0, false},         {"thirty seconds short, the limit", -30000, false},
        {"a second more short", -31000, true}, {"three seconds long, the limit", 3000, false},
        {"four seconds long", 4000, true},
    };
    for (const TCase &C : Cases) {
        TStationReport Report;
        Report.SetLibrary({{1, 1, 200000, 10, u"A"_s}});
        // The last hour carries the case: it ends at midnight, where no fixed row follows.
        QList<int> Over(24, 0);
        // Hour 5 is measured against the fixed row at 06:00 and hour 23 against midnight, so a
        // case that is off appears twice.
        Over[5] = C.Over;
        Over[23] = C.Over;
        Report.AddDay(HourlyDay(Monday, Over));
        EXPECT_EQ(Report.Ranges().size(), 24) << C.What;
        EXPECT_EQ(Report.RangesOffTime().size(), C.Off ? 2 : 0) << C.What;
        if (C.Off) {
            EXPECT_EQ(Report.RangesOffTime().first().StartMs, 5 * Hour) << C.What;
            // The deviation keeps its sign: negative when the hour ends early.
            EXPECT_EQ(Report.RangesOffTime().first().DeviationMs(), C.Over) << C.What;
        }
    }
}

TEST(StationReportTest, ADayIsCompleteFromMidnightToMidnight)
{
    struct TCase
    {
        const char *What;
        int FirstStart;
        int LastEnd;
        bool Complete;
    };
    const TCase Cases[] = {
        {"to midnight", 0, DayMs, true},
        {"past midnight", 0, DayMs + 2000, true},
        {"a millisecond short", 0, DayMs - 1, false},
        {"starting late", 1000, DayMs, false},
    };
    for (const TCase &C : Cases) {
        TStationReport Report;
        TStationReport::TDay Day;
        Day.Date = Monday;
        // A late start shortens the first row, so the two rows still meet at 01:00 and only the
        // ends of the day vary.
        Day.Rows = {{C.FirstStart, Hour - C.FirstStart, -1, true}, {Hour, C.LastEnd - Hour, -1, true}};
        Report.AddDay(Day);
        EXPECT_EQ(Report.IncompleteDays().isEmpty(), C.Complete) << C.What;
    }
    TStationReport Empty;
    // A day without rows counts as incomplete too.
    Empty.AddDay({Monday, {}});
    EXPECT_EQ(Empty.IncompleteDays().size(), 1);
}

TEST(StationReportTest, PlaysPerSongAndLongSongsPerCategory)
{
    TStationReport Report;
    // Category 1: songs played 0, 1, 3 and 4 times; category 2: one song never played;
    // category 3 (a long song) played twice.
    Report.SetLibrary({{1, 1, 200000, 10, u"a"_s},
                       {2, 1, 210000, 11, u"b"_s},
                       {3, 1, 220000, 12, u"c"_s},
                       {4, 1, 230000, 13, u"d"_s},
                       {5, 2, 240000, 14, u"e"_s},
                       {6, 3, TStationReport::LongSongMs, 15, u"f"_s}});
    TStationReport::TDay Day;
    Day.Date = Monday;
    int Start = 0;
    for (int Id : {2, 3, 3, 3, 4, 4, 4, 4, 6, 6}) {
        Day.Rows.append({Start, 4 * Minute, Id, false});
        Start += 4 * Minute;
    }
    Report.AddDay(Day);

    const QList<TStationReport::TCategoryFigures> Figures = Report.Categories();
    ASSERT_EQ(Figures.size(), 3);
    EXPECT_EQ(Figures[0].Category, 1);
    EXPECT_EQ(Figures[0].Songs, 4);
    EXPECT_EQ(Figures[0].Plays, 8);
    EXPECT_EQ(Figures[0].MinPlays, 0);
    // The counts in order are 0, 1, 3, 4; with an even number of songs the median is the mean of
    // the middle two, (1 + 3) / 2.
    EXPECT_DOUBLE_EQ(Figures[0].MedianPlays, 2.0);
    EXPECT_EQ(Figures[0].MaxPlays, 4);
    EXPECT_DOUBLE_EQ(Figures[0].NeverPlayedPercent, 25.0);
    EXPECT_EQ(Figures[1].Plays, 0);
    EXPECT_DOUBLE_EQ(Figures[1].NeverPlayedPercent, 100.0);

    // Category 2 was never drawn from: its song does not count in the library's share.
    EXPECT_DOUBLE_EQ(Report.LongLibraryPercent(), 20.0);
    // Two of the ten plays are long. All rows last four minutes, so the length must come from the
    // library, where exactly LongSongMs already counts as long. The library's share is one song of
    // five; with category 2 it would be one of six.
    EXPECT_DOUBLE_EQ(Report.LongPlayedPercent(), 20.0);
}

TEST(StationReportTest, ArtistRepeatsAreMeasuredAcrossMidnight)
{
    TStationReport Report;
    Report.SetLibrary({{1, 1, 200000, 10, u"Deszcz"_s}, {2, 1, 200000, 10, u"Most"_s}, {3, 1, 200000, 20, u"x"_s}});
    // Without a separation an artist is not checked: song 3 of artist 20 also returns after 40
    // minutes, from 23:40 to 00:20, and is not reported.
    Report.SetArtistSeparation([](int Artist) { return Artist == 10 ? std::optional<int>(120) : std::nullopt; });
    // Artist 10 at 23:30 and again at 00:10 the next day: 40 minutes, against 120 allowed.
    Report.AddDay({Monday + 1, {{10 * Minute, 3 * Minute, 2, false}, {20 * Minute, 3 * Minute, 3, false}}});
    // The earlier day is added second, so the gap is found only if days are taken by date, not in
    // the order added.
    Report.AddDay(
        {Monday, {{23 * Hour + 30 * Minute, 3 * Minute, 1, false}, {23 * Hour + 40 * Minute, 3 * Minute, 3, false}}});

    const QList<TStationReport::TRepeat> Broken = Report.ArtistRepeatsBroken();
    ASSERT_EQ(Broken.size(), 1);
    EXPECT_EQ(Broken[0].GapMinutes, 40);
    EXPECT_EQ(Broken[0].RequiredMinutes, 120);
    // A repeat is reported under the later of its two plays.
    EXPECT_EQ(Broken[0].Date, Monday + 1);
    EXPECT_EQ(Broken[0].SongId, 2);
}

TEST(StationReportTest, TitleRepeatsCountOnlyBetweenDifferentSongs)
{
    TStationReport Report;
    // The titles of songs 1 and 2 differ in case and a trailing space and still count as one, even
    // with different artists.
    Report.SetLibrary(
        {{1, 1, 200000, 10, u"Letni deszcz"_s}, {2, 1, 200000, 11, u"letni Deszcz "_s}, {3, 1, 200000, 12, u"Most"_s}});
    TStationReport::TDay Day;
    Day.Date = Monday;
    // Song 3 twice in 30 minutes is its own rule; the two songs of one title are 90 minutes apart.
    Day.Rows = {{0, 3 * Minute, 3, false},
                {30 * Minute, 3 * Minute, 3, false},
                {Hour, 3 * Minute, 1, false},
                {Hour + 90 * Minute, 3 * Minute, 2, false}};
    Report.AddDay(Day);
    const std::optional<TStationReport::TRepeat> Closest = Report.ClosestTitleRepeat();
    ASSERT_TRUE(Closest.has_value());
    // From 01:00 to 02:30. Counting song 3's return to itself would give 30 instead.
    EXPECT_EQ(Closest->GapMinutes, 90);
    EXPECT_EQ(Closest->SongId, 2);

    const QStringList Lines = Report.Lines([](int C) { return QString::number(C); });
    EXPECT_TRUE(Lines.filter(u"90 min"_s).size() == 1) << Lines.join(u'\n').toStdString();
}

} // namespace
