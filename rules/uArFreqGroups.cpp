/*
 * Holds the groups that limit how often songs and artists are played, along with four references
 * to groups, and keeps them in an XML file. Load clears the object and lets ReadRoot pass each
 * group through Add, which settles ids, duplicates and position; FileLines writes them back in the
 * stored order. The list owns its groups and hands out raw pointers. SongGroup and ArtistGroup
 * pick the group that applies, falling back on a global reference. Changes made through the
 * methods raise a shared modified flag that Shutdown checks before saving.
 */
#include "rules/uArFreqGroups.h"

#include "core/uArUtils.h"
#include "rules/HTMLParser.h"
#include "rules/uArRestrictions.h"

#include <algorithm>

std::unique_ptr<TArFreqGroups> ArFreqGroups;

namespace {

const QString RootTag = QStringLiteral("groups");

// Compares the ids as text, so 10 comes before 9 and the order runs 1, 10, 2. The search in Add
// depends on the list being sorted by this same rule.
bool KeyLess(int A, int B)
{
    return QString::number(A) < QString::number(B);
}

} // namespace

// ---- TArFreqGroup -------------------------------------------------------------------------

void TArFreqGroup::LoadFromNode(const TTagNode *Node)
{
    Id = Node->AttrInt(QStringLiteral("id"), -1);
    Name = Node->AttrText(QStringLiteral("name"));
    Freq = Node->AttrInt(QStringLiteral("freq"), -1);
    FPeriod = TArFreqPeriod(Node->AttrInt(QStringLiteral("fperiod"), int(TArFreqPeriod::Days)));
    Max = Node->AttrInt(QStringLiteral("max"), -1);
    MPeriod = TArMaxPeriod(Node->AttrInt(QStringLiteral("mperiod"), int(TArMaxPeriod::Day)));
    ReadOnly = Node->AttrBool(QStringLiteral("readOnly"), false);
}

QString TArFreqGroup::FileLine(int Indent) const
{
    return QStringLiteral("%1<group id=\"%2\" name=\"%3\" freq=\"%4\" fperiod=\"%5\" max=\"%6\" "
                          "mperiod=\"%7\" readOnly=\"%8\"/>")
        .arg(IndentText(Indent))
        .arg(Id)
        .arg(EscapeXmlText(Name))
        .arg(Freq)
        .arg(int(FPeriod))
        .arg(Max)
        .arg(int(MPeriod))
        .arg(BoolToText(ReadOnly));
}

// A month counts as 30 days: 30 * 24 = 720 hours. The default branch is reachable because
// LoadFromNode casts the file's number to the enum unchecked.
int MaxPeriodHours(const TArFreqGroup &Group)
{
    if (Group.Max == -1)
        return -1;
    switch (Group.MPeriod) {
    case TArMaxPeriod::Hour: return 1;
    case TArMaxPeriod::Day: return 24;
    case TArMaxPeriod::Week: return 168;
    case TArMaxPeriod::Month: return 720;
    default: return -1;
    }
}

// ---- TArFreqGroups ------------------------------------------------------------------------

QString TArFreqGroups::FileName()
{
    return QStringLiteral("grupy.xml");
}

void TArFreqGroups::Load()
{
    // Clear empties the list only, so the last id and the references are reset separately.
    Clear();
    FLastId = 0;
    FDefSongGr = FDefArtGr = FGlobSongGr = FGlobArtGr = -1;
    LoadRestrictionFile(
        FileName(), RootTag, [this](TTagNode *Root) { ReadRoot(Root); }, FFileState);
    // Add marks the object as modified for each group read; loading is no change, so the flag is
    // cleared last.
    FModified = false;
}

void TArFreqGroups::ReadRoot(const TTagNode *Root)
{
    // Read before the groups, since Add takes the next id from it for a group that has none.
    FLastId = Root->AttrInt(QStringLiteral("lastId"), 0);
    FDefSongGr = Root->AttrInt(QStringLiteral("defSongGr"), -1);
    FDefArtGr = Root->AttrInt(QStringLiteral("defArtGr"), -1);
    FGlobSongGr = Root->AttrInt(QStringLiteral("globSongGr"), -1);
    FGlobArtGr = Root->AttrInt(QStringLiteral("globArtGr"), -1);
    for (const TTagNode *Node : FindTags(Root, QStringLiteral("group"))) {
        auto Group = std::make_unique<TArFreqGroup>();
        Group->LoadFromNode(Node);
        Add(std::move(Group));
    }
}

QStringList TArFreqGroups::FileLines() const
{
    QStringList Lines;
    Lines << QStringLiteral("<%1 lastId=\"%2\" defSongGr=\"%3\" defArtGr=\"%4\" globSongGr=\"%5\" "
                            "globArtGr=\"%6\">")
                 .arg(RootTag)
                 .arg(FLastId)
                 .arg(FDefSongGr)
                 .arg(FDefArtGr)
                 .arg(FGlobSongGr)
                 .arg(FGlobArtGr);
    for (const auto &Group : FGroups)
        Lines << Group->FileLine(1);
    Lines << QStringLiteral("</%1>").arg(RootTag);
    return Lines;
}

// Writes whether or not anything changed; the test of the flag is in Shutdown.
TSaveResult TArFreqGroups::Save()
{
    TSaveResult Result = SaveRestrictionFile(FileName(), FileLines(), FFileState);
    if (Result)
        FModified = false;
    return Result;
}

TSaveResult TArFreqGroups::Shutdown()
{
    return FModified ? Save() : TSaveResult();
}

int TArFreqGroups::Add(std::unique_ptr<TArFreqGroup> Group)
{
    if (Group->Id == -1)
        Group->Id = FLastId + 1;
    // An id above lastId (a hand-edited file) must not be handed out again to a new group,
    // which would then replace this one.
    FLastId = std::max(FLastId, Group->Id);
    // Dropping the old holder of the id first keeps ids unique. Pointers to the replaced group
    // become invalid here.
    RemoveById(Group->Id);
    // Copied now because Group is empty after the move into the list, while the id is still needed
    // as the return value.
    const int Id = Group->Id;
    auto Pos = std::upper_bound(FGroups.begin(), FGroups.end(), Id,
                                [](int Key, const auto &G) { return KeyLess(Key, G->Id); });
    FGroups.insert(Pos, std::move(Group));
    FModified = true;
    return Id;
}

void TArFreqGroups::RemoveById(int Id)
{
    const int Index = IndexOfId(Id);
    if (Index >= 0)
        Delete(Index);
}

// An index out of range is ignored. FLastId and the four references stay as they were, so a
// reference may name a group that no longer exists; SongGroup and ArtistGroup then find nothing
// under it.
void TArFreqGroups::Delete(int Index)
{
    if (Index < 0 || Index >= Count())
        return;
    FGroups.erase(FGroups.begin() + Index);
    FModified = true;
}

void TArFreqGroups::Clear()
{
    FGroups.clear();
}

int TArFreqGroups::IndexOfId(int Id) const
{
    for (int I = 0; I < Count(); ++I)
        if (FGroups[I]->Id == Id)
            return I;
    return -1;
}

// The pointer stays valid while other groups are added or removed, because each group is allocated
// on its own. It ends with the removal of its group.
TArFreqGroup *TArFreqGroups::FindById(int Id) const
{
    const int Index = IndexOfId(Id);
    return Index >= 0 ? FGroups[Index].get() : nullptr;
}

// A song whose own id names a deleted group also gets the global one. An unset reference of -1
// finds nothing, since Add replaces that id before storing a group.
TArFreqGroup *TArFreqGroups::SongGroup(int FreqRest) const
{
    if (TArFreqGroup *Own = FindById(FreqRest))
        return Own;
    return FindById(FGlobSongGr);
}

TArFreqGroup *TArFreqGroups::ArtistGroup(int FreqGroup) const
{
    if (TArFreqGroup *Own = FindById(FreqGroup))
        return Own;
    return FindById(FGlobArtGr);
}

// The shared body of the four setters. Setting the same id again does not cause a save, and the id
// is not checked against the list.
void TArFreqGroups::SetReference(int &Field, int Id)
{
    if (Field == Id)
        return;
    Field = Id;
    FModified = true;
}
