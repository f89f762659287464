/*
 * Edits a working list of one artist's albums and turns the differences into library calls. Load
 * fills the list and drops earlier edits, Add, Replace and Remove touch only the list, and Store
 * sends the outcome. Entries are addressed by position in FEntries, so an index is good only until
 * the next Remove or Load.
 */
#include "db/uAlbumEdits.h"

#include "db/uDBSongsModule.h"

#include <algorithm>

void TAlbumsEditor::Load(TDBSongsModule &Module, int ArtistId)
{
    FArtistId = ArtistId;
    FEntries.clear();
    FDeleted.clear();
    QList<TDBAlbum> Albums;
    Module.AlbumsOfArtist(ArtistId, Albums);
    for (const TDBAlbum &A : std::as_const(Albums))
        FEntries.append({A.Id, A.Title, A.Year, false});
}

QList<int> TAlbumsEditor::Order() const
{
    QList<int> Order;
    for (int I = 0; I < FEntries.size(); ++I)
        Order << I;
    // Sorts positions, not entries, so the indexes that Replace and Remove take stay valid. Albums
    // without a year (-1) come first.
    std::sort(Order.begin(), Order.end(), [this](int A, int B) {
        const TEntry &X = FEntries.at(A);
        const TEntry &Y = FEntries.at(B);
        return X.Year != Y.Year ? X.Year < Y.Year : X.Title.localeAwareCompare(Y.Title) < 0;
    });
    return Order;
}

QString TAlbumsEditor::Text(const TEntry &Entry)
{
    return Entry.Year == -1 ? Entry.Title : QStringLiteral("%1  (%2)").arg(Entry.Title).arg(Entry.Year);
}

int TAlbumsEditor::IndexOfId(int Id) const
{
    // Entries not yet stored all share id -1, so a search for -1 finds nothing.
    for (int I = 0; I < FEntries.size(); ++I)
        if (FEntries.at(I).Id == Id && Id != -1)
            return I;
    return -1;
}

int TAlbumsEditor::Add(const QString &Title, int Year)
{
    for (int I = 0; I < FEntries.size(); ++I)
        if (FEntries.at(I).Year == Year && FEntries.at(I).Title == Title)
            return I;
    FEntries.append({-1, Title, Year, true});
    return int(FEntries.size()) - 1;
}

void TAlbumsEditor::Replace(int Index, const QString &Title, int Year)
{
    if (Index < 0 || Index >= FEntries.size())
        return;
    FEntries[Index].Title = Title;
    FEntries[Index].Year = Year;
    FEntries[Index].Changed = true;
}

void TAlbumsEditor::Remove(int Index)
{
    if (Index < 0 || Index >= FEntries.size())
        return;
    // An album added and removed before Store has no id and needs no delete call.
    if (FEntries.at(Index).Id != -1)
        FDeleted << FEntries.at(Index).Id;
    FEntries.removeAt(Index);
}

void TAlbumsEditor::Store(TDBSongsModule &Module)
{
    for (TEntry &E : FEntries) {
        if (!E.Changed)
            continue;
        // The new id is kept in the entry, so a later edit updates this album instead of adding a
        // second one.
        if (E.Id == -1)
            E.Id = Module.AddAlbum(E.Title, FArtistId, E.Year);
        else
            Module.UpdateAlbum(E.Id, E.Title, E.Year);
        E.Changed = false;
    }
    for (int Id : std::as_const(FDeleted))
        Module.DeleteAlbum(Id);
    FDeleted.clear();
}
