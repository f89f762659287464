/*
 * Keeps labels as pairs of id and name, ordered by name, and tells whether either of two label ids
 * is among them. Load and Save hand the same FFileState to the restriction file helpers. Changes
 * set FModified, and Shutdown writes the file only while that flag is set.
 */
#include "rules/uArDisabledLabels.h"

#include "rules/HTMLParser.h"
#include "rules/uArRestrictions.h"

#include <algorithm>

std::unique_ptr<TArDisabledLabels> ArDisabledLabels;

namespace {
const QString RootTag = QStringLiteral("labels");
}

QString TArDisabledLabels::FileName()
{
    return QStringLiteral("etykiety.xml");
}

void TArDisabledLabels::Load()
{
    Clear();
    LoadRestrictionFile(
        FileName(), RootTag,
        [this](TTagNode *Root) {
            // Label names come from the library and stand in the file as they are: the id is what
            // counts, so a name that the reader cannot take back whole only spoils the display.
            for (const TTagNode *Node : FindTags(Root, QStringLiteral("lab")))
                Add(Node->Attr(QStringLiteral("val")), Node->AttrInt(QStringLiteral("id"), -1));
        },
        FFileState);
    // Clear and Add both set the flag, so it is reset once the list matches what was read.
    FModified = false;
}

QStringList TArDisabledLabels::FileLines() const
{
    QStringList Lines;
    Lines << QStringLiteral("<%1>").arg(RootTag);
    // The name is filled in last, so a "%2" inside it is not taken for a placeholder.
    for (const TLabel &Label : FLabels)
        Lines << QStringLiteral("%1<lab id=\"%2\" val=\"%3\"/>").arg(IndentText(1)).arg(Label.Id).arg(Label.Name);
    Lines << QStringLiteral("</%1>").arg(RootTag);
    return Lines;
}

TSaveResult TArDisabledLabels::Save()
{
    TSaveResult Result = SaveRestrictionFile(FileName(), FileLines(), FFileState);
    if (Result)
        FModified = false;
    return Result;
}

TSaveResult TArDisabledLabels::Shutdown()
{
    return FModified ? Save() : TSaveResult();
}

bool TArDisabledLabels::IsDisabled(int LabelA, int LabelB) const
{
    // Entries without a valid id are skipped; otherwise one stored with -1 would match a label
    // passed as -1.
    return std::any_of(FLabels.begin(), FLabels.end(),
                       [=](const TLabel &L) { return L.Id >= 0 && (L.Id == LabelA || L.Id == LabelB); });
}

void TArDisabledLabels::Add(const QString &Name, int Id)
{
    // Only the id decides what is a duplicate. Entries with a negative id are never treated as
    // known, so several can stand side by side.
    const bool Known =
        Id >= 0 && std::any_of(FLabels.begin(), FLabels.end(), [Id](const TLabel &L) { return L.Id == Id; });
    if (Known)
        return;
    // A name equal but for letter case goes behind those already present, which keeps their order
    // across load and save.
    auto Pos = std::upper_bound(FLabels.begin(), FLabels.end(), Name, [](const QString &N, const TLabel &L) {
        return QString::compare(N, L.Name, Qt::CaseInsensitive) < 0;
    });
    FLabels.insert(Pos, TLabel{Name, Id});
    FModified = true;
}

void TArDisabledLabels::Delete(int Index)
{
    if (Index < 0 || Index >= Count())
        return;
    FLabels.erase(FLabels.begin() + Index);
    FModified = true;
}

void TArDisabledLabels::Clear()
{
    FLabels.clear();
    FModified = true;
}
