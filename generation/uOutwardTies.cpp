#include "generation/uOutwardTies.h"

#include <algorithm>
#include <limits>

int TOutwardTies::Collect(const int *Counts, int Count, int Start, int Level)
{
    FStart = Start;
    if (FBuffer.size() < size_t(Count))
        FBuffer.resize(size_t(Count));
    int NextLevel = std::numeric_limits<int>::max();
    // Written unconditionally and counted only on a tie: the loop has no branch to mispredict
    // on lists where nearly everything ties.
    const auto Scan = [&](int From, int To, int *Side) {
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
    FSplit = size_t(Split);
    FBelowCount = Scan(0, Split, FBuffer.data());
    FAboveCount = Scan(Split, Count, FBuffer.data() + FSplit);
    return NextLevel == std::numeric_limits<int>::max() ? -1 : NextLevel;
}

int TOutwardTies::CountWithin(int Distance) const
{
    // Positions are int, so the sums stay far from overflowing for any list an int can count.
    const long long Highest = static_cast<long long>(FStart) + Distance;
    const long long Lowest = static_cast<long long>(FStart) - Distance;
    const int *AboveEnd = Above() + FAboveCount;
    const int *BelowEnd = Below() + FBelowCount;
    const int *UpTo =
        std::upper_bound(Above(), AboveEnd, Highest, [](long long Value, int Position) { return Value < Position; });
    const int *From =
        std::lower_bound(Below(), BelowEnd, Lowest, [](int Position, long long Value) { return Position < Value; });
    return int((UpTo - Above()) + (BelowEnd - From));
}

int TOutwardTies::At(int Rank) const
{
    // The smallest distance from the start that holds more than Rank ties.
    int Low = 0;
    int High = 0;
    if (FAboveCount > 0)
        High = Above()[FAboveCount - 1] - FStart;
    if (FBelowCount > 0)
        High = std::max(High, FStart - Below()[0]);
    while (Low < High) {
        const int Middle = Low + (High - Low) / 2;
        if (CountWithin(Middle) > Rank)
            High = Middle;
        else
            Low = Middle + 1;
    }
    const int Before = Low > 0 ? CountWithin(Low - 1) : 0;
    const int Longer = FStart + Low;
    const bool HasLonger = std::binary_search(Above(), Above() + FAboveCount, Longer);
    // At one distance the longer side comes first; the shorter one is second, or alone.
    return Rank == Before && HasLonger ? Longer : FStart - Low;
}

void TOutwardTies::Erase(int Rank)
{
    const int Position = At(Rank);
    const bool IsAbove = Position >= FStart;
    int *Side = FBuffer.data() + (IsAbove ? FSplit : 0);
    size_t &Filled = IsAbove ? FAboveCount : FBelowCount;
    int *End = Side + Filled;
    int *It = std::lower_bound(Side, End, Position);
    std::copy(It + 1, End, It);
    --Filled;
}
