#pragma once

#include <QFlags>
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

// What FillChoiceList offers besides the clock files.
enum class TTimerChoiceFlag { EmptyClock = 1, CreateNew = 2, FromFile = 4, AltIcon = 8, NoClock = 16 };
Q_DECLARE_FLAGS(TTimerChoiceFlags, TTimerChoiceFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(TTimerChoiceFlags)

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
    std::vector<TTimerChoice> FillChoiceList(TTimerChoiceFlags Flags) const;

private:
    int IndexOfPath(const QString &Path) const;
    bool Insert(TTimerFile File);

    QString FFolder;
    std::vector<TTimerFile> FFiles;
};
