// What a station gets out of the rules and the reports, run as a user runs them: the
// demonstration station, rotaplanner-cli and the real server.
#include "DemoCliFixture.h"

#include "cli/uCliSession.h"
#include "core/uArUtils.h"
#include "core/uFileUtils.h"
#include "db/uDBSongsModule.h"
#include "rules/uQuantitativeRequirements.h"

#include <QDate>
#include <QFile>
#include <QRegularExpression>

#include <map>

using namespace Qt::StringLiterals;

namespace {

class StationReportsTest : public TDemoCliFixture
{
protected:
    // Song id -> language option, and the id of the language named Name, read in a session of
    // this process.
    std::map<int, int> SongLanguages(const QString &Name, int &Option)
    {
        QString Text;
        QTextStream Stream(&Text);
        TCliOutput Io{Stream, Stream};
        TCliSession Session(Io);
        std::map<int, int> Languages;
        SongsModule->ForEachSong([&](TDBSong &Song) { Languages[Song.Id] = Song.Chars.LanguageId; });
        Option = LanguageOption(Name);
        EXPECT_TRUE(Session.Close()) << Text.toStdString();
        return Languages;
    }

    static int LanguageOption(const QString &Name)
    {
        for (int Id = 0; Id < 1000; ++Id)
            if (CharOptionName(TCharKind::Language, Id) == Name)
                return Id;
        return -1;
    }

    // Only this requirement, or none, in wymagania.xml.
    static void WriteRequirement(std::optional<int> Language, int Percent)
    {
        TQuantitativeRequirements Requirements;
        if (Language) {
            TQRequirementEdit *R = Requirements.Add();
            R->SetKind(TCharKind::Language);
            R->SetValue(*Language);
            R->SetPercent(Percent);
            R->SetBegin(0);
            R->SetEnd(24);
        }
        ASSERT_TRUE(Requirements.Save());
    }

    // The share (in percent) of the day's music positions (song category 1) whose song has the
    // language, from the day's current file.
    double LanguageShare(const QDate &Day, int Language, const std::map<int, int> &Languages) const
    {
        static const QRegularExpression Item(u"<Item songId=\"(-?\\d+)\".*? sCat=\"(\\d+)\""_s);
        const QString Text = QString::fromLatin1(ReadFileBytes(DayFileName(TDayFileKind::Current, EncodeDate(Day))));
        int Music = 0;
        int Matching = 0;
        for (auto Match = Item.globalMatch(Text); Match.hasNext();) {
            const auto M = Match.next();
            const int SongId = M.captured(1).toInt();
            if (M.captured(2) != u"1"_s || SongId < 0)
                continue;
            ++Music;
            const auto It = Languages.find(SongId);
            if (It != Languages.end() && It->second == Language)
                ++Matching;
        }
        EXPECT_GT(Music, 100);
        return Music > 0 ? 100.0 * Matching / Music : 0;
    }

    const QDate Today = QDate::currentDate();
};

TEST_F(StationReportsTest, RequirementTheLibraryCanMeetSteersTheDayShare)
{
    BuildStation(2000);
    int Other = -1;
    const std::map<int, int> Languages = SongLanguages(u"Inny"_s, Other);
    ASSERT_GE(Other, 0);
    const QStringList Generate = {u"generate"_s, u"--date"_s, DateArg(Today), u"--on-empty"_s,
                                  u"continue"_s, u"--seed"_s, u"5"_s};

    WriteRequirement(std::nullopt, 0);
    ASSERT_EQ(RunCli(Generate), 0) << Err.toStdString();
    const double Free = LanguageShare(Today, Other, Languages);
    QFile::remove(DayFileName(TDayFileKind::Current, EncodeDate(Today)));

    constexpr int Required = 50;
    constexpr double Tolerance = 5;
    WriteRequirement(Other, Required);
    ASSERT_EQ(RunCli(Generate), 0) << Err.toStdString();
    const double Steered = LanguageShare(Today, Other, Languages);
    // The library holds about a seventh of songs in neither Polish nor English: left alone the
    // day shows that share.
    EXPECT_LT(Free, Required - 2 * Tolerance);
    EXPECT_GE(Steered, Required - Tolerance) << "without the requirement " << Free;
}

// The report counts what was aired: the same before and after the day is accepted.
TEST_F(StationReportsTest, ZaiksReportOfAnAcceptedDayEqualsItsReportBefore)
{
    BuildStation(600);
    ASSERT_EQ(RunCli({u"generate"_s, u"--date"_s, DateArg(Today), u"--on-empty"_s, u"continue"_s, u"--seed"_s, u"2"_s}),
              0)
        << Err.toStdString();
    const QString Before = HomeFile(u"raporty/przed.txt"_s);
    const QString After = HomeFile(u"raporty/po.txt"_s);
    ASSERT_EQ(RunCli({u"zaiks"_s, u"--from"_s, DateArg(Today), u"--out"_s, Before}), 0) << Err.toStdString();
    ASSERT_EQ(RunCli({u"accept"_s, u"--date"_s, DateArg(Today), u"--yes"_s}), 0)
        << Err.toStdString() << Out.toStdString();
    ASSERT_FALSE(QFile::exists(DayFileName(TDayFileKind::Current, EncodeDate(Today))));
    ASSERT_EQ(RunCli({u"zaiks"_s, u"--from"_s, DateArg(Today), u"--out"_s, After}), 0) << Err.toStdString();

    const QStringList Report = FromCp1250(ReadFileBytes(Before)).split(u"\r\n"_s);
    EXPECT_GT(Report.size(), 50);
    const QStringList Accepted = FromCp1250(ReadFileBytes(After)).split(u"\r\n"_s);
    EXPECT_EQ(Accepted.size(), Report.size());
    for (qsizetype I = 0; I < std::min(Report.size(), Accepted.size()); ++I)
        EXPECT_EQ(Accepted[I], Report[I]) << "line " << I;
}

} // namespace
