/*
 * Checks the list of broadcasts, the broadcasts in it and the items they hold. Most of the tests
 * load the fixture lists, where the items refer by id to definitions in ClockObjList; removing
 * definition 4 therefore changes the answers of broadcasts that were not touched themselves.
 * Others build broadcasts by hand to pin down the arithmetic of lengths and starts. Times are in
 * seconds throughout.
 */
#include "ClocksTestEnv.h"

#include "clocks/uClockModel.h"

using namespace Qt::StringLiterals;

namespace {

// Loads nothing by itself: a test that needs definitions or stored broadcasts calls
// LoadFixtureLists first, and the test of new ids relies on there being no file.
class TBroadcastListTest : public TClocksTest
{};

// The caller owns the item until AddItem takes it over. AddItem also wants a key, which these
// tests give as the start written as text.
std::unique_ptr<TBroadcastItem> MakeItem(int Master, int Hour, int PlayTime, bool OwnHour = false)
{
    auto Item = std::make_unique<TBroadcastItem>();
    Item->SetMasterId(Master);
    Item->SetHour(Hour);
    Item->SetPlayTime(PlayTime);
    Item->SetOwnHour(OwnHour);
    return Item;
}

} // namespace

TEST_F(TBroadcastListTest, FileReadsAndWritesBackByteForByte)
{
    LoadFixtureLists();
    ASSERT_EQ(BroadcastList->Count(), 2);
    EXPECT_EQ(BroadcastList->LastId(), 10002);

    const TBroadcast *Morning = BroadcastList->FindById(10001);
    ASSERT_TRUE(Morning);
    EXPECT_TRUE(Morning->HasFixedTimes());
    EXPECT_TRUE(Morning->ExactEnd());
    EXPECT_EQ(Morning->BeginSeconds(), 21600);
    EXPECT_EQ(Morning->EndSeconds(), 32400);
    EXPECT_EQ(Morning->GetPlayTime(), 10800);
    // Only a broadcast with fixed times carries its hours in the name; the evening one below shows
    // the bare name.
    EXPECT_EQ(Morning->GetName(), u"Poranek (06:00:00 - 09:00:00)"_s);

    const TBroadcast *Evening = BroadcastList->FindById(10002);
    ASSERT_TRUE(Evening);
    EXPECT_FALSE(Evening->HasFixedTimes());
    EXPECT_EQ(Evening->GetName(), u"Wieczór"_s);
    EXPECT_EQ(Evening->GetPlayTime(), 390);
    ASSERT_EQ(Evening->ItemCount(), 2);
    EXPECT_EQ(Evening->KeyAt(1), u"210"_s);

    ASSERT_TRUE(BroadcastList->Save(true));
    // Comparing raw bytes also catches changes in layout or encoding that a second load would not
    // notice.
    EXPECT_EQ(ReadFileBytes(TBroadcastList::FileName()), Fixture(u"audycje.xml"_s));
}

TEST_F(TBroadcastListTest, LengthIsMeasuredFromTheFirstItem)
{
    TBroadcast B;
    EXPECT_EQ(B.GetPlayTime(), 0);
    B.AddItem(MakeItem(4, 0, 210), u"0"_s);
    B.AddItem(MakeItem(4, 210, 210), u"210"_s);
    B.AddItem(MakeItem(4, 420, 180), u"420"_s);
    EXPECT_EQ(B.GetPlayTime(), 600);
    TBroadcast Shifted;
    Shifted.AddItem(MakeItem(4, 100, 50), u"100"_s);
    Shifted.AddItem(MakeItem(4, 150, 50), u"150"_s);
    // The length runs from the first start to the end of the last item: 150 + 50 - 100 = 100.
    // Counting from zero would give 200.
    EXPECT_EQ(Shifted.GetPlayTime(), 100);
}

TEST_F(TBroadcastListTest, NewIdsStartAt10001AndListenersHearOfThem)
{
    // Records just the kind of each change, in order of arrival, so the test compares the whole
    // sequence at once.
    struct TListener : INotifyListener
    {
        std::vector<TObjectChange> Kinds;
        void ObjectChanged(TObjectChange Change, TBaseClockObject *) override { Kinds.push_back(Change); }
    };
    TBroadcastList L;
    L.Load(); // no file: empty
    auto Listener = std::make_shared<TListener>();
    L.AddListener(Listener);
    TBroadcast *First = L.Add(std::make_unique<TBroadcast>());
    EXPECT_EQ(First->Id(), 10001);
    EXPECT_EQ(L.Add(std::make_unique<TBroadcast>())->Id(), 10002);
    // The rename goes through the broadcast, not the list, and must still reach the list's
    // listener. It has to come before the removal, since the list owns the object.
    First->SetName(u"Nowa"_s);
    EXPECT_TRUE(L.RemoveById(10001));
    EXPECT_EQ(Listener->Kinds,
              (std::vector<TObjectChange>{TObjectChange::Added, TObjectChange::Added, TObjectChange::Changed,
                                          TObjectChange::Removed}));
    EXPECT_TRUE(L.Modified());
}

TEST_F(TBroadcastListTest, CompletenessFollowsTheDefinitions)
{
    LoadFixtureLists();
    TBroadcast *Evening = BroadcastList->FindById(10002);
    EXPECT_TRUE(Evening->IsComplete());
    ClockObjList->RemoveById(4);
    EXPECT_FALSE(Evening->IsComplete());
    // A broadcast without items is not complete, even though no definition is missing.
    EXPECT_FALSE(TBroadcast().IsComplete());
}

TEST_F(TBroadcastListTest, PlacementChecks)
{
    LoadFixtureLists();
    const TBroadcast &Morning = *BroadcastList->FindById(10001); // 06:00 - 09:00
    struct TCase
    {
        std::optional<int> Earlier, Later;
        QString Error;
    };
    // The two bounds differ at equality. The begin 21600 must be later than Earlier, so 21599
    // passes and 21600 fails; the end 32400 may equal Later, so 32400 passes and 32399 fails. An
    // empty bound is not checked.
    const std::vector<TCase> Cases = {
        {std::nullopt, std::nullopt, QString()},
        {21599, 32400, QString()},
        {21600, std::nullopt,
         u"Niewłaściwa godzina początkowa 06:00:00. \r\nGodzina powinna być późniejsza niż 06:00:00."_s},
        {std::nullopt, 32399, u"Audycja o czasie trwania 03:00:00, nie zmieści się przed godziną 08:59:59."_s},
    };
    for (const TCase &C : Cases)
        EXPECT_EQ(BroadcastPlacementError(Morning, C.Earlier, C.Later), C.Error);
    ClockObjList->RemoveById(4);
    // Missing definitions refuse the broadcast even when there are no neighbours to collide with.
    EXPECT_EQ(BroadcastPlacementError(Morning, std::nullopt, std::nullopt),
              u"Audycja zawiera niezdefiniowane kategorie (prawdopodobnie wykasowane) i nie może zostać dodana."_s);
}

TEST_F(TBroadcastListTest, AssignInheritsEmptyConditionsFromTheMaster)
{
    LoadFixtureLists();
    const TBroadcast &Evening = *BroadcastList->FindById(10002);
    TBroadcast Inherited;
    Inherited.Assign(Evening);
    TBroadcast Plain;
    Plain.AssignWithoutInheritance(Evening);
    ASSERT_EQ(Inherited.ItemCount(), 2);
    // The item's own type list is empty, so Assign fills in the master's {3}. The plain copy keeps
    // it empty, which preserves the difference between inherited and own conditions.
    EXPECT_EQ(Inherited.ItemAt(0)->Properties().List(TCharKind::Type), QList<int>{3});
    EXPECT_TRUE(Plain.ItemAt(0)->Properties().List(TCharKind::Type).isEmpty());
    EXPECT_EQ(Plain.GetPlayTime(), 390);
    EXPECT_EQ(Plain.Id(), 10002);
}

TEST_F(TBroadcastListTest, MasterPlayTimeReachesRegisteredItemsAndLaterStarts)
{
    LoadFixtureLists();
    TBaseClockObject *Pop = ClockObjList->FindById(4);
    auto B = std::make_unique<TBroadcast>();
    TClockObjData Pos;
    Pos.Item = Pop->Clone();
    // Rows 0 and 3 have fixed starts and row 2 its own length of 100; the rest follow the master's
    // 200. Pos is reused, so each call must take its values before the next round overwrites them.
    for (auto [Start, Own, OwnTime] : {std::tuple{0, true, false},
                                       {200, false, false},
                                       {400, false, true},
                                       {500, true, false},
                                       {700, false, false}}) {
        Pos.Start = Start;
        Pos.OwnStart = Own;
        Pos.OwnPlayTime = OwnTime;
        Pos.PlayTime = OwnTime ? 100 : 200;
        B->AddFromEditor(Pos);
    }
    // The items register with Pop itself, although Pos holds a clone of it.
    EXPECT_EQ(Pop->Users().size(), 5);
    Pop->SetPlayTime(300);
    Pop->UpdateUsers();
    std::vector<int> Hours, Times;
    for (int I = 0; I < B->ItemCount(); ++I) {
        auto *Item = static_cast<TBroadcastItem *>(B->ItemAt(I));
        Hours.push_back(Item->Hour());
        Times.push_back(Item->GetPlayTime());
    }
    EXPECT_EQ(Times, (std::vector<int>{300, 300, 100, 300, 300}));
    // Row 1 moves to 0 + 300 and row 2 to 300 + 300. Row 3 keeps its fixed 500 even though row 2
    // now ends at 700, and row 4 follows it at 500 + 300. The length is then 800 + 300 = 1100.
    EXPECT_EQ(Hours, (std::vector<int>{0, 300, 600, 500, 800}));
    EXPECT_EQ(B->GetPlayTime(), 1100);
    // Destroying the broadcast must take its items off Pop's list of users, or a later update
    // would reach items that no longer exist.
    B.reset();
    EXPECT_TRUE(Pop->Users().isEmpty());
}
