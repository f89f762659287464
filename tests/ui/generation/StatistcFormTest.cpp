/*
 * Checks the play statistics charts against a fake history whose points can be worked out by hand.
 * Accepted plays and one pending day file feed a shared THistoryStats, from which a form draws one
 * scatter series per listed entry: x is the number of days from the start of the period, y the
 * hour as a fraction. The tests move the period by month or week, switch entries off, nest aliases
 * under artists and carry the period between the tabs of the surrounding window.
 */
#include "tests/generation/StatsTestEnv.h"

#include "ui/generation/uASHistoryForm.h"
#include "ui/generation/uStatistcForm.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QScatterSeries>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest/QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// Accepted history of March 2024 on the (fake) server: song 5 plays every third day at 18:45,
// song 6 twice; a pending day file adds a play of song 5 on 31 March.
class StatistcForm : public StatsTestEnv
{
protected:
    void SetUp() override
    {
        StatsTestEnv::SetUp();
        // Days 1, 4, 7 and so on up to 28 make ten plays; with the pending one on the 31st, March
        // holds eleven for song 5.
        for (int D = 1; D <= 28; D += 3)
            History->Add(5, false, At(Day(2024, 3, D), 18, 45));
        History->Add(5, false, At(Day(2024, 2, 29), 9)); // the month before
        History->Add(6, false, At(Day(2024, 3, 4), 7, 30));
        History->Add(6, false, At(Day(2024, 3, 11), 23, 15));
        History->Add(101, true, At(Day(2024, 3, 4), 7, 30));
        WriteCurrentDay(Day(2024, 3, 31), {{5, 6 * 3600000}});
        // Ties song 5 to artist 101, so its pending play counts for that artist too.
        Library->ArtistOf[5] = 101;
        Stats = std::make_shared<THistoryStats>(History, Library);
    }
    // Sorts by day and then by hour, so a comparison does not depend on the order in which
    // accepted and pending plays entered the series.
    static QList<QPointF> Points(const TStatistcForm &Form, int Index)
    {
        QList<QPointF> Result = Form.SeriesOf(Index)->points();
        std::sort(Result.begin(), Result.end(), [](const QPointF &A, const QPointF &B) {
            return A.x() < B.x() || (A.x() == B.x() && A.y() < B.y());
        });
        return Result;
    }
    std::shared_ptr<THistoryStats> Stats;
    const QList<TStatEntry> Two = {{u"Anna - Lato"_s, 5}, {u"Ania - Zima"_s, 6}};
};

TEST_F(StatistcForm, TheSeriesHoldTheSongsPlaysOverTheMonth)
{
    TStatistcForm Form(nullptr, Stats);
    Form.show();
    Form.ShowList(Two.mid(0, 1), true);
    // A date in the middle of the month has to snap back to the 1st.
    Form.SetPeriod(Day(2024, 3, 15));
    EXPECT_EQ(Form.edtPeriod->text(), u"marzec 2024"_s);
    EXPECT_EQ(Form.dtpDate->date(), QDate(2024, 3, 1));

    QList<QPointF> Expected;
    // 18:45 is drawn as 18.75, and day D at D - 1, so the 1st sits at 0.
    for (int D = 1; D <= 28; D += 3)
        Expected.append(QPointF(D - 1, 18.75));
    Expected.append(QPointF(30, 6)); // the pending day
    EXPECT_EQ(Points(Form, 0), Expected);
    EXPECT_TRUE(Form.SeriesAttached(0));
    EXPECT_EQ(Form.lvItems->topLevelItem(0)->text(2), QString::number(Expected.size()));
    EXPECT_EQ(Form.lvItems->topLevelItem(0)->checkState(1), Qt::Unchecked)
        << "a single entry has no check box to speak of";
    // checkState reads a missing value as Unchecked, so the check above would also pass for an
    // empty box; only the invalid data shows that there is none.
    EXPECT_FALSE(Form.lvItems->topLevelItem(0)->data(1, Qt::CheckStateRole).isValid());

    QTest::mouseClick(Form.btnBack, Qt::LeftButton);
    EXPECT_EQ(Form.edtPeriod->text(), u"luty 2024"_s);
    // 29 February is 28 days after the 1st, and its play at 9:00 is the only one in that month.
    EXPECT_EQ(Points(Form, 0), QList<QPointF>{QPointF(28, 9)});
}

TEST_F(StatistcForm, WeeksRunFromMondayToTheNextMondayAndMoveBySevenDays)
{
    TStatistcForm Form(nullptr, Stats);
    Form.show();
    Form.ShowList(Two, true);
    Form.cmbMode->setCurrentIndex(0);
    // The week of Wednesday the 6th starts on Monday the 4th and includes all of Monday the 11th,
    // hence eight labels. Neighbouring weeks share that Monday: the play of 23:15 on the 11th is
    // at x = 7 here and at x = 0 one week later.
    Form.SetPeriod(Day(2024, 3, 6)); // a Wednesday
    EXPECT_EQ(DecodeDate(Form.Model().Start()), QDate(2024, 3, 4));
    EXPECT_EQ(DecodeDateTime(Form.Model().End()), QDateTime(QDate(2024, 3, 11), QTime(23, 59)));
    EXPECT_EQ(Form.Model().AxisLabels().size(), 8);
    // Song 6 at 07:30 on the Monday and 23:15 on the next Monday.
    EXPECT_EQ(Points(Form, 1), (QList<QPointF>{QPointF(0, 7.5), QPointF(7, 23.25)}));
    QTest::mouseClick(Form.btnForward, Qt::LeftButton);
    EXPECT_EQ(DecodeDate(Form.Model().Start()), QDate(2024, 3, 11));
    EXPECT_EQ(Points(Form, 1), QList<QPointF>{QPointF(0, 23.25)});
}

TEST_F(StatistcForm, UncheckingAnEntryTakesItsPointsOffTheChartAndTheSameListChangesNothing)
{
    TStatistcForm Form(nullptr, Stats);
    Form.show();
    Form.ShowList(Two, true);
    Form.SetPeriod(Day(2024, 3, 1));
    QTreeWidgetItem *Second = Form.lvItems->topLevelItem(1);
    ASSERT_EQ(Second->checkState(1), Qt::Checked);
    Second->setCheckState(1, Qt::Unchecked);
    EXPECT_FALSE(Form.SeriesAttached(1));
    EXPECT_TRUE(Form.SeriesAttached(0));

    // The same series pointer and the second series still being detached show together that the
    // repeated call neither rebuilt the chart nor reset the user's choice.
    QScatterSeries *Before = Form.SeriesOf(0);
    Form.ShowList(Two, true);
    EXPECT_EQ(Form.SeriesOf(0), Before) << "the same ids in the same order leave the chart alone";
    EXPECT_FALSE(Form.SeriesAttached(1));
}

TEST_F(StatistcForm, ArtistsListTheirAliasesBelowThem)
{
    TStatistcForm Form(nullptr, Stats);
    Form.SetKind(TStatisticsModel::TKind::Artists);
    // The entry flagged true becomes a child of the artist listed before it, so three entries give
    // two top-level items.
    Form.ShowList({{u"Anna"_s, 101}, {u"A.N."_s, 103, true}, {u"Ania"_s, 102}}, true);
    Form.SetPeriod(Day(2024, 3, 1));
    EXPECT_EQ(Form.lvItems->headerItem()->text(1), u"Wykonawca\\Alias"_s);
    ASSERT_EQ(Form.lvItems->topLevelItemCount(), 2);
    EXPECT_EQ(Form.lvItems->topLevelItem(0)->childCount(), 1);
    EXPECT_TRUE(Form.lvItems->topLevelItem(0)->isExpanded());
    EXPECT_EQ(Form.Model().Items()[0].PlayCount, 2) << "one accepted play and the pending day's song 5";
}

TEST_F(StatistcForm, TheDayStatisticsCarryThePeriodAcrossTabs)
{
    // Allocated with new because closing destroys it. The checks below are all EXPECT, so a failed
    // one does not skip the close at the end.
    auto *Form = new TASHistoryForm(nullptr, Stats);
    Form->ShowFor(Two, {{u"Anna"_s, 101}}, Day(2024, 3, 20));
    EXPECT_TRUE(Form->isVisible());
    EXPECT_EQ(DecodeDate(Form->SongsView->Model().Start()), QDate(2024, 3, 1));
    // Only the songs tab is moved back to February; the artists tab has to take that month over
    // when it is opened.
    QTest::mouseClick(Form->SongsView->btnBack, Qt::LeftButton);
    Form->pgcTabs->setCurrentIndex(1);
    EXPECT_EQ(DecodeDate(Form->ArtistsView->Model().Start()), QDate(2024, 2, 1));
    // A new selection keeps the period the user chose.
    Form->ShowFor(Two.mid(1), {}, Day(2024, 3, 20));
    EXPECT_EQ(DecodeDate(Form->SongsView->Model().Start()), QDate(2024, 2, 1));
    EXPECT_EQ(Form->SongsView->Model().Items().size(), 1);
    Form->close(); // deletes itself
}

} // namespace
