/*
 * Checks clock packages, which are ordered lists of clock files laid over consecutive days, from
 * their XML file to the day files they end up in. A test writes clocks or a package list into the
 * fixture's home folder, calls Load, Save or ApplyPackage, and then judges the outcome by reading
 * files back from disk. ApplyPackage asks through a callback before it changes anything, so the
 * tests also record what was asked and what a refusal leaves behind.
 */
#include "ClocksTestEnv.h"

#include "clocks/uClockModel.h"
#include "clocks/uTimerPackeges.h"
#include "core/uArUtils.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace {

class TTimerPackagesTest : public TClocksTest
{
protected:
    // Saves a clock that carries nothing but its name and returns the path to put in a package, so
    // a plan file can later be traced to the clock it came from.
    QString NamedClock(const QString &Name)
    {
        const QString Path = HomeFile(u"Zegary/"_s + Name + u".ctm"_s);
        TClockModel Clock;
        Clock.SetName(Name);
        EXPECT_TRUE(Clock.SaveClock(Path, true));
        return Path;
    }
    static QString PlanName(TDateTime Day)
    {
        TClockModel Clock;
        Clock.LoadClock(DayFileName(TDayFileKind::Plan, Day));
        return Clock.Name();
    }
    const TDateTime March1 = EncodeDate(QDate(2024, 3, 1));
};

} // namespace

TEST_F(TTimerPackagesTest, FileReadsAndWritesBackByteForByte)
{
    const QString Path = CopyFixture(u"zestawy.xml"_s);
    TTimerPackageList L;
    L.Load(Path);
    ASSERT_EQ(L.Count(), 2);
    // The last id is kept apart from the count: two packages, yet 7, so ids may have gaps.
    EXPECT_EQ(L.LastId(), 7);
    const TTimerPackage *Week = L.FindById(u"1"_s);
    ASSERT_TRUE(Week);
    EXPECT_EQ(Week->Name, u"Tydzień & weekend"_s);
    ASSERT_EQ(Week->ClockCount(), 2);
    EXPECT_EQ(Week->ClockAt(0).Path, u"C:/Zegary/Poranek.ctm"_s);
    // An entry without a clock still takes a day: it counts in ClockCount and in the "2 dni" of
    // the caption.
    EXPECT_FALSE(Week->ClockAt(1).HasClock());
    EXPECT_EQ(Week->Caption(), u"Tydzień & weekend (2 dni)"_s);
    const QString Copy = HomeFile(u"kopia.xml"_s);
    ASSERT_TRUE(L.Save(Copy));
    EXPECT_EQ(ReadFileBytes(Copy), Fixture(u"zestawy.xml"_s));
}

TEST_F(TTimerPackagesTest, IdsAndDuplicates)
{
    // A package nested in a group, with its clock one element deeper, must still be found. Three
    // package elements give a count of two, and id 3 resolves to the first of its two bearers, A.
    WriteFileBytes(HomeFile(u"zestawy.xml"_s),
                   "<packages>\r\n<group><package id=\"3\" name=\"A\"><x><clock file=\"a\"/></x></package></group>\r\n"
                   "<package id=\"3\" name=\"B\"/>\r\n<package id=\"x\" name=\"C\"/>\r\n</packages>\r\n");
    TTimerPackageList L;
    L.Load(HomeFile(u"zestawy.xml"_s));
    ASSERT_EQ(L.Count(), 2);
    EXPECT_EQ(L.FindById(u"3"_s)->Name, u"A"_s);
    EXPECT_EQ(L.FindById(u"3"_s)->ClockCount(), 1);
    EXPECT_EQ(L.LastId(), 3);
    // The id "x" plays no part in the last id, so the new package gets 3 + 1 = 4.
    TTimerPackage *New = L.NewPackage();
    EXPECT_EQ(New->Id, u"4"_s);
    EXPECT_TRUE(New->Name.isEmpty());
    New->SetClocks({u"z"_s});
    // One entry takes the singular "dzień"; the empty name leaves the caption starting with a
    // space.
    EXPECT_EQ(New->Caption(), u" (1 dzień)"_s);
    EXPECT_TRUE(L.Delete(u"4"_s));
    EXPECT_FALSE(L.FindById(u"4"_s));
}

TEST_F(TTimerPackagesTest, LastEntryGoesToTheFirstDay)
{
    TTimerPackage P;
    P.SetClocks({NamedClock(u"A"_s), NamedClock(u"B"_s), NamedClock(u"C"_s)});
    QString Asked;
    bool AskedOverwrite = true;
    const auto Last = ApplyPackage(P, March1, [&](const QString &Text, bool Overwrite) {
        Asked = Text;
        AskedOverwrite = Overwrite;
        return true;
    });
    ASSERT_TRUE(Last);
    EXPECT_EQ(*Last, March1 + 2);
    EXPECT_EQ(Asked, u"Zegary zostaną ustawione na dni od 01.03.2024 do 03.03.2024."_s);
    EXPECT_FALSE(AskedOverwrite);
    // Entries run backwards over the days: with A, B, C from 1 March, C gets the 1st, B the 2nd
    // and A the 3rd.
    EXPECT_EQ(PlanName(March1), u"C"_s);
    EXPECT_EQ(PlanName(March1 + 1), u"B"_s);
    EXPECT_EQ(PlanName(March1 + 2), u"A"_s);
}

TEST_F(TTimerPackagesTest, ExistingDayFilesGoOnlyWithConsent)
{
    TTimerPackage P;
    P.SetClocks({QString(), NamedClock(u"A"_s)}); // day 2 gets no clock
    const QString History = DayFileName(TDayFileKind::History, March1 + 1);
    const QString Current = DayFileName(TDayFileKind::Current, March1);
    WriteFileBytes(History, "h");
    WriteFileBytes(Current, "c");

    QString Asked;
    // Refuses only when told that files would be overwritten, so a refused package proves the flag
    // was set.
    auto Decline = [&](const QString &Text, bool Overwrite) {
        Asked = Text;
        return !Overwrite;
    };
    EXPECT_FALSE(ApplyPackage(P, March1, Decline));
    EXPECT_EQ(Asked, u"Zestaw na dni od 01.03.2024 do 02.03.2024. Czy nadpisać istniejące ustawienia?"_s);
    EXPECT_TRUE(QFile::exists(History));
    EXPECT_TRUE(QFile::exists(Current));
    EXPECT_FALSE(QFile::exists(DayFileName(TDayFileKind::Plan, March1)));

    EXPECT_TRUE(ApplyPackage(P, March1, [](const QString &, bool) { return true; }));
    // The history file of 2 March goes although that day gets no clock and no new plan file:
    // consent covers the whole range of the package.
    EXPECT_FALSE(QFile::exists(History));
    EXPECT_FALSE(QFile::exists(Current));
    EXPECT_EQ(PlanName(March1), u"A"_s);
    EXPECT_FALSE(QFile::exists(DayFileName(TDayFileKind::Plan, March1 + 1)));
}
