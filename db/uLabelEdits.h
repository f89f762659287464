#pragma once

#include <QList>
#include <QString>

#include <optional>

class TDBSongsModule;

// The library's labels as the "Etykiety" window edits them: a working copy that reaches the
// library only through Store, so a cancelled window changes nothing. Each entry keeps a key of
// its own, stable while entries come and go, since a new label has no id yet.
class TLabelsEditor
{
public:
    struct TEntry
    {
        int Key = -1;
        int Id = -1; // -1 for a label not yet stored
        QString Name;
    };

    static QString TakenText() { return QStringLiteral("Podana etykieta już istnieje."); }

    void Load(TDBSongsModule &Module);
    const QList<TEntry> &Entries() const { return FEntries; }
    const TEntry *Find(int Key) const;
    // Label names are unique without regard to letter case.
    bool NameTaken(const QString &Name) const;
    // The new entry's key; nothing when the name is taken.
    std::optional<int> Add(const QString &Name);
    // False when the name is taken, by this entry as well: a new name may not differ from the
    // old one only in case.
    bool Rename(int Key, const QString &Name);
    void Remove(int Key);
    // Sends the renames, the new labels and the deletions to the library.
    void Store(TDBSongsModule &Module);
    // The stored label's id of Name, -1 when there is none.
    static int StoredId(TDBSongsModule &Module, const QString &Name);

private:
    int Append(int Id, const QString &Name);

    QList<TEntry> FEntries;
    QList<int> FDeleted;
    int FNextKey = 0;
};
