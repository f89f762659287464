/*
 * Checks the list of hourly requirements kept in wymagania.xml: reading, sorting by start hour,
 * numbering, lookup by hour, descriptive texts, reload notifications and failure handling. Most
 * tests work on a local TQuantitativeRequirements, filled by Load or Add and written by an
 * explicit Save. Only the missing-file test goes through the global created by
 * InitQuantitativeRequirements. The listener test also covers threading: listeners must run after
 * the list's lock is released.
 */
#include "RestrictionsTestEnv.h"

#include "core/uArUtils.h"
#include "rules/uQuantitativeRequirements.h"

#include <QDir>

#include <chrono>
#include <future>

namespace {

const QString FileName = QStringLiteral("wymagania.xml");

class RequirementsTest : public TRuleFilesTest
{
protected:
    void TearDown() override
    {
        // Runs even when a fatal assertion ends a test early, so the global does not leak into the
        // next one. Most tests never create it, and the call must accept that.
        DoneQuantitativeRequirements();
        TRuleFilesTest::TearDown();
    }

    void WriteReqs(const QString &Body)
    {
        // Supplies just the surrounding element; the body brings its own indentation and line
        // ends.
        WriteText(FileName, QStringLiteral("\r\n  <Requirements>\r\n%1  </Requirements>\r\n").arg(Body));
    }
};

TEST_F(RequirementsTest, ReadsFixtureSortedAndWritesItBackByteForByte)
{
    CopyFixture(QStringLiteral("Requirements_wymagania.xml"), FileName);
    TQuantitativeRequirements List;
    List.Load();
    ASSERT_EQ(List.Count(), 2);
    const TQRequirement *Night = List.ItemAt(0);
    EXPECT_EQ(Night->Begin(), 0);
    EXPECT_EQ(Night->End(), 6);
    EXPECT_EQ(Night->Id(), 2);
    EXPECT_EQ(Night->Value(), 18);
    EXPECT_EQ(Night->Percent(), 50);
    EXPECT_EQ(Night->Kind(), TCharKind::Language);
    EXPECT_EQ(List.ItemAt(1)->Kind(), TCharKind::Type);
    EXPECT_EQ(List.LastId(), 3); // each element read takes an id first

    ASSERT_TRUE(List.Save());
    const QByteArray Written = HomeBytes(FileName);
    EXPECT_EQ(Written, Fixture(QStringLiteral("Requirements_wymagania.xml")));
    // Loading the list's own output and saving again must give the same bytes. A Load that
    // appended to the current items would write each requirement twice.
    List.Load();
    ASSERT_TRUE(List.Save());
    EXPECT_EQ(HomeBytes(FileName), Written);
}

TEST_F(RequirementsTest, IncompleteRequirementsAreDroppedButCountTowardsLastId)
{
    // The first element is complete, the second lacks reqVal, and the third has an unreadable
    // begin, so those two are dropped. The fourth sits inside a Group and is still found. It
    // repeats id 1, which does not stop either one from being kept.
    WriteReqs(
        QStringLiteral("    <Req begin=\"6\" val=\"3\" id=\"1\" reqVal=\"30\" end=\"18\" characteristic=\"2\"/>\r\n"
                       "    <Req begin=\"0\" val=\"3\" id=\"2\" end=\"6\" characteristic=\"2\"/>\r\n"
                       "    <Req begin=\"x\" val=\"3\" id=\"3\" reqVal=\"30\" end=\"6\"/>\r\n"
                       "    <Group>\r\n"
                       "      <Req begin=\"0\" val=\"7\" id=\"1\" reqVal=\"40\" end=\"6\"/>\r\n"
                       "    </Group>\r\n"));
    TQuantitativeRequirements List;
    List.Load();
    ASSERT_EQ(List.Count(), 2);
    // The nested element was read last but starts at hour 0, so sorting puts it first.
    EXPECT_EQ(List.ItemAt(0)->Begin(), 0);
    EXPECT_EQ(List.ItemAt(0)->Kind(), TCharKind::Type); // without characteristic: type
    EXPECT_EQ(List.ItemAt(0)->Value(), 7);
    EXPECT_EQ(List.ItemAt(1)->Kind(), TCharKind::Tempo);
    // Four elements were read, so the next id is past the count even though the highest id is 1.
    EXPECT_EQ(List.LastId(), 4);
    EXPECT_EQ(List.Add()->Id(), 5);
}

TEST_F(RequirementsTest, RequirementForHourTakesTheFirstCoveringInSortedOrder)
{
    // The elements are deliberately out of order. Sorted by begin they are 0-6, 4-8, 6-18 and
    // 20-20.
    WriteReqs(QStringLiteral(
        "    <Req begin=\"6\" val=\"3\" id=\"1\" reqVal=\"30\" end=\"18\" characteristic=\"4\"/>\r\n"
        "    <Req begin=\"0\" val=\"5\" id=\"2\" reqVal=\"30\" end=\"6\" characteristic=\"1\"/>\r\n"
        "    <Req begin=\"4\" val=\"9\" id=\"3\" reqVal=\"30\" end=\"8\" characteristic=\"2\"/>\r\n"
        "    <Req begin=\"20\" val=\"11\" id=\"4\" reqVal=\"30\" end=\"20\" characteristic=\"3\"/>\r\n"));
    TQuantitativeRequirements List;
    List.Load();
    struct TCase
    {
        int Hour;
        bool Found;
        TCharKind Kind;
        int Option;
    };
    // The begin hour is included and the end hour is not. Hour 5 lies in both 0-6 and 4-8, and the
    // earlier start wins with option 5. At hour 6 the first has ended and 4-8 precedes 6-18,
    // giving 9. Hour 8 falls to 6-18 with option 3. Hour 18 is past its end, and 20-20 covers no
    // hour.
    const TCase Cases[] = {{0, true, TCharKind::Atmosphere, 5}, {5, true, TCharKind::Atmosphere, 5},
                           {6, true, TCharKind::Tempo, 9},      {7, true, TCharKind::Tempo, 9},
                           {8, true, TCharKind::Language, 3},   {17, true, TCharKind::Language, 3},
                           {18, false, TCharKind::Type, 0},     {20, false, TCharKind::Type, 0}};
    for (const TCase &C : Cases) {
        std::optional<TCharKind> Kind;
        // -7 is no option in the file, so an output that was left unset shows up. The outputs are
        // compared only when a requirement was found.
        int Option = -7;
        EXPECT_EQ(List.RequirementForHour(C.Hour, Kind, Option), C.Found) << "hour " << C.Hour;
        if (C.Found) {
            EXPECT_EQ(Kind, C.Kind) << "hour " << C.Hour;
            EXPECT_EQ(Option, C.Option) << "hour " << C.Hour;
        }
    }
}

TEST_F(RequirementsTest, NewRequirementHasTheDefaults)
{
    TQuantitativeRequirements List;
    TQRequirementEdit *Req = List.Add();
    EXPECT_EQ(Req->Begin(), 0);
    EXPECT_EQ(Req->End(), 24);
    EXPECT_EQ(Req->Kind(), TCharKind::Language);
    EXPECT_EQ(Req->Value(), 18);
    EXPECT_EQ(Req->Percent(), 50);
    EXPECT_EQ(Req->Id(), 1);
    EXPECT_EQ(List.Add()->Id(), 2);
    // Removal goes by id, not position: the item with id 2 moves to index 0 and keeps its id. An
    // index past the end gives null.
    List.RemoveById(1);
    ASSERT_EQ(List.Count(), 1);
    EXPECT_EQ(List.ItemAt(0)->Id(), 2);
    EXPECT_EQ(List.ItemAt(1), nullptr);
}

TEST(RequirementsStat, AchievedPercentRoundsHalfToEven)
{
    struct TCase
    {
        int Matched;
        int Total;
        int Percent;
    };
    // Exact halves go to the even neighbour: 3 of 8 is 37.5 and gives 38, 1 of 8 is 12.5 and gives
    // 12, 1 of 200 is 0.5 and gives 0. A total of zero or less gives 0, so there is no division by
    // it.
    const TCase Cases[] = {{3, 8, 38}, {1, 8, 12},  {0, 0, 0},   {4, -1, 0}, {1, 3, 33},
                           {2, 3, 67}, {8, 8, 100}, {1, 200, 0}, {3, 200, 2}};
    for (const TCase &C : Cases) {
        TQRequirementStat Stat;
        Stat.Matched = C.Matched;
        Stat.Total = C.Total;
        EXPECT_EQ(Stat.AchievedPercent(), C.Percent) << C.Matched << " of " << C.Total;
    }
}

// Reads the list from another thread while it is being told, which only finishes when the
// list's lock has been released before the listeners run.
class TCountingListener : public IQRequirementsListener
{
public:
    void RequirementsReloaded(TQuantitativeRequirements &Requirements) override
    {
        ++Calls;
        // The async policy forces a real second thread. A deferred task would run on the waiting
        // thread and say nothing about the lock.
        auto Other = std::async(std::launch::async, [&Requirements] { return Requirements.Count(); });
        if (Other.wait_for(std::chrono::seconds(10)) == std::future_status::ready) {
            SeenCount = Other.get();
        } else {
            // Kept beyond the reload: waiting for it here, under the held lock, would hang.
            LockHeld = true;
            Blocked = std::move(Other);
        }
    }

    // A future from std::async waits for its task when destroyed, so keeping it as a member moves
    // that wait out of the callback.
    std::future<int> Blocked;
    int Calls = 0;
    // -1 cannot be a real count, so it shows that no value arrived from the other thread.
    int SeenCount = -1;
    bool LockHeld = false;
};

TEST_F(RequirementsTest, ListenersAreToldAfterANotifyingReloadWithTheLockReleased)
{
    CopyFixture(QStringLiteral("Requirements_wymagania.xml"), FileName);
    TQuantitativeRequirements List;
    auto Listener = std::make_shared<TCountingListener>();
    List.AddListener(Listener);
    List.AddListener(Listener); // registered once

    // Without the notify argument a reload stays silent, even though a listener is registered.
    List.Load(false);
    EXPECT_EQ(Listener->Calls, 0);

    List.Load(true);
    // One call, although the listener was added twice.
    EXPECT_EQ(Listener->Calls, 1);
    EXPECT_FALSE(Listener->LockHeld);
    // The listener sees the finished list, not one still being filled.
    EXPECT_EQ(Listener->SeenCount, 2);

    List.RemoveListener(Listener);
    List.Load(true);
    EXPECT_EQ(Listener->Calls, 1);
}

TEST_F(RequirementsTest, SnapshotIsACopyOtherThreadsCanKeep)
{
    CopyFixture(QStringLiteral("Requirements_wymagania.xml"), FileName);
    TQuantitativeRequirements List;
    List.Load();
    const std::vector<TQRequirement> Copies = List.Snapshot();
    // Clearing the source first shows that the copies hold their own data and do not point into
    // the list.
    List.Clear();
    ASSERT_EQ(Copies.size(), 2u);
    EXPECT_EQ(Copies[1].Begin(), 6);
    EXPECT_EQ(Copies[1].End(), 18);
}

// Knows a single language option with id 18, which is the kind and value a new requirement starts
// with. The test can therefore describe a fresh requirement without loading option files. The
// writing methods do nothing.
class TFakeOptions : public ICharOptionLists
{
public:
    bool HasKind(TCharKind Kind) const override { return Kind == TCharKind::Language; }
    int OptionCount(TCharKind Kind) const override { return Kind == TCharKind::Language ? 1 : 0; }
    int OptionId(TCharKind, int) const override { return 18; }
    QString OptionName(TCharKind, int) const override { return QStringLiteral("polski"); }
    void AppendOption(TCharKind, int, const QString &) override {}
    int GetLastId(TCharKind) const override { return 18; }
    void SetLastId(TCharKind, int) override {}
};

TEST_F(RequirementsTest, TextsNameKindOptionAndShare)
{
    // The option lists are shared by the whole process, so the previous ones are kept and put back
    // at the end. The checks in between are non-fatal, so a failing one does not skip the restore.
    const auto Installed = CharOptionLists();
    SetCharOptionLists(std::make_shared<TFakeOptions>());
    TQuantitativeRequirements List;
    TQRequirementEdit *Req = List.Add();
    Req->SetBegin(6);
    Req->SetEnd(18);
    EXPECT_EQ(TQuantitativeRequirements::DescriptionOf(*Req), QStringLiteral("Język polski"));
    EXPECT_EQ(TQuantitativeRequirements::ListTextOf(*Req), QStringLiteral("50% - Język polski"));
    // The leading blank pads a one-digit start hour to two places.
    EXPECT_EQ(TQuantitativeRequirements::HoursTextOf(*Req), QStringLiteral(" 6:00 - 18:00"));
    SetCharOptionLists(Installed);
}

TEST_F(RequirementsTest, MissingFileGivesAnEmptyListSilently)
{
    InitQuantitativeRequirements();
    ASSERT_TRUE(QuantitativeRequirements);
    EXPECT_EQ(QuantitativeRequirements->Count(), 0);
    EXPECT_TRUE(LoggedLines().isEmpty());
    DoneQuantitativeRequirements();
    EXPECT_FALSE(QuantitativeRequirements);
    EXPECT_FALSE(QFileInfo::exists(HomeFile(FileName))); // never saved at exit
}

TEST_F(RequirementsTest, UnreadableFileIsLoggedUnderWymagania)
{
    // A directory under the file's name makes opening fail for reading and for writing alike.
    ASSERT_TRUE(QDir(Home()).mkdir(FileName));
    TQuantitativeRequirements List;
    // An item is added first so that the zero count below proves a failed load leaves the list
    // empty instead of keeping old data.
    List.Add();
    List.Load();
    EXPECT_EQ(List.Count(), 0);
    bool Found = false;
    for (const QString &Line : LoggedLines())
        Found |= Line.contains(QStringLiteral(" Wymagania : Błąd podczas ładowania pliku wymagania.xml: "));
    EXPECT_TRUE(Found);

    EXPECT_FALSE(List.Save());
    Found = false;
    for (const QString &Line : LoggedLines())
        Found |= Line.contains(QStringLiteral(" Wymagania : "));
    EXPECT_TRUE(Found);
    // The user is told once, by the load, which file could not be read.
    ASSERT_EQ(Alerts().size(), 1);
    EXPECT_TRUE(Alerts().first().contains(HomeFile(FileName))) << Alerts().first().toStdString();
}

} // namespace
