/*
 * Converts between what the rule dialogs hold and what the rules store, and checks names and
 * ranges. The functions keep no state between calls; results go back by value or into the
 * arguments passed by reference. Days are numbered in a year of 365 days, although the editor
 * offers 29 February.
 */
#include "rules/uRuleEditChecks.h"

#include "rules/uArDisabledLabels.h"
#include "rules/uTimeProfilesManager.h"

#include <algorithm>
#include <array>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr std::array<int, 12> CommonYearMonthDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

} // namespace

QString HourRangeError(int From, int To)
{
    if (From < To)
        return {};
    return u"Godzina początkowa musi być mniejsza niż godzina końcowa."_s;
}

int EditorDaysInMonth(int Month)
{
    switch (Month) {
    case 1:
    case 3:
    case 5:
    case 7:
    case 8:
    case 10:
    case 12: return 31;
    case 2: return 29;
    default: return 30;
    }
}

int DayOfCommonYear(int Day, int Month)
{
    Month = std::clamp(Month, 1, 12);
    int Number = 0;
    for (int M = 1; M < Month; ++M)
        Number += CommonYearMonthDays[size_t(M - 1)];
    // 1 March gives 31 + 28 + 1 = 60 and 29 February gives 31 + 29 = 60, so both share a number;
    // 31 December gives 334 + 31 = 365.
    return Number + std::clamp(Day, 1, EditorDaysInMonth(Month));
}

void CommonYearDayToDate(int DayNumber, int &Day, int &Month)
{
    DayNumber = std::clamp(DayNumber, 1, 365);
    Month = 1;
    // 60 loses 31 and then 28, which leaves 1 March. The clamp to 365 leaves at most 31 for
    // December, so the loop stops before the table ends.
    while (DayNumber > CommonYearMonthDays[size_t(Month - 1)]) {
        DayNumber -= CommonYearMonthDays[size_t(Month - 1)];
        ++Month;
    }
    Day = DayNumber;
}

QString DateRangeError(int FromDay, int FromMonth, int ToDay, int ToMonth)
{
    if (ToMonth > FromMonth || (ToMonth == FromMonth && FromDay < ToDay))
        return {};
    return u"Data początkowa musi być wcześniejsza niż data końcowa."_s;
}

TFreqGroupForm FreqGroupToForm(const TArFreqGroup &Group)
{
    TFreqGroupForm Form;
    Form.FreqOn = Group.Freq != -1;
    if (Form.FreqOn)
        Form.Freq = Group.Freq;
    const bool KnownUnit = Group.FPeriod == TArFreqPeriod::Hours || Group.FPeriod == TArFreqPeriod::Days;
    Form.FreqUnit = KnownUnit ? int(Group.FPeriod) : -1;
    Form.MaxOn = Group.Max != -1;
    if (Form.MaxOn)
        Form.Max = Group.Max;
    // The form offers day, week and month only.
    const int MPeriod = int(Group.MPeriod);
    // Rows count from 0, so the enum number loses one here and FormToFreqGroup adds it back.
    Form.MaxPeriod = MPeriod >= int(TArMaxPeriod::Day) && MPeriod <= int(TArMaxPeriod::Month) ? MPeriod - 1 : -1;
    return Form;
}

void FormToFreqGroup(const TFreqGroupForm &Form, TArFreqGroup &Group)
{
    Group.Freq = Form.FreqOn ? Form.Freq : -1;
    // A unit with nothing selected (-1) is stored as days.
    Group.FPeriod = Form.FreqUnit == 0 ? TArFreqPeriod::Hours : TArFreqPeriod::Days;
    Group.Max = Form.MaxOn ? Form.Max : -1;
    Group.MPeriod = Form.MaxPeriod >= 0 && Form.MaxPeriod <= 2 ? TArMaxPeriod(Form.MaxPeriod + 1) : TArMaxPeriod::Day;
}

bool ProfileNameFree(const TTimeProfilesManager &Profiles, const QString &Name, const TTimeProfileData *Edited)
{
    for (int I = 0; I < Profiles.Count(); ++I) {
        const TTimeProfileData *Profile = Profiles.ProfileAt(I);
        // Edited is recognised by its address, so a profile may keep its name or change only its
        // letter case.
        if (Profile != Edited && Profile->Name().compare(Name, Qt::CaseInsensitive) == 0)
            return false;
    }
    return true;
}

QString YearOptionText(int From, int To, bool Range)
{
    if (!Range || From == To)
        return QString::number(From);
    return u"%1 - %2"_s.arg(From).arg(To);
}

bool KeepExistingLabels(TArDisabledLabels &Labels, const std::function<bool(int LabelId)> &LabelExists)
{
    bool Dropped = false;
    // Goes from the end, so that a deletion shifts only the indexes already checked.
    for (int I = Labels.Count() - 1; I >= 0; --I)
        if (!LabelExists(Labels.LabelIdAt(I))) {
            Labels.Delete(I);
            Dropped = true;
        }
    if (Dropped)
        Labels.MarkModified();
    return Dropped;
}
