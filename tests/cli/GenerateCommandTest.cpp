#include "DemoCliFixture.h"

#include "cli/uCliSession.h"
#include "core/uArUtils.h"
#include "db/uDBSongsModule.h"
#include "playlists/uDayHistoryView.h"

#include <QDate>
#include <QFile>
#include <QRegularExpression>

#include <map>

using namespace Qt::StringLiterals;

class GenerateCommandTest : public TDemoCliFixture
{
protected:
    // The day is on air as planned: every position starts as the one before it ends (give or take
    // a mix), and no song comes back within two hours (the station's rules allow no song back
    // within three, checked at the minutes the songs were drawn for; fitting moves them a little).
    static void ExpectOnAirAsPlanned(const QString &CurrentFile)
    {
        const QRegularExpression Item(
            u"<Item songId=\"(-?\\d+)\".*? hour=\"(\\d+)\" time=\"(\\d+)\".*? blank=\"(\\d)\" artist=\"([^\"]*)\""_s);
        const QString Text = QString::fromLatin1(ReadFileBytes(CurrentFile));
        int PreviousEnd = 0;
        int Items = 0;
        std::map<int, int> LastStart;
        for (auto Match = Item.globalMatch(Text); Match.hasNext(); ++Items) {
            const auto M = Match.next();
            const int SongId = M.captured(1).toInt();
            const int Start = M.captured(2).toInt();
            EXPECT_LE(Start - PreviousEnd, 15000) << "silence before " << Start;
            PreviousEnd = Start + M.captured(3).toInt();
            // The station's jingles have no frequency rule.
            if (M.captured(4) == u"1"_s || M.captured(5) == u"Radio Demo"_s)
                continue;
            if (LastStart.count(SongId)) {
                EXPECT_GE(Start - LastStart[SongId], 2 * 3600000) << "song " << SongId << " at " << Start;
            }
            LastStart[SongId] = Start;
        }
        EXPECT_GT(Items, 300);
    }

    const QDate Today = QDate::currentDate();
};

TEST_F(GenerateCommandTest, AcceptedDaysBecomeHistoryAndFeedTheNextGeneration)
{
    BuildStation(1500);
    ASSERT_EQ(RunCli({u"generate"_s, u"--date"_s, DateArg(Today), u"--days"_s, u"2"_s, u"--accept"_s, u"--on-empty"_s,
                      u"continue"_s, u"--seed"_s, u"5"_s}),
              0)
        << Err.toStdString() << Out.toStdString();
    const QRegularExpression Summary(
        u"^(\\d{4}-\\d\\d-\\d\\d): pozycje (\\d+), puste 0, odmowy reguł \\d+, czas [\\d.]+ s$"_s,
        QRegularExpression::MultilineOption);
    auto Match = Summary.globalMatch(Out);
    QStringList Days;
    while (Match.hasNext()) {
        const auto M = Match.next();
        Days.append(M.captured(1));
        EXPECT_GT(M.captured(2).toInt(), 300) << Out.toStdString();
    }
    EXPECT_EQ(Days, (QStringList{DateArg(Today), DateArg(Today.addDays(1))})) << Out.toStdString();
    for (const QDate &D : {Today, Today.addDays(1)}) {
        EXPECT_TRUE(QFile::exists(DayFile(TDayFileKind::History, D))) << DateArg(D).toStdString();
        // Acceptance leaves no working files behind.
        EXPECT_FALSE(QFile::exists(DayFile(TDayFileKind::Current, D)));
        EXPECT_FALSE(QFile::exists(DayFile(TDayFileKind::Plan, D)));
    }

    // The day after the accepted ones generates without acceptance into its current file.
    ASSERT_EQ(RunCli({u"generate"_s, u"--date"_s, DateArg(Today.addDays(2)), u"--on-empty"_s, u"continue"_s}), 0)
        << Err.toStdString();
    EXPECT_TRUE(QFile::exists(DayFile(TDayFileKind::Current, Today.addDays(2))));
    EXPECT_FALSE(QFile::exists(DayFile(TDayFileKind::History, Today.addDays(2))));
    ExpectOnAirAsPlanned(DayFile(TDayFileKind::Current, Today.addDays(2)));

    ASSERT_EQ(RunCli({u"show"_s, u"--date"_s, DateArg(Today)}), 0) << Err.toStdString();
    EXPECT_TRUE(Out.startsWith(u"Play Lista wygenerowana przez program Rotaplanner."_s)) << Out.toStdString();
    EXPECT_TRUE(Out.contains(u"\n00:00:00"_s)) << Out.toStdString();
    ASSERT_EQ(RunCli({u"show"_s, u"--date"_s, DateArg(Today.addDays(2))}), 0) << Err.toStdString();
    EXPECT_GT(Out.count(u'\n'), 300);

    // The server keeps the plays of the accepted days, for songs and for artists.
    TDayHistoryView History;
    ASSERT_TRUE(History.LoadHistoryView(DayFile(TDayFileKind::History, Today)));
    QString Artist;
    for (const auto &L : History.Lines())
        if (!L.Blank && !L.Artist.isEmpty() && L.Artist != u"Radio Demo"_s)
            Artist = L.Artist;
    ASSERT_FALSE(Artist.isEmpty());
    QString Text;
    QTextStream Stream(&Text);
    TCliOutput Io{Stream, Stream};
    TCliSession Session(Io);
    const int ArtistId = SongsModule->FindArtistId(Artist, false);
    ASSERT_GE(ArtistId, 0);
    const TDateTime From = EncodeDate(Today);
    EXPECT_GE(SongsModule->CountPlays(ArtistId, true, From, From + 2, false), 1);
    int SongsPlayed = 0;
    SongsModule->ForEachSong([&](TDBSong &Song) {
        if (Song.Art_Id == ArtistId && SongsModule->CountPlays(Song.Id, false, From, From + 2, false) > 0)
            ++SongsPlayed;
    });
    EXPECT_GE(SongsPlayed, 1);
    EXPECT_TRUE(Session.Close()) << Text.toStdString();
}

TEST_F(GenerateCommandTest, RefusesDaysItMayNotGenerate)
{
    BuildStation(100);
    // A day after a gap: the day before has no playlist.
    EXPECT_EQ(RunCli({u"generate"_s, u"--date"_s, DateArg(Today.addDays(5))}), 1);
    EXPECT_TRUE(Err.contains(u"Najpierw należy ułożyć play listę na dzień poprzedni."_s)) << Err.toStdString();
    EXPECT_FALSE(QFile::exists(DayFile(TDayFileKind::Current, Today.addDays(5))));

    // The demonstration plans the coming weeks; a clock named here serves only a day without plan.
    ASSERT_TRUE(QFile::remove(DayFile(TDayFileKind::Plan, Today)));
    EXPECT_EQ(RunCli({u"generate"_s, u"--date"_s, DateArg(Today), u"--clock"_s, Home() + u"/brak.ctm"_s}), 1);
    EXPECT_TRUE(Err.contains(u"brak.ctm"_s)) << Err.toStdString();

    EXPECT_EQ(RunCli({u"show"_s, u"--date"_s, DateArg(Today)}), 1);
    EXPECT_TRUE(Err.contains(u"Brak play listy"_s)) << Err.toStdString();
}

// A clock that is no clock used to give a day of no positions and exit 0.
TEST_F(GenerateCommandTest, DamagedClocksAreErrorsNamingTheFile)
{
    BuildStation(100);
    // The demonstration plans the coming weeks; a clock named here serves only a day without plan.
    ASSERT_TRUE(QFile::remove(DayFile(TDayFileKind::Plan, Today)));
    for (const char *Name : {"empty.ctm", "binary.ctm", "utf16le.ctm", "utf8bom.ctm", "truncated.ctm"}) {
        SCOPED_TRACE(Name);
        const QString Clock = Home() + u'/' + QString::fromLatin1(Name);
        WriteFileBytes(Clock, ReadFileBytes(TestDataPath(u"damaged/"_s + QString::fromLatin1(Name))));
        EXPECT_EQ(RunCli({u"generate"_s, u"--date"_s, DateArg(Today), u"--clock"_s, Clock}), 1);
        EXPECT_TRUE(Err.contains(Clock)) << Err.toStdString();
        EXPECT_FALSE(QFile::exists(DayFile(TDayFileKind::Current, Today)));
    }
    // The day's own plan is read the same way.
    const QString Plan = DayFile(TDayFileKind::Plan, Today);
    WriteFileBytes(Plan, ReadFileBytes(TestDataPath(u"damaged/utf16le.ctm"_s)));
    EXPECT_EQ(RunCli({u"generate"_s, u"--date"_s, DateArg(Today)}), 1);
    EXPECT_TRUE(Err.contains(Plan)) << Err.toStdString();
    EXPECT_TRUE(Err.contains(u"UTF-16"_s)) << Err.toStdString();
    EXPECT_FALSE(QFile::exists(DayFile(TDayFileKind::Current, Today)));
}

TEST_F(GenerateCommandTest, BadOptionsAreUsageErrors)
{
    const QStringList Cases[] = {
        {u"generate"_s},
        {u"generate"_s, u"--date"_s, u"31.12.2024"_s},
        {u"generate"_s, u"--date"_s, u"2024-01-01"_s, u"--days"_s, u"0"_s},
        {u"generate"_s, u"--date"_s, u"2024-01-01"_s, u"--on-empty"_s, u"ask"_s},
        {u"show"_s},
    };
    for (const QStringList &Args : Cases)
        EXPECT_EQ(RunCli(Args), 2) << Args.join(u' ').toStdString();
}
