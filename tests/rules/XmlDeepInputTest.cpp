/*
 * Feeds the XML reader with text nested tens of thousands of levels deep, with misplaced or
 * missing end tags and with files in a wrong encoding. The parser builds a tree below its Root and
 * reports oddities through OnSyntaxWarning, which the tests collect in a list. The tree is then
 * walked to see where each element landed and whether it is marked complete. One test builds its
 * tree by hand, so that linking, moving and freeing nodes are tried at full depth without the
 * parser.
 */
#include "TestEnv.h"

#include "core/uArError.h"
#include "rules/HTMLParser.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace {

constexpr int DeepNesting = 64000;

// Depth counts repetitions and not levels: "<a><b>" nests two levels each time, which is why that
// case passes half of DeepNesting. Close must then list its end tags in reverse order.
QString Nested(const QString &Open, const QString &Close, int Depth)
{
    return Open.repeated(Depth) + Close.repeated(Depth);
}

// Follows the first child at each level, so it measures that one branch. A later child that
// reaches deeper is not seen.
int TreeDepth(const TTagNode *Node)
{
    int Depth = 0;
    while (Node->ChildCount() > 0) {
        Node = Node->Child(0);
        ++Depth;
    }
    return Depth;
}

// Deeply nested input used to make every reader quadratic (and the free of the tree recursive).
// These tests only have to finish; rotaplanner-bench shows the time.
TEST(XmlDeepInput, NestedTagsParseIntoAShallowTree)
{
    struct TCase
    {
        const char *What;
        QString Text;
    };
    const TCase Cases[] = {
        {"matched end tags", Nested(u"<a>"_s, u"</a>"_s, DeepNesting)},
        {"no end tags", u"<a>"_s.repeated(DeepNesting)},
        {"unmatched end tags", u"<a>"_s.repeated(DeepNesting) + u"</b>"_s.repeated(DeepNesting)},
        {"alternating names", Nested(u"<a><b>"_s, u"</b></a>"_s, DeepNesting / 2)},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.What);
        // Each case gets its own parser and list, so a warning from one case cannot satisfy the
        // check of the next.
        THTMLParser Parser;
        QStringList Warnings;
        Parser.OnSyntaxWarning = [&](THTMLParser *, const QString &T) { Warnings << T; };
        Parser.Parse(C.Text);
        const int Depth = TreeDepth(Parser.Root());
        // The input asks for 64000 levels and the tree must end between 101 and 300: nesting is
        // kept up to a limit and flattened beyond it. Even the case with matched end tags has to
        // warn, because its structure was changed.
        EXPECT_GT(Depth, 100);
        EXPECT_LE(Depth, 300);
        EXPECT_FALSE(Warnings.isEmpty());
        // Flattening must not lose elements. The count equals the number of "<a>" in the text:
        // 32000 for the alternating names, 64000 for the others.
        EXPECT_EQ(FindTags(Parser.Root(), u"a"_s).size(), C.Text.count(u"<a>"_s));
    }
}

TEST(XmlDeepInput, EndTagClosesTheNearestOpenElementOfItsName)
{
    THTMLParser Parser;
    Parser.Parse(u"<r><x><y><x><z></x><w/></y></x></r>"_s);
    const TTagNode *R = FindChildTag(Parser.Root(), u"r"_s);
    ASSERT_TRUE(R);
    EXPECT_TRUE(R->Complete);
    const TTagNode *X = FindChildTag(R, u"x"_s);
    const TTagNode *Y = FindChildTag(X, u"y"_s);
    const TTagNode *InnerX = FindChildTag(Y, u"x"_s);
    ASSERT_TRUE(InnerX);
    // </x> closed the inner x and with it the open z; <w/> then belongs to y.
    EXPECT_TRUE(InnerX->Complete);
    // z was closed only along with x. Without an end tag of its own it stays incomplete.
    EXPECT_FALSE(FindChildTag(InnerX, u"z"_s)->Complete);
    EXPECT_TRUE(FindChildTag(Y, u"w"_s));
    // The first "</x>" must leave the outer x open, so that the last one still finds it.
    EXPECT_TRUE(X->Complete);
}

TEST(XmlDeepInput, CutOffTextLeavesItsElementsIncomplete)
{
    THTMLParser Parser;
    QStringList Warnings;
    Parser.OnSyntaxWarning = [&](THTMLParser *, const QString &T) { Warnings << T; };
    Parser.Parse(u"<clock name=\"x\"><clObj id=\"4\"/><clObj id=\"5\">"_s);
    const TTagNode *Clock = FindChildTag(Parser.Root(), u"clock"_s);
    ASSERT_TRUE(Clock);
    EXPECT_FALSE(Clock->Complete);
    // An element that closes itself is complete even inside a parent that was cut off.
    EXPECT_TRUE(Clock->Child(0)->Complete);
    // The clock and the second clObj are both open at the end. They share one warning that gives
    // their number, 2.
    ASSERT_EQ(Warnings.size(), 1);
    EXPECT_TRUE(Warnings[0].startsWith(u"Elements not closed at the end of the text: 2"_s))
        << Warnings[0].toStdString();
}

TEST(XmlDeepInput, HandBuiltDeepTreeIsLinearToBuildAndFreesWithoutRecursion)
{
    auto Root = std::make_unique<TTagNode>();
    TTagNode *Node = Root.get();
    for (int I = 0; I < DeepNesting; ++I)
        Node = Node->AddTag(u"n"_s);
    // Root has depth 0 and each round goes one level down, so the last node's depth equals the
    // number of rounds.
    EXPECT_EQ(Node->Depth(), DeepNesting);
    // Moving a subtree below its own descendant is still refused.
    TTagNode *Top = Root->Child(0);
    // Top is an ancestor of Node. Accepting the move would close a ring that is cut off from Root.
    Top->SetParent(Node);
    EXPECT_EQ(Top->Parent(), Root.get());
    // A detached deep subtree is freed by its new owner just the same.
    std::unique_ptr<THierarchyNode> Detached = Root->RemoveChild(Top);
    ASSERT_TRUE(Detached);
    EXPECT_EQ(Root->ChildCount(), 0);
    // Frees the nodes inside the test body, where a free that recursed once per level could run
    // out of stack. Top and Node dangle afterwards.
    Detached.reset();
}

struct TEncodingCase
{
    const char *What;
    QByteArray Bytes;
    QString Error; // empty: the file reads
};

TEST(XmlDeepInput, FilesInOtherEncodingsAreRefusedWithAReason)
{
    // Arrays with zero bytes need an explicit length, since a plain C string ends at the first
    // zero. For UTF-16 that is 2 bytes of mark and 4 characters of 2 bytes, so 10.
    const TEncodingCase Cases[] = {
        {"Windows-1250", "<a n=\"\xB9\"/>", {}},
        {"UTF-16 LE", QByteArray("\xFF\xFE<\0a\0/\0>\0", 10),
         u"Plik jest zapisany w kodowaniu UTF-16, a nie Windows-1250."_s},
        {"UTF-16 BE", QByteArray("\xFE\xFF\0<\0a\0/\0>", 10),
         u"Plik jest zapisany w kodowaniu UTF-16, a nie Windows-1250."_s},
        {"UTF-8 BOM", "\xEF\xBB\xBF<a/>", u"Plik jest zapisany w kodowaniu UTF-8, a nie Windows-1250."_s},
        {"zero byte", QByteArray("<a/>\0\0", 6), u"Plik nie jest plikiem tekstowym."_s},
    };
    for (const TEncodingCase &C : Cases) {
        SCOPED_TRACE(C.What);
        if (C.Error.isEmpty()) {
            EXPECT_NO_THROW(CheckWindows1250Text(C.Bytes));
            continue;
        }
        try {
            CheckWindows1250Text(C.Bytes);
            // Reached only when nothing was thrown; without it an accepted file would pass
            // unnoticed.
            ADD_FAILURE() << "accepted";
        } catch (const EArError &E) {
            EXPECT_EQ(E.Message(), C.Error);
        }
    }
}

} // namespace
