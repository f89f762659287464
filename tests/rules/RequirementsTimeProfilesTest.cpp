/*
 * Checks named time profiles, each with a name and a list of time ranges, as stored in
 * profileczasowe.xml. Profiles enter a TTimeProfilesManager through Load or AddProfile, both of
 * which keep names unique regardless of case, and leave through Save. A malformed time ends the
 * load at that point, whereas a repeated name is only skipped. The last test covers the time text
 * conversion on its own.
 */
#include "RestrictionsTestEnv.h"

#include "rules/uTimeProfilesManager.h"

#include <QDir>

namespace {

const QString FileName = QStringLiteral("profileczasowe.xml");

// Adds nothing to the base fixture; the derived class gives these tests their own suite name.
class RequirementsTimeProfiles : public TRuleFilesTest
{};

TEST_F(RequirementsTimeProfiles, ReadsFixtureAndWritesItBackByteForByte)
{
    CopyFixture(QStringLiteral("Requirements_profileczasowe.xml"), FileName);
    TTimeProfilesManager Profiles;
    ASSERT_TRUE(Profiles.Load());
    ASSERT_EQ(Profiles.Count(), 2);
    const TTimeProfileData *Day = Profiles.ProfileAt(0);
    // The ampersand must be unescaped on reading and escaped again on saving for the byte
    // comparison below to hold.
    EXPECT_EQ(Day->Name(), QStringLiteral("Dzień & wieczór"));
    ASSERT_EQ(Day->RangeCount(), 2);
    EXPECT_EQ(Day->RangeAt(1).Start, QTime(10, 0));
    EXPECT_EQ(Day->RangeAt(1).Stop, QTime(18, 30));
    EXPECT_EQ(Profiles.ProfileAt(1)->Name(), QStringLiteral("noc"));

    ASSERT_TRUE(Profiles.Save());
    EXPECT_EQ(HomeBytes(FileName), Fixture(QStringLiteral("Requirements_profileczasowe.xml")));
}

TEST_F(RequirementsTimeProfiles, NamesAreUniqueIgnoringCaseAndKeptInNameOrder)
{
    TTimeProfilesManager Profiles;
    ASSERT_TRUE(Profiles.AddProfile(QStringLiteral("wieczór")));
    ASSERT_TRUE(Profiles.AddProfile(QStringLiteral("Poranek")));
    // A duplicate is refused with a null pointer, so callers have to test the result before using
    // it.
    EXPECT_EQ(Profiles.AddProfile(QStringLiteral("PORANEK")), nullptr);
    EXPECT_TRUE(Profiles.Exists(QStringLiteral("poranek")));
    ASSERT_EQ(Profiles.Count(), 2);
    // "Poranek" was added second but comes first, so an index does not reflect the order of adding
    // and can shift with each new profile.
    EXPECT_EQ(Profiles.ProfileAt(0)->Name(), QStringLiteral("Poranek"));

    Profiles.Delete(QStringLiteral("POranek"));
    ASSERT_EQ(Profiles.Count(), 1);
    EXPECT_EQ(Profiles.ProfileAt(0)->Name(), QStringLiteral("wieczór"));
}

TEST_F(RequirementsTimeProfiles, RepeatedNameInTheFileIsSkippedWithItsRanges)
{
    // The names differ only in case, so the second profile counts as a repeat. The load still
    // succeeds. Had its range been attached to the first profile, the range count below would be
    // 2. The first range also mixes times with and without seconds.
    WriteText(
        FileName,
        QStringLiteral("<profiles>\r\n"
                       "  <profile name=\"A\">\r\n    <range start=\"1:00\" stop=\"2:00:00\"/>\r\n  </profile>\r\n"
                       "  <profile name=\"a\">\r\n    <range start=\"3:00\" stop=\"4:00\"/>\r\n  </profile>\r\n"
                       "</profiles>\r\n"));
    TTimeProfilesManager Profiles;
    ASSERT_TRUE(Profiles.Load());
    ASSERT_EQ(Profiles.Count(), 1);
    ASSERT_EQ(Profiles.ProfileAt(0)->RangeCount(), 1);
    EXPECT_EQ(Profiles.ProfileAt(0)->RangeAt(0).Start, QTime(1, 0));
}

TEST_F(RequirementsTimeProfiles, AnInvalidTimeStopsTheLoadAndKeepsWhatCameBefore)
{
    // The start of the range in B is a word, not a time. B has already been added when its range
    // is read, so it stays in the list, while C is never reached. The result is a count of 2
    // together with a false return value.
    WriteText(
        FileName,
        QStringLiteral("<profiles>\r\n"
                       "  <profile name=\"A\">\r\n    <range start=\"06:00:00\" stop=\"07:00:00\"/>\r\n  </profile>\r\n"
                       "  <profile name=\"B\">\r\n    <range start=\"szósta\" stop=\"07:00:00\"/>\r\n  </profile>\r\n"
                       "  <profile name=\"C\">\r\n  </profile>\r\n"
                       "</profiles>\r\n"));
    TTimeProfilesManager Profiles;
    EXPECT_FALSE(Profiles.Load());
    ASSERT_EQ(Profiles.Count(), 2);
    EXPECT_EQ(Profiles.ProfileAt(0)->RangeCount(), 1);
    EXPECT_EQ(Profiles.ProfileAt(1)->Name(), QStringLiteral("B"));
    EXPECT_FALSE(Profiles.Exists(QStringLiteral("C")));
    bool Found = false;
    for (const QString &Line : LoggedLines())
        Found |= Line.contains(QStringLiteral(" Profile czasowe : Blad otwarcia pliku %1. ").arg(HomeFile(FileName)));
    EXPECT_TRUE(Found);
    // The user gets a single alert naming the file, in addition to the log entry.
    ASSERT_EQ(Alerts().size(), 1);
    EXPECT_TRUE(Alerts().first().contains(HomeFile(FileName))) << Alerts().first().toStdString();
}

TEST_F(RequirementsTimeProfiles, MissingFileIsSilentAndAFailedSaveIsLogged)
{
    TTimeProfilesManager Profiles;
    // A missing file counts as success with no profiles, so a false result from Load means real
    // trouble reading the file.
    EXPECT_TRUE(Profiles.Load());
    EXPECT_EQ(Profiles.Count(), 0);
    EXPECT_TRUE(LoggedLines().isEmpty());

    // A directory with the file's name blocks the save without changing any permissions.
    ASSERT_TRUE(QDir(Home()).mkdir(FileName));
    EXPECT_FALSE(Profiles.Save());
    bool Found = false;
    for (const QString &Line : LoggedLines())
        Found |= Line.contains(QStringLiteral(" Profile czasowe : Blad zapisu pliku %1. ").arg(HomeFile(FileName)));
    EXPECT_TRUE(Found);
}

TEST(RequirementsProfileTime, ReadsLongTimesAndRefusesTheRest)
{
    struct TCase
    {
        const char *Text;
        bool Ok;
        QTime Time;
    };
    // Seconds may be left out, the hour may have one digit, and surrounding blanks are ignored.
    // Hour 24, minute 60, an hour without minutes, empty text and letters are refused.
    const TCase Cases[] = {{"06:30:15", true, QTime(6, 30, 15)},
                           {"6:05", true, QTime(6, 5)},
                           {" 23:59:59 ", true, QTime(23, 59, 59)},
                           {"24:00:00", false, {}},
                           {"12:60", false, {}},
                           {"12", false, {}},
                           {"", false, {}},
                           {"ab:cd", false, {}}};
    for (const TCase &C : Cases) {
        QTime Time;
        EXPECT_EQ(TextToProfileTime(QString::fromUtf8(C.Text), Time), C.Ok) << C.Text;
        // The parsed time is compared only on success; after a refusal the output is not relied
        // on.
        if (C.Ok) {
            EXPECT_EQ(Time, C.Time) << C.Text;
        }
    }
    // Writing uses two digits and includes seconds, so a time read as "6:05" goes back out as
    // "06:05:00".
    EXPECT_EQ(ProfileTimeToText(QTime(6, 5)), QStringLiteral("06:05:00"));
}

} // namespace
