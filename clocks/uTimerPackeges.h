#pragma once

#include "core/uTDateTime.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// One entry of a package: a clock file, or none ("Brak zegara": the day gets no clock).
struct TTimerItem
{
    QString Path;
    bool HasClock() const { return !Path.isEmpty(); }
};

// A named list of clock files applied to consecutive days, in the order they were added.
class TTimerPackage
{
public:
    QString Id;
    QString Name;

    void SetClocks(const QStringList &Paths);
    void AddClock(const QString &Path) { FItems.push_back({Path}); }
    void DeleteClock(int Index);
    int ClockCount() const { return int(FItems.size()); }
    const TTimerItem &ClockAt(int Index) const { return FItems.at(Index); }
    // "Name (1 dzień)" or "Name (n dni)".
    QString Caption() const;

private:
    std::vector<TTimerItem> FItems;
};

// The clock packages ("zestawy.xml"), keyed by their id text in the order of that text.
class TTimerPackageList
{
public:
    static QString FileName(); // AppFilePath("zestawy.xml")

    // Replaces the list with the file's packages (none when it is missing). Read errors are
    // thrown to the caller, which reports them.
    void Load(const QString &Path);
    // Writes the file; a failure is logged and its message returned in ErrorText.
    bool Save(const QString &Path, QString *ErrorText = nullptr) const;
    // The file's text as written (CR LF lines).
    QString Text() const;

    TTimerPackage *NewPackage();
    bool Delete(const QString &Id);
    TTimerPackage *FindById(const QString &Id) const;
    int Count() const { return int(FItems.size()); }
    TTimerPackage *PackageAt(int Index) const;
    int LastId() const { return FLastId; }

private:
    TTimerPackage *Insert(std::unique_ptr<TTimerPackage> Package);

    std::vector<std::unique_ptr<TTimerPackage>> FItems;
    int FLastId = 0;
};

// The question before a package is applied. Overwrite: days of the range already have files
// and the question is Yes/No; otherwise it is OK/Cancel. True goes on.
using TPackageQuestion = std::function<bool(const QString &Text, bool Overwrite)>;

// Puts Package's clocks on the days from Day on, the last entry on Day, the one before it on
// the next day and so on; with the user's consent, days that already have files lose them
// first. The last day of the range, or nothing when the user declined or the package is empty.
// Throws EArError when a clock of the package cannot be read (before any day is touched) or a
// day's plan cannot be written.
std::optional<TDateTime> ApplyPackage(const TTimerPackage &Package, TDateTime Day, const TPackageQuestion &Ask);
