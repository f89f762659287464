/*
 * Checks how TFlowRuleSet judges the order of songs in a day: runs of like songs, transitions and
 * steps between tempos, and the time between songs of one album. A test adds rules to the fixture,
 * which builds a rule set from them and asks which rule kinds refuse a candidate in a given row.
 * The expected answers sit in tables, with an empty list meaning that the candidate may stand
 * there. The last two tests ask for the findings of a finished day instead and compare their
 * texts, whose tempo names come from the option list installed by SetUp.
 */
#include "TestEnv.h"

#include "core/uArUtils.h"
#include "generation/uFlowCheck.h"
#include "generation/uRuleAudit.h"

#include <QHash>

namespace {

using namespace Qt::StringLiterals;

// Tempo options in list order: slow, medium, fast; and two languages.
constexpr int Slow = 3;
constexpr int Medium = 4;
constexpr int Fast = 5;
// TTempoOptions reports no Language kind, so these ids have no option names here and may overlap
// with other numbering.
constexpr int Polish = 1;
constexpr int English = 2;

// Answers for tempos only. OptionId and OptionName ignore the kind they are given, so a caller has
// to consult HasKind or OptionCount first and keep Index below the count. Appending options and
// storing a last id have no effect.
class TTempoOptions : public ICharOptionLists
{
public:
    QList<QPair<int, QString>> Tempos{{Slow, u"Wolne"_s}, {Medium, u"Średnie"_s}, {Fast, u"Szybkie"_s}};
    bool HasKind(TCharKind Kind) const override { return Kind == TCharKind::Tempo; }
    int OptionCount(TCharKind Kind) const override { return Kind == TCharKind::Tempo ? int(Tempos.size()) : 0; }
    int OptionId(TCharKind, int Index) const override { return Tempos.at(Index).first; }
    QString OptionName(TCharKind, int Index) const override { return Tempos.at(Index).second; }
    void AppendOption(TCharKind, int, const QString &) override {}
    int GetLastId(TCharKind) const override { return -1; }
    void SetLastId(TCharKind, int) override {}
};

// One song as a row of the day: '-' a row that is no music, '?' one not known yet, otherwise a
// song of the given tempo (whole song, intro and ending alike unless set apart).
struct TSong
{
    // In this struct -1 means not set. An unset TempoIn or TempoOut falls back to Tempo when
    // transitions are judged.
    int Tempo = -1;
    int TempoIn = -1;
    int TempoOut = -1;
    int Language = -1;
    int Album = -1;
    int Category = 1;
};

// The id goes into the text as well as SongId, so a finding's wording shows which neighbour it
// names.
TFlowSong FlowSong(const TSong &S, int Id)
{
    TFlowSong Song;
    Song.SongId = Id;
    Song.AlbumId = S.Album;
    Song.Category = S.Category;
    Song.Options[size_t(CharKindNumber(TCharKind::Tempo))] = S.Tempo;
    Song.Options[size_t(CharKindNumber(TCharKind::Language))] = S.Language;
    Song.TempoIn = S.TempoIn;
    Song.TempoOut = S.TempoOut;
    // One arg call replaces both markers: id 3 gives 'Artysta 3 – Tytuł 3'.
    Song.Text = u"Artysta %1 – Tytuł %1"_s.arg(Id);
    return Song;
}

TFlowRow Music(const TSong &S, int Minute = 0, int Id = 0)
{
    return TFlowRow{TFlowRowKind::Music, Minute, FlowSong(S, Id)};
}
// A run continues across such a row without counting it, yet a transition is no longer judged
// across it.
TFlowRow Pass(int Minute = 0)
{
    return TFlowRow{TFlowRowKind::Pass, Minute, {}};
}
// Unlike Pass, this row ends a run, since the song that will fill it can't be counted yet. It
// frees a transition too.
TFlowRow Unknown(int Minute = 0)
{
    return TFlowRow{TFlowRowKind::Unknown, Minute, {}};
}
TSong Tempo(int T)
{
    TSong S;
    S.Tempo = T;
    return S;
}

class FlowCheck : public TTestEnv
{
protected:
    void SetUp() override
    {
        TTestEnv::SetUp();
        SetCharOptionLists(std::make_shared<TTempoOptions>());
    }
    void TearDown() override
    {
        // Takes the tempo list away again so that it doesn't outlast the test that installed it.
        SetCharOptionLists(nullptr);
        TTestEnv::TearDown();
    }

    // The third list gives the order of the tempos, from which steps are counted: Slow is at place
    // 0 and Fast at 2. The set is built from Rules at each call, so add the rules before asking.
    TFlowRuleSet Set() const { return TFlowRuleSet(Rules, {QList<int>{}, {}, {Slow, Medium, Fast}, {}, {}}); }

    // Sets no rule Kind and relies on the default, which yields FlowRun refusals. With Others set,
    // the listed options are the ones that don't count and other known options do.
    void AddRun(QList<int> Options, int Limit, TCharKind Kind = TCharKind::Tempo, bool Others = false)
    {
        TArFlowRule Rule;
        Rule.Name = u"Wolne"_s;
        Rule.Characteristic = Kind;
        Rule.Options = std::move(Options);
        Rule.Others = Others;
        Rule.Limit = Limit;
        Rules.Add(Rule);
    }
    // From is matched against the ending of the earlier song, To against the intro of the later
    // one.
    void AddPair(QList<int> From, QList<int> To)
    {
        TArFlowRule Rule;
        Rule.Name = u"Przejście"_s;
        Rule.Kind = TFlowRuleKind::Pair;
        Rule.Options = std::move(From);
        Rule.NextOptions = std::move(To);
        Rules.Add(Rule);
    }
    // Limit is the largest distance still allowed, in places on the tempo list and in either
    // direction.
    void AddStep(int Limit)
    {
        TArFlowRule Rule;
        Rule.Name = u"Krok"_s;
        Rule.Kind = TFlowRuleKind::Step;
        Rule.Limit = Limit;
        Rules.Add(Rule);
    }
    // Minute is the candidate's own time and isn't taken from Rows. The default 0 suits rules that
    // ignore time; album cases have to pass the minute of the row.
    std::vector<TRuleKind> Refusals(const std::vector<TFlowRow> &Rows, int Row, const TSong &Song, int Minute = 0,
                                    TFlowRelax Relax = TFlowRelax::None, TFlowRowKind Kind = TFlowRowKind::Music) const
    {
        return Set().Refusals(Rows, Row, FlowSong(Song, 99), Kind, Minute, Relax);
    }

    TArFlowRules Rules;
};

using TKinds = std::vector<TRuleKind>;
// The whole vector is compared, so a case fails on an extra refusal or a different order as well
// as on a missing one.
const TKinds None;
const TKinds RunRefused{TRuleKind::FlowRun};
const TKinds TransitionRefused{TRuleKind::FlowTransition};
const TKinds AlbumRefused{TRuleKind::AlbumSeparation};

struct TRowCase
{
    const char *Name;
    std::vector<TFlowRow> Rows; // the candidate's own row included; its content is ignored
    int Row;
    TSong Song;
    TKinds Expected;
};

TEST_F(FlowCheck, RunsOfSlowSongsStopAtTheLimit)
{
    AddRun({Slow}, 2);
    const TSong S = Tempo(Slow);
    const TSong F = Tempo(Fast);
    // The candidate counts together with the slow songs on both sides. One on each side gives 1 +
    // 1 + 1 = 3, and two before with one after give 4, both over the limit of 2. Counting in each
    // direction stops at another tempo, an unset tempo or an unknown row.
    const TRowCase Cases[] = {
        {"one before: two in a row is the limit", {Music(S), Unknown()}, 1, S, None},
        {"exactly two before: a third is refused", {Music(S), Music(S), Unknown()}, 2, S, RunRefused},
        {"a fast song ends the run", {Music(S), Music(F), Music(S), Unknown()}, 3, S, None},
        {"a fast candidate never lengthens it", {Music(S), Music(S), Unknown()}, 2, F, None},
        {"the candidate between two slow songs makes three", {Music(S), Unknown(), Music(S)}, 1, S, RunRefused},
        {"one slow song on either side of a jingle", {Music(S), Pass(), Unknown(), Music(F)}, 2, S, None},
        {"between two and one slow songs", {Music(S), Music(S), Unknown(), Music(S)}, 2, S, RunRefused},
        {"a jingle inside the run neither counts nor breaks it",
         {Music(S), Pass(), Music(S), Unknown()},
         3,
         S,
         RunRefused},
        {"a row not known yet breaks it", {Music(S), Unknown(), Music(S), Unknown()}, 3, S, None},
        {"a song whose tempo is not set does not count and breaks it",
         {Music(S), Music(Tempo(-1)), Music(S), Unknown()},
         3,
         S,
         None},
        {"a candidate whose tempo is not set", {Music(S), Music(S), Unknown()}, 2, Tempo(-1), None},
    };
    for (const TRowCase &Case : Cases)
        EXPECT_EQ(Refusals(Case.Rows, Case.Row, Case.Song), Case.Expected) << Case.Name;
}

TEST_F(FlowCheck, ARowThatIsNoMusicMayNotJoinTwoRunsIntoOneTooLong)
{
    AddRun({Slow}, 2);
    // Placing a Pass in the unknown row adds no song but removes the break: two slow songs before
    // and one after become a run of 3, over the limit of 2. In Short the joined run is 1 + 1 = 2
    // and still fits.
    const std::vector<TFlowRow> Rows{Music(Tempo(Slow)), Music(Tempo(Slow)), Unknown(), Music(Tempo(Slow))};
    EXPECT_EQ(Refusals(Rows, 2, {}, 0, TFlowRelax::None, TFlowRowKind::Pass), RunRefused);
    const std::vector<TFlowRow> Short{Music(Tempo(Slow)), Unknown(), Music(Tempo(Slow))};
    EXPECT_EQ(Refusals(Short, 1, {}, 0, TFlowRelax::None, TFlowRowKind::Pass), None);
}

TEST_F(FlowCheck, RunOfOptionsOtherThanTheListedOnes)
{
    // Polish is listed with Others set, so this limits songs in other languages to one in a row.
    AddRun({Polish}, 1, TCharKind::Language, true);
    TSong En;
    En.Language = English;
    TSong Pl;
    Pl.Language = Polish;
    TSong Unset;
    const TRowCase Cases[] = {
        {"two foreign songs", {Music(En), Unknown()}, 1, En, RunRefused},
        {"a Polish song after a foreign one", {Music(En), Unknown()}, 1, Pl, None},
        {"a song without a language is not foreign", {Music(En), Unknown()}, 1, Unset, None},
    };
    for (const TRowCase &Case : Cases)
        EXPECT_EQ(Refusals(Case.Rows, Case.Row, Case.Song), Case.Expected) << Case.Name;
}

TEST_F(FlowCheck, TransitionFromTheEndingToTheNextIntro)
{
    AddPair({Fast}, {Slow});
    TSong EndsFast;
    // Medium appears in neither side of the pair, so only the separate ending, or the intro of
    // StartsSlow, can cause a refusal.
    EndsFast.Tempo = Medium;
    EndsFast.TempoOut = Fast;
    TSong StartsSlow;
    StartsSlow.Tempo = Medium;
    StartsSlow.TempoIn = Slow;
    // Its overall tempo is Slow and would be refused after a fast ending. The fast intro takes
    // precedence, which is what allows it.
    TSong StartsFastEndsFast;
    StartsFastEndsFast.Tempo = Slow;
    StartsFastEndsFast.TempoIn = Fast;
    StartsFastEndsFast.TempoOut = Fast;
    const TRowCase Cases[] = {
        {"fast ending, slow intro", {Music(EndsFast), Unknown()}, 1, StartsSlow, TransitionRefused},
        {"the song's tempo stands in for an intro not set",
         {Music(EndsFast), Unknown()},
         1,
         Tempo(Slow),
         TransitionRefused},
        {"a slow song whose intro is fast", {Music(EndsFast), Unknown()}, 1, StartsFastEndsFast, None},
        {"the neighbour after the candidate counts too",
         {Unknown(), Music(StartsSlow)},
         0,
         EndsFast,
         TransitionRefused},
        {"a fixed item between the two frees the step", {Music(EndsFast), Pass(), Unknown()}, 2, StartsSlow, None},
        {"a row not drawn yet frees it", {Music(EndsFast), Unknown(), Unknown()}, 2, StartsSlow, None},
        {"an ending without any tempo", {Music(Tempo(-1)), Unknown()}, 1, StartsSlow, None},
        {"the other way round is allowed", {Music(StartsSlow), Unknown()}, 1, Tempo(Fast), None},
    };
    for (const TRowCase &Case : Cases)
        EXPECT_EQ(Refusals(Case.Rows, Case.Row, Case.Song), Case.Expected) << Case.Name;
}

TEST_F(FlowCheck, LargestStepOnTheTempoList)
{
    // Fast and Slow lie two places apart, so 2 > 1 is refused both ways, while Medium is one place
    // from either. Tempo 17 has no place on the list, so no distance can be measured and nothing
    // is refused.
    AddStep(1);
    const TRowCase Cases[] = {
        {"fast to slow is two steps", {Music(Tempo(Fast)), Unknown()}, 1, Tempo(Slow), TransitionRefused},
        {"fast to medium is one", {Music(Tempo(Fast)), Unknown()}, 1, Tempo(Medium), None},
        {"slow to fast, upwards", {Music(Tempo(Slow)), Unknown()}, 1, Tempo(Fast), TransitionRefused},
        {"an option not on the list", {Music(Tempo(17)), Unknown()}, 1, Tempo(Slow), None},
        {"no tempo", {Music(Tempo(Fast)), Unknown()}, 1, Tempo(-1), None},
    };
    for (const TRowCase &Case : Cases)
        EXPECT_EQ(Refusals(Case.Rows, Case.Row, Case.Song), Case.Expected) << Case.Name;
}

TEST_F(FlowCheck, AlbumSeparationByTheLaterSongsCategory)
{
    Rules.SetAlbumMinutes(60);
    // Zero minutes exempts category 7. The category of whichever song plays later decides, so a
    // category 7 song may follow its album at once, but a category 1 song after it still has to
    // wait 60 minutes.
    Rules.SetCategoryAlbumMinutes(7, 0);
    TSong Album;
    Album.Album = 11;
    TSong OtherAlbum;
    OtherAlbum.Album = 12;
    TSong NoAlbum;
    // Same album as the Album song, so the category is the only difference between the two.
    TSong Cat7 = Album;
    Cat7.Category = 7;
    // The limit itself is allowed: 659 - 600 = 59 is refused, 660 - 600 = 60 is not. At an equal
    // minute neither song is the later one, and the larger of 60 and 0 applies.
    const TRowCase Cases[] = {
        {"30 minutes after", {Music(Album, 600), Unknown(630)}, 1, Album, AlbumRefused},
        {"59 minutes after", {Music(Album, 600), Unknown(659)}, 1, Album, AlbumRefused},
        {"an hour after", {Music(Album, 600), Unknown(660)}, 1, Album, None},
        {"30 minutes before a later draw", {Unknown(570), Music(Album, 600)}, 0, Album, AlbumRefused},
        {"another album", {Music(Album, 600), Unknown(610)}, 1, OtherAlbum, None},
        {"a song without an album", {Music(NoAlbum, 600), Unknown(610)}, 1, NoAlbum, None},
        {"the later song's category has none", {Music(Album, 600), Unknown(610)}, 1, Cat7, None},
        {"the earlier song's category has none", {Music(Cat7, 600), Unknown(610)}, 1, Album, AlbumRefused},
        {"at the same minute the stricter counts", {Music(Cat7, 600), Unknown(600)}, 1, Album, AlbumRefused},
        {"far apart in the day, next to each other", {Music(Album, 60), Unknown(1000)}, 1, Album, None},
    };
    for (const TRowCase &Case : Cases)
        EXPECT_EQ(Refusals(Case.Rows, Case.Row, Case.Song, Case.Rows[size_t(Case.Row)].Minute), Case.Expected)
            << Case.Name;
}

TEST_F(FlowCheck, RulesGiveWayTransitionsFirstThenRunsThenAlbums)
{
    Rules.SetAlbumMinutes(60);
    AddRun({Slow}, 1);
    AddPair({Slow}, {Slow});
    TSong S = Tempo(Slow);
    S.Album = 5;
    // A single neighbour breaks all three rules: same album 4 minutes earlier, a second slow song
    // where the limit is 1, and the forbidden slow to slow pair.
    const std::vector<TFlowRow> Rows{Music(S, 600), Unknown(604)};
    const auto All = Set().Refusals(Rows, 1, FlowSong(S, 1), TFlowRowKind::Music, 604);
    EXPECT_EQ(All, (TKinds{TRuleKind::AlbumSeparation, TRuleKind::FlowRun, TRuleKind::FlowTransition}));
    EXPECT_EQ(Refusals(Rows, 1, S, 604, TFlowRelax::NoTransitions),
              (TKinds{TRuleKind::AlbumSeparation, TRuleKind::FlowRun}));
    // The levels build on each other: NoRuns drops transitions as well as runs, and NoFlowRules
    // drops the album rule too.
    EXPECT_EQ(Refusals(Rows, 1, S, 604, TFlowRelax::NoRuns), AlbumRefused);
    EXPECT_EQ(Refusals(Rows, 1, S, 604, TFlowRelax::NoFlowRules), None);
}

TEST_F(FlowCheck, FindingsOfADayNameTheNeighbour)
{
    Rules.SetAlbumMinutes(60);
    AddRun({Slow}, 2);
    AddPair({Fast}, {Slow});
    TSong Fast1 = Tempo(Fast);
    Fast1.Album = 8;
    TSong Slow1 = Tempo(Slow);
    TSong Slow2 = Tempo(Slow);
    Slow2.Album = 8;
    // Row 1 breaks the pair rule after row 0. Row 4 shares album 8 with row 0 at 613 - 600 = 13
    // minutes, and is also the third slow song after rows 1 and 3, since the Pass in row 2 doesn't
    // interrupt them. The unknown row 5 ends that run, so row 6 adds no finding.
    const std::vector<TFlowRow> Day{
        Music(Fast1, 600, 1), Music(Slow1, 604, 2),       Pass(608), Music(Slow1, 609, 3), Music(Slow2, 613, 4),
        Unknown(617),         Music(Tempo(Slow), 620, 5),
    };
    std::vector<QString> Texts;
    std::vector<std::pair<int, int>> Rows;
    for (const TFlowFinding &F : Set().Findings(Day)) {
        // The fields are copied into a TRuleFinding because its Text() puts together the sentence
        // compared below.
        TRuleFinding Finding;
        Finding.Rule = F.Rule;
        Finding.Title = F.Title;
        Finding.Found = F.Found;
        Finding.Limit = F.Limit;
        Finding.Compare = F.Compare;
        Finding.Detail = F.Detail;
        Texts.push_back(Finding.Text());
        Rows.emplace_back(F.Row, F.Other);
    }
    const std::vector<QString> Expected{
        u"przejście tempa: Szybkie → Wolne po 'Artysta 1 – Tytuł 1'"_s,
        u"separacja albumu: 13 min < 60 min po 'Artysta 1 – Tytuł 1'"_s,
        u"seria: 3 > 2 z rzędu (Wolne) po 'Artysta 3 – Tytuł 3'"_s,
    };
    EXPECT_EQ(Texts, Expected);
    // Pairs of the offending row and the neighbour named, counted from 0. Findings follow row
    // order, and within row 4 the album comes before the run.
    EXPECT_EQ(Rows, (std::vector<std::pair<int, int>>{{1, 0}, {4, 0}, {4, 3}}));
}

TEST_F(FlowCheck, StepFindingSaysHowFar)
{
    AddStep(1);
    const std::vector<TFlowRow> Day{Music(Tempo(Fast), 0, 1), Music(Tempo(Slow), 4, 2)};
    const std::vector<TFlowFinding> Found = Set().Findings(Day);
    // Stops the test if nothing was found, as Found[0] is read next.
    ASSERT_EQ(Found.size(), 1u);
    EXPECT_EQ(Found[0].Title + u": "_s + Found[0].Detail,
              u"przejście tempa: Szybkie → Wolne, skok 2 > 1 po 'Artysta 1 – Tytuł 1'"_s);
}

} // namespace
