/*
 * Keeps albums in an ordered map that owns them, beside a hash of plain pointers for finding them
 * by id, so each change has to reach both.
 */
#include "db/uDBAlbumList.h"

bool TDBAlbumList::Add(std::unique_ptr<TDBAlbum> Album)
{
    // A new id gets an empty slot here, filled below. A rejected album is freed when the call
    // returns.
    auto &Slot = FItems[Album->Id];
    if (Slot && !Slot->Title.isEmpty())
        return false;
    Slot = std::move(Album);
    // Replacing an untitled album frees the old object, so its pointer in the hash must be
    // overwritten.
    FById[Slot->Id] = Slot.get();
    return true;
}

TDBAlbum *TDBAlbumList::Find(int Id) const
{
    const auto It = FById.find(Id);
    return It == FById.end() ? nullptr : It->second;
}

int TDBAlbumList::FindId(const QString &Title, int ArtistId) const
{
    for (const auto &[Id, Album] : FItems)
        if (Album->ArtistId == ArtistId && Album->Title.compare(Title, Qt::CaseInsensitive) == 0)
            return Id;
    return -1;
}

QList<TDBAlbum> TDBAlbumList::OfArtist(int ArtistId) const
{
    QList<TDBAlbum> Result;
    for (const auto &Entry : FItems)
        if (Entry.second->ArtistId == ArtistId)
            Result.append(*Entry.second);
    return Result;
}

void TDBAlbumList::RemoveOfArtist(int ArtistId)
{
    // The hash goes first: its test reads albums that the next line frees.
    std::erase_if(FById, [ArtistId](const auto &Entry) { return Entry.second->ArtistId == ArtistId; });
    std::erase_if(FItems, [ArtistId](const auto &Entry) { return Entry.second->ArtistId == ArtistId; });
}

bool TDBAlbumList::Remove(int Id)
{
    FById.erase(Id);
    return FItems.erase(Id) > 0;
}
