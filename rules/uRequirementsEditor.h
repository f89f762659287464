#pragma once

#include "rules/uQuantitativeRequirements.h"

#include <QString>

// What the requirement dialog edits.
struct TRequirementForm
{
    int Begin = 0;
    int End = 24;
    int Percent = 50;
    std::optional<TCharKind> Kind = TCharKind::Language; // nothing for a number of no kind
    int Value = -1;
    friend bool operator==(const TRequirementForm &, const TRequirementForm &) = default;
};

// The rules of the requirements window over its working copy: whether the day has room for
// another requirement, which hours a new one proposes, and which ranges the dialog accepts.
class TRequirementsEditor
{
public:
    explicit TRequirementsEditor(TQuantitativeRequirements &Copy) : FCopy(Copy) {}

    // Some hours of the day are not yet covered by a requirement (gaps count, overlaps do not
    // fill them).
    bool CanAdd() const;
    // Hours offered to a new requirement while CanAdd holds.
    void ProposedHours(int &Begin, int &End) const;
    // Begin before End and no common hour with another requirement than IgnoreId; ranges that
    // only touch do not overlap.
    bool RangeValid(int Begin, int End, int IgnoreId) const;

    static TRequirementForm FormOf(const TQRequirement &Requirement);
    // Stores the form; true when any value differs from what the requirement held.
    static bool Store(const TRequirementForm &Form, TQRequirementEdit &Requirement);

    // "Niewłaściwy zakres", shown while RangeValid fails.
    static QString InvalidRangeText();

private:
    TQuantitativeRequirements &FCopy;
};
