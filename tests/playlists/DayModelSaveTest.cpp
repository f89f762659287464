/*
 * Checks that a failed save or a damaged file costs the user nothing: the shown day, its edits and
 * the files on disk stay as they were. Save failures are provoked by putting a folder in the
 * file's place; once it is removed, the same step must succeed. Read failures come from damaged
 * clocks and playlists, which must be refused with a message giving the reason.
 */
#include "DayTestEnv.h"

#include "core/uArError.h"
#include "playlists/uDayPlaylistFiles.h"

#include <QDir>
#include <QFile>

using namespace Qt::Literals::StringLiterals;

namespace {

// The shown day's file is replaced by a folder: the next save of the page fails like a full or
// read-only disk would make it.
void BlockFile(const QString &Path)
{
    // The file must already exist, since removing a missing one fails. A failed ASSERT leaves only
    // this helper, not the calling test.
    ASSERT_TRUE(QFile::remove(Path));
    ASSERT_TRUE(QDir().mkpath(Path));
}

void UnblockFile(const QString &Path)
{
    // rmdir removes the folder only if it is empty. The file itself is not put back, so the next
    // save has to create it.
    ASSERT_TRUE(QDir().rmdir(Path));
}

} // namespace

using DayModelSaves = TDayTestEnv;

TEST_F(DayModelSaves, AFailedPlaylistSaveKeepsTheDayAndItsEdits)
{
    WriteFullDay(Day(2));
    WriteFullDay(Day(3));
    Model->ShowDay(Day(2));
    Model->Playlist().FocusLine(3);
    // The deletion leaves 3 of the 4 rows and exists only in memory until the page is saved.
    ASSERT_TRUE(Model->Playlist().DeleteRow());
    const QString File = DayFileName(TDayFileKind::Current, Day(2));
    BlockFile(File);

    // Moving to another day saves the shown one first. ShowDay reports the failure by throwing,
    // while LeaveDay below returns it as a result with the file's name in its text.
    EXPECT_THROW(Model->ShowDay(Day(3)), EArError);
    EXPECT_EQ(Model->Day(), Day(2));
    EXPECT_EQ(Model->View(), TDayView::Pending);
    EXPECT_EQ(Model->Playlist().LineCount(), 3);
    EXPECT_TRUE(Model->Playlist().Modified());
    const TSaveResult Left = Model->LeaveDay();
    EXPECT_FALSE(Left);
    EXPECT_TRUE(Left.Error().contains(File)) << Left.Error().toStdString();
    EXPECT_EQ(Model->View(), TDayView::Pending);

    UnblockFile(File);
    EXPECT_TRUE(Model->LeaveDay());
    EXPECT_EQ(Model->View(), TDayView::None);
    // The page was left, so the 3 rows now come from the file and prove that the deletion reached
    // it.
    Model->ShowDay(Day(2));
    EXPECT_EQ(Model->Playlist().LineCount(), 3);
}

TEST_F(DayModelSaves, AFailedClockSaveKeepsTheClock)
{
    WritePlan(Day(4), u"Poranek"_s);
    Model->ShowDay(Day(4));
    ASSERT_EQ(Model->View(), TDayView::Future);
    const int Positions = Model->Clock().Count();
    // Marks the clock as needing a save without a real edit, so that leaving the page has
    // something to write.
    Model->Clock().SetModified(true);
    const QString File = DayFileName(TDayFileKind::Plan, Day(4));
    BlockFile(File);

    EXPECT_FALSE(Model->SwitchView(TDayView::Empty, true));
    EXPECT_EQ(Model->View(), TDayView::Future);
    EXPECT_EQ(Model->Clock().Count(), Positions);
    EXPECT_EQ(Model->Clock().Name(), u"Poranek"_s);
    EXPECT_TRUE(Model->Clock().Modified());

    UnblockFile(File);
    EXPECT_TRUE(Model->LeaveDay());
    EXPECT_EQ(PlanName(Day(4)), u"Poranek"_s);
}

TEST_F(DayModelSaves, ADamagedClockChosenForADayLeavesItsPlan)
{
    WritePlan(Day(4), u"Poranek"_s);
    const QByteArray Plan = ReadFileBytes(DayFileName(TDayFileKind::Plan, Day(4)));
    const QString Bad = HomeFile(u"Zepsuty.ctm"_s);
    // The length is given because the data contains zero bytes; without it the array would end at
    // the first one.
    WriteFileBytes(Bad, QByteArray("\xFF\xFE<\0c\0", 6));
    Model->ShowDay(Day(4));

    EXPECT_FALSE(Model->ChooseClock(Bad));
    ASSERT_EQ(DayDialogs->Messages.size(), 1);
    EXPECT_TRUE(DayDialogs->Messages[0].contains(Bad)) << DayDialogs->Messages[0].toStdString();
    EXPECT_TRUE(DayDialogs->Messages[0].contains(u"UTF-16"_s));
    EXPECT_EQ(Model->Clock().Name(), u"Poranek"_s);
    EXPECT_TRUE(Model->LeaveDay());
    // Compared byte for byte: neither the refused clock nor leaving the page may rewrite the plan.
    EXPECT_EQ(ReadFileBytes(DayFileName(TDayFileKind::Plan, Day(4))), Plan);
}

// Day playlists that no program wrote: each is refused with a reason instead of reading as an
// empty day.
TEST_F(DayModelSaves, DamagedDayPlaylistsAreReadErrors)
{
    struct TCase
    {
        const char *File;
        const char *Reason;
    };
    const TCase Cases[] = {
        {"empty.plp", "nie zawiera play listy"},
        {"binary.plp", "nie jest plikiem tekstowym"},
        {"utf16le.plp", "UTF-16"},
        {"truncated.plp", "nie zawiera play listy"},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.File);
        const QString Path = HomeFile(QString::fromLatin1(C.File));
        WriteFileBytes(Path, ReadFileBytes(TestDataPath(u"damaged/"_s + QString::fromLatin1(C.File))));
        try {
            ReadDayPlaylist(
                Path, nullptr, true, [](std::unique_ptr<TResultSongData>) {}, Library.get());
            // Reached only when the damaged file was read without throwing.
            ADD_FAILURE() << "read without an error";
        } catch (const EArError &E) {
            EXPECT_TRUE(E.Message().contains(QString::fromUtf8(C.Reason))) << E.Message().toStdString();
        }
    }
    // A sound playlist loses just its closing tag and what follows. Its rows are intact, yet it
    // must be refused like the others.
    QByteArray Cut = ReadFileBytes(TestDataPath(u"playlists/current.plp"_s));
    Cut.truncate(Cut.indexOf("</CurrentRoot>"));
    WriteFileBytes(HomeFile(u"cut.plp"_s), Cut);
    EXPECT_THROW(ReadDayPlaylist(
                     HomeFile(u"cut.plp"_s), nullptr, true, [](std::unique_ptr<TResultSongData>) {}, Library.get()),
                 EArError);
}
