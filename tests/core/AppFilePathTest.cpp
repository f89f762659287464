#include "TestEnv.h"
#include "core/uAppHome.h"
#include "core/uArUtils.h"

#include <QDir>

class AppFilePathTest : public TTestEnv
{};

TEST_F(AppFilePathTest, ResolvesAgainstHomeFolder)
{
    EXPECT_EQ(AppFilePath(QStringLiteral("konfig.dat")), Home() + QStringLiteral("/konfig.dat"));
}

// Where the program keeps its data when nothing names the folder: beside itself in a build or an
// unpacked copy, in the user's data folder once installed with the rest of the system.
TEST_F(AppFilePathTest, InstalledProgramKeepsItsDataInTheUsersDataFolder)
{
    const QString Prefix = Home() + QStringLiteral("/usr");
    const QString Data = Home() + QStringLiteral("/data");
    ASSERT_TRUE(QDir().mkpath(Prefix + QStringLiteral("/bin")));
    ASSERT_TRUE(QDir().mkpath(Home() + QStringLiteral("/build/bin")));
    ASSERT_TRUE(QDir().mkpath(Home() + QStringLiteral("/copy/share")));
    ASSERT_TRUE(QDir().mkpath(Home() + QStringLiteral("/copy/bin")));

    struct TCase
    {
        const char *Layout;
        QString ExeDir;
        QString Expected;
    };
    const TCase Before[] = {
        {"a bin folder without the program's share folder", Prefix + QStringLiteral("/bin"),
         Prefix + QStringLiteral("/bin")},
        {"build folder", Home() + QStringLiteral("/build/bin"), Home() + QStringLiteral("/build/bin")},
        {"a share folder without the program's own", Home() + QStringLiteral("/copy/bin"),
         Home() + QStringLiteral("/copy/bin")},
    };
    for (const TCase &C : Before)
        EXPECT_EQ(DefaultAppHome(C.ExeDir, Data), C.Expected) << C.Layout;

    ASSERT_TRUE(QDir().mkpath(Prefix + QStringLiteral("/share/rotaplanner")));
    EXPECT_EQ(DefaultAppHome(Prefix + QStringLiteral("/bin"), Data), Data + QStringLiteral("/Rotaplanner"));
    // A program folder named on the command line still wins over the installation's default.
    EXPECT_EQ(AppFilePath(QStringLiteral("konfig.dat")), Home() + QStringLiteral("/konfig.dat"));
}
