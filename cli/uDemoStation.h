#pragma once

#include "cli/uDemoNames.h"
#include "core/uArUtils.h"

#include <QJsonObject>
#include <QList>
#include <QDate>
#include <QString>

#include <array>
#include <functional>

class TClockModel;
class TDBSong;

// Builds the demonstration station in an empty program folder: a format a music director would
// recognise (current hits, recurrents, gold, new music and album tracks in realistic shares),
// the rules such a station sets, dayparted weekday and weekend clocks with a clock package put
// on the coming weeks, and the song library. Everything goes through the models' own objects and
// save routines, so the files are exactly what the program writes. Main thread only.
class TDemoStation
{
public:
    // Song categories of the station; 3 is also the category of the advert breaks.
    enum TDemoCategory { dcGold = 1, dcHits = 2, dcJingles = 3, dcNew = 4, dcRecurrent = 5, dcLibrary = 6 };

    using TProgress = std::function<void(const QString &Text)>;

    TDemoStation(int SongCount, quint32 Seed, TProgress Progress = {});

    // The settings and the rule files; runs before the modules start, which then load them.
    void WriteSettingsAndRules();
    // Needs the running modules: labels, artists, albums and songs in the library, then the
    // label restriction, the clock item definitions, the broadcast, the clocks and the package.
    void FillLibraryAndClocks();

    // The day the station starts on: its schedule's first day and the first day of the clock
    // package. Today unless set (a test that must not depend on the calendar picks one).
    void SetToday(const QDate &Today) { FToday = Today; }

    int SongsAdded() const { return FSongsAdded; }
    QString WeekdayClockPath() const;
    QString WeekendClockPath() const;
    // How many songs of the library a category gets for a library of SongCount songs.
    static int CategorySize(int Category, int SongCount);

    // Where the demonstration refuses to go: "konfig.dat" or a library already there.
    static QString RefusalFor(const QString &Folder);

    // Weeks of coming days that get their clock from the package.
    static constexpr int PlannedWeeks = 8;

private:
    QDate FToday = QDate::currentDate();
    struct TOptionIds
    {
        std::array<QList<int>, 6> Kinds;
        int Polish = -1;
        int English = -1;
        int Other = -1;
        QList<int> CalmTempos;
    };
    struct TArtist
    {
        int Id = -1;
        QList<int> Albums;
    };

    void WriteSettings();
    void WriteCharacteristicsAndCategories();
    void WriteRestrictions();
    void WriteRequirements();
    void WriteFlowRules();

    void AddLabels();
    void AddArtistsAndAlbums();
    void AddSongs();
    void AddJingles();
    TDBSong NewSong(int Category, int Number);
    // Sends one "updateSongs" batch and empties it; the new ids in the batch's order.
    QList<int> SendSongs(QList<QJsonObject> &Batch);
    void WriteLabelRestriction();
    void WriteClockItems();
    void WriteBroadcast();
    void WriteClocks();
    void WriteWeekdayClock(TClockModel &Clock);
    void WriteWeekendClock(TClockModel &Clock);
    void WritePackage();

    int Option(TCharKind Kind)
    {
        const QList<int> &Ids = FIds.Kinds.at(size_t(Kind));
        return Ids.at(FNames.Index(int(Ids.size())));
    }
    void Report(const QString &Text);

    int FSongCount;
    TDemoNames FNames;
    TProgress FProgress;
    TOptionIds FIds;
    int FNightRange = -1;
    int FWeekendRange = -1;
    int FHolidayRange = -1;
    int FGroupFree = -1;
    int FGroupHits = -1;
    int FGroupNew = -1;
    int FGroupRecurrent = -1;
    int FGroupGold = -1;
    int FGroupRare = -1;
    int FGroupArtists = -1;
    int FGroupRareArtists = -1;
    QList<int> FLabels;
    int FDisabledLabel = -1;
    QString FDisabledLabelName;
    QList<TArtist> FArtists;
    QList<int> FJingles;
    int FSongsAdded = 0;
};
