/*
 * Exercises the command framework with two small commands: one records what it was given, the
 * other fails in a way chosen by its first argument. A test passes an argument list to the
 * fixture's Run, which collects both streams in strings, and then compares exit status, texts and
 * recorded values. The last test looks up commands in the program's real list without running
 * them.
 */
#include "TestEnv.h"

#include "cli/uCliCommandList.h"
#include "cli/uCliCommands.h"
#include "core/uArError.h"
#include "core/uArUtils.h"

using namespace Qt::StringLiterals;

// The framework run in-process against a small command set, so each case sees exactly what a
// handler received and what was printed.
class CliCommandsTest : public TTestEnv
{
protected:
    void SetUp() override
    {
        TTestEnv::SetUp();
        Commands.Add({u"echo"_s, u"Powtarza argumenty."_s, u"  --loud   głośno\n"_s,
                      [this](const QStringList &Args, TCliOutput &Io) {
                          Received = Args;
                          // Read inside the handler, so it proves that --home is already in force
                          // when a command starts.
                          HomeSeen = AppFilePath();
                          Io.Out << Args.join(u' ');
                          return ceSuccess;
                      }});
        Commands.Add({u"fail"_s, u"Zawsze zawodzi."_s, {}, [](const QStringList &Args, TCliOutput &) -> int {
                          // With no argument value(0) is an empty string, so a plain "fail" falls
                          // through to the EArError below.
                          if (Args.value(0) == u"usage"_s)
                              RequireNoArguments(Args);
                          if (Args.value(0) == u"std"_s)
                              throw std::runtime_error("boom");
                          throw EArError(u"Brak pliku \"x\"."_s);
                      }});
    }

    // Clears only the two texts, so each run is judged by its own output; Received and HomeSeen
    // keep what the last handler call left.
    int Run(const QStringList &Args)
    {
        Out.clear();
        Err.clear();
        QTextStream OutStream(&Out);
        QTextStream ErrStream(&Err);
        TCliOutput Io{OutStream, ErrStream};
        return Commands.Run(Args, Io);
    }

    TCliCommands Commands;
    QStringList Received;
    QString HomeSeen;
    QString Out;
    QString Err;
};

TEST_F(CliCommandsTest, PassesArgumentsWithoutTheCommonOptions)
{
    struct TCase
    {
        QStringList Args;
        QStringList Expected;
        QString Home; // empty: the test's own home stays
    };
    const QString Other = Home() + u"/inny"_s;
    const TCase Cases[] = {
        {{u"echo"_s, u"a"_s, u"b"_s}, {u"a"_s, u"b"_s}, {}},
        {{u"echo"_s, u"--home"_s, Other, u"a"_s}, {u"a"_s}, Other},
        {{u"echo"_s, u"a"_s, u"--home="_s + Other}, {u"a"_s}, Other},
        {{u"echo"_s, u"--loud"_s}, {u"--loud"_s}, {}},
    };
    for (const TCase &Case : Cases) {
        // Starts each case from the test's own home, so the last case, which has no --home, does
        // not depend on the folder set by the case before it.
        SetAppHome(Home());
        EXPECT_EQ(Run(Case.Args), ceSuccess) << Case.Args.join(u' ').toStdString();
        EXPECT_EQ(Received, Case.Expected);
        // AppFilePath without a name ends in a slash, hence the one added here.
        EXPECT_EQ(HomeSeen, (Case.Home.isEmpty() ? Home() : Case.Home) + u'/');
        EXPECT_TRUE(Err.isEmpty());
    }
}

TEST_F(CliCommandsTest, UsageErrorsExitWithTwoAndExplainOnStderr)
{
    struct TCase
    {
        QStringList Args;
        QString ErrPart;
    };
    const TCase Cases[] = {
        {{}, u"Użycie: rotaplanner-cli <polecenie> [opcje]"_s},
        {{u"nieznane"_s}, u"Nieznane polecenie: nieznane"_s},
        {{u"echo"_s, u"--home"_s}, u"Opcja --home wymaga nazwy katalogu."_s},
        {{u"echo"_s, u"--home="_s}, u"Opcja --home wymaga nazwy katalogu."_s},
        {{u"fail"_s, u"usage"_s}, u"Nieznany argument: usage"_s},
    };
    for (const TCase &Case : Cases) {
        Received.clear();
        EXPECT_EQ(Run(Case.Args), ceUsage) << Case.Args.join(u' ').toStdString();
        EXPECT_TRUE(Err.contains(Case.ErrPart)) << Err.toStdString();
        EXPECT_TRUE(Out.isEmpty());
        // Cleared before the run, so an empty list means echo was not called when --home lacked
        // its folder.
        EXPECT_TRUE(Received.isEmpty());
    }
    // Run again because Err now holds the text of the last case; an unknown command also gets the
    // list of known ones.
    Run({u"nieznane"_s});
    EXPECT_TRUE(Err.contains(u"  echo             Powtarza argumenty."_s)) << Err.toStdString();
}

TEST_F(CliCommandsTest, HandlerErrorsExitWithOne)
{
    EXPECT_EQ(Run({u"fail"_s}), ceFailure);
    EXPECT_EQ(Err, u"Błąd: Brak pliku \"x\".\n"_s);
    EXPECT_EQ(Run({u"fail"_s, u"std"_s}), ceFailure);
    // The whole text is compared: a standard exception is reported in the same form as the
    // program's own error.
    EXPECT_EQ(Err, u"Błąd: boom\n"_s);
}

TEST_F(CliCommandsTest, HelpGoesToStdoutWithoutRunningTheCommand)
{
    for (const QString &Help : {u"--help"_s, u"-h"_s}) {
        // Help wins even when it follows an ordinary argument.
        EXPECT_EQ(Run({u"echo"_s, u"a"_s, Help}), ceSuccess);
        EXPECT_TRUE(Received.isEmpty());
        EXPECT_TRUE(Out.startsWith(u"Użycie: rotaplanner-cli echo [opcje]\n\nPowtarza argumenty."_s))
            << Out.toStdString();
        EXPECT_TRUE(Out.contains(u"--loud   głośno"_s));
        EXPECT_TRUE(Out.contains(u"--home KATALOG"_s));
    }
    // Help asked for without a command succeeds on the output, while an empty argument list is a
    // usage error on the error stream.
    for (const QString &Help : {u"--help"_s, u"help"_s}) {
        EXPECT_EQ(Run({Help}), ceSuccess);
        EXPECT_TRUE(Out.contains(u"Polecenia:"_s));
        EXPECT_TRUE(Err.isEmpty());
    }
}

TEST_F(CliCommandsTest, ProgramOffersInitAndVersion)
{
    const TCliCommands All = AllCommands();
    for (const QString &Name : {u"init"_s, u"version"_s}) {
        const TCliCommand *Command = All.Find(Name);
        // Stops the test on a missing command, as the next line dereferences the pointer.
        ASSERT_NE(Command, nullptr) << Name.toStdString();
        EXPECT_FALSE(Command->Description.isEmpty());
    }
}
