/*
 * Checks that moving, removing and deleting nodes in a tree keeps order, parents and ownership
 * right. The fixture builds a root with children a, b and c, and the tests then compare child
 * names, indexes and a global count of destroyed nodes. That count is shared by the tests in the
 * process, so the fixture sets it back to zero once its tree is built.
 */
#include "TestEnv.h"

#include "rules/HTMLParser.h"

using namespace Qt::StringLiterals;

namespace {

QStringList ChildNames(const THierarchyNode *N)
{
    QStringList R;
    for (int I = 0; I < N->ChildCount(); ++I)
        R << N->GetChild(I)->Name;
    return R;
}

// Counts destructions so ownership faults show as a wrong count instead of a silent leak.
int Destroyed = 0;
class TCountedNode : public TTagNode
{
public:
    ~TCountedNode() override { ++Destroyed; }
    std::unique_ptr<THierarchyNode> Create() const override { return std::make_unique<TCountedNode>(); }
};

class XmlTree : public ::testing::Test
{
protected:
    XmlTree()
    {
        Root = std::make_unique<TCountedNode>();
        for (const QString &Name : {u"a"_s, u"b"_s, u"c"_s})
            Root->AddNew(QString(), 0)->Name = Name;
        // Tearing down an earlier test's tree also raises the count, so it has to start from zero
        // here.
        Destroyed = 0;
    }
    THierarchyNode *Node(int I) const { return Root->GetChild(I); }
    std::unique_ptr<TCountedNode> Root;
};

TEST_F(XmlTree, MovesKeepOrderDepthAndIndex)
{
    THierarchyNode *A = Node(0), *B = Node(1), *C = Node(2);
    EXPECT_NE(dynamic_cast<TCountedNode *>(A), nullptr); // AddNew uses the virtual constructor
    C->SetParent(A);
    EXPECT_EQ(ChildNames(Root.get()), (QStringList{u"a"_s, u"b"_s}));
    EXPECT_EQ(C->GetParent(), A);
    EXPECT_EQ(C->Depth(), 2);
    Root->InsertChild(0, C);
    EXPECT_EQ(ChildNames(Root.get()), (QStringList{u"c"_s, u"a"_s, u"b"_s}));
    EXPECT_EQ(A->ChildCount(), 0);
    B->MoveTo(0);
    EXPECT_EQ(ChildNames(Root.get()), (QStringList{u"b"_s, u"c"_s, u"a"_s}));
    // An index past the end is clamped: 99 among three children leaves b at index 2.
    B->MoveTo(99);
    EXPECT_EQ(B->IndexInParent(), 2);
    EXPECT_EQ(Root->IndexInParent(), -1);
    EXPECT_EQ(Root->GetChild(3), nullptr);
    EXPECT_EQ(Root->GetChild(-1), nullptr);
    EXPECT_EQ(Destroyed, 0);
}

TEST_F(XmlTree, NoCyclesAndNoSelfParent)
{
    THierarchyNode *A = Node(0), *B = Node(1);
    B->SetParent(A);
    // b already sits under a, so both calls below must leave the tree as it is.
    A->SetParent(B); // would put a inside its own child
    A->SetParent(A);
    EXPECT_EQ(A->GetParent(), Root.get());
    EXPECT_EQ(B->GetParent(), A);
}

TEST_F(XmlTree, RemovedNodesBelongToTheCallerAndDeletedNodesUnlink)
{
    THierarchyNode *B = Node(1);
    B->AddNew(u"x"_s, 7);
    std::unique_ptr<THierarchyNode> Removed = Root->RemoveChild(B);
    ASSERT_EQ(Removed.get(), B);
    EXPECT_EQ(B->GetParent(), nullptr);
    EXPECT_EQ(Root->RemoveChild(B), nullptr); // not a child any more
    Removed.reset();
    // b and its child x go together, which makes two.
    EXPECT_EQ(Destroyed, 2);

    delete Node(0); // a node freed directly leaves its parent consistent
    EXPECT_EQ(ChildNames(Root.get()), QStringList{u"c"_s});
    Root->Clear();
    // Clearing frees c, after b, x and a, while the root itself stays alive.
    EXPECT_EQ(Destroyed, 4);
    EXPECT_EQ(Root->ChildCount(), 0);
    EXPECT_EQ(Root->Kind, TNodeKind::nkNone);
}

} // namespace
