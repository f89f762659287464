/*
 * Feeds one hand-made day to a report with a small library and flow rules, then checks the longest
 * run, the broken transitions and the closest album repeat, as figures and partly as Polish text
 * lines. Station sets the library, tempos and rules before a day is added, and Day turns minute
 * and song pairs into rows. The last test sets no rules and expects no flow lines.
 */
#include "playlists/uStationReport.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int Minute = 60000;
// This day number is printed as 09.12.2025 in the expected lines.
constexpr TDateTime Monday = 46000;
constexpr int Slow = 3;
constexpr int Medium = 4;
constexpr int Fast = 5;

// Songs 1..6: 1-3 slow, 4 fast at its end, 5 medium, 6 a jingle (category 3); 1 and 5 share an
// album, and so do 2 and 3.
TStationReport Station(TArFlowRules &Rules)
{
    TStationReport Report;
    Report.SetLibrary({{1, 1, 180000, 11, u"a"_s},
                       {2, 1, 180000, 12, u"b"_s},
                       {3, 1, 180000, 13, u"c"_s},
                       {4, 1, 180000, 14, u"d"_s},
                       {5, 1, 180000, 15, u"e"_s},
                       {6, 3, 10000, 16, u"j"_s}});
    const auto Song = [](int Id, int Album, int Tempo, int TempoOut) {
        TStationReport::TSongFlow S;
        S.Id = Id;
        S.AlbumId = Album;
        S.Options[size_t(CharKindNumber(TCharKind::Tempo))] = Tempo;
        S.TempoOut = TempoOut;
        return S;
    };
    Report.SetSongFlow({Song(1, 100, Slow, -1), Song(2, 200, Slow, -1), Song(3, 200, Slow, -1),
                        Song(4, -1, Medium, Fast), Song(5, 100, Medium, -1), Song(6, -1, -1, -1)});
    TArFlowRule Run;
    Run.Name = u"Wolne"_s;
    Run.Options = {Slow};
    // Two slow songs in a row are allowed; a third goes over the limit.
    Run.Limit = 2;
    Rules.Add(Run);
    TArFlowRule Pair;
    Pair.Name = u"Szybkie w wolne"_s;
    Pair.Kind = TFlowRuleKind::Pair;
    // The first song is judged by how it ends: song 4 is medium but goes out fast, so 4 followed
    // by 1 matches.
    Pair.Options = {Fast};
    Pair.NextOptions = {Slow};
    Rules.Add(Pair);
    Rules.SetAlbumMinutes(60);
    Report.SetFlowRules(Rules, {QList<int>{}, {}, {Slow, Medium, Fast}, {}, {}});
    return Report;
}

TStationReport::TDay Day(const QList<std::pair<int, int>> &Plays) // (minute, song id; -1 a blank)
{
    TStationReport::TDay D;
    D.Date = Monday;
    // Every row gets three minutes, whatever the next start, since the checks here go by start
    // times.
    for (const auto &[At, Id] : Plays)
        D.Rows.append({At * Minute, 3 * Minute, Id, false});
    return D;
}

TEST(StationReportFlowTest, RunsSkipJinglesAndBlanksAndTransitionsStopAtThem)
{
    TArFlowRules Rules;
    TStationReport Report = Station(Rules);
    // 1 2 [jingle] 3: a run of three slow songs; 4 (ending fast) straight into 1 breaks the pair
    // rule, 4 then a blank then 2 does not.
    Report.AddDay(Day({{0, 1}, {3, 2}, {6, 6}, {7, 3}, {10, 4}, {13, 1}, {16, 4}, {19, -1}, {22, 2}, {25, 5}}));
    const QList<TStationReport::TRunFigures> Runs = Report.LongestRuns();
    ASSERT_EQ(Runs.size(), 1);
    EXPECT_EQ(Runs[0].Longest, 3);
    EXPECT_EQ(Runs[0].Limit, 2);
    // The time is that of the song that brought the run to its longest, the third slow one, not
    // the run's start at 0:00.
    EXPECT_EQ(Runs[0].StartMs, 7 * Minute);
    const QList<TStationReport::TRepeat> Transitions = Report.BrokenTransitions();
    ASSERT_EQ(Transitions.size(), 1);
    // A broken transition carries the start of its second song.
    EXPECT_EQ(Transitions[0].StartMs, 13 * Minute);
    // Album 200 came back after 4 minutes (2 at 0:03, 3 at 0:07); album 100 after 13 and 12.
    const std::optional<TStationReport::TRepeat> Album = Report.ClosestAlbumRepeat();
    ASSERT_TRUE(Album);
    // Gaps run from start to start: 7 - 3 = 4, although song 2 plays for three of those minutes.
    EXPECT_EQ(Album->GapMinutes, 4);
    EXPECT_EQ(Album->RequiredMinutes, 60);
    EXPECT_EQ(Album->SongId, 3);

    const QStringList Lines = Report.Lines([](int) { return u"k"_s; });
    EXPECT_TRUE(Lines.contains(u"Najdłuższa seria \"Wolne\": 3 z rzędu (limit 2) (09.12.2025 00:07)"_s))
        << Lines.join(u'\n').toStdString();
    EXPECT_TRUE(Lines.contains(u"Przejścia łamiące reguły: 1 (09.12.2025 00:13)"_s)) << Lines.join(u'\n').toStdString();
}

TEST(StationReportFlowTest, WithoutFlowRulesTheReportHasNoFlowLines)
{
    TStationReport Report;
    Report.SetLibrary({{1, 1, 180000, 11, u"a"_s}});
    Report.AddDay(Day({{0, 1}}));
    EXPECT_TRUE(Report.LongestRuns().isEmpty());
    EXPECT_TRUE(Report.BrokenTransitions().isEmpty());
    for (const QString &Line : Report.Lines([](int) { return u"k"_s; }))
        EXPECT_FALSE(Line.contains(u"seria"_s) || Line.contains(u"Przejścia"_s)) << Line.toStdString();
}

} // namespace
