/*
 * Keeps the artists in an ordered map that owns them, with a hash of plain pointers for finding
 * them by id; Add, Remove and Clear keep the two in step.
 */
#include "db/uDBArtistList.h"

#include "db/uJSONObjWriter.h"

bool TDBArtistData::Update(const QString &AName, int AAlias1, int AAlias2, int AFreqGroup)
{
    // Compared before the assignments, after which no difference would be left to see.
    const bool Diff = Name != AName || Alias1 != AAlias1 || Alias2 != AAlias2 || FreqGroup != AFreqGroup;
    Name = AName;
    Alias1 = AAlias1;
    Alias2 = AAlias2;
    FreqGroup = AFreqGroup;
    return Diff;
}

QJsonObject TDBArtistData::ToJSON(bool WithId) const
{
    TJSONObjWriter W;
    // Members equal to their default are left out, so the default -2 keeps even an id of -1 in the
    // record.
    if (WithId)
        W.WriteInt(QStringLiteral("id"), Id, -2);
    W.WriteStr(QStringLiteral("name"), Name);
    W.WriteInt(QStringLiteral("alias1"), Alias1, -1);
    W.WriteInt(QStringLiteral("alias2"), Alias2, -1);
    W.WriteInt(QStringLiteral("freqGroup"), FreqGroup, -1);
    return W.GetObject();
}

bool TDBArtistList::Add(std::unique_ptr<TDBArtistData> Artist)
{
    const int Id = Artist->Id;
    // The pointer is taken before the move, which may leave Artist empty.
    TDBArtistData *Added = Artist.get();
    if (!FItems.try_emplace(Id, std::move(Artist)).second)
        return false;
    FById[Id] = Added;
    return true;
}

TDBArtistData *TDBArtistList::Find(int Id) const
{
    const auto It = FById.find(Id);
    return It == FById.end() ? nullptr : It->second;
}

int TDBArtistList::FindIdByName(const QString &Name) const
{
    for (const auto &[Id, Artist] : FItems)
        if (Artist->Name.compare(Name, Qt::CaseInsensitive) == 0)
            return Id;
    return -1;
}

bool TDBArtistList::Remove(int Id)
{
    FById.erase(Id);
    return FItems.erase(Id) > 0;
}

void TDBArtistList::ClearAliasesTo(int Id)
{
    for (auto &Entry : FItems) {
        TDBArtistData &A = *Entry.second;
        // Both fields are tested, as both may name Id. The other alias does not move up: 5 and 8
        // without 5 become -1 and 8.
        if (A.Alias1 == Id)
            A.Alias1 = -1;
        if (A.Alias2 == Id)
            A.Alias2 = -1;
    }
}

void TDBArtistList::ForEach(const std::function<void(const TDBArtistData &)> &Callback) const
{
    // The callback must not remove the artist it is given, since that would invalidate this loop's
    // iterator.
    for (const auto &Entry : FItems)
        Callback(*Entry.second);
}
