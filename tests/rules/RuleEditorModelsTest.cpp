/*
 * Tests three models used for editing rules and settings, without any windows. The options editor
 * works on a copy until ApplyTo, the requirements editor answers questions about a set of hour
 * ranges, and the settings model reads global state into a plain value object with Current and
 * puts it back with Apply. The settings tests share globals such as the folders, RandMethod,
 * ArFreqGroups and ArOptions, so their fixture prepares these before each test and resets them
 * afterwards. Apply asks its questions through a callback, which lets a test answer them.
 */
#include "RestrictionsTestEnv.h"

#include "core/uAppConfig.h"
#include "core/uArUtils.h"
#include "rules/uAppConfigModel.h"
#include "rules/uArFreqGroups.h"
#include "rules/uArOptions.h"
#include "rules/uCharOptionsEditor.h"
#include "rules/uRequirementsEditor.h"

#include <QDir>

using namespace Qt::Literals::StringLiterals;

namespace {

// ---- Characteristic options

TArOptions OptionsWith(std::initializer_list<std::pair<int, QString>> Languages, int LastId)
{
    TArOptions Options;
    for (const auto &[Id, Name] : Languages)
        Options.Options(TCharKind::Language)->Add(Id, Name);
    // Set after the options are added, so the counter ends at the requested value, which may be
    // above the ids in use.
    Options.SetLastId(TCharKind::Language, LastId);
    return Options;
}

TEST(CharOptionsEditor, NamesStayUniqueIgnoringCaseAndIdsAreNeverReused)
{
    // Ids 1 and 7 are taken but the counter stands at 9, so the next option gets 10 and not 8.
    TArOptions Options = OptionsWith({{1, u"polski"_s}, {7, u"angielski"_s}}, 9);
    TCharOptionsEditor Editor(Options);

    // Add returns the message for the user, empty on success. A refused name must leave the editor
    // unmodified.
    EXPECT_EQ(Editor.Add(TCharKind::Language, u"POLSKI"_s), u"Opcja \"POLSKI\" już istnieje."_s);
    EXPECT_FALSE(Editor.Modified());
    EXPECT_TRUE(Editor.Add(TCharKind::Language, u"niemiecki"_s).isEmpty());
    EXPECT_EQ(Editor.LastId(TCharKind::Language), 10);

    // Renaming keeps the id; a case variant of any option, itself included, is refused.
    EXPECT_FALSE(Editor.Rename(TCharKind::Language, 1, u"Polski"_s).isEmpty());
    EXPECT_FALSE(Editor.Rename(TCharKind::Language, 1, u"Angielski"_s).isEmpty());
    EXPECT_TRUE(Editor.Rename(TCharKind::Language, 1, u"polski (PL)"_s).isEmpty());
    EXPECT_EQ(Editor.Copy(TCharKind::Language).NameAt(Editor.Copy(TCharKind::Language).IndexOfId(1)), u"polski (PL)"_s);

    // A deleted option's id is not handed out again.
    Editor.Delete(TCharKind::Language, 10);
    EXPECT_TRUE(Editor.Add(TCharKind::Language, u"czeski"_s).isEmpty());
    EXPECT_EQ(Editor.Copy(TCharKind::Language).IdAt(Editor.Copy(TCharKind::Language).IndexOfName(u"czeski"_s)), 11);

    // Nothing reaches the rule object before ApplyTo.
    EXPECT_EQ(Options.Options(TCharKind::Language)->Count(), 2);
    // The two original options plus czeski make three; niemiecki was added and deleted within the
    // copy and never arrives.
    Editor.ApplyTo(Options);
    EXPECT_EQ(Options.GetLastId(TCharKind::Language), 11);
    EXPECT_EQ(Options.Options(TCharKind::Language)->Count(), 3);
}

TEST(CharOptionsEditor, AShownKindKeepsTheShownOrderAndOthersTheirOwn)
{
    // Added as polski, Angielski, czeski. Asking for a kind through Shown sorts the editor's copy
    // by name, and ApplyTo then carries that order over. Type is not asked for, so it stays as
    // added.
    TArOptions Options = OptionsWith({{1, u"polski"_s}, {2, u"Angielski"_s}, {3, u"czeski"_s}}, 3);
    Options.Options(TCharKind::Type)->Add(1, u"Rock"_s);
    Options.Options(TCharKind::Type)->Add(2, u"pop"_s);
    TCharOptionsEditor Editor(Options);
    const TCharOptionList &Shown = Editor.Shown(TCharKind::Language);
    ASSERT_EQ(Shown.Count(), 3);
    EXPECT_EQ(Shown.NameAt(0), u"Angielski"_s);
    EXPECT_EQ(Shown.NameAt(1), u"czeski"_s);
    EXPECT_EQ(Shown.NameAt(2), u"polski"_s);
    Editor.ApplyTo(Options);
    EXPECT_EQ(Options.Options(TCharKind::Language)->NameAt(0), u"Angielski"_s);
    EXPECT_EQ(Options.Options(TCharKind::Type)->NameAt(0), u"Rock"_s) << "a kind never shown keeps its file order";
}

// ---- Requirements

class RequirementsEditor : public TRuleFilesTest
{
protected:
    // The copy holds requirements of the given hours.
    void Hold(std::initializer_list<std::pair<int, int>> Hours)
    {
        // Hold appends to what Copy already contains, so a test that needs a fresh day has to
        // clear Copy first.
        for (const auto &[Begin, End] : Hours) {
            TQRequirementEdit *Req = Copy.Add();
            Req->SetBegin(Begin);
            Req->SetEnd(End);
        }
        Copy.Sort();
    }
    // Copy must stay declared before Editor, because members are built in that order and Editor is
    // constructed from it. Both work on the same object: ranges added to Copy later change
    // Editor's answers.
    TQuantitativeRequirements Copy;
    TRequirementsEditor Editor{Copy};
};

TEST_F(RequirementsEditor, ProposesTheFirstFreeHoursAndKnowsAFullDay)
{
    struct TCase
    {
        std::vector<std::pair<int, int>> Hours;
        bool CanAdd;
        int Begin, End;
    };
    // The first gap of the day is proposed in full: {0-6, 12-24} gives 6-12 and {0-6, 6-12} gives
    // 12-24. An empty day is the exception and gives 0-6 instead of all 24 hours.
    const TCase Cases[] = {
        {{}, true, 0, 6},         {{{0, 6}, {12, 24}}, true, 6, 12},
        {{{3, 6}}, true, 0, 3},   {{{0, 6}, {6, 12}}, true, 12, 24},
        {{{0, 24}}, false, 0, 0}, {{{0, 12}, {12, 24}}, false, 0, 0},
    };
    for (const TCase &C : Cases) {
        Copy.Clear();
        for (const auto &H : C.Hours)
            Hold({H});
        EXPECT_EQ(Editor.CanAdd(), C.CanAdd) << C.Hours.size() << " requirements";
        if (!C.CanAdd)
            continue;
        // -1 is no valid hour, so a call that fails to set the variables is noticed.
        int Begin = -1;
        int End = -1;
        Editor.ProposedHours(Begin, End);
        EXPECT_EQ(Begin, C.Begin);
        EXPECT_EQ(End, C.End);
    }
}

TEST_F(RequirementsEditor, RangesMayTouchButNotOverlap)
{
    Hold({{0, 6}, {6, 12}});
    const int SecondId = Copy.ItemAt(1)->Id();
    // The last argument is the id of the requirement being edited, or -1 for a new one. 12-18
    // starts just where 6-12 ends and is accepted, 5-8 crosses both held ranges, and 7-11 passes
    // because the range it lies in is the one being edited.
    EXPECT_TRUE(Editor.RangeValid(12, 18, -1));
    EXPECT_FALSE(Editor.RangeValid(5, 8, -1));
    EXPECT_FALSE(Editor.RangeValid(14, 14, -1));
    EXPECT_FALSE(Editor.RangeValid(18, 12, -1));
    EXPECT_TRUE(Editor.RangeValid(7, 11, SecondId)) << "the edited requirement does not collide with itself";
}

TEST_F(RequirementsEditor, StoreTellsWhetherAnythingChanged)
{
    Hold({{6, 18}});
    TQRequirementEdit &Req = *Copy.ItemAt(0);
    TRequirementForm Form = TRequirementsEditor::FormOf(Req);
    // The form was just filled from this requirement, so storing it changes nothing and returns
    // false.
    EXPECT_FALSE(TRequirementsEditor::Store(Form, Req));
    Form.Percent = 30;
    EXPECT_TRUE(TRequirementsEditor::Store(Form, Req));
    EXPECT_EQ(Req.Percent(), 30);
}

// ---- Settings

class AppConfigModel : public TRuleFilesTest
{
protected:
    void SetUp() override
    {
        TRuleFilesTest::SetUp();
        // The settings are global, so every test starts from a reset state with folders of its
        // own. The folders are created because Apply asks about a missing one, which would add
        // unexpected questions.
        ResetSettings();
        ClocksFolder = HomeFile(u"Zegary"_s);
        PlaylistsFolder = HomeFile(u"PlayListy"_s);
        QDir().mkpath(ClocksFolder);
        QDir().mkpath(PlaylistsFolder);
        ArFreqGroups = std::make_unique<TArFreqGroups>();
        // Zwykła is added before Adam, so the order of the list and the order by name differ and a
        // test can tell them apart.
        for (const auto &[Id, Name] : {std::pair{1, u"Zwykła"_s}, std::pair{2, u"Adam"_s}}) {
            auto Group = std::make_unique<TArFreqGroup>();
            Group->Id = Id;
            Group->Name = Name;
            ArFreqGroups->Add(std::move(Group));
        }
        ArFreqGroups->SetGlobSongGr(2);
        ArFreqGroups->SetDefArtGr(9); // names no group
        ArOptions = std::make_unique<TArOptions>();
    }
    void TearDown() override
    {
        // Clears the global pointers so that a later test does not work with this test's groups
        // and options.
        ArFreqGroups.reset();
        ArOptions.reset();
        ResetSettings();
        TRuleFilesTest::TearDown();
    }
    // Answers no and records the question. Questions is declared further down, which works because
    // the lambda runs in the test bodies, after the whole fixture is built.
    std::function<bool(const QString &)> Never = [this](const QString &Q) {
        Questions << Q;
        return false;
    };
    QStringList Questions;
};

TEST_F(AppConfigModel, ShowsWhatIsInMemory)
{
    // Both methods together show as index 2. The cutting option is turned round for display:
    // CutHPrior holds a permission, NoCutHighPriority a ban, so false becomes true.
    RandMethod = {rmMethodA, rmMethodB, rmByOldestPlay};
    ArOptions->SetCanCut(true);
    ArOptions->SetCutHPrior(false);
    const TAppConfigValues V = TAppConfigModel::Current();
    EXPECT_EQ(V.MethodIndex, 2);
    EXPECT_TRUE(V.ByOldestPlay);
    EXPECT_TRUE(V.NoCutHighPriority);
    EXPECT_EQ(V.GlobSongGr, 2);
    EXPECT_EQ(V.DefArtGr, -1) << "a reference to no group shows as none";
    const QList<TFreqGroupEntry> Sorted = TAppConfigModel::FreqGroups(true);
    ASSERT_EQ(Sorted.size(), 2);
    EXPECT_EQ(Sorted[0].Name, u"Adam"_s);
    EXPECT_EQ(TAppConfigModel::FreqGroups(false)[0].Name, u"Zwykła"_s);
}

TEST_F(AppConfigModel, ChangingOnlyTheErrorActionSavesTheSettingsFile)
{
    // Applying unchanged values first proves that they write no settings file, so the file found
    // at the end comes from the error action alone. reAsk is written there as 2.
    TAppConfigValues V = TAppConfigModel::Current();
    ASSERT_TRUE(TAppConfigModel::Apply(V, Never));
    EXPECT_FALSE(QFileInfo::exists(SettingsFileName())) << "nothing of konfig.dat changed";
    V.ErrorAction = reAsk;
    ASSERT_TRUE(TAppConfigModel::Apply(V, Never));
    EXPECT_EQ(RandErrorAction, reAsk);
    EXPECT_TRUE(FromCp1250(ReadFileBytes(SettingsFileName())).contains(u"BladLosowania=2\r\n"_s));
}

TEST_F(AppConfigModel, MarginDaysAreTakenOnlyWithTheFrequencyCriterion)
{
    TAppConfigValues V = TAppConfigModel::Current();
    // While ByOldestPlay is off the 40 is ignored and the default stays. The same 40 is taken by
    // the second Apply, once the criterion is on. Method index 1 stands for rmMethodB alone.
    V.MarginDays = 40;
    V.ByOldestPlay = false;
    TAppConfigModel::Apply(V, Never);
    EXPECT_EQ(MarginDays, DefaultMarginDays);
    V.ByOldestPlay = true;
    V.MethodIndex = 1;
    TAppConfigModel::Apply(V, Never);
    EXPECT_EQ(MarginDays, 40);
    EXPECT_EQ(RandMethod, (TRandMethods{rmMethodB, rmByOldestPlay}));
}

TEST_F(AppConfigModel, GroupsAndCuttingReachTheRuleFiles)
{
    TAppConfigValues V = TAppConfigModel::Current();
    V.DefSongGr = 1;
    V.GlobSongGr = -1;
    V.CanCut = false;
    V.NoCutHighPriority = true;
    ASSERT_TRUE(TAppConfigModel::Apply(V, Never));
    // A new object loads the groups from the file, which shows that Apply saved them and did not
    // just change the global object.
    TArFreqGroups Saved;
    Saved.Load();
    EXPECT_EQ(Saved.DefSongGr(), 1);
    EXPECT_EQ(Saved.GlobSongGr(), -1);
    EXPECT_FALSE(ArOptions->GetCanCut());
    EXPECT_FALSE(ArOptions->GetCutHPrior());
    EXPECT_TRUE(QFileInfo::exists(HomeFile(u"charakterystyki.xml"_s)));
}

TEST_F(AppConfigModel, AMissingFolderIsOfferedAndTakenEitherWay)
{
    TAppConfigValues V = TAppConfigModel::Current();
    // The parent folder Nowe is missing too, so creating this path takes two levels.
    V.ClocksFolder = HomeFile(u"Nowe/Zegary"_s);
    TAppConfigModel::Apply(V, Never);
    ASSERT_EQ(Questions.size(), 1);
    EXPECT_EQ(Questions[0],
              u"Katalog \"%1\" nie istnieje. Czy chcesz go utworzyć?"_s.arg(QDir::toNativeSeparators(V.ClocksFolder)));
    EXPECT_FALSE(QDir(V.ClocksFolder).exists());
    EXPECT_EQ(ClocksFolder, V.ClocksFolder);
    // The refused folder was stored as the setting anyway. It is still missing, so this call asks
    // again, and the yes creates it.
    TAppConfigModel::Apply(V, [](const QString &) { return true; });
    EXPECT_TRUE(QDir(V.ClocksFolder).exists());
}

TEST_F(AppConfigModel, AFailedRuleFileIsNamed)
{
    QDir().mkpath(HomeFile(u"grupy.xml"_s)); // a folder where the file must go
    QString Failed;
    // The last argument, which the other tests leave out, receives the path of the file that could
    // not be written.
    EXPECT_FALSE(TAppConfigModel::Apply(TAppConfigModel::Current(), Never, &Failed));
    EXPECT_EQ(Failed, AppFilePath(u"grupy.xml"_s));
}

} // namespace
