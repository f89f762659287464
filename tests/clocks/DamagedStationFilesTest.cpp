/*
 * Damages station files in several ways and checks that the program names the file and the reason,
 * leaves it alone until the user saves, and then keeps the damaged bytes in a copy beside it. A
 * table of files, each with functions to load, shut down and save, is combined with a table of
 * damages, so one test body covers every pair. Alerts and texts returned by loaders are gathered
 * in one list. Separate tests cover repeated damage, the alias lists and clocks too long for a
 * day.
 */
#include "ClocksTestEnv.h"

#include "clocks/uClockModel.h"
#include "clocks/uTimerPackeges.h"
#include "core/uFileUtils.h"
#include "core/uMsgLog.h"
#include "rules/HTMLParser.h"
#include "rules/uArDisabledLabels.h"
#include "rules/uArFreqGroups.h"
#include "rules/uArOptions.h"
#include "rules/uArRestrictions.h"
#include "rules/uArSeparations.h"
#include "rules/uArTimeRanges.h"
#include "rules/uQuantitativeRequirements.h"
#include "rules/uTimeProfilesManager.h"

#include <QFile>
#include <QStringEncoder>

#include <functional>
#include <random>

using namespace Qt::StringLiterals;

namespace {

// What an editor, a crash or a full disk does to a file, and the words the program must use
// for it (any one of them).
struct TDamage
{
    const char *Name;
    // Gets the sound bytes and returns the damaged ones; it may ignore its input, as the binary
    // and empty cases do.
    std::function<QByteArray(const QByteArray &Original)> Apply;
    QStringList Reasons;
};

// Decodes the bytes before encoding them, so Polish letters stay right and only the encoding is
// wrong for the program. The byte order mark is written first.
QByteArray ToUtf16(const QByteArray &Cp1250)
{
    QStringEncoder Encoder(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    // encode gives a lazy result that still refers to the temporary text. It is turned into bytes
    // within this statement, so it must not be kept in an auto variable.
    return Encoder.encode(FromCp1250(Cp1250));
}

// Seeded noise with the zero bytes every binary format has somewhere.
QByteArray BinaryBytes()
{
    // A fixed seed gives the same bytes in every run, so a failure can be repeated.
    std::mt19937 Random(33);
    QByteArray Bytes(512, '\0');
    // Positions 63, 127 and so on up to 511 are forced to zero, eight in all, whatever the
    // generator gives elsewhere.
    for (qsizetype I = 0; I < Bytes.size(); ++I)
        Bytes[I] = I % 64 == 63 ? '\0' : char(Random() & 0xFF);
    return Bytes;
}

// The names end up in test names, so they must be unique and hold just letters, digits or
// underscores.
std::vector<TDamage> Damages()
{
    // Where several reasons are listed, the wording depends on the file or on where the cut falls,
    // and one match is enough. The zero byte goes into the middle: in a file of 9 bytes at
    // position 4.
    return {
        {"utf8bom", [](const QByteArray &O) { return "\xEF\xBB\xBF" + O; }, {u"UTF-8"_s}},
        {"nul", [](const QByteArray &O) { return QByteArray(O).insert(O.size() / 2, '\0'); }, {u"tekstowym"_s}},
        {"utf16", ToUtf16, {u"UTF-16"_s}},
        {"truncated",
         [](const QByteArray &O) { return O.left(O.size() / 2); },
         {u"not closed"_s, u"niekompletny"_s, u"żadnego elementu"_s}},
        {"binary", [](const QByteArray &) { return BinaryBytes(); }, {u"tekstowym"_s}},
        {"empty", [](const QByteArray &) { return QByteArray(); }, {u"pusty"_s, u"nie zawiera zegara"_s}},
    };
}

// These three objects are created by the table's own loaders. They are kept here because Load,
// UserSave and Exit are separate functions without captures that must share them.
std::unique_ptr<TTimeProfilesManager> Profiles;
std::unique_ptr<TTimerPackageList> Packages;
std::unique_ptr<TClockModel> Clock;

// One rule or clock file as the program meets it: start-up reads it, exit runs the shutdown
// steps (which save what the user changed), and a save of the user's. Load returns what the
// loader itself gave back to show; alerts are collected apart.
struct TStationFile
{
    const char *Name;
    QString File;
    QString Fixture; // below tests/data
    // Called twice in one test, so it must work again after Exit.
    std::function<QString()> Load;
    std::function<void()> Exit;
    // Has to make or mark a change before it saves, which sets it apart from the save at exit.
    std::function<TSaveResult()> UserSave;
};

// Brings a save that reports just success or failure to the result type of the table; the text
// matters only in a failed test's output.
TSaveResult FromBool(bool Ok)
{
    return Ok ? TSaveResult() : TSaveResult::Failed(u"zapis nie powiódł się"_s);
}

// Runs while tests are being registered, before a fixture is set up, so it may build functions but
// must not touch the program's lists itself.
std::vector<TStationFile> StationFiles()
{
    // The comma form runs a loader and then returns an empty text, because those loaders speak
    // through alerts. The packages and clock entries are the ones that return a text of their own.
    return {
        {"characteristics", u"charakterystyki.xml"_s, u"rules/Options_charakterystyki.xml"_s,
         [] { return InitArOptions(), QString(); }, [] { DoneArOptions(); },
         [] {
             ArOptions->AddOption(TCharKind::Type, u"Nowa"_s);
             return ArOptions->Save(true);
         }},
        {"categorytable", u"dnkat.xml"_s, u"rules/Options_dnkat.xml"_s, [] { return InitArOptions(), QString(); },
         [] { DoneArOptions(); },
         [] {
             // Flipping the flag is a change whatever value the load left behind.
             ArOptions->SetCanCut(!ArOptions->GetCanCut());
             return ArOptions->SaveCategories();
         }},
        {"additionalfields", u"dodatkowePola.xml"_s, u"rules/Options_dodatkowePola.xml"_s,
         [] { return InitArAdditionalFields(), QString(); }, [] { DoneArAdditionalFields(); },
         [] {
             ArAdditionalFields->Add(u"Nowe pole"_s);
             return ArAdditionalFields->Save();
         }},
        {"timeranges", u"blokady.xml"_s, u"rules/Restrictions_blokady.xml"_s,
         [] { return InitRestrictions(), QString(); }, [] { DoneRestrictions(); },
         [] {
             // Marking stands in for an edit. This entry and the next three share the same
             // start-up and exit and differ in the damaged file and the list that is saved.
             ArTimeRanges->MarkModified();
             return ArTimeRanges->Save();
         }},
        {"frequencygroups", u"grupy.xml"_s, u"rules/Restrictions_grupy.xml"_s,
         [] { return InitRestrictions(), QString(); }, [] { DoneRestrictions(); },
         [] {
             ArFreqGroups->MarkModified();
             return ArFreqGroups->Save();
         }},
        {"labels", u"etykiety.xml"_s, u"rules/Restrictions_etykiety.xml"_s,
         [] { return InitRestrictions(), QString(); }, [] { DoneRestrictions(); },
         [] {
             ArDisabledLabels->MarkModified();
             return ArDisabledLabels->Save();
         }},
        {"separations", u"rozklad.xml"_s, u"rules/Restrictions_rozklad.xml"_s,
         [] { return InitRestrictions(), QString(); }, [] { DoneRestrictions(); },
         [] {
             ArSeparations->MarkModified();
             return ArSeparations->Save();
         }},
        {"requirements", u"wymagania.xml"_s, u"rules/Requirements_wymagania.xml"_s,
         [] { return InitQuantitativeRequirements(), QString(); }, [] { DoneQuantitativeRequirements(); },
         [] {
             QuantitativeRequirements->Add();
             return QuantitativeRequirements->Save();
         }},
        {"timeprofiles", u"profileczasowe.xml"_s, u"rules/Requirements_profileczasowe.xml"_s,
         [] {
             // Made anew at each load, so nothing from the first pass reaches the second.
             Profiles = std::make_unique<TTimeProfilesManager>();
             Profiles->Load();
             return QString();
         },
         [] { Profiles.reset(); },
         [] {
             Profiles->AddProfile(u"Nowy"_s);
             return Profiles->Save();
         }},
        {"clockitems", u"kategorie.xml"_s, u"clocks/kategorie.xml"_s, [] { return InitClockObjects(), QString(); },
         [] { DoneClockObjects(); },
         [] {
             ClockObjList->SetModified(true);
             return ClockObjList->Save();
         }},
        {"broadcasts", u"audycje.xml"_s, u"clocks/audycje.xml"_s,
         [] {
             // Broadcasts name clock items, so the items must be loaded first, from the sound copy
             // made in SetUp.
             InitClockObjects();
             InitBroadcasts();
             return QString();
         },
         [] {
             // The reverse of loading: broadcasts go while the items they refer to still exist.
             DoneBroadcasts();
             DoneClockObjects();
         },
         [] {
             BroadcastList->SetModified(true);
             return BroadcastList->Save();
         }},
        {"packages", u"zestawy.xml"_s, u"clocks/zestawy.xml"_s,
         [] {
             Packages = std::make_unique<TTimerPackageList>();
             // This loader throws instead of raising an alert. The message is returned as the text
             // to show, and the list object stays in place for the later save.
             try {
                 Packages->Load(TTimerPackageList::FileName());
             } catch (const EArError &E) {
                 return E.Message();
             }
             return QString();
         },
         [] { Packages.reset(); },
         [] {
             Packages->NewPackage()->Name = u"Nowy"_s;
             return FromBool(Packages->Save(TTimerPackageList::FileName()));
         }},
        {"clock", u"Poranek.ctm"_s, u"clocks/Poranek.ctm"_s,
         [] {
             InitClockObjects();
             Clock = std::make_unique<TClockModel>();
             QString Error;
             // The result is not checked here because a failure is expected; its text is what the
             // test looks at. The model must still know its file name afterwards, as both saves
             // below use it.
             Clock->LoadClock(AppFilePath(u"Poranek.ctm"_s), &Error);
             return Error;
         },
         [] {
             // Exit saves without a change having been made, so this must report success and yet
             // leave the damaged file as it is.
             EXPECT_TRUE(Clock->SaveClock(Clock->FileName()));
             Clock.reset();
             DoneClockObjects();
         },
         [] {
             // The same call as at exit, but now marked as changed, so the file is really written.
             Clock->SetModified(true);
             return Clock->SaveClock(Clock->FileName());
         }},
    };
}

// Found by the test library through the argument's type; without it a failure would print the raw
// bytes of the struct.
void PrintTo(const TStationFile &F, std::ostream *Os)
{
    *Os << F.Name;
}

void PrintTo(const TDamage &D, std::ostream *Os)
{
    *Os << D.Name;
}

// The tuple holds the file first and the damage second, in the order Combine gets them below.
class DamagedStationFile : public TClocksTest, public ::testing::WithParamInterface<std::tuple<TStationFile, TDamage>>
{
protected:
    void SetUp() override
    {
        TClocksTest::SetUp();
        // The clock files name clock items: a sound list must be there for every other file.
        if (File().File != u"kategorie.xml"_s)
            CopyFixture(u"kategorie.xml"_s);
        // The handler captures the fixture, so TearDown has to remove it before the fixture is
        // gone.
        SetAlertHandler([this](const QString &Text) { FTold << Text; });
    }
    void TearDown() override
    {
        SetAlertHandler({});
        // A failed assertion leaves the test before Exit runs, so what was loaded is dropped here.
        // Plain resets are used because the shutdown steps could save.
        ArOptions.reset();
        ArAdditionalFields.reset();
        ArTimeRanges.reset();
        ArFreqGroups.reset();
        ArDisabledLabels.reset();
        ArSeparations.reset();
        QuantitativeRequirements.reset();
        Profiles.reset();
        Packages.reset();
        Clock.reset();
        // Comes last, as it frees the item lists that the clock released above may refer to.
        TClocksTest::TearDown();
    }
    const TStationFile &File() const { return std::get<0>(GetParam()); }
    const TDamage &Damage() const { return std::get<1>(GetParam()); }
    QString Path() const { return HomeFile(File().File); }

    // Everything the user was told: alerts, and what the loader gave back to show.
    QString Told() const { return FTold.join(u'\n'); }

    QStringList FTold;
};

TEST_P(DamagedStationFile, SurvivesAndIsNamedWithItsReason)
{
    const TStationFile &F = File();
    const QByteArray Original = ReadFileBytes(TestDataPath(F.Fixture));
    // A missing or empty fixture would make the damages meaningless, so it stops the test at once.
    ASSERT_FALSE(Original.isEmpty());
    const QByteArray Damaged = Damage().Apply(Original);
    WriteFileBytes(Path(), Damaged);

    // Alerts raised during the load are appended by the handler first, then the loader's own text,
    // which may be empty.
    FTold << F.Load();
    EXPECT_TRUE(Told().contains(Path())) << Told().toStdString();
    bool Reason = false;
    for (const QString &Word : Damage().Reasons)
        Reason |= Told().contains(Word);
    EXPECT_TRUE(Reason) << Told().toStdString();

    // Start-up and exit without an edit of the user's write nothing.
    F.Exit();
    // Compares with the damaged bytes, not the original: the program must not repair or empty the
    // file on its own.
    EXPECT_EQ(ReadFileBytes(Path()), Damaged);
    EXPECT_FALSE(QFile::exists(Path() + u".bak"_s));

    // The user's save goes through, and the damaged file is kept byte for byte beside it.
    F.Load();
    const TSaveResult Saved = F.UserSave();
    ASSERT_TRUE(Saved) << Saved.Error().toStdString();
    // The copy must hold the bytes from before the save, so it has to be made before the file is
    // written over.
    EXPECT_EQ(ReadFileBytes(Path() + u".bak"_s), Damaged);
    EXPECT_NE(ReadFileBytes(Path()), Damaged);
    F.Exit();
}

// 13 files with 6 damages make 78 tests. Their names join both parts, as in clock_utf16, so a
// single pair can be run alone.
INSTANTIATE_TEST_SUITE_P(Files, DamagedStationFile,
                         ::testing::Combine(::testing::ValuesIn(StationFiles()), ::testing::ValuesIn(Damages())),
                         [](const auto &Info) {
                             return std::string(std::get<0>(Info.param).Name) + '_' + std::get<1>(Info.param).Name;
                         });

// A sound file read, saved and read again gets no copy, and an older copy of an earlier damage
// is not written over by a newer one.
TEST_F(TClocksTest, DamagedCopiesNeverReplaceEachOther)
{
    const QString Path = HomeFile(u"kategorie.xml"_s);
    const QByteArray Sound = ReadFileBytes(TestDataPath(u"clocks/kategorie.xml"_s));
    WriteFileBytes(Path, Sound);
    InitClockObjects();
    ClockObjList->SetModified(true);
    // Even a marked change must not leave a copy when the file was read without trouble.
    ASSERT_TRUE(ClockObjList->Save());
    EXPECT_FALSE(QFile::exists(Path + u".bak"_s));
    DoneClockObjects();

    // Two different damages, so that the copies can be told apart afterwards.
    const QList<QByteArray> Damages = {"\xEF\xBB\xBF" + Sound, Sound.left(100)};
    for (const QByteArray &Damaged : Damages) {
        // Writes over the file saved in the round before. In the second round the first copy is
        // already there, so the new one has to take another name.
        WriteFileBytes(Path, Damaged);
        // The alert is expected here and is not what this test is about, so it is swallowed.
        SetAlertHandler([](const QString &) {});
        InitClockObjects();
        SetAlertHandler({});
        ClockObjList->SetModified(true);
        ASSERT_TRUE(ClockObjList->Save());
        DoneClockObjects();
    }
    EXPECT_EQ(ReadFileBytes(Path + u".bak"_s), Damages[0]);
    EXPECT_EQ(ReadFileBytes(Path + u".bak.2"_s), Damages[1]);
}

// A file in another encoding read by the import's alias lists: nothing of it becomes an alias,
// and it is written again only with an alias the user added, kept first.
TEST_F(TClocksTest, DamagedAliasFileIsKeptUntilAnAliasIsAdded)
{
    const QString Path = HomeFile(u"type.als"_s);
    const QByteArray Damaged = ToUtf16(QByteArray("rock=Rock\r\n"));
    WriteFileBytes(Path, Damaged);
    QStringList Told;
    SetAlertHandler([&Told](const QString &Text) { Told << Text; });
    {
        // The block ends the object's life before the file is compared, so a write made on
        // destruction would be noticed too.
        TCharAliases Aliases;
        EXPECT_TRUE(Aliases.Aliases(TCharKind::Type).isEmpty());
    }
    SetAlertHandler({});
    EXPECT_EQ(ReadFileBytes(Path), Damaged);
    // One alert for one damaged file, and the check guards the access to the first entry below.
    ASSERT_EQ(Told.size(), 1);
    EXPECT_TRUE(Told[0].contains(Path) && Told[0].contains(u"UTF-16"_s)) << Told[0].toStdString();

    {
        TCharAliases Aliases;
        Aliases.AddAlias(TCharKind::Type, u"pop"_s, u"Pop"_s);
    }
    // The whole file is compared: the new alias is there and nothing of the unreadable rock line
    // has slipped in.
    EXPECT_EQ(ReadFileBytes(Path), QByteArray("pop=Pop\r\n"));
    EXPECT_EQ(ReadFileBytes(Path + u".bak"_s), Damaged);
}

} // namespace

namespace {

// A clock is the plan of one day: one that cannot fit into a day is refused with its reason
// before a generation spends seconds on it.
TEST_F(TClocksTest, AClockThatDoesNotFitIntoADayIsRefused)
{
    LoadFixtureLists();
    struct TCase
    {
        const char *Name;
        QStringList Positions;
        QString Reason;
    };
    // 46800 seconds are 13 hours, so two such positions need 26 hours. The placeholder takes the
    // start: with 0 and 46800 the second one ends at 93600, beyond the 86400 seconds of a day.
    const QString Long = u"    <clObj clHour=\"%1\" ownHour=\"1\" clPlayTime=\"46800\" id=\"4\"/>"_s;
    QStringList Many;
    // The <= makes one position more than the limit. Their play time is 0, so the length of the
    // day cannot be the reason for the refusal.
    for (int I = 0; I <= MaxClockPositions; ++I)
        Many << u"    <clObj clPlayTime=\"0\" id=\"4\"/>"_s;
    const TCase Cases[] = {
        {"two halves of more than 12 hours", {Long.arg(0), Long.arg(46800)}, u"dłużej niż doba"_s},
        {"back to back from midnight", {Long.arg(0), Long.arg(0)}, u"dłużej niż doba"_s},
        {"more positions than seconds", Many, u"pozycji"_s},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.Name);
        const QString Path = HomeFile(u"Za dlugi.ctm"_s);
        WriteFileBytes(Path,
                       XmlLinesToBytes(QStringList{QString(), u"  <clock name=\"Za długi\">"_s} + C.Positions +
                                       QStringList{u"  </clock>"_s}));
        // A fresh local model for each case; it hides the pointer of the same name used by the
        // table above.
        TClockModel Clock;
        QString Error;
        EXPECT_FALSE(Clock.LoadClock(Path, &Error));
        EXPECT_TRUE(Error.contains(Path) && Error.contains(C.Reason)) << Error.toStdString();
    }

    // A whole day exactly is a clock like any other.
    const QString Path = HomeFile(u"Doba.ctm"_s);
    // 43200 plus 43200 is 86400, the exact length of a day, so the limit itself still has to be
    // accepted.
    WriteFileBytes(
        Path,
        XmlLinesToBytes({QString(), u"  <clock name=\"Doba\">"_s,
                         u"    <clObj clHour=\"0\" clPlayTime=\"43200\" id=\"4\"/>"_s,
                         u"    <clObj clHour=\"43200\" clPlayTime=\"43200\" id=\"4\"/>"_s, u"  </clock>"_s}));
    TClockModel Day;
    QString Error;
    EXPECT_TRUE(Day.LoadClock(Path, &Error)) << Error.toStdString();
}

} // namespace
