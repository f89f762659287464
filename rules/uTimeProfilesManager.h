#pragma once

#include "core/uSaveResult.h"

#include <QString>
#include <QStringList>
#include <QTime>

#include <memory>
#include <vector>

// One stretch of the day, from Start to Stop.
struct TRangeData
{
    QTime Start;
    QTime Stop;
};

// A named list of day stretches; the export by profile writes one file per stretch.
class TTimeProfileData
{
public:
    explicit TTimeProfileData(QString Name) : FName(std::move(Name)) {}

    const QString &Name() const { return FName; }
    void SetName(const QString &Name) { FName = Name; }

    void AddRange(const QTime &Start, const QTime &Stop) { FRanges.push_back({Start, Stop}); }
    int RangeCount() const { return int(FRanges.size()); }
    const TRangeData &RangeAt(int Index) const { return FRanges.at(Index); }
    void ClearRanges() { FRanges.clear(); }

private:
    QString FName;
    std::vector<TRangeData> FRanges;
};

// The time profiles of profileczasowe.xml, sorted by name, names unique ignoring letter case.
// A fresh manager is loaded for each use; it is not shared between threads.
class TTimeProfilesManager
{
public:
    // Replaces the profiles with the file's; a missing file gives none without a message. A
    // time that cannot be read stops the load with a logged error, keeping what came before; a
    // damaged file is reported to the user. False for a failed or damaged load.
    bool Load();
    // Failures are logged and come back with the reason.
    TSaveResult Save();

    // nullptr when a profile of that name (ignoring case) exists.
    TTimeProfileData *AddProfile(const QString &Name);
    void Delete(const QString &Name);
    bool Exists(const QString &Name) const;
    int Count() const { return int(FProfiles.size()); }
    TTimeProfileData *ProfileAt(int Index) const { return FProfiles.at(Index).get(); }
    // Keeps the name order after a profile was renamed.
    void Sort();

    QStringList FileLines() const;
    static QString FileName();

private:
    int IndexOf(const QString &Name) const;

    std::vector<std::unique_ptr<TTimeProfileData>> FProfiles;
};

// The long time format of the program's locale ("HH:mm:ss"); reading also takes "H:mm" and
// single-digit fields, and refuses anything that is not a time of day.
QString ProfileTimeToText(const QTime &Time);
bool TextToProfileTime(const QString &Text, QTime &Time);
