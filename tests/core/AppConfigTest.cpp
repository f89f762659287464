/*
 * Checks how the settings globals are filled from konfig.dat or, without that file, from the
 * registry store, and how they are saved again. LoadSettings and SaveSettings work on shared
 * variables such as ClocksFolder and MarginDays, so a test sets up a file or the variables, makes
 * the call and compares the other side. The text parsers are tested by themselves, and a
 * parameterised suite feeds in damaged files and watches the alerts and the backup copy.
 */
#include "TestEnv.h"
#include "core/uAppConfig.h"
#include "core/uFileUtils.h"
#include "core/uGraphicsBox.h"
#include "core/uMsgLog.h"

#include <QDir>
#include <QFile>

namespace {

class AppConfigTest : public TTestEnv
{
protected:
    // The base class goes first, so the reset already runs under the temporary home and settings
    // store.
    void SetUp() override
    {
        TTestEnv::SetUp();
        ResetSettings();
    }
    // The settings outlive a test, so they are reset here as well, before the base class gives up
    // the home folder.
    void TearDown() override
    {
        ResetSettings();
        TTestEnv::TearDown();
    }
    QString KonfigPath() const { return HomeFile(QStringLiteral("konfig.dat")); }
    // The settings file is Windows-1250, so the text is converted first; line ends are written
    // just as given.
    void WriteKonfig(const QString &Text) { WriteFileBytes(KonfigPath(), ToCp1250(Text)); }
};

const TRandMethods MethodA{rmMethodA};
// What a settings file without the MetodaDoboru key yields; without any file the criterion is not
// set.
const TRandMethods MethodAWithCriterion{rmMethodA, rmByOldestPlay};

} // namespace

TEST_F(AppConfigTest, WithoutFileOrRegistryTheDefaultsApply)
{
    LoadSettings();
    EXPECT_EQ(ClocksFolder, HomeFile(QStringLiteral("Zegary")));
    EXPECT_EQ(PlaylistsFolder, HomeFile(QStringLiteral("PlayListy")));
    EXPECT_TRUE(ZaiksReportsFolder.isEmpty());
    EXPECT_EQ(RandMethod, MethodA);
    EXPECT_EQ(MarginDays, 3);
    EXPECT_FALSE(MixShortTimeFormat);
    // Without a file the action is reStop, while a file that merely lacks BladLosowania gives
    // reAsk.
    EXPECT_EQ(RandErrorAction, reStop);
}

TEST_F(AppConfigTest, RegistryFoldersAreReadOnlyWithoutTheFile)
{
    {
        // Root goes out of scope before LoadSettings reads the store.
        const auto Root = OpenRegistryRoot();
        Root->setValue(QStringLiteral("Paths/clock"), QStringLiteral("/radio/zegary"));
    }
    LoadSettings();
    EXPECT_EQ(ClocksFolder, u"/radio/zegary");
    EXPECT_EQ(PlaylistsFolder, HomeFile(QStringLiteral("PlayListy"))); // its value is missing

    WriteKonfig(QStringLiteral("Zegary=/plik/zegary\r\n"));
    LoadSettings();
    EXPECT_EQ(ClocksFolder, u"/plik/zegary");
    EXPECT_TRUE(PlaylistsFolder.isEmpty()); // a missing key in the file is an empty folder
}

TEST_F(AppConfigTest, DatabaseServerStoreIsBesideTheRoot)
{
    OpenDBServerRegistry()->setValue(QStringLiteral("Port"), 5123);
    EXPECT_EQ(OpenDBServerRegistry()->value(QStringLiteral("Port")).toInt(), 5123);
    // The port must show up under the root neither as a key nor as a child group.
    EXPECT_FALSE(OpenRegistryRoot()->contains(QStringLiteral("Port")));
    EXPECT_FALSE(OpenRegistryRoot()->childGroups().contains(QStringLiteral("DBServer")));
}

TEST_F(AppConfigTest, ReadsTheSettingsFile)
{
    struct TCase
    {
        const char16_t *Text;
        TRandMethods Method;
        int Margin;
        bool Mix;
        TRandErrorAction Action;
    };
    // The rows pin the fallbacks. DniSwobody=500 is capped at 100 and the first of two equal keys
    // wins, so the later 4 is ignored; "abc" falls back to 3. MIXCzasFormat=0 switches the short
    // format on and 1 leaves it off. Keys match in any letter case, and a bare line feed or a
    // missing last line end is accepted. An error action outside 0 to 2 becomes reAsk.
    const TCase Cases[] = {
        {u"DniSwobody=7\r\nBladLosowania=1\r\nMetodaDoboru=B\r\n", {rmMethodB, rmByOldestPlay}, 7, false, reContinue},
        {u"Zegary=x\r\n", MethodAWithCriterion, 3, false, reAsk}, // both keys missing
        {u"MetodaDoboru=AB\nMIXCzasFormat=0\n", {rmMethodA, rmMethodB, rmByOldestPlay}, 3, true, reAsk},
        {u"MetodaDoboru=3\r\nMIXCzasFormat=1\r\nBladLosowania=0", MethodAWithCriterion, 3, false, reStop},
        {u"metodadoboru=2\r\nDniSwobody=abc\r\nBladLosowania=5\r\n", {rmMethodB}, 3, false, reAsk},
        {u"DniSwobody=500\r\nDniSwobody=4\r\n", MethodAWithCriterion, 100, false, reAsk},
        {u"", MethodAWithCriterion, 3, false, reAsk},
    };
    for (const TCase &C : Cases) {
        const QString Text = QString::fromUtf16(C.Text);
        SCOPED_TRACE(Text.toStdString());
        WriteKonfig(Text);
        LoadSettings();
        EXPECT_EQ(RandMethod.ToByte(), C.Method.ToByte());
        EXPECT_EQ(MarginDays, C.Margin);
        EXPECT_EQ(MixShortTimeFormat, C.Mix);
        EXPECT_EQ(RandErrorAction, C.Action);
    }
}

TEST_F(AppConfigTest, SavesTheKeysInOrderAsWindows1250)
{
    ClocksFolder = QStringLiteral("C:/Radio/Zegary Łódź");
    PlaylistsFolder = QStringLiteral("C:/Radio/PlayListy");
    ZaiksReportsFolder = QString();
    RandMethod = ParseRandMethod(QStringLiteral("AB"));
    MarginDays = 12;
    RandErrorAction = reAsk;
    ASSERT_TRUE(SaveSettings());
    // In Windows-1250 "Łódź" is A3 F3 64 9F. The literal is split before the "d" because that is a
    // hex digit and would otherwise be read as part of the escape. An empty folder still writes
    // its key, and MIXCzasFormat is absent while the short format is off.
    EXPECT_EQ(ReadFileBytes(KonfigPath()),
              QByteArray("Zegary=C:/Radio/Zegary \xA3\xF3"
                         "d\x9F\r\n"
                         "PlayListy=C:/Radio/PlayListy\r\n"
                         "RaportyZAIKS=\r\n"
                         "MetodaDoboru=123\r\n"
                         "DniSwobody=12\r\n"
                         "BladLosowania=2\r\n"));

    // Switched on, the short format adds the line MIXCzasFormat=0 at its fixed place before
    // BladLosowania.
    MixShortTimeFormat = true;
    RandMethod = MethodA;
    ASSERT_TRUE(SaveSettings());
    const QString Saved = FromCp1250(ReadFileBytes(KonfigPath()));
    EXPECT_TRUE(Saved.contains(u"MetodaDoboru=1\r\nDniSwobody=12\r\nMIXCzasFormat=0\r\nBladLosowania=2\r\n"));

    // Clears the variables, so the values compared below can only come from the file.
    ResetSettings();
    LoadSettings();
    EXPECT_EQ(ClocksFolder, u"C:/Radio/Zegary Łódź");
    EXPECT_EQ(RandMethod, MethodA);
    EXPECT_TRUE(MixShortTimeFormat);
    EXPECT_EQ(MarginDays, 12);
    EXPECT_EQ(RandErrorAction, reAsk);
}

TEST_F(AppConfigTest, FileErrorsAreLoggedAndSaveErrorsShown)
{
    QStringList Alerts;
    SetAlertHandler([&](const QString &Text) { Alerts.append(Text); });
    OpenLog();
    // Pending lines are flushed out and the log is deleted, so the log read at the end holds only
    // what the steps below caused.
    FlushLog();
    QFile::remove(HomeFile(QStringLiteral("rotaplanner.log")));

    // A folder in the file's place makes reading and writing fail without relying on file
    // permissions.
    ASSERT_TRUE(QDir().mkpath(KonfigPath())); // unreadable and unwritable
    LoadSettings();
    EXPECT_EQ(RandErrorAction, reStop);
    EXPECT_FALSE(SaveSettings());
    // The handler refers to the local Alerts, so it is removed before that list goes away.
    SetAlertHandler({});
    // The file that cannot be read is named as soon as it is read, the failed save when it fails.
    ASSERT_EQ(Alerts.size(), 2);
    EXPECT_TRUE(Alerts.first().startsWith(QStringLiteral("Plik \"%1\" jest uszkodzony: ").arg(KonfigPath())))
        << Alerts.first().toStdString();
    EXPECT_TRUE(Alerts.last().startsWith(QStringLiteral("Błąd podczas zapisywania pliku \"%1\". (").arg(KonfigPath())));

    FlushLog();
    const QString Log = FromCp1250(ReadFileBytes(HomeFile(QStringLiteral("rotaplanner.log"))));
    EXPECT_TRUE(Log.contains(QStringLiteral(" Opcje : Błąd podczas ładowania pliku \"%1\". (").arg(KonfigPath())));
    EXPECT_TRUE(Log.contains(QStringLiteral(" Opcje : Błąd podczas zapisywania pliku")));
}

// Letters and digits follow different rules. Letters also switch on the criterion, so "aB" gives
// 0b1110, and so does an empty text with method A. Each digit from 0 to 7 sets just the bit of its
// number: "12" gives 0b0110. Method A is added when neither method was named, so "3" becomes
// 0b1010 and "7" becomes 0b10000010. Digits above 7 and other characters set nothing, which leaves
// method A alone for "89" and "x".
TEST(RandMethodTexts, ParseRandMethod)
{
    struct TCase
    {
        const char16_t *Text;
        quint8 Bits;
    };
    // Bit 1 method A, bit 2 method B, bit 3 the frequency criterion.
    const TCase Cases[] = {
        {u"", 0b1010},  {u"a", 0b1010},     {u"B", 0b1100},   {u"aB", 0b1110}, {u"3", 0b1010},
        {u"2", 0b0100}, {u"12", 0b0110},    {u"123", 0b1110}, {u"89", 0b0010}, {u"x", 0b0010},
        {u"0", 0b0011}, {u"7", 0b10000010}, {u"A ", 0b0010},
    };
    for (const TCase &C : Cases)
        EXPECT_EQ(ParseRandMethod(QString::fromUtf16(C.Text)).ToByte(), C.Bits)
            << QString::fromUtf16(C.Text).toStdString();
}

TEST(RandMethodTexts, RandMethodToTextWritesOnlyTheKnownBits)
{
    EXPECT_EQ(RandMethodToText(ParseRandMethod(QStringLiteral("AB"))), u"123");
    EXPECT_EQ(RandMethodToText(TRandMethods{rmMethodB}), u"2");
    // With all eight bits set, only bits 1 to 3 are written.
    EXPECT_EQ(RandMethodToText(TRandMethods::FromByte(0xFF)), u"123");
}

// Only "0" and "1" have a meaning of their own; "2" and anything unreadable mean asking.
TEST(RandMethodTexts, ParseRandErrorAction)
{
    const std::pair<const char16_t *, TRandErrorAction> Cases[] = {
        {u"0", reStop}, {u"1", reContinue}, {u"2", reAsk}, {u"3", reAsk}, {u"-1", reAsk}, {u"x", reAsk}, {u"", reAsk},
    };
    for (const auto &[Text, Action] : Cases)
        EXPECT_EQ(ParseRandErrorAction(QString::fromUtf16(Text)), Action) << QString::fromUtf16(Text).toStdString();
}

namespace {

// One kind of damage: Name becomes the suffix of the test's name, and Reason is a piece of text
// the alert must contain.
struct TDamagedKonfig
{
    const char *Name;
    QByteArray Bytes;
    const char *Reason;
};

// GoogleTest finds this printer through the namespace of its argument, so it has to stay beside
// the struct; without it a failure would show the raw bytes of the object.
void PrintTo(const TDamagedKonfig &C, std::ostream *Os)
{
    *Os << C.Name;
}

class DamagedKonfig : public AppConfigTest, public ::testing::WithParamInterface<TDamagedKonfig>
{};

// A complete, valid file; some damaged cases are made from it by adding a byte order mark or
// cutting it short.
const QByteArray SoundKonfig = "Zegary=Z:/Zegary\r\nPlayListy=Z:/Listy\r\nRaportyZAIKS=\r\nMetodaDoboru=1\r\n"
                               "DniSwobody=5\r\nBladLosowania=1\r\n";

// A settings file that cannot be what the program wrote is named with its reason, the folders
// never end up empty, and the file stays as it was.
TEST_P(DamagedKonfig, IsNamedAndLeavesUsableFolders)
{
    const TDamagedKonfig &C = GetParam();
    WriteFileBytes(KonfigPath(), C.Bytes);
    QStringList Alerts;
    SetAlertHandler([&](const QString &Text) { Alerts.append(Text); });
    LoadSettings();
    SetAlertHandler({});

    ASSERT_EQ(Alerts.size(), 1);
    EXPECT_TRUE(Alerts.first().startsWith(QStringLiteral("Plik \"%1\" jest uszkodzony: ").arg(KonfigPath())))
        << Alerts.first().toStdString();
    EXPECT_TRUE(Alerts.first().contains(QString::fromUtf8(C.Reason))) << Alerts.first().toStdString();
    EXPECT_FALSE(ClocksFolder.isEmpty());
    EXPECT_FALSE(PlaylistsFolder.isEmpty());
    EXPECT_EQ(ReadFileBytes(KonfigPath()), C.Bytes);

    // A save of the user's keeps the damaged file first.
    ASSERT_TRUE(SaveSettings());
    // The save succeeds and writes over the damaged file, so its old bytes must now be found in
    // the copy.
    EXPECT_EQ(ReadFileBytes(KonfigPath() + QStringLiteral(".bak")), C.Bytes);
}

// The binary and UTF-16 cases pass their length because they contain zero bytes, at which a plain
// C string would end. The truncated case keeps 40 bytes: 18 for the first line, 20 for the second
// and then just "Ra" of the third, with no line end.
INSTANTIATE_TEST_SUITE_P(Kinds, DamagedKonfig,
                         ::testing::Values(TDamagedKonfig{"empty", QByteArray(), "pusty"},
                                           TDamagedKonfig{"blanks", QByteArray("\r\n  \r\n"), "pusty"},
                                           TDamagedKonfig{"binary", QByteArray("\x01\x00\xFF\x7F\x00\x10", 6),
                                                          "tekstowym"},
                                           TDamagedKonfig{"utf16", QByteArray("\xFF\xFEZ\0e\0g\0", 8), "UTF-16"},
                                           TDamagedKonfig{"utf8bom", "\xEF\xBB\xBF" + SoundKonfig, "UTF-8"},
                                           TDamagedKonfig{"truncated", SoundKonfig.left(40), "urwany"}),
                         [](const auto &Info) { return std::string(Info.param.Name); });

// The counterpart to the damaged kinds: the same text unaltered raises no alert, and its margin of
// 5 differs from the default 3, so it was really read.
TEST_F(AppConfigTest, ASoundFileIsNotReported)
{
    WriteFileBytes(KonfigPath(), SoundKonfig);
    QStringList Alerts;
    SetAlertHandler([&](const QString &Text) { Alerts.append(Text); });
    LoadSettings();
    SetAlertHandler({});
    EXPECT_TRUE(Alerts.isEmpty()) << Alerts.join(u'\n').toStdString();
    EXPECT_EQ(ClocksFolder, QStringLiteral("Z:/Zegary"));
    EXPECT_EQ(MarginDays, 5);
}

} // namespace
