/*
 * Plays a song by starting the external program named in a small configuration file. Play checks
 * the audio file first, then has LoadPlayer read and check the configuration, builds the argument
 * list and passes it to Start. Each check that fails sends a message to the error handler and ends
 * the attempt with false. The configuration is read anew on every call, so an edited file counts
 * from the next song on.
 */
#include "songfiles/uSongPlayer.h"

#include "core/uArUtils.h"
#include "core/uFileUtils.h"
#include "songfiles/uDatFile.h"

#include <QFile>
#include <QFileInfo>

namespace {

// The trailing quote belongs to the message as users know it.
const QString NoAudioFileMsg = QStringLiteral("Brak zdefiniowanego pliku muzycznego dla tego utworu.\"");
const QString AudioMissingMsg = QStringLiteral("Nie mozna odtworzyć utworu. Plik \"%1\" nie istnieje.");
// File name and reason are filled in by one arg call, so a "%2" inside the file name is not taken
// for the second place.
const QString ConfigLoadMsg = QStringLiteral("Błąd podczas ładowania pliku configuracyjnego %1. %2");
const QString NoPlayerMsg = QStringLiteral("Brak zdefiniowanego odtwarzacza plików muzycznych.");
const QString PlayerMissingMsg = QStringLiteral("Brak pliku \"%1\".");
const QString PatternMsg = QStringLiteral("Błąd formatu parametru (\"%1\") dla odtwarzacza plików muzycznych.");
const QString PlayFailedMsg = QStringLiteral("Błąd odtwarzania pliku: %1");

const QString PathMark = QStringLiteral("%s");

} // namespace

bool ReadPlayerConfig(const QString &FileName, TPlayerConfig &Config, QString &ErrorText)
{
    // Cleared before opening, so a failed read leaves both parts empty. LoadPlayer depends on this
    // to stop at its check for a program.
    Config = TPlayerConfig();
    QFile File(FileName);
    if (!File.open(QIODevice::ReadOnly)) {
        ErrorText = File.errorString();
        return false;
    }
    // Lines are split as in the metadata files and decoded from code page 1250, so Polish letters
    // in a path survive only if the file is saved in that encoding.
    const QList<QByteArray> Lines = TDatFile::SplitLines(File.readAll());
    if (!Lines.isEmpty())
        Config.Program = FromCp1250(Lines.at(0)).trimmed();
    if (Lines.size() > 1)
        Config.Pattern = FromCp1250(Lines.at(1));
    return true;
}

bool IsValidPlayerPattern(const QString &Pattern)
{
    // Counting "%" rejects a second mark and any other one: "/play %s" passes, while "%s %s", "%d"
    // and "50% %s" do not.
    return Pattern.contains(PathMark) && Pattern.count(u'%') == 1;
}

QStringList PlayerArguments(const QString &Pattern, const QString &AudioPath)
{
    // With the pattern -q "%s" and the path "D:/a b.mp3", the split gives -q and %s, and the
    // replacement then gives two arguments, the second holding the space.
    QStringList Args = QProcess::splitCommand(Pattern);
    for (QString &Arg : Args)
        Arg.replace(PathMark, AudioPath);
    return Args;
}

QString SongAudioPath(const QString &Folder, const QString &FileName)
{
    // An empty folder gives the bare file name, without a leading slash that would turn it into a
    // path at the root.
    if (Folder.isEmpty() || Folder.endsWith(u'/') || Folder.endsWith(u'\\'))
        return Folder + FileName;
    return Folder + u'/' + FileName;
}

TSongPlayer::TSongPlayer(TErrorHandler OnError, QString ConfigFileName)
    : FOnError(std::move(OnError)), FConfigFileName(std::move(ConfigFileName))
{
    if (FConfigFileName.isEmpty())
        FConfigFileName = AppFilePath(QString::fromUtf16(PlayerConfigName));
}

void TSongPlayer::Error(const QString &Text) const
{
    if (FOnError)
        FOnError(Text);
}

bool TSongPlayer::LoadPlayer(TPlayerConfig &Config)
{
    QString ErrorText;
    // A failed read does not return here. Program is then empty, so the handler receives the
    // reason for the failure and after it the message about the missing player.
    if (!ReadPlayerConfig(FConfigFileName, Config, ErrorText))
        Error(ConfigLoadMsg.arg(FConfigFileName, ErrorText));
    if (Config.Program.isEmpty()) {
        Error(NoPlayerMsg);
        return false;
    }
    // Program is checked as a path, so a bare command name that only the system's search path
    // could resolve is normally refused.
    if (!QFileInfo::exists(Config.Program)) {
        Error(PlayerMissingMsg.arg(Config.Program));
        return false;
    }
    if (!IsValidPlayerPattern(Config.Pattern)) {
        Error(PatternMsg.arg(Config.Pattern));
        return false;
    }
    return true;
}

bool TSongPlayer::Play(const QString &Folder, const QString &FileName)
{
    if (FileName.isEmpty()) {
        Error(NoAudioFileMsg);
        return false;
    }
    const QString AudioPath = SongAudioPath(Folder, FileName);
    // Checked before the configuration, so a missing audio file is reported even where no player
    // is set up.
    if (!QFileInfo::exists(AudioPath)) {
        Error(AudioMissingMsg.arg(AudioPath));
        return false;
    }
    TPlayerConfig Config;
    if (!LoadPlayer(Config))
        return false;

    TExecFile Exec;
    Exec.CommandLine = Config.Program;
    Exec.Arguments = PlayerArguments(Config.Pattern, AudioPath);
    // A start can fail by returning false or by throwing; both end in the same message to the
    // handler.
    try {
        if (Start(Exec))
            return true;
        Error(PlayFailedMsg.arg(Exec.LastErrorText()));
    } catch (const std::exception &E) {
        Error(PlayFailedMsg.arg(QString::fromUtf8(E.what())));
    }
    return false;
}

bool TSongPlayer::Start(TExecFile &Exec)
{
    return Exec.Execute();
}
