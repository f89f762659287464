/*
 * Feeds the clock code damaged files, extreme numbers and paths that cannot be written, and checks
 * that each ends in a refusal with a reason or in a bounded value. Broken clocks go through both
 * LoadClock and SetDayClock, since either can be handed such a file. The last two tests look at
 * what a failure leaves behind: lists that could not be saved stay modified until a save works,
 * and a package with a broken clock leaves the day's plan as it was.
 */
#include "ClocksTestEnv.h"

#include "clocks/uClockModel.h"
#include "clocks/uTimerPackeges.h"
#include "core/uAppConfig.h"
#include "core/uArError.h"
#include "rules/HTMLParser.h"

#include <QDir>
#include <QFile>

#include <limits>

using namespace Qt::StringLiterals;

namespace {

// Files of tests/data/damaged that are no clock the program could have written, with a part of
// the reason each must give.
struct TDamagedClock
{
    // Plain ASCII name, read as Latin-1; it names the source in the damaged folder, the copy in
    // the home folder and, with the dot replaced, the test case.
    const char *File;
    // Part of the expected message, compared as UTF-8.
    const char *Reason;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TDamagedClock. Without it a failing case would be shown as raw bytes.
void PrintTo(const TDamagedClock &C, std::ostream *Os)
{
    *Os << C.File;
}

class DamagedClockFile : public TClocksTest, public ::testing::WithParamInterface<TDamagedClock>
{};

TEST_P(DamagedClockFile, IsAnErrorNamingTheFile)
{
    LoadFixtureLists();
    const QString Path = HomeFile(QString::fromLatin1(GetParam().File));
    // The bytes are copied unchanged, since decoding them on the way could repair the very damage
    // under test.
    WriteFileBytes(Path, ReadFileBytes(TestDataPath(u"damaged/"_s + QString::fromLatin1(GetParam().File))));
    TClockModel Clock;
    QString Error;
    EXPECT_FALSE(Clock.LoadClock(Path, &Error));
    EXPECT_TRUE(Error.startsWith(u"Błąd podczas otwieania zegara: \"%1\": "_s.arg(Path))) << Error.toStdString();
    EXPECT_TRUE(Error.contains(QString::fromUtf8(GetParam().Reason))) << Error.toStdString();
    EXPECT_FALSE(Clock.Modified());

    // Chosen as a day's clock it is refused the same way.
    TClockModel Day;
    EXPECT_FALSE(Day.SetDayClock(46000, Path, &Error));
    EXPECT_TRUE(Error.contains(Path)) << Error.toStdString();
}

// GoogleTest allows only letters, digits and underscores in generated names, so the dot is
// replaced: "empty.ctm" runs as "empty_ctm".
INSTANTIATE_TEST_SUITE_P(
    Inputs, DamagedClockFile,
    ::testing::Values(TDamagedClock{"empty.ctm", "nie zawiera zegara"},
                      TDamagedClock{"blanks.ctm", "nie zawiera zegara"},
                      TDamagedClock{"binary.ctm", "nie jest plikiem tekstowym"}, TDamagedClock{"utf16le.ctm", "UTF-16"},
                      TDamagedClock{"utf16be.ctm", "UTF-16"}, TDamagedClock{"utf8bom.ctm", "UTF-8"},
                      TDamagedClock{"truncated.ctm", "nie zawiera zegara"},
                      TDamagedClock{"noroot.ctm", "nie zawiera zegara"}),
    [](const auto &Info) { return QString::fromLatin1(Info.param.File).replace(u'.', u'_').toStdString(); });

TEST_F(TClocksTest, ClockCutOffAfterItsFirstPositionsIsAnError)
{
    LoadFixtureLists();
    QByteArray Bytes = Fixture(u"Poranek.ctm"_s);
    // Cuts just before the closing tag. The positions are complete, so a reader that does not
    // insist on the end tag would accept the clock and hide that part of the file is gone.
    Bytes.truncate(Bytes.indexOf("</clock>"));
    const QString Path = HomeFile(u"Cut.ctm"_s);
    WriteFileBytes(Path, Bytes);
    TClockModel Clock;
    QString Error;
    EXPECT_FALSE(Clock.LoadClock(Path, &Error));
    EXPECT_TRUE(Error.contains(u"niekompletny"_s)) << Error.toStdString();
}

TEST_F(TClocksTest, ExtremeTimesInAClockAreKeptWithinADay)
{
    LoadFixtureLists();
    const QString Path = HomeFile(u"Skrajny.ctm"_s);
    // The numbers are the largest and smallest 32-bit int, plus a small negative length, so both
    // ends of the range are tried for starts and for lengths.
    WriteFileBytes(
        Path,
        XmlLinesToBytes({QString(), u"  <clock name=\"Skrajny\">"_s,
                         u"    <clObj clHour=\"2147483647\" ownHour=\"1\" clPlayTime=\"2147483647\" id=\"4\"/>"_s,
                         u"    <clObj clHour=\"-2147483648\" ownHour=\"1\" clPlayTime=\"-5\" id=\"4\"/>"_s,
                         u"  </clock>"_s}));
    TClockModel Clock;
    ASSERT_TRUE(Clock.LoadClock(Path));
    ASSERT_EQ(Clock.Count(), 2);
    EXPECT_EQ(Clock.Positions()[0]->Start, MaxClockSeconds);
    EXPECT_EQ(Clock.Positions()[0]->PlayTime, MaxClockSeconds);
    // The second start is clamped to 0 although the position before it starts at MaxClockSeconds:
    // loading bounds the values but does not refuse fixed starts that are out of order.
    EXPECT_EQ(Clock.Positions()[1]->Start, 0);
    EXPECT_EQ(Clock.Positions()[1]->PlayTime, 0);
}

TEST_F(TClocksTest, BroadcastLengthOfExtremeItemsDoesNotOverflow)
{
    TBroadcast Broadcast;
    auto First = std::make_unique<TBroadcastItem>();
    First->SetHour(std::numeric_limits<int>::min());
    auto Last = std::make_unique<TBroadcastItem>();
    Last->SetHour(std::numeric_limits<int>::max());
    Broadcast.AddItem(std::move(First), u"1"_s);
    Broadcast.AddItem(std::move(Last), u"2"_s);
    // Subtracting the smallest int from the largest overflows, which is undefined behaviour in
    // C++, so the length has to be worked out from bounded hours.
    EXPECT_EQ(Broadcast.GetPlayTime(), 2 * MaxClockSeconds);
}

// The lists at exit: a failed write keeps the edits for the next try and says why.
TEST_F(TClocksTest, FailedListSavesKeepTheirEdits)
{
    LoadFixtureLists();
    // Bundles the calls for one list so that both go through the same steps. The lambdas capture
    // nothing and look up the global list when they are called.
    struct TList
    {
        QString File;
        std::function<TSaveResult()> Save;
        std::function<bool()> Modified;
        std::function<void()> Edit;
    };
    const TList Lists[] = {
        {u"kategorie.xml"_s, [] { return ClockObjList->Save(); }, [] { return ClockObjList->Modified(); },
         [] { ClockObjList->SetModified(true); }},
        {u"audycje.xml"_s, [] { return BroadcastList->Save(); }, [] { return BroadcastList->Modified(); },
         [] { BroadcastList->SetModified(true); }},
    };
    for (const TList &L : Lists) {
        SCOPED_TRACE(L.File.toStdString());
        L.Edit();
        // A folder takes the place of the list file, so the write fails whatever rights the user
        // has. The removal also asserts that the file was there.
        ASSERT_TRUE(QFile::remove(HomeFile(L.File)));
        ASSERT_TRUE(QDir(Home()).mkdir(L.File));
        const TSaveResult Failed = L.Save();
        EXPECT_FALSE(Failed);
        EXPECT_FALSE(Failed.Error().isEmpty());
        EXPECT_TRUE(L.Modified());
        ASSERT_TRUE(QDir(Home()).rmdir(L.File));
        // No new edit comes before this retry: the flag kept from the failed save is what makes it
        // write.
        EXPECT_TRUE(L.Save());
        EXPECT_FALSE(L.Modified());
    }
    // At exit the failure comes back as an error after the list is freed.
    ClockObjList->SetModified(true);
    // The retry in the loop has written this file again, so it can be swapped for a folder once
    // more.
    ASSERT_TRUE(QFile::remove(HomeFile(u"kategorie.xml"_s)));
    ASSERT_TRUE(QDir(Home()).mkdir(u"kategorie.xml"_s));
    EXPECT_THROW(DoneClockObjects(), EArError);
    EXPECT_FALSE(ClockObjList);
}

TEST_F(TClocksTest, PackageWithADamagedClockTouchesNoDay)
{
    LoadFixtureLists();
    const QString Good = CopyFixture(u"Poranek.ctm"_s);
    const QString Bad = HomeFile(u"Zepsuty.ctm"_s);
    // An empty file is refused on loading, as the empty.ctm case shows.
    WriteFileBytes(Bad, QByteArray());
    const TDateTime Day = 46000;
    TClockModel Existing;
    ASSERT_TRUE(Existing.SetDayClock(Day, Good));
    ASSERT_TRUE(Existing.SaveClock(Existing.FileName(), true));
    // Taken after the day has a real plan, so that an overwritten or deleted file would show up as
    // a difference.
    const QByteArray Before = ReadFileBytes(DayFileName(TDayFileKind::Plan, Day));

    TTimerPackage Package;
    Package.Name = u"Zestaw"_s;
    Package.AddClock(Bad);
    Package.AddClock(Good);
    // The callback agrees to whatever it is asked, so the damaged clock is what stops the package
    // and not a declined question.
    EXPECT_THROW(ApplyPackage(Package, Day, [](const QString &, bool) { return true; }), EArError);
    EXPECT_EQ(ReadFileBytes(DayFileName(TDayFileKind::Plan, Day)), Before);
}

} // namespace
