#include "core/uAppConfig.h"

#include "core/uFileUtils.h"
#include "core/uGraphicsBox.h"
#include "core/uMsgLog.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>

QString ClocksFolder;
QString PlaylistsFolder;
QString ZaiksReportsFolder;
TRandMethods RandMethod{rmMethodA};
int MarginDays = DefaultMarginDays;
bool MixShortTimeFormat = false;
TRandErrorAction RandErrorAction = reStop;

namespace {

const QString LogSource = QStringLiteral("Opcje");
const QString KeyClocks = QStringLiteral("Zegary");
const QString KeyPlaylists = QStringLiteral("PlayListy");
const QString KeyZaiks = QStringLiteral("RaportyZAIKS");
const QString KeyRandMethod = QStringLiteral("MetodaDoboru");
const QString KeyMarginDays = QStringLiteral("DniSwobody");
const QString KeyMixFormat = QStringLiteral("MIXCzasFormat");
const QString KeyRandError = QStringLiteral("BladLosowania");

// The margin the settings window allows; a file value outside it would make the frequency
// criterion look at no days or at a negative span.
constexpr int MinMarginDays = 1;
constexpr int MaxMarginDays = 100;

// A name-value list as the settings file holds it: the first line of a name wins, names
// compare without regard to case, values stand as written.
class TNameValues
{
public:
    explicit TNameValues(const QString &Text)
    {
        static const QRegularExpression LineBreak(QStringLiteral("\r\n|\n|\r"));
        const QStringList Lines = Text.split(LineBreak);
        for (const QString &Line : Lines) {
            const qsizetype Eq = Line.indexOf(u'=');
            if (Eq <= 0)
                continue;
            const QString Name = Line.left(Eq).toLower();
            if (!FValues.contains(Name))
                FValues.insert(Name, Line.mid(Eq + 1));
        }
    }
    bool Has(const QString &Name) const { return FValues.contains(Name.toLower()); }
    QString Value(const QString &Name) const { return FValues.value(Name.toLower()); }

private:
    QHash<QString, QString> FValues;
};

QString DefaultClocksFolder()
{
    return AppFilePath(QStringLiteral("Zegary"));
}

QString DefaultPlaylistsFolder()
{
    return AppFilePath(QStringLiteral("PlayListy"));
}

int ParseMarginDays(const QString &Text)
{
    bool Ok = false;
    const int Days = Text.trimmed().toInt(&Ok);
    return Ok ? qBound(MinMarginDays, Days, MaxMarginDays) : DefaultMarginDays;
}

QString LoadErrorText(const QString &FileName, const QString &Reason)
{
    return QStringLiteral("Błąd podczas ładowania pliku \"%1\". (%2)").arg(FileName, Reason);
}

QString SaveErrorText(const QString &FileName, const QString &Reason)
{
    return QStringLiteral("Błąd podczas zapisywania pliku \"%1\". (%2)").arg(FileName, Reason);
}

} // namespace

QString SettingsFileName()
{
    return AppFilePath(QStringLiteral("konfig.dat"));
}

void ResetSettings()
{
    ClocksFolder.clear();
    PlaylistsFolder.clear();
    ZaiksReportsFolder.clear();
    RandMethod = TRandMethods{rmMethodA};
    MarginDays = DefaultMarginDays;
    MixShortTimeFormat = false;
    RandErrorAction = reStop;
}

void LoadSettings()
{
    ResetSettings();
    const QString FileName = SettingsFileName();
    if (QFile::exists(FileName))
        ReadSettingsFile(FileName);
    else
        ReadRegistryPaths();
}

void ReadSettingsFile(const QString &FileName)
{
    // A settings file that cannot be read as the program wrote it leaves the folders where a
    // missing one would: an empty folder name would send clocks and playlists to the program
    // folder itself.
    const auto Unreadable = [&FileName](const QString &Why) {
        LogMessage(LogSource, llError, LoadErrorText(FileName, Why));
        ReportDamagedFile(LogSource, FileName, Why);
        ReadRegistryPaths();
    };
    QFile File(FileName);
    if (!File.open(QIODevice::ReadOnly))
        return Unreadable(File.errorString());
    const QByteArray Bytes = File.readAll();
    if (File.error() != QFileDevice::NoError)
        return Unreadable(File.errorString());
    if (const QString Problem = Windows1250TextProblem(Bytes); !Problem.isEmpty())
        return Unreadable(Problem);
    const TNameValues Values(FromCp1250(Bytes));
    // The program writes every key and ends every line: an empty file was emptied, and a last
    // line without its end was cut off, and so may be everything after it. What stands is read.
    QString Damage;
    if (Bytes.trimmed().isEmpty())
        Damage = QStringLiteral("plik jest pusty");
    else if (!Bytes.endsWith('\n') && !Bytes.endsWith('\r'))
        Damage = QStringLiteral("ostatni wiersz jest urwany");
    ClocksFolder = Values.Value(KeyClocks);
    PlaylistsFolder = Values.Value(KeyPlaylists);
    ZaiksReportsFolder = Values.Value(KeyZaiks);
    RandMethod = ParseRandMethod(Values.Value(KeyRandMethod));
    MixShortTimeFormat = Values.Value(KeyMixFormat) == u"0";
    MarginDays = ParseMarginDays(Values.Value(KeyMarginDays));
    RandErrorAction = ParseRandErrorAction(Values.Value(KeyRandError));
    if (Damage.isEmpty()) {
        NoteSoundFile(FileName);
        return;
    }
    ReportDamagedFile(LogSource, FileName, Damage);
    if (!Values.Has(KeyClocks))
        ClocksFolder = DefaultClocksFolder();
    if (!Values.Has(KeyPlaylists))
        PlaylistsFolder = DefaultPlaylistsFolder();
}

void ReadRegistryPaths()
{
    ClocksFolder = DefaultClocksFolder();
    PlaylistsFolder = DefaultPlaylistsFolder();
    const auto Root = OpenRegistryRoot();
    if (Root->status() != QSettings::NoError || !Root->childGroups().contains(QStringLiteral("Paths")))
        return;
    Root->beginGroup(QStringLiteral("Paths"));
    const QVariant Clock = Root->value(QStringLiteral("clock"));
    const QVariant Playlist = Root->value(QStringLiteral("playlist"));
    if (Clock.isValid())
        ClocksFolder = Clock.toString();
    if (Playlist.isValid())
        PlaylistsFolder = Playlist.toString();
}

QString SettingsFileText()
{
    QStringList Lines;
    Lines << KeyClocks + u'=' + ClocksFolder << KeyPlaylists + u'=' + PlaylistsFolder
          << KeyZaiks + u'=' + ZaiksReportsFolder << KeyRandMethod + u'=' + RandMethodToText(RandMethod)
          << KeyMarginDays + u'=' + QString::number(MarginDays);
    // The flag is stored as "0" when set, and left out otherwise.
    if (MixShortTimeFormat)
        Lines << KeyMixFormat + QStringLiteral("=0");
    Lines << KeyRandError + u'=' + QString::number(int(RandErrorAction));
    QString Text;
    for (const QString &Line : Lines)
        Text += Line + QStringLiteral("\r\n");
    return Text;
}

bool SaveSettings()
{
    const QString FileName = SettingsFileName();
    QString Error;
    if (WriteFileAtomically(FileName, ToCp1250(SettingsFileText()), &Error))
        return true;
    // The alert level logs the line the error level would and also shows it to the user.
    LogMessage(LogSource, llAlert, SaveErrorText(FileName, Error));
    return false;
}

TRandMethods ParseRandMethod(const QString &Text)
{
    TRandMethods Result{rmByOldestPlay};
    if (Text.isEmpty() || Text.compare(u"A", Qt::CaseInsensitive) == 0) {
        Result.Include(rmMethodA);
        return Result;
    }
    if (Text.compare(u"B", Qt::CaseInsensitive) == 0) {
        Result.Include(rmMethodB);
        return Result;
    }
    if (Text.compare(u"AB", Qt::CaseInsensitive) == 0) {
        Result.Include(rmMethodA);
        Result.Include(rmMethodB);
        return Result;
    }
    Result = TRandMethods();
    for (QChar C : Text) {
        if (C >= u'0' && C <= u'7')
            Result.IncludeBit(C.unicode() - u'0');
        else if (C != u'8' && C != u'9')
            Result.IncludeBit(rmMethodA);
    }
    if (!Result.Contains(rmMethodA) && !Result.Contains(rmMethodB))
        Result.Include(rmMethodA);
    return Result;
}

QString RandMethodToText(TRandMethods Methods)
{
    QString Text;
    for (TRandMethod M : {rmMethodA, rmMethodB, rmByOldestPlay})
        if (Methods.Contains(M))
            Text += QString::number(int(M));
    return Text;
}

TRandErrorAction ParseRandErrorAction(const QString &Text)
{
    bool Ok = false;
    const int Value = Text.trimmed().toInt(&Ok);
    return (Ok && Value >= reStop && Value <= reAsk) ? TRandErrorAction(Value) : reAsk;
}
