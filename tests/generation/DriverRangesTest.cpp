/*
 * Tests how TRandTimer turns a day's clock positions into slots, cuts the slots into ranges and
 * settles which selection method a date uses. The range test scripts slots by hand, runs
 * BuildRanges and then reads both the ranges and the changed slots; the slot tests fill a
 * TClockPositions list and pass it to BuildSlots. Clock positions give start and length in
 * seconds, while ranges and built slots hold milliseconds. The slot tests lean on the master
 * category and the songs that their fixture registers before each test.
 */
#include "DriverFixture.h"

#include "clocks/uBroadcastList.h"
#include "clocks/uClockObjList.h"

namespace {

// Mixes units: Seconds is the start in seconds, PlayTime is already in milliseconds. {6 * H + 180,
// 180000, false} is a slot at 6:03 that lasts three minutes and opens no range.
struct TSlotSpec
{
    int Seconds;
    int PlayTime;
    bool StartsRange;
};

// Both bounds are in milliseconds. End equals the next range's Start; for the last range it is the
// last slot's start plus its play time, as in H * 1000 + 200000 for a slot at H + 100 seconds
// lasting 100000.
struct TRangeSpec
{
    int Start;
    int End;
    int Slots;
};

struct TRangesCase
{
    const char *Name;
    std::vector<TSlotSpec> Slots;
    std::vector<TRangeSpec> Ranges;
    // This and PlayTimes need one entry for each entry of Slots, because the checking loop indexes
    // them by slot without a bounds check.
    std::vector<bool> ExactTime; // per slot, after building
    std::vector<int> PlayTimes;  // per slot, after building
};

constexpr int H = 3600;

} // namespace

class DriverRangesTest : public TDriverTest
{};

TEST_F(DriverRangesTest, RangesAreCutAtEveryFixedStart)
{
    // A range holding a single slot is the special case. At 7:00 in the second table entry, the
    // slot's 180000 grows to 1800000, the whole gap to the fixed start at 7:30, and the slot
    // becomes exact. The lone slot at 8:00 in the first entry has no later range to reach, so it
    // becomes exact but keeps 240000. When the day consists of one slot, neither value changes.
    const std::vector<TRangesCase> Cases = {
        {"hourly fixed starts with positions in between",
         {{6 * H, 180000, true},
          {6 * H + 180, 180000, false},
          {6 * H + 360, 180000, false},
          {7 * H, 180000, true},
          {7 * H + 180, 180000, false},
          {8 * H, 240000, true}},
         {{6 * H * 1000, 7 * H * 1000, 3}, {7 * H * 1000, 8 * H * 1000, 2}, {8 * H * 1000, 8 * H * 1000 + 240000, 1}},
         {false, false, false, false, false, true},
         {180000, 180000, 180000, 180000, 180000, 240000}},
        {"a lone position between fixed starts stretches to the next one",
         {{6 * H, 180000, true},
          {6 * H + 180, 180000, false},
          {7 * H, 180000, true},
          {7 * H + 1800, 180000, true},
          {7 * H + 1980, 180000, false}},
         {{6 * H * 1000, 7 * H * 1000, 2},
          {7 * H * 1000, 7 * H * 1000 + 1800000, 1},
          {7 * H * 1000 + 1800000, 7 * H * 1000 + 1980000 + 180000, 2}},
         {false, false, true, false, false},
         {180000, 180000, 1800000, 180000, 180000}},
        {"the first position opens a range without a fixed start",
         {{0, 200000, false}, {200, 200000, false}, {H, 100000, true}, {H + 100, 100000, false}},
         {{0, H * 1000, 2}, {H * 1000, H * 1000 + 200000, 2}},
         {false, false, false, false},
         {200000, 200000, 100000, 100000}},
        {"a day of one position stays as it is",
         {{6 * H, 180000, true}},
         {{6 * H * 1000, 6 * H * 1000 + 180000, 1}},
         {false},
         {180000}},
    };
    for (const TRangesCase &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        auto Timer = MakeTimer();
        // Keeps the slots that AddScripted returns by reference, so their play time and exactness
        // can be read after BuildRanges has altered them.
        std::vector<TScriptedSlot *> Slots;
        // Slots.size() is read before push_back grows the vector, so the slots get the numbers 0,
        // 1, 2 and so on.
        for (const TSlotSpec &S : Case.Slots)
            Slots.push_back(&AddScripted(*Timer, int(Slots.size()), TSlotPriority::Plain, 1000, S.Seconds, S.PlayTime,
                                         S.StartsRange));
        Timer->BuildRanges();
        // Has to be an assertion that stops the test: the loop below indexes Timer->Ranges by the
        // expected count and would read past the end if fewer ranges were built.
        ASSERT_EQ(Timer->Ranges.size(), Case.Ranges.size());
        for (size_t R = 0; R < Case.Ranges.size(); ++R) {
            EXPECT_EQ(Timer->Ranges[R]->Start, Case.Ranges[R].Start) << R;
            EXPECT_EQ(Timer->Ranges[R]->End, Case.Ranges[R].End) << R;
            EXPECT_EQ(Timer->Ranges[R]->SlotCount(), Case.Ranges[R].Slots) << R;
        }
        for (size_t S = 0; S < Slots.size(); ++S) {
            EXPECT_EQ(Slots[S]->ExactTime(), Case.ExactTime[S]) << S;
            EXPECT_EQ(Slots[S]->PlayTime, Case.PlayTimes[S]) << S;
        }
    }
}

TEST_F(DriverRangesTest, AlternatingMethodsFollowTheDayOfTheYear)
{
    struct TCase
    {
        quint8 Flags;
        QDate Today;
        quint8 Expected;
    };
    const QDate Day41(2024, 2, 10);
    const QDate Day42(2024, 2, 11);
    ASSERT_EQ(Day41.dayOfYear(), 41);
    // With both method flags set, the parity of the day picks one: odd day 41 leaves sfMethodB,
    // even day 42 leaves sfMethodA. A single method flag stays on either day, and sfOldestPlay
    // passes through untouched.
    const std::vector<TCase> Cases = {
        {sfMethodA | sfMethodB, Day41, sfMethodB},
        {sfMethodA | sfMethodB, Day42, sfMethodA},
        {sfMethodA | sfMethodB | sfOldestPlay, Day41, sfMethodB | sfOldestPlay},
        {sfMethodA, Day41, sfMethodA},
        {sfMethodB | sfOldestPlay, Day42, sfMethodB | sfOldestPlay},
    };
    for (const TCase &Case : Cases)
        EXPECT_EQ(TRandTimer::ResolveSelectionFlags(Case.Flags, Case.Today), Case.Expected)
            << int(Case.Flags) << " " << Case.Today.dayOfYear();
}

// Slots built from the clock positions of the editor, broadcasts contributing their items.
class DriverBuildSlotsTest : public TDriverTest
{
protected:
    void SetUp() override
    {
        TDriverTest::SetUp();
        ClockObjList = std::make_unique<TClockObjList>();
        auto Master = std::make_unique<TCategory>();
        Master->SetName(QStringLiteral("Ballady"));
        Master->SetSCat(1);
        // Broadcast items refer to this master by id 40. Id 77 is deliberately absent from the
        // list and serves as the master that can't be found.
        ClockObjList->Add(std::move(Master), 40);
        // The same three ids that List() puts in its play list.
        for (int Id : {11, 12, 13})
            Library->Add(Id, 180000);
    }
    void TearDown() override
    {
        ClockObjList.reset();
        TDriverTest::TearDown();
    }

    // Start and PlayTime are in seconds. OwnStart marks a fixed start, which the built slot shows
    // as StartsRange.
    static std::unique_ptr<TClockObjData> Position(std::unique_ptr<TBaseClockObject> Item, int Start, int PlayTime,
                                                   bool OwnStart = false)
    {
        auto P = std::make_unique<TClockObjData>();
        // Must come before the move on the next line, which leaves Item null. A null Item gives a
        // position with neither kind nor item, the input for the missing definition case.
        P->Kind = Item ? std::optional(Item->ObjType()) : std::nullopt;
        P->Item = std::move(Item);
        P->Start = Start;
        P->PlayTime = PlayTime;
        P->OwnStart = OwnStart;
        return P;
    }
    static std::unique_ptr<TBaseClockObject> Category(int Id, const QString &Name)
    {
        auto Item = std::make_unique<TCategory>();
        Item->SetId(Id);
        Item->SetName(Name);
        Item->SetSCat(1);
        Item->SetExTime(false);
        Item->SetRest(false);
        Item->SetHPrior(true);
        Item->SetSepEnb(0);
        Item->Properties().lab1 = QStringLiteral("Etykieta");
        return Item;
    }
    // Two separate texts show which one the slot takes: Info when UserInfo is empty, otherwise
    // UserInfo.
    static std::unique_ptr<TBaseClockObject> Blank(int Id, const QString &Info, const QString &UserInfo)
    {
        auto Item = std::make_unique<TBlankCategory>();
        Item->SetId(Id);
        Item->SetName(QStringLiteral("Reklama"));
        Item->SetSCat(3);
        Item->SetInfo(Info);
        Item->SetUserInfo(UserInfo);
        return Item;
    }
    // Each call creates a new object, so two positions made with the same id have only that id and
    // equal settings in common. Shared list state therefore can't come from a shared item.
    static std::unique_ptr<TBaseClockObject> List(int Id)
    {
        auto Item = std::make_unique<TDetailPlayList>();
        Item->SetId(Id);
        Item->SetName(QStringLiteral("Lista"));
        Item->SetSongs({11, 12, 13});
        Item->SetRndList(false);
        Item->SetRepList(true);
        return Item;
    }
    static std::unique_ptr<TClockObjData> Broadcast(int Start, int MasterId)
    {
        auto P = Position(std::make_unique<TBroadcast>(), Start, 600);
        auto Child = std::make_unique<TBroadcastItem>();
        Child->SetName(QStringLiteral("W audycji"));
        Child->SetMasterId(MasterId);
        Child->SetMstType(TClockObjType::Category);
        Child->SetSCat(1);
        // The child starts 30 seconds into the broadcast and has its own start, so it opens a
        // range.
        P->Children.push_back(Position(std::move(Child), Start + 30, 200, true));
        return P;
    }
};

TEST_F(DriverBuildSlotsTest, EveryPositionKindBecomesItsSlot)
{
    TClockPositions Clock;
    Clock.push_back(Position(Category(4, QStringLiteral("Pop")), 6 * H, 200, true));
    Clock.push_back(Position(Blank(9901, QStringLiteral("Reklama o"), QString()), 6 * H + 200, 60));
    Clock.push_back(Position(Blank(9902, QStringLiteral("Reklama o"), QStringLiteral("Blok 1")), 6 * H + 260, 90));
    Clock.push_back(Position(List(5), 6 * H + 350, 210));
    Clock.push_back(Position(List(5), 6 * H + 560, 210));
    Clock.push_back(Broadcast(7 * H, 40));

    auto Timer = MakeTimer();
    const TSlotBuildResult Result = Timer->BuildSlots(Clock);
    ASSERT_TRUE(Result.Ok);
    // Five plain positions plus the one child of the broadcast; the broadcast itself adds no slot.
    ASSERT_EQ(Timer->Slots.size(), 6u);

    auto *Pop = dynamic_cast<TRandObj *>(Timer->Slots[0].get());
    ASSERT_NE(Pop, nullptr);
    EXPECT_EQ(Pop->Name, QStringLiteral("Pop"));
    EXPECT_EQ(Pop->StartTime, 6 * H * 1000);
    EXPECT_EQ(Pop->PlayTime, 200000);
    EXPECT_TRUE(Pop->StartsRange);
    EXPECT_EQ(Pop->ItemId, 4);
    EXPECT_FALSE(Pop->IgnoreRestrictions);
    EXPECT_TRUE(Pop->HighPriority);
    EXPECT_FALSE(Pop->ExactTime());
    EXPECT_EQ(Pop->Separation, 0);
    EXPECT_EQ(Pop->Label1, QStringLiteral("Etykieta"));
    EXPECT_EQ(Pop->Timer, Timer.get());

    auto *Plain = dynamic_cast<TBlankObj *>(Timer->Slots[1].get());
    auto *Own = dynamic_cast<TBlankObj *>(Timer->Slots[2].get());
    ASSERT_TRUE(Plain && Own);
    EXPECT_EQ(Plain->Info, QStringLiteral("Reklama o"));
    EXPECT_EQ(Own->Info, QStringLiteral("Blok 1"));
    EXPECT_EQ(Own->PlayTime, 90000);
    EXPECT_EQ(Own->SongCategory, 3);

    auto *First = dynamic_cast<TPlayListObj *>(Timer->Slots[3].get());
    auto *Second = dynamic_cast<TPlayListObj *>(Timer->Slots[4].get());
    ASSERT_TRUE(First && Second);
    // The position's 210 seconds are not carried over: a play list slot starts with no length.
    EXPECT_EQ(First->PlayTime, 0);
    EXPECT_TRUE(First->FullCycles);
    EXPECT_EQ(First->ListData, Second->ListData) << "positions of one list share its state";
    EXPECT_EQ(Timer->ListStates.size(), 1u);

    // A broadcast item draws as its master and reports the master's id.
    auto *Child = dynamic_cast<TRandObj *>(Timer->Slots[5].get());
    ASSERT_NE(Child, nullptr);
    EXPECT_EQ(Child->ItemId, 40);
    EXPECT_EQ(Child->StartTime, (7 * H + 30) * 1000);
    EXPECT_TRUE(Child->StartsRange);
}

TEST_F(DriverBuildSlotsTest, MissingDefinitionStopsAtItsPosition)
{
    struct TCase
    {
        const char *Name;
        std::function<void(TClockPositions &)> Build;
        // Index of the failing position in the clock. Child is the index among that position's
        // children, or -1 when the position itself is at fault.
        int Position;
        int Child;
    };
    const std::vector<TCase> Cases = {
        {"position without item",
         [](TClockPositions &C) {
             C.push_back(Position(Category(4, QStringLiteral("Pop")), 0, 200));
             C.push_back(Position(nullptr, 200, 200));
         },
         1, -1},
        {"broadcast item whose master is gone",
         [](TClockPositions &C) {
             C.push_back(Position(Category(4, QStringLiteral("Pop")), 0, 200));
             // This broadcast resolves through master 40, so the build has to get past it and
             // report position 2, child 0 for the next one.
             C.push_back(Broadcast(H, 40));
             C.push_back(Broadcast(2 * H, 77));
         },
         2, 0},
    };
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TClockPositions Clock;
        Case.Build(Clock);
        auto Timer = MakeTimer();
        const TSlotBuildResult Result = Timer->BuildSlots(Clock);
        EXPECT_FALSE(Result.Ok);
        EXPECT_EQ(Result.Position, Case.Position);
        EXPECT_EQ(Result.Child, Case.Child);
    }
}

TEST_F(DriverBuildSlotsTest, RestrictedListLabelIsAskedOncePerListAndCanStopTheBuild)
{
    ArDisabledLabels->Add(QStringLiteral("Zakazana"), 9);
    // Song 12 belongs to the list used below, which is how the list comes to contain the
    // restricted label.
    Library->FindSong(12)->Label2_Id = 9;
    for (bool Keep : {true, false}) {
        SCOPED_TRACE(Keep ? "kept" : "declined");
        TClockPositions Clock;
        Clock.push_back(Position(Category(4, QStringLiteral("Pop")), 0, 200));
        Clock.push_back(Position(List(5), 200, 200));
        Clock.push_back(Position(List(5), 400, 200));
        // Held by the test as well as passed to the timer, so the recorded messages can be counted
        // after the build.
        auto Questions = std::make_shared<TScriptedQuestions>();
        Questions->KeepLabel = Keep;
        auto Timer = MakeTimer(Questions);
        const TSlotBuildResult Result = Timer->BuildSlots(Clock);
        EXPECT_EQ(Result.Ok, Keep);
        // One message in both passes, for different reasons: when kept, the second position of
        // list 5 doesn't ask again; when declined, the build ends at the first one, position 1.
        EXPECT_EQ(Questions->LabelMessages.size(), 1);
        if (!Keep) {
            EXPECT_EQ(Result.Position, 1);
        }
    }
}
