#include "cli/uCliDemo.h"

#include "cli/uCliOptions.h"
#include "cli/uCliSession.h"
#include "cli/uDemoStation.h"
#include "core/uArUtils.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace {

constexpr int DefaultSongs = 5000;
constexpr int MaxSongs = 1000000;
constexpr quint32 DefaultSeed = 1;

int RunDemo(const QStringList &Args, TCliOutput &Io)
{
    TCliOptions Options(Args);
    const int Songs = Options.Int(u"--songs"_s, DefaultSongs, 10, MaxSongs);
    const quint32 Seed = Options.Seed(u"--seed"_s).value_or(DefaultSeed);
    Options.Finish();

    const QString Folder = QDir::cleanPath(AppFilePath());
    const QString Refusal = TDemoStation::RefusalFor(Folder);
    if (!Refusal.isEmpty()) {
        Io.Err << Refusal << u'\n';
        return ceFailure;
    }
    QDir().mkpath(Folder);
    TDemoStation Station(Songs, Seed, [&Io](const QString &Text) { Io.Out << Text << u'\n' << Qt::flush; });
    Station.WriteSettingsAndRules();
    {
        TCliSession Session(Io);
        Station.FillLibraryAndClocks();
        if (!Session.Close())
            return ceFailure;
    }
    Io.Out << u"Stacja demonstracyjna gotowa w \"%1\": %2 utworów, zegar \"%3\"."_s
                  .arg(QDir::toNativeSeparators(Folder))
                  .arg(Station.SongsAdded())
                  .arg(QDir::toNativeSeparators(Station.ClockPath()))
           << u'\n';
    return ceSuccess;
}

} // namespace

TCliCommand DemoCommand()
{
    return {u"demo"_s,
            u"Tworzy w pustym katalogu programu przykładową stację: ustawienia, reguły, zegary i bibliotekę utworów."_s,
            u"  --songs N        liczba utworów w bibliotece (domyślnie 5000)\n"
            u"  --seed S         ziarno losowania; to samo ziarno daje te same dane (domyślnie 1)\n"_s,
            RunDemo};
}
