// The fill/replace picker over the real library: for the line being replaced, each candidate shows
// the rules it would break there, and the songs that break none are offered first.
#include "LibraryFixture.h"

#include "clocks/uCategory.h"
#include "clocks/uClockObjList.h"
#include "db/uSongData.h"
#include "generation/uRuleAudit.h"
#include "playlists/uResultModel.h"
#include "ui/db/uSongsViewForm.h"
#include "ui/db/uSongsViewPicker.h"
#include "ui/playlists/uResultForm.h"
#include "ui/playlists/uWindowDayDialogs.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QDate>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <map>

namespace {

// Adds to the library what the picker needs to judge a song: a frequency rule, a clock category
// and the picker itself. The last two are global, so TearDown removes them before the base
// releases the library.
class PickerRulesTest : public TLibraryFixture
{
protected:
    void SetUp() override
    {
        TLibraryFixture::SetUp();
        if (IsSkipped())
            return;
        // A song may be played once a day.
        auto Group = std::make_unique<TArFreqGroup>();
        Group->Freq = 1;
        Group->FPeriod = TArFreqPeriod::Days;
        // Add returns the new group's id, and making it the global song group applies the limit to
        // every song.
        ArFreqGroups->SetGlobSongGr(ArFreqGroups->Add(std::move(Group)));
        ClockObjList = std::make_unique<TClockObjList>();
        auto Music = std::make_unique<TCategory>();
        Music->SetName(u"Muzyka"_s);
        Music->SetSCat(1);
        // Two numbers meet here: 40 is the id of the clock object, which the lines carry in CatId,
        // and 1 is the song category it draws from, which the songs carry.
        ClockObjList->Add(std::move(Music), 40);
        SetSongPicker(std::make_shared<TSongsViewPicker>());

        Waterloo = AddSong(u"ABBA"_s, u"Waterloo"_s, u"1"_s, 180000);
        Narcyz = AddSong(u"Łzy"_s, u"Narcyz"_s, u"1"_s, 200000);
        Jolka = AddSong(u"Budka Suflera"_s, u"Jolka"_s, u"1"_s, 190000);
        Sos = AddSong(u"ABBA"_s, u"SOS"_s, u"1"_s, 170000);
        AddSong(u"Serwis"_s, u"Wiadomości"_s, u"14"_s, 120000); // another category: never offered
    }
    void TearDown() override
    {
        SetSongPicker(nullptr);
        ClockObjList.reset();
        TLibraryFixture::TearDown();
    }

    void AddLine(TResultModel &Model, int Minute, int SongId)
    {
        auto Row = std::make_unique<TResultSongData>();
        // Has to come first, as it fills PlayTime, which DbTime copies below. A failure leaves
        // only AddLine, without adding the row.
        ASSERT_TRUE(SongsModuleLibrary()->LoadSongData(*Row, SongId));
        // Hour holds milliseconds since midnight: minute 600 gives 36,000,000, which is 10:00.
        Row->Hour = Minute * 60000;
        Row->DbTime = Row->PlayTime;
        Row->CategoryName = u"Muzyka"_s;
        Row->CatId = 40;
        Model.AppendRow(std::move(Row));
    }

    int Waterloo = -1;
    int Narcyz = -1;
    int Jolka = -1;
    int Sos = -1;
};

} // namespace

TEST_F(PickerRulesTest, ReplacingASongShowsTheRulesEachCandidateBreaksAndTheCleanOnesFirst)
{
    TResultModel Model(std::make_shared<TWindowDayDialogs>(nullptr));
    Model.SetDay(EncodeDate(QDate(2024, 6, 12)));
    AddLine(Model, 600, Waterloo);
    AddLine(Model, 620, Narcyz);
    AddLine(Model, 640, Jolka);
    TResultForm Form(Model);
    Form.resize(900, 500);
    Form.show();
    Form.RevealLine(1);

    QStringList Titles, Rules, DataSetOrder;
    QString Caption;
    WhenModal<TSongsViewForm>([&](TSongsViewForm *Picker) {
        // The grid's model gives the rows as the user sees them, while DataSet below gives the
        // picker's own order. The test needs both to tell the rule ordering from the sorting
        // beneath it.
        const QAbstractItemModel *Grid = Picker->grdSongs->model();
        const int TitleColumn = int(TSongsViewForm::GridColumns().indexOf(TSongField::Title));
        ASSERT_GE(Picker->RulesColumn(), 0);
        Caption = Grid->headerData(Picker->RulesColumn(), Qt::Horizontal).toString();
        int SosRow = -1;
        for (int Row = 0; Row < Grid->rowCount(); ++Row) {
            Titles << Grid->index(Row, TitleColumn).data().toString();
            Rules << Grid->index(Row, Picker->RulesColumn()).data().toString();
            if (Titles.last() == u"SOS"_s)
                SosRow = Row;
        }
        for (int Row = 0; Row < Picker->DataSet()->rowCount(); ++Row)
            DataSetOrder << Picker->DataSet()->SongAt(Row)->Title;
        // Chooses SOS, which breaks no rule, so the replaced line can be told from its old song at
        // the end.
        Picker->grdSongs->setCurrentIndex(Grid->index(SosRow, 0));
        Picker->btnOK->click();
    });
    Form.acnFill->trigger();

    EXPECT_EQ(Caption, u"Naruszone reguły"_s);
    // Waterloo plays at 10:00 and Jolka at 10:40 the same day; Narcyz is the line's own song.
    ASSERT_EQ(Titles.size(), 4);
    // Keyed by title, so the expected texts do not depend on the order of the rows.
    std::map<QString, QString> RulesOf;
    for (int I = 0; I < Titles.size(); ++I)
        RulesOf[Titles[I]] = Rules[I];
    EXPECT_EQ(RulesOf[u"Narcyz"_s], QString());
    EXPECT_EQ(RulesOf[u"SOS"_s], QString());
    // A second play on the same day would exceed the limit of one. Narcyz escapes this because its
    // only play is on the line being replaced.
    EXPECT_EQ(RulesOf[u"Waterloo"_s], u"separacja tytułu"_s);
    EXPECT_EQ(RulesOf[u"Jolka"_s], u"separacja tytułu"_s);
    // The clean songs first; within each part the picker's own order by the last play.
    QStringList Expected;
    // Two passes keep the picker's order inside each part. If DataSetOrder were Jolka, Narcyz,
    // SOS, Waterloo, the result would be Narcyz, SOS, Jolka, Waterloo.
    for (const bool Clean : {true, false})
        for (const QString &Title : std::as_const(DataSetOrder))
            if (RulesOf[Title].isEmpty() == Clean)
                Expected << Title;
    EXPECT_EQ(Titles, Expected);
    EXPECT_TRUE(RulesOf[Titles[0]].isEmpty() && RulesOf[Titles[1]].isEmpty());

    EXPECT_EQ(Model.Line(1)->Song_Id, Sos);
}

// The rule column's model reorders the grid's rows: it must stay a sound model while the grid is
// sorted and filtered under it, with each song keeping its own rule text.
TEST_F(PickerRulesTest, TheRuleColumnFollowsItsSongsThroughSortAndFilter)
{
    TResultModel Model(std::make_shared<TWindowDayDialogs>(nullptr));
    Model.SetDay(EncodeDate(QDate(2024, 6, 12)));
    AddLine(Model, 600, Waterloo);
    AddLine(Model, 620, Narcyz);
    AddLine(Model, 640, Jolka);
    TSongsViewOptions Options;
    Options.Mode = TSongsViewMode::Picker;
    Options.Rules = std::make_shared<TPickerRules>(Model, 1);
    TSongsViewForm Picker(Options);
    // Attached before any sorting or filtering, so a wrong signal or index during those steps ends
    // the test at once.
    QAbstractItemModelTester Tester(Picker.GridModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    const int TitleColumn = int(TSongsViewForm::GridColumns().indexOf(TSongField::Title));
    // Collects the texts by title, so a mere change of row order leaves the map equal and only a
    // text that moved to another song shows up.
    const auto RulesOf = [&] {
        std::map<QString, QString> Rules;
        const QAbstractItemModel *Grid = Picker.GridModel();
        for (int Row = 0; Row < Grid->rowCount(); ++Row)
            Rules[Grid->index(Row, TitleColumn).data().toString()] =
                Grid->index(Row, Picker.RulesColumn()).data().toString();
        return Rules;
    };
    const std::map<QString, QString> All = RulesOf();
    // Without a query the category does not limit the list, so the news item is there beside the
    // four music songs.
    ASSERT_EQ(All.size(), 5u) << "the picker here has no query: every song";
    EXPECT_EQ(All.at(u"Waterloo"_s), u"separacja tytułu"_s);

    Picker.DataSet()->Sort(TSongField::Title, false);
    EXPECT_EQ(RulesOf(), All);
    Picker.ChooseFilterColumn(u"Wykonawca"_s);
    Picker.edtFilter->setText(u"ABBA"_s);
    const std::map<QString, QString> Abba = RulesOf();
    // The filter leaves two rows, and each must keep the text it had in the full list.
    EXPECT_EQ(Abba, (std::map<QString, QString>{{u"SOS"_s, All.at(u"SOS"_s)}, {u"Waterloo"_s, All.at(u"Waterloo"_s)}}));
    Picker.edtFilter->clear();
    // Clearing the filter has to bring back the hidden rows with their texts unchanged.
    EXPECT_EQ(RulesOf(), All);
}
