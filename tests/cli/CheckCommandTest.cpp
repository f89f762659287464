#include "DemoCliFixture.h"

#include "core/uArUtils.h"
#include "core/uFileUtils.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <cstdio>

using namespace Qt::StringLiterals;

class CheckCommandTest : public TDemoCliFixture
{
protected:
    void Generate(int Songs, const QDate &Date, bool Accept, const QString &HomeDir = {})
    {
        ASSERT_EQ(
            RunCli({u"demo"_s, u"--songs"_s, QString::number(Songs), u"--seed"_s, u"3"_s, u"--today"_s, DateArg(Day1)},
                   HomeDir),
            0)
            << Err.toStdString();
        QStringList Args = {u"generate"_s, u"--date"_s, DateArg(Date), u"--on-empty"_s,
                            u"continue"_s, u"--seed"_s, u"11"_s};
        if (Accept)
            Args << u"--accept"_s;
        ASSERT_EQ(RunCli(Args, HomeDir), 0) << Err.toStdString() << Out.toStdString();
        Unmended += UnmendedOf(Out);
    }

    // "nienaprawione N" of a generate run's summary lines: the positions the generation itself
    // says still break a rule.
    static int UnmendedOf(const QString &Output)
    {
        int N = 0;
        const QRegularExpression Summary(u"nienaprawione (\\d+)"_s);
        for (auto It = Summary.globalMatch(Output); It.hasNext();)
            N += It.next().captured(1).toInt();
        return N;
    }

    int Unmended = 0;

    QJsonArray CheckJson(const QDate &From, const QDate &To, int ExpectedExit, const QString &HomeDir = {})
    {
        // -1: either, the caller judges the findings themselves.
        const int Exit = RunCli({u"check"_s, u"--date"_s, DateArg(From), u"--to"_s, DateArg(To), u"--json"_s}, HomeDir);
        if (ExpectedExit >= 0) {
            EXPECT_EQ(Exit, ExpectedExit) << Err.toStdString() << Out.toStdString();
        }
        return QJsonDocument::fromJson(Out.toUtf8()).object().value(u"days"_s).toArray();
    }

    // Puts the song of the day's first music position into its next music position too; the
    // rows of the two (-1 when the day has no two).
    std::pair<int, int> RepeatFirstMusicSong(const QDate &Date, QString &SongId)
    {
        const QString File = DayFileName(TDayFileKind::Current, EncodeDate(Date));
        QStringList Lines = FromCp1250(ReadFileBytes(File)).split(u"\r\n"_s);
        static const QRegularExpression Music(u"<Item songId=\"(\\d+)\".* sCat=\"1\""_s);
        int First = -1;
        int Second = -1;
        int Row = 0;
        for (int I = 0; I < Lines.size() && Second < 0; ++I) {
            if (!Lines[I].contains(u"<Item "_s))
                continue;
            const auto M = Music.match(Lines[I]);
            if (M.hasMatch()) {
                if (First < 0) {
                    First = Row;
                    SongId = M.captured(1);
                } else {
                    Second = Row;
                    Lines[I].replace(QRegularExpression(u"songId=\"\\d+\""_s), u"songId=\"%1\""_s.arg(SongId));
                }
            }
            ++Row;
        }
        WriteFileBytes(File, ToCp1250(Lines.join(u"\r\n"_s)));
        return {First, Second};
    }

    // A fixed Wednesday: the station starts on it, so the days and clocks never follow the calendar.
    const QDate Day1 = QDate(2025, 3, 5);
};

// What the generation made, the check passes: the two judge a day by the same tests. The next
// day is checked against the accepted one before it, through the server's history.
// A day is never silently wrong: whatever the check finds, the generation has said it could not
// mend (a repair never costs an hour its end, so now and then one rule stays broken).
TEST_F(CheckCommandTest, GeneratedDaysHaveNoFindingsBeyondTheOnesTheGenerationReported)
{
    for (int Songs : {2000, 20000}) {
        SCOPED_TRACE(Songs);
        Unmended = 0;
        const QString Station = Home() + u"/stacja%1"_s.arg(Songs);
        ASSERT_TRUE(QDir().mkpath(Station));
        Generate(Songs, Day1, true, Station);
        ASSERT_EQ(RunCli({u"generate"_s, u"--date"_s, DateArg(Day1.addDays(1)), u"--on-empty"_s, u"continue"_s,
                          u"--seed"_s, u"12"_s},
                         Station),
                  0)
            << Err.toStdString();
        Unmended += UnmendedOf(Out);
        const QJsonArray Days = CheckJson(Day1, Day1.addDays(1), -1, Station);
        ASSERT_EQ(Days.size(), 2);
        EXPECT_TRUE(Days[0].toObject().value(u"accepted"_s).toBool());
        EXPECT_FALSE(Days[1].toObject().value(u"accepted"_s).toBool());
        qsizetype Found = 0;
        for (const QJsonValue &Day : Days) {
            EXPECT_GT(Day.toObject().value(u"positions"_s).toInt(), 300);
            Found += Day.toObject().value(u"findings"_s).toArray().size();
        }
        EXPECT_LE(Found, Unmended) << QJsonDocument(Days).toJson().toStdString();
    }
}

// A music editor puts the song of one position into the next music position too: the check
// finds it there, names the other play, and exits 1; the text form says the same.
TEST_F(CheckCommandTest, AHandEditThatRepeatsASongIsFound)
{
    Generate(2000, Day1, false);
    QString SongId;
    const auto [First, Second] = RepeatFirstMusicSong(Day1, SongId);
    ASSERT_GE(Second, 0);

    const QJsonArray Days = CheckJson(Day1, Day1, 1);
    ASSERT_EQ(Days.size(), 1);
    bool Found = false;
    for (const QJsonValue &V : Days[0].toObject().value(u"findings"_s).toArray()) {
        const QJsonObject F = V.toObject();
        if (F.value(u"rule"_s).toString() != u"titleSeparation"_s)
            continue;
        Found = true;
        EXPECT_EQ(F.value(u"row"_s).toInt(), First);
        EXPECT_EQ(F.value(u"otherRow"_s).toInt(), Second);
        EXPECT_EQ(F.value(u"songId"_s).toInt(), SongId.toInt());
        EXPECT_TRUE(F.value(u"text"_s).toString().startsWith(u"separacja tytułu: "_s));
    }
    EXPECT_TRUE(Found) << Out.toStdString();

    EXPECT_EQ(RunCli({u"check"_s, u"--date"_s, DateArg(Day1)}), 1);
    EXPECT_TRUE(Out.contains(u"separacja tytułu: "_s)) << Out.toStdString();
    EXPECT_TRUE(Out.contains(QRegularExpression(u"naruszenia reguł [1-9]"_s))) << Out.toStdString();
}

TEST_F(CheckCommandTest, BadInputExitsWithTwo)
{
    struct TCase
    {
        QStringList Args;
        QString Error;
    };
    const QList<TCase> Cases = {
        {{u"check"_s}, u"--date"_s},
        {{u"check"_s, u"--date"_s, u"2024-13-01"_s}, u"--date"_s},
        {{u"check"_s, u"--date"_s, u"2024-05-02"_s, u"--to"_s, u"2024-05-01"_s}, u"--to"_s},
        {{u"check"_s, u"--date"_s, u"2024-05-02"_s, u"--bogus"_s}, u"--bogus"_s},
    };
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(Case.Args.join(u' ').toStdString());
        EXPECT_EQ(RunCli(Case.Args), 2);
        EXPECT_TRUE(Err.contains(Case.Error)) << Err.toStdString();
    }
    BuildStation(50);
    EXPECT_EQ(RunCli({u"check"_s, u"--date"_s, DateArg(Day1)}), 2);
    EXPECT_TRUE(Err.contains(u"Brak play listy"_s)) << Err.toStdString();
}

// A day of the range without a playlist is told for that day, and the days after it are still
// checked and printed. The range was not checked in full, so it exits 2 rather than 0; a broken
// rule on another day still exits 1.
TEST_F(CheckCommandTest, ADayWithoutAPlaylistIsToldForThatDayAndTheOthersAreStillChecked)
{
    Generate(2000, Day1, false);
    const QDate Later = Day1.addDays(2);
    ASSERT_EQ(RunCli({u"generate"_s, u"--date"_s, DateArg(Day1.addDays(1)), u"--days"_s, u"2"_s, u"--on-empty"_s,
                      u"continue"_s, u"--seed"_s, u"13"_s}),
              0)
        << Err.toStdString();
    ASSERT_TRUE(QFile::remove(DayFile(TDayFileKind::Current, Day1.addDays(1))));
    const QString NoPlaylist = u"Brak play listy na dzień %1."_s.arg(DateArg(Day1.addDays(1)));

    QJsonArray Days = CheckJson(Day1, Later, 2);
    ASSERT_EQ(Days.size(), 3);
    for (const int Checked : {0, 2}) {
        const QJsonObject Day = Days[Checked].toObject();
        EXPECT_EQ(Day.value(u"date"_s).toString(), DateArg(Day1.addDays(Checked)));
        EXPECT_GT(Day.value(u"positions"_s).toInt(), 300);
        EXPECT_TRUE(Day.value(u"findings"_s).toArray().isEmpty());
        EXPECT_FALSE(Day.contains(u"error"_s));
    }
    const QJsonObject Missing = Days[1].toObject();
    EXPECT_EQ(Missing.value(u"date"_s).toString(), DateArg(Day1.addDays(1)));
    EXPECT_EQ(Missing.value(u"error"_s).toString(), NoPlaylist);
    EXPECT_FALSE(Missing.contains(u"findings"_s));

    EXPECT_EQ(RunCli({u"check"_s, u"--date"_s, DateArg(Day1), u"--to"_s, DateArg(Later)}), 2);
    EXPECT_TRUE(Err.contains(NoPlaylist)) << Err.toStdString();
    for (const QDate &Checked : {Day1, Later})
        EXPECT_TRUE(Out.contains(u"%1: bieżący, pozycje "_s.arg(DateArg(Checked)))) << Out.toStdString();

    QString SongId;
    ASSERT_GE(RepeatFirstMusicSong(Day1, SongId).second, 0);
    Days = CheckJson(Day1, Later, 1);
    ASSERT_EQ(Days.size(), 3);
    EXPECT_FALSE(Days[0].toObject().value(u"findings"_s).toArray().isEmpty());
    EXPECT_EQ(Days[1].toObject().value(u"error"_s).toString(), NoPlaylist);
}

// Many seeded days on three station sizes, each day generated after accepted ones, then the
// check over all of them: a generated day keeps every rule where its songs finally play, the
// accepted ones as the server holds them and the pending ones with their plan. It takes long,
// so it runs only when asked: RP_RULES_PROPERTY=1.
TEST_F(CheckCommandTest, ManySeededDaysAfterAcceptedOnesHaveNoFindings)
{
    if (qEnvironmentVariableIntValue("RP_RULES_PROPERTY") != 1)
        GTEST_SKIP() << "RP_RULES_PROPERTY=1 runs it";
    struct TStation
    {
        int Songs;
        int Accepted;
        int Pending;
    };
    // 400 songs cannot fill a day under these rules, and a day with empty positions is not
    // accepted: there the days before are pending ones.
    const TStation Stations[] = {{400, 0, 80}, {2000, 70, 10}, {20000, 35, 5}};
    int Checked = 0;
    for (const TStation &S : Stations) {
        SCOPED_TRACE(S.Songs);
        const QString Station = Home() + u"/stacja%1"_s.arg(S.Songs);
        ASSERT_TRUE(QDir().mkpath(Station));
        ASSERT_EQ(RunCli({u"demo"_s, u"--songs"_s, QString::number(S.Songs), u"--seed"_s, u"4"_s, u"--today"_s,
                          DateArg(Day1)},
                         Station),
                  0)
            << Err.toStdString();
        if (S.Accepted > 0) {
            ASSERT_EQ(RunCli({u"generate"_s, u"--date"_s, DateArg(Day1), u"--days"_s, QString::number(S.Accepted),
                              u"--accept"_s, u"--on-empty"_s, u"continue"_s, u"--seed"_s, u"9"_s},
                             Station),
                      0)
                << Err.toStdString();
        }
        ASSERT_EQ(RunCli({u"generate"_s, u"--date"_s, DateArg(Day1.addDays(S.Accepted)), u"--days"_s,
                          QString::number(S.Pending), u"--on-empty"_s, u"continue"_s, u"--seed"_s, u"1009"_s},
                         Station),
                  0)
            << Err.toStdString();
        const QJsonArray Days = CheckJson(Day1, Day1.addDays(S.Accepted + S.Pending - 1), 0, Station);
        EXPECT_EQ(Days.size(), S.Accepted + S.Pending);
        for (const QJsonValue &Day : Days) {
            EXPECT_FALSE(Day.toObject().contains(u"error"_s));
            EXPECT_TRUE(Day.toObject().value(u"findings"_s).toArray().isEmpty())
                << QJsonDocument(Day.toObject()).toJson().toStdString();
        }
        Checked += int(Days.size());
    }
    std::printf("Sprawdzone dni: %d\n", Checked);
}
