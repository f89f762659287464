/*
 * Keeps a song library and a server's plays in plain in-memory maps that a test can read and alter
 * directly, and writes one accepted day that fits them. WriteAcceptedDay fills the library first,
 * then builds the day's rows from it, saves them as a history file and returns the matching plays.
 * It does not touch the server, so the caller has to store the returned plays there before
 * reconciling. Plays are kept sorted on both paths, so that two days can be compared with ==.
 */
#pragma once

// A small library and a server history of whole days, for reconciliation without a server.
#include "core/uTDateTime.h"
#include "core/uTimeUnits.h"
#include "db/uDBSong.h"
#include "db/uSongData.h"
#include "playlists/uPlaylistLibrary.h"
#include "playlists/uDayPlaylistFiles.h"
#include "playlists/uResultSongData.h"
#include "reconcile/uReconcile.h"

#include <QJsonArray>

#include <map>
#include <memory>

class TSmallLibrary : public IPlaylistLibrary
{
public:
    void Add(int Id, int ArtistId, const QString &Artist, const QString &Title, int Length)
    {
        auto Song = std::make_unique<TDBSong>(Id);
        Song->Art_Id = ArtistId;
        Song->Art_Name = Artist;
        Song->Title = Title;
        Song->Song_Time = Length;
        Song->Category = QStringLiteral("1");
        // Pads the id with zeros to six digits: 17 becomes 000017.mp2.
        Song->Details.FileName = QStringLiteral("%1.mp2").arg(Id, 6, 10, QChar(u'0'));
        Songs[Id] = std::move(Song);
    }
    bool LoadSongData(TSongData &, int) override { return false; }
    // Looks before indexing, because operator[] on an unknown id would insert a null pointer that
    // ForEachSong would then dereference.
    int SongArtistId(int SongId) override { return Songs.count(SongId) ? Songs[SongId]->Art_Id : -1; }
    QString AddDayPlays(const QJsonArray &, const QJsonArray &) override { return {}; }
    bool Exists() override { return true; }
    bool IsLoaded() override { return true; }
    bool ChangeSong(int, const std::function<void(TDBSong &)> &) override { return false; }
    // Goes in ascending id order, as std::map keeps it, so results do not depend on the order of
    // Add.
    void ForEachSong(const std::function<void(TDBSong &)> &Callback) override
    {
        for (auto &Entry : Songs)
            Callback(*Entry.second);
    }

    std::map<int, std::unique_ptr<TDBSong>> Songs;
};

// The server's history of whole days; Refuse makes every replacement fail.
class TFakeServer : public IReconcileServer
{
public:
    // An unknown day comes back as empty plays, not as nullopt, and gets an entry in Days through
    // operator[]. The error text is left untouched.
    std::optional<TDayPlays> DayPlays(TDateTime Day, QString &) override { return Days[qint64(Day)]; }
    QString ReplaceDayPlays(TDateTime Day, const TDayPlays &Plays) override
    {
        // Counted before the refusal, so failed attempts are included. Tests that compare the
        // counter have to take their snapshot after them.
        ++Replacements;
        if (Refuse)
            return QStringLiteral("serwer odmówił");
        Days[qint64(Day)] = Plays;
        // A caller may send plays in any order; sorting here makes the stored day comparable with
        // sorted expected plays.
        Days[qint64(Day)].Sort();
        return {};
    }

    std::map<qint64, TDayPlays> Days;
    // May be switched between calls. A refused replacement leaves Days as it was and returns a
    // non-empty text, while success returns an empty one.
    bool Refuse = false;
    int Replacements = 0;
};

inline int AtTime(int H, int M, int S = 0)
{
    return ((H * 60 + M) * 60 + S) * 1000;
}

// Four songs in Library and their accepted Day: three of them around an advert block, as
// acceptance leaves a day. The plays acceptance sent for it.
inline TDayPlays WriteAcceptedDay(TDateTime Day, TSmallLibrary &Library)
{
    TDayPlays Plays;
    Library.Add(1, 10, QStringLiteral("Łzy"), QStringLiteral("Agnieszka"), 205000);
    Library.Add(2, 20, QStringLiteral("Kult"), QStringLiteral("Arahja"), 220000);
    Library.Add(3, 30, QStringLiteral("Perfect"), QStringLiteral("Autobiografia"), 300000);
    Library.Add(4, 40, QStringLiteral("Lady Pank"), QStringLiteral("Mniej niż zero"), 240000);
    // The accepted day: three songs around an advert block, as acceptance leaves it.
    const struct
    {
        // SongId is -1 for the advert and is not looked up then. The block fills its gap exactly:
        // song 1 ends at 10:00:00 + 205 s = 10:03:25, and 95 s more gives 10:05:00, where song 2
        // starts. Song 4 stays out of the day, which leaves tests a known song to add.
        int Hour, SongId;
        bool Blank;
    } Rows[] = {
        {AtTime(10, 0), 1, false}, {AtTime(10, 3, 25), -1, true}, {AtTime(10, 5), 2, false}, {AtTime(10, 9), 3, false}};
    QList<TResultSongData> Data;
    for (const auto &R : Rows) {
        TResultSongData Row;
        Row.Hour = R.Hour;
        Row.Blank = R.Blank;
        if (R.Blank) {
            Row.Title = QStringLiteral("Blok reklamowy");
            Row.SetPlayTime(95000);
        } else {
            const TDBSong &Song = *Library.Songs[R.SongId];
            Row.ArtName = Song.Art_Name;
            Row.Title = Song.Title;
            Row.SetPlayTime(Song.Song_Time);
            // Plays carry the minute of the day, not milliseconds: 10:05 is 605. Each song adds
            // one play for itself and one for its artist, and the advert adds none.
            Plays.Songs.append({R.SongId, R.Hour / MsPerMinute});
            Plays.Artists.append({Song.Art_Id, R.Hour / MsPerMinute});
        }
        Data.append(Row);
    }
    // Addresses are taken after Data is complete, since an append could move the rows and leave
    // earlier pointers dangling.
    QList<const TResultSongData *> Pointers;
    for (const TResultSongData &Row : Data)
        Pointers.append(&Row);
    SaveHistoryFile(Pointers, true, Day);
    Plays.Sort();
    return Plays;
}
