#include "TestEnv.h"
#include "core/uArUtils.h"

class AppFilePathTest : public TTestEnv
{};

TEST_F(AppFilePathTest, ResolvesAgainstHomeFolder)
{
    EXPECT_EQ(AppFilePath(QStringLiteral("konfig.dat")), Home() + QStringLiteral("/konfig.dat"));
}
