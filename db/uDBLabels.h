#pragma once

#include <QString>

#include <functional>
#include <map>

// The library's labels (id to text) in id order. Guarded by the songs module's library lock.
class TDBLabels
{
public:
    // Creates a label on the server and gives its id, -1 on failure (the songs module's AddLabel).
    using TAddLabelFunc = std::function<int(const QString &Value)>;

    explicit TDBLabels(TAddLabelFunc AddLabel = {}) : FAddLabel(std::move(AddLabel)) {}

    // A label whose id is loaded with a value is kept; an empty one may be replaced.
    bool Add(int Id, const QString &Value);
    bool Contains(int Id) const { return FItems.count(Id) > 0; }
    QString Value(int Id) const;
    void SetValue(int Id, const QString &Value);
    // First label in id order whose value matches ignoring letter case, -1 when none.
    int FindId(const QString &Value) const;
    // Creates the label on the server and adds it; its id, -1 on failure.
    int Create(const QString &Value);
    bool Remove(int Id) { return FItems.erase(Id) > 0; }
    void ForEach(const std::function<void(int Id, const QString &Value)> &Callback) const;
    int Count() const { return int(FItems.size()); }
    void Clear() { FItems.clear(); }

private:
    std::map<int, QString> FItems;
    TAddLabelFunc FAddLabel;
};
