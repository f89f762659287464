/*
 * Runs the song player, and the program launcher beneath it, against a real helper executable that
 * dumps the arguments it was given as a JSON array. The fixture installs a copy of that helper as
 * the configured player and names the dump file in an environment variable. A test then writes a
 * configuration with the player on the first line and the parameter pattern on the second, plays a
 * file, and compares the collected error texts or the dumped arguments. The dump is complete when
 * it is read only because both the player subclass and the launcher tests ask for waiting.
 */
#include "TestEnv.h"

#include "core/uFileUtils.h"
#include "songfiles/Execfile.h"
#include "songfiles/uSongPlayer.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

QString ArgDumpPath()
{
    return BuiltExecutableDir() + u"/songfiles_argdump"_qs;
}

// Waits for the player so that the test can read what it was given.
class TWaitingPlayer : public TSongPlayer
{
public:
    using TSongPlayer::TSongPlayer;

protected:
    // Turns waiting on before the base class launches the program; without it a test could read
    // the dump while the helper is still writing.
    bool Start(TExecFile &Exec) override
    {
        Exec.Wait = true;
        Exec.WaitStyle = TWaitStyle::wSuspend;
        return TSongPlayer::Start(Exec);
    }
};

class SongPlayerTest : public TTestEnv
{
protected:
    void SetUp() override
    {
        TTestEnv::SetUp();
        FDumpFile = HomeFile(u"args.json"_qs);
        // A child process inherits the environment, so this has to be set before any player
        // starts.
        qputenv("RP_ARGDUMP_OUT", FDumpFile.toUtf8());
        // A player in a folder with a Polish name, to see the configuration read as Windows-1250.
        FPlayer = HomeFile(u"odtwarzacz ł/player"_qs);
        // QFile::copy neither creates folders nor overwrites a file, so a placeholder is written
        // for the sake of its folder and removed again before the copy.
        WriteFileBytes(FPlayer, "");
        QFile::remove(FPlayer);
        ASSERT_TRUE(QFile::copy(ArgDumpPath(), FPlayer));
        FAudioFolder = HomeFile(u"muzyka"_qs);
        WriteFileBytes(FAudioFolder + u"/song.mp3"_qs, "ID3");
    }
    void TearDown() override
    {
        // The environment belongs to the whole test process and would otherwise carry over into
        // later tests.
        qunsetenv("RP_ARGDUMP_OUT");
        TTestEnv::TearDown();
    }

    void WriteConfig(const QString &Text)
    {
        WriteFileBytes(HomeFile(QString::fromUtf16(PlayerConfigName)), ToCp1250(Text));
    }

    // Returns the reported errors in the order they came; Started, if given, receives the player's
    // own result. Each call builds a new player, so no state passes from one case to the next.
    QStringList Play(const QString &Folder, const QString &FileName, bool *Started = nullptr)
    {
        QStringList Errors;
        TWaitingPlayer Player([&Errors](const QString &Text) { Errors << Text; });
        const bool Ok = Player.Play(Folder, FileName);
        if (Started)
            *Started = Ok;
        return Errors;
    }

    // Content that is not a JSON array yields an empty list, so an empty result alone does not
    // prove that the helper ran without arguments.
    QStringList DumpedArguments() const
    {
        const QJsonArray A = QJsonDocument::fromJson(ReadFileBytes(FDumpFile)).array();
        QStringList Out;
        for (const QJsonValue &V : A)
            Out << V.toString();
        return Out;
    }

    QString FDumpFile;
    QString FPlayer;
    QString FAudioFolder;
};

// Each case spoils one thing and expects exactly one message, so the checks must stop at the first
// problem. A configuration of a single line has no pattern, and the message then quotes an empty
// one.
TEST_F(SongPlayerTest, RefusesWithTheMessageOfTheFirstProblem)
{
    struct TCase
    {
        const char *Name;
        QString Config; // null: no configuration file
        QString FileName;
        QStringList Errors;
    };
    // QString::arg replaces only a percent sign followed by a digit, so a quoted pattern such as
    // "%s 50%" comes through unchanged.
    const QString PatternError = u"Błąd formatu parametru (\"%1\") dla odtwarzacza plików muzycznych."_qs;
    const TCase Cases[] = {
        {"no audio file name",
         FPlayer + u"\r\n%s"_qs,
         QString(),
         {u"Brak zdefiniowanego pliku muzycznego dla tego utworu.\""_qs}},
        {"audio file missing",
         FPlayer + u"\r\n%s"_qs,
         u"brak.mp3"_qs,
         {u"Nie mozna odtworzyć utworu. Plik \"%1\" nie istnieje."_qs.arg(FAudioFolder + u"/brak.mp3"_qs)}},
        {"empty player line", u"\r\n%s"_qs, u"song.mp3"_qs, {u"Brak zdefiniowanego odtwarzacza plików muzycznych."_qs}},
        {"player missing",
         HomeFile(u"nie ma"_qs) + u"\n%s"_qs,
         u"song.mp3"_qs,
         {u"Brak pliku \"%1\"."_qs.arg(HomeFile(u"nie ma"_qs))}},
        {"single line", FPlayer, u"song.mp3"_qs, {PatternError.arg(QString())}},
        {"no %s", FPlayer + u"\r\n-play"_qs, u"song.mp3"_qs, {PatternError.arg(u"-play"_qs)}},
        {"%s twice", FPlayer + u"\r\n%s %s"_qs, u"song.mp3"_qs, {PatternError.arg(u"%s %s"_qs)}},
        {"other percent", FPlayer + u"\r\n%s 50%"_qs, u"song.mp3"_qs, {PatternError.arg(u"%s 50%"_qs)}},
        {"%d instead", FPlayer + u"\r\n%d"_qs, u"song.mp3"_qs, {PatternError.arg(u"%d"_qs)}},
    };
    for (const TCase &C : Cases) {
        QFile::remove(HomeFile(QString::fromUtf16(PlayerConfigName)));
        if (!C.Config.isNull())
            WriteConfig(C.Config);
        // Starts as true so that the check below proves Play returned false.
        bool Started = true;
        EXPECT_EQ(Play(FAudioFolder, C.FileName, &Started), C.Errors) << C.Name;
        EXPECT_FALSE(Started) << C.Name;
    }
    // The helper would have left a dump had any case launched it.
    EXPECT_FALSE(QFile::exists(FDumpFile));
}

TEST_F(SongPlayerTest, MissingConfigurationReportsTheLoadErrorThenNoPlayer)
{
    const QStringList Errors = Play(FAudioFolder, u"song.mp3"_qs);
    ASSERT_EQ(Errors.size(), 2);
    const QString Prefix =
        u"Błąd podczas ładowania pliku configuracyjnego %1. "_qs.arg(HomeFile(QString::fromUtf16(PlayerConfigName)));
    EXPECT_TRUE(Errors[0].startsWith(Prefix)) << Errors[0].toStdString();
    // The reason after the prefix comes from the system and varies in wording, so only its
    // presence is checked.
    EXPECT_GT(Errors[0].size(), Prefix.size());
    EXPECT_EQ(Errors[1], u"Brak zdefiniowanego odtwarzacza plików muzycznych."_qs);
}

TEST_F(SongPlayerTest, AudioPathReachesThePlayerAsOneArgumentWhateverItHolds)
{
    // Characters a command interpreter or a naive splitter would act on.
    const QString Name = u"a \"b\" $(touch x); & 'c' %s %1 ż.mp3"_qs;
    // The file has to exist, as a missing audio file is refused before anything starts.
    WriteFileBytes(FAudioFolder + u'/' + Name, "RIFF");
    const QString Path = FAudioFolder + u'/' + Name;
    struct TCase
    {
        QString Pattern;
        QStringList Args;
    };
    // The pattern is split first and the path put in afterwards, so the quotes and spaces in the
    // name cannot break it up. Runs of spaces produce no empty arguments, and a %s inside a word
    // is replaced where it stands.
    const TCase Cases[] = {
        {u"%s"_qs, {Path}},
        {u"\"%s\""_qs, {Path}},
        {u"  /play   \"%s\" -q"_qs, {u"/play"_qs, Path, u"-q"_qs}},
        {u"--file=%s"_qs, {u"--file="_qs + Path}},
    };
    for (const TCase &C : Cases) {
        // A dump left by the previous case could otherwise pass for this one.
        QFile::remove(FDumpFile);
        // Spaces around the player path are not part of it.
        WriteConfig(u"  "_qs + FPlayer + u" \r\n"_qs + C.Pattern + u"\r\nignored"_qs);
        bool Started = false;
        // Here the folder ends with a slash, yet the expected path has a single one before the
        // name.
        EXPECT_EQ(Play(FAudioFolder + u'/', Name, &Started), QStringList()) << C.Pattern.toStdString();
        EXPECT_TRUE(Started);
        EXPECT_EQ(DumpedArguments(), C.Args) << C.Pattern.toStdString();
    }
    // A shell working in the audio folder would have created this file from the $(touch x) part of
    // the name.
    EXPECT_FALSE(QFile::exists(FAudioFolder + u"/x"_qs));
}

TEST_F(SongPlayerTest, PlayerThatCannotStartIsReported)
{
    const QString NotProgram = HomeFile(u"notes.txt"_qs);
    WriteFileBytes(NotProgram, "not a program");
    // The file exists but has no execute permission, so it passes the check for a missing player
    // and fails only at the start itself.
    QFile::setPermissions(NotProgram, QFile::ReadOwner | QFile::WriteOwner);
    WriteConfig(NotProgram + u"\r\n%s"_qs);
    const QStringList Errors = Play(FAudioFolder, u"song.mp3"_qs);
    ASSERT_EQ(Errors.size(), 1);
    EXPECT_TRUE(Errors[0].startsWith(u"Błąd odtwarzania pliku: "_qs)) << Errors[0].toStdString();
    EXPECT_GT(Errors[0].size(), u"Błąd odtwarzania pliku: "_qs.size());
}

class ExecFileTest : public SongPlayerTest
{};

TEST_F(ExecFileTest, WaitsForTheProgramAndSplitsParametersLikeACommandLine)
{
    for (const TWaitStyle Style : {TWaitStyle::wSuspend, TWaitStyle::wRegular}) {
        QFile::remove(FDumpFile);
        TExecFile Exec;
        Exec.CommandLine = ArgDumpPath();
        Exec.Parameters = u"one \"two three\""_qs;
        // These are appended after the split parameters and are not split themselves: "four five"
        // stays one argument.
        Exec.Arguments = {u"four five"_qs};
        Exec.Wait = true;
        Exec.WaitStyle = Style;
        int Waited = 0;
        Exec.OnWaiting = [&Waited] { ++Waited; };
        ASSERT_TRUE(Exec.Execute());
        // Waiting means the program has finished writing when Execute returns.
        EXPECT_EQ(DumpedArguments(), QStringList({u"one"_qs, u"two three"_qs, u"four five"_qs}));
        EXPECT_EQ(Exec.ExitCode(), 0);
        // The suspended style must not call OnWaiting at all; for the regular style the number of
        // calls is left unchecked.
        if (Style == TWaitStyle::wSuspend) {
            EXPECT_EQ(Waited, 0);
        }
    }
}

TEST_F(ExecFileTest, FailureKeepsTheErrorAndFallsBackToTheShellHandler)
{
    TExecFile Exec;
    Exec.CommandLine = HomeFile(u"brak/programu"_qs);
    Exec.Parameters = u"-x"_qs;
    int Failed = 0;
    Exec.OnFail = [&Failed](TExecFile *) { ++Failed; };
    EXPECT_FALSE(Exec.Execute());
    EXPECT_EQ(Failed, 1);
    // QProcess::FailedToStart has the value 0, so the number alone does not reveal a failure; the
    // text must be filled as well.
    EXPECT_EQ(Exec.LastError(), int(QProcess::FailedToStart));
    EXPECT_FALSE(Exec.LastErrorText().isEmpty());

    struct TOpened
    {
        QString File;
        QStringList Args;
        QString Folder;
    };
    QList<TOpened> Opened;
    // The handler is static, shared by all TExecFile objects, and holds a reference to the local
    // list, so it must be cleared before this test returns.
    TExecFile::SetShellOpenHandler([&Opened](const QString &File, const QStringList &Args, const QString &Folder) {
        Opened.append({File, Args, Folder});
        return true;
    });
    EXPECT_TRUE(Exec.Execute());
    Exec.Associate = true;
    EXPECT_TRUE(Exec.Execute());
    TExecFile::SetShellOpenHandler({});

    // Still one: a launch that the handler takes over counts as success and does not call OnFail.
    EXPECT_EQ(Failed, 1);
    ASSERT_EQ(Opened.size(), 2);
    EXPECT_EQ(Opened[0].Args, QStringList({u"-x"_qs}));
    EXPECT_EQ(Opened[0].Folder, HomeFile(u"brak"_qs));
    // Associated opening passes the program alone.
    EXPECT_EQ(Opened[1].File, Exec.CommandLine);
    EXPECT_TRUE(Opened[1].Args.isEmpty());
    EXPECT_TRUE(Opened[1].Folder.isEmpty());
}

} // namespace
