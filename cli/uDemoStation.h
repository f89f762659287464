#pragma once

#include "cli/uDemoNames.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <array>
#include <functional>

// Builds the demonstration station in an empty program folder: the settings, every rule file,
// the clock item definitions, a broadcast, a 24-hour clock, a clock package and a song library.
// Everything goes through the models' own objects and save routines, so the files are exactly
// what the program writes. Main thread only.
class TDemoStation
{
public:
    // Song categories of the station.
    enum TDemoCategory { dcMusic = 1, dcHits = 2, dcJingles = 3, dcNew = 4 };

    using TProgress = std::function<void(const QString &Text)>;

    TDemoStation(int SongCount, quint32 Seed, TProgress Progress = {});

    // The settings and the rule files; runs before the modules start, which then load them.
    void WriteSettingsAndRules();
    // Needs the running modules: labels, artists, albums and songs in the library, then the
    // label restriction, the clock item definitions, the broadcast, the clock and the package.
    void FillLibraryAndClocks();

    int SongsAdded() const { return FSongsAdded; }
    QString ClockPath() const;

    // Where the demonstration refuses to go: "konfig.dat" or a library already there.
    static QString RefusalFor(const QString &Folder);

private:
    struct TOptionIds
    {
        std::array<QList<int>, 6> Kinds;
        int Polish = -1;
        int Ballad = -1;
        int Eighties = -1;
        QList<int> CalmTempos;
    };

    void WriteSettings();
    void WriteCharacteristicsAndCategories();
    void WriteRestrictions();
    void WriteRequirements();

    void AddLabels();
    void AddArtistsAndAlbums();
    void AddSongs();
    void AddJingles();
    // Sends one "updateSongs" batch and empties it; the new ids in the batch's order.
    QList<int> SendSongs(QList<QJsonObject> &Batch);
    void WriteLabelRestriction();
    void WriteClockItems();
    void WriteBroadcast();
    void WriteClock();
    void WritePackage();

    int Option(int Kind) { return FIds.Kinds.at(Kind).at(FNames.Index(int(FIds.Kinds.at(Kind).size()))); }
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
    int FGroupRare = -1;
    int FGroupArtists = -1;
    QList<int> FLabels;
    int FDisabledLabel = -1;
    QString FDisabledLabelName;
    struct TArtist
    {
        int Id = -1;
        QList<int> Albums;
    };
    QList<TArtist> FArtists;
    QList<int> FJingles;
    int FSongsAdded = 0;
};
