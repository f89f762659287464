#include "SlotFixture.h"
#include "StatsTestEnv.h"

#include "clocks/uCategory.h"
#include "clocks/uClockObjList.h"
#include "core/uArUtils.h"
#include "core/uFileUtils.h"
#include "generation/uRuleAudit.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int Min = 60000;
constexpr int AnyRow = -2; // one of several plays the rule counted

int At(int H, int M = 0)
{
    return (H * 60 + M) * Min;
}

} // namespace

// A small library, the rule objects of the slot tests and a fake play history; each test lays
// out a day the way a hand edit left it and checks what the audit finds.
class RuleAuditTest : public TSlotTest
{
protected:
    void SetUp() override
    {
        TSlotTest::SetUp();
        for (int Id = 1; Id <= 9; ++Id)
            Library->Add(Id, 180000, 100 + Id).Category = u"1"_s;
        Library->Add(20, 180000, 101).Category = u"1"_s; // the artist of song 1 again
        Library->Add(30, 180000, 130).Category = u"3"_s; // not music
    }

    std::unique_ptr<TRuleAudit> MakeAudit()
    {
        auto Audit = std::make_unique<TRuleAudit>(Context.Day, History, Library, Files);
        Audit->SetArtistRule([this](int ArtistId, int &Group, QList<int> &Related) {
            Group = ArtistGroup;
            Related = ArtistId == 101 ? Aliases : QList<int>();
            return true;
        });
        return Audit;
    }

    // Plays at 10:00, 10:30 and 11:00 under a one-hour artist separation, and song 20 on a blocked
    // label: what the picker is asked about.
    std::unique_ptr<TRuleAudit> PickerDay()
    {
        ArtistGroup = AddGroup(1, TArFreqPeriod::Hours);
        ArDisabledLabels->Add(u"Zła"_s, 5);
        Library->FindSong(20)->Label1_Id = 5;
        auto Audit = MakeAudit();
        Audit->SetRows({Row(At(10), 1), Row(At(10, 30), 2), Row(At(11), 3)});
        Audit->LoadPlays();
        return Audit;
    }

    static TAuditRow Row(int Start, int SongId, int ItemId = -1)
    {
        TAuditRow R;
        R.Start = Start;
        R.SongId = SongId;
        R.ItemId = ItemId;
        return R;
    }

    std::vector<TRuleFinding> Check(std::vector<TAuditRow> Rows, const TClockPositions *Clock = nullptr)
    {
        auto Audit = MakeAudit();
        if (Clock)
            Audit->SetClock(*Clock);
        Audit->SetRows(std::move(Rows));
        Audit->LoadPlays();
        return Audit->Check();
    }

    std::shared_ptr<TFakePlayHistory> History = std::make_shared<TFakePlayHistory>();
    std::shared_ptr<TFakeArtistLibrary> Files = std::make_shared<TFakeArtistLibrary>();
    int ArtistGroup = -1;
    QList<int> Aliases;
};

// Every rule a hand edit can break, each in the smallest day that breaks it: the row found, the
// rule, the values reported and the other play of the day behind it.
TEST_F(RuleAuditTest, FindsEachBrokenRuleAtItsRowWithItsValues)
{
    struct TCase
    {
        const char *Name;
        std::function<void()> Rules;
        std::vector<TAuditRow> Rows;
        int Row;
        TRuleKind Rule;
        QString Text;
        int OtherRow;
    };
    const std::vector<TCase> Cases = {
        {"artist back too soon",
         [&] { ArtistGroup = AddGroup(1, TArFreqPeriod::Hours); },
         {Row(At(10), 1), Row(At(10, 38), 20), Row(At(12), 2)},
         0,
         TRuleKind::ArtistSeparation,
         u"separacja wykonawcy: 38 min < 60 min"_s,
         1},
        {"an alias counts as the artist",
         [&] {
             ArtistGroup = AddGroup(1, TArFreqPeriod::Hours);
             Aliases = {103};
         },
         {Row(At(10), 1), Row(At(10, 20), 3)},
         0,
         TRuleKind::ArtistSeparation,
         u"separacja wykonawcy: 20 min < 60 min"_s,
         1},
        {"song back too soon",
         [&] { ArFreqGroups->SetGlobSongGr(AddGroup(3, TArFreqPeriod::Hours)); },
         {Row(At(8), 4), Row(At(9), 5), Row(At(10), 4)},
         0,
         TRuleKind::TitleSeparation,
         u"separacja tytułu: 120 min < 180 min"_s,
         2},
        {"song twice on a once-a-day rule",
         [&] { ArFreqGroups->SetGlobSongGr(AddGroup(1, TArFreqPeriod::Days)); },
         {Row(At(6), 4), Row(At(22), 4)},
         0,
         TRuleKind::TitleSeparation,
         u"separacja tytułu: ponownie tego samego dnia"_s,
         1},
        {"played late the day before",
         [&] {
             ArFreqGroups->SetGlobSongGr(AddGroup(3, TArFreqPeriod::Hours));
             History->Add(5, false, Context.Day - 1 + 23.0 / 24);
         },
         {Row(At(1), 5)},
         0,
         TRuleKind::FrequencyGroup,
         u"grupa częstotliwości: grano w ciągu 3 godz. przed tą emisją"_s,
         -1},
        {"third play in a day allowing two",
         [&] { ArFreqGroups->SetGlobSongGr(AddGroup(-1, TArFreqPeriod::Hours, 2, TArMaxPeriod::Day)); },
         {Row(At(6), 6), Row(At(12), 6), Row(At(18), 6)},
         2,
         TRuleKind::MaximumPlays,
         u"maksymalna liczba emisji: 3 > 2 w ciągu ±24 godz."_s,
         AnyRow},
        {"a restricted label",
         [&] {
             ArDisabledLabels->Add(u"Zła"_s, 5);
             Library->FindSong(7)->Label2_Id = 5;
         },
         {Row(At(6), 1), Row(At(7), 7)},
         1,
         TRuleKind::Label,
         u"blokada etykiety: Zła"_s,
         -1},
        {"a time restriction",
         [&] {
             auto Range = std::make_unique<TArTimeRange>();
             Range->Name = u"Rano nie"_s;
             Range->AddHourRange(6, 9);
             Library->FindSong(8)->Time_Rest2 = ArTimeRanges->Add(std::move(Range));
         },
         {Row(At(7, 30), 8), Row(At(12), 8)},
         0,
         TRuleKind::TimeRestriction,
         u"blokada czasowa: Rano nie"_s,
         -1},
    };
    for (const TCase &Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TearDown();
        SetUp();
        History = std::make_shared<TFakePlayHistory>();
        ArtistGroup = -1;
        Aliases.clear();
        Case.Rules();
        const std::vector<TRuleFinding> Found = Check(Case.Rows);
        ASSERT_EQ(Found.size(), 1u);
        EXPECT_EQ(Found[0].Row, Case.Row);
        EXPECT_EQ(Found[0].Start, Case.Rows[size_t(Case.Row)].Start);
        EXPECT_EQ(Found[0].Rule, Case.Rule);
        EXPECT_EQ(Found[0].Text(), Case.Text);
        if (Case.OtherRow != AnyRow) {
            EXPECT_EQ(Found[0].OtherRow, Case.OtherRow);
        }
    }
}

// A pair of plays passes when some drawing order passes it: the generation draws in its own
// order, and a day it made must come out clean.
TEST_F(RuleAuditTest, AGapOfExactlyTheGroupsHoursPassesButAMinuteLessIsFound)
{
    ArtistGroup = AddGroup(1, TArFreqPeriod::Hours);
    EXPECT_TRUE(Check({Row(At(10), 1), Row(At(11), 20)}).empty());
    EXPECT_EQ(Check({Row(At(10), 1), Row(At(10, 59), 20)}).size(), 1u);
    // The order of the rows in the list does not matter, their times do.
    EXPECT_EQ(Check({Row(At(10, 59), 20), Row(At(10), 1)}).size(), 1u);
}

TEST_F(RuleAuditTest, SkipsBlanksEmptyPositionsAndSongsThatLeftTheLibrary)
{
    ArFreqGroups->SetGlobSongGr(AddGroup(1, TArFreqPeriod::Days));
    TAuditRow Blank = Row(At(6), 4);
    Blank.Blank = true;
    EXPECT_TRUE(Check({Blank, Row(At(7), -1), Row(At(8), 555), Row(At(9), 555), Row(At(10), 4)}).empty());
}

// The server holds an accepted day's own plays; they must not count against the day itself.
TEST_F(RuleAuditTest, PlaysOfTheCheckedDayOnTheServerDoNotCountAgainstIt)
{
    ArFreqGroups->SetGlobSongGr(AddGroup(3, TArFreqPeriod::Hours, 1, TArMaxPeriod::Day));
    History->Add(4, false, Context.Day + 10.0 / 24);
    History->Add(4, false, Context.Day + 1 + 1.0 / 24); // and the next day's
    EXPECT_TRUE(Check({Row(At(10), 4)}).empty());
}

class RuleAuditClockTest : public RuleAuditTest
{
protected:
    void SetUp() override
    {
        RuleAuditTest::SetUp();
        ClockObjList = std::make_unique<TClockObjList>();
    }
    void TearDown() override
    {
        ClockObjList.reset();
        RuleAuditTest::TearDown();
    }
    static std::unique_ptr<TClockObjData> Music(int ItemId, int StartSeconds, bool Rest = false, int SepEnb = 2)
    {
        auto Item = std::make_unique<TCategory>();
        Item->SetId(ItemId);
        Item->SetName(u"Muzyka %1"_s.arg(ItemId));
        Item->SetSCat(1);
        Item->SetRest(Rest);
        Item->SetSepEnb(SepEnb);
        auto P = std::make_unique<TClockObjData>();
        P->Kind = Item->ObjType();
        P->Item = std::move(Item);
        P->Start = StartSeconds;
        P->PlayTime = 180;
        return P;
    }
};

// The position decides what is checked: its song category, its "no restrictions" flag, and
// rows whose item the clock no longer has still get the rules that need no position.
TEST_F(RuleAuditClockTest, EachRowIsCheckedWithItsOwnClockPosition)
{
    ArDisabledLabels->Add(u"Zła"_s, 5);
    Library->FindSong(7)->Label1_Id = 5;
    ArSeparations->SetHours(1);
    ArSeparations->SetBlockDayCount(2);
    History->Add(9, false, Context.Day - 1 + 7.5 / 24);
    TClockPositions Clock;
    Clock.push_back(Music(40, 6 * 3600));
    Clock.push_back(Music(41, 7 * 3600, true));
    Clock.push_back(Music(40, 8 * 3600));
    Clock.push_back(Music(42, 8 * 3600 + 15 * 60, false, 0));

    const std::vector<TRuleFinding> Found = Check({Row(At(6, 2), 30, 40), Row(At(7, 1), 7, 41), Row(At(8), 7, 40),
                                                   Row(At(8, 15), 9, 42), Row(At(8, 20), 9, 99), Row(At(9), 7, 99)},
                                                  &Clock);
    ASSERT_EQ(Found.size(), 4u);
    EXPECT_EQ(Found[0].Row, 0);
    EXPECT_EQ(Found[0].Rule, TRuleKind::Conditions);
    EXPECT_EQ(Found[0].Text(), u"warunki kategorii: pozycja \"Muzyka 40\""_s);
    // Row 1 sits on the position that ignores restrictions.
    EXPECT_EQ(Found[1].Row, 2);
    EXPECT_EQ(Found[1].Rule, TRuleKind::Label);
    // Only the position that asks for the separation schedule gets it, not a row off the clock.
    EXPECT_EQ(Found[2].Row, 3);
    EXPECT_EQ(Found[2].Rule, TRuleKind::SameTimeSeparation);
    EXPECT_EQ(Found[2].Text(), u"separacja o tej samej porze: grano o tej porze (±1 godz.) w ostatnich 2 dniach"_s);
    EXPECT_EQ(Found[3].Row, 5);
    EXPECT_EQ(Found[3].Rule, TRuleKind::Label);
}

// The picker asks what a song would break in place of a row: every rule, against the whole
// rest of the day, as a draw at that position would see it.
TEST_F(RuleAuditTest, CandidateRulesListEveryRuleAgainstTheRestOfTheDay)
{
    auto Audit = PickerDay();
    const TDBSong Replacing = *Library->FindSong(20);
    EXPECT_EQ(Audit->CandidateRules(1, Replacing),
              (std::vector<TRuleKind>{TRuleKind::Label, TRuleKind::ArtistSeparation}));
    // The row's own song does not block its replacement.
    EXPECT_TRUE(Audit->CandidateRules(0, *Library->FindSong(1)).empty());
    // At exactly the gap after the other play, a draw refuses it too.
    EXPECT_EQ(Audit->CandidateRules(2, *Library->FindSong(20)),
              (std::vector<TRuleKind>{TRuleKind::Label, TRuleKind::ArtistSeparation}));
    EXPECT_TRUE(Audit->CandidateRules(7, Replacing).empty());
}

// The picker's rule column: each song's rules as the column shows them, and the songs breaking
// none first, each part keeping the order the picker gave (the longest unplayed first).
TEST_F(RuleAuditTest, PickerRulesOfferTheCleanSongsFirstAndNameWhatTheOthersBreak)
{
    auto Audit = PickerDay();
    TPickerRules Rules(std::move(Audit), 1);

    // 20: a bad label, and the artist of 10:00; 3: the artist of 11:00; 2: the line's own song.
    const std::vector<int> Given = {20, 4, 3, 2, 5};
    std::vector<const TDBSong *> Songs;
    for (const int Id : Given)
        Songs.push_back(Library->FindSong(Id));
    std::vector<int> Offered;
    for (const int I : Rules.Order(Songs))
        Offered.push_back(Given[size_t(I)]);
    EXPECT_EQ(Offered, (std::vector<int>{4, 2, 5, 20, 3}));
    EXPECT_EQ(Rules.Text(*Library->FindSong(20)), u"blokada etykiety, separacja wykonawcy"_s);
    EXPECT_EQ(Rules.Text(*Library->FindSong(3)), u"separacja wykonawcy"_s);
    EXPECT_EQ(Rules.Text(*Library->FindSong(2)), QString());
    EXPECT_TRUE(Rules.Order({}).empty());
}

namespace {

// The server's history that fails the questions an accepted day is read with.
class TFailingDayPlays : public TFakePlayHistory
{
public:
    bool FailPlayed = false;
    bool FailMoments = false;

    std::optional<std::vector<TPlayStat>> PlayedStats(bool IsArtist, TDateTime From, TDateTime To, bool Total) override
    {
        if (FailPlayed)
            return std::nullopt;
        return TFakePlayHistory::PlayedStats(IsArtist, From, To, Total);
    }
    std::optional<std::vector<QList<TDateTime>>> ManyPlayMoments(const QList<int> &Ids, bool IsArtist, TDateTime From,
                                                                 TDateTime To, bool Total) override
    {
        if (FailMoments)
            return std::nullopt;
        return TFakePlayHistory::ManyPlayMoments(Ids, IsArtist, From, To, Total);
    }
};

} // namespace

// An accepted day is read from the server's plays. When the server cannot give them the day is
// an error, never a clean day with nothing to check.
TEST_F(RuleAuditTest, AnAcceptedDayWhosePlaysTheServerCannotGiveIsAnError)
{
    ArFreqGroups->SetGlobSongGr(AddGroup(1, TArFreqPeriod::Days));
    QString Error;
    ASSERT_TRUE(
        WriteFileAtomically(DayFileName(TDayFileKind::History, Context.Day), "<PalyList>\r\n</PalyList>\r\n", &Error))
        << Error.toStdString();
    const QString DayText = DecodeDate(Context.Day).toString(u"yyyy-MM-dd"_s);
    const struct
    {
        const char *Case;
        bool FailPlayed;
        bool FailMoments;
    } Cases[] = {{"the server answers", false, false},
                 {"which songs were played fails", true, false},
                 {"when they were played fails", false, true}};
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.Case);
        auto Plays = std::make_shared<TFailingDayPlays>();
        Plays->Add(4, false, Context.Day + 10.0 / 24);
        Plays->Add(4, false, Context.Day + 11.0 / 24);
        Plays->FailPlayed = C.FailPlayed;
        Plays->FailMoments = C.FailMoments;
        const TDayAudit Audit = AuditDay(Context.Day, Plays, Library);
        EXPECT_TRUE(Audit.Accepted);
        if (!C.FailPlayed && !C.FailMoments) {
            EXPECT_TRUE(Audit.Ok);
            EXPECT_EQ(Audit.Rows.size(), 2u);
            ASSERT_EQ(Audit.Findings.size(), 1u);
            EXPECT_EQ(Audit.Findings[0].Start, At(10));
            continue;
        }
        EXPECT_FALSE(Audit.Ok);
        EXPECT_EQ(Audit.Error, u"Nie można odczytać odtworzeń dnia %1 z bazy danych."_s.arg(DayText));
        EXPECT_TRUE(Audit.Findings.empty());
    }
}

// A finding of an accepted day names the server's play (song and moment); the history list
// shows the same play by its texts and hour, which the server may round differently.
TEST(HistoryLineOfPlayTest, FindsTheListLineOfThePlayBySongAndNearestTime)
{
    const auto Line = [](const char *Hour, const char *Artist, const char *Title, bool Blank = false) {
        return TDayHistoryView::TLine{QString::fromUtf8(Hour), QString::fromUtf8(Artist), QString::fromUtf8(Title),
                                      u"00:03:00.000"_s, Blank};
    };
    const QList<TDayHistoryView::TLine> Lines = {Line("10:00:00.000", "A", "X"), Line("10:30:00.000", "B", "Y"),
                                                 Line("11:00:00.000", "A", "X"), Line("11:03:00.000", "A", "X", true)};
    const struct
    {
        int Start;
        const char *Song;
        int Line;
    } Cases[] = {
        {At(10), "A - X", 0},       {At(11) + 400, "A - X", 2}, // the server's moment a little after the list's hour
        {At(11) - 100, "A - X", 2},                             // and a little before, in the minute before
        {At(11, 3), "A - X", -1},                               // a blank line is never the play
        {At(10, 30), "A - X", -1},                              // the song is not at that time
        {At(10), "C - Z", -1},                                  // nor is the song on the list
    };
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.Song);
        SCOPED_TRACE(C.Start);
        TAuditRow Play;
        Play.Start = C.Start;
        Play.Song = QString::fromUtf8(C.Song);
        EXPECT_EQ(HistoryLineOfPlay(Lines, Play), C.Line);
    }
}
