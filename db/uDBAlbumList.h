#pragma once

#include <QList>
#include <QString>

#include <map>
#include <memory>
#include <unordered_map>

struct TDBAlbum
{
    int Id = -1;
    QString Title;
    int ArtistId = -1;
    int Year = -1;
};

// The library's albums keyed (and ordered) by id. Guarded by the songs module's library lock.
class TDBAlbumList
{
public:
    // An album whose id is loaded with a title is kept; an untitled one may be replaced.
    bool Add(std::unique_ptr<TDBAlbum> Album);
    TDBAlbum *Find(int Id) const;
    // First album in id order of that artist whose title matches ignoring letter case.
    int FindId(const QString &Title, int ArtistId) const;
    QList<TDBAlbum> OfArtist(int ArtistId) const;
    void RemoveOfArtist(int ArtistId);
    bool Remove(int Id);
    int Count() const { return int(FItems.size()); }
    void Clear()
    {
        FItems.clear();
        FById.clear();
    }

private:
    std::map<int, std::unique_ptr<TDBAlbum>> FItems; // in id order, which the title look-ups need
    // Every song of a library load finds its album: a hash answers without walking the tree.
    std::unordered_map<int, TDBAlbum *> FById;
};
