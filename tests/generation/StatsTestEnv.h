/*
 * Stands in for the play server and the song library, so that tests of play statistics run in
 * memory and can check how often the server was asked. The questions of the fake history all pass
 * through one filter over the same map, so single and batch answers agree. Single and batch
 * questions raise separate counters, which lets a test tell one batch from many small calls. The
 * fixture holds both fakes and writes day files into the test's home folder, where the code under
 * test finds them by kind and date.
 */
#pragma once

#include "TestEnv.h"

#include "core/uArUtils.h"
#include "core/uFileUtils.h"
#include "db/uSongData.h"
#include "generation/uStatsCache.h"

#include <QMap>

#include <algorithm>
#include <map>

// The server's play history in memory, answering every question the way the server does and
// counting the exchanges.
class TFakePlayHistory : public IPlayHistory
{
public:
    // Moments stay in the order they were added and duplicates are kept, so two plays at the same
    // moment count as two.
    std::map<std::pair<bool, int>, QList<TDateTime>> Plays; // (artist?, id) -> moments
    int Requests = 0;
    // Raised once per call and not once per id: a batch for 50 ids adds 1.
    int BatchRequests = 0;

    void Add(int Id, bool IsArtist, TDateTime Moment) { Plays[{IsArtist, Id}].append(Moment); }

    // Both ends of the range are inclusive, and with Total the range is ignored. An id without
    // plays gives an empty list; find() is used because the method is const and operator[] would
    // add a key.
    QList<TDateTime> Within(int Id, bool IsArtist, TDateTime From, TDateTime To, bool Total) const
    {
        QList<TDateTime> Result;
        const auto It = Plays.find({IsArtist, Id});
        if (It != Plays.end())
            for (const TDateTime T : It->second)
                if (Total || (From <= T && T <= To))
                    Result.append(T);
        // Callers take last() as the latest play, which holds only after this sort.
        std::sort(Result.begin(), Result.end());
        return Result;
    }
    std::optional<QList<TDateTime>> PlayMoments(int Id, bool IsArtist, TDateTime From, TDateTime To,
                                                bool Total) override
    {
        ++Requests;
        return Within(Id, IsArtist, From, To, Total);
    }
    int CountPlays(int Id, bool IsArtist, TDateTime From, TDateTime To, bool Total) override
    {
        ++Requests;
        return int(Within(Id, IsArtist, From, To, Total).size());
    }
    bool LastPlayDate(int Id, bool IsArtist, TDateTime &Date) override
    {
        ++Requests;
        // The zeros are placeholders: Total is true, so the range is not compared. Without plays,
        // Date keeps the caller's value.
        const QList<TDateTime> All = Within(Id, IsArtist, 0, 0, true);
        if (All.isEmpty())
            return false;
        Date = All.last();
        return true;
    }
    std::optional<std::vector<TPlayStat>> PlayStats(const QList<int> &Ids, bool IsArtist, TDateTime From, TDateTime To,
                                                    bool Total) override
    {
        ++BatchRequests;
        std::vector<TPlayStat> Stats;
        for (const int Id : Ids) {
            const QList<TDateTime> In = Within(Id, IsArtist, From, To, Total);
            // An id without plays still gets an entry, with count 0 and date 0, so the result
            // matches Ids position by position.
            Stats.push_back({Id, int(In.size()), In.isEmpty() ? 0 : In.last()});
        }
        return Stats;
    }
    std::optional<std::vector<QList<TDateTime>>> ManyPlayMoments(const QList<int> &Ids, bool IsArtist, TDateTime From,
                                                                 TDateTime To, bool Total) override
    {
        ++BatchRequests;
        std::vector<QList<TDateTime>> Lists;
        for (const int Id : Ids)
            Lists.push_back(Within(Id, IsArtist, From, To, Total));
        return Lists;
    }
    std::optional<std::vector<TPlayStat>> PlayedStats(bool IsArtist, TDateTime From, TDateTime To, bool Total) override
    {
        ++BatchRequests;
        std::vector<TPlayStat> Stats;
        // No ids are given here, so the map itself is walked. Unlike in PlayStats, ids without
        // plays in the range are left out, and the rest come in ascending id order.
        for (const auto &[Key, Moments] : Plays) {
            const QList<TDateTime> In =
                Key.first == IsArtist ? Within(Key.second, IsArtist, From, To, Total) : QList<TDateTime>();
            if (!In.isEmpty())
                Stats.push_back({Key.second, int(In.size()), In.last()});
        }
        return Stats;
    }
};

// Just enough of a library for the light reading of day files: song id -> artist id.
class TFakeArtistLibrary : public IPlaylistLibrary
{
public:
    QMap<int, int> ArtistOf;
    bool LoadSongData(TSongData &, int) override { return false; }
    // A song missing from the map answers -1, not 0.
    int SongArtistId(int SongId) override { return ArtistOf.value(SongId, -1); }
    QString AddDayPlays(const QJsonArray &, const QJsonArray &) override { return {}; }
    bool Exists() override { return true; }
    bool IsLoaded() override { return true; }
    bool ChangeSong(int, const std::function<void(TDBSong &)> &) override { return false; }
    void ForEachSong(const std::function<void(TDBSong &)> &) override {}
};

class StatsTestEnv : public TTestEnv
{
protected:
    static TDateTime Day(int Y, int M, int D) { return EncodeDate(QDate(Y, M, D)); }
    static TDateTime At(TDateTime Day, int H, int Min = 0, int S = 0)
    {
        // The fraction of a day is added to the date: 6:30 is 23400 / 86400.0, about 0.2708. The
        // divisor must stay a double, since integer division would turn each time within the day
        // into 0.
        return Day + (H * 3600 + Min * 60 + S) / 86400.0;
    }

    // A current day file with one item per (song id, start in ms).
    void WriteCurrentDay(TDateTime Date, const QList<QPair<int, int>> &Items)
    {
        QString Text = QStringLiteral("<CurrentRoot>\r\n");
        // The attribute is called hour but takes the start in milliseconds.
        for (const auto &[SongId, Hour] : Items)
            Text += QStringLiteral("  <Item songId=\"%1\" hour=\"%2\" blank=\"0\"/>\r\n").arg(SongId).arg(Hour);
        Text += QStringLiteral("</CurrentRoot>\r\n");
        WriteFileBytes(HomeFile(DayFolderName(TDayFileKind::Current) + u'/' +
                                DateToFileName(DayFileExt(TDayFileKind::Current), Date)),
                       ToCp1250(Text));
    }
    void WriteHistoryDay(TDateTime Date)
    {
        WriteFileBytes(HomeFile(DayFolderName(TDayFileKind::History) + u'/' +
                                DateToFileName(DayFileExt(TDayFileKind::History), Date)),
                       QByteArray("<PalyList>\r\n</PalyList>\r\n"));
    }

    // Shared ownership lets the code under test hold the fakes while the test still fills them and
    // reads their counters.
    std::shared_ptr<TFakePlayHistory> History = std::make_shared<TFakePlayHistory>();
    std::shared_ptr<TFakeArtistLibrary> Library = std::make_shared<TFakeArtistLibrary>();
};
