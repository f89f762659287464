#include "DayTestEnv.h"

#include "core/uFileUtils.h"

#include <QDir>

#include <cerrno>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

class StoppedAcceptance : public TDayTestEnv
{
protected:
    void TearDown() override
    {
        SetWriteFault({});
        TDayTestEnv::TearDown();
    }

    // The disk is full for the day's history file only: the server has taken the plays by then.
    void FillDiskAtHistory()
    {
        SetWriteFault([](const QString &Path) { return Path.endsWith(u".plh"_s) ? ENOSPC : 0; });
    }

    // (song id, minute) of every play the server holds, sorted.
    QList<std::pair<int, TDateTime>> ServerPlays() const
    {
        auto Plays = History->Plays(false);
        std::sort(Plays.begin(), Plays.end());
        return Plays;
    }

    static QList<std::pair<int, TDateTime>> FullDayPlays(TDateTime Date)
    {
        return {{1, MinuteOf(Date, 0)},
                {2, MinuteOf(Date, SixHours)},
                {3, MinuteOf(Date, 2 * SixHours)},
                {4, MinuteOf(Date, 3 * SixHours)}};
    }
};

// The acceptance stops at the history file with the plays already on the server. Whatever the
// user does next, the day ends accepted with the playlist the server holds, each play once, and
// no play without its history row.
TEST_F(StoppedAcceptance, AFullDiskLeavesNoPhantomPlays)
{
    struct TFollowUp
    {
        const char *Name;
        std::function<void()> Run;
    };
    const TFollowUp FollowUps[] = {
        {"the day shown again", [this] { Model->ShowDay(Day(1)); }},
        {"the day generated anew and accepted",
         [this] {
             // What a generation used to do: write the day's current file over the playlist.
             WriteCurrent(Day(1), {{4, 0}, {3, SixHours}, {2, 2 * SixHours}, {1, 3 * SixHours}});
             Model->ShowDay(Day(1));
             Model->Accept();
         }},
        {"another day first",
         [this] {
             WriteFullDay(Day(2));
             Model->ShowDay(Day(2));
             Model->Accept();
             Model->ShowDay(Day(1));
         }},
    };
    for (const TFollowUp &F : FollowUps) {
        SCOPED_TRACE(F.Name);
        for (const TDateTime D : {Day(1), Day(2)})
            for (TDayFileKind Kind : {TDayFileKind::History, TDayFileKind::Current, TDayFileKind::Plan})
                QFile::remove(DayFileName(Kind, D));
        QFile::remove(AcceptingFileName(Day(1)));
        History->ClearHistory();
        DayDialogs->Messages.clear();

        WriteFullDay(Day(1));
        const QByteArray Accepted = ReadFileBytes(DayFileName(TDayFileKind::Current, Day(1)));
        Model->ShowDay(Day(1));
        FillDiskAtHistory();
        EXPECT_FALSE(Model->Accept());
        SetWriteFault({});
        ASSERT_FALSE(DayDialogs->Messages.isEmpty());
        const QString Told = DayDialogs->Messages.last();
        EXPECT_TRUE(Told.contains(DiskFullText(Home()))) << Told.toStdString();
        EXPECT_TRUE(Told.contains(u"zatwierdź dzień ponownie"_s)) << Told.toStdString();
        EXPECT_FALSE(Exists(TDayFileKind::History, Day(1)));
        EXPECT_EQ(ServerPlays(), FullDayPlays(Day(1)));

        F.Run();

        EXPECT_EQ(Model->DayState(Day(1)), TDayView::History);
        EXPECT_FALSE(QFileInfo::exists(AcceptingFileName(Day(1))));
        QList<std::pair<int, TDateTime>> Expected = FullDayPlays(Day(1));
        if (Exists(TDayFileKind::History, Day(2)))
            Expected += FullDayPlays(Day(2));
        std::sort(Expected.begin(), Expected.end());
        EXPECT_EQ(ServerPlays(), Expected);
        // A playlist written over the stopped one is not lost either.
        const QString Kept = DayFileName(TDayFileKind::Current, Day(1)) + u".bak"_s;
        if (QFileInfo::exists(Kept)) {
            EXPECT_NE(ReadFileBytes(Kept), Accepted);
        }
        QFile::remove(Kept);
    }
}

// The last line of defence: a playlist other than the one whose acceptance stopped is refused
// before any of its plays reach the server.
TEST_F(StoppedAcceptance, AnotherPlaylistIsRefusedWhileOneIsPending)
{
    WriteFullDay(Day(1));
    WriteFileBytes(AcceptingFileName(Day(1)), ReadFileBytes(DayFileName(TDayFileKind::Current, Day(1))));
    WriteCurrent(Day(1), {{4, 0}, {3, SixHours}, {2, 2 * SixHours}, {1, 3 * SixHours}});

    TResultModel Other(Dialogs, Library);
    Other.SetDay(Day(1));
    ASSERT_TRUE(Other.LoadCurrentFile(DayFileName(TDayFileKind::Current, Day(1))));
    EXPECT_FALSE(Other.AcceptDay(Day(1)));
    EXPECT_EQ(Other.AcceptError(), UnfinishedAcceptanceText(Day(1)));
    EXPECT_EQ(Library->AcceptCalls, 0);
    EXPECT_TRUE(QFileInfo::exists(AcceptingFileName(Day(1))));
}

// A run stopped between the history file and the marker's removal: the next acceptance of any
// day clears what was left beside the whole day.
TEST_F(StoppedAcceptance, AMarkerBesideAnAcceptedDayGoesWithTheNextAcceptance)
{
    WriteHistory(Day(1));
    WriteFileBytes(AcceptingFileName(Day(1)), "<PlayList/>\r\n");
    WriteFullDay(Day(2));
    Model->ShowDay(Day(2));
    ASSERT_TRUE(Model->Accept());
    EXPECT_FALSE(QFileInfo::exists(AcceptingFileName(Day(1))));
    EXPECT_TRUE(Exists(TDayFileKind::History, Day(1)));
}

} // namespace
