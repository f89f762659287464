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
            const bool TakeAbove = A < FAboveCount && (B == 0 || FAbove[A] - FStart <= FStart - FBelow[B - 1]);
            Visit(Rank, TakeAbove ? FAbove[A++] : FBelow[--B]);
        }
    }

private:
    // The ties at most Distance away from the start.
    int CountWithin(int Distance) const;

    int FStart = 0;
    // Ascending positions below the start, and from the start on; only the first counts are in
    // use (the buffers keep their size between draws).
    std::vector<int> FBelow;
    std::vector<int> FAbove;
    size_t FBelowCount = 0;
    size_t FAboveCount = 0;
};
