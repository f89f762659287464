#include "generation/uOutwardTies.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// The order a draw tries its ties in, written the plain way: outward from the start one step at
// a time, the longer side first.
std::vector<int> PlainOrder(const std::vector<int> &Counts, int Start, int Level, int &NextLevel)
{
    const int N = int(Counts.size());
    std::vector<int> Order;
    NextLevel = -1;
    const auto Visit = [&](int Index) {
        const int Count = Counts[size_t(Index)];
        if (Count == Level)
            Order.push_back(Index);
        else if (Count > Level && (NextLevel < 0 || Count < NextLevel))
            NextLevel = Count;
    };
    for (int Step = 0; Start + Step < N || Start - Step >= 0; ++Step) {
        if (Start + Step < N)
            Visit(Start + Step);
        if (Step > 0 && Start - Step >= 0)
            Visit(Start - Step);
    }
    return Order;
}

std::vector<int> Listed(const TOutwardTies &Ties)
{
    std::vector<int> Order;
    Ties.ForEach([&](int Rank, int Position) {
        EXPECT_EQ(Rank, int(Order.size()));
        Order.push_back(Position);
    });
    return Order;
}

} // namespace

// Lists where nearly everything ties and lists where little does, starts at both ends and in the
// middle, and ties erased one by one as refused candidates are: the rank of every tie must be
// where the plain outward walk puts it, after each erase too.
TEST(OutwardTies, RanksFollowTheOutwardWalkThroughErases)
{
    std::mt19937 Random(5);
    struct TCase
    {
        int Size;
        int Levels; // counts drawn from 0..Levels-1
    } Cases[] = {{1, 1}, {2, 2}, {7, 1}, {40, 2}, {41, 5}, {300, 3}, {1000, 40}};
    TOutwardTies Ties; // reused across lists, as a draw reuses its buffers
    for (const TCase &C : Cases)
        for (const int Start : {0, C.Size / 3, C.Size / 2, C.Size - 1}) {
            std::vector<int> Counts(size_t(C.Size));
            for (int &Count : Counts)
                Count = int(Random() % unsigned(C.Levels));
            for (int Level = 0; Level < C.Levels; ++Level) {
                int PlainNext = 0;
                std::vector<int> Expected = PlainOrder(Counts, Start, Level, PlainNext);
                SCOPED_TRACE(testing::Message() << "size " << C.Size << " start " << Start << " level " << Level);
                EXPECT_EQ(Ties.Collect(Counts.data(), C.Size, Start, Level), PlainNext);
                while (!Expected.empty()) {
                    ASSERT_EQ(Ties.Size(), int(Expected.size()));
                    ASSERT_EQ(Listed(Ties), Expected);
                    for (int Rank = 0; Rank < Ties.Size(); ++Rank)
                        ASSERT_EQ(Ties.At(Rank), Expected[size_t(Rank)]) << Rank;
                    const int Erased = int(Random() % Expected.size());
                    Ties.Erase(Erased);
                    Expected.erase(Expected.begin() + Erased);
                }
                EXPECT_EQ(Ties.Size(), 0);
            }
        }
}

// A buffer grown for a long list must not leak its old ties into a shorter one.
TEST(OutwardTies, AShorterListAfterALongerOneHoldsOnlyItsOwnTies)
{
    TOutwardTies Ties;
    const std::vector<int> Long(100, 0);
    EXPECT_EQ(Ties.Collect(Long.data(), int(Long.size()), 50, 0), -1);
    EXPECT_EQ(Ties.Size(), 100);
    const std::vector<int> Short = {3, 1, 2, 1};
    EXPECT_EQ(Ties.Collect(Short.data(), int(Short.size()), 2, 1), 2);
    EXPECT_EQ(Listed(Ties), (std::vector<int>{3, 1}));
}
