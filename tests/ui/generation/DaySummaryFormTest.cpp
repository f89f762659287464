/*
 * Runs the day summary form over a small fixed playlist and checks its two areas: the share
 * reached by each quantitative requirement, and the number of rows per clock item. The fixture
 * fills a result model and keeps the requirements twice, in the global list that the form draws
 * its lines from and in a vector handed to the summary tasks. A test builds the form, attaches the
 * model and polls until the results are collected; expected values come from a second task run
 * directly or from counting the rows by hand.
 */
#include "TestEnv.h"
#include "MemorySongSource.h"

#include "rules/uQuantitativeRequirements.h"
#include "ui/generation/uDaySummaryForm.h"

#include <QApplication>
#include <QLabel>

using namespace Qt::Literals::StringLiterals;

namespace {

// A hand-made day: songs 1-3 are Polish (language option 18), 4-5 are not. Two requirements
// ask for Polish songs: 6-10 at 30 % and 10-12 at 80 %.
class DaySummaryForm : public TTestEnv
{
protected:
    void SetUp() override
    {
        TTestEnv::SetUp();
        for (int Id = 1; Id <= 5; ++Id)
            Songs->Add(Id).Chars.LanguageId = Id <= 3 ? 18 : 7;
        Requirements.push_back(Requirement(1, 6, 10, 30));
        Requirements.push_back(Requirement(2, 10, 12, 80));
        // The form takes its lines from this global list while the tasks read the Requirements
        // vector. Both must hold the same entries in the same order, since the tests pair lines
        // and results by index.
        QuantitativeRequirements = std::make_unique<TQuantitativeRequirements>();
        for (const TQRequirement &R : Requirements) {
            // The assignment below goes through the base class, so only the TQRequirement part is
            // copied; whatever TQRequirementEdit adds stays as Add made it.
            TQRequirementEdit *Copy = QuantitativeRequirements->Add();
            *static_cast<TQRequirement *>(Copy) = R;
        }
        // Hour, song, song category, clock item.
        const struct
        {
            // The rows cover the edge cases: hour 10 is the end of one requirement and the start
            // of the next and counts only for the second, song -1 is not in Songs, and the last
            // row has no item name.
            int Hour, Song;
            QString Category, Item;
        } Day[] = {{6, 1, u"1"_s, u"Hity"_s},     {7, 4, u"1"_s, u"Hity"_s},    {8, 2, u"1"_s, u"Hity"_s},
                   {8, 3, u"3"_s, u"Reklama"_s},  {9, 5, u"1"_s, u"Nowości"_s}, {10, 3, u"1"_s, u"Hity"_s},
                   {11, 4, u"1"_s, u"Nowości"_s}, {11, -1, u"1"_s, QString()}};
        for (const auto &R : Day) {
            auto Row = std::make_unique<TResultSongData>();
            // The model keeps the hour as milliseconds from midnight, so 6 becomes 21600000.
            Row->Hour = R.Hour * 3600000;
            Row->Song_Id = R.Song;
            Row->Category = R.Category;
            Row->CategoryName = R.Item;
            Model.AppendRow(std::move(Row));
        }
    }
    void TearDown() override
    {
        // The forms are locals of the test bodies and are gone by now, so nothing on screen still
        // uses the global list when it is released.
        QuantitativeRequirements.reset();
        TTestEnv::TearDown();
    }
    // Builds the value through the edit class, which has the setters, and returns only its base
    // part.
    static TQRequirement Requirement(int Id, int Begin, int End, int Percent)
    {
        TQRequirementEdit R;
        R.SetId(Id);
        R.SetBegin(Begin);
        R.SetEnd(End);
        R.SetPercent(Percent);
        R.SetKind(TCharKind::Language);
        R.SetValue(18);
        return R;
    }
    std::unique_ptr<TDaySummaryForm> MakeForm()
    {
        // The lambda reads the fixture's vector when it is called, not now, so the form must not
        // outlive the fixture.
        auto Form = std::make_unique<TDaySummaryForm>(
            nullptr, std::make_unique<TDaySummaryTasks>(Songs, [this] { return Requirements; }));
        Form->show();
        return Form;
    }
    static void Settle(TDaySummaryForm &Form)
    {
        // Each poll collects first and asks Pending afterwards. A timeout fails the test but
        // returns only from this helper, so the caller's checks still run.
        ASSERT_TRUE(WaitFor([&Form] {
            Form.CollectResults();
            return !Form.Pending();
        }));
    }

    std::shared_ptr<TMemorySongSource> Songs = std::make_shared<TMemorySongSource>();
    std::vector<TQRequirement> Requirements;
    TResultModel Model;
};

TEST_F(DaySummaryForm, RequirementLinesShowWhatTheSummaryTaskComputes)
{
    auto Form = MakeForm();
    ASSERT_EQ(Form->RequirementLines().size(), 2);
    for (const TQRSummaryItemFrame *Line : Form->RequirementLines())
        EXPECT_FALSE(Line->StatusShown()) << "no mark before the task has finished";
    EXPECT_EQ(Form->RequirementLines()[0]->lblHours->text(), u" 6:00 - 10:00"_s);
    EXPECT_EQ(Form->RequirementLines()[0]->lblRequired->text(), u"30%"_s);

    Form->Attach(&Model);
    Settle(*Form);

    // The task run on its own over the same rows.
    TCalcRequirementsTask Task(Requirements, Songs);
    // Only category 1 is fed in, which leaves out the advert at 8 and keeps seven of the eight
    // rows. Song -1 is passed on as well, so leaving it out of the share is up to the task: 1 of 2
    // gives 50 %, where 1 of 3 would give 33 %.
    for (const TResultSongData *Row : Model.DisplayedRows())
        if (Row->Category == u"1"_s)
            Task.AddPlay(Row->Hour / 3600000, Row->Song_Id);
    Task.Execute();
    std::vector<TQRequirementStat> Stats;
    ASSERT_TRUE(Task.GetResults(Stats));
    ASSERT_EQ(Stats.size(), 2u);
    for (size_t I = 0; I < Stats.size(); ++I) {
        const TQRSummaryItemFrame *Line = Form->RequirementLines()[int(I)];
        EXPECT_EQ(Line->Achieved(), Stats[I].AchievedPercent());
        EXPECT_EQ(Line->lblAchieved->text(), QString::number(Stats[I].AchievedPercent()) + u'%');
    }
    // 6-10: Polish 1, 2 of songs 1, 4, 2, 5 (the advert does not count): 50 %, met.
    EXPECT_EQ(Form->RequirementLines()[0]->Achieved(), 50);
    EXPECT_TRUE(Form->RequirementLines()[0]->StatusShown());
    EXPECT_TRUE(Form->RequirementLines()[0]->StatusOk());
    // 10-12: song 3 of 3, 4 and a song the library does not know: 50 % of 80 %.
    EXPECT_EQ(Form->RequirementLines()[1]->Achieved(), 50);
    EXPECT_FALSE(Form->RequirementLines()[1]->StatusOk());
}

TEST_F(DaySummaryForm, CountsComeMostFrequentFirstAndFadeToRed)
{
    auto Form = MakeForm();
    Form->Attach(&Model);
    Settle(*Form);
    const QList<TCountSummaryItemFrame *> Lines = Form->CountLines();
    // The eight rows fall into Hity 4, Nowości 2, Reklama 1 and one without a name. Unlike the
    // shares, these counts include the advert.
    ASSERT_EQ(Lines.size(), 4);
    EXPECT_EQ(Lines[0]->lblTitle->text(), u"Hity"_s);
    EXPECT_EQ(Lines[0]->lblCount->text(), u"4"_s);
    EXPECT_EQ(Lines[0]->lblCount->palette().color(QPalette::WindowText), QColor(0, 0, 0));
    EXPECT_EQ(Lines[1]->lblCount->palette().color(QPalette::WindowText), QColor(32, 0, 0));
    QStringList Titles;
    for (const TCountSummaryItemFrame *Line : Lines)
        Titles << Line->lblTitle->text();
    EXPECT_TRUE(Titles.contains(u"Bez kategorii"_s));
    EXPECT_FALSE(Form->lblEmptyList->isVisibleTo(Form.get()));

    // A row less after an edit: the panel drops the surplus line and recomputes.
    Form->ShowCounts({u"Hity=2"_s});
    EXPECT_EQ(Form->CountLines().size(), 1);
    Form->ShowCounts({});
    EXPECT_TRUE(Form->lblEmptyList->isVisibleTo(Form.get()));
}

TEST_F(DaySummaryForm, WithoutRequirementsTheAreaSaysBrakAndAReloadRebuildsIt)
{
    // Only the global list is emptied; the vector still holds two requirements, so an empty area
    // shows which of the two the form draws from.
    QuantitativeRequirements->Clear();
    auto Form = MakeForm();
    EXPECT_TRUE(Form->RequirementLines().isEmpty());
    EXPECT_TRUE(Form->lblNoRequirements->isVisibleTo(Form.get()));
    EXPECT_EQ(Form->lblNoRequirements->text(), u"Brak"_s);

    ASSERT_TRUE(QuantitativeRequirements->Save());
    WriteFileBytes(HomeFile(u"wymagania.xml"_s),
                   "\r\n  <Requirements>\r\n    <Req begin=\"0\" val=\"18\" id=\"4\" reqVal=\"50\" end=\"6\" "
                   "characteristic=\"4\"/>\r\n  </Requirements>\r\n");
    // Nothing is called on the form itself: the reload and one pass of the event loop have to be
    // enough for it to rebuild its lines.
    QuantitativeRequirements->Load(true);
    QApplication::processEvents();
    ASSERT_EQ(Form->RequirementLines().size(), 1);
    EXPECT_EQ(Form->RequirementLines()[0]->RequirementId(), 4);
    EXPECT_FALSE(Form->lblNoRequirements->isVisibleTo(Form.get()));
}

TEST_F(DaySummaryForm, UnknownSharesHideTheMark)
{
    auto Form = MakeForm();
    TQRequirementStat Met(Requirements[0]);
    // 9 of 20 is 45 %, above the required 30 %. No model is attached in this test, so the mark
    // depends on these numbers alone.
    Met.Total = 20;
    Met.Matched = 9; // 45 % of 30 %
    Form->ShowRequirementStat(Met);
    EXPECT_TRUE(Form->RequirementLines()[0]->StatusOk());
    EXPECT_TRUE(Form->RequirementLines()[0]->StatusShown());
    TQRequirementStat Missed(Requirements[0]);
    Missed.Total = 100;
    // 29 of 100 is one point short of 30 %, the nearest whole percentage that must fail.
    Missed.Matched = 29;
    Form->ShowRequirementStat(Missed);
    EXPECT_FALSE(Form->RequirementLines()[0]->StatusOk());
    Form->ClearAchieved();
    EXPECT_FALSE(Form->RequirementLines()[0]->StatusShown());
    EXPECT_TRUE(Form->RequirementLines()[0]->lblAchieved->text().isEmpty());
}

} // namespace
