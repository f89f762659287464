#pragma once

#include "rules/uArOptions.h"

#include <QString>

#include <array>

// The working state of the characteristic options window: copies of the six option lists and
// their last ids, edited freely and given back to the rule object only on confirmation. Names
// within a kind stay unique ignoring letter case; ids are never reused.
class TCharOptionsEditor
{
public:
    explicit TCharOptionsEditor(const TArOptions &Options);

    // The kind's options as the window lists them: sorted by name ignoring letter case. Showing
    // a kind makes that order the one the kind keeps on confirmation.
    const TCharOptionList &Shown(TCharKind Kind);
    const TCharOptionList &Copy(TCharKind Kind) const { return FLists.at(size_t(Kind)); }
    int LastId(TCharKind Kind) const { return FLastIds.at(size_t(Kind)); }

    // Each answers the error text the dialog shows, or an empty text when done.
    QString Add(TCharKind Kind, const QString &Name);
    QString Rename(TCharKind Kind, int Id, const QString &Name);
    void Delete(TCharKind Kind, int Id);
    bool Modified() const { return FModified; }

    // Hands the lists and last ids to Options (not saved).
    void ApplyTo(TArOptions &Options) const;

private:
    QString DuplicateError(TCharKind Kind, const QString &Name) const;
    void SortShown(TCharKind Kind);

    std::array<TCharOptionList, 6> FLists;
    std::array<int, 6> FLastIds{};
    std::array<bool, 6> FShown{};
    bool FModified = false;
};
