#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// Attributes of a node as "name=value" entries in file order. Values are kept exactly as they
// stood between the quotes (entities not decoded). Names match ignoring letter case; setting an
// empty value removes the entry, so a missing and an empty attribute read alike.
class TAttributeList
{
public:
    int Count() const { return int(FItems.size()); }
    const QString &operator[](int Index) const { return FItems.at(Index); }
    const QStringList &Items() const { return FItems; }

    // Name and value of entry Index; an entry without "=" is all name.
    QString Name(int Index) const;
    QString ValueFromIndex(int Index) const;

    int IndexOfName(const QString &Name) const; // -1 when absent
    QString Value(const QString &Name) const;   // empty when absent
    void SetValue(const QString &Name, const QString &Value);

    void Add(const QString &Entry) { FItems.append(Entry); }
    void Delete(int Index) { FItems.removeAt(Index); }
    void Clear() { FItems.clear(); }

private:
    QStringList FItems;
};

// Node kinds of a parsed document.
enum class TNodeKind : quint8 {
    nkNone = 0,        // the document root
    nkTag = 1,         // <name attr="v" ...>
    nkText = 2,        // characters between tags, "PCDATA"
    nkComment = 3,     // <!-- ... -->
    nkDeclaration = 4, // <!WORD rest> or <?target rest?>
    nkCData = 5        // <![CDATA[ ... ]]>
};

// An ordered tree node that owns its children. A node detached with SetParent(nullptr) is owned
// by the caller from then on; deleting a node that still has a parent unlinks it first, so a
// subtree can be freed either way. Not thread-safe: one tree belongs to one thread.
class THierarchyNode
{
public:
    THierarchyNode() = default;
    virtual ~THierarchyNode();
    THierarchyNode(const THierarchyNode &) = delete;
    THierarchyNode &operator=(const THierarchyNode &) = delete;

    QString Name;
    QString Text;
    int Data = 0;
    TAttributeList Attributes;
    TNodeKind Kind = TNodeKind::nkNone;

    virtual THierarchyNode *GetParent() const { return FParent; }
    // Moves the node to the end of Node's children; nullptr detaches it. Nothing happens when
    // Node already is the parent, is the node itself or lies inside the node's own subtree.
    virtual void SetParent(THierarchyNode *Node);
    virtual THierarchyNode *GetChild(int Index) const; // nullptr outside the range
    // Virtual constructor: an empty node of the same class, so trees stay of one node type.
    virtual std::unique_ptr<THierarchyNode> Create() const;
    virtual void AddChild(THierarchyNode *Node);
    virtual void InsertChild(int Index, THierarchyNode *Node);
    virtual THierarchyNode *AddNew(const QString &Text, int Data);
    // Detaches Node when it is a child of this node and hands it back to the caller.
    virtual std::unique_ptr<THierarchyNode> RemoveChild(THierarchyNode *Node);

    int ChildCount() const { return int(FChildren.size()); }
    // Frees all children, clears attributes and text, kind 0, data 0, and detaches the node.
    // A node that had a parent is owned by the caller afterwards.
    void Clear();
    int Depth() const;
    int IndexInParent() const;
    void MoveTo(int Index);

private:
    void DetachFromParent();

    THierarchyNode *FParent = nullptr;
    std::vector<std::unique_ptr<THierarchyNode>> FChildren;
};
