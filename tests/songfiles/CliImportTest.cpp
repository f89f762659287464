// "import" and "sync" of the built rotaplanner-cli, with its own database server, port and
// settings, on hand-written metadata files.
#include "TestEnv.h"

#include "core/uFileUtils.h"
#include "db/uDBClient.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>

namespace {

// Each test gets its own home and configuration folder and drives the program purely from outside:
// it writes metadata files, runs a command, then looks at the exit code, the text in Out and the
// files on disk. Run replaces Out and Err, so anything needed from one run has to be read before
// the next.
class CliImportTest : public TTestEnv
{
protected:
    void SetUp() override
    {
        TTestEnv::SetUp();
        const QString Cli = BuiltExecutableDir() + u"/rotaplanner-cli"_qs;
        const QString Server = BuiltExecutableDir() + u"/RotaplannerDB"_qs;
        // The check comes before anything is linked or written. A skip or a failed assertion in
        // SetUp also keeps the test body from running.
        if (!QFileInfo::exists(Cli) || !QFileInfo::exists(Server)) {
            GTEST_SKIP() << "rotaplanner-cli or RotaplannerDB is not built";
        }
        ASSERT_TRUE(Config.isValid());
        // The program starts the server from its own folder and finds the port in settings that
        // the child process reads from XDG_CONFIG_HOME.
        ASSERT_TRUE(QFile::link(Server, HomeFile(u"RotaplannerDB"_qs)));
        // This must precede WritePort: setPath acts only on QSettings objects created later, and
        // the port has to land in the folder that Run hands to the child process.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, Config.path());
        TDBClient().WritePort(FreeTcpPort());
    }

    // Args is taken by value, so adding "--home" leaves the caller's list alone. The result is
    // compared with the program's exit code.
    int Run(QStringList Args)
    {
        Args << u"--home"_qs << Home();
        return RunBuiltProgram(u"rotaplanner-cli"_qs, Args, Config.path(), Out, Err);
    }

    QString Dat(const QString &Name, const QString &Text)
    {
        WriteFileBytes(HomeFile(Name), ToCp1250(Text));
        return HomeFile(Name);
    }

    // The id that "import" printed for a song.
    QString AddedId(const QString &Song) const
    {
        // The song text is escaped because it can hold characters such as the dots of "...", which
        // would otherwise match anything. Without a match captured(1) is empty, which is how
        // callers see that nothing was added.
        const QRegularExpression Re(u"Dodano: "_qs + QRegularExpression::escape(Song) + u" \\(id (\\d+),"_qs);
        return Re.match(Out).captured(1);
    }

    std::string Output() const { return (Out + u"\n--- stderr:\n"_qs + Err).toStdString(); }

    QTemporaryDir Config;
    QString Out;
    QString Err;
};

// The runs build on each other through one home folder, so their order matters: the songs and the
// tempo added by the first import are what the second import and every sync work on.
TEST_F(CliImportTest, ImportThenSyncBothWays)
{
    // Lower-case keys, no "Mix" and an unknown tempo; a repeated title and an upper-case key;
    // a file without artist.
    const QString A = Dat(u"in/a.dat"_qs, u"tyt=Pierwszy\r\nwyk=Anna\r\nTmc=Nowe tempo\r\nTot=03:00.000\r\n"_qs);
    WriteFileBytes(HomeFile(u"in/a.mp3"_qs), "x");
    Dat(u"in/sub/b.dat"_qs, u"Tyt=Drugi\r\nTyt=Duplikat\r\nWYK=Anna\r\nMix=00:01.000\r\n"_qs);
    const QString C = Dat(u"in/c.dat"_qs, u"Tyt=Bez wykonawcy\r\n"_qs);

    // A file that is skipped does not make the command fail: c.dat is refused, a.dat and b.dat go
    // in, and the exit code is still 0.
    ASSERT_EQ(Run({u"import"_qs, HomeFile(u"in"_qs), u"--unknown"_qs, u"add"_qs}), 0) << Output();
    EXPECT_TRUE(Out.contains(u"Nieznana opcja: Tempo: Nowe tempo - dodano do listy"_qs)) << Output();
    EXPECT_TRUE(Out.contains(u"Pominięto: %1 (Błąd w pliku)"_qs.arg(C))) << Output();
    EXPECT_TRUE(Out.contains(u"Dodano: 2, pominięto: 1."_qs)) << Output();
    // Both ids are taken now because the next Run overwrites Out.
    const QString IdA = AddedId(u"Anna - Pierwszy"_qs);
    const QString IdB = AddedId(u"Anna - Drugi"_qs);
    ASSERT_FALSE(IdA.isEmpty()) << Output();
    ASSERT_FALSE(IdB.isEmpty()) << Output();
    EXPECT_TRUE(FromCp1250(ReadFileBytes(HomeFile(u"charakterystyki.xml"_qs))).contains(u"Nowe tempo"_qs));

    // No "--unknown" is needed this time, as the first run stored "Nowe tempo" in the options
    // file. The song is found by artist and title and not added twice.
    ASSERT_EQ(Run({u"import"_qs, A}), 0) << Output();
    EXPECT_TRUE(Out.contains(u"Pominięto: Utwór Anna - Pierwszy już jest wpisany do bazy."_qs)) << Output();
    EXPECT_TRUE(Out.contains(u"Dodano: 0, pominięto: 1."_qs)) << Output();

    // The song from b.dat has no audio file, so no metadata file can be found for it; the
    // song from a.dat matches its file exactly.
    ASSERT_EQ(Run({u"sync"_qs, u"--all"_qs, u"--dry-run"_qs}), 0) << Output();
    EXPECT_TRUE(Out.contains(u"#%1 Anna - Drugi\n  Nie znaleziono pliku DAT\n"_qs.arg(IdB))) << Output();
    EXPECT_FALSE(Out.contains(u"Pierwszy"_qs)) << Output();

    // The first a.dat had no "Mix" line, so the library holds the default of 00:03.000 and no
    // year. The new text differs from it in exactly these two values.
    Dat(u"in/a.dat"_qs,
        u"tyt=Pierwszy\r\nwyk=Anna\r\nTmc=Nowe tempo\r\nTot=03:00.000\r\nMix=00:02.000\r\nRok=1999\r\n"_qs);
    ASSERT_EQ(Run({u"sync"_qs, u"--songs"_qs, IdA, u"--to-library"_qs, u"--dry-run"_qs}), 0) << Output();
    EXPECT_TRUE(Out.contains(u"  [x] Mix: bieżąca \"00:03.000\", DAT \"00:02.000\"\n"_qs)) << Output();
    EXPECT_TRUE(Out.contains(u"  [x] Rok wydania: bieżąca \"\", DAT \"1999\"\n"_qs)) << Output();

    // The same command without "--dry-run" still finds something to update, so the dry run before
    // it changed nothing. Afterwards the song is listed as having no differences, and a plain sync
    // confirms it.
    ASSERT_EQ(Run({u"sync"_qs, u"--songs"_qs, IdA, u"--to-library"_qs}), 0) << Output();
    EXPECT_TRUE(Out.contains(u"Zaktualizowano: #%1 Anna - Pierwszy\n  %2   (bez różnic)\n"_qs.arg(IdA, A))) << Output();
    ASSERT_EQ(Run({u"sync"_qs, u"--songs"_qs, IdA}), 0) << Output();
    EXPECT_TRUE(Out.contains(u"Nie znaleziono róznic dla wybranych wpisów\n"_qs)) << Output();
    EXPECT_FALSE(Out.contains(u"Pierwszy"_qs)) << Output();

    // Now the file says 00:04.000 while the library holds 00:02.000. Writing towards the file must
    // bring back 00:02.000 and leave the other lines, their order and the lower-case keys as they
    // are.
    Dat(u"in/a.dat"_qs,
        u"tyt=Pierwszy\r\nwyk=Anna\r\nTmc=Nowe tempo\r\nTot=03:00.000\r\nMix=00:04.000\r\nRok=1999\r\n"_qs);
    ASSERT_EQ(Run({u"sync"_qs, u"--songs"_qs, IdA, u"--to-dat"_qs}), 0) << Output();
    EXPECT_EQ(ReadFileBytes(A),
              QByteArray("tyt=Pierwszy\r\nwyk=Anna\r\nTmc=Nowe tempo\r\nTot=03:00.000\r\n"
                         "Mix=00:02.000\r\nRok=1999\r\n"));
}

// The artist is one character over the limit of 200. With "--cut auto" it keeps 197 characters and
// gains "...", which makes 200 again.
TEST_F(CliImportTest, OverLongTextsAreSkippedUnlessCut)
{
    const QString Artist = QString(201, u'W');
    const QString File = Dat(u"dlugi.dat"_qs, u"Tyt=T\r\nWyk=%1\r\n"_qs.arg(Artist));

    ASSERT_EQ(Run({u"import"_qs, File}), 0) << Output();
    EXPECT_TRUE(Out.contains(u"Pominięto: %1 (Tekst w polu 'Wykonawca' jest zbyt długi."_qs.arg(File))) << Output();
    EXPECT_TRUE(Out.contains(u"Dodano: 0, pominięto: 1."_qs)) << Output();

    // The same file can be given again because the first run added nothing, so no duplicate is in
    // the way.
    ASSERT_EQ(Run({u"import"_qs, File, u"--cut"_qs, u"auto"_qs}), 0) << Output();
    EXPECT_FALSE(AddedId(Artist.left(197) + u"... - T"_qs).isEmpty()) << Output();
}

TEST_F(CliImportTest, BadArgumentsFailBeforeStartingAnything)
{
    struct TCase
    {
        QStringList Args;
        int Exit;
    };
    // Wrong or missing options give 2, also when two options exclude each other. A well-formed
    // command that names a file which does not exist gives 1.
    const TCase Cases[] = {
        {{u"import"_qs}, 2},
        {{u"import"_qs, u"x.dat"_qs, u"--unknown"_qs, u"maybe"_qs}, 2},
        {{u"import"_qs, u"x.dat"_qs, u"--cut"_qs, u"never"_qs}, 2},
        {{u"import"_qs, u"nie-ma.dat"_qs}, 1},
        {{u"sync"_qs}, 2},
        {{u"sync"_qs, u"--all"_qs, u"--songs"_qs, u"1"_qs}, 2},
        {{u"sync"_qs, u"--songs"_qs, u"1,x"_qs}, 2},
        {{u"sync"_qs, u"--all"_qs, u"--to-dat"_qs, u"--to-library"_qs}, 2},
        {{u"sync"_qs, u"--all"_qs, u"--everything"_qs}, 2},
    };
    for (const TCase &C : Cases) {
        EXPECT_EQ(Run(C.Args), C.Exit) << C.Args.join(u' ').toStdString() << "\n" << Output();
        // The absent "DB" folder shows that no database was set up. All cases share one home, so a
        // folder left by one case would fail the later ones as well.
        EXPECT_FALSE(QFileInfo::exists(HomeFile(u"DB"_qs))) << C.Args.join(u' ').toStdString();
    }
}

} // namespace
