/*
 * Runs the demo command as a child process, then examines the folder it leaves, both as plain
 * files and through the program's own modules loaded in this process. The in-process part goes
 * through a session, and the global modules such as SongsModule and ArOptions are read while it is
 * open. The child and the session use the same server port, so a session is opened after RunCli
 * has returned and closed before another server is needed. Refused folders, repeatable seeds and
 * wrong options are judged by exit status, messages and the files left behind.
 */
#include "DemoCliFixture.h"

#include "cli/uCliSession.h"
#include "clocks/uBroadcastList.h"
#include "clocks/uClockModel.h"
#include "clocks/uClockObjList.h"
#include "core/uAppConfig.h"
#include "core/uArUtils.h"
#include "core/uFileUtils.h"
#include "core/uMsgLog.h"
#include "db/uDBSongsModule.h"
#include "rules/uArDisabledLabels.h"
#include "rules/uArFreqGroups.h"
#include "rules/uArOptions.h"
#include "rules/uArFlowRules.h"
#include "rules/uArTimeRanges.h"
#include "rules/uQuantitativeRequirements.h"

#include <QDir>
#include <QFile>

using namespace Qt::StringLiterals;

namespace {

// Paths relative to the program folder. The database and the day plans are not listed; the test
// below checks them by loading them.
const QStringList StationFiles = {
    u"konfig.dat"_s,         u"charakterystyki.xml"_s, u"dnkat.xml"_s,   u"blokady.xml"_s,
    u"grupy.xml"_s,          u"etykiety.xml"_s,        u"rozklad.xml"_s, u"wymagania.xml"_s,
    u"kategorie.xml"_s,      u"audycje.xml"_s,         u"zestawy.xml"_s, u"Zegary/Dzień powszedni.ctm"_s,
    u"Zegary/Weekend.ctm"_s, u"przeplyw.xml"_s,
};

} // namespace

class DemoCommandTest : public TDemoCliFixture
{
protected:
    // The part of the program's log written since it had Offset bytes.
    QString LogSince(qint64 Offset)
    {
        // Lines still held in memory must reach the file first, or the end of the log would be
        // missing from the result.
        FlushLog();
        QFile F(HomeFile(u"rotaplanner.log"_s));
        // Offset counts bytes of the encoded file, so the seek has to come before the text is
        // decoded.
        if (!F.open(QIODevice::ReadOnly) || !F.seek(Offset))
            return {};
        return FromCp1250(F.readAll());
    }

    // "artist - title" of every song of the library in Folder, in id order.
    QStringList LibrarySongs(const QString &Folder)
    {
        // The session takes no folder of its own, so the program's home must point at Folder
        // before the session is constructed.
        SetAppHome(Folder);
        QString Text;
        QTextStream Stream(&Text);
        TCliOutput Io{Stream, Stream};
        TCliSession Session(Io);
        QStringList Songs;
        SongsModule->ForEachSong(
            [&Songs](TDBSong &Song) { Songs.append(SongsModule->ArtistName(Song.Art_Id) + u" - "_s + Song.Title); });
        // Closed while the home is still Folder and before the next call opens a session on the
        // same port; only then is the test's own home put back.
        Session.Close();
        SetAppHome(Home());
        return Songs;
    }
};

TEST_F(DemoCommandTest, BuildsAStationThatTheProgramLoadsCleanly)
{
    ASSERT_EQ(RunCli({u"demo"_s, u"--songs"_s, u"200"_s, u"--seed"_s, u"7"_s}), 0) << Err.toStdString();
    EXPECT_TRUE(Out.contains(u"200 utworów"_s)) << Out.toStdString();
    for (const QString &Name : StationFiles)
        EXPECT_TRUE(QFile::exists(HomeFile(Name))) << Name.toStdString();

    // The program's own start-up reads every file back.
    const qint64 LogStart = QFile(HomeFile(u"rotaplanner.log"_s)).size();
    // Kept apart so that the end of the test can require that nothing at all was written to the
    // error stream.
    QString OutText, ErrText;
    QTextStream OutStream(&OutText), ErrStream(&ErrText);
    TCliOutput Io{OutStream, ErrStream};
    {
        // The session lives in a block of its own, so it is gone before the log is read.
        TCliSession Session(Io);
        EXPECT_EQ(SongsModule->SongCount(), 200);
        // The figures from here on are the demonstration format's own: a change to what the demo
        // command writes needs them changed too.
        EXPECT_EQ(ArOptions->Categories().Count(), 7);
        EXPECT_EQ(ArOptions->Categories().NameOf(14), u"Serwis"_s);
        EXPECT_TRUE(ArOptions->Categories().MixAllowed(0, 1));
        EXPECT_NE(ArFreqGroups->SongGroup(-1), nullptr);
        EXPECT_NE(ArFreqGroups->ArtistGroup(-1), nullptr);
        EXPECT_EQ(ArTimeRanges->Count(), 3);
        EXPECT_EQ(ArDisabledLabels->Count(), 1);
        EXPECT_EQ(QuantitativeRequirements->Count(), 1);
        EXPECT_EQ(ArFlowRules->Count(), 2);
        EXPECT_EQ(ArFlowRules->AlbumMinutesFor(2), 180);
        EXPECT_EQ(ArFlowRules->MusicCategories().size(), 5);
        EXPECT_FALSE(ArFlowRules->FileState().Damaged());
        EXPECT_EQ(BroadcastList->Count(), 1);
        EXPECT_TRUE(BroadcastList->ItemAt(0)->IsComplete());

        // The cast gives null both for a missing object and for one of another type, so the
        // assertion below covers the two cases.
        const auto *Jingles = dynamic_cast<const TDetailPlayList *>(ClockObjList->FindByName(u"Dżingle stacji"_s));
        ASSERT_NE(Jingles, nullptr);
        ASSERT_FALSE(Jingles->Songs().isEmpty());
        for (int Id : Jingles->Songs())
            EXPECT_NE(SongsModule->FindSong(Id), nullptr) << Id;
        // The break's title reaches the playlist and the playout files as it is.
        const auto *Advert = dynamic_cast<const TBlankCategory *>(ClockObjList->FindById(AdvertisementId));
        ASSERT_NE(Advert, nullptr);
        EXPECT_FALSE(Advert->Info().contains(u'"')) << Advert->Info().toStdString();

        for (const QString &Name : {u"Dzień powszedni"_s, u"Weekend"_s}) {
            SCOPED_TRACE(Name.toStdString());
            TClockModel Clock;
            ASSERT_TRUE(Clock.LoadClock(ClocksFolder + u'/' + Name + u".ctm"_s));
            // Every hour opens at a fixed time and a last fixed link closes the day at midnight;
            // between two fixed times the nominal lengths fill the stretch exactly, and a music
            // position is as long as a typical song, so the fitting needs no extreme songs.
            QList<int> FixedStarts;
            QList<int> Expected;
            for (int H = 0; H < 24; ++H)
                Expected.append(H * 3600);
            // 86400 - 60 = 86340, which is 23:59:00. With the 24 full hours the list has 25
            // entries.
            Expected.append(24 * 3600 - 60);
            for (int I = 0; I < Clock.Count(); ++I) {
                const TClockObjData *P = Clock.Position(I);
                // Collected in clock order, so the comparison after the loop also fails on a fixed
                // time that is extra, missing or out of order.
                if (P->OwnStart)
                    FixedStarts.append(P->Start);
                // The last position has no successor and must end at 86400. Elsewhere a position
                // at 3600 lasting 210 seconds needs the next one at 3810, which rules out both
                // gaps and overlaps.
                const int End = I + 1 < Clock.Count() ? Clock.Position(I + 1)->Start : 24 * 3600;
                EXPECT_EQ(P->Start + P->PlayTime, End) << "position " << I << " at " << P->Start;
                // A position may have no item, hence the null check; the 3:30 to 4:00 range
                // applies to category positions alone.
                if (P->Item && P->Item->ObjType() == TClockObjType::Category) {
                    EXPECT_GE(P->PlayTime, 210) << "position " << I;
                    EXPECT_LE(P->PlayTime, 240) << "position " << I;
                }
            }
            EXPECT_EQ(FixedStarts, Expected);
            EXPECT_EQ(Clock.TotalSeconds(), 24 * 3600);
        }

        // The package gives each of the coming days its week day's clock.
        const QDate Today = QDate::currentDate();
        // Fourteen days in a row hold each week day twice, so the result does not depend on the
        // day the test runs.
        for (int D = 0; D < 14; ++D) {
            const QDate Day = Today.addDays(D);
            TClockModel Plan;
            ASSERT_TRUE(Plan.LoadClock(DayFileName(TDayFileKind::Plan, EncodeDate(Day))))
                << Day.toString().toStdString();
            // Qt numbers the days from Monday as 1 to Sunday as 7, so the comparison picks
            // Saturday and Sunday.
            EXPECT_EQ(Plan.Name(), Day.dayOfWeek() >= Qt::Saturday ? u"Weekend"_s : u"Dzień powszedni"_s)
                << Day.toString().toStdString();
        }
        EXPECT_TRUE(Session.Close()) << ErrText.toStdString();
    }
    const QString Log = LogSince(LogStart);
    EXPECT_FALSE(Log.contains(u"Brak pliku"_s)) << Log.toStdString();
    EXPECT_FALSE(Log.contains(u"Błąd"_s)) << Log.toStdString();
    EXPECT_TRUE(ErrText.isEmpty()) << ErrText.toStdString();
}

TEST_F(DemoCommandTest, RefusesAFolderThatAlreadyHoldsAStation)
{
    struct TCase
    {
        QString File;
        QString Mentioned;
    };
    const TCase Cases[] = {
        {u"konfig.dat"_s, u"konfig.dat"_s},
        {u"DB/songs.db"_s, u"(DB)"_s},
    };
    for (const TCase &Case : Cases) {
        // Each case starts from an empty folder, so the file left by the case before cannot be
        // what causes the refusal.
        QDir(Home()).removeRecursively();
        QDir().mkpath(Home());
        WriteFileBytes(HomeFile(Case.File), "x");
        EXPECT_EQ(RunCli({u"demo"_s, u"--songs"_s, u"50"_s}), 1) << Case.File.toStdString();
        EXPECT_TRUE(Err.contains(Case.Mentioned)) << Err.toStdString();
        // Nothing of the station was written over what is there.
        EXPECT_FALSE(QFile::exists(HomeFile(u"dnkat.xml"_s)));
        EXPECT_EQ(ReadFileBytes(HomeFile(Case.File)), QByteArray("x"));
    }
}

TEST_F(DemoCommandTest, SameSeedGivesTheSameStation)
{
    const QString Second = Home() + u"/drugi"_s;
    ASSERT_EQ(RunCli({u"demo"_s, u"--songs"_s, u"60"_s, u"--seed"_s, u"11"_s}, Home() + u"/pierwszy"_s), 0)
        << Err.toStdString();
    ASSERT_EQ(RunCli({u"demo"_s, u"--songs"_s, u"60"_s, u"--seed"_s, u"11"_s}, Second), 0) << Err.toStdString();
    // These files are compared byte for byte; the databases are compared below by the songs they
    // hold.
    for (const QString &Name : {u"kategorie.xml"_s, u"dnkat.xml"_s, u"charakterystyki.xml"_s, u"grupy.xml"_s})
        EXPECT_EQ(ReadFileBytes(Home() + u"/pierwszy/"_s + Name), ReadFileBytes(Second + u'/' + Name))
            << Name.toStdString();
    const QStringList Songs = LibrarySongs(Second);
    // Without this count two empty lists would pass as equal.
    EXPECT_EQ(Songs.size(), 60);
    EXPECT_EQ(LibrarySongs(Home() + u"/pierwszy"_s), Songs);
}

TEST_F(DemoCommandTest, BadOptionsAreUsageErrors)
{
    // In turn: a count that is no number, a count of zero, a negative seed and an unknown option.
    // Status 2 sets these apart from the refused folder above, which gives 1.
    for (const QStringList &Args :
         {QStringList{u"demo"_s, u"--songs"_s, u"dużo"_s}, QStringList{u"demo"_s, u"--songs"_s, u"0"_s},
          QStringList{u"demo"_s, u"--seed"_s, u"-1"_s}, QStringList{u"demo"_s, u"--kolor"_s}}) {
        EXPECT_EQ(RunCli(Args), 2) << Args.join(u' ').toStdString();
        EXPECT_FALSE(QFile::exists(HomeFile(u"konfig.dat"_s)));
    }
}
