/*
 * Keeps the sorted list of clock files from which choice lists are built. Refresh matches the
 * folder's files to the entries by path, while Insert orders them by name, so a new file is listed
 * only when both its path and its name are free. Names come from inside the files, which are read
 * when an entry is created; a path already listed keeps its name until the list is cleared.
 */
#include "clocks/uTimerList.h"

#include "clocks/uClockFiles.h"
#include "core/uAppConfig.h"
#include "rules/HTMLParser.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

using namespace Qt::StringLiterals;

TTimerFile TTimerFile::Create(const QString &Path)
{
    TTimerFile F;
    F.Path = Path;
    // A file that cannot be parsed still gets an entry: the exception leaves the name empty and
    // the file name steps in, so "noc.v2.ctm" is listed as "noc.v2".
    try {
        const auto Parser = ParseXmlFile(Path);
        if (const TTagNode *Clock = FindChildTag(Parser->Root(), u"clock"_s))
            F.Name = Clock->AttrText(u"name"_s);
    } catch (...) {
        F.Name.clear();
    }
    if (F.Name.isEmpty())
        F.Name = QFileInfo(Path).completeBaseName();
    return F;
}

TTimerList::TTimerList(QString Folder) : FFolder(std::move(Folder))
{}

QString TTimerList::Folder() const
{
    // Decided on each call, so a list made before the settings are loaded still follows
    // ClocksFolder.
    return FFolder.isEmpty() ? ClocksFolder : FFolder;
}

int TTimerList::IndexOfPath(const QString &Path) const
{
    for (int I = 0; I < Count(); ++I)
        if (FFiles[I].Path.compare(Path, Qt::CaseInsensitive) == 0)
            return I;
    return -1;
}

bool TTimerList::Insert(TTimerFile File)
{
    auto Less = [](const TTimerFile &A, const QString &Name) { return A.Name.compare(Name, Qt::CaseInsensitive) < 0; };
    // Finds the first entry not less than the new name: either its equal, which refuses the file
    // ("noc" when "Noc" is listed), or the place that keeps the order.
    auto Pos = std::lower_bound(FFiles.begin(), FFiles.end(), File.Name, Less);
    if (Pos != FFiles.end() && Pos->Name.compare(File.Name, Qt::CaseInsensitive) == 0)
        return false;
    FFiles.insert(Pos, std::move(File));
    return true;
}

bool TTimerList::Add(const QString &Path)
{
    if (IndexOfPath(Path) >= 0)
        return false;
    return Insert(TTimerFile::Create(Path));
}

bool TTimerList::Refresh(bool Clear)
{
    bool Changed = false;
    if (Clear) {
        Changed = !FFiles.empty();
        FFiles.clear();
    }
    // Entries lose their mark, files found again restore it, and what stays unmarked is erased at
    // the end. New entries start with Present set, so they survive.
    for (TTimerFile &F : FFiles)
        F.Present = false;
    const QDir Dir(Folder());
    const QStringList Names = Dir.entryList({u"*.ctm"_s}, QDir::Files, QDir::Name);
    for (const QString &Name : Names) {
        const QString Path = Dir.filePath(Name);
        const int Index = IndexOfPath(Path);
        if (Index >= 0)
            FFiles[Index].Present = true;
        else
            Changed = Insert(TTimerFile::Create(Path)) || Changed;
    }
    const auto Removed = std::erase_if(FFiles, [](const TTimerFile &F) { return !F.Present; });
    return Changed || Removed > 0;
}

bool TTimerList::Delete(const QString &Path)
{
    const int Index = IndexOfPath(Path);
    if (Index < 0)
        return false;
    QFile::remove(FFiles[Index].Path);
    FFiles.erase(FFiles.begin() + Index);
    return true;
}

QString TTimerList::NameOf(const QString &Path) const
{
    const int Index = IndexOfPath(Path);
    return Index >= 0 ? FFiles[Index].Name : QString();
}

std::vector<TTimerChoice> TTimerList::FillChoiceList(TTimerChoiceFlags Flags) const
{
    std::vector<TTimerChoice> List;
    if (Flags.testFlag(TTimerChoiceFlag::FromFile))
        List.push_back({TimerFromFileKey, u"Załaduj z pliku"_s, true, false});
    if (Flags.testFlag(TTimerChoiceFlag::CreateNew))
        List.push_back({TimerCreateNewKey, u"Utwórz nowy"_s, true, false});
    for (const TTimerFile &F : FFiles)
        List.push_back({F.Path, F.Name, false, Flags.testFlag(TTimerChoiceFlag::AltIcon)});
    // Both entries carry the empty key, so at most one is offered; EmptyClock wins over NoClock.
    if (Flags.testFlag(TTimerChoiceFlag::EmptyClock))
        List.push_back({QString(), u"Pusty zegar"_s, true, false});
    else if (Flags.testFlag(TTimerChoiceFlag::NoClock))
        List.push_back({QString(), u"Brak zegara"_s, true, false});
    return List;
}
