/*
 * Checks how the tolerant reader turns text into a tree: node kinds, names and attributes, the
 * HTML rules that close elements unasked, and what remains of malformed text. The fixture holds
 * one parser, whose warnings gather in a list. The nodes belong to the parser's tree, so those
 * found after one Parse must not be used after the next. FindChildTag looks at direct children and
 * FindTags at any depth, both without regard to case.
 */
#include "TestEnv.h"

#include "core/uArError.h"
#include "core/uFileUtils.h"
#include "rules/HTMLParser.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace {

class XmlParserTest : public TTestEnv
{
protected:
    TTagNode *Parse(const QString &Text)
    {
        // With false, blank text between tags stays in the tree as nodes, and the child counts in
        // these tests include it.
        Parser.Parse(Text, false);
        return Parser.Root();
    }
    QStringList Warnings;
    // Declared after Warnings and so destroyed before it: the list that the handler writes to
    // outlives the parser.
    THTMLParser Parser;

    void SetUp() override
    {
        TTestEnv::SetUp();
        // The handler only appends. A test that parses several texts has to clear the list in
        // between.
        Parser.OnSyntaxWarning = [this](THTMLParser *, const QString &T) { Warnings << T; };
    }
};

// Text nodes are listed too, under the name PCDATA, so the result also shows where text was kept.
QStringList TagNames(const TTagNodeList &List)
{
    QStringList R;
    for (const TTagNode *N : List)
        R << N->Name;
    return R;
}

TEST_F(XmlParserTest, ReadsElementsAttributesAndKinds)
{
    TTagNode *Root =
        Parse(QStringLiteral("<!DOCTYPE x>\r\n<root a=\"1\" b='say \"hi\"' c = \"2\">\r\n"
                             "  <!-- note -->\r\n  <opt id=\"3\" val=\"A&amp;B\"/>\r\n  <![CDATA[ raw <x> ]]>\r\n"
                             "  <p>text</p>\r\n</root>"));
    ASSERT_EQ(Root->ChildCount(), 3); // declaration, line break text, root
    EXPECT_EQ(Root->Child(0)->Kind, TNodeKind::nkDeclaration);
    EXPECT_EQ(Root->Child(0)->Name, u"!DOCTYPE");
    EXPECT_EQ(Root->Child(0)->Text, u"x");
    EXPECT_EQ(Root->Child(1)->Kind, TNodeKind::nkText);
    EXPECT_EQ(Root->Child(1)->Text, u"\r\n");

    // The text has "root" and "a" in small letters; asking in capitals checks that case is ignored
    // for elements and attributes.
    TTagNode *R = FindChildTag(Root, QStringLiteral("ROOT"));
    ASSERT_NE(R, nullptr);
    EXPECT_EQ(R->Attr(QStringLiteral("A")), u"1");
    EXPECT_EQ(R->Attr(QStringLiteral("b")), u"say \"hi\"");
    // blanks around "=" split the attribute, so it is not found by its name
    EXPECT_EQ(R->Attr(QStringLiteral("c")), QString());
    // Entries are kept as name=value without the outer quotes, in the order of the text. Because
    // of the blanks, c = "2" gives the two entries "c" and "=2".
    EXPECT_EQ(R->Attributes.Items(), (QStringList{u"a=1"_s, u"b=say \"hi\""_s, u"c"_s, u"=2"_s}));

    // value(0) gives null for an empty list, so a missing comment fails the next check instead of
    // reading past the end.
    TTagNode *Comment = FindTags(R, QStringLiteral("!")).value(0);
    ASSERT_NE(Comment, nullptr);
    EXPECT_EQ(Comment->Kind, TNodeKind::nkComment);
    EXPECT_EQ(Comment->Text, u"note");

    TTagNode *Opt = FindChildTag(R, QStringLiteral("opt"));
    ASSERT_NE(Opt, nullptr);
    EXPECT_TRUE(Opt->Closed);
    // The stored entry keeps the reference as written and AttrText decodes it. Decoding in both
    // places would turn "&amp;lt;" into "<" instead of "&lt;".
    EXPECT_EQ(Opt->Attributes.Items(), (QStringList{u"id=3"_s, u"val=A&amp;B"_s}));
    EXPECT_EQ(Opt->AttrText(QStringLiteral("val")), u"A&B");

    TTagNode *CData = FindChildTag(R, QStringLiteral("CDATA"));
    ASSERT_NE(CData, nullptr);
    EXPECT_EQ(CData->Kind, TNodeKind::nkCData);
    // The outer blanks are cut, while "<x>" inside the section stays text and opens no element.
    EXPECT_EQ(CData->Text, u"raw <x>");

    TTagNode *P = FindChildTag(R, QStringLiteral("p"));
    ASSERT_NE(P, nullptr);
    ASSERT_EQ(P->ChildCount(), 1);
    EXPECT_EQ(P->Child(0)->Name, u"PCDATA");
    EXPECT_EQ(P->Child(0)->Text, u"text");
    // Even the attribute that was split at its blanks is accepted without a warning.
    EXPECT_TRUE(Warnings.isEmpty()) << Warnings.join(u'\n').toStdString();
}

TEST_F(XmlParserTest, LastElementWithoutFinalLineBreakIsKept)
{
    TTagNode *Root = Parse(QStringLiteral("<list>\r\n  <a/>\r\n  <b id=\"2\"/>"));
    const TTagNodeList Items = FindTags(Root, QStringLiteral("*"));
    // The fallback is -1, so 2 shows that the attribute was read although the text ends right
    // after the tag.
    EXPECT_EQ(FindTags(Root, QStringLiteral("b")).value(0)->AttrInt(QStringLiteral("id"), -1), 2);
    // trailing text after the last tag is dropped; unclosed elements stay in the tree
    EXPECT_EQ(TagNames(FindTags(Root, QStringLiteral("*"))),
              (QStringList{u"list"_s, u"PCDATA"_s, u"a"_s, u"PCDATA"_s, u"b"_s}));
}

TEST_F(XmlParserTest, FindTagsWalksPreOrderAtAnyDepth)
{
    TTagNode *Root =
        Parse(QStringLiteral("<Item n=\"1\"><Item n=\"2\"><x/><item n=\"3\"/></Item></Item><Item n=\"4\"/>"));
    QStringList Ns;
    // A parent comes before its children: 1, then 2, then 3 inside it, and last the sibling 4.
    // That is the order of the start tags in the text.
    for (const TTagNode *N : FindTags(Root, QStringLiteral("ITEM")))
        Ns << N->Attr(QStringLiteral("n"));
    EXPECT_EQ(Ns, (QStringList{u"1"_s, u"2"_s, u"3"_s, u"4"_s}));
    // An empty name matches each node below Root: four items and one x make 5. Root itself is not
    // counted.
    EXPECT_EQ(FindTags(Root, QString()).size(), 5);
    // The list starts with an entry to show that this overload clears it before the search, even
    // when nothing is found.
    TTagNodeList List{Root};
    FindTags(Root, QStringLiteral("none"), List);
    EXPECT_TRUE(List.isEmpty());
    EXPECT_EQ(FindChildTag(Root, QStringLiteral("x")), nullptr); // only direct children
}

TEST_F(XmlParserTest, HtmlRulesCloseParagraphsAndVoidElements)
{
    TTagNode *Root = Parse(QStringLiteral("<body><p>one<p>two<div><br><li>a<li>b</div></body>"));
    TTagNode *Body = FindChildTag(Root, QStringLiteral("body"));
    ASSERT_NE(Body, nullptr);
    // the second <p> closes the first, <div> closes the open <p>, <br> needs no end tag
    EXPECT_EQ(TagNames(FindTags(Body, QStringLiteral("*"))),
              (QStringList{u"p"_s, u"PCDATA"_s, u"p"_s, u"PCDATA"_s, u"div"_s, u"br"_s, u"li"_s, u"PCDATA"_s, u"li"_s,
                           u"PCDATA"_s}));
    // Two paragraphs and the div lie side by side. Had "<div>" not closed the open "<p>", it would
    // lie inside it and the count would be 2.
    EXPECT_EQ(Body->ChildCount(), 3);
    TTagNode *Div = FindChildTag(Body, QStringLiteral("div"));
    EXPECT_TRUE(FindChildTag(Div, QStringLiteral("br"))->Closed);
    // The br and two li: the second "<li>" closes the first instead of nesting in it.
    EXPECT_EQ(Div->ChildCount(), 3);
}

TEST_F(XmlParserTest, MalformedTextWarnsAndStillGivesATree)
{
    const struct
    {
        const char16_t *Text;
        const char16_t *Warning; // start of the expected warning, or empty
        // Counts elements only; text, comments and declarations in the tree are left out.
        int Tags;
    } Cases[] = {
        {u"<a>x > y</a>", u"Unexpected \">\" encountered [Row:1,Col:", 1},
        {u"<a <b>", u"Unexpected \"<\" encountered", 1},
        {u"<a></b></a>", u"End tag found without matching start tag: b", 1},
        {u"<a><b id=\"1", u"Elements not closed at the end of the text: 1, the first <a>", 1},
        {u"<!-- never closed", u"", 0},
        {u"<", u"", 0},
        {u"</>", u"End tag found without matching start tag: ", 0},
        {u"<>", u"Elements not closed at the end of the text: 1", 1},
    };
    // Two cases are easy to misread. "<>" makes one element with an empty name, which is still
    // open at the end. In the text cut off inside b's attribute, b never becomes an element, so
    // only a is counted and reported as open.
    for (const auto &C : Cases) {
        const QString Text = QString::fromUtf16(C.Text);
        Warnings.clear();
        TTagNode *Root = Parse(Text);
        int Tags = 0;
        for (const TTagNode *N : FindTags(Root, QStringLiteral("*")))
            Tags += N->Kind == TNodeKind::nkTag;
        EXPECT_EQ(Tags, C.Tags) << Text.toStdString();
        const QString Expected = QString::fromUtf16(C.Warning);
        if (Expected.isEmpty()) {
            EXPECT_TRUE(Warnings.isEmpty()) << Text.toStdString();
        } else {
            // Only the first warning is compared, and only its start, so positions and later
            // warnings may differ.
            EXPECT_TRUE(!Warnings.isEmpty() && Warnings.first().startsWith(Expected))
                << Text.toStdString() << " -> " << Warnings.join(u'|').toStdString();
        }
    }
}

TEST_F(XmlParserTest, EndTagsPopToTheNearestMatchAndNotifyEachElement)
{
    QStringList Closed;
    Parser.OnHTMLTag = [&](THTMLParser *, TTagNode *N) { Closed << N->Name; };
    TTagNode *Root = Parse(QStringLiteral("<a><b><c><br></a><d/>"));
    // The handler is called when an element closes, so the order runs from the inside out. The br
    // reports at once, then "</a>" closes c and b before a itself.
    EXPECT_EQ(Closed, (QStringList{u"br"_s, u"c"_s, u"b"_s, u"a"_s, u"d"_s}));
    // <d/> comes after </a> closed everything, so it sits beside <a>
    EXPECT_EQ(Root->ChildCount(), 2);
}

TEST_F(XmlParserTest, AnyBytesFromAFileParseWithoutCrashing)
{
    // The length is given because the literal holds zero bytes, and a plain C string would end at
    // the first. The loop then appends each byte value from 0 to 255 once.
    QByteArray Bytes("<a x=\"\xff\xfe\x00\x81\">\x00<<<>>>&&;</", 24);
    for (int I = 0; I < 256; ++I)
        Bytes += char(I);
    Bytes += "<!DOCTYPE [ > ]> <!x -- > -- y> <?pi ?";
    Parser.Parse(FromCp1250(Bytes));
    EXPECT_NE(FindChildTag(Parser.Root(), QStringLiteral("a")), nullptr);
    EXPECT_FALSE(Parser.Busy());
    // As a file the same bytes are refused: zero bytes mean it is no text file.
    WriteFileBytes(HomeFile(QStringLiteral("bad.xml")), Bytes);
    EXPECT_THROW(Parser.LoadFromFile(HomeFile(QStringLiteral("bad.xml"))), EArError);
    // Busy has to drop on the way out through an exception as well as after a normal parse.
    EXPECT_FALSE(Parser.Busy());
}

TEST_F(XmlParserTest, DeclarationsKeepBracketsAndDashPairs)
{
    // A ">" within the brackets or between two "--" does not end a declaration. The DOCTYPE
    // therefore runs to the ">" after "]", and the second one to the ">" after y.
    TTagNode *Root = Parse(QStringLiteral("<!DOCTYPE r [ <!ENTITY e \"v\"> ]><!x -- a > b -- y><?xml v=\"1\"?><r/>"));
    ASSERT_EQ(Root->ChildCount(), 4);
    EXPECT_EQ(Root->Child(0)->Text, u"r [ <!ENTITY e \"v\"> ]");
    EXPECT_EQ(Root->Child(1)->Text, u"-- a > b -- y");
    EXPECT_EQ(Root->Child(2)->Name, u"?xml");
    // The closing question mark stays part of the text, so it is not added again by the name.
    EXPECT_EQ(Root->Child(2)->Text, u"v=\"1\"?");
    EXPECT_EQ(Root->Child(3)->Name, u"r");
}

TEST_F(XmlParserTest, TrimTextDropsBlankTextNodes)
{
    Parser.Parse(QStringLiteral("<a>\r\n  <b> x </b>\r\n</a>"), true);
    TTagNode *A = FindChildTag(Parser.Root(), QStringLiteral("a"));
    // Without trimming, the line breaks before and after b would be children too and make 3.
    ASSERT_EQ(A->ChildCount(), 1);
    EXPECT_EQ(A->Child(0)->Child(0)->Text, u"x");
}

TEST_F(XmlParserTest, ParseReplacesThePreviousTree)
{
    Parse(QStringLiteral("<a/><b/>"));
    TTagNode *Root = Parse(QStringLiteral("<c/>"));
    // Nodes left over from the first text would be listed here beside c.
    EXPECT_EQ(TagNames(FindTags(Root, QStringLiteral("*"))), QStringList{u"c"_s});
}

TEST_F(XmlParserTest, MissingFileThrows)
{
    // A missing file is an exception and not an empty tree, so a caller can tell it from a file
    // without elements.
    EXPECT_THROW(Parser.LoadFromFile(HomeFile(QStringLiteral("none.xml"))), EArError);
}

} // namespace
