/*
 * Times the building of a song index over a made-up library, then the reading of a week's as-run
 * log and its matching with the plan. Plan and log come from the same random draws, so the log is
 * the plan with known gaps and delays, and the fixed seed repeats them on each run. The index
 * serves twice: songs are drawn from it, and MatchDay receives it. Each stage is reported in
 * wall-clock time and in processor time.
 */
#include "bench/uBenchAsRun.h"

#include "bench/uBenchProcess.h"
#include "core/uTDateTime.h"
#include "core/uTimeUnits.h"
#include "reconcile/uAsRunLog.h"
#include "reconcile/uAsRunMatcher.h"
#include "reconcile/uAsRunSongIndex.h"

#include <QDate>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTime>

#include <algorithm>
#include <ctime>
#include <map>

using namespace Qt::StringLiterals;

namespace {

// The processor time of this thread: on a machine busy with other work the wall clock tells
// more about the others than about the reading and matching.
double ThreadSeconds()
{
    timespec T{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &T);
    return double(T.tv_sec) + double(T.tv_nsec) / 1e9;
}

} // namespace

void BenchAsRun(const TBenchReport &Report)
{
    constexpr int LibrarySongs = 100000;
    constexpr int Days = 7;
    constexpr int RowsPerDay = 1430; // a song every minute or so: 10,010 rows in the week
    QRandomGenerator Random(30);
    std::vector<TIndexedSong> Songs;
    Songs.reserve(LibrarySongs);
    // Ids run from 1 without gaps. Artists repeat every 9,000 songs, so songs 1 and 9001 share
    // one, while titles and file names stay unique: song 42 is 000042.mp2.
    for (int Id = 1; Id <= LibrarySongs; ++Id)
        Songs.push_back({Id, Id % 9000, u"Wykonawca %1"_s.arg(Id % 9000), u"Tytuł utworu numer %1"_s.arg(Id),
                         u"%1.mp2"_s.arg(Id, 6, 10, QChar(u'0')), 200000, u"1"_s, true});
    QElapsedTimer T;
    T.start();
    double Cpu = ThreadSeconds();
    // Songs is moved from here, so later code reads the library through Index.
    const TAsRunSongIndex Index(std::move(Songs));
    Report(u"Indeks biblioteki do uzgadniania (%1 utworów)"_s.arg(LibrarySongs), Since(T), u"—"_s);
    Report(u"  to samo, czas procesora"_s, ThreadSeconds() - Cpu, u"—"_s);

    // Planned days, and a log of them with a few of every change a station sees.
    const QDate First(2026, 3, 2);
    std::map<int, QList<TDayRow>> Planned;
    QStringList Lines{u"początek;wykonawca;tytuł;długość;plik;muzyka"_s};
    for (int D = 0; D < Days; ++D) {
        for (int I = 0; I < RowsPerDay; ++I) {
            // bounded gives 0 to 99,999, so adding 1 stays within the ids made above and the
            // result is used without a null check.
            const TIndexedSong *Song = Index.Song(1 + int(Random.bounded(LibrarySongs)));
            TDayRow Row;
            // Hour holds milliseconds of the day. The step is 86,400,000 / 1430 = 60,419 ms in
            // whole numbers, so the last row starts at about 23:58:59.
            Row.Hour = I * (MsPerDay / RowsPerDay);
            Row.SongId = Song->Id;
            Row.Artist = Song->Artist;
            Row.Title = Song->Title;
            Row.FileName = Song->FileName;
            Planned[D].append(Row);
            // The row is already in the plan, so skipping here leaves a planned song with no log
            // line: 15 a day, at I = 5, 102 and so on.
            if (I % 97 == 5)
                continue; // dropped
            // Rows 7, 120 and so on air 20 minutes late, twice the 10 minutes given to MatchDay,
            // and each row gets up to 29 s more. Row 7 thus lands after row 8 in time but stays
            // before it in the log. The cap keeps the start within the day, as QTime needs.
            const int Start =
                std::min(MsPerDay - MsPerSecond,
                         Row.Hour + (I % 113 == 7 ? 20 * MsPerMinute : 0) + int(Random.bounded(30)) * MsPerSecond);
            Lines.append(u"%1 %2;%3;%4;3:20;%5;1"_s.arg(First.addDays(D).toString(u"yyyy-MM-dd"_s),
                                                        QTime::fromMSecsSinceStartOfDay(Start).toString(u"HH:mm:ss"_s),
                                                        Song->Artist, Song->Title, Song->FileName));
        }
    }
    const QByteArray Bytes = "\xEF\xBB\xBF" + Lines.join(u"\r\n"_s).toUtf8();

    double Best = 1e9;
    double BestCpu = 1e9;
    qsizetype Rows = 0;
    int Matched = 0;
    // The two minimums are kept apart and may come from different runs. Rows and Matched are
    // overwritten, so they describe the last run.
    for (int Run = 0; Run < 5; ++Run) {
        T.restart();
        Cpu = ThreadSeconds();
        const TAsRunLog Log = ParseAsRunLog(Bytes, u"emisja.csv"_s);
        std::map<int, QList<TDayRow>> Aired;
        const TDateTime Day0 = EncodeDate(First);
        for (const TAsRunRow &R : Log.Rows) {
            // Dates differ in days: 1.5 after Day0 gives D = 1, and the remaining 0.5 becomes
            // 43,200,000 ms, noon. Rounding absorbs the error of the floating-point fraction.
            const int D = int(R.Start - Day0);
            TDayRow Row;
            Row.Hour = int(std::llround((R.Start - Day0 - D) * MsPerDay));
            Row.Artist = R.Artist;
            Row.Title = R.Title;
            Row.FileName = R.FileName;
            Aired[D].append(Row);
        }
        Matched = 0;
        for (int D = 0; D < Days; ++D)
            Matched += int(MatchDay(Planned[D], Aired[D], 10 * MsPerMinute, &Index).size());
        Best = std::min(Best, Since(T));
        BestCpu = std::min(BestCpu, ThreadSeconds() - Cpu);
        Rows = Log.Rows.size();
    }
    Report(u"Dziennik emisji: odczyt i dopasowanie %1 wierszy (najlepszy z 5, %2 klas)"_s.arg(Rows).arg(Matched), Best,
           u"≤ 0,2 s"_s);
    Report(u"  to samo, czas procesora"_s, BestCpu, u"≤ 0,2 s"_s);
}
