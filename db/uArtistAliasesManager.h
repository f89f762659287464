#pragma once

#include "core/uSaveResult.h"

#include <QList>
#include <QString>

#include <map>
#include <memory>

// Alias artist ids of one artist, without duplicates, in insertion order.
using TArtistAliases = QList<int>;

// Open-ended artist alias lists ("artalisy.xml" in the program folder): which other artists
// count as the same artist when generation keeps an artist's songs apart. Used on the main
// thread only (generation runs there too), so it has no lock.
class TArtistAliasesManager
{
public:
    static QString FileName(); // "artalisy.xml"

    void Load();
    // Writes the file only when modified; the flag stays set when writing fails.
    TSaveResult Save();
    TArtistAliases GetAliases(int ArtistId) const;
    void SetAliases(int ArtistId, const TArtistAliases &Ids);
    void RemoveArtist(int ArtistId);
    bool Modified() const { return FModified; }

private:
    std::map<int, TArtistAliases> FItems;
    bool FModified = false;
};

extern std::unique_ptr<TArtistAliasesManager> ArtistAliases;
void InitArtistAliases();
// Saves when modified and frees ArtistAliases; a failed save is thrown as EArError after freeing.
void DoneArtistAliases();
