// Station-size timings: library load, a category query over the whole library, one day's
// generation over accepted history, and a month of "generate --accept" as the command runs it.
#include "bench/uBenchRuleAudit.h"
#include "bench/uBenchSongsView.h"
#include "bench/uBenchXml.h"
#include "cli/uCliGenerate.h"
#include "cli/uCliSession.h"
#include "cli/uDemoStation.h"
#include "core/uArUtils.h"
#include "core/uMsgLog.h"
#include "db/uDBSongQuery.h"
#include "db/uDBSongsModule.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

QTextStream Out(stdout);

QString StatusField(const QString &Path, const QString &Key)
{
    QFile F(Path);
    if (!F.open(QIODevice::ReadOnly))
        return u"?"_s;
    for (const QByteArray &Line : F.readAll().split('\n'))
        if (Line.startsWith(Key.toLatin1()))
            return QString::fromLatin1(Line.mid(Key.size())).simplified();
    return u"?"_s;
}

void PrintMachine()
{
    QString Cpu = StatusField(u"/proc/cpuinfo"_s, u"model name\t:"_s);
    Out << u"Maszyna: nproc %1, CPU %2\n"_s.arg(QThread::idealThreadCount()).arg(Cpu) << Qt::flush;
}

void Report(const QString &What, double Seconds, const QString &Limit)
{
    Out << u"%1: %2 s (cel %3)\n"_s.arg(What, -48).arg(QString::number(Seconds, 'f', 3), Limit) << Qt::flush;
}

double Since(const QElapsedTimer &T)
{
    return double(T.nsecsElapsed()) / 1e9;
}

quint16 FreePort()
{
    QTcpServer Probe;
    return Probe.listen(QHostAddress::LocalHost, 0) ? Probe.serverPort() : 0;
}

void BenchLoadAndQuery()
{
    const QString RssBefore = StatusField(u"/proc/self/status"_s, u"VmRSS:"_s);
    QElapsedTimer T;
    T.start();
    auto Module = std::make_unique<TDBSongsModule>();
    Module->Client().SetServerExecutable(QCoreApplication::applicationDirPath() + u"/RotaplannerDB"_s);
    Module->StartAndLoad();
    while (!Module->IsLoaded())
        QThread::msleep(1);
    Report(u"Ładowanie biblioteki (%1 utworów)"_s.arg(Module->SongCount()), Since(T), u"≤ 2 s"_s);
    Out << u"  RSS programu: przed %1, po %2 (cel ≤ 200 MB); serwer osobno\n"_s.arg(
        RssBefore, StatusField(u"/proc/self/status"_s, u"VmRSS:"_s));
    SongsModule = std::move(Module);

    const ISongQueryPtr Query = BuildCategoryQuery(1, {}, {}, 1, {}, {}, {}, {}, {}, {});
    TDBSongQuery Run;
    double Best = 1e9;
    for (int I = 0; I < 5; ++I) {
        T.restart();
        Run.Run(Query);
        Best = std::min(Best, Since(T));
    }
    Report(u"TDBSongQuery.Run kategorii 1 (%1 wyników, najlepszy z 5)"_s.arg(Run.Count()), Best, u"≤ 0,020 s"_s);
    SongsModule.reset();
}

bool GenerateDays(TCliOutput &Io, const QDate &First, int Days, bool Accept, double &Seconds)
{
    TCliSession Session(Io);
    TUnattendedGeneration Unattended(Accept);
    TDayGenerationOptions Options;
    Options.Accept = Accept;
    Options.EmptyDrawAnswer = reContinue;
    QElapsedTimer T;
    T.start();
    for (int I = 0; I < Days; ++I) {
        Options.Seed = quint32(1 + I);
        const TDayGenerationResult R = Unattended.Generation->Run(EncodeDate(First.addDays(I)), Options);
        if (!R.Ok) {
            Io.Err << R.Error << u'\n';
            return false;
        }
    }
    Seconds = Since(T);
    return Session.Close();
}

const QString UsageText =
    u"Użycie: rotaplanner-bench [--songs N] [--history D] [--days M]\n"
    u"Mierzy czasy programu na stacji demonstracyjnej w katalogu tymczasowym.\n"
    u"  --songs N     liczba utworów biblioteki (domyślnie 100000)\n"
    u"  --history D   dni historii wygenerowanych i zatwierdzonych przed pomiarem dnia (domyślnie 60)\n"
    u"  --days M      dni jednego \"generate --accept\" w osobnym procesie (domyślnie 30)\n"
    u"  --help        ten opis\n"_s;

struct TBenchOptions
{
    int Songs = 100000;
    int History = 60;
    int Month = 30;
};

// False with the reason in Error for anything but the known options with positive numbers.
bool ParseOptions(const QStringList &Args, TBenchOptions &Options, QString &Error)
{
    for (qsizetype I = 0; I < Args.size(); ++I) {
        const QString &Name = Args.at(I);
        int *Target = Name == u"--songs"_s ? &Options.Songs
            : Name == u"--history"_s       ? &Options.History
            : Name == u"--days"_s          ? &Options.Month
                                           : nullptr;
        if (!Target) {
            Error = u"Nieznana opcja: %1"_s.arg(Name);
            return false;
        }
        bool Ok = false;
        const int Value = I + 1 < Args.size() ? Args.at(I + 1).toInt(&Ok) : 0;
        if (!Ok || Value < 1) {
            Error = u"Opcja %1 wymaga liczby większej od zera."_s.arg(Name);
            return false;
        }
        *Target = Value;
        ++I;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    // The songs window is measured too: windows without a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication App(argc, argv);
    const QStringList Args = App.arguments().mid(1);
    if (Args.contains(u"--help"_s) || Args.contains(u"-h"_s)) {
        Out << UsageText << Qt::flush;
        return 0;
    }
    TBenchOptions Options;
    QString OptionError;
    if (!ParseOptions(Args, Options, OptionError)) {
        QTextStream(stderr) << OptionError << u'\n' << UsageText << Qt::flush;
        return 2;
    }
    const int Songs = Options.Songs;
    const int History = Options.History;
    const int Month = Options.Month;

    QTemporaryDir Work;
    const QString Settings = Work.filePath(u"ustawienia"_s);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, Settings);
    QSettings(QSettings::NativeFormat, QSettings::UserScope, u"Rotaplanner3DBServer"_s).setValue(u"Port"_s, FreePort());
    SetAppHome(Work.filePath(u"stacja"_s));
    QTextStream Err(stderr);
    TCliOutput Io{Out, Err};
    PrintMachine();
    BenchDeepXml(Report);

    QElapsedTimer T;
    T.start();
    TDemoStation Station(Songs, 1);
    Station.WriteSettingsAndRules();
    {
        TCliSession Session(Io);
        Station.FillLibraryAndClocks();
    }
    Report(u"demo --songs %1"_s.arg(Songs), Since(T), u"—"_s);

    BenchLoadAndQuery();
    BenchSongsView(Out, Io);

    const QDate Today = QDate::currentDate();
    double Seconds = 0;
    if (!GenerateDays(Io, Today.addDays(-History), History, true, Seconds))
        return 1;
    Report(u"Historia: %1 dni wygenerowanych i zatwierdzonych"_s.arg(History), Seconds, u"—"_s);
    if (!GenerateDays(Io, Today, 1, false, Seconds))
        return 1;
    Report(u"Jeden dzień po %1 dniach historii"_s.arg(History), Seconds, u"≤ 2 s"_s);
    BenchRuleAudit(Out, Io, Today);

    // The month as the command runs it: its own process, start-up and shutdown included.
    QProcess Cli;
    QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
    Env.insert(u"XDG_CONFIG_HOME"_s, Settings);
    Cli.setProcessEnvironment(Env);
    Cli.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    T.restart();
    Cli.start(QCoreApplication::applicationDirPath() + u"/rotaplanner-cli"_s,
              {u"generate"_s, u"--date"_s, Today.toString(u"yyyy-MM-dd"_s), u"--days"_s, QString::number(Month),
               u"--accept"_s, u"--on-empty"_s, u"continue"_s, u"--home"_s, AppFilePath()});
    Cli.waitForFinished(-1);
    Report(u"generate --days %1 --accept (proces)"_s.arg(Month), Since(T), u"≤ 60 s"_s);
    const QByteArray Lines = Cli.readAllStandardOutput();
    Out << u"  dni z podsumowaniem: %1, kod wyjścia %2\n"_s.arg(Lines.count('\n')).arg(Cli.exitCode());
    FlushLog();
    return Cli.exitCode();
}
