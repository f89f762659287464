/*
 * Edits copies of the option lists and last ids taken in the constructor, so the rule object
 * changes only when ApplyTo copies them back. Add and Rename first ask DuplicateError, then change
 * the list. Shown marks a kind as displayed, and from then on each addition or renaming sorts that
 * kind again; a kind never shown keeps the order it came in.
 */
#include "rules/uCharOptionsEditor.h"

#include <QList>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

TCharOptionsEditor::TCharOptionsEditor(const TArOptions &Options)
{
    for (TCharKind Kind : AllCharKinds) {
        FLists[size_t(Kind)] = *Options.Options(Kind);
        FLastIds[size_t(Kind)] = Options.GetLastId(Kind);
    }
}

void TCharOptionsEditor::SortShown(TCharKind Kind)
{
    TCharOptionList &List = FLists[size_t(Kind)];
    QList<TCharOptionList::TOption> Items = List.Items();
    // Being stable, the sort leaves names that differ only in letter case in their previous order.
    std::stable_sort(Items.begin(), Items.end(),
                     [](const auto &A, const auto &B) { return A.Name.compare(B.Name, Qt::CaseInsensitive) < 0; });
    List.Clear();
    for (const auto &Item : std::as_const(Items))
        List.Add(Item.Id, Item.Name);
}

const TCharOptionList &TCharOptionsEditor::Shown(TCharKind Kind)
{
    FShown[size_t(Kind)] = true;
    SortShown(Kind);
    return FLists[size_t(Kind)];
}

QString TCharOptionsEditor::DuplicateError(TCharKind Kind, const QString &Name) const
{
    // The edited option counts too: renaming it to a case variant of itself is refused as well.
    if (FLists[size_t(Kind)].IndexOfName(Name) >= 0)
        return u"Opcja \"%1\" już istnieje."_s.arg(Name);
    return {};
}

QString TCharOptionsEditor::Add(TCharKind Kind, const QString &Name)
{
    const QString Error = DuplicateError(Kind, Name);
    if (!Error.isEmpty())
        return Error;
    // Counted up only after the name is accepted, so a refusal uses no id. Delete never lowers it:
    // after 7 is deleted the next option gets 8.
    const int Id = ++FLastIds[size_t(Kind)];
    FLists[size_t(Kind)].Add(Id, Name);
    if (FShown[size_t(Kind)])
        SortShown(Kind);
    FModified = true;
    return {};
}

QString TCharOptionsEditor::Rename(TCharKind Kind, int Id, const QString &Name)
{
    const QString Error = DuplicateError(Kind, Name);
    if (!Error.isEmpty())
        return Error;
    TCharOptionList &List = FLists[size_t(Kind)];
    const int Index = List.IndexOfId(Id);
    // An unknown id changes nothing, yet answers the empty text that also stands for success.
    if (Index < 0)
        return {};
    List.SetNameAt(Index, Name);
    if (FShown[size_t(Kind)])
        SortShown(Kind);
    FModified = true;
    return {};
}

void TCharOptionsEditor::Delete(TCharKind Kind, int Id)
{
    TCharOptionList &List = FLists[size_t(Kind)];
    const int Index = List.IndexOfId(Id);
    if (Index < 0)
        return;
    // Removing an entry keeps the rest in order, so no new sort is needed.
    List.Delete(Index);
    FModified = true;
}

void TCharOptionsEditor::ApplyTo(TArOptions &Options) const
{
    for (TCharKind Kind : AllCharKinds) {
        *Options.Options(Kind) = FLists[size_t(Kind)];
        Options.SetLastId(Kind, FLastIds[size_t(Kind)]);
    }
}
