#include "DriverFixture.h"
#include "StatsTestEnv.h"

#include "generation/uRuleAudit.h"

#include <QStringList>

#include <set>

using namespace Qt::StringLiterals;

namespace {

constexpr int HalfHour = 30 * 60000;

QString SongIds(const TRandTimer &Timer)
{
    QStringList Ids;
    for (const TDrawnPosition &P : Timer.DrawnPositions())
        Ids.append(QString::number(P.SongId));
    return Ids.join(u' ');
}

QString Starts(const TRandTimer &Timer)
{
    QStringList Texts;
    for (const TDrawnPosition &P : Timer.DrawnPositions())
        Texts.append(u"%1+%2"_s.arg(P.Start).arg(P.Length));
    return Texts.join(u' ');
}

} // namespace

// The finished day is judged again where the songs finally play, and what the fitting broke is
// mended without moving any start.
class DriverFinalRulesTest : public TDriverTest
{
protected:
    // Four half-hour positions of one clock item in one range, holding Songs as the fitting left
    // them: each at its start, none overlapping.
    std::unique_ptr<TRandTimer> PlacedDay(const std::vector<int> &Songs)
    {
        auto Timer = MakeTimer();
        for (int I = 0; I < int(Songs.size()); ++I)
            AddCategorySlot(*Timer, I * 1800, HalfHour, I == 0).ItemId = 5;
        Timer->BuildRanges();
        TTimerRange &Range = *Timer->Ranges.front();
        for (int I = 0; I < int(Songs.size()); ++I) {
            auto Item = MakeItem(Songs[size_t(I)], Library->FindSong(Songs[size_t(I)])->Song_Time);
            Item->StartTime = I * HalfHour;
            Item->Song->ArtistId = Library->FindSong(Songs[size_t(I)])->Art_Id;
            Range.SetItem(I, std::move(Item));
        }
        return Timer;
    }
    void AddSong(int Id, int Length) { Library->Add(Id, Length, 100 + Id).Category = u"1"_s; }
};

// A position that breaks a rule where it finally plays: another song that fills exactly its
// time takes the place when there is one; else a swap with a neighbouring position of the same
// clock item that keeps every rule; else the position stays and the day says which rule it
// breaks. Song 1 may not play from 01:00 to 02:00 and no song twice within an hour.
TEST_F(DriverFinalRulesTest, ABrokenPositionIsMendedInPlaceOrByASwapOrReported)
{
    struct TCase
    {
        const char *Name;
        std::vector<int> Library; // song ids; 9 is a minute shorter than a place
        std::vector<int> Day;     // at 00:00, 00:30, 01:00 and 01:30
        const char *Expected;
        int Repaired;
        TRuleKind Broken; // Conditions: nothing stays broken
        int BrokenStart;
    };
    const std::vector<TCase> Cases = {
        {"a song of the same length", {1, 2, 3, 4}, {1, 1, 2, 3}, "4 1 2 3", 1, TRuleKind::Conditions, 0},
        {"a swap with the position before", {1, 2, 3, 4}, {3, 2, 1, 4}, "3 1 2 4", 1, TRuleKind::Conditions, 0},
        {"nothing fits", {1, 2, 9}, {1, 1, 2, 9}, "1 1 2 9", 0, TRuleKind::TitleSeparation, 0},
        {"no swap keeps the rules", {1, 2, 9}, {2, 9, 1, 2}, "2 9 1 2", 0, TRuleKind::TimeRestriction, HalfHour * 2},
    };
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        ArFreqGroups = std::make_unique<TArFreqGroups>();
        ArTimeRanges = std::make_unique<TArTimeRanges>();
        Library = std::make_shared<TSlotLibrary>();
        ArFreqGroups->SetGlobSongGr(AddGroup(1, TArFreqPeriod::Hours));
        for (int Id : Case.Library)
            AddSong(Id, Id == 9 ? HalfHour - 60000 : HalfHour);
        auto Range = std::make_unique<TArTimeRange>();
        Range->AddHourRange(1, 2);
        Library->FindSong(1)->Time_Rest = ArTimeRanges->Add(std::move(Range));
        auto Timer = PlacedDay(Case.Day);
        const QString Before = Starts(*Timer);

        Timer->KeepRulesAtFinalStarts();

        EXPECT_EQ(SongIds(*Timer), QString::fromLatin1(Case.Expected));
        EXPECT_EQ(Starts(*Timer), Before);
        EXPECT_EQ(Timer->RepairedPositions, Case.Repaired);
        if (Case.Broken == TRuleKind::Conditions) {
            EXPECT_TRUE(Timer->BrokenRules.empty());
            continue;
        }
        ASSERT_EQ(Timer->BrokenRules.size(), 1u);
        EXPECT_EQ(Timer->BrokenRules[0].Start, Case.BrokenStart);
        EXPECT_EQ(Timer->BrokenRules[0].Rule, Case.Broken);
        EXPECT_EQ(Timer->BrokenRules[0].Item, u"Poz %1"_s.arg(Case.BrokenStart / 1000));
    }
}

// A song longer than its place is cut to it the way the final fit cuts, with the fade and
// never below three quarters of its length; the next position still starts where it did.
TEST_F(DriverFinalRulesTest, ALongerReplacementIsCutToThePlace)
{
    ArOptions->SetCanCut(true);
    ArFreqGroups->SetGlobSongGr(AddGroup(1, TArFreqPeriod::Hours));
    for (int Id : {1, 2, 3})
        AddSong(Id, HalfHour);
    AddSong(7, HalfHour * 2);         // would lose half of itself
    AddSong(8, HalfHour + 4 * 60000); // loses four minutes
    auto Timer = PlacedDay({1, 1, 2, 3});
    const QString Before = Starts(*Timer);

    Timer->KeepRulesAtFinalStarts();

    EXPECT_EQ(SongIds(*Timer), u"8 1 2 3"_s);
    EXPECT_EQ(Starts(*Timer), Before);
    // These categories do not mix, so the cut song plays exactly its place.
    EXPECT_EQ(Timer->DrawnPositions().first().PlayLength, HalfHour);
    EXPECT_TRUE(Timer->BrokenRules.empty());
}

// Whole generations over a small library with tight rules: what the check finds in the handed
// over day, at its final starts, is exactly what the generation reported it could not mend.
// The days are seeded; the fitting moves starts in all of them.
TEST_F(DriverFinalRulesTest, GeneratedDaysKeepTheirRulesWhereTheSongsPlay)
{
    ArOptions->SetCanCut(true);
    ArOptions->Categories().ParseMixText(ArOptions->Categories().IndexOfId(1), u"1(2)"_s);
    ArFreqGroups->SetGlobSongGr(AddGroup(2, TArFreqPeriod::Hours, 3, TArMaxPeriod::Day));
    for (int Id = 1; Id <= 45; ++Id) {
        TDBSong &Song = Library->Add(Id, 150000 + (Id * 7919) % 90 * 1000, 1 + Id % 30);
        Song.Category = u"1"_s;
        Song.Cues.Mix = Id % 3 == 0 ? 4000 : -1;
    }
    for (quint32 Seed = 1; Seed <= 12; ++Seed) {
        SCOPED_TRACE(Seed);
        auto Timer = MakeTimer();
        Timer->FixedSeed = Seed;
        Timer->EmptyDrawAnswer = reContinue;
        for (int Hour = 0; Hour < 6; ++Hour)
            for (int Slot = 0; Slot < 14; ++Slot)
                AddCategorySlot(*Timer, Hour * 3600 + Slot * 250, 230000, Slot == 0).ItemId = 1 + Slot % 2;
        Timer->Generate();

        std::vector<TAuditRow> Rows;
        for (const TDrawnPosition &P : Timer->DrawnPositions())
            Rows.push_back({P.Start, P.Empty ? -1 : P.SongId, P.ItemId, false, {}});
        // Checked as it stands, and as the history will hold it once accepted: every play at
        // its whole minute.
        std::set<int> Found;
        for (const bool Accepted : {false, true}) {
            std::vector<TAuditRow> Checked = Rows;
            if (Accepted)
                for (TAuditRow &Row : Checked)
                    Row.Start -= Row.Start % 60000;
            TRuleAudit Audit(Day, std::make_shared<TFakePlayHistory>(), Library,
                             std::make_shared<TFakeArtistLibrary>());
            Audit.SetRows(Checked);
            Audit.LoadPlays();
            for (const TRuleFinding &F : Audit.Check())
                Found.insert(Rows[size_t(F.Row)].Start);
        }
        std::set<int> Reported;
        for (const TBrokenRulePosition &B : Timer->BrokenRules)
            Reported.insert(B.Start);
        EXPECT_EQ(Found, Reported);
    }
}
