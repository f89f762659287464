/*
 * Label lookups and edits run on one map kept in id order; Create alone calls the server function,
 * and stores the text only once that has returned an id.
 */
#include "db/uDBLabels.h"

bool TDBLabels::Add(int Id, const QString &Value)
{
    const auto It = FItems.find(Id);
    // With id 5 holding an empty text, Add(5, "Jazz") stores it and returns true; a following
    // Add(5, "Rock") returns false.
    if (It != FItems.end() && !It->second.isEmpty())
        return false;
    FItems[Id] = Value;
    return true;
}

QString TDBLabels::Value(int Id) const
{
    const auto It = FItems.find(Id);
    return It == FItems.end() ? QString() : It->second;
}

void TDBLabels::SetValue(int Id, const QString &Value)
{
    FItems[Id] = Value;
}

int TDBLabels::FindId(const QString &Value) const
{
    for (const auto &[Id, Text] : FItems)
        if (Text.compare(Value, Qt::CaseInsensitive) == 0)
            return Id;
    return -1;
}

int TDBLabels::Create(const QString &Value)
{
    const int Id = FAddLabel ? FAddLabel(Value) : -1;
    if (Id >= 0)
        FItems[Id] = Value;
    return Id;
}

void TDBLabels::ForEach(const std::function<void(int Id, const QString &Value)> &Callback) const
{
    for (const auto &[Id, Text] : FItems)
        Callback(Id, Text);
}
