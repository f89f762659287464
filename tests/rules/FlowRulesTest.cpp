/*
 * Exercises flow rules and album minutes as they go to their XML file and back, and the handling
 * of files that are missing, damaged or out of range. The file tests write text into the test
 * home, load it, and then look at the object, its file state and the bytes left on disk. Saving
 * depends on the modified flag, so several tests make a real change first to force a write. The
 * last two tests work on rules in memory and need no file.
 */
#include "RestrictionsTestEnv.h"

#include "rules/uArFlowRules.h"

#include <QFileInfo>

namespace {

using namespace Qt::StringLiterals;

class FlowRulesFile : public TRuleFilesTest
{
protected:
    static QString FileName() { return TArFlowRules::FileName(); }
};

// A valid rule the tests start from. The & in its name makes the writer escape it, and Id is left
// unset so that Add hands one out.
TArFlowRule SlowRun()
{
    TArFlowRule Rule;
    Rule.Name = u"Wolne & spokojne"_s;
    Rule.Kind = TFlowRuleKind::Run;
    Rule.Characteristic = TCharKind::Tempo;
    Rule.Options = {3, 4};
    Rule.Limit = 2;
    return Rule;
}

TEST_F(FlowRulesFile, WritesWhatItReadsInWindows1250WithCrLf)
{
    TArFlowRules Rules;
    Rules.SetAlbumMinutes(120);
    Rules.SetCategoryAlbumMinutes(7, 30);
    // Given unsorted and with 5 twice; stored and written as "1,2,5".
    Rules.SetMusicCategories({5, 1, 2, 5});
    // Add returns the id of the rule, counting from 1 in a fresh set.
    EXPECT_EQ(Rules.Add(SlowRun()), 1);
    // Characteristic is left at its default and still written as kind="2", the same as the Tempo
    // of SlowRun.
    TArFlowRule Pair;
    Pair.Name = u"Szybkie - wolne"_s;
    Pair.Kind = TFlowRuleKind::Pair;
    Pair.Options = {5};
    Pair.NextOptions = {3};
    EXPECT_EQ(Rules.Add(Pair), 2);
    // Kind is left at its default, which is written as a run element. Others turns the list round:
    // the rule is about languages other than option 1.
    TArFlowRule Foreign;
    Foreign.Name = u"Obce języki"_s;
    Foreign.Characteristic = TCharKind::Language;
    Foreign.Options = {1};
    Foreign.Others = true;
    Foreign.Limit = 3;
    EXPECT_EQ(Rules.Add(Foreign), 3);
    TArFlowRule Step;
    Step.Name = u"Tempo krokami"_s;
    Step.Kind = TFlowRuleKind::Step;
    Step.Limit = 1;
    EXPECT_EQ(Rules.Add(Step), 4);
    ASSERT_TRUE(Rules.Save());

    // Spelled out in full because the bytes are the contract: attribute order, escaping, CR LF
    // line ends and Windows-1250 letters all count. Rules stand in the order they were added,
    // whatever their kind, and lastId is the highest id given.
    const QByteArray Expected =
        ToCp1250(u"<flow lastId=\"4\" albumMinutes=\"120\" music=\"1,2,5\">\r\n"
                 "  <album category=\"7\" minutes=\"30\"/>\r\n"
                 "  <run id=\"1\" name=\"Wolne &amp; spokojne\" kind=\"2\" options=\"3,4\" others=\"0\" max=\"2\"/>\r\n"
                 "  <pair id=\"2\" name=\"Szybkie - wolne\" kind=\"2\" options=\"5\" next=\"3\"/>\r\n"
                 "  <run id=\"3\" name=\"Obce języki\" kind=\"4\" options=\"1\" others=\"1\" max=\"3\"/>\r\n"
                 "  <step id=\"4\" name=\"Tempo krokami\" kind=\"2\" max=\"1\"/>\r\n"
                 "</flow>\r\n"_s);
    EXPECT_EQ(HomeBytes(FileName()), Expected);

    TArFlowRules Read;
    Read.Load();
    // Loading fills the object through no change of its own, so a program that just reads the file
    // must not write it at shutdown.
    EXPECT_FALSE(Read.Modified());
    EXPECT_EQ(Read.AlbumMinutes(), 120);
    // Category 7 has its own minutes, while category 1 has none and gets the 120 of the station.
    EXPECT_EQ(Read.AlbumMinutesFor(7), 30);
    EXPECT_EQ(Read.AlbumMinutesFor(1), 120);
    EXPECT_EQ(Read.MusicCategories(), (QList<int>{1, 2, 5}));
    ASSERT_EQ(Read.Count(), 4);
    for (int I = 0; I < 4; ++I)
        EXPECT_EQ(Read.RuleAt(I), Rules.RuleAt(I)) << I;
    EXPECT_EQ(Read.LastId(), 4);
    EXPECT_EQ(Read.FileLines(), Rules.FileLines());
}

TEST_F(FlowRulesFile, MissingFileIsNoRulesSilentlyAndIsNotCreated)
{
    // Without a file there are no rules, no album separation and category 1 as the music. Shutdown
    // still succeeds, and since nothing was modified it must not leave a file behind.
    TArFlowRules Rules;
    Rules.Load();
    EXPECT_TRUE(Rules.Empty());
    EXPECT_EQ(Rules.AlbumMinutesFor(1), 0);
    EXPECT_EQ(Rules.MusicCategories(), QList<int>{1});
    EXPECT_TRUE(LoggedLines().isEmpty());
    EXPECT_TRUE(Alerts().isEmpty());
    EXPECT_TRUE(Rules.Shutdown());
    EXPECT_FALSE(QFileInfo::exists(HomeFile(FileName())));
}

TEST_F(FlowRulesFile, WrittenOnlyWhenModified)
{
    // The text written after Load is a sentinel: if it is still there after Shutdown, nothing was
    // saved.
    WriteText(FileName(), u"<flow lastId=\"1\" albumMinutes=\"60\">\r\n</flow>\r\n"_s);
    TArFlowRules Rules;
    Rules.Load();
    WriteText(FileName(), u"changed behind our back"_s);
    Rules.SetAlbumMinutes(60); // the same value: no change
    // nullopt takes away a category's own value. Category 3 has none, so this is no change either.
    Rules.SetCategoryAlbumMinutes(3, std::nullopt);
    EXPECT_FALSE(Rules.Modified());
    EXPECT_TRUE(Rules.Shutdown());
    EXPECT_EQ(FromCp1250(HomeBytes(FileName())), u"changed behind our back"_s);

    Rules.SetCategoryAlbumMinutes(3, 0); // a category switched off while the station separates
    // 0 is a value of its own, unlike nullopt: it is stored and wins over the station's 60
    // minutes, so category 3 gets 0. This change is real, and the next Shutdown replaces the
    // sentinel.
    EXPECT_TRUE(Rules.Modified());
    EXPECT_EQ(Rules.AlbumMinutesFor(3), 0);
    EXPECT_TRUE(Rules.Shutdown());
    EXPECT_FALSE(Rules.Modified());
    EXPECT_TRUE(FromCp1250(HomeBytes(FileName())).contains(u"<album category=\"3\" minutes=\"0\"/>"_s));
}

// Each element a reader cannot take is skipped and noted, and the file is kept aside before the
// first write, as with every other rule file.
TEST_F(FlowRulesFile, DamagedElementsAreSkippedAndTheFileKept)
{
    // Element is one broken line of XML, and Why a fragment of the problem text it must lead to.
    struct TCase
    {
        const char16_t *Element;
        const char16_t *Why;
    };
    // Each element breaks one rule, such as a maximum of 0 for a run, where 1 to 50 is allowed, or
    // -1 for a step, which may go down to 0. In the last one both kind and options are unusable,
    // and the message expected is the one about options.
    const TCase Cases[] = {
        {u"<run id=\"1\" name=\"Lata\" kind=\"5\" options=\"1\" max=\"2\"/>", u"charakterystyki"},
        {u"<run id=\"2\" name=\"Pusta\" kind=\"2\" options=\"\" max=\"2\"/>", u"co najmniej jedną opcję"},
        {u"<run id=\"3\" name=\"Zero\" kind=\"2\" options=\"1\" max=\"0\"/>", u"1..50"},
        {u"<run id=\"4\" name=\"\" kind=\"2\" options=\"1\" max=\"2\"/>", u"nazwę"},
        {u"<pair id=\"5\" name=\"Pół\" kind=\"2\" options=\"1\"/>", u"obu utworów"},
        {u"<step id=\"6\" name=\"Ujemny\" kind=\"2\" max=\"-1\"/>", u"0..50"},
        {u"<run id=\"7\" name=\"Bez rodzaju\" kind=\"x\" options=\"-1\" max=\"2\"/>", u"co najmniej jedną opcję"},
    };
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(QString::fromUtf16(Case.Element).toStdString());
        // The good step comes after the broken element, so finding it shows that reading went on
        // past the damage.
        const QString Text = u"<flow lastId=\"9\" albumMinutes=\"30\">\r\n  "_s + QString::fromUtf16(Case.Element) +
            u"\r\n  <step id=\"8\" name=\"Dobry\" kind=\"1\" max=\"2\"/>\r\n</flow>\r\n"_s;
        WriteText(FileName(), Text);
        // The copy made by the previous case would otherwise be there already and could hide that
        // this one was not made.
        QFile::remove(HomeFile(FileName()) + u".bak"_s);
        TArFlowRules Rules;
        Rules.Load();
        // Has to stop the test on failure, since the next line takes rule 0.
        ASSERT_EQ(Rules.Count(), 1);
        EXPECT_EQ(Rules.RuleAt(0).Id, 8);
        EXPECT_EQ(Rules.AlbumMinutes(), 30);
        ASSERT_TRUE(Rules.FileState().Damaged());
        EXPECT_TRUE(Rules.FileState().Problems().join(u' ').contains(QString::fromUtf16(Case.Why)))
            << Rules.FileState().Problems().join(u' ').toStdString();
        // 45 differs from the 30 in the file, so this counts as a change and Save has something to
        // write. The .bak file must then hold the original text, broken element included.
        Rules.SetAlbumMinutes(45);
        ASSERT_TRUE(Rules.Save());
        EXPECT_EQ(FromCp1250(ReadFileBytes(HomeFile(FileName()) + u".bak"_s)), Text);
    }
}

TEST_F(FlowRulesFile, OutOfRangeMinutesAreClampedAndNoted)
{
    // 99999 comes down to MaxAlbumMinutes and -5 up to 0. The values are kept in corrected form
    // instead of being dropped, but the file still counts as damaged.
    WriteText(FileName(), u"<flow albumMinutes=\"99999\"><album category=\"1\" minutes=\"-5\"/></flow>"_s);
    TArFlowRules Rules;
    Rules.Load();
    EXPECT_EQ(Rules.AlbumMinutes(), MaxAlbumMinutes);
    EXPECT_EQ(Rules.AlbumMinutesFor(1), 0);
    EXPECT_TRUE(Rules.FileState().Damaged());
}

TEST(FlowRule, RunMatchesListedOptionsOrTheOthersButNeverAnUnsetOne)
{
    // Two rules with the same options 3 and 4, one turned round by Others. Option 5 matches just
    // the second; -1, a song with the option unset, matches neither, so Others is not a plain
    // negation.
    TArFlowRule Listed = SlowRun();
    TArFlowRule Others = SlowRun();
    Others.Others = true;
    struct TCase
    {
        int Option;
        bool Listed;
        bool Others;
    } Cases[] = {{3, true, false}, {4, true, false}, {5, false, true}, {-1, false, false}};
    for (const TCase &Case : Cases) {
        EXPECT_EQ(Listed.RunMatches(Case.Option), Case.Listed) << Case.Option;
        EXPECT_EQ(Others.RunMatches(Case.Option), Case.Others) << Case.Option;
    }
}

// A rule may arrive with an id already set, as from a file edited by hand. After 40 the next free
// id is 41, so ids stay unique. Adding 40 again replaces the rule in place, which keeps the count
// at 2, and after its removal rule 41 is still there.
TEST(FlowRule, AddKeepsIdsAboveAHandEditedOne)
{
    TArFlowRules Rules;
    TArFlowRule Rule = SlowRun();
    Rule.Id = 40;
    EXPECT_EQ(Rules.Add(Rule), 40);
    EXPECT_EQ(Rules.Add(SlowRun()), 41);
    Rule.Limit = 5;
    EXPECT_EQ(Rules.Add(Rule), 40); // replaces
    EXPECT_EQ(Rules.Count(), 2);
    EXPECT_EQ(Rules.FindById(40)->Limit, 5);
    Rules.RemoveById(40);
    EXPECT_EQ(Rules.FindById(40), nullptr);
    EXPECT_FALSE(Rules.Empty());
}

} // namespace
