// The report dialog against the real database server, compared with the command line's report.
#include "RuleWindowTestEnv.h"
#include "tests/cli/DemoCliFixture.h"

#include "RealSongsModule.h"

#include "core/uAppConfig.h"
#include "ui/exports/uReportToZAIKSDlg.h"

#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::Literals::StringLiterals;

namespace {

// The station of the command line's export tests: three songs (ids 1 to 3) and the pending
// playlists of 4 and 5 March 2024.
class ZaiksDialog : public TDemoCliFixture
{
protected:
    // Starts a real server on the fixture's port and fills it. The settings are read before the
    // songs module starts, and the songs are saved in a fixed order because the playlists refer to
    // them by ids 1 to 3.
    void SetUp() override
    {
        TDemoCliFixture::SetUp();
        // The skip leaves SetUp at once and the test body does not run, but TearDown still does,
        // so it has to cope with a songs module that was not started here.
        if (RealServerExecutable().isEmpty())
            GTEST_SKIP() << "RotaplannerDB is not built";
        Messages = std::make_shared<TRecordingMessages>();
        SetRuleMessages(Messages);
        // Each pair maps a test data file under cli/ to its place in the program folder; the two
        // playlists go to Plan/Biezacy under their day's name.
        for (const auto &[Fixture, Target] :
             {std::pair{u"Export_konfig.dat"_s, u"konfig.dat"_s}, std::pair{u"Export_dnkat.xml"_s, u"dnkat.xml"_s},
              std::pair{u"Export_20240304.plp"_s, u"Plan/Biezacy/20240304.plp"_s},
              std::pair{u"Export_20240305.plp"_s, u"Plan/Biezacy/20240305.plp"_s}})
            WriteFileBytes(HomeFile(Target), ReadFileBytes(TestDataPath(u"cli/"_s + Fixture)));
        ResetSettings();
        ReadSettingsFile(HomeFile(u"konfig.dat"_s));
        SongsModule = StartLoadedSongsModule(Port);
        ASSERT_TRUE(SongsModule->IsLoaded());
        // Song times are in milliseconds: 205120 is 3 minutes 25.12 seconds.
        AddSong(u"Łzy"_s, u"Agnieszka"_s, u"1"_s, 205120, {u"Adam Konkol"_s, u"Adam Konkol"_s, {}, u"Pomaton"_s, 2000});
        AddSong(u"Perfect"_s, u"Autobiografia"_s, u"1"_s, 272000,
                {u"Z. Hołdys"_s, u"B. Olewicz"_s, u"Perfect"_s, u"Polskie Nagrania"_s, 1981});
        // The jingle has no rights data at all.
        AddSong(u"Radio Test"_s, u"Dżingiel"_s, u"5"_s, 8000, {});
        SongsModule->WaitForQueue();
    }
    void TearDown() override
    {
        // The module goes before the base fixture is torn down, and the recorder is unhooked so
        // that later tests do not report into it.
        SongsModule.reset();
        SetRuleMessages({});
        ResetSettings();
        TDemoCliFixture::TearDown();
    }
    static void AddSong(const QString &Artist, const QString &Title, const QString &Category, int Time,
                        const TDBZAIKSData &Rights)
    {
        auto Song = std::make_unique<TDBSong>();
        Song->Title = Title;
        Song->Art_Id = SongsModule->FindArtistId(Artist, true);
        Song->Category = Category;
        Song->Song_Time = Time;
        Song->ZAIKS = Rights;
        EXPECT_TRUE(SongsModule->SaveSong(Song));
    }
    std::shared_ptr<TRecordingMessages> Messages;
};

TEST_F(ZaiksDialog, WritesTheSameReportAsTheCommandLine)
{
    const QString DialogFile = HomeFile(u"okno/zaiks.txt"_s);
    {
        // The dialog lives in its own block so that it is destroyed before the songs module is
        // reset below.
        TReportToZAIKSDlg Dialog(EncodeDate(QDate(2024, 3, 5)));
        Dialog.show();
        EXPECT_EQ(Dialog.dtpFrom->date(), QDate(2024, 3, 5));
        EXPECT_TRUE(Dialog.edtFileName->text().endsWith(u"05.03.2024.txt"_s));
        // Backwards: the proposal still names the earlier day first.
        Dialog.dtpFrom->setDate(QDate(2024, 3, 5));
        Dialog.dtpTo->setDate(QDate(2024, 3, 4));
        EXPECT_TRUE(Dialog.edtFileName->text().endsWith(u"04.03.2024 - 05.03.2024.txt"_s));
        // Selecting everything first makes the typed path replace the proposal. Key clicks are
        // used because they edit the field as a user would.
        Dialog.edtFileName->selectAll();
        QTest::keyClicks(Dialog.edtFileName, DialogFile);
        // Moving the end date away and back gives the dialog two chances to overwrite the typed
        // name, and leaves the range at 4 to 5 March for the report.
        Dialog.dtpTo->setDate(QDate(2024, 3, 3));
        Dialog.dtpTo->setDate(QDate(2024, 3, 4));
        EXPECT_EQ(Dialog.edtFileName->text(), DialogFile) << "a typed name is kept";
        // The range is still entered backwards here, so the later match with the command line's
        // ordered range also covers the swapping of the dates.
        QTest::mouseClick(Dialog.btnGenerate, Qt::LeftButton);
        EXPECT_EQ(Messages->Infos, QStringList{u"Raport zapisany do pliku."_s});
        EXPECT_TRUE(Dialog.isVisible()) << "the dialog stays open for another range";
        EXPECT_EQ(ZaiksReportsFolder, HomeFile(u"okno"_s));

        Dialog.edtFileName->clear();
        EXPECT_FALSE(Dialog.btnGenerate->isEnabled());
    }
    SongsModule.reset(); // the command line starts its own server on the port

    const QString CliFile = HomeFile(u"cli/zaiks.txt"_s);
    ASSERT_EQ(RunCli({u"zaiks"_s, u"--from"_s, u"2024-03-04"_s, u"--to"_s, u"2024-03-05"_s, u"--out"_s, CliFile}), 0)
        << Err.toStdString();
    const QByteArray Written = ReadFileBytes(DialogFile);
    // Without this check two empty results would count as equal.
    EXPECT_FALSE(Written.isEmpty());
    EXPECT_EQ(Written, ReadFileBytes(CliFile));
    // The stored report pins both outputs; comparing them only with each other would miss an error
    // they share.
    EXPECT_EQ(Written, ReadFileBytes(TestDataPath(u"cli/Export_zaiks.txt"_s)));
}

TEST_F(ZaiksDialog, ARangeWithoutMusicWritesNothing)
{
    // The fixture installs playlists for 4 and 5 March only, so 10 March has nothing to report.
    TReportToZAIKSDlg Dialog(EncodeDate(QDate(2024, 3, 10)));
    Dialog.edtFileName->setText(HomeFile(u"pusty.txt"_s));
    Dialog.Generate();
    EXPECT_EQ(Messages->Infos, QStringList{u"Brak danych w wybranym zakresie czasowym."_s});
    EXPECT_FALSE(QFileInfo::exists(HomeFile(u"pusty.txt"_s)));
}

} // namespace
