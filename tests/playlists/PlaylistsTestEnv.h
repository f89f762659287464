/*
 * Gives playlist tests a song library held in memory, scripted dialogs and a fixture that fills
 * the global options and clock list. A test adds songs and queues answers first, runs the code
 * under test, then reads what the two fakes recorded. The library and the dialogs are shared
 * pointers, so a model and the test look at the same objects. SetUp builds both afresh, which
 * means nothing recorded carries over from one test to the next.
 */
#pragma once

#include "TestEnv.h"

#include "clocks/uCategory.h"
#include "clocks/uClockObjList.h"
#include "core/uArUtils.h"
#include "core/uFileUtils.h"
#include "core/uMsgLog.h"
#include "db/uDBSong.h"
#include "db/uSongData.h"
#include "playlists/uPlaylistDialogs.h"
#include "playlists/uPlaylistLibrary.h"
#include "playlists/uResultSongData.h"
#include "rules/uArOptions.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

#include <cmath>
#include <deque>
#include <map>
#include <memory>

// A library held in memory; records what would have gone to the server's play history.
class TFakeLibrary : public IPlaylistLibrary
{
public:
    // Using an Id again destroys the song stored before and puts a new one in its place, so
    // references returned earlier for that Id must not be kept. Mix is in milliseconds, and -1
    // leaves the song without a mix mark.
    TDBSong &AddSong(int Id, int ArtistId, const QString &Artist, const QString &Title, int PlayTime,
                     const QString &Category = QStringLiteral("1"), int Mix = -1)
    {
        auto &Song = Songs[Id];
        Song = std::make_unique<TDBSong>(Id);
        Song->Art_Id = ArtistId;
        Song->Art_Name = Artist;
        Song->Title = Title;
        Song->Song_Time = PlayTime;
        Song->Category = Category;
        Song->Cues.Mix = Mix;
        return *Song;
    }

    bool LoadSongData(TSongData &Data, int SongId) override
    {
        const auto It = Songs.find(SongId);
        if (It != Songs.end())
            FillSongDataFromDBSong(Data, *It->second);
        // Runs for unknown songs too: a length still at -1 becomes 0, so callers can add it to a
        // start without stepping back by a millisecond. The return value alone tells whether the
        // song was found.
        if (Data.PlayTime == -1)
            Data.SetPlayTime(0);
        return It != Songs.end();
    }
    int SongArtistId(int SongId) override
    {
        const auto It = Songs.find(SongId);
        return It == Songs.end() ? -1 : It->second->Art_Id;
    }
    // Keeps the server's rule: a play is one (id, minute) slot and a slot already held is not
    // recorded again. FailWith makes the server refuse, recording nothing.
    QString AddDayPlays(const QJsonArray &Plays, const QJsonArray &ArtistPlays) override
    {
        // Counted before the refusal below, so a test can tell a refused call from one that was
        // not made.
        ++AcceptCalls;
        if (!FailWith.isEmpty())
            return FailWith;
        // Songs and artists are compared with their own lists, since both use plain ids that may
        // coincide. A call that brings nothing new appends no batch, so the list sizes count
        // batches with at least one new play.
        for (auto [Sent, Held] : {std::pair(Plays, &SentSongPlays), std::pair(ArtistPlays, &SentArtistPlays)})
            if (const QJsonArray New = Missing(Sent, *Held); !New.isEmpty())
                Held->append(New);
        return {};
    }
    bool Exists() override { return true; }
    bool IsLoaded() override { return Loaded; }
    bool ChangeSong(int SongId, const std::function<void(TDBSong &)> &Change) override
    {
        const auto It = Songs.find(SongId);
        if (It == Songs.end())
            return false;
        Change(*It->second);
        return true;
    }
    void ForEachSong(const std::function<void(TDBSong &)> &Callback) override
    {
        // The map is ordered by key, so songs are visited by ascending id whatever order they were
        // added in.
        for (auto &Entry : Songs)
            Callback(*Entry.second);
    }

    std::map<int, std::unique_ptr<TDBSong>> Songs;
    QList<QJsonArray> SentSongPlays;
    QList<QJsonArray> SentArtistPlays;
    int AcceptCalls = 0;
    QString FailWith;
    bool Loaded = true;

private:
    // Returns the plays that are not yet held, matching one for one: two equal plays sent against
    // one held leave one in the result.
    static QJsonArray Missing(const QJsonArray &Plays, const QList<QJsonArray> &Held)
    {
        const auto Slot = [](const QJsonValue &Play) {
            return std::pair(Play.toObject().value(QStringLiteral("id")).toInt(),
                             qint64(std::llround(Play.toObject().value(QStringLiteral("date")).toDouble() * 1440.0)));
        };
        std::map<std::pair<int, qint64>, int> Count;
        for (const QJsonArray &Batch : Held)
            for (const QJsonValue &Play : Batch)
                ++Count[Slot(Play)];
        QJsonArray Result;
        // A slot not seen before gets a count of 0 here and goes to the result. N is a reference,
        // so the decrement uses up one held play for the rest of the loop.
        for (const QJsonValue &Play : Plays)
            if (int &N = Count[Slot(Play)]; N > 0)
                --N;
            else
                Result.append(Play);
        return Result;
    }
};

// Answers questions from a queue (Yes when it runs dry) and records everything shown.
class TFakeDialogs : public IPlaylistDialogs
{
public:
    bool AskYesNo(TDialogKind, const QString &Text) override
    {
        // Recorded before the answer is chosen, so a refused question is listed as well.
        Questions.append(Text);
        if (Answers.empty())
            return true;
        const bool Answer = Answers.front();
        Answers.pop_front();
        return Answer;
    }
    void ShowMessage(TDialogKind, const QString &Text) override { Messages.append(Text); }
    std::optional<int> PickSong(const TBaseClockObject *Item, const TPickPlace &Place) override
    {
        // A null item is recorded as an empty name. Pick is not used up, so every later call
        // returns the same song until the test changes it; an unset Pick acts as cancelling.
        PickedFor.append(Item ? Item->Name() : QString());
        PickedAt.push_back(Place);
        return Pick;
    }

    std::deque<bool> Answers;
    QStringList Questions;
    QStringList Messages;
    QStringList PickedFor;
    std::vector<TPickPlace> PickedAt;
    std::optional<int> Pick;
};

// Song categories 1 ("Muzyka"), 2 ("Jingle") and 3 ("Reklama"); 1 mixes into 1 with the song's
// own mix mark and into 2 with a fixed 2 seconds; nothing mixes out of 2 or 3. Clock items 10
// "Przeboje" (category item), 20 "Reklama" and 30 "Serwis" (blank items).
class TPlaylistsTestEnv : public TTestEnv
{
protected:
    void SetUp() override
    {
        TTestEnv::SetUp();
        FlushLog();
        ArOptions = std::make_unique<TArOptions>();
        TArSongCategories &Cats = ArOptions->Categories();
        // Id 14 serves clock item 30, so rows made from that item carry category 14.
        for (const auto &[Id, Name] : {std::pair{1, u"Muzyka"}, {2, u"Jingle"}, {3, u"Reklama"}, {14, u"BRK"}}) {
            TArSongCat Cat;
            Cat.id = Id;
            Cat.name = QString::fromUtf16(Name);
            Cats.AddCategory(Cat);
        }
        // ParseMixText takes the position of the category in the list, not its id, hence the
        // lookup. A bare "1" uses the song's own mark, while "2(2)" fixes two seconds.
        Cats.ParseMixText(Cats.IndexOfId(1), QStringLiteral("1,2(2)"));

        ClockObjList = std::make_unique<TClockObjList>();
        auto Hits = std::make_unique<TCategory>();
        Hits->SetName(QStringLiteral("Przeboje"));
        ClockObjList->Add(std::move(Hits), 10);
        AddBlankItem(20, QStringLiteral("Reklama"), QStringLiteral("Blok reklamowy"), 3, 60);
        AddBlankItem(30, QStringLiteral("Serwis"), QStringLiteral("Wiadomości"), 14, 120);

        Library = std::make_shared<TFakeLibrary>();
        Dialogs = std::make_shared<TFakeDialogs>();
    }

    void TearDown() override
    {
        // Released in the reverse order of SetUp and before the base class cleans up.
        ClockObjList.reset();
        ArOptions.reset();
        TTestEnv::TearDown();
    }

    // Works on the global ClockObjList, which must exist already and takes ownership of the item.
    // Seconds really are seconds, unlike the song lengths: 120 here becomes a row of 120000 ms.
    static void AddBlankItem(int Id, const QString &Name, const QString &Info, int SCat, int Seconds)
    {
        auto Item = std::make_unique<TBlankCategory>();
        Item->SetName(Name);
        Item->SetInfo(Info);
        Item->SetSCat(SCat);
        Item->SetPlayTime(Seconds);
        ClockObjList->Add(std::move(Item), Id);
    }

    // Everything logged since SetUp (or the last call).
    QString LoggedText()
    {
        FlushLog();
        // The log is stored in code page 1250, so it is converted before tests compare Polish
        // letters.
        return FromCp1250(ReadFileBytes(HomeFile(QStringLiteral("rotaplanner.log"))));
    }

    std::shared_ptr<TFakeLibrary> Library;
    std::shared_ptr<TFakeDialogs> Dialogs;
};

// "hh:mm:ss.zzz" in milliseconds, so expected starts can be written as times.
inline int T(const char *Text)
{
    // The fraction may be left out, and the hour may reach 24 to express the end of a day:
    // "24:00:05.000" is 86405000.
    return TimeTextToMs(QString::fromLatin1(Text));
}
