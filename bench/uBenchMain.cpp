// Station-size figures: the demo station, library load and the server's memory, a category
// query over the whole library, one day's generation over accepted history, a month of
// "generate --accept" as the command runs it with its memory, the same at a national-size
// library, and how load and a day grow with the library.
#include "bench/uBenchAsRun.h"
#include "bench/uBenchMainWindow.h"
#include "bench/uBenchProcess.h"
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
#include "rules/uArFlowRules.h"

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
// A figure that could not be made fails the run, like a command that failed.
bool FiguresMissing = false;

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

// The kernel counts in KiB, the targets in MB: both are printed, so that neither reading hides a miss.
void ReportMb(const QString &What, double Mebibytes, const QString &Limit)
{
    Out << u"%1: %2 MiB = %3 MB (cel %4)\n"_s.arg(What, -48).arg(QString::number(Mebibytes, 'f', 1),
                                                                 QString::number(Mebibytes * 1.048576, 'f', 1), Limit)
        << Qt::flush;
}

// Wall-clock figures depend on what else the machine does; the load average says how busy it was.
void PrintLoad(const QString &When)
{
    QFile F(u"/proc/loadavg"_s);
    const QString Load = F.open(QIODevice::ReadOnly) ? QString::fromLatin1(F.readAll()).section(u' ', 0, 2) : u"?"_s;
    Out << u"  obciążenie maszyny (%1): %2\n"_s.arg(When, Load) << Qt::flush;
}

quint16 FreePort()
{
    QTcpServer Probe;
    return Probe.listen(QHostAddress::LocalHost, 0) ? Probe.serverPort() : 0;
}

// Starts the server of the station in the program folder and loads its library; the seconds
// from the start to the loaded library. With Query also the server's memory and a category query.
double BenchLoad(bool Query)
{
    const QString RssBefore = StatusField(u"/proc/self/status"_s, u"VmRSS:"_s);
    QElapsedTimer T;
    T.start();
    auto Module = std::make_unique<TDBSongsModule>();
    Module->Client().SetServerExecutable(QCoreApplication::applicationDirPath() + u"/RotaplannerDB"_s);
    Module->StartAndLoad();
    while (!Module->IsLoaded())
        QThread::msleep(1);
    const double Seconds = Since(T);
    if (!Query)
        return Seconds;
    Report(u"Ładowanie biblioteki (%1 utworów)"_s.arg(Module->SongCount()), Seconds, u"≤ 0,8 s"_s);
    Out << u"  RSS programu: przed %1, po %2 (cel ≤ 200 MB)\n"_s.arg(RssBefore,
                                                                     StatusField(u"/proc/self/status"_s, u"VmRSS:"_s));
    // Without the server's process its memory is unknown, never 0 MB within the target.
    if (const qint64 Server = ChildProcessId(u"RotaplannerDB"_s); Server > 0) {
        ReportMb(u"Pamięć serwera po załadowaniu"_s, ResidentMegabytes(Server), u"≤ 100 MB"_s);
    } else {
        Out << u"%1: nieznana, nie znaleziono procesu RotaplannerDB\n"_s.arg(u"Pamięć serwera po załadowaniu"_s, -48)
            << Qt::flush;
        FiguresMissing = true;
    }
    SongsModule = std::move(Module);

    const ISongQueryPtr Category = BuildCategoryQuery(1, {}, {}, TQueryMode::AllOf, {}, {}, {}, {}, {}, {});
    TDBSongQuery Run;
    double Best = 1e9;
    for (int I = 0; I < 5; ++I) {
        T.restart();
        Run.Run(Category);
        Best = std::min(Best, Since(T));
    }
    Report(u"TDBSongQuery.Run kategorii 1 (%1 wyników, najlepszy z 5)"_s.arg(Run.Count()), Best, u"≤ 0,020 s"_s);
    SongsModule.reset();
    return Seconds;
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

// What the flow rules cost: the same day generated with the station's flow rules and without
// them (their file put aside), alternately, the best of three each.
bool BenchFlowRules(TCliOutput &Io, const QDate &Day)
{
    const QString File = AppFilePath(TArFlowRules::FileName());
    const QString Aside = File + u".bench"_s;
    if (!QFile::exists(File)) {
        Out << u"Reguły przepływu: brak pliku, nie zmierzono\n"_s << Qt::flush;
        return false;
    }
    double On = 1e9;
    double Off = 1e9;
    for (int I = 0; I < 3; ++I) {
        double Seconds = 0;
        if (!GenerateDays(Io, Day, 1, false, Seconds))
            return false;
        On = std::min(On, Seconds);
        if (!QFile::rename(File, Aside))
            return false;
        const bool Ok = GenerateDays(Io, Day, 1, false, Seconds);
        QFile::rename(Aside, File);
        if (!Ok)
            return false;
        Off = std::min(Off, Seconds);
    }
    Report(u"Jeden dzień z regułami przepływu (najlepszy z 3)"_s, On, u"—"_s);
    Report(u"Jeden dzień bez reguł przepływu (najlepszy z 3)"_s, Off, u"—"_s);
    Out << u"%1: %2 %\n"_s.arg(u"  koszt reguł przepływu (cel ≤ +20 %)"_s, -48)
               .arg(Off > 0 ? (On / Off - 1) * 100 : 0, 0, 'f', 1)
        << Qt::flush;
    return true;
}

const QString UsageText =
    u"Użycie: rotaplanner-bench [--songs N] [--history D] [--days M] [--small N] [--big N]\n"
    u"Mierzy czasy programu na stacji demonstracyjnej w katalogu tymczasowym.\n"
    u"  --songs N     liczba utworów biblioteki (domyślnie 100000)\n"
    u"  --history D   dni historii wygenerowanych i zatwierdzonych przed pomiarem dnia (domyślnie 60)\n"
    u"  --days M      dni jednego \"generate --accept\" w osobnym procesie (domyślnie 30)\n"
    u"  --small N     najmniejsza biblioteka tabeli wzrostu (domyślnie 10000)\n"
    u"  --big N       biblioteka krajowa: dzień, pamięć 3 dni i tabela wzrostu (domyślnie 300000)\n"
    u"  --asrun       tylko odczyt i dopasowanie dziennika emisji (bez stacji)\n"
    u"  --help        ten opis\n"_s;

struct TBenchOptions
{
    int Songs = 100000;
    int History = 60;
    int Month = 30;
    int Small = 10000;
    int Big = 300000;
};

// False with the reason in Error for anything but the known options with positive numbers.
bool ParseOptions(const QStringList &Args, TBenchOptions &Options, QString &Error)
{
    // Every option takes a value: the names are at even places.
    for (qsizetype I = 0; I < Args.size(); I += 2) {
        const QString &Name = Args.at(I);
        int *Target = Name == u"--songs"_s ? &Options.Songs
            : Name == u"--history"_s       ? &Options.History
            : Name == u"--days"_s          ? &Options.Month
            : Name == u"--small"_s         ? &Options.Small
            : Name == u"--big"_s           ? &Options.Big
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
    }
    return true;
}

// One row of the growth table.
struct TScaleRow
{
    int Songs = 0;
    double Load = 0;
    double Day = 0;
};

QProcessEnvironment CliEnvironment(const QString &Settings)
{
    QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
    Env.insert(u"XDG_CONFIG_HOME"_s, Settings);
    return Env;
}

// "generate --accept" of Days days from First in its own process, as the command runs it.
TMeasuredRun GenerateProcess(const QString &Settings, const QDate &First, int Days)
{
    return RunMeasured(QCoreApplication::applicationDirPath() + u"/rotaplanner-cli"_s,
                       {u"generate"_s, u"--date"_s, First.toString(u"yyyy-MM-dd"_s), u"--days"_s, QString::number(Days),
                        u"--accept"_s, u"--on-empty"_s, u"continue"_s, u"--seed"_s, u"1"_s, u"--home"_s, AppFilePath()},
                       CliEnvironment(Settings));
}

// What `demo --songs N` does, in the current program folder; the seconds it took.
double BuildDemoStation(TCliOutput &Io, int Songs)
{
    QElapsedTimer T;
    T.start();
    TDemoStation Station(Songs, 1);
    Station.WriteSettingsAndRules();
    {
        TCliSession Session(Io);
        Station.FillLibraryAndClocks();
    }
    return Since(T);
}

// A demo station of Songs songs in a folder of its own: its load, and three days generated and
// accepted in their own process; a day is the third one, over the two before it.
bool BenchStation(TCliOutput &Io, const QString &Folder, const QString &Settings, int Songs, TScaleRow &Row,
                  TMeasuredRun &Days)
{
    SetAppHome(Folder);
    const double Built = BuildDemoStation(Io, Songs);
    Out << u"  stacja %1 utworów gotowa po %2 s\n"_s.arg(Songs).arg(Built, 0, 'f', 1) << Qt::flush;
    Row.Songs = Songs;
    Row.Load = BenchLoad(false);
    Days = GenerateProcess(Settings, QDate::currentDate(), 3);
    const QList<double> Seconds = DaySeconds(Days.Output);
    Row.Day = Seconds.isEmpty() ? -1 : Seconds.last();
    if (Days.ExitCode != 0)
        Io.Err << u"generate przy %1 utworach: kod wyjścia %2\n"_s.arg(Songs).arg(Days.ExitCode) << Qt::flush;
    return Days.ExitCode == 0;
}

// MainSongs: the library whose day is measured after its history.
void PrintScaling(std::vector<TScaleRow> Rows, int MainSongs)
{
    std::sort(Rows.begin(), Rows.end(), [](const TScaleRow &A, const TScaleRow &B) { return A.Songs < B.Songs; });
    Out << u"Wzrost z biblioteką (ładowanie powinno rosnąć liniowo, dzień znacznie wolniej):\n"_s;
    Out << u"  %1 %2 %3\n"_s.arg(u"utwory"_s, 10).arg(u"ładowanie [s]"_s, 14).arg(u"dzień [s]"_s, 10);
    for (const TScaleRow &Row : Rows)
        Out << u"  %1 %2 %3\n"_s.arg(Row.Songs, 10)
                   .arg(QString::number(Row.Load, 'f', 3), 14)
                   .arg(QString::number(Row.Day, 'f', 3), 10);
    Out << u"  (dzień: przy %1 utworach jeden dzień po historii, przy pozostałych trzeci z trzech dni z "
           u"zatwierdzeniem)\n"_s.arg(MainSongs)
        << Qt::flush;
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
    if (Args == QStringList{u"--asrun"_s}) {
        BenchAsRun(Report);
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
    PrintLoad(u"na początku"_s);
    BenchDeepXml(Report);
    BenchAsRun(Report);

    const double Built = BuildDemoStation(Io, Songs);
    Report(u"demo --songs %1"_s.arg(Songs), Built, u"≤ 8 s"_s);

    std::vector<TScaleRow> Scaling(1);
    Scaling[0].Songs = Songs;
    Scaling[0].Load = BenchLoad(true);
    BenchSongsView(Out, Io);

    const QDate Today = QDate::currentDate();
    double Seconds = 0;
    if (!GenerateDays(Io, Today.addDays(-History), History, true, Seconds))
        return 1;
    Report(u"Historia: %1 dni wygenerowanych i zatwierdzonych"_s.arg(History), Seconds, u"—"_s);
    if (!GenerateDays(Io, Today, 1, false, Seconds))
        return 1;
    Report(u"Jeden dzień po %1 dniach historii"_s.arg(History), Seconds, u"≤ 0,3 s"_s);
    Scaling[0].Day = Seconds;
    if (!BenchRuleAudit(Io, Today, Report))
        FiguresMissing = true;
    if (!BenchFlowRules(Io, Today))
        FiguresMissing = true;

    // The month as the command runs it: its own process, start-up and shutdown included.
    const TMeasuredRun MonthRun = GenerateProcess(Settings, Today, Month);
    Report(u"generate --days %1 --accept (proces)"_s.arg(Month), MonthRun.Seconds, u"≤ 10 s"_s);
    ReportMb(u"  szczyt pamięci tego procesu"_s, MonthRun.PeakMegabytes, u"≤ 160 MB"_s);
    Out << u"  dni z podsumowaniem: %1, kod wyjścia %2\n"_s.arg(DaySeconds(MonthRun.Output).size())
               .arg(MonthRun.ExitCode);
    if (!BenchMainWindow(Today.addDays(Month), Report))
        FiguresMissing = true;
    PrintLoad(u"po stacji %1 utworów"_s.arg(Songs));

    // A national-size library and a small one, each on a station of its own.
    bool Ok = MonthRun.ExitCode == 0;
    for (const int Size : {Options.Big, Options.Small}) {
        if (Size == Songs)
            continue;
        TScaleRow Row;
        TMeasuredRun Days;
        Ok = BenchStation(Io, Work.filePath(u"stacja-%1"_s.arg(Size)), Settings, Size, Row, Days) && Ok;
        Scaling.push_back(Row);
        if (Size != Options.Big)
            continue;
        Report(u"Jeden dzień przy %1 utworach"_s.arg(Size), Row.Day, u"≤ 0,6 s"_s);
        ReportMb(u"Szczyt pamięci 3 dni przy %1 utworach"_s.arg(Size), Days.PeakMegabytes, u"≤ 400 MB"_s);
    }
    PrintScaling(Scaling, Songs);
    PrintLoad(u"na końcu"_s);
    FlushLog();
    return Ok && !FiguresMissing ? 0 : 1;
}
