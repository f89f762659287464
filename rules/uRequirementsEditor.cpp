/*
 * Answers the requirement dialog from snapshots of the working copy, so sorting never touches the
 * copy itself. CanAdd and ProposedHours read the same hours ordered by Begin, the first to see
 * whether there is room, the second to say where. Store writes a form without checking it, so
 * RangeValid has to be asked beforehand.
 */
#include "rules/uRequirementsEditor.h"

#include <algorithm>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

std::vector<TQRequirement> ByBegin(const TQuantitativeRequirements &List)
{
    std::vector<TQRequirement> Items = List.Snapshot();
    std::stable_sort(Items.begin(), Items.end(),
                     [](const TQRequirement &A, const TQRequirement &B) { return A.Begin() < B.Begin(); });
    return Items;
}

} // namespace

bool TRequirementsEditor::CanAdd() const
{
    const std::vector<TQRequirement> Items = ByBegin(FCopy);
    if (Items.empty() || Items.front().Begin() > 0 || Items.back().End() < 24)
        return true;
    // 0-6, 6-18 and 18-24 meet at each border and give false; 0-6 and 8-24 give true because 6 is
    // not 8.
    for (size_t I = 1; I < Items.size(); ++I)
        if (Items[I - 1].End() != Items[I].Begin())
            return true;
    return false;
}

void TRequirementsEditor::ProposedHours(int &Begin, int &End) const
{
    const std::vector<TQRequirement> Items = ByBegin(FCopy);
    if (Items.empty()) {
        Begin = 0;
        End = 6;
        return;
    }
    if (Items.front().Begin() > 0) {
        Begin = 0;
        End = Items.front().Begin();
        return;
    }
    // Inner gaps are searched only when the last requirement reaches 24; otherwise the tail goes
    // first: 0-6 and 10-18 propose 18-24, while 0-6 and 10-24 propose 6-10.
    if (Items.back().End() == 24) {
        for (size_t I = 1; I < Items.size(); ++I)
            if (Items[I - 1].End() != Items[I].Begin()) {
                Begin = Items[I - 1].End();
                End = Items[I].Begin();
                return;
            }
    }
    Begin = Items.back().End();
    End = 24;
}

bool TRequirementsEditor::RangeValid(int Begin, int End, int IgnoreId) const
{
    if (Begin >= End)
        return false;
    for (const TQRequirement &Other : FCopy.Snapshot())
        if (Other.Id() != IgnoreId && Begin < Other.End() && Other.Begin() < End)
            return false;
    return true;
}

TRequirementForm TRequirementsEditor::FormOf(const TQRequirement &Requirement)
{
    return {Requirement.Begin(), Requirement.End(), Requirement.Percent(), Requirement.Kind(), Requirement.Value()};
}

bool TRequirementsEditor::Store(const TRequirementForm &Form, TQRequirementEdit &Requirement)
{
    // Has to be compared before the setters below overwrite the old values.
    const bool Changed = FormOf(Requirement) != Form;
    Requirement.SetBegin(Form.Begin);
    Requirement.SetEnd(Form.End);
    Requirement.SetPercent(Form.Percent);
    // Without a kind the stored number stays, so one the program does not know survives an edit.
    if (Form.Kind)
        Requirement.SetKind(*Form.Kind);
    Requirement.SetValue(Form.Value);
    return Changed;
}

QString TRequirementsEditor::InvalidRangeText()
{
    return u"Niewłaściwy zakres"_s;
}
