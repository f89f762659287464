#pragma once

#include <QList>
#include <QString>

class TDBSongsModule;

// The albums of one artist as the "Albumy" dialog edits them: a working copy that reaches the
// library only through Store, so a cancelled dialog changes nothing.
class TAlbumsEditor
{
public:
    struct TEntry
    {
        int Id = -1; // -1 for an album not yet stored
        QString Title;
        int Year = -1;
        bool Changed = false;
    };

    void Load(TDBSongsModule &Module, int ArtistId);
    const QList<TEntry> &Entries() const { return FEntries; }
    // The entry indexes in the order shown: by year, then title.
    QList<int> Order() const;
    // "Title  (Year)", or the title alone without a year.
    static QString Text(const TEntry &Entry);
    int IndexOfId(int Id) const;

    // The entry with this title and year; an existing one is not added twice.
    int Add(const QString &Title, int Year);
    void Replace(int Index, const QString &Title, int Year);
    void Remove(int Index);
    // Adds, changes and deletes on the server what the copy changed; new entries get their ids.
    void Store(TDBSongsModule &Module);

private:
    int FArtistId = -1;
    QList<TEntry> FEntries;
    QList<int> FDeleted;
};
