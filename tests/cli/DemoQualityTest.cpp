// The demonstration station read as a music director reads it: two weeks generated and accepted
// by rotaplanner-cli on the real server, then measured by the station report.
#include "DemoCliFixture.h"

#include "cli/uCliSession.h"
#include "core/uArUtils.h"
#include "playlists/uStationReport.h"
#include "rules/uArSongCategories.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace {

// The expected text "Dni: 14" below repeats this number and must change with it.
constexpr int Days = 14;

class DemoQualityTest : public TDemoCliFixture
{
protected:
    // Both ends of the range belong to it, so the last day is First plus 13.
    TStationReport ReportOfTheDays(const QDate &First)
    {
        QString Text;
        QTextStream Stream(&Text);
        TCliOutput Io{Stream, Stream};
        TCliSession Session(Io);
        TStationReport Report = StationReportFromFiles(EncodeDate(First), EncodeDate(First.addDays(Days - 1)));
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot
        // stand in a function that returns one.
        EXPECT_TRUE(Session.Close()) << Text.toStdString();
        return Report;
    }
};

TEST_F(DemoQualityTest, TwoAcceptedWeeksFitTheirHoursReachMidnightAndDoNotCrowdLongSongs)
{
    // Read once, so a run that passes midnight still generates, reports and checks the same days.
    const QDate Today = QDate::currentDate();
    ASSERT_EQ(RunCli({u"demo"_s, u"--songs"_s, u"2000"_s, u"--seed"_s, u"3"_s}), 0) << Err.toStdString();
    ASSERT_EQ(RunCli({u"generate"_s, u"--date"_s, Today.toString(u"yyyy-MM-dd"_s), u"--days"_s, QString::number(Days),
                      u"--accept"_s, u"--on-empty"_s, u"continue"_s, u"--seed"_s, u"5"_s}),
              0)
        << Err.toStdString() << Out.toStdString();

    const TStationReport Report = ReportOfTheDays(Today);
    ASSERT_EQ(Report.DayCount(), Days);
    EXPECT_TRUE(Report.IncompleteDays().isEmpty());
    // No hour shorter than 59:30 or longer than 60:03.
    for (const TStationReport::TRangeFigures &R : Report.RangesOffTime())
        ADD_FAILURE() << DecodeDate(R.Date).toString(u"yyyy-MM-dd"_s).toStdString() << ' '
                      << MsToHHMMSSmmm(R.StartMs).toStdString() << " off by " << R.DeviationMs() << " ms";
    // With no long songs in the library the limit below would be zero and would say nothing about
    // crowding.
    EXPECT_GT(Report.LongLibraryPercent(), 0);
    // A library with 10 percent long songs allows them up to 13 percent of the plays.
    EXPECT_LE(Report.LongPlayedPercent(), 1.3 * Report.LongLibraryPercent());

    // Every music category of the format is on the air, current hits most often per song.
    double HitsMedian = 0;
    double GoldMedian = 0;
    for (const TStationReport::TCategoryFigures &F : Report.Categories()) {
        if (F.Category == TArSongCategories::ServiceCategoryId)
            continue;
        EXPECT_GT(F.Plays, 0) << "category " << F.Category;
        if (F.Category == 2)
            HitsMedian = F.MedianPlays;
        if (F.Category == 1)
            GoldMedian = F.MedianPlays;
    }
    // If the report had no category 2, HitsMedian would still be 0 and this would fail. With a
    // gold median of 4 plays, the hits need more than 12.
    EXPECT_GT(HitsMedian, 3 * GoldMedian);

    // The command prints the same figures.
    ASSERT_EQ(RunCli({u"report"_s, u"--from"_s, Today.toString(u"yyyy-MM-dd"_s), u"--days"_s, QString::number(Days)}),
              0)
        << Err.toStdString();
    EXPECT_TRUE(Out.contains(u"Dni: 14"_s)) << Out.toStdString();
    EXPECT_TRUE(Out.contains(u"Dni nie wypełnione do północy: 0"_s)) << Out.toStdString();
    EXPECT_TRUE(Out.contains(u"Przeboje: "_s)) << Out.toStdString();

    // How the songs follow each other: the demo's runs, transitions and albums as its rules say,
    // and the day check agrees.
    for (const TStationReport::TRunFigures &Run : Report.LongestRuns())
        EXPECT_LE(Run.Longest, Run.Limit) << Run.Name.toStdString();
    EXPECT_EQ(Report.BrokenTransitions().size(), 0);
    // Empty when there is no repeat to report, so it has to be tested before it is dereferenced.
    const std::optional<TStationReport::TRepeat> Album = Report.ClosestAlbumRepeat();
    ASSERT_TRUE(Album);
    EXPECT_GE(Album->GapMinutes, Album->RequiredMinutes);
    // Has to come before the check command, whose output replaces the report in Out.
    EXPECT_TRUE(Out.contains(u"Przejścia łamiące reguły: 0"_s)) << Out.toStdString();
    // The exit status is not looked at, since findings of other rules are allowed here. A run that
    // printed no usable JSON still fails, because the array below is then empty instead of holding
    // 14 days.
    RunCli({u"check"_s, u"--date"_s, Today.toString(u"yyyy-MM-dd"_s), u"--to"_s,
            Today.addDays(Days - 1).toString(u"yyyy-MM-dd"_s), u"--json"_s});
    const QJsonArray Checked = QJsonDocument::fromJson(Out.toUtf8()).object().value(u"days"_s).toArray();
    ASSERT_EQ(Checked.size(), Days) << Out.toStdString() << Err.toStdString();
    for (const QJsonValue &Day : Checked)
        for (const QJsonValue &Finding : Day.toObject().value(u"findings"_s).toArray()) {
            const QString Rule = Finding.toObject().value(u"rule"_s).toString();
            // Only the three rules on how songs follow each other count; the message gives the day
            // and the finding's own text.
            EXPECT_FALSE(Rule == u"albumSeparation"_s || Rule == u"run"_s || Rule == u"transition"_s)
                << Day.toObject().value(u"date"_s).toString().toStdString() << ' '
                << Finding.toObject().value(u"text"_s).toString().toStdString();
        }
}

} // namespace
