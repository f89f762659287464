/*
 * Drives four rule models through the same load, edit, save and shutdown steps on real files in
 * the test's program folder, and checks which bytes end up on disk. A table of callbacks hides the
 * model types, so each parameterized test runs once per model. The callbacks reach the model
 * through its global pointer, which SetUp fills and TearDown empties. The later tests build models
 * directly and look at a blocked backup, numbers out of range and the option files. Failed writes
 * are provoked by putting a folder where a file has to go.
 */
#include "RestrictionsTestEnv.h"

#include "rules/uArDisabledLabels.h"
#include "rules/uArFreqGroups.h"
#include "rules/uArOptions.h"
#include "rules/uArSeparations.h"
#include "rules/uArTimeRanges.h"

#include <QDir>

#include <functional>

namespace {

// One rule model as the tests drive it: load from the program folder, make an edit, save, and
// the exit's shutdown step.
struct TRuleModelCase
{
    // Printed when a test fails and, with the blanks removed, used as the end of the test's name.
    // It has to stay unique and consist of letters, digits and blanks.
    const char *Name;
    QString FileName;
    QString Fixture;
    // A hand damage of the fixture: one "<" removed or a value far out of range.
    std::function<QString(QString)> Damage;
    // Puts a fresh model into the global pointer. The callbacks below dereference that pointer, so
    // this one has to run first.
    std::function<void()> Create;
    std::function<void()> Load;
    std::function<void()> Edit;
    std::function<TSaveResult()> Save;
    std::function<TSaveResult()> Shutdown;
    std::function<bool()> Modified;
};

// googletest finds this overload through argument-dependent lookup. Without it a failing case
// would be shown as the raw bytes of the struct.
void PrintTo(const TRuleModelCase &Case, std::ostream *Os)
{
    *Os << Case.Name;
}

// Drops the "<" of the first element that starts with Start: the kind of damage a slip in a
// hand edit makes, which the tolerant reader survives by losing the element.
QString DropLessThan(QString Text, const QString &Start)
{
    // Takes out one character, so "<group" becomes "group" and the rest of the element turns into
    // plain text. Start has to occur in the text, because indexOf otherwise gives -1, which is not
    // the place of an element.
    return Text.remove(Text.indexOf(Start), 1);
}

// The callbacks capture nothing and look up the global at the time of the call, so the list can be
// built during test registration, before SetUp has created a model.
std::vector<TRuleModelCase> RuleModelCases()
{
    return {
        {"time ranges", QStringLiteral("blokady.xml"), QStringLiteral("Restrictions_blokady.xml"),
         [](const QString &T) { return DropLessThan(T, QStringLiteral("<Item start=\"6\"")); },
         [] { ArTimeRanges = std::make_unique<TArTimeRanges>(); }, [] { ArTimeRanges->Load(); },
         [] { ArTimeRanges->MarkModified(); }, [] { return ArTimeRanges->Save(); },
         [] { return ArTimeRanges->Shutdown(); }, [] { return ArTimeRanges->Modified(); }},
        {"frequency groups", QStringLiteral("grupy.xml"), QStringLiteral("Restrictions_grupy.xml"),
         [](const QString &T) { return DropLessThan(T, QStringLiteral("<group")); },
         [] { ArFreqGroups = std::make_unique<TArFreqGroups>(); }, [] { ArFreqGroups->Load(); },
         [] { ArFreqGroups->MarkModified(); }, [] { return ArFreqGroups->Save(); },
         [] { return ArFreqGroups->Shutdown(); }, [] { return ArFreqGroups->Modified(); }},
        {"label restrictions", QStringLiteral("etykiety.xml"), QStringLiteral("Restrictions_etykiety.xml"),
         [](const QString &T) { return DropLessThan(T, QStringLiteral("<lab")); },
         [] { ArDisabledLabels = std::make_unique<TArDisabledLabels>(); }, [] { ArDisabledLabels->Load(); },
         [] { ArDisabledLabels->MarkModified(); }, [] { return ArDisabledLabels->Save(); },
         [] { return ArDisabledLabels->Shutdown(); }, [] { return ArDisabledLabels->Modified(); }},
        {"separations", QStringLiteral("rozklad.xml"), QStringLiteral("Restrictions_rozklad.xml"),
         [](QString T) {
             // The searched text is 15 characters long, so At points to the first digit of the
             // value. Everything up to the next quote is replaced, however many digits the fixture
             // has. 2147483647 still fits an int, so the file stays well formed and only the value
             // is wrong.
             const qsizetype At = T.indexOf(QStringLiteral("blockDayCount=\"")) + 15;
             return T.replace(At, T.indexOf(u'"', At) - At, QStringLiteral("2147483647"));
         },
         [] { ArSeparations = std::make_unique<TArSeparations>(); }, [] { ArSeparations->Load(); },
         [] { ArSeparations->MarkModified(); }, [] { return ArSeparations->Save(); },
         [] { return ArSeparations->Shutdown(); }, [] { return ArSeparations->Modified(); }},
    };
}

class RuleFileSafety : public TRuleFilesTest, public ::testing::WithParamInterface<TRuleModelCase>
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first and taken down last, so a model exists only while the
        // program folder is there.
        TRuleFilesTest::SetUp();
        GetParam().Create();
    }
    void TearDown() override
    {
        // Create fills only one of the four pointers, and resetting an empty one does nothing, so
        // no choice by case is needed. A pointer left set would carry a loaded model into the next
        // test.
        ArTimeRanges.reset();
        ArFreqGroups.reset();
        ArDisabledLabels.reset();
        ArSeparations.reset();
        TRuleFilesTest::TearDown();
    }
    QString Path() const { return HomeFile(GetParam().FileName); }
    // Decodes the fixture from Windows-1250, damages the text and encodes it again in the same
    // code page, so the result differs from the fixture only by the damage.
    QByteArray DamagedFixture() const { return ToCp1250(GetParam().Damage(FromCp1250(Fixture(GetParam().Fixture)))); }
};

TEST_P(RuleFileSafety, UnchangedFileIsNotWrittenAtExit)
{
    const TRuleModelCase &C = GetParam();
    const QByteArray Damaged = DamagedFixture();
    // Fails if the fixture changes in a way that leaves Damage without effect; the test would
    // otherwise run on a sound file.
    ASSERT_NE(Damaged, Fixture(C.Fixture));
    WriteFileBytes(Path(), Damaged);
    C.Load();

    // Loading a damaged file must not count as an edit. If it did, the exit would write what the
    // model managed to read over a file that can still be repaired by hand.
    EXPECT_TRUE(C.Shutdown());
    EXPECT_EQ(ReadFileBytes(Path()), Damaged);
    EXPECT_FALSE(QFile::exists(Path() + QStringLiteral(".bak")));
}

TEST_P(RuleFileSafety, DamagedFileIsReportedAndKeptBeforeTheFirstSave)
{
    const TRuleModelCase &C = GetParam();
    const QByteArray Damaged = DamagedFixture();
    WriteFileBytes(Path(), Damaged);
    C.Load();
    bool Reported = false;
    // The reason after the colon depends on the kind of damage, so the text is compared only up to
    // there, with the path included.
    for (const QString &Line : LoggedLines())
        Reported |= Line.contains(QStringLiteral("Plik \"%1\" jest uszkodzony: ").arg(Path()));
    EXPECT_TRUE(Reported);

    // Loading and exiting alone make no copy, as the test above shows. It is the first save that
    // has to put the damaged bytes aside before it replaces them.
    C.Edit();
    ASSERT_TRUE(C.Save());
    EXPECT_EQ(ReadFileBytes(Path() + QStringLiteral(".bak")), Damaged);
    EXPECT_NE(ReadFileBytes(Path()), Damaged);

    // Later saves write over the program's own file; the kept copy stays the damaged one.
    const QByteArray Written = ReadFileBytes(Path());
    C.Edit();
    ASSERT_TRUE(C.Save());
    EXPECT_EQ(ReadFileBytes(Path() + QStringLiteral(".bak")), Damaged);
    EXPECT_NE(ReadFileBytes(Path() + QStringLiteral(".bak")), Written);
}

TEST_P(RuleFileSafety, SoundFileGetsNoCopy)
{
    const TRuleModelCase &C = GetParam();
    WriteFileBytes(Path(), Fixture(C.Fixture));
    C.Load();
    C.Edit();
    ASSERT_TRUE(C.Save());
    // A copy here would mean that the loader takes the intact fixture for a damaged file.
    EXPECT_FALSE(QFile::exists(Path() + QStringLiteral(".bak")));
}

TEST_P(RuleFileSafety, FailedSaveKeepsTheEditsAndSaysWhy)
{
    const TRuleModelCase &C = GetParam();
    WriteFileBytes(Path(), Fixture(C.Fixture));
    C.Load();
    C.Edit();
    // A folder in the file's place cannot be replaced.
    ASSERT_TRUE(QFile::remove(Path()));
    // mkdir needs the name to be free, hence the removal of the file just before.
    ASSERT_TRUE(QDir(Home()).mkdir(C.FileName));

    const TSaveResult Failed = C.Save();
    EXPECT_FALSE(Failed);
    // The text after the opening bracket is the cause of the failure; only the fixed part with the
    // path is compared.
    EXPECT_TRUE(Failed.Error().startsWith(QStringLiteral("Błąd podczas zapisywania pliku \"%1\". (").arg(Path())))
        << Failed.Error().toStdString();
    // Shutdown writes only a modified model. If the failed save cleared the flag, the exit would
    // drop the edit without a word.
    EXPECT_TRUE(C.Modified());
    EXPECT_FALSE(C.Shutdown()); // the exit tries again and fails the same way

    // rmdir removes only an empty folder, so its success also shows that the failed saves left
    // nothing inside.
    ASSERT_TRUE(QDir(Home()).rmdir(C.FileName));
    // No new edit is made here: the one from before the failures is still pending and is written
    // now that the name is free.
    EXPECT_TRUE(C.Shutdown());
    EXPECT_FALSE(C.Modified());
    EXPECT_TRUE(QFileInfo(Path()).isFile());
}

// Test names may hold only letters, digits and underscores, so "time ranges" becomes "timeranges".
INSTANTIATE_TEST_SUITE_P(Models, RuleFileSafety, ::testing::ValuesIn(RuleModelCases()), [](const auto &Info) {
    return QString::fromLatin1(Info.param.Name).remove(u' ').toStdString();
});

// A damaged rule file whose copy cannot be made must not be written over either.
TEST_F(TRuleFilesTest, NoSaveWithoutTheCopyOfADamagedFile)
{
    const QString Path = HomeFile(QStringLiteral("etykiety.xml"));
    // The second line lacks its "<", so the reader loses the label with id 3 and takes the line as
    // text.
    const QByteArray Damaged = ToCp1250(QStringLiteral("<labels>\r\n  lab id=\"3\" val=\"X\"/>\r\n</labels>\r\n"));
    WriteFileBytes(Path, Damaged);
    // A folder under the backup's name makes the copy fail while the rule file itself could still
    // be written. A refusal to save therefore comes from the missing copy.
    ASSERT_TRUE(QDir(Home()).mkdir(QStringLiteral("etykiety.xml.bak")));
    TArDisabledLabels Labels;
    Labels.Load();
    Labels.Add(QStringLiteral("Nowa"), 5);

    const TSaveResult Saved = Labels.Save();
    EXPECT_FALSE(Saved);
    // The message has to name the backup and not just the rule file, since that is the path the
    // user must free.
    EXPECT_TRUE(Saved.Error().contains(QStringLiteral("etykiety.xml.bak"))) << Saved.Error().toStdString();
    EXPECT_EQ(ReadFileBytes(Path), Damaged);
    EXPECT_TRUE(Labels.Modified());
}

// A schedule text with the two numbers expected after loading it. They are compared separately, so
// a case can mix different kinds of bad values.
struct TOutOfRangeCase
{
    const char *What;
    QString Text;
    int Hours;
    int BlockDays;
};

class SeparationNumbers : public TRuleFilesTest, public ::testing::WithParamInterface<TOutOfRangeCase>
{};

TEST_P(SeparationNumbers, AreKeptWithinWhatTheRulesCanUse)
{
    const TOutOfRangeCase &C = GetParam();
    WriteText(QStringLiteral("rozklad.xml"), C.Text);
    TArSeparations Schedule;
    Schedule.Load();
    EXPECT_EQ(Schedule.Hours(), C.Hours);
    EXPECT_EQ(Schedule.BlockDayCount(), C.BlockDays);
}

// The cases show limits of 0 to 24 for hours and 0 to 366 for block days. The largest int ends at
// the upper limit and negative values end at 0. Text that gives no int, such as "x" or
// 99999999999, which is too large, yields 1 and not a limit.
INSTANTIATE_TEST_SUITE_P(
    Values, SeparationNumbers,
    ::testing::Values(
        TOutOfRangeCase{"in range", QStringLiteral("<schedule defActive=\"1\" blockDayCount=\"15\" hours=\"3\"/>"), 3,
                        15},
        TOutOfRangeCase{"huge", QStringLiteral("<schedule blockDayCount=\"2147483647\" hours=\"2147483647\"/>"), 24,
                        366},
        TOutOfRangeCase{"negative", QStringLiteral("<schedule blockDayCount=\"-2147483648\" hours=\"-5\"/>"), 0, 0},
        TOutOfRangeCase{"not a number", QStringLiteral("<schedule blockDayCount=\"99999999999\" hours=\"x\"/>"), 1, 1}),
    [](const auto &Info) { return QString::fromLatin1(Info.param.What).remove(u' ').toStdString(); });

TEST_F(TRuleFilesTest, TimeRangeValuesOutOfRangeAreClampedAndReported)
{
    // Each end of a range is clamped by itself: hours -7 to 2147483647 become 0 to 24, and dates
    // -3 to 900 become 0 to 366. Days form a set, so day 9 is dropped and only day 2 stays;
    // clamping it would forbid a day the file doesn't name.
    WriteText(
        QStringLiteral("blokady.xml"),
        QStringLiteral("<ranges lastId=\"1\" first=\"45292\">\r\n"
                       "  <range id=\"1\" name=\"R\">\r\n"
                       "    <hours count=\"1\">\r\n      <Item start=\"-7\" stop=\"2147483647\"/>\r\n    </hours>\r\n"
                       "    <dates count=\"1\">\r\n      <Item start=\"-3\" stop=\"900\"/>\r\n    </dates>\r\n"
                       "    <days>\r\n    <Item id=\"9\"/>\r\n    <Item id=\"2\"/>\r\n    </days>\r\n"
                       "  </range>\r\n</ranges>\r\n"));
    TArTimeRanges Ranges;
    Ranges.Load();
    ASSERT_EQ(Ranges.Count(), 1);
    const TArTimeRange &R = *Ranges.RangeAt(0);
    EXPECT_EQ(R.HourRange(0), (TArSmallRange{0, 24}));
    EXPECT_EQ(R.DateRange(0), (TArSmallRange{0, 366}));
    EXPECT_EQ(R.ForbiddenDays(), std::set<int>{2});
    // Looks for one of the reports only. It quotes the attribute as it stands in the file,
    // together with the allowed range.
    bool Reported = false;
    for (const QString &Line : LoggedLines())
        Reported |= Line.contains(QStringLiteral("stop=\"2147483647\" poza zakresem 0..24"));
    EXPECT_TRUE(Reported);
}

// The categories and additional fields share the rule files' save; a failure must not clear
// their modified flags either.
TEST_F(TRuleFilesTest, OptionFilesKeepTheirEditsWhenTheSaveFails)
{
    TArAdditionalFields Fields;
    Fields.Add(QStringLiteral("Wytwórnia"));
    // The fields exist only in memory so far; the folder under their file name makes this first
    // write fail.
    ASSERT_TRUE(QDir(Home()).mkdir(TArAdditionalFields::FileName()));
    const TSaveResult FieldsSaved = Fields.Save();
    EXPECT_FALSE(FieldsSaved);
    EXPECT_TRUE(FieldsSaved.Error().contains(TArAdditionalFields::FileName()));
    EXPECT_TRUE(Fields.Modified());

    TArOptions Options;
    // Setting the flag by hand is enough, since the test follows what becomes of the flag and not
    // the contents.
    Options.Categories().SetModified(true);
    ASSERT_TRUE(QDir(Home()).mkdir(TArOptions::CategoriesFileName()));
    EXPECT_FALSE(Options.Save(false));
    EXPECT_TRUE(Options.Categories().Modified());
    ASSERT_TRUE(QDir(Home()).rmdir(TArOptions::CategoriesFileName()));
    EXPECT_TRUE(Options.Save(false));
    EXPECT_FALSE(Options.Categories().Modified());
}

} // namespace
