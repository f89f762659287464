// Reconciling accepted days: the history file and the server's plays change together, a second
// run changes nothing, the plan comes back byte for byte, and a run stopped half way is finished
// by the next one.
#include "ReconcileFakes.h"
#include "TestEnv.h"

#include "core/uArError.h"
#include "core/uArUtils.h"
#include "core/uTimeUnits.h"
#include "db/uDBSong.h"
#include "db/uSongData.h"
#include "playlists/uDayHistoryView.h"
#include "playlists/uDayPlaylistFiles.h"
#include "playlists/uPlaylistLibrary.h"
#include "reconcile/uReconcile.h"

#include <QFile>
#include <QFileInfo>

#include <functional>

#include <map>

using namespace Qt::StringLiterals;

namespace {

// Gives each test the same accepted day in both places that must agree, the history file and the
// server, along with copies of the two to compare with afterwards.
class Reconciler : public TTestEnv
{
protected:
    // The base environment comes first, as the next step already writes a file. The server is
    // filled by hand from the returned plays.
    void SetUp() override
    {
        TTestEnv::SetUp();
        Planned = WriteAcceptedDay(Day, *Library);
        Server->Days[qint64(Day)] = Planned;
        // Read back from disk instead of being built here, so later comparisons are with the exact
        // bytes acceptance wrote.
        PlanBytes = ReadFileBytes(History());
    }

    QString History() const { return DayFileName(TDayFileKind::History, Day); }
    // The columns are named by the header of each text, so a test can give just those it needs.
    TAsRunLog Log(const QString &Csv) { return ParseAsRunLog(Csv.toUtf8(), u"dziennik.csv"_s); }
    // Song 1 as planned, the advert, song 2 dropped, song 3 moved, song 4 requested.
    TAsRunLog AiredLog()
    {
        // Names differ in case from the library and no ids are given, so matching goes by folded
        // names. Song 1 is 5 seconds late, well within 10 minutes; song 3 aired at 10:40 instead
        // of 10:09, 31 minutes late, so it is moved.
        return Log(u"start;artist;title;length;music\n"
                   u"2026-03-02 10:00:05;ŁZY;agnieszka;3:25;1\n"
                   u"2026-03-02 10:03:30;;Blok reklamowy;1:35;0\n"
                   u"2026-03-02 10:05:00;Lady Pank;Mniej niż zero;4:00;1\n"
                   u"2026-03-02 10:40:00;Perfect;Autobiografia;5:00;1\n"_s);
    }
    // Reads the file through the history view and not from raw bytes, so it also shows that the
    // written file can be loaded. EXPECT_TRUE is used because the ASSERT macros cannot stand in a
    // function that returns a value.
    QStringList HistoryRows()
    {
        TDayHistoryView View;
        EXPECT_TRUE(View.LoadHistoryView(History()));
        QStringList Rows;
        for (const TDayHistoryView::TLine &L : View.Lines())
            Rows.append(L.Hour + u' ' + L.Artist + u" - "_s + L.Title + (L.Blank ? u" (blank)"_s : QString()));
        return Rows;
    }

    const TDateTime Day = EncodeDate(QDate(2026, 3, 2));
    // Shared with the reconcilers the tests create, so setting Refuse or reading Days here acts on
    // the same server they talk to.
    std::shared_ptr<TSmallLibrary> Library = std::make_shared<TSmallLibrary>();
    std::shared_ptr<TFakeServer> Server = std::make_shared<TFakeServer>();
    TDayPlays Planned;
    QByteArray PlanBytes;
};

} // namespace

TEST_F(Reconciler, AppliesWhatAiredOnceAndGivesThePlanBackByteForByte)
{
    TReconciler R(Server, Library);
    TReconcileRun Run = R.Prepare(AiredLog(), 0, 0, 10 * MsPerMinute);
    ASSERT_TRUE(Run.Refusals.isEmpty());
    ASSERT_EQ(Run.Days.size(), 1);
    // A reference, so that Apply works on the day inside Run and not on a copy.
    TDayReconciliation &D = Run.Days[0];
    EXPECT_EQ(D.Count(TMatchKind::AsPlanned), 1);
    EXPECT_EQ(D.Count(TMatchKind::Moved), 1);
    EXPECT_EQ(D.Count(TMatchKind::Dropped), 1);
    EXPECT_EQ(D.Count(TMatchKind::Added), 1);
    EXPECT_TRUE(D.Changed());
    // A dry run: nothing written.
    EXPECT_EQ(ReadFileBytes(History()), PlanBytes);

    R.Apply(D);
    // The advert keeps its planned 10:03:25 although the log has it at 10:03:30: rows that are not
    // music are taken from the plan. Song 2 is gone and song 4 stands in its slot.
    EXPECT_EQ(HistoryRows(),
              (QStringList{u"10:00:05.000 Łzy - Agnieszka"_s, u"10:03:25.000  - Blok reklamowy (blank)"_s,
                           u"10:05:00.000 Lady Pank - Mniej niż zero"_s, u"10:40:00.000 Perfect - Autobiografia"_s}));
    // Pairs of id and minute, songs first and then artists: 10:00:05 falls in minute 600, 10:40 is
    // 640 and 10:05 is 605.
    const TDayPlays Aired{{{1, 600}, {3, 640}, {4, 605}}, {{10, 600}, {30, 640}, {40, 605}}};
    TDayPlays Expected = Aired;
    Expected.Sort();
    EXPECT_EQ(Server->Days[qint64(Day)], Expected);
    EXPECT_TRUE(TReconciler::IsReconciled(Day));
    // The plan is set aside when the day is first changed, and Undo depends on it. The marker for
    // a change in progress must be gone once Apply returns.
    EXPECT_EQ(ReadFileBytes(PlanFileName(Day)), PlanBytes);
    EXPECT_FALSE(QFileInfo::exists(ReconcilingFileName(Day)));

    // The same log again: the day already is what aired.
    const QByteArray Reconciled = ReadFileBytes(History());
    // A new object, so what it knows about the day has to come from the files and the server and
    // not from the first run.
    TReconciler Again(Server, Library);
    TReconcileRun Second = Again.Prepare(AiredLog(), 0, 0, 10 * MsPerMinute);
    ASSERT_EQ(Second.Days.size(), 1);
    EXPECT_FALSE(Second.Changed());
    // Snapshot taken before the second Apply. An unchanged day must cause neither a call to the
    // server nor a different history file.
    const int Replacements = Server->Replacements;
    Again.Apply(Second.Days[0]);
    EXPECT_EQ(Server->Replacements, Replacements);
    EXPECT_EQ(ReadFileBytes(History()), Reconciled);

    // Restores the history file and the plays together and removes both saved plan files, so a
    // second Undo has nothing to go back to and throws.
    Again.Undo(Day);
    EXPECT_EQ(ReadFileBytes(History()), PlanBytes);
    EXPECT_EQ(Server->Days[qint64(Day)], Planned);
    EXPECT_FALSE(TReconciler::IsReconciled(Day));
    EXPECT_FALSE(QFileInfo::exists(PlanFileName(Day)));
    EXPECT_FALSE(QFileInfo::exists(PlanPlaysFileName(Day)));
    EXPECT_THROW(Again.Undo(Day), EArError);
}

TEST_F(Reconciler, ASecondLogKeepsTheFirstPlanForUndo)
{
    TReconciler R(Server, Library);
    TReconcileRun First = R.Prepare(AiredLog(), 0, 0, 10 * MsPerMinute);
    // From here the history file holds what aired according to the first log, no longer the plan.
    R.Apply(First.Days[0]);
    // A corrected log: song 2 did air after all.
    TReconcileRun Second = R.Prepare(Log(u"start;artist;title\n"
                                         u"2026-03-02 10:00:05;Łzy;Agnieszka\n"
                                         u"2026-03-02 10:05:00;Kult;Arahja\n"_s),
                                     0, 0, 10 * MsPerMinute);
    ASSERT_EQ(Second.Days.size(), 1);
    R.Apply(Second.Days[0]);
    // Song 2 comes back although the first run had removed it, and the advert is still at its
    // planned time. Songs 3 and 4 are missing from this log and so from the day.
    EXPECT_EQ(HistoryRows(),
              (QStringList{u"10:00:05.000 Łzy - Agnieszka"_s, u"10:03:25.000  - Blok reklamowy (blank)"_s,
                           u"10:05:00.000 Kult - Arahja"_s}));
    // Goes back past both runs to the accepted day. Had the second Apply saved the current history
    // as the plan, this would give the result of the first log.
    R.Undo(Day);
    EXPECT_EQ(ReadFileBytes(History()), PlanBytes);
    EXPECT_EQ(Server->Days[qint64(Day)], Planned);
}

TEST_F(Reconciler, ADayNotAcceptedIsRefusedAndADayWithoutLogRowsIsLeft)
{
    TReconciler R(Server, Library);
    // The log covers 2 to 4 March with nothing on the 3rd. The 4th has no accepted history and is
    // refused, the 3rd lies inside the range and gets a note, and neither keeps the 2nd from being
    // prepared.
    const TReconcileRun Run = R.Prepare(Log(u"start;artist;title\n"
                                            u"2026-03-02 10:00:05;Łzy;Agnieszka\n"
                                            u"2026-03-04 10:00:00;Kult;Arahja\n"_s),
                                        0, 0, 10 * MsPerMinute);
    EXPECT_EQ(Run.Refusals, QStringList{u"Dzień 2026-03-04 nie jest zatwierdzony: najpierw go zatwierdź."_s});
    EXPECT_EQ(Run.Notes,
              QStringList{u"Dzień 2026-03-03: dziennik emisji nie ma jego utworów, dzień pozostaje bez "
                          u"zmian."_s});
    EXPECT_EQ(Run.Days.size(), 1);
    // Prepare alone writes nothing, to the file or to the server.
    EXPECT_EQ(ReadFileBytes(History()), PlanBytes);
    EXPECT_EQ(Server->Replacements, 0);
}

TEST_F(Reconciler, AStoppedRunIsFinishedByTheNextOne)
{
    TReconciler R(Server, Library);
    TReconcileRun Run = R.Prepare(AiredLog(), 0, 0, 10 * MsPerMinute);
    // Kept apart from Run, as the later steps are done by another reconciler and must reach
    // exactly these bytes.
    const QByteArray Target = Run.Days[0].NewHistory;
    // The server going away between the marker and the plays stands for a run killed there.
    Server->Refuse = true;
    EXPECT_THROW(R.Apply(Run.Days[0]), EArError);
    // Shows the order inside Apply: the marker is written first, then the server is asked, and the
    // history file is changed last. When the server refuses, the marker remains while file and
    // plays still both hold the plan.
    EXPECT_TRUE(QFileInfo::exists(ReconcilingFileName(Day)));
    EXPECT_EQ(ReadFileBytes(History()), PlanBytes);
    EXPECT_EQ(Server->Days[qint64(Day)], Planned);

    Server->Refuse = false;
    TReconciler Next(Server, Library);
    // The new reconciler gets no log and no prepared run, so whatever it needs to finish must have
    // been stored by the stopped one. It returns the days it completed.
    EXPECT_EQ(Next.CompleteStopped(), QList<TDateTime>{Day});
    EXPECT_FALSE(QFileInfo::exists(ReconcilingFileName(Day)));
    EXPECT_EQ(ReadFileBytes(History()), Target);
    EXPECT_TRUE(TReconciler::IsReconciled(Day));
    EXPECT_EQ(ReadFileBytes(PlanFileName(Day)), PlanBytes);
    // Completing is repeatable: a run killed after the plays but before the file gets there too.
    EXPECT_TRUE(Next.CompleteStopped().isEmpty());
    // A day finished this way can be undone like one applied in a single go.
    Next.Undo(Day);
    EXPECT_EQ(ReadFileBytes(History()), PlanBytes);
}

TEST_F(Reconciler, ADayAcceptedAnewAfterReconciliationHasNoUndo)
{
    TReconciler R(Server, Library);
    TReconcileRun Run = R.Prepare(AiredLog(), 0, 0, 10 * MsPerMinute);
    R.Apply(Run.Days[0]);
    // Stepped back and accepted again: another history file than the one reconciled.
    WriteFileBytes(History(), PlanBytes + "\r\n");
    // Two added bytes are enough: a day counts as reconciled just as long as its history file is
    // the one reconciliation left. Undo refuses, since restoring the old plan would overwrite the
    // newer acceptance.
    EXPECT_FALSE(TReconciler::IsReconciled(Day));
    EXPECT_THROW(R.Undo(Day), EArError);
}

TEST_F(Reconciler, AStoppedChangeOfADaySteppedBackOrAcceptedAnewIsDropped)
{
    // Since is what happens to the day between the stopped run and the next one.
    struct TCase
    {
        const char *Name;
        std::function<void()> Since;
    };
    const TCase Cases[] = {
        {"stepped back", [this] { QFile::remove(History()); }},
        {"accepted anew", [this] { WriteFileBytes(History(), PlanBytes + "\r\n"); }},
    };
    for (const TCase &C : Cases) {
        // Both cases share one fixture, and the first removes the history file, so file and plays
        // are put back before each.
        WriteFileBytes(History(), PlanBytes);
        Server->Days[qint64(Day)] = Planned;
        TReconciler R(Server, Library);
        TReconcileRun Run = R.Prepare(AiredLog(), 0, 0, 10 * MsPerMinute);
        Server->Refuse = true;
        EXPECT_THROW(R.Apply(Run.Days[0]), EArError) << C.Name;
        Server->Refuse = false;
        // Happens while the marker of the refused Apply is still there, so the next run finds a
        // marker that no longer fits the day.
        C.Since();
        // Empty after "stepped back", where the file is gone; the last line of the loop uses this
        // to expect no file in that case.
        const QByteArray Now = ReadFileBytes(History());
        // Taken after the refused attempt, which the server has already counted.
        const int Replacements = Server->Replacements;
        // Nothing is reported as completed, and the marker goes without a call to the server, so
        // the stale change cannot come up again in a later run.
        EXPECT_TRUE(TReconciler(Server, Library).CompleteStopped().isEmpty()) << C.Name;
        EXPECT_FALSE(QFileInfo::exists(ReconcilingFileName(Day))) << C.Name;
        EXPECT_EQ(Server->Replacements, Replacements) << C.Name;
        EXPECT_EQ(Server->Days[qint64(Day)], Planned) << C.Name;
        EXPECT_EQ(ReadFileBytes(History()), Now) << C.Name;
        // Comparing bytes alone would not tell a missing file from an empty one, so this makes
        // sure a day stepped back is not given a file again.
        EXPECT_EQ(QFileInfo::exists(History()), !Now.isEmpty()) << C.Name;
    }
}
