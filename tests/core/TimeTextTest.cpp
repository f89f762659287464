#include "TestEnv.h"
#include "core/uArError.h"
#include "core/uArUtils.h"

#include <climits>
#include <functional>

namespace {

struct TMsCase
{
    int Ms;
    const char16_t *Expected;
};

void ExpectTexts(const char *Routine, const std::function<QString(int)> &Fn, std::initializer_list<TMsCase> Cases)
{
    for (const TMsCase &C : Cases)
        EXPECT_EQ(Fn(C.Ms), QString::fromUtf16(C.Expected)) << Routine << "(" << C.Ms << ")";
}

} // namespace

TEST(DurationTexts, MsToMMSSmmm)
{
    ExpectTexts("MsToMMSSmmm", MsToMMSSmmm,
                {{61005, u"01:01.005"},
                 {-1, u"00:00:000"},
                 {0, u"00:00.000"},
                 {599999, u"09:59.999"},
                 {6000000, u"100:00.000"}});
}

TEST(DurationTexts, MsToHHMMSSmmm)
{
    ExpectTexts("MsToHHMMSSmmm", MsToHHMMSSmmm,
                {{3600000 * 100, u"100:00:00.000"},
                 {-5, u"00:00:00:000"},
                 {0, u"00:00:00.000"},
                 {3723004, u"01:02:03.004"},
                 {86399999, u"23:59:59.999"}});
}

TEST(DurationTexts, MsToMMSSRoundsHalvesToEven)
{
    ExpectTexts("MsToMMSS", MsToMMSS,
                {{1500, u"00:02"},
                 {2500, u"00:02"},
                 {3500, u"00:04"},
                 {2501, u"00:03"},
                 {499, u"00:00"},
                 {59500, u"01:00"},
                 {6000000, u"100:00"},
                 {-1, u"00:00"},
                 {-600, u"00:00"},
                 {INT_MIN, u"00:00"}});
}

TEST(DurationTexts, MsToHHMMDropsSeconds)
{
    ExpectTexts("MsToHHMM", MsToHHMM,
                {{0, u"00:00"},
                 {-5, u"00:00"},
                 {59999, u"00:00"},
                 {3599999, u"00:59"},
                 {3660000, u"01:01"},
                 {3600000 * 100, u"100:00"}});
}

TEST(DurationTexts, SecondsToHMS)
{
    ExpectTexts("SecondsToHMS", SecondsToHMS,
                {{0, u"00:00:00"},
                 {3661, u"01:01:01"},
                 {360000, u"100:00:00"},
                 {-61, u"-00:01:01"},
                 {INT_MIN, u"-596523:14:07"}});
}

TEST(DurationTexts, DateTimeToHMSCountsWholeDaysAsHours)
{
    EXPECT_EQ(DateTimeToHMS(0), u"00:00:00");
    EXPECT_EQ(DateTimeToHMS(1.5), u"36:00:00");
    EXPECT_EQ(DateTimeToHMS(0.5 + 61.0 / 86400), u"12:01:01");
}

TEST(DurationTexts, RangesAndTemplates)
{
    EXPECT_EQ(HourRangeText(6, 10), u"06:00 - 10:00");
    EXPECT_EQ(HourRangeText(12, 23), u"12:00 - 23:00");
    EXPECT_EQ(DayRangeText(1, 32), u"01 styczeń - 01 luty");
    EXPECT_EQ(DayRangeText(60, 365), u"01 marzec - 31 grudzień");
    EXPECT_EQ(FormatTimeTemplate(QStringLiteral("$H:$m:$s ($h)"), 3723000), u"01:02:03 (01)");
    EXPECT_EQ(FormatTimeTemplate(QStringLiteral("bez pól"), 3723000), u"bez pól");
}

TEST(TimeTextParsing, SplitTimeText)
{
    struct TCase
    {
        const char16_t *Text;
        int H, M, S, Ms;
    };
    const TCase Cases[] = {
        {u"3:25.120", 0, 3, 25, 120}, {u"1:02:03", 1, 2, 3, 0},
        {u"1:02:75", 1, 2, 75, 0},                            // without milliseconds the seconds are not capped
        {u"1:02:75.5", 1, 2, 59, 5},                          // with them they are, and ".5" is 5 ms
        {u"90", 0, 0, 90, 0},         {u" 1: 5", 0, 1, 5, 0}, // blanks read as zeros
        {u"ab:cd.ef", 0, 0, 0, 0},    {u"", 0, 0, 0, 0},
        {u"-5:10", 0, 0, 10, 0},                                // no negative fields
        {u"1:2:3:4", 1, 2, 0, 0},     {u"99999:1", 0, 0, 1, 0}, // beyond 16 bits
    };
    for (const TCase &C : Cases) {
        const TTimeFields F = SplitTimeText(QString::fromUtf16(C.Text));
        const auto Where = QString::fromUtf16(C.Text).toStdString();
        EXPECT_EQ(F.Hours, C.H) << Where;
        EXPECT_EQ(F.Minutes, C.M) << Where;
        EXPECT_EQ(F.Seconds, C.S) << Where;
        EXPECT_EQ(F.Ms, C.Ms) << Where;
    }
}

TEST(TimeTextParsing, TimeTextToMs)
{
    EXPECT_EQ(TimeTextToMs(QStringLiteral("3:25.120")), 205120);
    EXPECT_EQ(TimeTextToMs(QStringLiteral("1:02:03")), 3723000);
    EXPECT_EQ(TimeTextToMs(QStringLiteral("garbage")), 0);
    EXPECT_EQ(TimeTextToMs(QStringLiteral("65535:00:00")), INT_MAX);
    // Round trip with the display forms other windows edit.
    EXPECT_EQ(TimeTextToMs(MsToMMSSmmm(61005)), 61005);
    EXPECT_EQ(TimeTextToMs(MsToHHMMSSmmm(3723004)), 3723004);
}

TEST(TimeTextParsing, TimeTextToDateTimeRejectsOutOfRangeFields)
{
    TDateTime Value = -1;
    ASSERT_TRUE(TryTimeTextToDateTime(QStringLiteral("12:30:00"), Value));
    EXPECT_EQ(TimeOfDayMs(Value), (12 * 60 + 30) * 60000);
    ASSERT_TRUE(TryTimeTextToDateTime(QStringLiteral("23:59:59.999"), Value));
    EXPECT_EQ(TimeOfDayMs(Value), 86399999);
    for (const char16_t *Bad : {u"24:00:00", u"10:60", u"1:00:00.1000", u"1:60:00"})
        EXPECT_FALSE(TryTimeTextToDateTime(QString::fromUtf16(Bad), Value)) << QString::fromUtf16(Bad).toStdString();
    EXPECT_THROW(TimeTextToDateTime(QStringLiteral("25:00:00")), EArError);
}

TEST(TimeTextParsing, HMSToSeconds)
{
    struct TCase
    {
        const char16_t *Text;
        int Seconds;
    };
    const TCase Cases[] = {
        {u"01:30", 3630}, // a single ":" separates hours and seconds
        {u"1:02:03", 3723}, {u"1:75:80", 3600 + 59 * 60 + 59},
        {u"45", 45},        {u"90", 59},
        {u"", 0},           {u" 1: 2: 3", 3723},
        {u"x:y", 0},        {u"999999999:00:00", INT_MAX / 3600 * 3600},
    };
    for (const TCase &C : Cases)
        EXPECT_EQ(HMSToSeconds(QString::fromUtf16(C.Text)), C.Seconds) << QString::fromUtf16(C.Text).toStdString();
}

TEST(Conversions, SecondsAndMinutes)
{
    EXPECT_EQ(DateTimeToSeconds(1.5), 129600);
    EXPECT_EQ(DateTimeToSeconds(45000.25), 45000LL * 86400 + 21600); // beyond 32 bits
    EXPECT_DOUBLE_EQ(SecondsToDateTime(129600), 1.5);
    EXPECT_EQ(MsToHourOfDay(25 * 3600000), 1);
    EXPECT_EQ(MsToHourOfDay(3599999), 0);
    EXPECT_EQ(MsToHourOfDay(-3600000), 23);
    EXPECT_EQ(MsToMinutes(90000), 2);
    EXPECT_EQ(MsToMinutes(150000), 2);
    EXPECT_EQ(MsToMinutes(89999), 1);
    EXPECT_EQ(MsToMinutes(30000), 0);
    EXPECT_EQ(SecondsToMinutes(119), 1);
}

TEST(Conversions, PackSmallIntsRoundTrips)
{
    const std::pair<int, int> Cases[] = {{3, 7}, {-2, 65535}, {0x7FFF, 0}, {-32768, 1}};
    for (const auto &[High, Low] : Cases) {
        int H = 0, L = 0;
        UnpackSmallInts(PackSmallInts(High, Low), H, L);
        EXPECT_EQ(H, High);
        EXPECT_EQ(L, Low);
    }
    EXPECT_EQ(PackSmallInts(1, 2), 65538);
    EXPECT_EQ(PackSmallInts(0, -1), 0xFFFF); // only the low 16 bits of Low count
}

TEST(TextHelpers, SmallTexts)
{
    EXPECT_EQ(TwoDigits(5), u"05");
    EXPECT_EQ(TwoDigits(10), u"10");
    EXPECT_EQ(TwoDigits(123), u"123");
    EXPECT_EQ(TwoDigits(-5), u"-05");
    EXPECT_EQ(QuoteItems(QStringLiteral("a, b ,c")), u"\"a\",\"b\",\"c\"");
    EXPECT_EQ(RemoveQuotes(QStringLiteral("\"a\",\"b\"")), u"a,b");
    EXPECT_EQ(FileTitle(QStringLiteral("C:\\Plan\\20201201.plp.bak")), u"20201201");
    EXPECT_EQ(FileTitle(QStringLiteral("/a/b.c/d.e")), u"d");
    EXPECT_EQ(TextBeforeDot(QStringLiteral("abc")), u"abc");
    EXPECT_EQ(TextBeforeDot(QStringLiteral("a.b.c")), u"a");
    EXPECT_EQ(CountChar(u':', QStringLiteral("1:2:3")), 2);
    EXPECT_EQ(BoolToText(true), u"1");
    EXPECT_EQ(BoolToText(false), u"0");
}

TEST(TextHelpers, TextToBool)
{
    struct TCase
    {
        const char16_t *Text;
        bool Default;
        bool Expected;
    };
    const TCase Cases[] = {
        {u"1", false, true},    {u"TRUE", false, true},  {u"true", false, true},
        {u"0", true, false},    {u"False", true, false}, {u"yes", true, true},
        {u"yes", false, false}, {u"", true, true},       {u"2", false, false},
    };
    for (const TCase &C : Cases)
        EXPECT_EQ(TextToBool(QString::fromUtf16(C.Text), C.Default), C.Expected)
            << QString::fromUtf16(C.Text).toStdString() << " default " << C.Default;
}

TEST(TextHelpers, ParseYearRange)
{
    struct TCase
    {
        const char16_t *Text;
        int From, To;
        bool Range;
    };
    const TCase Cases[] = {
        {u"1980 - 1989", 1980, 1989, true}, {u"1985", 1985, -1, false},   {u"abc", 2000, -1, false},
        {u"1970-x", 1970, 2000, true},      {u"-1990", 2000, 1990, true},
    };
    for (const TCase &C : Cases) {
        int From = 0, To = 0;
        EXPECT_EQ(ParseYearRange(QString::fromUtf16(C.Text), From, To), C.Range);
        EXPECT_EQ(From, C.From) << QString::fromUtf16(C.Text).toStdString();
        EXPECT_EQ(To, C.To) << QString::fromUtf16(C.Text).toStdString();
    }
}

TEST(WaitCursor, NestsAndNeverGoesBelowZero)
{
    QList<bool> Calls;
    SetWaitCursorHandler([&](bool Busy) { Calls.append(Busy); });
    BeginWait();
    {
        TWaitCursor Inner;
        EXPECT_EQ(WaitCount(), 2);
    }
    EndWait();
    EndWait(); // one too many must not leave the counter at -1
    BeginWait();
    EndWait();
    SetWaitCursorHandler({});
    EXPECT_EQ(Calls, (QList<bool>{true, false, true, false}));
    EXPECT_EQ(WaitCount(), 0);
}
