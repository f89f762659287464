/*
 * Surrounds a clock test with fake option lists and, on request, the two fixture lists, and frees
 * these globals again afterwards.
 */
#include "ClocksTestEnv.h"

#include "core/uArUtils.h"
#include "tests/clocks/FakeCharOptions.h"

#include <map>
#include <vector>

using namespace Qt::StringLiterals;

void TClocksTest::SetUp()
{
    TTestEnv::SetUp();
    SetCharOptionLists(std::make_shared<TFakeCharOptions>());
}

void TClocksTest::TearDown()
{
    // Broadcasts refer to clock items, so they are freed first; loading runs the other way round,
    // items before broadcasts.
    BroadcastList.reset();
    ClockObjList.reset();
    SetCharOptionLists(nullptr);
    TTestEnv::TearDown();
}

QString TClocksTest::CopyFixture(const QString &Name, const QString &Target)
{
    const QString Path = HomeFile(Target.isEmpty() ? Name : Target);
    WriteFileBytes(Path, Fixture(Name));
    return Path;
}

QByteArray TClocksTest::Fixture(const QString &Name)
{
    return ReadFileBytes(TestDataPath(u"clocks/"_s + Name));
}

void TClocksTest::LoadFixtureLists()
{
    CopyFixture(u"kategorie.xml"_s);
    CopyFixture(u"audycje.xml"_s);
    InitClockObjects();
    InitBroadcasts();
}
