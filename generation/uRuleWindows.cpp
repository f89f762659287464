/*
 * Turns a rule's settings and a slot's minute into the bounds within which plays are looked for;
 * TDateTime counts in days, so hours are divided by 24.
 */
#include "generation/uRuleWindows.h"

#include "rules/uArFreqGroups.h"
#include "rules/uArSeparations.h"

bool FrequencyPlayWindow(const TArFreqGroup &Group, TDateTime Day, int Minute, TDateTime &From, TDateTime &To)
{
    To = AtDayMinute(Day, Minute);
    if (Group.FPeriod == TArFreqPeriod::Hours) {
        From = To - Group.Freq / 24.0;
        return true;
    }
    if (Group.FPeriod == TArFreqPeriod::Days && Group.Freq > 1) {
        // With Freq 3 the window opens at midnight two days before Day.
        From = Day - (Group.Freq - 1);
        return true;
    }
    return false;
}

TMaximumWindow MaximumWindow(int Hours, int Minute)
{
    return {Minute - 60 * Hours, Minute + 60 * Hours};
}

void SeparationDailyWindow(const TArSeparations &Schedule, int Minute, TDateTime &From, TDateTime &To)
{
    From = Schedule.WindowStartMs(Minute) / double(MsPerDay);
    To = Schedule.WindowEndMs(Minute) / double(MsPerDay);
}
