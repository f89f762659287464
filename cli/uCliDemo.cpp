/*
 * Builds a demonstration station in the program folder and prints a quality report over a range of
 * days. The two factory functions at the end hand out a TCliCommand with the help texts and the
 * worker to run. Each worker takes its options first and calls Finish before it does anything
 * else, so a mistyped option ends the command before a file is written. Both do library work with
 * a TCliSession open, and a failed Close turns an otherwise good run into ceFailure.
 */
#include "cli/uCliDemo.h"

#include "cli/uCliOptions.h"
#include "cli/uCliSession.h"
#include "cli/uDemoStation.h"
#include "core/uArUtils.h"
#include "playlists/uStationReport.h"
#include "rules/uArOptions.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace {

constexpr int DefaultSongs = 5000;
constexpr int MaxSongs = 1000000;
constexpr quint32 DefaultSeed = 1;
constexpr int DefaultReportDays = 7;
constexpr int MaxReportDays = 366;

int RunDemo(const QStringList &Args, TCliOutput &Io)
{
    TCliOptions Options(Args);
    const int Songs = Options.Int(u"--songs"_s, DefaultSongs, 10, MaxSongs);
    const quint32 Seed = Options.Seed(u"--seed"_s).value_or(DefaultSeed);
    const std::optional<QDate> Today = Options.Date(u"--today"_s);
    Options.Finish();

    const QString Folder = QDir::cleanPath(AppFilePath());
    // Checked before mkpath, so a refused folder is not created or filled.
    const QString Refusal = TDemoStation::RefusalFor(Folder);
    if (!Refusal.isEmpty()) {
        Io.Err << Refusal << u'\n';
        return ceFailure;
    }
    QDir().mkpath(Folder);
    // Flushed line by line, so progress shows while a large library is still being made.
    TDemoStation Station(Songs, Seed, [&Io](const QString &Text) { Io.Out << Text << u'\n' << Qt::flush; });
    // Set before the first write; without --today the station keeps its own default day.
    if (Today)
        Station.SetToday(*Today);
    // Settings and rules are written before the session opens, the library and clocks while it is
    // open. The inner block ends the session before the closing message is printed.
    Station.WriteSettingsAndRules();
    {
        TCliSession Session(Io);
        Station.FillLibraryAndClocks();
        if (!Session.Close())
            return ceFailure;
    }
    Io.Out << u"Stacja demonstracyjna gotowa w \"%1\": %2 utworów, zegary \"%3\" i \"%4\"."_s
                  .arg(QDir::toNativeSeparators(Folder))
                  .arg(Station.SongsAdded())
                  .arg(QDir::toNativeSeparators(Station.WeekdayClockPath()),
                       QDir::toNativeSeparators(Station.WeekendClockPath()))
           << u'\n';
    return ceSuccess;
}

int RunReport(const QStringList &Args, TCliOutput &Io)
{
    TCliOptions Options(Args);
    const QDate From = Options.Date(u"--from"_s).value_or(QDate::currentDate());
    const int Days = Options.Int(u"--days"_s, DefaultReportDays, 1, MaxReportDays);
    Options.Finish();
    TCliSession Session(Io);
    // Both ends count, hence Days - 1: seven days from 2024-03-01 end on 2024-03-07.
    const TStationReport Report = StationReportFromFiles(EncodeDate(From), EncodeDate(From.addDays(Days - 1)));
    // A category without a name is shown by its number, as are all of them when ArOptions is null.
    const auto CategoryName = [](int Category) {
        const QString Name = ArOptions ? ArOptions->Categories().NameOf(Category) : QString();
        return Name.isEmpty() ? QString::number(Category) : Name;
    };
    for (const QString &Line : Report.Lines(CategoryName))
        Io.Out << Line << u'\n';
    return Session.Close() ? ceSuccess : ceFailure;
}

} // namespace

TCliCommand DemoCommand()
{
    return {u"demo"_s,
            u"Tworzy w pustym katalogu programu przykładową stację: ustawienia, reguły, zegary i bibliotekę utworów."_s,
            u"  --songs N        liczba utworów w bibliotece (domyślnie 5000)\n"
            u"  --seed S         ziarno losowania; to samo ziarno daje te same dane (domyślnie 1)\n"
            u"  --today RRRR-MM-DD  pierwszy dzień stacji i jej zestawu zegarów (domyślnie dziś)\n"_s,
            RunDemo};
}

TCliCommand ReportCommand()
{
    return {u"report"_s,
            u"Jakość wygenerowanych dni: rotacja kategorii, długie utwory, długość godzin, powtórzenia wykonawców "
            u"i tytułów."_s,
            u"  --from RRRR-MM-DD  pierwszy dzień (domyślnie dziś)\n"
            u"  --days N           liczba dni (domyślnie 7)\n"_s,
            RunReport};
}
