#pragma once

#include "PlaylistsTestEnv.h"

#include "clocks/uClockModel.h"
#include "core/uAppConfig.h"
#include "playlists/uDayModel.h"
#include "playlists/uResultModel.h"
#include "playlists/uStatTasks.h"
#include "rules/uArTimeRanges.h"

#include <QDate>
#include <QFileInfo>
#include <QJsonObject>

#include <deque>
#include <map>
#include <vector>

// The day questions answered from a queue (Yes when it runs dry); the MIX export succeeds
// unless told otherwise.
class TFakeDayDialogs : public IDayDialogs
{
public:
    bool AskYesNo(TDialogKind, const QString &Text) override { return Answer(Text); }
    bool AskOkCancel(const QString &Text) override { return Answer(Text); }
    bool AskStepBackAccepted(const QString &Text) override { return Answer(Text); }
    void ShowMessage(TDialogKind, const QString &Text) override { Messages.append(Text); }
    std::optional<int> PickSong(const TBaseClockObject *, const TPickPlace &) override { return std::nullopt; }
    bool ExportDayMix(TResultModel &Playlist, TDateTime Day) override
    {
        MixExports.append({Day, Playlist.LineCount()});
        return MixWorks;
    }

    bool Answer(const QString &Text)
    {
        Questions.append(Text);
        if (Answers.empty())
            return true;
        const bool Result = Answers.front();
        Answers.pop_front();
        return Result;
    }

    std::deque<bool> Answers;
    QStringList Questions;
    QStringList Messages;
    QList<std::pair<TDateTime, int>> MixExports; // day and number of lines
    bool MixWorks = true;
};

// The server's play history is what the fake library was sent.
class TFakePlayHistory : public IDayPlayHistory
{
public:
    explicit TFakePlayHistory(std::shared_ptr<TFakeLibrary> Library) : FLibrary(std::move(Library)) {}

    void ClearHistory() override
    {
        ++Clears;
        FLibrary->SentSongPlays.clear();
        FLibrary->SentArtistPlays.clear();
    }

    // Every recorded (id, moment), in the order sent.
    QList<std::pair<int, TDateTime>> Plays(bool IsArtist) const
    {
        QList<std::pair<int, TDateTime>> Result;
        for (const QJsonArray &Batch : IsArtist ? FLibrary->SentArtistPlays : FLibrary->SentSongPlays)
            for (const QJsonValue &V : Batch)
                Result.append({V.toObject().value(u"id").toInt(), V.toObject().value(u"date").toDouble()});
        return Result;
    }

    int Clears = 0;

private:
    std::shared_ptr<TFakeLibrary> FLibrary;
};

// Days from 1 March 2021 on; the schedule starts on 1 March. Songs 1..4 (category 3, no mixing)
// of artists 101..104, each 6 hours long, so four of them cover a day.
class TDayTestEnv : public TPlaylistsTestEnv
{
protected:
    void SetUp() override
    {
        TPlaylistsTestEnv::SetUp();
        ClocksFolder = HomeFile(QStringLiteral("Zegary"));
        ArTimeRanges = std::make_unique<TArTimeRanges>();
        ASSERT_TRUE(ArTimeRanges->SetFirst(Day(1) + 0.5));
        for (int Id = 1; Id <= 4; ++Id)
            Library->AddSong(Id, 100 + Id, QStringLiteral("W%1").arg(Id), QStringLiteral("T%1").arg(Id), SixHours,
                             QStringLiteral("3"));
        DayDialogs = std::make_shared<TFakeDayDialogs>();
        History = std::make_shared<TFakePlayHistory>(Library);
        Model = std::make_unique<TDayModel>(DayDialogs, Library, History);
        Model->SetTaskSink([this](const ITaskDataPtr &Task) { Tasks.push_back(Task); });
    }

    void TearDown() override
    {
        Model.reset();
        ArTimeRanges.reset();
        ClocksFolder.clear();
        TPlaylistsTestEnv::TearDown();
    }

    static constexpr int SixHours = 6 * 3600 * 1000;

    static TDateTime Day(int DayOfMarch) { return EncodeDate(QDate(2021, 3, DayOfMarch)); }

    // (song id, start) rows written as the current playlist of the day, as a generation saves it.
    void WriteCurrent(TDateTime Date, const QList<std::pair<int, int>> &Rows)
    {
        TResultModel Playlist(Dialogs, Library);
        Playlist.SetDay(Date);
        for (const auto &[SongId, Start] : Rows)
            ASSERT_TRUE(Playlist.AddResultItem({.SongId = SongId,
                                                .Start = Start,
                                                .ItemId = 10,
                                                .SongCategory = 3,
                                                .Length = SixHours,
                                                .PlayLength = SixHours}));
        ASSERT_TRUE(Playlist.SaveCurrentFile(DayFileName(TDayFileKind::Current, Date), true));
    }
    // Songs 1..4 back to back from midnight: a complete day.
    void WriteFullDay(TDateTime Date)
    {
        WriteCurrent(Date, {{1, 0}, {2, SixHours}, {3, 2 * SixHours}, {4, 3 * SixHours}});
    }
    void WriteHistory(TDateTime Date)
    {
        WriteFileBytes(DayFileName(TDayFileKind::History, Date), "<PalyList>\r\n</PalyList>\r\n");
    }

    // A clock file named Name with one position of clock item 10.
    QString WriteClock(const QString &Name)
    {
        TClockModel Clock;
        Clock.SetName(Name);
        Clock.DropItem(*ClockObjList->FindById(10), 0);
        const QString Path = ClocksFolder + u'/' + Name + QStringLiteral(".ctm");
        EXPECT_TRUE(Clock.SaveClock(Path, true));
        return Path;
    }
    void WritePlan(TDateTime Date, const QString &Name)
    {
        TClockModel Clock;
        Clock.SetDayClock(Date, WriteClock(Name));
        ASSERT_TRUE(Clock.SaveClock(Clock.FileName(), true));
    }
    // The clock name kept in the day's plan file; empty without one.
    static QString PlanName(TDateTime Date)
    {
        const QString Path = ExistingDayFileName(TDayFileKind::Plan, Date);
        if (Path.isEmpty())
            return {};
        TClockModel Clock;
        Clock.LoadClock(Path);
        return Clock.Name();
    }
    static bool Exists(TDayFileKind Kind, TDateTime Date) { return !ExistingDayFileName(Kind, Date).isEmpty(); }

    // (song id, start) pairs of the plays queued to leave the last-play cache, per day.
    std::map<TDateTime, QList<std::pair<int, int>>> DroppedPlays() const
    {
        std::map<TDateTime, QList<std::pair<int, int>>> Result;
        for (const ITaskDataPtr &Task : Tasks)
            if (const auto *Remove = dynamic_cast<const TRemoveSongsPlay *>(Task.get()))
                for (int I = 0; I < Remove->Starts().Count(); ++I)
                    Result[Remove->Day()].append({Remove->Starts().Keys(I), Remove->Starts().Values(I)});
        return Result;
    }

    std::shared_ptr<TFakeDayDialogs> DayDialogs;
    std::shared_ptr<TFakePlayHistory> History;
    std::unique_ptr<TDayModel> Model;
    std::vector<ITaskDataPtr> Tasks;
};

// A day's moment at whole minutes, as acceptance records plays.
inline TDateTime MinuteOf(TDateTime Date, int StartMs)
{
    return Date + double(StartMs / 60000) / 1440.0;
}
