/*
 * Drives TClockModel through whole files on disk: a test puts a clock into the test home folder or
 * names a path there, lets the model load or save it, and checks the positions, the messages or
 * the bytes written. Positions refer to their items by id, so the fixture lists are loaded before
 * the model reads anything. What a position does not set itself comes from its list item. Later
 * tests cover the fallback name, reads and saves that fail, and a day's clock, which is read from
 * one file and saved to another.
 */
#include "ClocksTestEnv.h"

#include "clocks/uClockModel.h"
#include "rules/HTMLParser.h"

#include "core/uArUtils.h"

#include <QDir>
#include <QFile>

using namespace Qt::StringLiterals;

namespace {

class TClockFileTest : public TClocksTest
{
protected:
    // Puts the given clObj lines inside a clock element and returns the path of the new file. The
    // empty first string stands for the blank line that saved clocks begin with too, as the bytes
    // expected in SaveWritesOnlyWhenModifiedOrForced show.
    QString WriteClock(const QString &Name, const QStringList &Objs)
    {
        QStringList Lines{QString(), u"  <clock name=\"Test\">"_s};
        for (const QString &O : Objs)
            Lines << u"    "_s + O;
        Lines << u"  </clock>"_s;
        const QString Path = HomeFile(Name);
        WriteFileBytes(Path, XmlLinesToBytes(Lines));
        return Path;
    }
};

} // namespace

TEST_F(TClockFileTest, ClockReadsAndWritesBackByteForByte)
{
    LoadFixtureLists();
    const QString Path = CopyFixture(u"Poranek.ctm"_s);
    TClockModel Clock;
    ASSERT_TRUE(Clock.LoadClock(Path));
    EXPECT_EQ(Clock.Name(), u"Poranek & dzień"_s);
    EXPECT_FALSE(Clock.Modified());
    ASSERT_EQ(Clock.Count(), 4);

    const TClockObjData &First = *Clock.Position(0);
    EXPECT_EQ(First.Start, 21600);
    EXPECT_TRUE(First.OwnStart);
    // The position has no play time of its own, so the 200 s of list item 4 show here. The start
    // of 21600 is 06:00:00 in seconds.
    EXPECT_EQ(First.PlayTime, 200);
    EXPECT_FALSE(First.OwnPlayTime);
    EXPECT_EQ(First.Conditions[TClockColumn::Tempo], u"Wolne,Szybkie"_s);
    EXPECT_EQ(First.Conditions[TClockColumn::Type], u"Rock"_s);
    EXPECT_FALSE(First.Overridden[TClockColumn::Tempo]);

    const TClockObjData &Second = *Clock.Position(1);
    EXPECT_EQ(Second.PlayTime, 180);
    EXPECT_TRUE(Second.OwnPlayTime);
    EXPECT_FALSE(Second.Any);
    EXPECT_TRUE(Second.Overridden[TClockColumn::Link]);
    EXPECT_TRUE(Second.Overridden[TClockColumn::Tempo]);
    EXPECT_EQ(Second.Conditions[TClockColumn::Tempo], u"Wolne"_s);
    EXPECT_EQ(Second.ConditionIdList(TClockColumn::Tempo), QList<int>{2});
    EXPECT_TRUE(Second.Item->ExTime());
    EXPECT_TRUE(Second.Item->UExTime());
    EXPECT_EQ(Second.Item->UserInfo(), u"Blok"_s);

    // An id found in no list does not fail the load. The position stays, with a null Item and a
    // substitute name, so code that uses Item has to check it first.
    const TClockObjData &Unknown = *Clock.Position(2);
    EXPECT_FALSE(Unknown.Item);
    EXPECT_EQ(Unknown.ItemName(), u"Nieznana"_s);

    const TClockObjData &Show = *Clock.Position(3);
    ASSERT_TRUE(Show.IsBroadcast());
    ASSERT_EQ(Show.Children.size(), 2u);
    // 25410 s is 07:03:30. The 16 from Changes() is 1 << 4, a single bit, so this child overrides
    // just one column.
    EXPECT_EQ(Show.Children[1]->Start, 25410);
    EXPECT_EQ(Show.Children[1]->PlayTime, 180);
    EXPECT_EQ(Show.Children[1]->Changes(), 16);
    EXPECT_EQ(Show.Children[1]->Conditions[TClockColumn::Tempo], u"Szybkie"_s);
    // Not overridden: what the master asks for.
    EXPECT_EQ(Show.Children[1]->Conditions[TClockColumn::Type], u"Rock"_s);

    const QString Copy = HomeFile(u"Kopia.ctm"_s);
    // Loading left the clock unmodified, so without the forcing true this save would succeed and
    // write nothing.
    ASSERT_TRUE(Clock.SaveClock(Copy, true));
    EXPECT_EQ(ReadFileBytes(Copy), Fixture(u"Poranek.ctm"_s));
    EXPECT_EQ(Clock.FileName(), Copy);
}

TEST_F(TClockFileTest, Id10001DependsOnChildNodes)
{
    LoadFixtureLists();
    auto Blank = std::make_unique<TBlankCategory>();
    Blank->SetName(u"Dziesięć tysięcy jeden"_s);
    // From here on 10001 is a blank category as well as a broadcast of the fixture lists, so the
    // id alone cannot tell which one a position means.
    ASSERT_TRUE(ClockObjList->Add(std::move(Blank), 10001));
    const QString Path = WriteClock(
        u"Ids.ctm"_s,
        {u"<clObj clHour=\"0\" ownHour=\"1\" id=\"10001\" exTime=\"1\" uexTime=\"0\"/>"_s,
         u"<clObj clHour=\"60\" ownHour=\"1\" id=\"10001\" exTime=\"1\" uexTime=\"0\"><brObj objType=\"5\" masterId=\"4\" playTime=\"30\" clHour=\"60\" clPlayTime=\"45\"/></clObj>"_s,
         u"<clObj clHour=\"120\" ownHour=\"0\" id=\"10002\"/>"_s, u"<clObj clHour=\"140\" ownHour=\"0\" id=\"-1\"/>"_s,
         u"<clObj clHour=\"160\" ownHour=\"0\" id=\"5\"/>"_s});
    TClockModel Clock;
    ASSERT_TRUE(Clock.LoadClock(Path));
    ASSERT_EQ(Clock.Count(), 5);
    EXPECT_EQ(Clock.Position(0)->Item->ObjType(), TClockObjType::Blank);
    // The brObj child makes the same id mean the broadcast. Of the child's two lengths,
    // clPlayTime="45" wins over playTime="30".
    EXPECT_EQ(Clock.Position(1)->Item->ObjType(), TClockObjType::Broadcast);
    EXPECT_EQ(Clock.Position(1)->Children.at(0)->PlayTime, 45);
    EXPECT_EQ(Clock.Position(2)->Item->Id(), 10002);
    EXPECT_FALSE(Clock.Position(3)->Item);
    EXPECT_EQ(Clock.Position(4)->Item->ObjType(), TClockObjType::DetailPlayList);
    EXPECT_EQ(Clock.Position(4)->Kind, TClockObjType::DetailPlayList);
}

TEST_F(TClockFileTest, PositionsKeepTheirOwnCopies)
{
    LoadFixtureLists();
    TClockModel Clock;
    ASSERT_TRUE(Clock.LoadClock(CopyFixture(u"Poranek.ctm"_s)));
    TBaseClockObject *Pop = ClockObjList->FindById(4);
    Pop->SetPlayTime(240);
    Pop->SetName(u"Pop nowy"_s);
    // The model has to refresh its copies and then the starts behind them: the second position
    // moves to 21600 + 240 = 21840 although its own length stays 180.
    Clock.ObjectChanged(TObjectChange::Changed, Pop);
    EXPECT_EQ(Clock.Position(0)->PlayTime, 240);
    EXPECT_EQ(Clock.Position(1)->PlayTime, 180); // its own clPlayTime
    EXPECT_EQ(Clock.Position(1)->Start, 21600 + 240);
    EXPECT_EQ(Clock.Position(1)->Item->Name(), u"Pop nowy"_s);
    Clock.ObjectChanged(TObjectChange::Removed, Pop);
    EXPECT_EQ(Clock.Position(0)->ItemName(), u"Nieznana"_s);
    // A position pointing at the list's own object would be left dangling once the list frees it.
    EXPECT_NE(Clock.Position(0)->Item.get(), Pop);
}

TEST_F(TClockFileTest, NameFallsBackToTheFileName)
{
    LoadFixtureLists();
    // The clock element has no name, and the file name has two dots: the fallback stops at the
    // first one, giving "Poranek" and not "Poranek.wersja".
    WriteFileBytes(HomeFile(u"Poranek.wersja.ctm"_s), "\r\n  <clock>\r\n  </clock>\r\n");
    TClockModel Clock;
    ASSERT_TRUE(Clock.LoadClock(HomeFile(u"Poranek.wersja.ctm"_s)));
    EXPECT_EQ(Clock.Name(), u"Poranek"_s);
}

TEST_F(TClockFileTest, MissingAndUnreadableFiles)
{
    LoadFixtureLists();
    TClockModel Clock;
    QString Error;
    // A file that does not exist counts as an empty clock, not as a failure.
    EXPECT_TRUE(Clock.LoadClock(HomeFile(u"Brak.ctm"_s), &Error));
    EXPECT_EQ(Clock.Count(), 0);
    EXPECT_TRUE(Error.isEmpty());

    const QString Folder = HomeFile(u"Folder.ctm"_s);
    // A folder under the clock's name makes both opening and writing fail.
    QDir().mkpath(Folder);
    EXPECT_FALSE(Clock.LoadClock(Folder, &Error));
    EXPECT_TRUE(Error.startsWith(u"Błąd podczas otwieania zegara: "_s)) << Error.toStdString();

    // An unmodified clock would skip the write and report success, so the flag is set to reach the
    // failing path. It must still be set afterwards, or the edits would be lost on the next save.
    Clock.SetModified(true);
    const TSaveResult Saved = Clock.SaveClock(Folder, false);
    EXPECT_FALSE(Saved);
    EXPECT_TRUE(Saved.Error().startsWith(u"Błąd podczas zapisywania zegara: "_s));
    EXPECT_TRUE(Saved.Error().endsWith(u". Zegar nie został zapisany."_s));
    EXPECT_TRUE(Clock.Modified());
}

TEST_F(TClockFileTest, SaveWritesOnlyWhenModifiedOrForced)
{
    LoadFixtureLists();
    TClockModel Clock;
    const QString Path = HomeFile(u"Nowy.ctm"_s);
    EXPECT_TRUE(Clock.SaveClock(Path));
    EXPECT_FALSE(QFile::exists(Path));
    // Setting the name marks the clock modified, which is enough for the second save to write.
    // Without positions the element closes itself.
    Clock.SetName(u"Nowy"_s);
    EXPECT_TRUE(Clock.SaveClock(Path));
    EXPECT_EQ(ReadFileBytes(Path), QByteArray("\r\n  <clock name=\"Nowy\"/>\r\n"));
}

TEST_F(TClockFileTest, DayClockGoesToThePlanFile)
{
    LoadFixtureLists();
    const TDateTime Day = EncodeDate(QDate(2024, 3, 1));
    TClockModel Clock;
    // The model takes over the contents of the chosen file but the name of the day's plan file. It
    // is modified from the start, so a save without force creates the plan.
    ASSERT_TRUE(Clock.SetDayClock(Day, CopyFixture(u"Poranek.ctm"_s)));
    EXPECT_TRUE(Clock.Modified());
    EXPECT_EQ(Clock.FileName(), DayFileName(TDayFileKind::Plan, Day));
    ASSERT_TRUE(Clock.SaveClock(Clock.FileName()));
    EXPECT_EQ(ReadFileBytes(DayFileName(TDayFileKind::Plan, Day)), Fixture(u"Poranek.ctm"_s));

    Clock.SetEmptyDayClock(Day);
    EXPECT_EQ(Clock.Name(), u"Brak"_s);
    EXPECT_EQ(Clock.Count(), 0);
}
