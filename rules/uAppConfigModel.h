#pragma once

#include "core/uAppConfig.h"

#include <QList>
#include <QString>

#include <functional>

// What the settings window edits: the program settings of "konfig.dat", the four frequency
// group references of the rule files and the two cutting flags of the category table.
struct TAppConfigValues
{
    QString ClocksFolder;
    QString PlaylistsFolder;
    // Frequency group ids, -1 for none (an unticked box).
    int DefArtGr = -1;
    int DefSongGr = -1;
    int GlobArtGr = -1;
    int GlobSongGr = -1;
    bool CanCut = true;
    bool NoCutHighPriority = false; // "Utwory z kategorii o wysokim priorytecie, nie mogą być skracane"
    int MethodIndex = 0;            // 0 "Metoda A", 1 "Metoda B", 2 "Naprzemiennie metody A i B"
    bool ByOldestPlay = false;
    int MarginDays = DefaultMarginDays;
    int ErrorAction = reStop;
    friend bool operator==(const TAppConfigValues &, const TAppConfigValues &) = default;
};

struct TFreqGroupEntry
{
    int Id = -1;
    QString Name;
};

// The model behind the settings window. The rule objects (ArFreqGroups, ArOptions) must exist.
class TAppConfigModel
{
public:
    // Asked for a folder that does not exist; true creates it. The folder is taken either way.
    using TAskCreateFolder = std::function<bool(const QString &Question)>;

    static constexpr int MinMarginDays = 1;
    static constexpr int MaxMarginDays = 100;

    // The values in memory as the window shows them; a group reference that names no group
    // shows as none.
    static TAppConfigValues Current();
    // The frequency groups in the groups' order, or sorted by name for the default lists.
    static QList<TFreqGroupEntry> FreqGroups(bool SortedByName);

    static int MethodIndexOf(TRandMethods Methods);
    static TRandMethods MethodsOf(int MethodIndex, bool ByOldestPlay);

    // Stores the values: "konfig.dat" only when one of its settings changed, then the
    // frequency groups file and the characteristic and category files. False when a file could
    // not be written; "konfig.dat" reports its own failure to the user, a rule file's path goes
    // to FailedRuleFile for the caller to report.
    static bool Apply(const TAppConfigValues &Values, const TAskCreateFolder &AskCreate,
                      QString *FailedRuleFile = nullptr);

private:
    static void EnsureFolder(const QString &Folder, const TAskCreateFolder &AskCreate);
};
