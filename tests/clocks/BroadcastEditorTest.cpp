/*
 * Checks the clock model while it edits a broadcast, and the text form in which the lines of a
 * blank position are stored. The editor tests drop items from the loaded fixture lists, set begin,
 * end, start or play time, and read the resulting positions back in seconds. Setters that can
 * refuse return a message, and an empty string means the change was accepted. A broadcast built
 * from one model is loaded into a second one to show what survives the trip. The text tests need
 * no lists and call the encoder and decoder directly.
 */
#include "ClocksTestEnv.h"

#include "clocks/uBlankInfoText.h"
#include "clocks/uClockModel.h"

using namespace Qt::StringLiterals;

namespace {

// The clock model in broadcast mode, as the broadcast editor drives it.
class TBroadcastEditorTest : public TClocksTest
{
protected:
    // Pop can be looked up only once the lists are loaded. Editor is a member, so it is
    // constructed before this runs and before the lists are filled.
    void SetUp() override
    {
        TClocksTest::SetUp();
        LoadFixtureLists();
        Pop = ClockObjList->FindById(4);
    }

    TBaseClockObject *Pop = nullptr;
    TClockModel Editor{TClockModel::TMode::Broadcast};
};

} // namespace

TEST_F(TBroadcastEditorTest, BeginPickerFixesTheFirstPositionAndTheEndFollows)
{
    Editor.DropItem(*Pop, 0);
    Editor.DropItem(*Pop, 1);
    EXPECT_FALSE(Editor.EndEnabled());
    ASSERT_EQ(Editor.SetBroadcastBegin(7 * 3600), QString());
    EXPECT_TRUE(Editor.Position(0)->OwnStart);
    EXPECT_EQ(Editor.Position(1)->Start, 7 * 3600 + 200);
    EXPECT_TRUE(Editor.EndEnabled());
    // Two drops of 200 seconds each give 25200 + 400 = 25600. Until the user sets an end it is
    // derived from the positions, so EndExact is still false.
    EXPECT_EQ(Editor.EndShown(), 7 * 3600 + 400);
    EXPECT_FALSE(Editor.EndExact());
    // An end set by the user holds until the begin passes it.
    Editor.SetBroadcastEnd(8 * 3600);
    EXPECT_TRUE(Editor.EndExact());
    EXPECT_EQ(Editor.EndShown(), 8 * 3600);
    // An end before the begin is shown as the begin: 21600 becomes 25200.
    Editor.SetBroadcastEnd(6 * 3600);
    EXPECT_EQ(Editor.EndShown(), 7 * 3600);
    // A later fixed start bounds the begin.
    Editor.SetBroadcastEnd(9 * 3600);
    ASSERT_EQ(Editor.SetStart(1, 8 * 3600, true), QString());
    // A begin equal to the next fixed start is already too late, so 28800 is refused and position
    // 0 stays at 25200.
    EXPECT_EQ(Editor.SetBroadcastBegin(8 * 3600),
              u"Niewłaściwa godzina początkowa 08:00:00. \r\nGodzina nie może być późniejsza niż 08:00:00."_s);
    EXPECT_EQ(Editor.Position(0)->Start, 7 * 3600);
    EXPECT_EQ(Editor.BeginShown(), 7 * 3600);
}

TEST_F(TBroadcastEditorTest, FirstRowLosingItsStartFreesTheBroadcast)
{
    Editor.DropItem(*Pop, 0);
    Editor.DropItem(*Pop, 1);
    ASSERT_EQ(Editor.SetStart(0, 3600, true), QString());
    EXPECT_EQ(Editor.UserBegin(), std::optional<int>(3600));
    ASSERT_EQ(Editor.SetStart(1, 5000, true), QString());
    // Releasing row 0 also releases the fixed 5000 of row 1. Starts count from 0 again, which puts
    // row 1 at 0 + 200.
    ASSERT_EQ(Editor.SetStart(0, 0, false), QString());
    EXPECT_FALSE(Editor.UserBegin());
    EXPECT_FALSE(Editor.Position(1)->OwnStart);
    EXPECT_EQ(Editor.Position(0)->Start, 0);
    EXPECT_EQ(Editor.Position(1)->Start, 200);
}

TEST_F(TBroadcastEditorTest, DropAfterTheUserSetTheBeginStartsThere)
{
    // The model has no rows yet, so the begin has to be remembered until the first drop takes it
    // as its fixed start.
    ASSERT_EQ(Editor.SetBroadcastBegin(5 * 3600), QString());
    TClockObjData *P = Editor.DropItem(*Pop, 0);
    EXPECT_EQ(P->Start, 5 * 3600);
    EXPECT_TRUE(P->OwnStart);
}

TEST_F(TBroadcastEditorTest, BuildAndLoadKeepTimesOverridesAndEnd)
{
    Editor.SetName(u"Blok"_s);
    Editor.DropItem(*Pop, 0);
    Editor.DropItem(*ClockObjList->FindById(12), 1);
    ASSERT_EQ(Editor.SetBroadcastBegin(6 * 3600), QString());
    Editor.SetPlayTime(1, 90, true);
    Editor.SetCondition(0, TClockColumn::Tempo, u"Wolne"_s);
    Editor.SetBroadcastEnd(7 * 3600);
    TBroadcast Built;
    Editor.BuildBroadcast(Built);
    EXPECT_EQ(Built.Name(), u"Blok"_s);
    ASSERT_EQ(Built.ItemCount(), 2);
    EXPECT_EQ(Built.BeginSeconds(), 6 * 3600);
    EXPECT_EQ(Built.EndSeconds(), 7 * 3600);
    EXPECT_TRUE(Built.ExactEnd());
    auto *Second = dynamic_cast<TBroadcastItem *>(Built.ItemAt(1));
    ASSERT_TRUE(Second);
    // The start is 21600 plus the 200 seconds of the item before it; the 90 seconds set on this
    // row change its length, not its start.
    EXPECT_EQ(Second->Hour(), 6 * 3600 + 200);
    EXPECT_EQ(Second->GetPlayTime(), 90);
    EXPECT_TRUE(Second->OwnTime());

    TClockModel Loaded(TClockModel::TMode::Broadcast);
    Loaded.LoadBroadcast(Built);
    // Loading fills the model through the same data a user would edit, yet it must not count as a
    // change.
    EXPECT_FALSE(Loaded.Modified());
    EXPECT_EQ(Loaded.Name(), u"Blok"_s);
    ASSERT_EQ(Loaded.Count(), 2);
    EXPECT_EQ(Loaded.Position(0)->Start, 6 * 3600);
    EXPECT_TRUE(Loaded.Position(0)->OwnStart);
    EXPECT_EQ(Loaded.Position(0)->Conditions[TClockColumn::Tempo], u"Wolne"_s);
    EXPECT_TRUE(Loaded.Position(0)->Overridden[TClockColumn::Tempo]);
    // Columns the item does not override show the master's list.
    EXPECT_EQ(Loaded.Position(0)->Conditions[TClockColumn::Type], u"Rock"_s);
    EXPECT_FALSE(Loaded.Position(0)->Overridden[TClockColumn::Type]);
    EXPECT_EQ(Loaded.Position(1)->PlayTime, 90);
    EXPECT_TRUE(Loaded.Position(1)->OwnPlayTime);
    EXPECT_EQ(Loaded.BeginShown(), 6 * 3600);
    EXPECT_EQ(Loaded.EndShown(), 7 * 3600);
    EXPECT_TRUE(Loaded.EndExact());
}

TEST_F(TBroadcastEditorTest, LoadingKeepsAPositionWhoseDefinitionIsGone)
{
    TBroadcast Evening;
    Evening.Assign(*BroadcastList->FindById(10002));
    ClockObjList->RemoveById(4);
    // Both rows survive although definition 4 is gone. The second start is the stored 210, and
    // with no fixed begin the end stays disabled.
    Editor.LoadBroadcast(Evening);
    ASSERT_EQ(Editor.Count(), 2);
    EXPECT_EQ(Editor.Position(0)->ItemName(), u"Nieznana"_s);
    EXPECT_EQ(Editor.Position(1)->Start, 210);
    EXPECT_FALSE(Editor.EndEnabled());
}

TEST(TBlankInfoText, StoredFormReadsBackAsTheSameLines)
{
    struct TCase
    {
        QStringList Lines;
        bool Service;
        QString Stored;
    };
    // A lone line stays bare unless it contains quotes, which are doubled inside an outer pair.
    // With several lines, commas separate them, and a line holding a blank or a comma is quoted
    // while c and d are not.
    const std::vector<TCase> Cases = {
        {{u"Reklama o"_s}, false, u"Reklama o"_s},
        {{u"Powiedz \"tak\""_s}, false, u"\"Powiedz \"\"tak\"\"\""_s},
        {{u"Blok"_s, u"Dżingiel stacji"_s}, false, u"\"Blok\",\"Dżingiel stacji\""_s},
        {{u"a,b"_s, u"c"_s, u"d"_s}, false, u"\"a,b\",c,d"_s},
    };
    for (const TCase &C : Cases) {
        EXPECT_EQ(EncodeBlankInfo(C.Lines, C.Service), C.Stored) << C.Stored.toStdString();
        EXPECT_EQ(DecodeBlankInfo(C.Stored, C.Service), C.Lines) << C.Stored.toStdString();
    }
    // The decoder also accepts quotes that the encoder would not write for a lone line, so two
    // stored forms can read back alike.
    EXPECT_EQ(DecodeBlankInfo(u"\"Reklama o\""_s, false), QStringList{u"Reklama o"_s});
}

TEST(TBlankInfoText, ServiceCommandsBecomeOneLineEachFollowedByABlank)
{
    // Service text does not return to its original lines: the two commands come back as one
    // string, trailing blank included.
    const QString Stored = EncodeBlankInfo({u"#SERWIS 0 $H:$M"_s, u"#KONIEC"_s}, true);
    EXPECT_EQ(Stored, u"#SERWIS 0 $H:$M #KONIEC "_s);
    EXPECT_EQ(DecodeBlankInfo(Stored, true), QStringList{Stored});
}
