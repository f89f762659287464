/*
 * Implements the attribute list and the owning node tree that parsed documents are built from. A
 * parent's vector holds the owning pointers while each child keeps a plain pointer back, so both
 * links have to change together. AddChild, InsertChild, AddNew and RemoveChild all reach
 * SetParent, which leaves the old parent through DetachFromParent before it enters the new one.
 * MoveTo changes only the order within one parent.
 */
#include "rules/hierarchy.h"

#include <algorithm>

// ---- TAttributeList ---------------------------------------------------------------------

QString TAttributeList::Name(int Index) const
{
    const QString &Entry = FItems.at(Index);
    // The first "=" separates, so "href=a?b=c" has the name "href" and the value "a?b=c".
    const qsizetype Eq = Entry.indexOf(u'=');
    return Eq < 0 ? Entry : Entry.left(Eq);
}

QString TAttributeList::ValueFromIndex(int Index) const
{
    const QString &Entry = FItems.at(Index);
    const qsizetype Eq = Entry.indexOf(u'=');
    return Eq < 0 ? QString() : Entry.mid(Eq + 1);
}

int TAttributeList::IndexOfName(const QString &AName) const
{
    for (int I = 0; I < Count(); ++I)
        if (Name(I).compare(AName, Qt::CaseInsensitive) == 0)
            return I;
    return -1;
}

QString TAttributeList::Value(const QString &AName) const
{
    const int I = IndexOfName(AName);
    return I < 0 ? QString() : ValueFromIndex(I);
}

void TAttributeList::SetValue(const QString &AName, const QString &AValue)
{
    // Only the first entry of that name is touched; with duplicates, removing it lets the next one
    // show through in Value. A replaced entry keeps its place but takes the spelling of AName.
    const int I = IndexOfName(AName);
    if (AValue.isEmpty()) {
        if (I >= 0)
            FItems.removeAt(I);
        return;
    }
    const QString Entry = AName + u'=' + AValue;
    if (I >= 0)
        FItems[I] = Entry;
    else
        FItems.append(Entry);
}

// ---- THierarchyNode ---------------------------------------------------------------------

THierarchyNode::~THierarchyNode()
{
    // A node deleted directly is still held by its parent's vector; giving up that entry first
    // prevents a second delete.
    DetachFromParent();
    // Freed level by level rather than by recursion, so a deeply nested tree cannot exhaust the
    // stack. Each child is unlinked first: it must not look for itself in a dying vector.
    std::vector<std::unique_ptr<THierarchyNode>> Pending;
    Pending.swap(FChildren);
    while (!Pending.empty()) {
        std::unique_ptr<THierarchyNode> Node = std::move(Pending.back());
        Pending.pop_back();
        Node->FParent = nullptr;
        // The grandchildren move to Pending before Node dies at the end of this pass, so its own
        // destructor finds no children and does not recurse.
        for (auto &Child : Node->FChildren)
            Pending.push_back(std::move(Child));
        Node->FChildren.clear();
    }
}

void THierarchyNode::DetachFromParent()
{
    if (!FParent)
        return;
    auto &Siblings = FParent->FChildren;
    const auto It = std::find_if(Siblings.begin(), Siblings.end(), [this](const auto &P) { return P.get() == this; });
    if (It != Siblings.end()) {
        (void)It->release(); // ownership passes to whoever detaches the node
        Siblings.erase(It);
    }
    FParent = nullptr;
}

void THierarchyNode::SetParent(THierarchyNode *Node)
{
    if (Node == FParent || Node == this)
        return;
    // Attaching a node below its own descendant would make a cycle that nobody frees. A node
    // without children has no descendants; skipping the walk for it keeps building a deep tree
    // (the parser adds one fresh node at a time) linear.
    if (!FChildren.empty())
        for (THierarchyNode *A = Node; A; A = A->FParent)
            if (A == this)
                return;
    // The old vector must release the pointer before the new one wraps it, or two owners would
    // delete the same node.
    DetachFromParent();
    if (Node) {
        Node->FChildren.emplace_back(this);
        FParent = Node;
    }
}

THierarchyNode *THierarchyNode::GetChild(int Index) const
{
    if (Index < 0 || Index >= ChildCount())
        return nullptr;
    return FChildren[size_t(Index)].get();
}

std::unique_ptr<THierarchyNode> THierarchyNode::Create() const
{
    return std::make_unique<THierarchyNode>();
}

void THierarchyNode::AddChild(THierarchyNode *Node)
{
    if (Node)
        Node->SetParent(this);
}

void THierarchyNode::InsertChild(int Index, THierarchyNode *Node)
{
    AddChild(Node);
    // SetParent may have refused the node, for instance an ancestor of this one; without the check
    // MoveTo would reorder it under its old parent.
    if (Node && Node->FParent == this)
        Node->MoveTo(Index);
}

THierarchyNode *THierarchyNode::AddNew(const QString &AText, int AData)
{
    std::unique_ptr<THierarchyNode> Node = Create();
    Node->Text = AText;
    Node->Data = AData;
    THierarchyNode *Raw = Node.release();
    AddChild(Raw);
    return Raw;
}

std::unique_ptr<THierarchyNode> THierarchyNode::RemoveChild(THierarchyNode *Node)
{
    if (!Node || Node->FParent != this)
        return nullptr;
    Node->SetParent(nullptr);
    return std::unique_ptr<THierarchyNode>(Node);
}

void THierarchyNode::Clear()
{
    // Unlinked first, so that the dying children do not search and erase in the vector being
    // cleared. Name is left as it is.
    for (auto &Child : FChildren)
        Child->FParent = nullptr;
    FChildren.clear();
    Attributes.Clear();
    Text.clear();
    Kind = TNodeKind::nkNone;
    Data = 0;
    DetachFromParent();
}

int THierarchyNode::Depth() const
{
    int Result = 0;
    for (const THierarchyNode *A = FParent; A; A = A->FParent)
        ++Result;
    return Result;
}

int THierarchyNode::IndexInParent() const
{
    if (!FParent)
        return -1;
    const auto &Siblings = FParent->FChildren;
    for (size_t I = 0; I < Siblings.size(); ++I)
        if (Siblings[I].get() == this)
            return int(I);
    return -1;
}

void THierarchyNode::MoveTo(int Index)
{
    const int From = IndexInParent();
    if (From < 0)
        return;
    auto &Siblings = FParent->FChildren;
    // To is the final position, counted after the node was taken out: moving A to 2 in A B C D
    // gives B C A D. An index of 99 there becomes 3, the last place.
    const int To = std::clamp(Index, 0, int(Siblings.size()) - 1);
    if (From == To)
        return;
    std::unique_ptr<THierarchyNode> Self = std::move(Siblings[size_t(From)]);
    Siblings.erase(Siblings.begin() + From);
    Siblings.insert(Siblings.begin() + To, std::move(Self));
}
