#pragma once

#include <cstddef>
#include <vector>

// The candidates of one draw that share the lowest recent-play count, in the order the draw
// tries them: the start (the nearest length), start + 1, start - 1, start + 2, ... (the longer
// side first at the same distance). A list holds tens of thousands of candidates and most of
// them tie, while a draw takes one or two: the ties are kept as the two sides of the start,
// each in list order, and a rank is found by search instead of putting every tie in order.
class TOutwardTies
{
public:
    // Keeps the positions of Counts[0, Count) that hold Level; the smallest count above Level,
    // -1 when there is none.
    int Collect(const int *Counts, int Count, int Start, int Level);
    int Size() const { return int(FBelowCount + FAboveCount); }
    // The list position of the tie at Rank (0 <= Rank < Size()) in the draw's order.
    int At(int Rank) const;
    void Erase(int Rank);
    // Visit(Rank, Position) for every tie, in the draw's order.
    template <class F>
    void ForEach(F &&Visit) const
    {
        size_t A = 0;
        size_t B = FBelowCount;
        for (int Rank = 0; A < FAboveCount || B > 0; ++Rank) {
            const bool TakeAbove = A < FAboveCount && (B == 0 || Above()[A] - FStart <= FStart - Below()[B - 1]);
            Visit(Rank, TakeAbove ? Above()[A++] : Below()[--B]);
        }
    }

private:
    // The ties at most Distance away from the start.
    int CountWithin(int Distance) const;

    int FStart = 0;
    // The ties below the split (at most Split of them) from the front of the buffer, and those
    // from the split on from FSplit: one list-sized buffer, kept between draws, holds both.
    std::vector<int> FBuffer;
    size_t FSplit = 0;
    size_t FBelowCount = 0;
    size_t FAboveCount = 0;
    const int *Below() const { return FBuffer.data(); }
    const int *Above() const { return FBuffer.data() + FSplit; }
};
