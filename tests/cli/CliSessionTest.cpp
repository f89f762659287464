// Every command that needs the program's modules runs them in the same session: a failed
// start-up is reported alike, and what a command changed in the library is on the server when
// the command ends.
#include "DemoCliFixture.h"

#include "cli/uCliSession.h"
#include "core/uArUtils.h"
#include "db/uDBSongsModule.h"

#include <QDate>
#include <QFile>

using namespace Qt::StringLiterals;

namespace {

class CliSessionTest : public TDemoCliFixture
{
protected:
    static QString DateArg(const QDate &Date) { return Date.toString(u"yyyy-MM-dd"_s); }

    const QDate Today = QDate::currentDate();
};

} // namespace

TEST_F(CliSessionTest, EveryCommandReportsAFailedStartUpAlike)
{
    // The database folder is a file: the server cannot open it, so the modules cannot start.
    QFile Blocker(HomeFile(u"DB"_s));
    ASSERT_TRUE(Blocker.open(QIODevice::WriteOnly));
    Blocker.close();
    const QList<QStringList> Commands = {
        {u"init"_s},
        {u"generate"_s, u"--date"_s, DateArg(Today)},
        {u"accept"_s, u"--date"_s, DateArg(Today), u"--yes"_s},
        {u"clear-history"_s, u"--yes"_s},
        {u"import"_s, Home()},
        {u"sync"_s, u"--all"_s},
        {u"zaiks"_s, u"--from"_s, DateArg(Today), u"--out"_s, HomeFile(u"zaiks.txt"_s)},
    };
    for (const QStringList &Args : Commands) {
        SCOPED_TRACE(Args.join(u' ').toStdString());
        EXPECT_EQ(RunCli(Args), ceFailure) << Out.toStdString();
        EXPECT_TRUE(Err.contains(u"Nie można połączyć się z bazą danych."_s)) << Err.toStdString();
        EXPECT_TRUE(Err.contains(u"Błąd: Nie można uruchomić modułów programu."_s)) << Err.toStdString();
    }
}

TEST_F(CliSessionTest, PlaysOfADayAcceptedByTheCommandAreOnTheServerWhenItEnds)
{
    ASSERT_EQ(RunCli({u"demo"_s, u"--songs"_s, u"1000"_s, u"--seed"_s, u"3"_s}), ceSuccess) << Err.toStdString();
    ASSERT_EQ(RunCli({u"generate"_s, u"--date"_s, DateArg(Today), u"--on-empty"_s, u"continue"_s, u"--seed"_s, u"1"_s}),
              ceSuccess)
        << Err.toStdString();
    ASSERT_EQ(RunCli({u"accept"_s, u"--date"_s, DateArg(Today), u"--yes"_s}), ceSuccess)
        << Err.toStdString() << Out.toStdString();

    QString Text;
    QTextStream Stream(&Text);
    TCliOutput Io{Stream, Stream};
    TCliSession Session(Io);
    const TDateTime Day = EncodeDate(Today);
    int Played = 0;
    SongsModule->ForEachSong([&](TDBSong &Song) {
        if (SongsModule->CountPlays(Song.Id, false, Day, Day + 1, false) > 0)
            ++Played;
    });
    EXPECT_GT(Played, 100) << "a whole day of songs";
    EXPECT_TRUE(Session.Close()) << Text.toStdString();
}
