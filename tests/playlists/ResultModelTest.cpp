/*
 * Drives a day's playlist model through hand-over of generated rows, editing, saving and
 * acceptance, and checks the resulting starts, files, dialogs and tasks. The fixture supplies
 * songs, a fixed day and a sink that collects tasks; a test adds rows, focuses or selects lines,
 * queues dialog answers and then calls the operation. Starts are milliseconds from midnight.
 * Deleting, moving and editing re-chain the starts that follow, while a row marked OwnHour keeps
 * its own when its neighbours change. Last-play tasks go to the sink, whereas plays reach the
 * library's records through acceptance.
 */
#include "PlaylistsTestEnv.h"

#include "core/uAppConfig.h"
#include "playlists/uDayPlaylistFiles.h"
#include "playlists/uResultModel.h"
#include "playlists/uStatTasks.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>

using namespace Qt::Literals::StringLiterals;

namespace {
TDateTime TestDay()
{
    // A fixed date keeps file names, play moments and messages such as the one with 14.03.2021
    // predictable.
    return EncodeDate(QDate(2021, 3, 14));
}
} // namespace

// Songs 1, 2 (category 1, mix marks 5 s and 3 s), 3 (jingle, category 2) and 7..11 (category 3,
// which never mixes, so their starts simply add up).
class ResultModel : public TPlaylistsTestEnv
{
protected:
    void SetUp() override
    {
        // Must come first: it creates the Library and Dialogs used below.
        TPlaylistsTestEnv::SetUp();
        Library->AddSong(1, 101, u"Wykonawca 1"_s, u"Utwór 1"_s, T("00:03:00"), u"1"_s, 5000);
        Library->AddSong(2, 102, u"Wykonawca 2"_s, u"Utwór 2"_s, T("00:04:00"), u"1"_s, 3000);
        Library->AddSong(3, 103, u"Dżingiel"_s, u"Jingiel"_s, T("00:00:30"), u"2"_s);
        // Lengths are round milliseconds so that sums can be checked by eye. Artist ids are the
        // song id plus 100.
        for (const auto &[Id, Length] : {std::pair{7, 100000}, {8, 50000}, {9, 70000}, {10, 30000}, {11, 150000}})
            Library->AddSong(Id, 100 + Id, u"W%1"_s.arg(Id), u"T%1"_s.arg(Id), Length, u"3"_s);
        Model = std::make_unique<TResultModel>(Dialogs, Library);
        Model->SetDay(TestDay());
        // Tasks are stored instead of run, so a test sees which last-play changes the model asked
        // for and in what order.
        Model->SetTaskSink([this](const ITaskDataPtr &Task) { Tasks.push_back(Task); });
    }

    // A song at Start from clock item 10 "Przeboje", played for its library length unless given.
    void AddSong(int SongId, int Start, bool OwnHour = false, int PlayLength = -1)
    {
        // A negative length means the library length; at() throws if the test did not register the
        // song.
        if (PlayLength < 0)
            PlayLength = Library->Songs.at(SongId)->Song_Time;
        // Length equals PlayLength, so a row starts out without overlap. A failed ASSERT leaves
        // this helper but not the calling test, which goes on without the row.
        ASSERT_TRUE(Model->AddResultItem({.SongId = SongId,
                                          .Start = Start,
                                          .ItemId = 10,
                                          .StartsRange = OwnHour,
                                          .Length = PlayLength,
                                          .PlayLength = PlayLength}));
    }

    QList<int> Hours() const
    {
        // The starts in line order, which lets a test compare a whole re-chained day at once.
        QList<int> Result;
        for (int I = 0; I < Model->LineCount(); ++I)
            Result.append(Model->Line(I)->Hour);
        return Result;
    }
    QList<int> SongIds() const
    {
        QList<int> Result;
        for (int I = 0; I < Model->LineCount(); ++I)
            Result.append(Model->Line(I)->Song_Id);
        return Result;
    }

    std::unique_ptr<TResultModel> Model;
    std::vector<ITaskDataPtr> Tasks;
};

// The values handed over are stored as given and not derived from each other: Length becomes
// Duration, PlayLength becomes PlayTime, and the overlap stays 4000 although 175000 - 170000 is
// 5000.
TEST_F(ResultModel, HandOverMakesRowsFromSongsAndBlankPositions)
{
    ASSERT_TRUE(Model->AddResultItem({.SongId = 1,
                                      .Start = 1000,
                                      .Overlap = 4000,
                                      .Mixed = true,
                                      .ItemId = 10,
                                      .Comment = u"x"_s,
                                      .StartsRange = true,
                                      .Length = 170000,
                                      .PlayLength = 175000}));
    // No SongId makes this a blank position: its title comes from Comment, its category number
    // from SongCategory and its category name from clock item 20.
    ASSERT_TRUE(Model->AddResultItem({.Start = 176000,
                                      .Empty = true,
                                      .ItemId = 20,
                                      .Comment = u"Blok"_s,
                                      .SongCategory = 3,
                                      .Length = 60000,
                                      .PlayLength = -5}));
    // A refused item must leave no row behind, which the line count of 2 confirms.
    EXPECT_FALSE(Model->AddResultItem({.SongId = 42, .ItemId = 10, .Length = 1000, .PlayLength = 1000}))
        << "a song that left the library";
    ASSERT_EQ(Model->LineCount(), 2);

    const TResultSongData &Song = *Model->Line(0);
    EXPECT_EQ(Song.Song_Id, 1);
    EXPECT_EQ(Song.Art_Id, 101);
    EXPECT_EQ(Song.DbTime, T("00:03:00"));
    EXPECT_EQ(Song.PlayTime, 175000);
    EXPECT_EQ(Song.Duration, 170000);
    EXPECT_EQ(Song.MixedOverlap, 4000);
    EXPECT_EQ(Song.Hour, 1000);
    EXPECT_TRUE(Song.OwnHour);
    EXPECT_EQ(Song.CatId, 10);
    EXPECT_EQ(Song.CategoryName, u"Przeboje"_s);
    EXPECT_FALSE(Song.Blank);

    const TResultSongData &Blank = *Model->Line(1);
    EXPECT_TRUE(Blank.Blank);
    EXPECT_TRUE(Blank.Empty);
    EXPECT_EQ(Blank.Title, u"Blok"_s);
    EXPECT_EQ(Blank.PlayTime, 0) << "a negative play length";
    EXPECT_EQ(Blank.DbTime, 0);
    EXPECT_EQ(Blank.Duration, 60000);
    EXPECT_EQ(Blank.Category, u"3"_s);
    EXPECT_EQ(Blank.CategoryName, u"Reklama"_s);
    // -1 means no overlap was handed over; the Mix cell then stays empty instead of showing a time
    // of zero.
    EXPECT_EQ(Blank.MixedOverlap, -1);

    EXPECT_EQ(Model->CellText(0, TResultModel::TColumn::Hour), u"00:00:01.000"_s);
    // The Category column shows the name of the song category, "Muzyka", whereas CategoryName
    // holds the name of the clock item, "Przeboje".
    EXPECT_EQ(Model->CellText(0, TResultModel::TColumn::Category), u"Muzyka"_s);
    EXPECT_EQ(Model->CellText(0, TResultModel::TColumn::Mix), u"00:00:04.000"_s);
    EXPECT_EQ(Model->CellText(1, TResultModel::TColumn::Mix), QString());
    EXPECT_EQ(Model->CellText(1, TResultModel::TColumn::Time), u"00:00:00.000"_s);
}

// NextStart returns Hour plus PlayTime less the overlap and also writes to the row it is given.
// With the song's own mark that is 1000 + 180000 - 5000 = 176000; with the fixed two seconds it is
// 1000 + 180000 - 2000 = 179000.
TEST_F(ResultModel, NextStartFollowsTheMixTable)
{
    // An unset mark on a pair that may mix stores -1 as the overlap. When the pair cannot mix at
    // all, or a category is unknown or not a number, MixedOverlap is left untouched and the old
    // 777 remains.
    struct TCase
    {
        const char *Name;
        QString Category;
        int Mix;
        QString Next;
        int Start;
        int Overlap;
    };
    // The row starts at 1 s and plays 180 s; MixedOverlap starts at 777 to see when it is kept.
    const TCase Cases[] = {
        {"own mix mark", u"1"_s, 5000, u"1"_s, 176000, 5000},
        {"fixed seconds", u"1"_s, 5000, u"2"_s, 179000, 2000},
        {"mix mark unset", u"1"_s, -1, u"1"_s, 181000, -1},
        {"no mixing out of 2", u"2"_s, 5000, u"1"_s, 181000, 777},
        {"pair not in the table", u"1"_s, 5000, u"3"_s, 181000, 777},
        {"unknown next category", u"1"_s, 5000, u"9"_s, 181000, 777},
        {"category 255", u"255"_s, 5000, u"1"_s, 181000, 777},
        {"no number", u"x"_s, 5000, u"1"_s, 181000, 777},
    };
    for (const TCase &C : Cases) {
        // Built anew for each case, because NextStart changes Duration and MixedOverlap.
        TResultSongData Row;
        Row.Category = C.Category;
        Row.Mix = C.Mix;
        Row.Hour = 1000;
        Row.SetPlayTime(180000);
        Row.MixedOverlap = 777;
        EXPECT_EQ(Model->NextStart(Row, C.Next), C.Start) << C.Name;
        // Duration is the distance to the next start, not the sound length: 175000 in the first
        // case, where the song plays 180000.
        EXPECT_EQ(Row.Duration, C.Start - 1000) << C.Name;
        EXPECT_EQ(Row.MixedOverlap, C.Overlap) << C.Name;
    }
}

// Once the jingle is gone, song 1 mixes into song 2: 3:00 - 0:05 = 2:55. Song 2 does not mix into
// category 3, so song 8 starts at 2:55 + 4:00 = 6:55. It ends at 7:45, and the gap up to the fixed
// 10:00 stays; song 10 behind it is not moved either.
TEST_F(ResultModel, DeletingBetweenMixableSongsChainsThemUpToAFixedStart)
{
    AddSong(1, 0);             // 3:00, mixes into the next song with 5 s
    AddSong(3, T("00:03:00")); // jingle
    AddSong(2, T("00:03:30"));
    AddSong(8, T("00:07:30"));
    AddSong(9, T("00:10:00"), true); // fixed start
    AddSong(10, T("00:11:10"));
    Model->FocusLine(1);

    ASSERT_TRUE(Model->DeleteRow());
    EXPECT_EQ(Dialogs->Questions, QStringList{u"Czy usunąć utwór z play listy?"_s});
    EXPECT_EQ(SongIds(), (QList<int>{1, 2, 8, 9, 10}));
    EXPECT_EQ(Hours(), (QList<int>{0, T("00:02:55"), T("00:06:55"), T("00:10:00"), T("00:11:10")}));
    // The focus keeps its line number and so lands on the row that moved into the gap, which is
    // also the one left selected.
    EXPECT_EQ(Model->FocusedLine(), 1);
    EXPECT_EQ(Model->SelectedLines(), QList<int>{1});
    EXPECT_TRUE(Model->Modified());
    EXPECT_EQ(Model->RowCount(), 5);
    EXPECT_TRUE(Tasks.empty()) << "deleting does not touch the last-play cache";
}

TEST_F(ResultModel, DeletingAtTheEdgesAndRefusing)
{
    AddSong(7, T("00:00:10"));
    AddSong(8, T("00:01:50"));
    AddSong(9, T("00:02:40"));

    // One refusal is queued; the deletions after it find the queue empty and are answered with
    // Yes.
    Dialogs->Answers = {false};
    Model->FocusLine(0);
    EXPECT_FALSE(Model->DeleteRow());
    EXPECT_EQ(Model->LineCount(), 3);

    // the first line: the next one takes its start
    ASSERT_TRUE(Model->DeleteRow());
    // Song 8 takes over the start at 10 s and plays 50 s, so song 9 follows at 1:00.
    EXPECT_EQ(Hours(), (QList<int>{T("00:00:10"), T("00:01:00")}));
    EXPECT_EQ(Model->FocusedLine(), 0);

    // the last line: focus goes back, nothing moves
    Model->FocusLine(1);
    ASSERT_TRUE(Model->DeleteRow());
    EXPECT_EQ(Hours(), QList<int>{T("00:00:10")});
    EXPECT_EQ(Model->FocusedLine(), 0);

    ASSERT_TRUE(Model->DeleteRow());
    EXPECT_EQ(Model->LineCount(), 0);
    EXPECT_EQ(Model->RowCount(), 0);
    // An empty list has no focused line, shown as -1, and a further deletion is refused.
    EXPECT_EQ(Model->FocusedLine(), -1);
    EXPECT_FALSE(Model->DeleteRow());
}

// Moving exchanges neighbours and re-times from the upper place. Song 8 takes over the start
// 100000 and plays 50000, so song 9 follows at 150000.
TEST_F(ResultModel, MovingUpAndDown)
{
    AddSong(7, 0);      // 100 s
    AddSong(9, 100000); // 70 s
    AddSong(8, 170000); // 50 s

    Model->FocusLine(2);
    ASSERT_TRUE(Model->MoveRowUp());
    EXPECT_EQ(SongIds(), (QList<int>{7, 8, 9}));
    EXPECT_EQ(Hours(), (QList<int>{0, 100000, 150000}));
    EXPECT_EQ(Model->FocusedLine(), 1) << "the focus stays with the moved row";

    Model->FocusLine(0);
    // The first line cannot go up and the last cannot go down; both calls return false.
    EXPECT_FALSE(Model->MoveRowUp());
    ASSERT_TRUE(Model->MoveRowDown());
    EXPECT_EQ(SongIds(), (QList<int>{8, 7, 9}));
    // The third row stays at 150000, because the two rows above it still last 150000 together.
    EXPECT_EQ(Hours(), (QList<int>{0, 50000, 150000}));

    Model->FocusLine(2);
    EXPECT_FALSE(Model->MoveRowDown());
    EXPECT_TRUE(Tasks.empty());
}

// The moved song 9 takes the start of the place it moves into, 100000, and fixed song 11 keeps the
// same start. Re-chaining continues behind the fixed row: 100000 + 150000 puts song 8 at 250000.
// Song 10 is fixed as well and stays at 400000.
TEST_F(ResultModel, MovingUpPastAFixedStartKeepsItAndRechainsTheRest)
{
    AddSong(7, 0);             // 100 s
    AddSong(11, 100000, true); // 150 s, fixed
    AddSong(9, 250000);        // 70 s
    AddSong(8, 320000);        // 50 s
    AddSong(10, 400000, true); // fixed, stays

    Model->FocusLine(2);
    ASSERT_TRUE(Model->MoveRowUp());
    EXPECT_EQ(SongIds(), (QList<int>{7, 9, 11, 8, 10}));
    EXPECT_EQ(Hours(), (QList<int>{0, 100000, 100000, 250000, 400000}));
}

TEST_F(ResultModel, SwappingDistantRowsRetimesBothPlaces)
{
    AddSong(7, 0);       // 100 s
    AddSong(9, 100000);  // 70 s
    AddSong(8, 170000);  // 50 s
    AddSong(10, 220000); // 30 s
    // The lines are given in descending order, so the swap must not depend on the order of
    // selection.
    Model->SetSelectedLines({2, 0});
    ASSERT_TRUE(Model->CanSwap());

    ASSERT_TRUE(Model->SwapRows());
    EXPECT_EQ(SongIds(), (QList<int>{8, 9, 7, 10}));
    // Song 8 starts at 0, song 9 at 50000 and song 7 at 50000 + 70000 = 120000. Song 7 ends at
    // 220000, so the last row keeps its start.
    EXPECT_EQ(Hours(), (QList<int>{0, 50000, 120000, 220000}));
    EXPECT_EQ(Model->RowCount(), 4);

    // A swap needs two lines; with one selected it is refused.
    Model->SetSelectedLines({1});
    EXPECT_FALSE(Model->SwapRows());
}

// Neighbours give the same result as MoveRowUp on the lower line: song 8 at 100000, then song 9 at
// 150000.
TEST_F(ResultModel, SwappingNeighboursIsMovingTheSecondUp)
{
    AddSong(7, 0);
    AddSong(9, 100000);
    AddSong(8, 170000);
    Model->SetSelectedLines({1, 2});
    ASSERT_TRUE(Model->SwapRows());
    EXPECT_EQ(SongIds(), (QList<int>{7, 8, 9}));
    EXPECT_EQ(Hours(), (QList<int>{0, 100000, 150000}));
}

// The new song takes the line's start and pulls the rest along: song 9 goes from 100000 to 50000,
// and song 10 to 50000 + 70000 = 120000.
TEST_F(ResultModel, ReplacingByAShorterSongMovesTheFollowingEarlier)
{
    AddSong(7, 0); // 100 s
    AddSong(9, 100000);
    AddSong(10, 170000);
    Model->FocusLine(0);
    EXPECT_EQ(Model->FillCaption(), u"Wymień utwór"_s);
    Dialogs->Pick = 8; // 50 s

    ASSERT_TRUE(Model->FillRow());
    EXPECT_EQ(Dialogs->PickedFor, QStringList{u"Przeboje"_s});
    // The picker is told the line, so it can judge each song against the rest of the day.
    ASSERT_EQ(Dialogs->PickedAt.size(), 1u);
    EXPECT_EQ(Dialogs->PickedAt[0].Playlist, Model.get());
    EXPECT_EQ(Dialogs->PickedAt[0].Line, 0);
    EXPECT_EQ(SongIds(), (QList<int>{8, 9, 10}));
    EXPECT_EQ(Model->Line(0)->DbTime, 50000);
    EXPECT_EQ(Model->Line(0)->Title, u"T8"_s);
    EXPECT_EQ(Hours(), (QList<int>{0, 50000, 120000}));

    // The removal of the old play comes before the addition of the new one, and both are needed
    // because the line held a real song. The line starts at 0, so the moment of its play equals
    // the day itself.
    ASSERT_EQ(Tasks.size(), 2u);
    const auto Removed = std::dynamic_pointer_cast<TRemoveSongPlay>(Tasks[0]);
    const auto Added = std::dynamic_pointer_cast<TAddSongPlay>(Tasks[1]);
    ASSERT_TRUE(Removed && Added);
    EXPECT_EQ(Removed->SongId(), 7);
    EXPECT_DOUBLE_EQ(Removed->Moment(), TestDay());
    EXPECT_EQ(Added->SongId(), 8);
    EXPECT_TRUE(Library->SentSongPlays.isEmpty()) << "the server's history changes only at acceptance";
}

TEST_F(ResultModel, ReplacingByALongerSongLeavesTheFollowingInPlace)
{
    AddSong(7, 0);
    AddSong(9, 100000);
    Model->FocusLine(1);
    Dialogs->Pick = 11; // 150 s instead of 70 s
    ASSERT_TRUE(Model->FillRow());
    EXPECT_EQ(Hours(), (QList<int>{0, 100000}));
    EXPECT_EQ(Model->Line(1)->PlayTime, 150000);

    const auto Added = std::dynamic_pointer_cast<TAddSongPlay>(Tasks.back());
    ASSERT_TRUE(Added);
    // The play is dated by the start of the line within the day, not by the day alone.
    EXPECT_DOUBLE_EQ(Added->Moment(), PlayMoment(TestDay(), 100000));
}

// An empty position held no song, so there is no play to remove and a single task results. Until
// it is filled, CheckFilled returns false for the list.
TEST_F(ResultModel, FillingAnEmptyPositionAddsAPlayOnly)
{
    ASSERT_TRUE(Model->AddResultItem(
        {.Empty = true, .ItemId = 10, .Comment = u"brak"_s, .Length = 60000, .PlayLength = 60000}));
    Model->FocusLine(0);
    EXPECT_EQ(Model->FillCaption(), u"Uzupełnij utwór"_s);
    EXPECT_FALSE(Model->CheckFilled());
    Dialogs->Pick = 1;
    ASSERT_TRUE(Model->FillRow());
    EXPECT_FALSE(Model->Line(0)->Empty);
    EXPECT_FALSE(Model->Line(0)->Blank);
    ASSERT_EQ(Tasks.size(), 1u);
    EXPECT_TRUE(std::dynamic_pointer_cast<TAddSongPlay>(Tasks[0]));
    EXPECT_TRUE(Model->CheckFilled());
}

TEST_F(ResultModel, FillRefusesUnknownClockItemsAndCancel)
{
    AddSong(7, 0);
    // The clock item is looked up by the row's category name: changing the name alone is enough to
    // make filling fail, although the row was made from item 10.
    Model->Line(0)->CategoryName = u"Usunięta"_s;
    Model->FocusLine(0);
    Dialogs->Pick = 8;
    EXPECT_FALSE(Model->FillRow());
    EXPECT_EQ(Dialogs->Messages, QStringList{u"Nieznana kategoria."_s});
    EXPECT_EQ(Model->Line(0)->Song_Id, 7);

    Model->Line(0)->CategoryName = u"Przeboje"_s;
    // An unset pick stands for a cancelled dialog. Like an id the library does not know, it must
    // leave the song, the tasks and the modified flag as they were.
    Dialogs->Pick.reset();
    EXPECT_FALSE(Model->FillRow());
    Dialogs->Pick = 4242;
    EXPECT_FALSE(Model->FillRow()) << "a song that vanished from the library";
    EXPECT_EQ(Model->Line(0)->Song_Id, 7);
    EXPECT_TRUE(Tasks.empty());
    EXPECT_FALSE(Model->Modified());
}

// The new song goes behind the focused line, at 12:00:00, and pushes song 9 to 12:00:50. Playing
// 11:59:10 from there, it ends exactly at 24:00:00, so the day becomes complete; before the
// insertion it ended 50 seconds short.
TEST_F(ResultModel, InsertingInTheMiddleCompletesTheDay)
{
    AddSong(7, 0, false, T("12:00:00"));
    AddSong(9, T("12:00:00"), false, T("11:59:10"));
    EXPECT_FALSE(Model->IsComplete());
    Model->FocusLine(0);
    Dialogs->Pick = 8; // 50 s of category 3

    ASSERT_TRUE(Model->InsertSong());
    ASSERT_EQ(Dialogs->PickedAt.size(), 1u);
    EXPECT_EQ(Dialogs->PickedAt[0].Playlist, nullptr) << "an inserted song replaces no line";
    EXPECT_EQ(SongIds(), (QList<int>{7, 8, 9}));
    EXPECT_EQ(Hours(), (QList<int>{0, T("12:00:00"), T("12:00:50")}));
    EXPECT_EQ(Model->FocusedLine(), 1);
    EXPECT_EQ(Model->Line(1)->DbTime, 50000);
    EXPECT_TRUE(Model->IsComplete());
    EXPECT_TRUE(Tasks.empty());
}

TEST_F(ResultModel, InsertingBlankItems)
{
    // Into an empty list the row goes at 0. Item 30 supplies everything: its info text as the
    // title, category 14 and 120 seconds as 120000 ms.
    ASSERT_TRUE(Model->InsertBlank(30));
    ASSERT_EQ(Model->LineCount(), 1);
    const TResultSongData &Row = *Model->Line(0);
    EXPECT_TRUE(Row.Blank);
    EXPECT_EQ(Row.Hour, 0);
    EXPECT_EQ(Row.Title, u"Wiadomości"_s);
    EXPECT_EQ(Row.PlayTime, 120000);
    // A blank row has no song in the library, so its DbTime is set to its own play time.
    EXPECT_EQ(Row.DbTime, 120000);
    EXPECT_EQ(Row.Duration, 120000);
    EXPECT_EQ(Row.Category, u"14"_s);
    EXPECT_EQ(Row.CatId, 30);
    EXPECT_EQ(Row.CategoryName, u"Serwis"_s);
    EXPECT_EQ(Model->EditCaption(0), u"Serwis"_s);

    ASSERT_TRUE(Model->InsertBlank(20));
    EXPECT_EQ(Hours(), (QList<int>{0, 120000}));
    EXPECT_EQ(Model->EditCaption(1), u"Edycja utworu"_s);
    // Only blank clock items can be inserted this way: item 10 exists but holds songs, and 77 is
    // not in the list.
    EXPECT_FALSE(Model->InsertBlank(10)) << "a category item";
    EXPECT_FALSE(Model->InsertBlank(77));
}

TEST_F(ResultModel, EditingAPlayTimeLongerThanTheLibraryAsksFirst)
{
    AddSong(1, 0); // 3:00
    AddSong(8, T("00:03:00"));
    TResultModel::TRowEdit Edit = Model->EditValues(0);
    Edit.PlayTime = T("00:03:20");

    Dialogs->Answers = {false};
    // ApplyEdit returns true even though the longer time was refused, so its result does not tell
    // whether the play time changed. The row and the start behind it stay as they were.
    ASSERT_TRUE(Model->ApplyEdit(0, Edit));
    ASSERT_EQ(Dialogs->Questions.size(), 1);
    EXPECT_EQ(Dialogs->Questions[0],
              u"Nowy czas dźwięku (00:03:20.000), jest dłuższy niż czas tego dżwięku zapisany w bazie danych "
              u"(00:03:00.000). Czy na pewno chcesz zmienić czas tego dżwięku?"_s);
    EXPECT_EQ(Model->Line(0)->PlayTime, T("00:03:00"));
    EXPECT_EQ(Model->Line(1)->Hour, T("00:03:00"));

    // The queue is empty now, so the same edit is answered with Yes. The next row moves by the
    // added 20 seconds, to 3:20.
    ASSERT_TRUE(Model->ApplyEdit(0, Edit));
    EXPECT_EQ(Model->Line(0)->PlayTime, T("00:03:20"));
    EXPECT_EQ(Model->Line(0)->DbTime, T("00:03:00")) << "a song keeps its library length";
    EXPECT_EQ(Model->Line(1)->Hour, T("00:03:20"));
}

// A blank row has no library length to exceed, so going from 60 to 90 seconds raises no question
// and DbTime follows the new time.
TEST_F(ResultModel, EditingABlankRowAndTheHour)
{
    ASSERT_TRUE(Model->InsertBlank(20)); // 60 s
    AddSong(8, 60000);
    TResultModel::TRowEdit Edit = Model->EditValues(0);
    Edit.PlayTime = 90000;
    Edit.Hour = 5000;
    Edit.OwnHour = true;
    Edit.Comment = u"Nowy blok"_s;
    Edit.FileText = u"D:/Reklamy/blok1.mp3"_s;

    ASSERT_TRUE(Model->ApplyEdit(0, Edit));
    EXPECT_TRUE(Dialogs->Questions.isEmpty());
    const TResultSongData &Row = *Model->Line(0);
    EXPECT_EQ(Row.PlayTime, 90000);
    EXPECT_EQ(Row.DbTime, 90000);
    EXPECT_EQ(Row.Hour, 5000);
    EXPECT_TRUE(Row.OwnHour);
    EXPECT_EQ(Row.Title, u"Nowy blok"_s);
    EXPECT_TRUE(Row.HasPlayFile);
    // The file text is split behind the last slash, and Path keeps that slash.
    EXPECT_EQ(Row.Path, u"D:/Reklamy/"_s);
    EXPECT_EQ(Row.FileName, u"blok1.mp3"_s);
    // The following row moves by both changes: 30000 for the longer play and 5000 for the later
    // start, giving 95000.
    EXPECT_EQ(Model->Line(1)->Hour, 60000 + 30000 + 5000);
}

// The generation never lets a position run into a fixed start; an edit that does says so, once,
// and an edit that leaves the lines short of it says nothing.
TEST_F(ResultModel, AnEditRunningPastAFixedStartIsPointedOut)
{
    struct TCase
    {
        const char *Name;
        int Line;
        int PlayTime; // -1: unchanged
        int Hour;     // -1: unchanged
        QString Note; // empty: none
    };
    // Three songs of 3:00 from 00:00, then a fixed start at 00:10:00.
    const TCase Cases[] = {
        {"shorter", 0, T("00:02:00"), -1, {}},
        {"longer, still in time", 1, T("00:03:30"), -1, {}},
        {"longer, past the fixed start", 1, T("00:04:30"), -1,
         u"Po tej zmianie utwory sięgają 00:00:30.000 poza stałą godzinę 00:10:00.000 (Przeboje)."_s},
        {"later start", 0, -1, T("00:01:40"), u"00:00:40.000 poza stałą godzinę"_s},
        {"the fixed line itself", 3, T("00:09:00"), -1, {}},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.Name);
        // The cases share one model, so rows and messages left by the previous case must go first.
        Model->ClearRows();
        Dialogs->Messages.clear();
        AddSong(7, 0, false, T("00:03:00"));
        AddSong(8, T("00:03:00"), false, T("00:03:00"));
        AddSong(7, T("00:06:00"), false, T("00:03:00"));
        AddSong(8, T("00:10:00"), true, T("00:03:00"));
        TResultModel::TRowEdit Edit = Model->EditValues(C.Line);
        // EditValues filled the edit with the row's present values, so a field skipped here stays
        // unchanged.
        if (C.PlayTime >= 0)
            Edit.PlayTime = C.PlayTime;
        if (C.Hour >= 0)
            Edit.Hour = C.Hour;
        ASSERT_TRUE(Model->ApplyEdit(C.Line, Edit));
        if (C.Note.isEmpty()) {
            EXPECT_TRUE(Dialogs->Messages.isEmpty()) << Dialogs->Messages.join(u'|').toStdString();
        } else {
            ASSERT_EQ(Dialogs->Messages.size(), 1);
            EXPECT_TRUE(Dialogs->Messages.first().contains(C.Note)) << Dialogs->Messages.first().toStdString();
        }
        EXPECT_EQ(Model->Line(3)->Hour, T("00:10:00")) << "the fixed start stays";
    }
}

// A complete day starts at 0 exactly and ends at 24:00 or later: one millisecond short fails, five
// seconds over passes, and a first start of 1 ms fails despite a full end.
TEST_F(ResultModel, CompletenessNeedsMidnight)
{
    struct TCase
    {
        int FirstStart;
        int LastEnd;
        bool Complete;
    };
    const TCase Cases[] = {
        {0, T("23:59:59.999"), false},
        {0, T("24:00:00.000"), true},
        {0, T("24:00:05.000"), true},
        {1, T("24:00:00.000"), false},
    };
    for (const TCase &C : Cases) {
        Model->ClearRows();
        // The first row is shortened by its late start, so it still ends at 12:00 and only the
        // start differs in that case.
        AddSong(7, C.FirstStart, false, T("12:00:00") - C.FirstStart);
        AddSong(8, T("12:00:00"), false, C.LastEnd - T("12:00:00"));
        EXPECT_EQ(Model->IsComplete(), C.Complete) << C.LastEnd;
    }
    Model->ClearRows();
    // An empty list counts neither as complete nor as filled.
    EXPECT_FALSE(Model->IsComplete());
    EXPECT_FALSE(Model->AllFilled(false));
}

TEST_F(ResultModel, AcceptingRecordsOnePlayPerSongAndArtist)
{
    AddSong(1, T("10:15:42.500"));
    // A blank row between two songs; it has neither song nor artist, so two plays are expected
    // from three rows.
    ASSERT_TRUE(Model->AddResultItem({.Start = T("10:18:42.500"),
                                      .ItemId = 20,
                                      .Comment = u"Blok"_s,
                                      .SongCategory = 3,
                                      .Length = 60000,
                                      .PlayLength = 60000}));
    AddSong(2, T("10:19:42.500"));

    ASSERT_TRUE(Model->AcceptPlaylist(TestDay()));
    EXPECT_TRUE(QFileInfo::exists(DayFileName(TDayFileKind::History, TestDay())));
    ASSERT_EQ(Library->SentSongPlays.size(), 1);
    ASSERT_EQ(Library->SentArtistPlays.size(), 1);
    const QJsonArray Songs = Library->SentSongPlays[0];
    const QJsonArray Artists = Library->SentArtistPlays[0];
    ASSERT_EQ(Songs.size(), 2);
    ASSERT_EQ(Artists.size(), 2);
    EXPECT_EQ(Songs[0].toObject()[u"id"_s].toInt(), 1);
    // Plays are dated to the whole minute: 10:15:42.500 loses its seconds and becomes 10 * 60 + 15
    // = 615 minutes.
    EXPECT_DOUBLE_EQ(Songs[0].toObject()[u"date"_s].toDouble(), TestDay() + 615.0 / 1440.0) << "10:15 of the day";
    EXPECT_EQ(Songs[1].toObject()[u"id"_s].toInt(), 2);
    EXPECT_EQ(Artists[0].toObject()[u"id"_s].toInt(), 101);
    EXPECT_EQ(Artists[1].toObject()[u"id"_s].toInt(), 102);
}

TEST_F(ResultModel, AcceptingOverAnExistingHistorySendsNothing)
{
    AddSong(1, 0);
    // The mere presence of the history file blocks acceptance; its content here is not a playlist.
    WriteFileBytes(DayFileName(TDayFileKind::History, TestDay()), "old");
    EXPECT_FALSE(Model->AcceptPlaylist(TestDay()));
    EXPECT_EQ(Dialogs->Messages, QStringList{u"Play lista na dzień 14.03.2021 już istnieje."_s});
    EXPECT_TRUE(Library->SentSongPlays.isEmpty());
    EXPECT_TRUE(Library->SentArtistPlays.isEmpty());
}

// Besides writing the history file, AcceptDay removes the current playlist and the plan of that
// day.
TEST_F(ResultModel, AcceptingADayRemovesItsWorkingFiles)
{
    AddSong(1, 0);
    ASSERT_TRUE(Model->SaveCurrentFile(DayFileName(TDayFileKind::Current, TestDay()), true));
    WriteFileBytes(DayFileName(TDayFileKind::Plan, TestDay()), "<Timer/>");
    ASSERT_TRUE(Model->AcceptDay(TestDay()));
    EXPECT_TRUE(QFileInfo::exists(DayFileName(TDayFileKind::History, TestDay())));
    EXPECT_FALSE(QFileInfo::exists(DayFileName(TDayFileKind::Current, TestDay())));
    EXPECT_FALSE(QFileInfo::exists(DayFileName(TDayFileKind::Plan, TestDay())));
}

// The history file marks a day as accepted, so it may appear only once the server holds the
// plays; a failure on either side leaves the day pending, and accepting it again completes it
// without recording any play twice.
TEST_F(ResultModel, AcceptanceThatFailsLeavesThePendingDayToBeAcceptedAgain)
{
    AddSong(1, 0);
    AddSong(2, T("00:03:00"));
    const QString Current = DayFileName(TDayFileKind::Current, TestDay());
    ASSERT_TRUE(Model->SaveCurrentFile(Current, true));
    const QString History = DayFileName(TDayFileKind::History, TestDay());

    Library->FailWith = u"Problem z płączeniem do bazy danych"_s;
    EXPECT_FALSE(Model->AcceptDay(TestDay()));
    EXPECT_EQ(Model->AcceptError(), Library->FailWith);
    EXPECT_EQ(Dialogs->Messages, QStringList{Library->FailWith}) << "the failure is shown, not only logged";
    EXPECT_FALSE(QFileInfo::exists(History));
    EXPECT_TRUE(QFileInfo::exists(Current));

    // The server took the plays but the history file could not be written (a file stands where
    // its folder should be).
    Library->FailWith.clear();
    Dialogs->Messages.clear();
    // Replacing the folder with a plain file makes writing the history fail after the server has
    // already taken the plays.
    const QString HistoryFolder = QFileInfo(History).absolutePath();
    QDir(HistoryFolder).removeRecursively();
    WriteFileBytes(HistoryFolder, "in the way");
    EXPECT_FALSE(Model->AcceptDay(TestDay()));
    EXPECT_TRUE(Model->AcceptError().contains(History));
    EXPECT_TRUE(QFileInfo::exists(Current));
    // The plays were recorded in this try although the day was not accepted, so the next try sends
    // plays that are already held.
    EXPECT_EQ(Library->SentSongPlays.size(), 1);

    // Without this file in the way the history folder can be created again.
    QFile::remove(HistoryFolder);
    ASSERT_TRUE(Model->AcceptDay(TestDay()));
    EXPECT_TRUE(Model->AcceptError().isEmpty());
    EXPECT_TRUE(QFileInfo(History).isFile());
    EXPECT_FALSE(QFileInfo::exists(Current));
    // Batches are joined, because what matters is the number of plays and not how many calls
    // delivered them.
    QJsonArray AllSongs;
    for (const QJsonArray &Batch : Library->SentSongPlays)
        for (const QJsonValue &Play : Batch)
            AllSongs.append(Play);
    EXPECT_EQ(AllSongs.size(), 2) << "each play recorded once over the three tries";
    // The refused first call is counted as well, so the server was asked in all three tries.
    EXPECT_EQ(Library->AcceptCalls, 3);
}

// A run stopped part way through an acceptance leaves files that say how far it got; the next
// run finishes that acceptance and never generates such a day anew.
TEST_F(ResultModel, AStoppedAcceptanceIsCompletedFromWhatItLeft)
{
    AddSong(1, 0);
    AddSong(2, T("00:03:00"));
    const QString Current = DayFileName(TDayFileKind::Current, TestDay());
    const QString History = DayFileName(TDayFileKind::History, TestDay());
    const QString Plan = DayFileName(TDayFileKind::Plan, TestDay());
    // This file marks an acceptance under way and holds the playlist being accepted, which may
    // differ from the current one.
    const QString Accepting = AcceptingFileName(TestDay());
    ASSERT_TRUE(Model->SaveCurrentFile(Current, true));
    const QByteArray Playlist = ReadFileBytes(Current);
    // Clears files and recorded plays alike, since plays left from one case would hide missing
    // ones in the next.
    const auto Reset = [&] {
        for (const QString &File : {Current, History, Plan, Accepting})
            QFile::remove(File);
        Library->SentSongPlays.clear();
        Library->SentArtistPlays.clear();
    };
    struct TCase
    {
        const char *Name;
        bool History, Plan, Accepting, SentBefore;
        QByteArray CurrentNow;
        bool Accepted;
        int SongPlays; // held by the server afterwards
    };
    // The accepting file decides: without it the day is left alone and no plays are sent. With it
    // the day ends accepted with two plays held, whether or not the server had them and whether or
    // not the history file was there.
    const TCase Cases[] = {
        {"nothing under way", false, false, false, false, Playlist, false, 0},
        {"stopped before the server took the plays", false, true, true, false, Playlist, true, 2},
        {"stopped after the server took the plays", false, true, true, true, Playlist, true, 2},
        {"stopped after the history file", true, true, true, true, Playlist, true, 2},
        // The server may hold the stopped playlist's plays: that playlist is accepted, and the
        // newer one is kept beside the day.
        {"the day was generated anew since", false, false, true, false, Playlist + "\r\n", true, 2},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.Name);
        Reset();
        WriteFileBytes(Current, C.CurrentNow);
        if (C.History)
            WriteFileBytes(History, "<PalyList/>");
        if (C.Plan)
            WriteFileBytes(Plan, "<Timer/>");
        if (C.Accepting)
            WriteFileBytes(Accepting, Playlist);
        if (C.SentBefore) {
            // These are the minutes the playlist itself gives, 0 for song 1 and 3 for song 2. They
            // fall into the same slots, so completing the day must not add to them.
            const QJsonArray Songs{QJsonObject{{u"id"_s, 1}, {u"date"_s, TestDay()}},
                                   QJsonObject{{u"id"_s, 2}, {u"date"_s, TestDay() + 3.0 / 1440}}};
            ASSERT_TRUE(Library->AddDayPlays(Songs, QJsonArray()).isEmpty());
        }
        QString Error;
        EXPECT_EQ(CompleteAcceptedDay(TestDay(), &Error, Library), C.Accepted);
        EXPECT_TRUE(Error.isEmpty()) << Error.toStdString();
        EXPECT_EQ(QFileInfo::exists(History), C.Accepted);
        EXPECT_EQ(QFileInfo::exists(Current), !C.Accepted) << "a day not accepted keeps its playlist";
        EXPECT_EQ(QFileInfo::exists(Plan), C.Plan && !C.Accepted);
        EXPECT_FALSE(QFileInfo::exists(Accepting));
        int Held = 0;
        for (const QJsonArray &Batch : Library->SentSongPlays)
            Held += int(Batch.size());
        EXPECT_EQ(Held, C.SongPlays) << "every play once";
        // A current playlist that differs from the accepted one is kept under the .bak name
        // instead of being lost.
        if (C.Accepting && C.CurrentNow != Playlist) {
            EXPECT_EQ(ReadFileBytes(Current + u".bak"_s), C.CurrentNow);
        }
        // Reset does not cover the backup, so it is removed here before the next case.
        QFile::remove(Current + u".bak"_s);
    }
}

TEST_F(ResultModel, TheFirstSaveOfADayAddsItsPlaysToTheCache)
{
    const QString FileName = DayFileName(TDayFileKind::Current, TestDay());
    AddSong(1, 0);
    // Adding result items does not mark the model as modified, so an unforced save returns true
    // without writing a file.
    EXPECT_TRUE(Model->SaveCurrentFile(FileName, false));
    EXPECT_FALSE(QFileInfo::exists(FileName)) << "nothing to save without changes or force";

    // A forced save creates the file, and that first save sends one task for the whole day, naming
    // the file and the day, instead of a task per song.
    ASSERT_TRUE(Model->SaveCurrentFile(FileName, true));
    ASSERT_EQ(Tasks.size(), 1u);
    const auto AddAll = std::dynamic_pointer_cast<TAddSongsPlay>(Tasks[0]);
    ASSERT_TRUE(AddAll);
    EXPECT_EQ(AddAll->FileName(), FileName);
    EXPECT_DOUBLE_EQ(AddAll->Day(), TestDay());

    Model->MarkModified();
    ASSERT_TRUE(Model->SaveCurrentFile(FileName, false));
    // A successful save clears the flag, so a further unforced save would again have nothing to
    // write.
    EXPECT_FALSE(Model->Modified());
    EXPECT_EQ(Tasks.size(), 1u) << "later saves do not add the plays again";
}

TEST_F(ResultModel, SaveFailureIsLoggedAndKeepsTheChanges)
{
    AddSong(1, 0);
    Model->MarkModified();
    const QString Folder = HomeFile(u"zajęte"_s);
    // A folder with the target's name makes opening it as a file fail.
    QDir().mkpath(Folder);
    EXPECT_FALSE(Model->SaveCurrentFile(Folder, false));
    // The flag must survive a failed save, otherwise the next unforced save would skip the
    // changes. No task is sent either, as there is no saved day to add.
    EXPECT_TRUE(Model->Modified());
    EXPECT_TRUE(LoggedText().contains(u"Błąd zapisu pliku "_s + Folder));
    EXPECT_TRUE(Tasks.empty());
}

TEST_F(ResultModel, LoadingAndSavingKeepTheFile)
{
    // The comment contains &, < and >, which have to be escaped in the file and restored on
    // loading.
    ASSERT_TRUE(Model->AddResultItem({.ItemId = 20,
                                      .Comment = u"A & <B>"_s,
                                      .SongCategory = 3,
                                      .StartsRange = true,
                                      .Length = 60000,
                                      .PlayLength = 60000}));
    AddSong(1, 60000);
    const QString FileName = DayFileName(TDayFileKind::Current, TestDay());
    ASSERT_TRUE(Model->SaveCurrentFile(FileName, true));
    const QByteArray Saved = ReadFileBytes(FileName);

    TResultModel Other(Dialogs, Library);
    Other.LoadCurrentDay(TestDay());
    EXPECT_EQ(Other.FileName(), FileName);
    EXPECT_FALSE(Other.Modified());
    ASSERT_EQ(Other.LineCount(), 2);
    ASSERT_TRUE(Other.SaveCurrentFile(HomeFile(u"copy.plp"_s), true));
    // Comparing bytes shows that a second model loses or reorders nothing on the way through
    // loading and saving.
    EXPECT_EQ(ReadFileBytes(HomeFile(u"copy.plp"_s)), Saved);

    // Loading a day that has no file must drop the rows and the file name of the day before, or a
    // later save could write to the wrong day.
    Other.LoadCurrentDay(TestDay() + 1);
    EXPECT_EQ(Other.LineCount(), 0);
    EXPECT_TRUE(Other.FileName().isEmpty());
}

// Keys are song ids and values are starts in milliseconds, in line order; the blank row in between
// leaves no entry.
TEST_F(ResultModel, CollectingSongStartsSkipsBlankRows)
{
    AddSong(1, 0);
    ASSERT_TRUE(Model->InsertBlank(20));
    AddSong(2, T("00:05:00"));
    TDoubleIntegerList List;
    Model->CollectSongStarts(List);
    ASSERT_EQ(List.Count(), 2);
    EXPECT_EQ(List.Keys(0), 1);
    EXPECT_EQ(List.Values(0), 0);
    EXPECT_EQ(List.Keys(1), 2);
    EXPECT_EQ(List.Values(1), T("00:05:00"));
}

TEST(TimeEdit, TypingFilterKeepsTimesOnTheClock)
{
    struct TCase
    {
        const char *Text;
        int Position;
        char Digit;
        bool Hour;
        bool Accepted;
    };
    // With Hour set, the first two digits stay within 23: a leading 3 is refused, and after a 2
    // the digit 3 passes but 4 does not. Without it 29 is accepted. The tens of minutes and
    // seconds stop at 5 in both modes. A digit at position 2 would overwrite the colon and is
    // refused, as is a letter.
    const TCase Cases[] = {
        {"__:__:__.___", 0, '2', true, true},   {"__:__:__.___", 0, '3', true, false},
        {"__:__:__.___", 0, '3', false, true},  {"2_:__:__.___", 1, '3', true, true},
        {"2_:__:__.___", 1, '4', true, false},  {"2_:__:__.___", 1, '9', true, false},
        {"1_:__:__.___", 1, '9', true, true},   {"2_:__:__.___", 1, '9', false, true},
        {"00:__:__.___", 3, '5', true, true},   {"00:__:__.___", 3, '6', false, false},
        {"00:00:__.___", 6, '6', true, false},  {"00:00:__.___", 7, '9', true, true},
        {"00:00:00.___", 9, '9', true, true},   {"00:00:00.___", 2, '0', true, false},
        {"__:__:__.___", 0, 'a', false, false},
    };
    for (const TCase &C : Cases)
        EXPECT_EQ(TimeEditAccepts(QString::fromLatin1(C.Text), C.Position, QChar::fromLatin1(C.Digit), C.Hour),
                  C.Accepted)
            << C.Text << " " << C.Position << " " << C.Digit;
}
