/*
 * Tests the checks and conversions used when rules are edited, with no dialog involved. Range
 * checks return the message to show, which is empty when the range is accepted. Other helpers
 * convert day and month to a day number and back, move values between a form and a frequency
 * group, and decide whether a profile name is free and which labels stay. Range ends are given as
 * the user picks them, in hours or in day and month.
 */
#include "RestrictionsTestEnv.h"

#include "rules/uArDisabledLabels.h"
#include "rules/uRuleEditChecks.h"
#include "rules/uTimeProfilesManager.h"

using namespace Qt::Literals::StringLiterals;

namespace {

TEST(RuleEditorChecks, HourRangesNeedTheStartBeforeTheEnd)
{
    struct TCase
    {
        int From;
        int To;
        bool Accepted;
    };
    // Equal hours are refused because such a range would be empty. The end may be 24, which lets a
    // range run to midnight.
    const TCase Cases[] = {{10, 10, false}, {0, 24, true}, {11, 10, false}, {23, 24, true}};
    for (const TCase &C : Cases)
        EXPECT_EQ(HourRangeError(C.From, C.To).isEmpty(), C.Accepted) << C.From << "-" << C.To;
    EXPECT_EQ(HourRangeError(10, 10), u"Godzina początkowa musi być mniejsza niż godzina końcowa."_s);
}

TEST(RuleEditorChecks, DateRangesNeedTheStartBeforeTheEndWithinOneYear)
{
    struct TCase
    {
        int FromDay, FromMonth, ToDay, ToMonth;
        bool Accepted;
    };
    const TCase Cases[] = {
        {1, 3, 1, 3, false},   // the same day
        {31, 12, 1, 1, false}, // across the new year
        {1, 3, 2, 3, true},    // the same month, later day
        {31, 1, 1, 2, true},   // a later month with a smaller day
        {15, 6, 14, 6, false}, // the same month, earlier day
    };
    for (const TCase &C : Cases)
        EXPECT_EQ(DateRangeError(C.FromDay, C.FromMonth, C.ToDay, C.ToMonth).isEmpty(), C.Accepted)
            << C.FromDay << "." << C.FromMonth << " - " << C.ToDay << "." << C.ToMonth;
    EXPECT_EQ(DateRangeError(1, 3, 1, 3), u"Data początkowa musi być wcześniejsza niż data końcowa."_s);
}

TEST(RuleEditorChecks, MonthsLimitTheDayAndDaysCountInACommonYear)
{
    // February allows 29 here, although the day numbers below count a year of 365 days.
    const int Expected[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    for (int M = 1; M <= 12; ++M)
        EXPECT_EQ(EditorDaysInMonth(M), Expected[M - 1]) << "month " << M;

    struct TCase
    {
        int Day, Month, Number;
    };
    // 28 February is 31 + 28 = 59, so 1 March is 60 in any year. Each pair is converted in both
    // directions.
    const TCase Cases[] = {{1, 1, 1}, {28, 2, 59}, {1, 3, 60}, {1, 12, 335}, {31, 12, 365}};
    for (const TCase &C : Cases) {
        EXPECT_EQ(DayOfCommonYear(C.Day, C.Month), C.Number) << C.Day << "." << C.Month;
        int Day = 0;
        int Month = 0;
        CommonYearDayToDate(C.Number, Day, Month);
        EXPECT_EQ(Day, C.Day);
        EXPECT_EQ(Month, C.Month);
    }
    // The one day a common year lacks still gets a number, the day after 28 February.
    EXPECT_EQ(DayOfCommonYear(29, 2), 60);
}

TEST(RuleEditorChecks, FrequencyGroupFormRoundTrip)
{
    // Only the maximum row checked, 3 times per week.
    TFreqGroupForm Form;
    // MaxPeriod and FreqUnit are positions in the unit lists: 1 stands for Week and 0 for Hours. A
    // row that is off is stored as -1, but its unit is stored all the same.
    Form.MaxOn = true;
    Form.Max = 3;
    Form.MaxPeriod = 1;
    Form.FreqUnit = 0;
    TArFreqGroup Group;
    FormToFreqGroup(Form, Group);
    EXPECT_EQ(Group.Freq, -1);
    EXPECT_EQ(Group.FPeriod, TArFreqPeriod::Hours);
    EXPECT_EQ(Group.Max, 3);
    EXPECT_EQ(Group.MPeriod, TArMaxPeriod::Week);

    // Nothing selected in a unit list stores days and one day.
    TFreqGroupForm Bare;
    Bare.FreqOn = true;
    Bare.Freq = 5;
    // Group still holds the maximum of 3 per week from above, so the conversion must also
    // overwrite the fields of a row that is off.
    FormToFreqGroup(Bare, Group);
    EXPECT_EQ(Group.Freq, 5);
    EXPECT_EQ(Group.FPeriod, TArFreqPeriod::Days);
    EXPECT_EQ(Group.Max, -1);
    EXPECT_EQ(Group.MPeriod, TArMaxPeriod::Day);

    // An hourly maximum has no choice in the dialog: nothing is selected.
    TArFreqGroup Hourly;
    Hourly.Max = 2;
    Hourly.MPeriod = TArMaxPeriod::Hour;
    const TFreqGroupForm Shown = FreqGroupToForm(Hourly);
    EXPECT_TRUE(Shown.MaxOn);
    EXPECT_EQ(Shown.MaxPeriod, -1);
    EXPECT_FALSE(Shown.FreqOn);
    EXPECT_EQ(Shown.FreqUnit, 1);
}

TEST(RuleEditorChecks, YearOptionTexts)
{
    // With true as the last argument two different years are joined and equal ones shown once;
    // with false the second year is ignored.
    EXPECT_EQ(YearOptionText(1990, 1990, true), u"1990"_s);
    EXPECT_EQ(YearOptionText(1980, 1990, true), u"1980 - 1990"_s);
    EXPECT_EQ(YearOptionText(1985, 1999, false), u"1985"_s);
}

TEST(RuleEditorChecks, ProfileNamesAreUniqueIgnoringCaseButAProfileKeepsItsOwn)
{
    TTimeProfilesManager Profiles;
    Profiles.AddProfile(u"Rano"_s);
    TTimeProfileData *Evening = Profiles.AddProfile(u"Wieczór"_s);
    // The last argument is the profile being edited, or null for a new one. Its own name is
    // skipped in the comparison, so Wieczór may become wieczór but not rano.
    EXPECT_FALSE(ProfileNameFree(Profiles, u"RANO"_s, nullptr));
    EXPECT_TRUE(ProfileNameFree(Profiles, u"Noc"_s, nullptr));
    EXPECT_TRUE(ProfileNameFree(Profiles, u"wieczór"_s, Evening));
    EXPECT_FALSE(ProfileNameFree(Profiles, u"rano"_s, Evening));
}

TEST(RuleEditorChecks, LabelsMissingFromTheLibraryAreDropped)
{
    TArDisabledLabels Labels;
    Labels.Add(u"Alfa"_s, 1);
    Labels.Add(u"Beta"_s, 2);
    Labels.Add(u"Gamma"_s, 3);
    // The predicate tells whether a label id still exists, and the result tells whether an entry
    // was dropped. Keeping everything gives false; refusing id 2 gives true and leaves 1 and 3.
    EXPECT_FALSE(KeepExistingLabels(Labels, [](int) { return true; }));
    EXPECT_TRUE(KeepExistingLabels(Labels, [](int Id) { return Id != 2; }));
    ASSERT_EQ(Labels.Count(), 2);
    EXPECT_EQ(Labels.LabelIdAt(0), 1);
    EXPECT_EQ(Labels.LabelIdAt(1), 3);
    EXPECT_TRUE(Labels.Modified());
}

} // namespace
