#pragma once

#include <QList>
#include <QString>

class TDBSongsModule;

// An artist as the artists window edits it: the name, every alias in order (the first two are
// kept with the artist on the server, any further ones in the artist aliases file) and the
// frequency group.
struct TArtistRecord
{
    int Id = -1;
    QString Name;
    QList<int> Aliases;
    int FreqGroup = -1;
};

TArtistRecord ReadArtistRecord(TDBSongsModule &Module, int Id);
// The names of the aliases joined by ", " (the "Aliasy" column).
QString AliasNamesText(TDBSongsModule &Module, const QList<int> &Aliases);
// Another artist (a different id) already has Name, letter case ignored.
bool ArtistNameTaken(TDBSongsModule &Module, int Id, const QString &Name);
QString ArtistNameTakenText(const QString &Name);

// Creates the artist (Id -1) or stores its changes; the server is asked and must confirm before
// the library changes (the songs of a renamed artist show the new name at once). The artist's
// id, -1 when the server refused.
int StoreArtist(TDBSongsModule &Module, const TArtistRecord &Record);
// Gives each artist the frequency group (the group edit of several artists); the number changed.
int StoreArtistsFreqGroup(TDBSongsModule &Module, const QList<int> &Ids, int FreqGroup);
// Deletes the artist with its songs and albums, and every alias that named it.
void DeleteArtistWithAliases(TDBSongsModule &Module, int Id);
