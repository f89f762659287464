/*
 * Checks the report that counts how often each music song was played over a range of days. Each
 * test writes days as current playlists or as history files, sets the dates and calls Generate,
 * which returns a result and tells the user through the message interface. The fake collects those
 * messages. Song data for the lines comes from the fixture's library, so changing the library
 * between two runs changes the report.
 */
#include "ExportsTestEnv.h"

#include "exports/uZaiksReport.h"
#include "playlists/uDayPlaylistFiles.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

namespace {

class TFakeReportMessages : public IZaiksReportMessages
{
public:
    void ShowError(const QString &Text) override { Errors.append(Text); }
    void ShowInformation(const QString &Text) override { Infos.append(Text); }
    QStringList Errors;
    QStringList Infos;
};

// Songs 3 and 10 are music with their rights holders; song 7 is a jingle.
class ZaiksReportTest : public TExportsTestEnv
{
protected:
    void SetUp() override
    {
        TExportsTestEnv::SetUp();
        TDBSong &Lzy = Library->AddSong(10, u"Łzy"_s, u"Agnieszka"_s, 205120);
        // The third value is empty on purpose: its field must stay in the line, seen as two
        // separators in a row. The year does not appear in the report lines.
        Lzy.ZAIKS = {u"Adam Konkol"_s, u"Adam Konkol"_s, QString(), u"Pomaton"_s, 1999};
        TDBSong &Perfect = Library->AddSong(3, u"Perfect"_s, u"Autobiografia"_s, 272000);
        Perfect.ZAIKS = {u"Z. Hołdys"_s, u"B. Olewicz"_s, u"Perfect"_s, u"Polskie Nagrania"_s, 1981};
        Library->AddSong(7, u"Stacja"_s, u"Dżingiel"_s, 5000, u"2"_s);
        // Only the name is set here. Generate makes a missing folder, as
        // NewFolderIsStoredEvenWhenTheNameIsMissing shows.
        ZaiksReportsFolder = HomeFile(u"raporty"_s);
        ReportPtr = std::make_unique<TZaiksReport>(Library.get());
    }

    static TDateTime Day(int D) { return EncodeDate(QDate(2024, 1, D)); }

    // A current playlist: song ids in play order, -1 for a blank.
    void WriteDay(int D, const QList<int> &Songs)
    {
        QString Text = u"<CurrentRoot>\r\n"_s;
        int Hour = 0;
        for (const int Id : Songs) {
            // Song 7 is written with sCat 1 just like the music, so leaving it out of the report
            // depends on its category 2 in the library.
            Text +=
                uR"(  <Item songId="%1" ownHour="0" hour="%2" time="180000" dbtime="-1" categoryName="X" blank="%3" artist="a" title="t" sCat="%4" mixed="0" empty="0" catId="1"/>)"_s
                    .arg(Id)
                    .arg(Hour)
                    .arg(Id == -1 ? 1 : 0)
                    .arg(Id == -1 ? 3 : 1) +
                u"\r\n"_s;
            Hour += 180000;
        }
        Text += u"</CurrentRoot>\r\n"_s;
        WriteFileBytes(DayFileName(TDayFileKind::Current, Day(D)), ToCp1250(Text));
    }

    // An accepted day as acceptance leaves it: only the history file, which names the songs by
    // artist and title.
    void WriteAcceptedDay(int D, const QList<int> &Songs)
    {
        // Rows holds plain pointers, so Owned has to keep the row objects alive until the history
        // file is saved.
        std::vector<std::unique_ptr<TResultSongData>> Owned;
        QList<const TResultSongData *> Rows;
        int Hour = 0;
        for (const int Id : Songs) {
            auto Row = std::make_unique<TResultSongData>();
            if (Id == -1) {
                Row->Blank = true;
                Row->CategoryName = u"Reklama"_s;
            } else {
                // A failed assertion leaves only this helper and the calling test goes on, but it
                // is still marked as failed.
                ASSERT_TRUE(Library->LoadSongData(*Row, Id));
            }
            Row->Hour = Hour;
            Hour += 180000;
            Rows.append(Row.get());
            Owned.push_back(std::move(Row));
        }
        ASSERT_TRUE(SaveHistoryFile(Rows, true, Day(D)));
    }

    QString Target() const { return HomeFile(u"raporty/raport.txt"_s); }

    // Made in SetUp, once the library exists.
    std::unique_ptr<TZaiksReport> ReportPtr;
    TZaiksReport &Report() { return *ReportPtr; }
    TFakeReportMessages Messages;
};

TEST_F(ZaiksReportTest, CountsOverTheRangeAndWritesLinesBySongId)
{
    // Song 10 is played three times here and twice on the next day, 5 in all, and song 3 once. The
    // blank and the jingle add nothing.
    WriteDay(8, {10, 10, -1, 7, 10, 3});
    WriteDay(9, {10, 10});
    Report().SetDates(Day(8), Day(9));
    ASSERT_EQ(Report().Generate(Target(), Messages), TZaiksReport::TResult::Written);
    EXPECT_EQ(ReadFileBytes(Target()), ReadFileBytes(TestDataPath(u"exports/zaiks.txt"_s)));
    EXPECT_EQ(Messages.Infos, QStringList{u"Raport zapisany do pliku."_s});
}

TEST_F(ZaiksReportTest, BackwardsRangeAndSecondRunCountOnTheirOwn)
{
    WriteDay(8, {10, 10, 10});
    WriteDay(9, {10, 10});
    Report().SetDates(Day(9), Day(8));
    ASSERT_EQ(Report().Generate(Target(), Messages), TZaiksReport::TResult::Written);
    // 3 + 2 = 5 plays although the later date was given first.
    EXPECT_TRUE(Report().ReportLines().at(0).endsWith(u";5"_s));

    Report().SetDates(Day(9), Day(9));
    ASSERT_EQ(Report().Generate(Target(), Messages), TZaiksReport::TResult::Written);
    // The count is 2 and not 7, so a run starts from zero even on the same object. 205120 ms is
    // written as 00:03:25.120.
    EXPECT_EQ(Report().ReportLines(), QStringList{u"Łzy;Agnieszka;Adam Konkol;Adam Konkol;;Pomaton;00:03:25.120;2"_s});
}

// What was aired counts, also after acceptance took the current playlist away.
TEST_F(ZaiksReportTest, AcceptedDaysCountFromTheirHistory)
{
    WriteAcceptedDay(8, {10, 10, -1, 7, 10, 3});
    WriteDay(9, {10, 10});
    Report().SetDates(Day(8), Day(9));
    ASSERT_EQ(Report().Generate(Target(), Messages), TZaiksReport::TResult::Written);
    EXPECT_EQ(ReadFileBytes(Target()), ReadFileBytes(TestDataPath(u"exports/zaiks.txt"_s)));

    // A song deleted from the library since is left out, as on a current playlist.
    Library->Songs.erase(3);
    // The same object runs again over the same days. A total of 5 and not 10 shows that the first
    // run's counts are gone.
    ASSERT_EQ(Report().Generate(Target(), Messages), TZaiksReport::TResult::Written);
    EXPECT_EQ(Report().ReportLines(), QStringList{u"Łzy;Agnieszka;Adam Konkol;Adam Konkol;;Pomaton;00:03:25.120;5"_s});
}

TEST_F(ZaiksReportTest, SeparatorInsideAValueKeepsTheFieldCount)
{
    TDBSong &Song = Library->AddSong(12, u"AC;DC"_s, u"T.N.T;live"_s, 214000);
    Song.ZAIKS = {u"A. Young;M. Young"_s, u"B. Scott"_s, u"H;V"_s, u"Albert;"_s, 1975};
    WriteDay(8, {12});
    // The history names the song by artist and title, so the match must work with the separators
    // still in them. The final count of 2 proves that both days found the same song.
    WriteAcceptedDay(9, {12});
    Report().SetDates(Day(8), Day(9));
    ASSERT_EQ(Report().Generate(Target(), Messages), TZaiksReport::TResult::Written);
    const QStringList Lines = Report().ReportLines();
    ASSERT_EQ(Lines.size(), 1);
    EXPECT_EQ(Lines[0], u"AC,DC;T.N.T,live;A. Young,M. Young;B. Scott;H,V;Albert,;00:03:34.000;2"_s);
    // Separators inside values become commas; otherwise the split would give more than eight
    // fields.
    EXPECT_EQ(Lines[0].split(u';').size(), 8);
}

TEST_F(ZaiksReportTest, OnlyJinglesAndBlanksGiveNoDataAndNoFile)
{
    WriteDay(8, {7, -1, 7});
    Report().SetDates(Day(8), Day(10)); // days without playlists add nothing
    EXPECT_EQ(Report().Generate(Target(), Messages), TZaiksReport::TResult::NoData);
    EXPECT_EQ(Messages.Infos, QStringList{u"Brak danych w wybranym zakresie czasowym."_s});
    EXPECT_FALSE(QFileInfo::exists(Target()));
}

TEST_F(ZaiksReportTest, ProposedNameShowsTheEarlierDateFirst)
{
    Report().SetDates(Day(9), Day(5));
    EXPECT_EQ(Report().ProposedFileName(), ZaiksReportsFolder + u"/05.01.2024 - 09.01.2024.txt"_s);
    Report().SetDates(Day(5), Day(5));
    EXPECT_EQ(Report().ProposedFileName(), ZaiksReportsFolder + u"/05.01.2024.txt"_s);
}

TEST_F(ZaiksReportTest, TypedNameStopsAutomaticNamingUntilTypedBack)
{
    Report().SetDates(Day(5), Day(5));
    EXPECT_TRUE(Report().AutoNaming());
    // Any name other than the proposed one switches automatic naming off, and entering exactly the
    // proposed one switches it on again.
    Report().FileNameEdited(u"/tmp/moj.txt"_s);
    EXPECT_FALSE(Report().AutoNaming());
    Report().FileNameEdited(Report().ProposedFileName());
    EXPECT_TRUE(Report().AutoNaming());
    ZaiksReportsFolder.clear();
    Report().FileNameEdited(Report().ProposedFileName());
    // With no reports folder set, even the proposed name does not bring automatic naming back.
    EXPECT_FALSE(Report().AutoNaming());
}

TEST_F(ZaiksReportTest, NewFolderIsStoredEvenWhenTheNameIsMissing)
{
    const QString Folder = HomeFile(u"inny/katalog"_s);
    // The quotes around the path are removed. The slash at the end leaves a folder without a file
    // name, so the call fails, but only after the folder has been made and stored.
    EXPECT_EQ(Report().Generate(u"\""_s + Folder + u"/\""_s, Messages), TZaiksReport::TResult::Failed);
    EXPECT_EQ(Messages.Errors, QStringList{u"Proszę podać nazwę pliku."_s});
    EXPECT_TRUE(QFileInfo(Folder).isDir());
    // Stored without the slash at the end, and also written to the settings file and not just kept
    // in memory.
    EXPECT_EQ(ZaiksReportsFolder, Folder);
    EXPECT_TRUE(FromCp1250(ReadFileBytes(SettingsFileName())).contains(Folder));
}

TEST_F(ZaiksReportTest, FolderThatCannotBeMadeIsReported)
{
    // A plain file stands where a parent folder is needed, so creating the folder below it must
    // fail.
    WriteFileBytes(HomeFile(u"plik"_s), "x");
    const QString Folder = HomeFile(u"plik/pod"_s);
    EXPECT_EQ(Report().Generate(Folder + u"/r.txt"_s, Messages), TZaiksReport::TResult::Failed);
    EXPECT_EQ(Messages.Errors, QStringList{u"Nie można utworzyć katalogu: "_s + Folder});
}

TEST_F(ZaiksReportTest, WriteErrorIsReportedAndNotSuccess)
{
    WriteDay(8, {10});
    QDir().mkpath(Target()); // a folder where the report should go
    Report().SetDates(Day(8), Day(8));
    EXPECT_EQ(Report().Generate(Target(), Messages), TZaiksReport::TResult::Failed);
    ASSERT_EQ(Messages.Errors.size(), 1);
    // The text is compared only up to the opening bracket, so the detail that follows may vary.
    EXPECT_TRUE(Messages.Errors[0].startsWith(u"Błąd podczas zapisywania pliku \""_s + Target() + u"\". ("_s));
    EXPECT_TRUE(Messages.Infos.isEmpty());
}

} // namespace
