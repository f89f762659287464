/*
 * Checks what passes between the generated days and out of the driver: the saved place in fixed
 * song lists, the rows given to the playlist, and the rule that the day before must be planned
 * first. List places travel through one file per day. SetDay reads the file of the day before and
 * deletes the day's own, and Generate then writes the day's file anew, so SetDay has to come
 * before Generate.
 */
#include "DriverFixture.h"

#include "core/uArUtils.h"
#include "core/uFileUtils.h"
#include "playlists/uResultModel.h"

#include <QFileInfo>

namespace {

// Each call builds its own playlist object, but all carry id 5, the key under which the place is
// saved. Start and PlayTime are in seconds here, so 180 matches the library's songs of 180000 ms.
// Only the position at 0 has a start of its own.
std::unique_ptr<TClockObjData> ListPosition(int Start, bool FullCycles)
{
    auto Item = std::make_unique<TDetailPlayList>();
    Item->SetId(5);
    Item->SetName(QStringLiteral("Lista"));
    Item->SetSongs({11, 12, 13});
    Item->SetRepList(FullCycles);
    auto P = std::make_unique<TClockObjData>();
    P->Kind = TClockObjType::DetailPlayList;
    P->Item = std::move(Item);
    P->Start = Start;
    P->PlayTime = 180;
    P->OwnStart = Start == 0;
    return P;
}

} // namespace

class DriverListPositionsTest : public TDriverTest
{
protected:
    void SetUp() override
    {
        TDriverTest::SetUp();
        for (int Id : {11, 12, 13})
            Library->Add(Id, 180000);
    }

    // Generates Day from a clock of Count positions of the fixed list; the song ids drawn.
    QList<int> GenerateListDay(TDateTime Date, int Count, bool FullCycles = true)
    {
        TClockPositions Clock;
        for (int I = 0; I < Count; ++I)
            Clock.push_back(ListPosition(I * 180, FullCycles));
        auto Timer = MakeTimer();
        // Loads the place saved for the day before, so it comes ahead of building and drawing. It
        // also replaces the day preset by MakeTimer.
        Timer->SetDay(Date);
        // An ASSERT can't be used here: it returns without a value, and this method returns a
        // list.
        EXPECT_TRUE(Timer->BuildSlots(Clock).Ok);
        Timer->Generate();
        QList<int> Ids;
        for (const TDrawnPosition &P : Timer->DrawnPositions())
            Ids.append(P.SongId);
        return Ids;
    }

    static QByteArray PositionFile(TDateTime Date) { return ReadFileBytes(TRandTimer::ListPositionFileName(Date)); }
};

TEST_F(DriverListPositionsTest, FileLivesInListFolderNamedByDate)
{
    // The fraction of a day is its time, 18:00 here, and does not reach the file name.
    EXPECT_EQ(TRandTimer::ListPositionFileName(Day + 0.75), AppFilePath(QStringLiteral("List/20240612.dat")));
}

TEST_F(DriverListPositionsTest, SetDayReadsTheDayBeforeAndDropsTheDaysOwnFile)
{
    // A line holds the list id, then the last song drawn and its index in the list from 0:
    // "5=12,1" means list 5 stopped at song 12, the second of 11, 12, 13.
    WriteFileBytes(TRandTimer::ListPositionFileName(Day - 1), "5=12,1\r\n7=3,0\r\n");
    WriteFileBytes(TRandTimer::ListPositionFileName(Day), "5=13,2\r\n");
    auto Timer = MakeTimer();
    Timer->SetDay(Day);
    EXPECT_EQ(Timer->SavedListPositions, (QStringList{QStringLiteral("5=12,1"), QStringLiteral("7=3,0")}));
    EXPECT_FALSE(QFileInfo::exists(TRandTimer::ListPositionFileName(Day)));

    auto Fresh = MakeTimer();
    Fresh->SetDay(Day + 5);
    EXPECT_TRUE(Fresh->SavedListPositions.isEmpty()) << "no file of the day before: lists start over";
}

TEST_F(DriverListPositionsTest, ListContinuesNextDayFromTheSavedPosition)
{
    EXPECT_EQ(GenerateListDay(Day, 2), (QList<int>{11, 12}));
    EXPECT_EQ(PositionFile(Day), QByteArray("5=12,1\r\n"));

    // Index 1 was saved, so the day goes on with 13 at index 2 and wraps round to 11, which is
    // saved as index 0.
    EXPECT_EQ(GenerateListDay(Day + 1, 2), (QList<int>{13, 11})) << "a full cycle starts over";
    EXPECT_EQ(PositionFile(Day + 1), QByteArray("5=11,0\r\n"));

    // Generating a day again starts from the day before, not from its own earlier run.
    EXPECT_EQ(GenerateListDay(Day + 1, 1), (QList<int>{13}));
    // The run before left "5=11,0" for this same day. Had it been read, the draw would have given
    // 12 instead of 13.
    EXPECT_EQ(PositionFile(Day + 1), QByteArray("5=13,2\r\n"));
}

// The same two days as above, but the second starts at 11 again instead of going on with 13.
TEST_F(DriverListPositionsTest, ListWithoutFullCyclesIsNotCarriedOver)
{
    EXPECT_EQ(GenerateListDay(Day, 2, false), (QList<int>{11, 12}));
    EXPECT_EQ(GenerateListDay(Day + 1, 2, false), (QList<int>{11, 12}));
}

TEST_F(DriverListPositionsTest, HandOverGivesThePlaylistOneRowPerPosition)
{
    auto Timer = MakeTimer();
    // The id can be set after adding, as the returned reference is to the slot the timer now
    // holds. It comes back as CatId in the row.
    AddBlank(*Timer, 6 * 3600, 60000, true).ItemId = 9901;
    AddBlank(*Timer, 6 * 3600 + 60, 90000).ItemId = 9902;
    TResultModel Model;
    Timer->ResultWindow = &Model;
    Timer->Generate();
    ASSERT_EQ(Model.LineCount(), 2);
    const TResultSongData &First = *Model.Line(0);
    const TResultSongData &Second = *Model.Line(1);
    EXPECT_TRUE(First.Blank);
    // Rows count their start in milliseconds from midnight, while slots are placed in seconds.
    EXPECT_EQ(First.Hour, 6 * 3600 * 1000);
    EXPECT_TRUE(First.OwnHour);
    EXPECT_EQ(First.CatId, 9901);
    EXPECT_EQ(Second.Hour, 6 * 3600 * 1000 + 60000);
    EXPECT_FALSE(Second.OwnHour);
    EXPECT_EQ(Second.Duration, 90000);
}

TEST_F(DriverListPositionsTest, PreviousDayMustHaveAPlaylistAfterTheStartDay)
{
    struct TCase
    {
        const char *Name;
        std::optional<TDayFileKind> PreviousKind; // day file of the day before
        TDateTime First;                          // the program's start day
        bool Refused;
    };
    const std::vector<TCase> Cases = {
        {"current playlist of the day before", TDayFileKind::Current, Day - 30, false},
        {"accepted playlist of the day before", TDayFileKind::History, Day - 30, false},
        {"only a plan of the day before", TDayFileKind::Plan, Day - 30, true},
        {"nothing, start day long ago", std::nullopt, Day - 30, true},
        {"nothing, day is the start day", std::nullopt, Day + 0.5, false},
        {"nothing, day before the start day", std::nullopt, Day + 3, false},
    };
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        // Removes what an earlier case wrote; otherwise its playlist would let the later "nothing"
        // cases pass the check.
        for (TDayFileKind Kind : {TDayFileKind::Current, TDayFileKind::History, TDayFileKind::Plan})
            DeleteDayFile(Kind, Day - 1);
        // The content doesn't matter to these cases, only which kind of file exists. A plan does
        // not count as a playlist.
        if (Case.PreviousKind)
            WriteFileBytes(DayFileName(*Case.PreviousKind, Day - 1), "x");
        ASSERT_TRUE(ArTimeRanges->SetFirst(Case.First));
        // An empty text means that the day may be generated; a refusal returns the message for the
        // user.
        EXPECT_EQ(CheckPreviousDay(Day + 0.25),
                  Case.Refused ? QStringLiteral("Najpierw należy ułożyć play listę na dzień poprzedni.") : QString());
    }
}
