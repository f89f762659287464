/*
 * Checks the frequency groups kept in grupy.xml, which hold limits for songs and artists. Load
 * fills a TArFreqGroups with the groups and four references to default and global groups; lookups
 * take an item's own group id and fall back to the global one. Changing a reference sets the
 * Modified flag, and Shutdown writes the file only when that flag is set. In the values tested
 * here -1 stands for no limit or no group.
 */
#include "RestrictionsTestEnv.h"

#include "rules/uArFreqGroups.h"

#include <QFileInfo>

namespace {

const QString FileName = QStringLiteral("grupy.xml");

TEST(RestrictionsMaxPeriodHours, FollowsThePeriodAndNoLimitWithoutMax)
{
    struct TCase
    {
        int Max;
        int MPeriod;
        int Hours;
    };
    // The periods translate to 1 hour, 24 hours, 7 x 24 = 168 and 30 x 24 = 720. A Max of -1 gives
    // -1 whatever the period, and so does a period outside 0 to 3. A Max of 0 is still a limit and
    // keeps its 24 hours.
    const TCase Cases[] = {{-1, 1, -1}, {2, 0, 1},  {2, 1, 24},  {2, 2, 168},
                           {2, 3, 720}, {2, 7, -1}, {2, -1, -1}, {0, 1, 24}};
    for (const TCase &C : Cases) {
        TArFreqGroup Group;
        Group.Max = C.Max;
        // The cast lets the table pass numbers that match no period, such as 7, as a damaged
        // setting might.
        Group.MPeriod = TArMaxPeriod(C.MPeriod);
        EXPECT_EQ(MaxPeriodHours(Group), C.Hours) << "max " << C.Max << " mperiod " << C.MPeriod;
    }
}

class RestrictionsFreqGroups : public TRuleFilesTest
{};

TEST_F(RestrictionsFreqGroups, ReadsFixtureAndWritesItBackByteForByte)
{
    CopyFixture(QStringLiteral("Restrictions_grupy.xml"), FileName);
    TArFreqGroups Groups;
    Groups.Load();
    EXPECT_FALSE(Groups.Modified());
    EXPECT_EQ(Groups.LastId(), 4);
    EXPECT_EQ(Groups.DefSongGr(), -1);
    EXPECT_EQ(Groups.DefArtGr(), 3);
    EXPECT_EQ(Groups.GlobSongGr(), 2);
    EXPECT_EQ(Groups.GlobArtGr(), -1);
    ASSERT_EQ(Groups.Count(), 2);

    // Index and id are separate: the group with id 3 sits at index 1.
    const TArFreqGroup *Artists = Groups.GroupAt(1);
    EXPECT_EQ(Artists->Id, 3);
    // Quotes and letters outside ASCII make the round trip depend on both XML escaping and the
    // file's encoding.
    EXPECT_EQ(Artists->Name, QStringLiteral("Wykonawcy \"stali\" – żółw"));
    EXPECT_EQ(Artists->Freq, 5);
    EXPECT_EQ(Artists->FPeriod, TArFreqPeriod::Hours);
    EXPECT_EQ(Artists->Max, -1);
    EXPECT_TRUE(Artists->ReadOnly);
    EXPECT_EQ(MaxPeriodHours(*Groups.FindById(2)), 168);

    ASSERT_TRUE(Groups.Save());
    const QByteArray Written = HomeBytes(FileName);
    EXPECT_EQ(Written, Fixture(QStringLiteral("Restrictions_grupy.xml")));
    // A fresh object reads what was written, so the second save cannot profit from state left in
    // the first.
    TArFreqGroups Again;
    Again.Load();
    ASSERT_TRUE(Again.Save());
    EXPECT_EQ(HomeBytes(FileName), Written);
}

TEST_F(RestrictionsFreqGroups, MissingAndMalformedAttributesTakeTheirDefaults)
{
    // The group inside the section has no id and receives 8, one past the lastId of 7. Its
    // unreadable freq and empty max both become -1. Two groups share id 7, and only one of them
    // survives, which gives a count of 2.
    WriteText(FileName,
              QStringLiteral("<groups lastId=\"7\" globSongGr=\"abc\">\r\n"
                             "  <section>\r\n"
                             "    <group name=\"bez id\" freq=\"x\" max=\"\"/>\r\n"
                             "  </section>\r\n"
                             "  <group id=\"7\" name=\"pierwsza\" freq=\"1\"/>\r\n"
                             "  <group id=\"7\" name=\"druga\" freq=\"2\"/>\r\n"
                             "</groups>\r\n"));
    TArFreqGroups Groups;
    Groups.Load();
    EXPECT_EQ(Groups.GlobSongGr(), -1);
    EXPECT_EQ(Groups.DefSongGr(), -1);
    ASSERT_EQ(Groups.Count(), 2);

    const TArFreqGroup *Nested = Groups.FindById(8); // no id: the next after lastId
    ASSERT_TRUE(Nested);
    EXPECT_EQ(Nested->Name, QStringLiteral("bez id"));
    EXPECT_EQ(Nested->Freq, -1);
    EXPECT_EQ(Nested->FPeriod, TArFreqPeriod::Days);
    EXPECT_EQ(Nested->Max, -1);
    EXPECT_EQ(Nested->MPeriod, TArMaxPeriod::Day);
    EXPECT_FALSE(Nested->ReadOnly);

    ASSERT_TRUE(Groups.FindById(7));
    // The later of two equal ids replaces the earlier one.
    EXPECT_EQ(Groups.FindById(7)->Name, QStringLiteral("druga"));
}

TEST_F(RestrictionsFreqGroups, SongAndArtistFallBackToTheGlobalGroups)
{
    TArFreqGroups Groups;
    for (int Id : {1, 2, 3}) {
        auto Group = std::make_unique<TArFreqGroup>();
        Group->Id = Id;
        // The list takes ownership, so the local pointer is empty after this call.
        Groups.Add(std::move(Group));
    }
    // An id that names an existing group is used directly, and the global group is tried only when
    // it does not.
    EXPECT_EQ(Groups.SongGroup(3)->Id, 3);
    EXPECT_EQ(Groups.SongGroup(9), nullptr); // no global group: nothing applies
    EXPECT_EQ(Groups.ArtistGroup(-1), nullptr);

    Groups.SetGlobSongGr(1);
    Groups.SetGlobArtGr(2);
    EXPECT_EQ(Groups.SongGroup(9)->Id, 1);
    EXPECT_EQ(Groups.SongGroup(-1)->Id, 1);
    EXPECT_EQ(Groups.SongGroup(3)->Id, 3);
    EXPECT_EQ(Groups.ArtistGroup(-1)->Id, 2);

    // The setter accepts an id without a group. The fallback then finds nothing, and the result is
    // null, as if no global group were set.
    Groups.SetGlobSongGr(5); // names no group
    EXPECT_EQ(Groups.SongGroup(9), nullptr);
}

TEST_F(RestrictionsFreqGroups, ReferencesMarkModifiedOnlyWhenChangedAndShutdownSavesOnlyThen)
{
    TArFreqGroups Groups;
    Groups.Load();
    // The references are already -1 when no file exists, so setting the same value again is not a
    // change.
    Groups.SetDefSongGr(-1);
    Groups.SetDefArtGr(-1);
    EXPECT_FALSE(Groups.Modified());
    // With nothing to save, shutdown reports success and leaves no file behind.
    EXPECT_TRUE(Groups.Shutdown());
    EXPECT_FALSE(QFileInfo::exists(HomeFile(FileName)));

    Groups.SetDefArtGr(4);
    EXPECT_TRUE(Groups.Modified());
    EXPECT_TRUE(Groups.Shutdown());
    // A successful save clears the flag, so another shutdown would not write again.
    EXPECT_FALSE(Groups.Modified());
    // The reference to group 4 is stored although no such group exists, and lastId stays at 0
    // because references do not influence numbering.
    EXPECT_EQ(FromCp1250(HomeBytes(FileName)),
              QStringLiteral("<groups lastId=\"0\" defSongGr=\"-1\" defArtGr=\"4\" globSongGr=\"-1\" "
                             "globArtGr=\"-1\">\r\n</groups>\r\n"));
}

TEST_F(RestrictionsFreqGroups, MissingFileIsAWarning)
{
    TArFreqGroups Groups;
    Groups.Load();
    EXPECT_EQ(Groups.Count(), 0);
    EXPECT_EQ(Groups.GlobSongGr(), -1);
    // The missing file is only logged, so the user sees no alert and the list starts empty.
    EXPECT_TRUE(Logged(QStringLiteral("Opcje"), QStringLiteral("Brak pliku \"%1\".").arg(HomeFile(FileName))));
    EXPECT_TRUE(Alerts().isEmpty());
}

} // namespace
