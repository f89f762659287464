/*
 * Sends play-history requests through a client and compares the JSON replies with known dates. The
 * first group of tests runs once for songs and once for artists, over a small history that its
 * fixture records before each test. There the single-id question is checked against literal dates,
 * and the requests for many ids are then checked against the single-id answers. The second group
 * covers the requests that add or replace the plays of a whole day, with songs and artists in one
 * call, and reads the outcome back id by id.
 */
#include "ServerFixture.h"

#include "server/uDBStorage.h"

#include <map>

namespace {

const QString Id = QStringLiteral("id");

// The request names of one kind of history. Test bodies take them from the parameter, so one body
// serves songs and artists alike.
struct TKind
{
    // Labels failure messages and ends the name of the test instance, so it has to be unique among
    // the kinds and hold characters that GoogleTest accepts in a test name.
    const char *Name;
    QString Add, Ask, Stats, Times;
};

// Builds the expected reply. Array comparison respects order, so the values have to be listed in
// the order the server returns them, oldest first; an empty list gives an empty array.
QJsonArray Dates(std::initializer_list<double> Values)
{
    QJsonArray A;
    for (const double V : Values)
        A.append(V);
    return A;
}

} // namespace

// Songs and artists keep separate histories behind the same questions.
class ServerHistoryTest : public TServerTest, public ::testing::WithParamInterface<TKind>
{
protected:
    void SetUp() override
    {
        // The base set-up has to come first, because FClient is used further down in this method.
        TServerTest::SetUp();
        // Id 1 played three times (sent out of order), id 2 once, id 3 never; the other kind's
        // history holds plays of id 3 that must not leak into this one.
        QJsonArray Plays;
        // Id 1 is sent as 102.0, 100.25, 101.5 with id 2 in between, so a reply in order of
        // arrival would differ from the ascending one the tests expect.
        for (const auto &[PlayId, Date] :
             std::initializer_list<std::pair<int, double>>{{1, 102.0}, {1, 100.25}, {2, 101.0}, {1, 101.5}})
            Plays.append(QJsonObject{{Id, PlayId}, {QStringLiteral("date"), Date}});
        FClient->Data(GetParam().Add, Plays);
        // The other kind is found by comparing request names: with addSongsPlayTime as the
        // parameter this gives addArtistsPlayTime, and the reverse.
        const QString OtherAdd = GetParam().Add == QStringLiteral("addSongsPlayTime")
            ? QStringLiteral("addArtistsPlayTime")
            : QStringLiteral("addSongsPlayTime");
        // 101.0 lies inside windows used below, such as 100.25 to 101.5, so a mix-up of the two
        // histories would show as a play of id 3 where none is expected.
        FClient->Data(OtherAdd, QJsonArray{QJsonObject{{Id, 3}, {QStringLiteral("date"), 101.0}}});
    }

    // Returns a plain value because the shape of the reply depends on the question: an array of
    // dates for a window or "total", an object for "newest" and "any".
    QJsonValue Ask(QJsonObject Params) { return FClient->Data(GetParam().Ask, Params); }
};

TEST_P(ServerHistoryTest, PlayDatesInAWindowBoundsIncludedOrAll)
{
    struct TCase
    {
        QJsonObject Params;
        QJsonArray Expected;
    };
    // Both ends of the window 100.25 to 101.5 are plays of id 1 and are expected back. Narrowed to
    // 100.3 to 101.4 it loses both, and 102.0 was outside already, so the reply is empty. With
    // "total" set to false the window counts, here one wide enough to hold all three plays.
    const TCase Cases[] = {
        {{{Id, 1}, {QStringLiteral("total"), true}}, Dates({100.25, 101.5, 102.0})},
        {{{Id, 1}, {QStringLiteral("from"), 100.25}, {QStringLiteral("to"), 101.5}}, Dates({100.25, 101.5})},
        {{{Id, 1}, {QStringLiteral("from"), 100.3}, {QStringLiteral("to"), 101.4}}, Dates({})},
        {{{Id, 1}, {QStringLiteral("total"), false}, {QStringLiteral("from"), 0}, {QStringLiteral("to"), 1e6}},
         Dates({100.25, 101.5, 102.0})},
        {{{Id, 2}, {QStringLiteral("from"), 0}, {QStringLiteral("to"), 1e6}}, Dates({101.0})},
        {{{Id, 3}, {QStringLiteral("total"), true}}, Dates({})},
    };
    for (const TCase &C : Cases)
        EXPECT_EQ(Ask(C.Params).toArray(), C.Expected) << GetParam().Name;
}

TEST_P(ServerHistoryTest, NewestAndAny)
{
    struct TCase
    {
        int PlayId;
        bool Exists;
        double Newest;
    };
    // Id 3 was never played, so its 0.0 just fills the table. The date is compared solely where a
    // play exists.
    for (const TCase &C : {TCase{1, true, 102.0}, TCase{2, true, 101.0}, TCase{3, false, 0.0}}) {
        const QJsonObject Newest = Ask({{Id, C.PlayId}, {QStringLiteral("newest"), true}}).toObject();
        EXPECT_EQ(Newest.value(QStringLiteral("exists")).toBool(), C.Exists) << C.PlayId;
        if (C.Exists) {
            EXPECT_EQ(Newest.value(QStringLiteral("playDate")).toDouble(), C.Newest) << C.PlayId;
        }
        EXPECT_EQ(
            Ask({{Id, C.PlayId}, {QStringLiteral("any"), true}}).toObject().value(QStringLiteral("exists")).toBool(),
            C.Exists);
    }
}

TEST_P(ServerHistoryTest, ManyIdsAtOnceAgreeWithThePerIdQuestions)
{
    // Id 1 stands twice and 99 has no plays in either history. The reply must have one entry per
    // position, repeated and unknown ids included.
    const QJsonArray Ids{1, 2, 3, 1, 99};
    // The third window is a single instant, which matches the play of id 2 at 101.0. The fourth
    // starts after it ends, and must count zero plays instead of failing.
    const QJsonObject Windows[] = {
        {{QStringLiteral("total"), true}},
        {{QStringLiteral("from"), 100.25}, {QStringLiteral("to"), 101.5}},
        {{QStringLiteral("from"), 101.0}, {QStringLiteral("to"), 101.0}},
        {{QStringLiteral("from"), 200}, {QStringLiteral("to"), 100}},
    };
    // Window is a copy on purpose, since the last loop of this body writes an id into it.
    for (QJsonObject Window : Windows) {
        QJsonObject Params = Window;
        Params.insert(QStringLiteral("ids"), Ids);
        const QJsonArray Stats = FClient->Data(GetParam().Stats, Params).toArray();
        // A wrong size stops the test here, because the loops below index the reply by position in
        // Ids.
        ASSERT_EQ(Stats.size(), Ids.size());
        // A long list takes another road through the server and must arrive at the same answers.
        QJsonArray ManyIds = Ids;
        // The loop includes its upper limit and so appends ManyIdsThreshold + 1 ids, which makes
        // the list longer than the threshold whatever its value. Ids from 1000 up have no plays.
        for (int Extra = 0; Extra <= TDBStorage::ManyIdsThreshold; ++Extra)
            ManyIds.append(1000 + Extra);
        Params.insert(QStringLiteral("ids"), ManyIds);
        const QJsonArray ManyStats = FClient->Data(GetParam().Stats, Params).toArray();
        ASSERT_EQ(ManyStats.size(), ManyIds.size());
        // The first five entries must equal those of the short list. The padding ids must give
        // exactly an id and a count of 0, so an extra "newest" member would fail too.
        for (int I = 0; I < ManyIds.size(); ++I)
            EXPECT_EQ(ManyStats[I],
                      I < Ids.size() ? Stats[I] : QJsonObject({{Id, ManyIds[I]}, {QStringLiteral("count"), 0}}));

        // The played-only form: the answers with a play, once per id, ascending (no other id has
        // a play in this fixture).
        std::map<int, QJsonValue> WithPlays;
        // The map sorts by id, and emplace ignores a key it already holds. With "total" the
        // entries for 1, 2, 3, 1, 99 shrink to two: id 1 with three plays and id 2 with one.
        for (const QJsonValue &S : Stats)
            if (S.toObject().value(QStringLiteral("count")).toInt() > 0)
                WithPlays.emplace(S.toObject().value(Id).toInt(), S);
        QJsonArray Expected;
        for (const auto &Entry : WithPlays)
            Expected.append(Entry.second);
        // Taken from Window before the loop below adds an id to it; this form of the request names
        // no ids at all.
        QJsonObject PlayedParams = Window;
        PlayedParams.insert(QStringLiteral("played"), true);
        EXPECT_EQ(FClient->Data(GetParam().Stats, PlayedParams).toArray(), Expected);

        for (int I = 0; I < Ids.size(); ++I) {
            // Insert overwrites the id of the previous round, so each question is about one id in
            // the same window.
            Window.insert(Id, Ids[I]);
            const QJsonArray Single = Ask(Window).toArray();
            const QJsonObject S = Stats[I].toObject();
            EXPECT_EQ(S.value(Id), Ids[I]);
            EXPECT_EQ(S.value(QStringLiteral("count")).toInt(), Single.size());
            // Without a play in the window the "newest" member has to be absent, not zero.
            if (Single.isEmpty()) {
                EXPECT_FALSE(S.contains(QStringLiteral("newest")));
            } else {
                // Single is in ascending order, so its last date is the newest. For id 1 between
                // 100.25 and 101.5 that is 101.5, with a count of 2.
                EXPECT_EQ(S.value(QStringLiteral("newest")).toDouble(), Single.last().toDouble());
            }
        }
    }
}

TEST_P(ServerHistoryTest, ManyIdsPlayDatesAgreeWithThePerIdQuestions)
{
    const QJsonArray Ids{1, 2, 3, 1, 99};
    // The third window opens exactly on a play: id 1 must give 101.5 and 102.0 there, and id 2
    // nothing.
    const QJsonObject Windows[] = {
        {{QStringLiteral("total"), true}},
        {{QStringLiteral("from"), 100.25}, {QStringLiteral("to"), 101.5}},
        {{QStringLiteral("from"), 101.5}, {QStringLiteral("to"), 1e6}},
        {{QStringLiteral("from"), 200}, {QStringLiteral("to"), 100}},
    };
    // Past the threshold the server reads the whole window at once and groups it itself.
    QJsonArray ManyIds = Ids;
    for (int Extra = 0; Extra <= TDBStorage::ManyIdsThreshold; ++Extra)
        ManyIds.append(1000 + Extra);
    for (QJsonObject Window : Windows) {
        // Both list lengths go through the same checks, so the two ways of answering are held to
        // the same per-id replies.
        for (const QJsonArray &List : {Ids, ManyIds}) {
            QJsonObject Params = Window;
            Params.insert(QStringLiteral("ids"), List);
            const QJsonArray Times = FClient->Data(GetParam().Times, Params).toArray();
            ASSERT_EQ(Times.size(), List.size()) << List.size();
            for (int I = 0; I < List.size(); ++I) {
                QJsonObject Single = Window;
                Single.insert(Id, List[I]);
                // Each position holds that id's own array of dates: the repeated id 1 gets its
                // dates twice, and an id without plays gets an empty array.
                EXPECT_EQ(Times[I].toArray(), Ask(Single).toArray()) << List[I].toInt() << " of " << List.size();
            }
        }
    }
    // An empty list of ids is a valid question, answered with an empty array.
    EXPECT_EQ(FClient->Data(GetParam().Times,
                            QJsonObject{{QStringLiteral("ids"), QJsonArray()}, {QStringLiteral("total"), true}}),
              QJsonArray());
}

TEST_P(ServerHistoryTest, ClearHistoryForgetsEveryPlay)
{
    // One request clears both histories. The fixture put plays into each, so both have something
    // to lose.
    FClient->Data(QStringLiteral("clearHistory"), QJsonObject());
    for (const int PlayId : {1, 2, 3}) {
        EXPECT_TRUE(Ask({{Id, PlayId}, {QStringLiteral("total"), true}}).toArray().isEmpty());
        // The other kind is asked as well, since its play of id 3 must be gone too.
        const QString Other = GetParam().Ask == QStringLiteral("getSongPlayTimes")
            ? QStringLiteral("getArtistPlayTimes")
            : QStringLiteral("getSongPlayTimes");
        EXPECT_TRUE(
            FClient->Data(Other, QJsonObject{{Id, PlayId}, {QStringLiteral("total"), true}}).toArray().isEmpty());
    }
}

// The function at the end turns Name into the suffix of the instance, as in
// Kinds/ServerHistoryTest.NewestAndAny/songs, so a failing kind can be seen and run by itself.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ServerHistoryTest,
    ::testing::Values(TKind{"songs", QStringLiteral("addSongsPlayTime"), QStringLiteral("getSongPlayTimes"),
                            QStringLiteral("getSongsPlayStats"), QStringLiteral("getSongsPlayTimes")},
                      TKind{"artists", QStringLiteral("addArtistsPlayTime"), QStringLiteral("getArtistPlayTimes"),
                            QStringLiteral("getArtistsPlayStats"), QStringLiteral("getArtistsPlayTimes")}),
    [](const ::testing::TestParamInfo<TKind> &Info) { return std::string(Info.param.Name); });

namespace {

// Builds the list of plays that the day requests take. Order and repeats are kept, which matters
// where two equal plays are meant to count twice.
QJsonArray Plays(std::initializer_list<std::pair<int, double>> Items)
{
    QJsonArray A;
    for (const auto &[PlayId, Date] : Items)
        A.append(QJsonObject{{Id, PlayId}, {QStringLiteral("date"), Date}});
    return A;
}

} // namespace

using ServerDayPlaysTest = TServerTest;

// An accepted day's plays are one transaction, and one (id, minute) slot is one play: whatever
// part of the day the history already holds, accepting it again records only the rest. That is
// what makes an acceptance stopped at any point safe to repeat.
TEST_F(ServerDayPlaysTest, EachMinuteSlotIsRecordedOnceHoweverOftenTheDayIsAccepted)
{
    constexpr double Day = 45000;
    // Dates count days, so a minute is 1/1440, and Day + 2 * Minute falls in the third minute of
    // the day.
    constexpr double Minute = 1.0 / 1440;
    // Returns how many songs and artists were newly recorded. A count missing from the reply reads
    // as -1, so it can't pass for the 0 that some cases expect.
    const auto Add = [this](const QJsonArray &Songs, const QJsonArray &Artists) {
        const QJsonObject Data =
            FClient
                ->Data(QStringLiteral("addDayPlays"),
                       QJsonObject{{QStringLiteral("songs"), Songs}, {QStringLiteral("artists"), Artists}})
                .toObject();
        return std::pair(Data.value(QStringLiteral("songs")).toInt(-1),
                         Data.value(QStringLiteral("artists")).toInt(-1));
    };
    const auto Times = [this](const QString &Request, int PlayId) {
        return FClient->Data(Request, QJsonObject{{Id, PlayId}, {QStringLiteral("total"), true}}).toArray();
    };
    // Song 2 twice in the same minute counts twice.
    const QJsonArray Songs = Plays({{1, Day}, {2, Day + Minute}, {2, Day + Minute}});
    const QJsonArray Artists = Plays({{10, Day}, {20, Day + Minute}});
    struct TCase
    {
        const char *Name;
        QJsonArray Songs, Artists;
        std::pair<int, int> Added;
    };
    // The cases share one history and depend on their order. The third sends four songs, three of
    // which are already there, so just song 1 at Day + 2 * Minute is added.
    const TCase Cases[] = {
        {"first acceptance", Songs, Artists, {3, 2}},
        {"the same day again", Songs, Artists, {0, 0}},
        {"a song more in a later minute",
         Plays({{1, Day}, {2, Day + Minute}, {2, Day + Minute}, {1, Day + 2 * Minute}}),
         Artists,
         {1, 0}},
        {"the next minute is another slot", Plays({{2, Day + 3 * Minute}}), Plays({{20, Day + 2 * Minute}}), {1, 1}},
        {"an empty day", {}, {}, {0, 0}},
    };
    for (const TCase &C : Cases)
        EXPECT_EQ(Add(C.Songs, C.Artists), C.Added) << C.Name;
    // Totals over all the cases: song 1 at minutes 0 and 2, song 2 twice at minute 1 and once at
    // minute 3, artist 20 at minutes 1 and 2.
    EXPECT_EQ(Times(QStringLiteral("getSongPlayTimes"), 1).size(), 2);
    EXPECT_EQ(Times(QStringLiteral("getSongPlayTimes"), 2).size(), 3);
    EXPECT_EQ(Times(QStringLiteral("getArtistPlayTimes"), 20).size(), 2);

    // A malformed element refuses the whole day: nothing of it is recorded.
    const QJsonObject Reply =
        FClient->Request(QStringLiteral("addDayPlays"),
                         QJsonObject{{QStringLiteral("songs"), Plays({{7, Day}})},
                                     {QStringLiteral("artists"), QJsonArray{QJsonObject{{Id, 70}}}}});
    // Artist 70 comes without a date while song 7 is well formed, so finding no play of song 7
    // shows that the good half was not kept.
    EXPECT_TRUE(IsError(Reply));
    EXPECT_TRUE(Times(QStringLiteral("getSongPlayTimes"), 7).isEmpty());
}

// Reconciling a day puts what aired in place of what was planned: the plays of the day's window
// go and the given ones come, songs and artists together, while the neighbouring days stay.
// Repeating it leaves the same history; a play outside the window refuses everything.
TEST_F(ServerDayPlaysTest, ReplacingADaysPlaysTouchesOnlyThatDay)
{
    constexpr double Day = 45000;
    constexpr double Minute = 1.0 / 1440;
    // Song 1 at Day - Minute and song 3 at Day + 1 belong to the neighbouring days. Inside the
    // window lie two songs, 1 at Day and 2 ten minutes later.
    const QJsonObject Planned{
        {QStringLiteral("songs"), Plays({{1, Day - Minute}, {1, Day}, {2, Day + 10 * Minute}, {3, Day + 1}})},
        {QStringLiteral("artists"), Plays({{10, Day}, {20, Day + 10 * Minute}})}};
    FClient->Data(QStringLiteral("addDayPlays"), Planned);
    const auto Times = [this](const QString &Request, int PlayId) {
        QList<double> Result;
        for (const QJsonValue &V :
             FClient->Data(Request, QJsonObject{{Id, PlayId}, {QStringLiteral("total"), true}}).toArray())
            Result.append(V.toDouble());
        return Result;
    };
    // Half a second before the next midnight, so a play at exactly Day + 1 is outside the window.
    const double To = Day + 1 - 0.5 / 86400;
    const QJsonObject Aired{{QStringLiteral("from"), Day},
                            {QStringLiteral("to"), To},
                            {QStringLiteral("songs"), Plays({{2, Day + 12 * Minute}, {4, Day + 20 * Minute}})},
                            {QStringLiteral("artists"), Plays({{20, Day + 12 * Minute}})}};
    // The first run removes the two planned songs, the second the two aired ones that the first
    // put in. That is why both runs report 2 removed and 2 added.
    for (int Run = 0; Run < 2; ++Run) {
        const QJsonObject Reply = FClient->Data(QStringLiteral("replaceDayPlays"), Aired).toObject();
        EXPECT_EQ(Reply.value(QStringLiteral("removedSongs")).toInt(), 2) << Run;
        EXPECT_EQ(Reply.value(QStringLiteral("songs")).toInt(), 2);
        // The day before and the day after keep their plays.
        EXPECT_EQ(Times(QStringLiteral("getSongPlayTimes"), 1), QList<double>{Day - Minute}) << Run;
        EXPECT_EQ(Times(QStringLiteral("getSongPlayTimes"), 3), QList<double>{Day + 1}) << Run;
        // Dates are compared exactly. Both sides come from the same expression, so a value altered
        // on its way to the server and back would fail.
        EXPECT_EQ(Times(QStringLiteral("getSongPlayTimes"), 2), QList<double>{Day + 12 * Minute}) << Run;
        EXPECT_EQ(Times(QStringLiteral("getSongPlayTimes"), 4), QList<double>{Day + 20 * Minute}) << Run;
        // Artist 10 was planned for this day alone and did not air, so nothing of it remains.
        EXPECT_TRUE(Times(QStringLiteral("getArtistPlayTimes"), 10).isEmpty()) << Run;
        EXPECT_EQ(Times(QStringLiteral("getArtistPlayTimes"), 20), QList<double>{Day + 12 * Minute}) << Run;
    }

    struct TBad
    {
        const char *Name;
        QJsonObject Params;
    };
    // Each case has one thing wrong. The backwards window comes with empty lists, so the window
    // itself has to be the reason for the refusal.
    const TBad Bad[] = {
        {"a play of the next day",
         QJsonObject{{QStringLiteral("from"), Day},
                     {QStringLiteral("to"), To},
                     {QStringLiteral("songs"), Plays({{5, Day + 1}})},
                     {QStringLiteral("artists"), QJsonArray()}}},
        {"no window",
         QJsonObject{{QStringLiteral("songs"), Plays({{5, Day}})}, {QStringLiteral("artists"), QJsonArray()}}},
        {"a window backwards",
         QJsonObject{{QStringLiteral("from"), To},
                     {QStringLiteral("to"), Day},
                     {QStringLiteral("songs"), QJsonArray()},
                     {QStringLiteral("artists"), QJsonArray()}}},
    };
    for (const TBad &B : Bad) {
        EXPECT_TRUE(IsError(FClient->Request(QStringLiteral("replaceDayPlays"), B.Params))) << B.Name;
        // The aired play of song 4 is still there, so a refused request removed nothing, and the
        // missing song 5 shows that it added nothing.
        EXPECT_EQ(Times(QStringLiteral("getSongPlayTimes"), 4), QList<double>{Day + 20 * Minute}) << B.Name;
        EXPECT_TRUE(Times(QStringLiteral("getSongPlayTimes"), 5).isEmpty()) << B.Name;
    }
}
