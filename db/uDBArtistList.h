#pragma once

#include <QJsonObject>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <unordered_map>

struct TDBArtistData
{
    int Id = -1;
    QString Name;
    int Alias1 = -1;
    int Alias2 = -1;
    int FreqGroup = -1;
    bool Changed = false;

    // Sets the fields; true when any of them changed.
    bool Update(const QString &AName, int AAlias1, int AAlias2, int AFreqGroup);
    // The server record; default members left out, "id" only when asked for.
    QJsonObject ToJSON(bool WithId) const;
};

// The library's artists keyed (and ordered) by id. Guarded by the songs module's library lock.
class TDBArtistList
{
public:
    // Adding an id that is already present is ignored (false).
    bool Add(std::unique_ptr<TDBArtistData> Artist);
    TDBArtistData *Find(int Id) const;
    // First artist in id order whose name matches ignoring letter case, -1 when none.
    int FindIdByName(const QString &Name) const;
    bool Remove(int Id);
    // Every alias 1 or 2 that names Id becomes -1.
    void ClearAliasesTo(int Id);
    void ForEach(const std::function<void(const TDBArtistData &)> &Callback) const;
    int Count() const { return int(FItems.size()); }
    void Clear()
    {
        FItems.clear();
        FById.clear();
    }

private:
    std::map<int, std::unique_ptr<TDBArtistData>> FItems; // in id order, which the name look-ups need
    // Every song of a library load finds its artist: a hash answers without walking the tree.
    std::unordered_map<int, TDBArtistData *> FById;
};
