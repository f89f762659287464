#include "DriverFixture.h"
#include "StatsTestEnv.h"

#include "generation/uFlowCheck.h"
#include "generation/uRuleAudit.h"
#include "rules/uArFlowRules.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int Slow = 3;
constexpr int Medium = 4;
constexpr int Fast = 5;

} // namespace

// Whole days drawn by the driver under the flow rules, held to the day check.
class FlowDayTest : public TDriverTest
{
protected:
    void SetUp() override
    {
        TDriverTest::SetUp();
        for (const auto &[Id, Name] : {std::pair{Slow, u"Wolne"_s}, {Medium, u"Średnie"_s}, {Fast, u"Szybkie"_s}})
            ArOptions->Options(TCharKind::Tempo)->Add(Id, Name);
        ArFlowRules = std::make_unique<TArFlowRules>();
    }
    void TearDown() override
    {
        ArFlowRules.reset();
        TDriverTest::TearDown();
    }

    // Songs of every tempo, intros and endings mixed, five songs to an album.
    void AddLibrary(int Count, bool AllSlow = false)
    {
        const int Tempos[] = {Slow, Medium, Fast};
        for (int Id = 1; Id <= Count; ++Id) {
            TDBSong &Song = Library->Add(Id, 150000 + (Id * 7919) % 120 * 1000, 1 + Id % 50);
            Song.Category = u"1"_s;
            Song.Album_Id = 1000 + Id / 5;
            Song.Chars.TempoId = AllSlow ? Slow : Tempos[Id % 3];
            Song.Chars.TempoInId = AllSlow ? Slow : Tempos[(Id / 3) % 3];
            Song.Chars.TempoOutId = AllSlow ? Slow : Tempos[(Id / 9) % 3];
        }
    }
    void AddRules()
    {
        ArFlowRules->SetAlbumMinutes(90);
        TArFlowRule Run;
        Run.Name = u"Wolne"_s;
        Run.Options = {Slow};
        Run.Limit = 1;
        ArFlowRules->Add(Run);
        TArFlowRule Pair;
        Pair.Name = u"Z szybkiego w wolne"_s;
        Pair.Kind = TFlowRuleKind::Pair;
        Pair.Options = {Fast};
        Pair.NextOptions = {Slow};
        ArFlowRules->Add(Pair);
    }

    // Three hours of music with a fixed start each and a news blank inside every hour.
    std::unique_ptr<TRandTimer> GenerateDay(quint32 Seed)
    {
        auto Timer = MakeTimer();
        Timer->FixedSeed = Seed;
        for (int Hour = 0; Hour < 3; ++Hour) {
            for (int Slot = 0; Slot < 14; ++Slot) {
                AddCategorySlot(*Timer, Hour * 3600 + Slot * 240, 200000, Slot == 0);
                if (Slot == 6)
                    AddBlank(*Timer, Hour * 3600 + Slot * 240 + 200, 60000);
            }
        }
        Timer->Generate();
        return Timer;
    }

    std::vector<TRuleFinding> FlowFindings(const TRandTimer &Timer)
    {
        std::vector<TAuditRow> Rows;
        for (const TDrawnPosition &P : Timer.DrawnPositions()) {
            TAuditRow Row;
            Row.Start = P.Start;
            Row.SongId = P.SongId;
            Row.Blank = P.SongId < 0 && !P.Empty;
            Rows.push_back(Row);
        }
        TRuleAudit Audit(Timer.Day, std::make_shared<TFakePlayHistory>(), Library,
                         std::make_shared<TFakeArtistLibrary>());
        Audit.SetArtistRule([](int, int &Group, QList<int> &) {
            Group = -1;
            return true;
        });
        Audit.SetRows(Rows);
        std::vector<TRuleFinding> Flow;
        for (const TRuleFinding &F : Audit.Check())
            if (F.Rule >= TRuleKind::AlbumSeparation)
                Flow.push_back(F);
        return Flow;
    }
};

// Whichever neighbour is drawn last sees the other, whatever order the passes fill the day in:
// a day drawn under the rules holds nothing the day check finds.
TEST_F(FlowDayTest, DaysDrawnUnderTheRulesPassTheCheck)
{
    AddLibrary(600);
    AddRules();
    for (const quint32 Seed : {7u, 8u, 9u, 10u}) {
        SCOPED_TRACE(Seed);
        const auto Timer = GenerateDay(Seed);
        EXPECT_EQ(Timer->EmptyDraws, 0);
        EXPECT_EQ(Timer->FlowRelaxedDraws, 0);
        for (const TRuleFinding &F : FlowFindings(*Timer))
            ADD_FAILURE() << MsToHHMMSSmmm(F.Start).toStdString() << ' ' << F.Text().toStdString();
    }
}

// A day drawn without the rules breaks them here and there; the same seed under the rules
// does not: the rules were at work, not luck.
TEST_F(FlowDayTest, TheSameSeedWithoutTheRulesBreaksThem)
{
    AddLibrary(600);
    const auto Free = GenerateDay(7);
    EXPECT_TRUE(FlowFindings(*Free).empty()) << "no rules, nothing to find";
    AddRules();
    EXPECT_FALSE(FlowFindings(*Free).empty());
    EXPECT_TRUE(FlowFindings(*GenerateDay(7)).empty());
}

// Where nothing but slow songs exist, a run limit of one cannot be kept: the run rule gives way
// rather than leave the positions empty, and the check reports what it let through.
TEST_F(FlowDayTest, FlowRulesGiveWayRatherThanLeaveAPositionEmpty)
{
    AddLibrary(600, true);
    AddRules();
    const auto Timer = GenerateDay(7);
    EXPECT_EQ(Timer->EmptyDraws, 0);
    EXPECT_GT(Timer->FlowRelaxedDraws, 0);
    const std::vector<TRuleFinding> Found = FlowFindings(*Timer);
    ASSERT_FALSE(Found.empty());
    for (const TRuleFinding &F : Found)
        EXPECT_EQ(F.Rule, TRuleKind::FlowRun) << F.Text().toStdString();
}

// The picker's rule column names the flow rules a song would break in place of a row.
TEST_F(FlowDayTest, CandidateRulesNameTheFlowRules)
{
    AddLibrary(30);
    AddRules();
    // Song 9 is slow (9 % 3 == 0) and ends fast ((9 / 9) % 3 == 1 → medium); song 18 ends fast.
    Library->FindSong(18)->Chars.TempoOutId = Fast;
    TRuleAudit Audit(Day, std::make_shared<TFakePlayHistory>(), Library, std::make_shared<TFakeArtistLibrary>());
    Audit.SetArtistRule([](int, int &Group, QList<int> &) {
        Group = -1;
        return true;
    });
    TAuditRow Before;
    Before.Start = 10 * 3600000;
    Before.SongId = 18;
    TAuditRow Filled;
    Filled.Start = Before.Start + 200000;
    Filled.SongId = 1;
    Audit.SetRows({Before, Filled});
    TDBSong Candidate = *Library->FindSong(15); // slow, intro slow, album 1003 like song 18
    Candidate.Chars.TempoInId = Slow;
    const std::vector<TRuleKind> Rules = Audit.CandidateRules(1, Candidate);
    EXPECT_EQ(Rules,
              (std::vector<TRuleKind>{TRuleKind::AlbumSeparation, TRuleKind::FlowRun, TRuleKind::FlowTransition}))
        << Rules.size();
    EXPECT_EQ(RuleKindText(TRuleKind::FlowTransition), u"przejście"_s);
}
