#pragma once

// Where each rule looks for the plays that refuse a song, written once: the draw tests a
// candidate with these, and the day check judges a finished day with the very same tests, so
// the two can never disagree about what "within 2 days before", "±168 hours" or "at this time
// on the days before" count from. A rule that joins the draw adds its window here.

#include "core/uTDateTime.h"
#include "core/uTimeUnits.h"
#include "generation/uRandClassess.h"

#include <algorithm>
#include <vector>

struct TArFreqGroup;
class TArSeparations;

// A moment Minute minutes into Day.
inline TDateTime AtDayMinute(TDateTime Day, int Minute)
{
    return Day + Minute / double(MinutesPerDay);
}

// A frequency group counted in hours, against the day's own draws: a draw at T blocks Minute
// while the two are closer than the gap; an earlier draw also blocks at exactly the gap, so
// "every two hours" never yields 10:00 and 12:00.
inline bool WithinHourGap(int T, int Minute, int Freq)
{
    const int Gap = 60 * Freq;
    return T > Minute ? T - Gap < Minute : T + Gap >= Minute;
}

// A frequency group against the plays before the day: hours count back from the slot, days
// from midnight Freq - 1 days before the day (a group of 2 days refuses a song played
// yesterday). False when the group asks about no stored play (a group of 1 day only keeps the
// song off the rest of its own day).
bool FrequencyPlayWindow(const TArFreqGroup &Group, TDateTime Day, int Minute, TDateTime &From, TDateTime &To);

// The maximum of a group over MaxPeriodHours either side of the slot. The day's own draws
// count strictly inside the window; plays before the day count from the window's start to the
// day's start, when the window reaches back that far.
struct TMaximumWindow
{
    int FromMinute = 0; // exclusive, may be negative
    int ToMinute = 0;   // exclusive
    bool CountsDraw(int DrawMinute) const { return FromMinute < DrawMinute && DrawMinute < ToMinute; }
    bool ReachesBeforeDay() const { return FromMinute < 0; }
};
TMaximumWindow MaximumWindow(int Hours, int Minute);

// The separation schedule's time of day around Minute, as fractions of a day (not before 00:00,
// not after 23:59:59.999), looked for on each of the schedule's days before the day.
void SeparationDailyWindow(const TArSeparations &Schedule, int Minute, TDateTime &From, TDateTime &To);

// A day already placed is judged in two walks, each in the order that is most lenient for its
// rules, since a generation fills a day in its own order and a draw judged earlier never saw
// what came later: the separations and frequency groups from the day's end back to its start
// (each song against the plays after it), the maximum from the start on (each song against the
// plays before it). A generated day comes out clean; what no order allows is found.
inline bool RuleJudgedBackwards(TRuleKind Kind)
{
    return Kind != TRuleKind::MaximumPlays;
}

// The rows in the order of one walk: by start (ties in row order), reversed for the backward
// walk; rows with a negative start are not placed and left out.
inline std::vector<int> DayJudgeOrder(const std::vector<int> &Starts, bool Backwards)
{
    std::vector<int> Order;
    for (int Row = 0; Row < int(Starts.size()); ++Row)
        if (Starts[size_t(Row)] >= 0)
            Order.push_back(Row);
    std::stable_sort(Order.begin(), Order.end(),
                     [&Starts](int A, int B) { return Starts[size_t(A)] < Starts[size_t(B)]; });
    if (Backwards)
        std::reverse(Order.begin(), Order.end());
    return Order;
}
