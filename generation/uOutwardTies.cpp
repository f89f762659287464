#include "generation/uOutwardTies.h"

#include <algorithm>
#include <limits>

int TOutwardTies::Collect(const int *Counts, int Count, int Start, int Level)
{
    FStart = Start;
    if (FBelow.size() < size_t(Count)) {
        FBelow.resize(size_t(Count));
        FAbove.resize(size_t(Count));
    }
    int NextLevel = std::numeric_limits<int>::max();
    // Written unconditionally and counted only on a tie: the loop has no branch to mispredict
    // on lists where nearly everything ties.
    const auto Scan = [&](int From, int To, std::vector<int> &Side) {
        size_t Filled = 0;
        for (int Index = From; Index < To; ++Index) {
            const int C = Counts[Index];
            Side[Filled] = Index;
            Filled += C == Level ? 1 : 0;
            if (C > Level && C < NextLevel)
                NextLevel = C;
        }
        return Filled;
    };
    const int Split = std::clamp(Start, 0, Count);
    FBelowCount = Scan(0, Split, FBelow);
    FAboveCount = Scan(Split, Count, FAbove);
    return NextLevel == std::numeric_limits<int>::max() ? -1 : NextLevel;
}

int TOutwardTies::CountWithin(int Distance) const
{
    const auto AboveEnd = FAbove.begin() + std::ptrdiff_t(FAboveCount);
    const auto BelowEnd = FBelow.begin() + std::ptrdiff_t(FBelowCount);
    // Positions are int, so the sums stay far from overflowing for any list an int can count.
    const long long Highest = static_cast<long long>(FStart) + Distance;
    const long long Lowest = static_cast<long long>(FStart) - Distance;
    const auto Above = std::upper_bound(FAbove.begin(), AboveEnd, Highest,
                                        [](long long Value, int Position) { return Value < Position; });
    const auto Below = std::lower_bound(FBelow.begin(), BelowEnd, Lowest,
                                        [](int Position, long long Value) { return Position < Value; });
    return int((Above - FAbove.begin()) + (BelowEnd - Below));
}

int TOutwardTies::At(int Rank) const
{
    // The smallest distance from the start that holds more than Rank ties.
    int Low = 0;
    int High = std::numeric_limits<int>::max();
    if (FAboveCount > 0)
        High = FAbove[FAboveCount - 1] - FStart;
    if (FBelowCount > 0)
        High = std::max(FAboveCount > 0 ? High : 0, FStart - FBelow[0]);
    while (Low < High) {
        const int Middle = Low + (High - Low) / 2;
        if (CountWithin(Middle) > Rank)
            High = Middle;
        else
            Low = Middle + 1;
    }
    const int Before = Low > 0 ? CountWithin(Low - 1) : 0;
    const int Longer = FStart + Low;
    const bool HasLonger = std::binary_search(FAbove.begin(), FAbove.begin() + std::ptrdiff_t(FAboveCount), Longer);
    // At one distance the longer side comes first; the shorter one is second, or alone.
    return Rank == Before && HasLonger ? Longer : FStart - Low;
}

void TOutwardTies::Erase(int Rank)
{
    const int Position = At(Rank);
    std::vector<int> &Side = Position >= FStart ? FAbove : FBelow;
    size_t &Filled = Position >= FStart ? FAboveCount : FBelowCount;
    const auto End = Side.begin() + std::ptrdiff_t(Filled);
    const auto It = std::lower_bound(Side.begin(), End, Position);
    std::copy(It + 1, End, It);
    --Filled;
}
