#pragma once

#include "rules/uArFreqGroups.h"

#include <QString>

#include <functional>

class TTimeProfilesManager;
class TTimeProfileData;

// The checks and conversions of the rule editors' dialogs, kept out of the windows so that the
// tests and the command line reach them. A check answers with the message the dialog shows, or
// an empty text when the input is accepted.

// ---- Hour ranges of a time restriction (whole hours 0..24)
QString HourRangeError(int From, int To);

// ---- Day ranges of a time restriction (day and month, stored as a day of a common year)
// The largest day the editor offers for Month (1..12): February always allows 29, because a
// range is entered once for every year.
int EditorDaysInMonth(int Month);
// The day number within a common year (1 January = 1). A 29 February counts as the day after
// 28 February, which in a leap year is that day itself.
int DayOfCommonYear(int Day, int Month);
// The opposite of DayOfCommonYear for 1..365; numbers outside are clamped.
void CommonYearDayToDate(int DayNumber, int &Day, int &Month);
QString DateRangeError(int FromDay, int FromMonth, int ToDay, int ToMonth);

// ---- Frequency groups: the two rows of the group dialog
struct TFreqGroupForm
{
    bool FreqOn = false;
    int Freq = 1;
    int FreqUnit = -1; // 0 "godzin", 1 "dni", -1 nothing selected
    bool MaxOn = false;
    int Max = 1;
    int MaxPeriod = -1; // 0 "dzień", 1 "tydzień", 2 "miesiąc", -1 nothing selected
    friend bool operator==(const TFreqGroupForm &, const TFreqGroupForm &) = default;
};
TFreqGroupForm FreqGroupToForm(const TArFreqGroup &Group);
// Name is set by the caller; an unchecked row stores -1.
void FormToFreqGroup(const TFreqGroupForm &Form, TArFreqGroup &Group);

// ---- Time profiles
// Whether Name is free for Edited (nullptr for a new profile): no other profile has it,
// letter case ignored.
bool ProfileNameFree(const TTimeProfilesManager &Profiles, const QString &Name, const TTimeProfileData *Edited);

// ---- Characteristic options of years
// "1990" or "1990 - 1999"; equal years give the single year.
QString YearOptionText(int From, int To, bool Range);

// ---- Label restrictions
class TArDisabledLabels;
// Drops every restricted label for which LabelExists is false; true when one was dropped (the
// caller then saves the file).
bool KeepExistingLabels(TArDisabledLabels &Labels, const std::function<bool(int LabelId)> &LabelExists);
