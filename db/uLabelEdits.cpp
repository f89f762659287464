/*
 * Edits labels in a private list and hands the outcome to the module in one call. Load fills the
 * list, Add, Rename and Remove touch only the list and the ids noted for deletion, and Store
 * passes both on and then loads again to show what the module now holds.
 */
#include "db/uLabelEdits.h"

#include "db/uDBSongsModule.h"

#include <QPair>

void TLabelsEditor::Load(TDBSongsModule &Module)
{
    // FNextKey is not reset, so keys from before a reload match nothing afterwards: three labels
    // with keys 0 to 2 come back as 3 to 5.
    FEntries.clear();
    FDeleted.clear();
    Module.ForEachLabel([this](int Id, const QString &Value) { Append(Id, Value); });
}

int TLabelsEditor::Append(int Id, const QString &Name)
{
    FEntries.append({FNextKey, Id, Name});
    return FNextKey++;
}

const TLabelsEditor::TEntry *TLabelsEditor::Find(int Key) const
{
    for (const TEntry &E : FEntries)
        if (E.Key == Key)
            return &E;
    return nullptr;
}

bool TLabelsEditor::NameTaken(const QString &Name) const
{
    for (const TEntry &E : FEntries)
        if (E.Name.compare(Name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

std::optional<int> TLabelsEditor::Add(const QString &Name)
{
    if (NameTaken(Name))
        return std::nullopt;
    return Append(-1, Name);
}

bool TLabelsEditor::Rename(int Key, const QString &Name)
{
    if (NameTaken(Name))
        return false;
    for (TEntry &E : FEntries)
        if (E.Key == Key)
            E.Name = Name;
    return true;
}

void TLabelsEditor::Remove(int Key)
{
    for (int I = 0; I < FEntries.size(); ++I)
        if (FEntries.at(I).Key == Key) {
            // A label that was never stored has no id to delete and just leaves the list.
            if (FEntries.at(I).Id >= 0)
                FDeleted << FEntries.at(I).Id;
            FEntries.removeAt(I);
            return;
        }
}

void TLabelsEditor::Store(TDBSongsModule &Module)
{
    QList<QPair<int, QString>> Edits;
    for (const TEntry &E : std::as_const(FEntries))
        Edits.append({E.Id, E.Name});
    Module.ApplyLabelEdits(Edits, FDeleted);
    FDeleted.clear();
    Load(Module);
}

int TLabelsEditor::StoredId(TDBSongsModule &Module, const QString &Name)
{
    int Found = -1;
    Module.ForEachLabel([&Found, &Name](int Id, const QString &Value) {
        // Compares case exactly, unlike NameTaken, and keeps the first match.
        if (Found < 0 && Value == Name)
            Found = Id;
    });
    return Found;
}
