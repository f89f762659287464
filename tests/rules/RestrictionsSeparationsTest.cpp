/*
 * Covers the schedule settings kept in rozklad.xml, then the common start and end of the four rule
 * sets. The first tests drive a local TArSeparations: Load fills it, a setter that changes a value
 * marks it modified, Save and Shutdown write only then, and the window methods turn a minute of
 * the day into milliseconds. The last test works on the global objects that InitRestrictions
 * creates and DoneRestrictions saves and frees.
 */
#include "RestrictionsTestEnv.h"

#include "rules/uArDisabledLabels.h"
#include "rules/uArFreqGroups.h"
#include "rules/uArRestrictions.h"
#include "rules/uArSeparations.h"
#include "rules/uArTimeRanges.h"

#include <QFileInfo>

namespace {

const QString FileName = QStringLiteral("rozklad.xml");

class RestrictionsSeparations : public TRuleFilesTest
{};

TEST_F(RestrictionsSeparations, ReadsFixtureAndWritesOnlyWhenModified)
{
    CopyFixture(QStringLiteral("Restrictions_rozklad.xml"), FileName);
    TArSeparations Schedule;
    Schedule.Load();
    EXPECT_TRUE(Schedule.DefActive());
    EXPECT_EQ(Schedule.NoBlockDayCount(), 1);
    EXPECT_EQ(Schedule.BlockDayCount(), 3);
    EXPECT_EQ(Schedule.Hours(), 2);
    EXPECT_FALSE(Schedule.Modified());

    // Foreign text in the file makes an unwanted write visible: SetHours(2) repeats the loaded
    // value, so Save must succeed without touching the file.
    WriteText(FileName, QStringLiteral("changed behind our back"));
    Schedule.SetHours(2);
    ASSERT_TRUE(Schedule.Save());
    EXPECT_EQ(FromCp1250(HomeBytes(FileName)), QStringLiteral("changed behind our back"));

    Schedule.SetHours(5);
    Schedule.SetHours(2); // changed and back: still a change to write
    EXPECT_TRUE(Schedule.Modified());
    EXPECT_TRUE(Schedule.Shutdown());
    EXPECT_FALSE(Schedule.Modified());
    // The hours are 2 again, so the write replaces the foreign text with exactly the fixture's
    // bytes.
    EXPECT_EQ(HomeBytes(FileName), Fixture(QStringLiteral("Restrictions_rozklad.xml")));
}

TEST_F(RestrictionsSeparations, MissingOrMalformedValuesTakeDefaults)
{
    // "tak" is not accepted as true, "x" is no number and the no-block day count is absent, so
    // these read as false, 1 and 1, while the valid hours are kept.
    WriteText(FileName, QStringLiteral("<schedule defActive=\"tak\" blockDayCount=\"x\" hours=\"4\"/>"));
    TArSeparations Schedule;
    Schedule.Load();
    EXPECT_FALSE(Schedule.DefActive());
    EXPECT_EQ(Schedule.NoBlockDayCount(), 1);
    EXPECT_EQ(Schedule.BlockDayCount(), 1);
    EXPECT_EQ(Schedule.Hours(), 4);

    WriteText(FileName, QStringLiteral("<schedule defActive=\"TRUE\"/>"));
    Schedule.Load();
    EXPECT_TRUE(Schedule.DefActive());
}

TEST_F(RestrictionsSeparations, WindowStaysWithinTheDay)
{
    TArSeparations Schedule;
    // The window reaches 120 minutes to both sides and is cut at the day's limits: 01:00 would
    // start at -1:00 and gets 0, 23:00 would end at 25:00 and gets the last millisecond.
    Schedule.SetHours(2);
    EXPECT_EQ(Schedule.WindowStartMs(60), 0);             // 01:00 checks from 00:00 ...
    EXPECT_EQ(Schedule.WindowEndMs(60), 3 * 3600 * 1000); // ... to 03:00
    EXPECT_EQ(Schedule.WindowStartMs(12 * 60), 10 * 3600 * 1000);
    EXPECT_EQ(Schedule.WindowEndMs(23 * 60), 86399999); // not past 23:59:59.999
}

TEST_F(RestrictionsSeparations, MissingFileIsAWarningAndShutdownWritesNothing)
{
    TArSeparations Schedule;
    Schedule.Load();
    EXPECT_FALSE(Schedule.DefActive());
    EXPECT_EQ(Schedule.BlockDayCount(), 1);
    EXPECT_EQ(Schedule.Hours(), 1);
    EXPECT_TRUE(Logged(QStringLiteral("Opcje"), QStringLiteral("Brak pliku \"%1\".").arg(HomeFile(FileName))));
    EXPECT_TRUE(Alerts().isEmpty());
    // Falling back to defaults does not count as a change, so no file appears.
    EXPECT_TRUE(Schedule.Shutdown());
    EXPECT_FALSE(QFileInfo::exists(HomeFile(FileName)));
}

class RestrictionsLifecycle : public TRuleFilesTest
{
protected:
    void TearDown() override
    {
        // Frees the global rule sets even if the test stopped at a failed ASSERT. After a full run
        // they are already gone, so DoneRestrictions has to bear a second call.
        DoneRestrictions();
        TRuleFilesTest::TearDown();
    }
};

TEST_F(RestrictionsLifecycle, StartUpLoadsInOrderAndShutdownAlwaysWritesOnlyTheTimeRestrictions)
{
    CopyFixture(QStringLiteral("Restrictions_grupy.xml"), QStringLiteral("grupy.xml"));
    InitRestrictions();
    ASSERT_TRUE(ArTimeRanges && ArFreqGroups && ArDisabledLabels && ArSeparations);
    EXPECT_EQ(ArFreqGroups->Count(), 2);

    // Collects the missing-file messages in load order. Cutting at the last slash leaves the file
    // name with the message's closing quote and full stop; grupy.xml was supplied and must not
    // appear.
    QStringList Missing;
    for (const QString &Line : LoggedLines())
        if (Line.contains(QStringLiteral(" Opcje : Brak pliku")))
            Missing << Line.section(u'/', -1);
    EXPECT_EQ(Missing,
              (QStringList{QStringLiteral("blokady.xml\"."), QStringLiteral("etykiety.xml\"."),
                           QStringLiteral("rozklad.xml\".")}));

    // A second start-up call leaves the existing rule sets alone.
    TArFreqGroups *Before = ArFreqGroups.get();
    InitRestrictions();
    EXPECT_EQ(ArFreqGroups.get(), Before);

    // The new label makes etykiety.xml due for writing. The untouched schedule stays unwritten,
    // while blokady.xml is written without any edit.
    ArDisabledLabels->Add(QStringLiteral("EMI"), 4);
    DoneRestrictions();
    EXPECT_FALSE(ArTimeRanges || ArFreqGroups || ArDisabledLabels || ArSeparations);
    EXPECT_TRUE(QFileInfo::exists(HomeFile(QStringLiteral("blokady.xml"))));
    EXPECT_TRUE(QFileInfo::exists(HomeFile(QStringLiteral("etykiety.xml"))));
    EXPECT_FALSE(QFileInfo::exists(HomeFile(QStringLiteral("rozklad.xml"))));
    EXPECT_EQ(HomeBytes(QStringLiteral("grupy.xml")), Fixture(QStringLiteral("Restrictions_grupy.xml")));
}

} // namespace
