#pragma once

#include <QString>

#include <vector>

// One clock file of the clocks folder.
struct TTimerFile
{
    QString Path;
    QString Name;
    bool Present = true;

    // The name is the clock's "name", or the file name without folder and extension.
    static TTimerFile Create(const QString &Path);
};

// An entry of a clock choice list: Key is the clock path or one of the special keys, empty for
// "Pusty zegar" and "Brak zegara"; Special entries are drawn in blue.
struct TTimerChoice
{
    QString Key;
    QString Caption;
    bool Special = false;
    bool AltIcon = false;
};

// Flags of FillChoiceList.
enum TTimerChoiceFlag : int { tcEmptyClock = 1, tcCreateNew = 2, tcFromFile = 4, tcAltIcon = 8, tcNoClock = 16 };

inline const QString TimerFromFileKey = QStringLiteral("_tio_from__file__");
inline const QString TimerCreateNewKey = QStringLiteral("_tio_create__new__");

// The clock files of a folder (normally ClocksFolder), sorted by name ignoring case; of files
// with the same name only the first is listed.
class TTimerList
{
public:
    explicit TTimerList(QString Folder = QString());

    // The folder searched; ClocksFolder when none was given.
    QString Folder() const;
    // Re-reads the folder's "*.ctm" files; true when an entry was added or removed.
    bool Refresh(bool Clear = false);
    bool Add(const QString &Path);
    // Removes the entry and deletes its file.
    bool Delete(const QString &Path);
    QString NameOf(const QString &Path) const; // empty when not listed
    int Count() const { return int(FFiles.size()); }
    const TTimerFile &At(int Index) const { return FFiles.at(Index); }
    std::vector<TTimerChoice> FillChoiceList(int Flags) const;

private:
    int IndexOfPath(const QString &Path) const;
    bool Insert(TTimerFile File);

    QString FFolder;
    std::vector<TTimerFile> FFiles;
};
