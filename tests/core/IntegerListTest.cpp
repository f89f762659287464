#include "TestEnv.h"
#include "core/uIntegerList.h"

namespace {

// Counts live instances so that ownership mistakes show up as a wrong count.
struct TCounted
{
    static inline int Alive = 0;
    TCounted() { ++Alive; }
    ~TCounted() { --Alive; }
};

class IntegerObjectListTest : public TTestEnv
{
protected:
    void SetUp() override
    {
        TTestEnv::SetUp();
        TCounted::Alive = 0;
    }
};

// A sorted list with keys 10, 20, 30, 40 for the neighbour searches.
TDoubleIntegerList Sample()
{
    TDoubleIntegerList L(true);
    for (int Key : {30, 10, 40, 20})
        L.AddPair(Key, Key * 2);
    return L;
}

} // namespace

TEST(IntegerList, KeepsOrderAndDuplicates)
{
    TIntegerList L;
    EXPECT_EQ(L.Add(5), 0);
    EXPECT_EQ(L.Add(3), 1);
    EXPECT_EQ(L.Add(5), 2);
    EXPECT_EQ(L.IndexOf(5), 0);
    EXPECT_EQ(L.IndexOf(7), -1);
    L.Delete(0);
    EXPECT_EQ(L.ToArray(), (QList<int>{3, 5}));
    EXPECT_EQ(L.Items(1), 5);
    L.Clear();
    EXPECT_EQ(L.Count(), 0);
}

TEST_F(IntegerObjectListTest, SortedListOrdersKeysNumericallyAndIgnoresDuplicates)
{
    TIntegerObjectList<TCounted> L(true, true);
    for (int Key : {100, 20, 3})
        L.AddKeyObject(Key, new TCounted);
    ASSERT_EQ(L.Count(), 3);
    EXPECT_EQ(L.Keys(0), 3);
    EXPECT_EQ(L.Keys(1), 20);
    EXPECT_EQ(L.Keys(2), 100);

    auto *Duplicate = new TCounted;
    const int Index = L.AddKeyObject(20, Duplicate);
    EXPECT_EQ(Index, 1);
    EXPECT_NE(L.Objects(Index), Duplicate); // not taken: still the caller's
    EXPECT_EQ(L.Count(), 3);
    delete Duplicate;

    int Found = -1;
    EXPECT_TRUE(L.FindKey(100, Found));
    EXPECT_EQ(Found, 2);
    EXPECT_FALSE(L.FindKey(50, Found));
    EXPECT_EQ(Found, 2);
    EXPECT_FALSE(L.FindKey(1000, Found));
    EXPECT_EQ(Found, 3);
}

TEST_F(IntegerObjectListTest, UnsortedListSortsWhenAsked)
{
    TIntegerObjectList<TCounted> L(false);
    for (int Key : {100, 20, 3, 20})
        L.AddKey(Key);
    EXPECT_EQ(L.Count(), 4);
    EXPECT_EQ(L.IndexOfKey(3), 2);
    L.RemoveKey(100); // found by walking, since a binary search needs order
    EXPECT_EQ(L.IndexOfKey(100), -1);
    L.AddKey(100);
    L.SetSorted(true);
    EXPECT_EQ(L.Keys(0), 3);
    EXPECT_EQ(L.Keys(3), 100);
}

TEST_F(IntegerObjectListTest, OwningListFreesWhatItRemoves)
{
    {
        TIntegerObjectList<TCounted> L(true, true);
        for (int Key : {1, 2, 3, 4, 5})
            L.AddKeyObject(Key, new TCounted);
        L.Delete(0);
        EXPECT_EQ(TCounted::Alive, 4);
        L.RemoveKey(2);
        EXPECT_EQ(TCounted::Alive, 3);
        L.RemoveKey(99);
        EXPECT_EQ(TCounted::Alive, 3);
        std::unique_ptr<TCounted> Taken(L.Extract(0));
        EXPECT_EQ(TCounted::Alive, 3);
    }
    EXPECT_EQ(TCounted::Alive, 0); // the extracted one by its owner, the rest by the list
}

TEST_F(IntegerObjectListTest, RemoveKeyWithObjectOnlyRemovesThatObject)
{
    TIntegerObjectList<TCounted> L(true, true);
    TCounted *Held = new TCounted;
    L.AddKeyObject(7, Held);
    TCounted Other;
    L.RemoveKey(7, &Other);
    EXPECT_EQ(L.Count(), 1);
    L.RemoveKey(7, Held);
    EXPECT_EQ(L.Count(), 0);
    EXPECT_EQ(TCounted::Alive, 1); // only the stack one
}

TEST_F(IntegerObjectListTest, NonOwningListLeavesObjectsAlone)
{
    TCounted A, B;
    {
        TIntegerObjectList<TCounted> L(false, true);
        L.AddKeyObject(1, &A);
        L.AddKeyObject(2, &B);
        EXPECT_EQ(L.ObjectOfKey(2), &B);
        EXPECT_EQ(L.ObjectOfKey(3), nullptr);
        L.Delete(0);
        L.Clear();
    }
    EXPECT_EQ(TCounted::Alive, 2);
}

TEST(DoubleIntegerList, HoldsASecondInteger)
{
    const TDoubleIntegerList L = Sample();
    ASSERT_EQ(L.Count(), 4);
    EXPECT_EQ(L.Keys(0), 10);
    EXPECT_EQ(L.Values(0), 20);
    EXPECT_EQ(L.Values(L.IndexOfKey(40)), 80);
}

TEST(NeighbourSearches, OverKeys10To40)
{
    const TDoubleIntegerList L = Sample();
    struct TCase
    {
        int A;
        int NextGreater, PrevSmaller, Near, Near2, Near1, Near0, Start, Prev;
    };
    // Near: without neighbour; Near2/Near1/Near0: with neighbour, shorter, longer, longer else longest.
    const TCase Cases[] = {
        {5, 0, -1, 0, -1, 0, 0, 0, -1}, {10, 1, -1, 0, -1, 1, 1, 0, -1}, {15, 1, 0, 1, 0, 1, 1, 1, 0},
        {20, 2, 0, 1, 0, 2, 2, 1, 1},   {40, -1, 2, 3, 2, -1, -1, 3, 2}, {45, -1, 3, 4, 3, -1, 3, 3, 3},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.A);
        EXPECT_EQ(L.NextGreater(C.A), C.NextGreater);
        EXPECT_EQ(L.PrevSmaller(C.A), C.PrevSmaller);
        EXPECT_EQ(L.NearIndex(C.A, TNearSide::Shorter, false), C.Near);
        EXPECT_EQ(L.NearIndex(C.A, TNearSide::Shorter, true), C.Near2);
        EXPECT_EQ(L.NearIndex(C.A, TNearSide::Longer, true), C.Near1);
        EXPECT_EQ(L.NearIndex(C.A, TNearSide::LongerElseLongest, true), C.Near0);
        EXPECT_EQ(L.StartIndex(C.A), C.Start);
        EXPECT_EQ(L.PrevIndex(C.A), C.Prev);
    }
}

TEST(NeighbourSearches, EmptyAndSingleEntryLists)
{
    TDoubleIntegerList L(true);
    for (int A : {-1, 0, 10}) {
        EXPECT_EQ(L.NextGreater(A), -1);
        EXPECT_EQ(L.PrevSmaller(A), -1);
        EXPECT_EQ(L.NearIndex(A, TNearSide::Longer, true), -1);
        EXPECT_EQ(L.NearIndex(A, TNearSide::LongerElseLongest, false), -1);
        EXPECT_EQ(L.StartIndex(A), -1);
        EXPECT_EQ(L.PrevIndex(A), -1);
    }
    L.AddKey(10);
    EXPECT_EQ(L.PrevIndex(10), -1);
    EXPECT_EQ(L.NextGreater(10), -1);
    EXPECT_EQ(L.StartIndex(10), 0);
}

TEST(NeighbourSearches, NegativeStartPicksAmongTheFirstFive)
{
    TDoubleIntegerList L(true);
    for (int Key = 1; Key <= 10; ++Key)
        L.AddKey(Key * 10);
    QSet<int> Seen;
    for (int Round = 0; Round < 200; ++Round) {
        const int Start = L.StartIndex(-1);
        ASSERT_GE(Start, 0);
        ASSERT_LT(Start, 5);
        Seen.insert(Start);
    }
    EXPECT_GT(Seen.size(), 1);
}

// Candidate lists rely on equal lengths keeping the order they were added in: the sort must
// give exactly what std::stable_sort gives, for short and long lists, negative keys, keys that
// differ only in a high byte, and many ties.
TEST(StableSortByKey, GivesTheOrderOfTheStableSort)
{
    QRandomGenerator Random(7);
    const auto Key = [&Random](int Kind) {
        switch (Kind) {
        case 0: return int(Random.bounded(600000)) - 5000; // lengths, a few negative
        case 1: return int(Random.bounded(4)) * 0x1000000; // only a high byte differs
        case 2: return int(Random.generate());             // the whole int range
        default: return int(Random.bounded(3)) - 1;        // nearly all ties
        }
    };
    for (const int Size : {0, 1, 100, 511, 512, 5000, 100000}) {
        for (int Kind = 0; Kind < 4; ++Kind) {
            QList<std::pair<int, int>> Items;
            for (int I = 0; I < Size; ++I)
                Items.append({Key(Kind), I});
            QList<std::pair<int, int>> Expected = Items;
            std::stable_sort(Expected.begin(), Expected.end(), [](auto &A, auto &B) { return A.first < B.first; });
            StableSortByKey(Items);
            ASSERT_EQ(Items, Expected) << "size " << Size << ", keys of kind " << Kind;
        }
    }
}
