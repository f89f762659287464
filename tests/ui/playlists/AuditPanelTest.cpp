/*
 * Drives the rule check of a playlist and of an accepted day through their windows, and follows
 * the playlist table through edits. Fake histories stand in for the server: one without plays for
 * the pending day, one with listed moments for the accepted day. The fixture builds a four-line
 * model, puts a result form on it and gives the audit panel its sources before a check can run. A
 * test sets a frequency rule, starts the check and then reads the findings list or clicks it to
 * see which playlist line gets selected.
 */
#include "MemorySongSource.h"
#include "TestEnv.h"

#include "core/uArUtils.h"
#include "core/uEmptyPositionsFile.h"
#include "core/uFileUtils.h"
#include "rules/uArFreqGroups.h"
#include "ui/playlists/uAuditPanel.h"
#include "ui/playlists/uDayHistoryForm.h"
#include "ui/playlists/uResultForm.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QDate>

#include <algorithm>
#include <map>
#include <QLabel>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace {

// The server's history with no plays: the day is judged on its own.
class TNoPlays : public IPlayHistory
{
public:
    // The optional is filled with an empty list, which is an answer of no plays and not the same
    // as giving no answer.
    std::optional<QList<TDateTime>> PlayMoments(int, bool, TDateTime, TDateTime, bool) override
    {
        return QList<TDateTime>();
    }
    int CountPlays(int, bool, TDateTime, TDateTime, bool) override { return 0; }
    bool LastPlayDate(int, bool, TDateTime &) override { return false; }
    // One default entry per requested id, so that results can be matched to Ids by position.
    std::optional<std::vector<TPlayStat>> PlayStats(const QList<int> &Ids, bool, TDateTime, TDateTime, bool) override
    {
        return std::vector<TPlayStat>(size_t(Ids.size()));
    }
    std::optional<std::vector<TPlayStat>> PlayedStats(bool, TDateTime, TDateTime, bool) override
    {
        return std::vector<TPlayStat>();
    }
};

// The server's plays of an accepted day.
class TAuditDayPlays : public TNoPlays
{
public:
    std::map<int, QList<TDateTime>> Plays; // song id -> moments

    // Reports each song with at least one moment between From and To, both ends included. A song
    // with an empty list is never pushed, so last() is not called on an empty list. The lists are
    // not sorted here and have to be filled in ascending order for last() to be the latest moment.
    std::optional<std::vector<TPlayStat>> PlayedStats(bool IsArtist, TDateTime From, TDateTime To, bool) override
    {
        std::vector<TPlayStat> Stats;
        if (!IsArtist)
            for (const auto &[Id, Moments] : Plays)
                if (std::any_of(Moments.begin(), Moments.end(), [&](TDateTime T) { return From <= T && T <= To; }))
                    Stats.push_back({Id, 1, Moments.last()});
        return Stats;
    }
    // Returns one list per id in the order of Ids. Looking up an id that has no plays adds an
    // empty entry to the map, so it yields an empty list and the positions stay aligned.
    std::optional<std::vector<QList<TDateTime>>> ManyPlayMoments(const QList<int> &Ids, bool, TDateTime From,
                                                                 TDateTime To, bool) override
    {
        std::vector<QList<TDateTime>> Lists;
        for (int Id : Ids) {
            QList<TDateTime> &In = Lists.emplace_back();
            for (TDateTime T : Plays[Id])
                if (From <= T && T <= To)
                    In.append(T);
        }
        return Lists;
    }
};

// A pending day of four lines, one of them empty, where songs 1 and 2 are one artist.
class AuditPanelTest : public TTestEnv
{
protected:
    void SetUp() override
    {
        TTestEnv::SetUp();
        ArFreqGroups = std::make_unique<TArFreqGroups>();
        for (int Id = 1; Id <= 3; ++Id) {
            TDBSong &Song = Songs->Add(Id);
            // Id 2 gets artist 1, the others their own number. Songs 1 and 2 therefore differ in
            // title but not in artist.
            Song.Art_Id = Id == 2 ? 1 : Id;
            Song.Art_Name = u"Wykonawca %1"_s.arg(Song.Art_Id);
            Song.Title = u"Tytuł %1"_s.arg(Id);
        }
        Model.SetDay(Day);
        AddLine(At(10), 1);
        AddLine(At(10, 20), 3);
        AddLine(At(10, 40), -1, true);
        AddLine(At(11), 1);
        Form = std::make_unique<TResultForm>(Model);
        // The sources have to be set before the first check, so that the panel asks the fakes.
        Form->AuditPanel()->SetSources(std::make_shared<TNoPlays>(), Songs);
        Form->resize(900, 600);
        Form->show();
    }
    void TearDown() override
    {
        // The form goes first, while the model, the rule groups and the environment it was built
        // on still exist.
        Form.reset();
        ArFreqGroups.reset();
        TTestEnv::TearDown();
    }

    // Milliseconds from midnight: At(10, 20) is 620 minutes, or 37200000.
    static int At(int H, int M = 0) { return (H * 60 + M) * 60000; }
    // Appends a row directly to the model without telling the form. An id that the library does
    // not know, such as -1, leaves artist and title empty.
    void AddLine(int Start, int SongId, bool Empty = false)
    {
        auto Row = std::make_unique<TResultSongData>();
        Row->Hour = Start;
        Row->Song_Id = SongId;
        Row->Empty = Empty;
        Row->Blank = Empty;
        Row->CategoryName = u"Muzyka"_s;
        if (const TDBSong *Song = Songs->FindSong(SongId)) {
            Row->ArtName = Song->Art_Name;
            Row->Title = Song->Title;
        }
        Model.AppendRow(std::move(Row));
    }

    const TDateTime Day = EncodeDate(QDate(2024, 6, 12));
    std::shared_ptr<TMemorySongSource> Songs = std::make_shared<TMemorySongSource>();
    TResultModel Model;
    std::unique_ptr<TResultForm> Form;
};

} // namespace

// The song of 10:00 comes back at 11:00 on a once-a-day rule: the shortcut lists it in the panel
// below the list, and clicking the finding selects its line.
TEST_F(AuditPanelTest, CheckListsTheFindingsAndAClickSelectsTheLine)
{
    // The lambda is called on the spot: the group is handed over to ArFreqGroups, and what Add
    // returns becomes the global song rule of one play a day.
    ArFreqGroups->SetGlobSongGr([] {
        auto Group = std::make_unique<TArFreqGroup>();
        Group->Freq = 1;
        Group->FPeriod = TArFreqPeriod::Days;
        return ArFreqGroups->Add(std::move(Group));
    }());
    TAuditPanel *Panel = Form->AuditPanel();
    EXPECT_FALSE(Panel->isVisible());

    // The key press below goes through the real shortcut, which needs an active window and the
    // focus in the list.
    Form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    Form->View()->setFocus();
    QTest::keyClick(Form->View(), Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(Panel->isVisible());
    QTreeWidget *List = Panel->List();
    // The two plays of song 1 make one finding: it stands on the earlier line, and the later play
    // is named in the last column.
    ASSERT_EQ(List->topLevelItemCount(), 1);
    QTreeWidgetItem *Item = List->topLevelItem(0);
    EXPECT_EQ(Item->text(0), u"10:00:00.000"_s);
    EXPECT_EQ(Item->text(1), u"Wykonawca 1 - Tytuł 1"_s);
    EXPECT_EQ(Item->text(2), u"separacja tytułu: ponownie tego samego dnia"_s);
    EXPECT_EQ(Item->text(3), u"11:00:00.000 Wykonawca 1 - Tytuł 1"_s);
    EXPECT_EQ(Panel->Summary()->text(), u"Reguły dnia: naruszenia 1."_s);

    Model.SetSelectedLines({3});
    const QRect Cell = List->visualItemRect(Item);
    QTest::mouseClick(List->viewport(), Qt::LeftButton, {}, Cell.center());
    EXPECT_EQ(Model.FocusedLine(), 0);
    EXPECT_EQ(Model.SelectedLines(), QList<int>{0});

    // The fixed day comes out clean.
    Model.Line(3)->Song_Id = 2;
    Form->acnCheckRules->trigger();
    EXPECT_EQ(List->topLevelItemCount(), 0);
    EXPECT_FALSE(List->isVisible());
    EXPECT_EQ(Panel->Summary()->text(), u"Reguły dnia: bez naruszeń."_s);
}

// An empty line tells, on hovering, why the generation found no song for it.
TEST_F(AuditPanelTest, EmptyLineTooltipShowsWhyNotCounts)
{
    const QByteArray Notes = R"({"positions":[{"start":)" + QByteArray::number(At(10, 40)) +
        R"(,"item":"Muzyka","candidates":42,"refused":[0,0,0,0,30,0,0,0,12]}]})";
    QString Error;
    ASSERT_TRUE(WriteFileAtomically(EmptyPositionsFileName(Day), Notes, &Error)) << Error.toStdString();
    // The form was already shown before the file existed, so it has to be refreshed to pick the
    // note up.
    Form->Refresh();
    const QAbstractItemModel *Table = Form->View()->model();
    EXPECT_EQ(Table->index(2, 0).data(Qt::ToolTipRole).toString(),
              u"Nie znaleziono utworu: kandydaci 42; separacja wykonawcy 30, długość 12"_s);
    // A line that has a song gives no tooltip value at all, not an empty text.
    EXPECT_FALSE(Table->index(1, 0).data(Qt::ToolTipRole).isValid());
}

// An accepted day is checked from the server's plays; a finding selects the list line of the
// same minute and song.
TEST_F(AuditPanelTest, HistoryViewChecksTheAcceptedPlays)
{
    ArFreqGroups->SetGlobSongGr([] {
        auto Group = std::make_unique<TArFreqGroup>();
        Group->Freq = 1;
        Group->FPeriod = TArFreqPeriod::Days;
        return ArFreqGroups->Add(std::move(Group));
    }());
    auto Plays = std::make_shared<TAuditDayPlays>();
    // TDateTime counts in days, so 10.0 / 24 is 10:00 and 10.5 / 24 is 10:30. These moments have
    // to agree with the hours in the file below, because a finding is matched to its list line by
    // minute and song.
    Plays->Plays[1] = {Day + 10.0 / 24, Day + 11.0 / 24};
    Plays->Plays[3] = {Day + 10.5 / 24};
    const QByteArray File =
        "<PalyList>\r\n"
        "  <Item hour=\"10:00:00.000\" artist=\"Wykonawca 1\" title=\"Tytuł 1\" time=\"00:03:00.000\"/>\r\n"
        "  <Item hour=\"10:30:00.000\" artist=\"Wykonawca 3\" title=\"Tytuł 3\" time=\"00:03:00.000\"/>\r\n"
        "  <Item hour=\"11:00:00.000\" artist=\"Wykonawca 1\" title=\"Tytuł 1\" time=\"00:03:00.000\"/>\r\n"
        "</PalyList>\r\n";
    QString Error;
    // The literal is UTF-8 and the day file is written in code page 1250, hence the conversion of
    // the Polish letters on the way.
    ASSERT_TRUE(
        WriteFileAtomically(DayFileName(TDayFileKind::History, Day), ToCp1250(QString::fromUtf8(File)), &Error));
    TDayHistoryView View;
    ASSERT_TRUE(View.LoadHistoryView(DayFileName(TDayFileKind::History, Day)));
    TDayHistoryForm History;
    History.AuditPanel()->SetSources(Plays, Songs);
    History.ShowHistory(View, true, {});
    History.resize(900, 600);
    History.show();

    ASSERT_TRUE(QTest::qWaitForWindowExposed(&History));
    History.acnCheckRules->trigger();
    QCoreApplication::processEvents();
    QTreeWidget *Findings = History.AuditPanel()->List();
    ASSERT_EQ(Findings->topLevelItemCount(), 1);
    EXPECT_EQ(Findings->topLevelItem(0)->text(2), u"separacja tytułu: ponownie tego samego dnia"_s);
    History.List()->setCurrentItem(History.List()->topLevelItem(1));
    QTest::mouseClick(Findings->viewport(), Qt::LeftButton, {},
                      Findings->visualItemRect(Findings->topLevelItem(0)).center());
    EXPECT_EQ(History.List()->indexOfTopLevelItem(History.List()->currentItem()), 0);
}

// The list's table follows every kind of edit of the engine model, and stays a sound model for
// the view through all of them.
TEST_F(AuditPanelTest, TheTableFollowsEveryEditOfThePlaylist)
{
    TResultTableModel *Table = Form->TableModel();
    // Created before the first edit so that it sees every change signal. In fatal mode an
    // inconsistent signal ends the run at the edit that caused it.
    QAbstractItemModelTester Tester(Table, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // Reads through the table and not the engine model, so a missed update shows up as an old
    // title or a wrong row count.
    const auto Titles = [Table] {
        QStringList List;
        for (int Row = 0; Row < Table->rowCount(); ++Row)
            List << Table->index(Row, int(TResultModel::TColumn::Title)).data().toString();
        return List;
    };
    ASSERT_EQ(Titles(), (QStringList{u"Tytuł 1"_s, u"Tytuł 3"_s, QString(), u"Tytuł 1"_s}));
    Model.FocusLine(1);
    // The deletion acts on the focused line, here song 3 at 10:20, and leaves three rows with the
    // empty one in the middle.
    ASSERT_TRUE(Model.DeleteRow());
    EXPECT_EQ(Titles(), (QStringList{u"Tytuł 1"_s, QString(), u"Tytuł 1"_s}));
    Model.FocusLine(2);
    ASSERT_TRUE(Model.MoveRowUp());
    EXPECT_EQ(Table->rowCount(), Model.LineCount());
    AddLine(At(12), 2);
    EXPECT_EQ(Titles().last(), u"Tytuł 2"_s);
    Model.ClearRows();
    EXPECT_EQ(Table->rowCount(), 0);
    // Refreshing with no rows left must not bring any back.
    Form->Refresh();
    EXPECT_EQ(Table->rowCount(), 0);
}
