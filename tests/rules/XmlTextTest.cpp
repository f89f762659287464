/*
 * Follows text through the XML layer in both directions: escaping and decoding, access to
 * attributes, printing a tree in an indented layout, and loading and saving whole files. A node
 * stores attribute text in escaped form; SetAttrText and AttrText convert it, while Attr gives the
 * stored form. The load and save functions tested here return false on failure and write a log
 * line, so the file tests read the captured log and the caught alerts.
 */
#include "XmlTestEnv.h"

#include "core/uArError.h"
#include "rules/HTMLParser.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace {

TEST(XmlText, EscapeReplacesTheSpecialsAndControlOne)
{
    // U+0001 is written as "&nbsp;", which decodes to U+00A0, so this one character does not come
    // back as it was. Polish letters pass unchanged.
    EXPECT_EQ(EscapeXmlText(u"<a & b> \"x\" 'y' \u0001 zażółć"_s),
              u"&lt;a &amp; b&gt; &quot;x&quot; &apos;y&apos; &nbsp; zażółć"_s);
}

TEST(XmlText, UnescapeDecodesReferencesAndDropsOnlyTheAmpersandOfUnknownOnes)
{
    // A reference that is not recognised loses its "&" and keeps the rest, so "R&D" turns into
    // "RD" unless it was escaped first. "&#65;" is byte 65, the letter A. 322 is above 255 and 0
    // is not accepted, so both are treated as unknown.
    const struct
    {
        QString In;
        QString Out;
    } Cases[] = {
        {u"A&amp;B"_s, u"A&B"_s},
        {u"&lt;&gt;&quot;&apos;"_s, u"<>\"'"_s},
        {u"&#65;&#322;"_s, u"A#322;"_s}, // only byte values make a reference
        {u"&nbsp;"_s, u"\u00A0"_s},
        {u"&eacute;&Oacute;&oacute;"_s, u"éÓó"_s},
        // named entities stand for code page bytes: 0xC0 and 0xAF are Ŕ and Ż in Windows-1250
        {u"&Agrave;&hibar;&brkbar;&die;"_s, u"Ŕ\u017B\u00A6\u00A8"_s},
        {u"R&D"_s, u"RD"_s},
        {u"a & b"_s, u"a  b"_s},
        {u"&unknown;"_s, u"unknown;"_s},
        {u"&#0;x"_s, u"#0;x"_s},
        {u"&amp"_s, u"amp"_s},
        {u"&abcdefghijk;"_s, u"abcdefghijk;"_s}, // longer than 10 characters
        {u"&AMP;"_s, u"AMP;"_s},                 // names are case-sensitive
        {u"&"_s, QString()},
    };
    for (const auto &C : Cases)
        EXPECT_EQ(UnescapeXmlText(C.In), C.Out) << C.In.toStdString();
}

TEST(XmlText, EscapedTextReadsBackUnchanged)
{
    // "&amp; już" checks that one level is undone and no more: it is escaped to "&amp;amp; już"
    // and decodes back to the text given.
    for (const QString &S :
         {u"Rock & Roll <live>"_s, u"\"cytat\" i 'apostrof'"_s, u"&amp; już"_s, u"Żółta łódź ĘĄŚĆŃ"_s, QString()})
        EXPECT_EQ(UnescapeXmlText(EscapeXmlText(S)), S) << S.toStdString();
}

TEST(XmlText, FormatTagTextQuotesPerValue)
{
    // A value that holds a double quote is put in single quotes. An entry without "=" is written
    // bare, while "e=" keeps its empty value as e="". The last argument decides whether the tag
    // closes itself.
    const QStringList Attrs{u"id=5"_s, u"flag"_s, u"q=say \"hi\""_s, u"e="_s};
    EXPECT_EQ(FormatTagText(u"Item"_s, Attrs, true), u"<Item id=\"5\" flag q='say \"hi\"' e=\"\"/>"_s);
    EXPECT_EQ(FormatTagText(u"Item"_s, QStringList(), false), u"<Item>"_s);
}

TEST(XmlText, AttributeAccessIgnoresCaseAndEmptyValuesRemoveEntries)
{
    TAttributeList A;
    A.Add(u"Id=3"_s);
    A.Add(u"val=a=b"_s);
    A.Add(u"bare"_s);
    EXPECT_EQ(A.Value(u"ID"_s), u"3"_s);
    EXPECT_EQ(A.Value(u"val"_s), u"a=b"_s); // only the first "=" separates
    EXPECT_EQ(A.Value(u"bare"_s), QString());
    EXPECT_EQ(A.Value(u"none"_s), QString());
    // Replaces "Id=3" at its place and takes over the new spelling of the name, while an unknown
    // name is appended at the end. Setting an empty value removes the entry, so val is gone.
    A.SetValue(u"id"_s, u"4"_s);
    A.SetValue(u"new"_s, u"x"_s);
    A.SetValue(u"VAL"_s, QString());
    EXPECT_EQ(A.Items(), (QStringList{u"id=4"_s, u"bare"_s, u"new=x"_s}));
}

TEST(XmlText, TypedAttributesFallBackToTheirDefaults)
{
    auto N = NewTagNode(u"x"_s);
    for (const QString &E : {u"a=12"_s, u"b=-3"_s, u"c=1x"_s, u"d="_s, u"f=TRUE"_s, u"g=0"_s, u"h=yes"_s})
        N->Attributes.Add(E);
    EXPECT_EQ(N->AttrInt(u"a"_s, 7), 12);
    EXPECT_EQ(N->AttrInt(u"b"_s, 7), -3);
    // A number has to be valid as a whole: "1x" gives the fallback 7 and not 1, and so does an
    // empty value.
    EXPECT_EQ(N->AttrInt(u"c"_s, 7), 7);
    EXPECT_EQ(N->AttrInt(u"d"_s, 7), 7);
    EXPECT_EQ(N->AttrInt(u"missing"_s, -1), -1);
    // For f and g the fallback is the opposite of the expected result, so the answer must come
    // from the attribute.
    EXPECT_TRUE(N->AttrBool(u"f"_s, false));
    EXPECT_FALSE(N->AttrBool(u"g"_s, true));
    EXPECT_TRUE(N->AttrBool(u"h"_s, true));
    N->SetAttrText(u"t"_s, u"a<b"_s);
    EXPECT_EQ(N->Attr(u"t"_s), u"a&lt;b"_s);
    EXPECT_EQ(N->AttrText(u"t"_s), u"a<b"_s);
}

class XmlPrint : public TXmlFilesTest
{
protected:
    // The tree of Xml_printed.xml, built the way a writer builds it.
    static void BuildClock(TTagNode *Root)
    {
        TTagNode *Clock = Root->AddTag(u"clock"_s);
        Clock->SetAttrText(u"name"_s, u"Ranek & wieczór"_s);
        Clock->SetAttrInt(u"id"_s, 5);
        Clock->SetAttrText(u"empty"_s, QString()); // never printed
        TTagNode *Item = Clock->AddTag(u"item"_s);
        Item->SetAttrInt(u"a"_s, 1);
        Item->SetAttr(u"q"_s, u"say \"hi\""_s);
        TTagNode *Note = Clock->AddTag(u"note"_s);
        // AddTag takes only a name, so a writer has to set Kind afterwards to turn the node into
        // text. The comment below is built the same way.
        TTagNode *Text = Note->AddTag(u"PCDATA"_s);
        Text->Kind = TNodeKind::nkText;
        Text->Text = u"tekst"_s;
        TTagNode *Comment = Clock->AddTag(u"!"_s);
        Comment->Kind = TNodeKind::nkComment;
        Comment->Text = u"uwaga"_s;
        // AddTag returns the new node, so the second call puts the item inside the group and not
        // beside it.
        Clock->AddTag(u"group"_s)->AddTag(u"item"_s)->SetAttrInt(u"a"_s, 2);
    }
};

TEST_F(XmlPrint, PrintedTreeMatchesTheFileByteForByte)
{
    THTMLParser Parser;
    // Nothing is parsed here; the parser only owns the root that the tree is built on.
    BuildClock(Parser.Root());
    const QString Path = HomeFile(u"clock.xml"_s);
    ASSERT_TRUE(SaveXmlTree(Path, Parser.Root()));
    EXPECT_EQ(ReadFileBytes(Path), Fixture(u"Xml_printed.xml"_s));
}

TEST_F(XmlPrint, ReadPrintReadIsStable)
{
    const QString Path = HomeFile(u"clock.xml"_s);
    WriteFileBytes(Path, Fixture(u"Xml_printed.xml"_s));
    THTMLParser Parser;
    Parser.LoadFromFile(Path);
    // Saves over the file it was read from. Equal bytes show that reading and printing lose
    // nothing of this tree.
    ASSERT_TRUE(SaveXmlTree(Path, Parser.Root()));
    EXPECT_EQ(ReadFileBytes(Path), Fixture(u"Xml_printed.xml"_s));

    // a hand-formatted file prints in the tree layout and then stays as it is
    Parser.Parse(u"<a x=\"1\">\r\n  <b y=\"&amp;\"/>\r\n  <c>t</c>\r\n</a>"_s);
    // Root prints no tag of its own, yet its children are indented by two blanks after a first
    // line break, so the result differs from the text. Printing it again must change nothing, or
    // each load and save would shift the file further.
    const QString Once = PrintTagTree(Parser.Root());
    EXPECT_EQ(Once, u"\r\n  <a x=\"1\">\r\n    <b y=\"&amp;\"/>\r\n    <c>t</c>\r\n  </a>\r\n"_s);
    Parser.Parse(Once);
    EXPECT_EQ(PrintTagTree(Parser.Root()), Once);
}

TEST_F(XmlPrint, NodeKindsPrintInTheirOwnForms)
{
    THTMLParser Parser;
    Parser.Parse(u"<!DOCTYPE r><?pi x?><r><![CDATA[ c ]]><e></e>a&b</r>"_s);
    // "<e></e>" is shortened to "<e/>", the CDATA text has lost its outer blanks, and the bare "&"
    // comes out escaped.
    EXPECT_EQ(PrintTagTree(Parser.Root()),
              u"\r\n  <!DOCTYPE r>\r\n  <?pi x?>\r\n  <r>\r\n    <![CDATA[c]]>\r\n    <e/>\r\n"
              "    a&amp;b\r\n  </r>\r\n"_s);
    TTagNode *R = FindChildTag(Parser.Root(), u"r"_s);
    // With both flags false the tag of r itself is left out, and its children follow each other
    // without line breaks or indentation.
    EXPECT_EQ(PrintTagTree(R, false, false), u"<![CDATA[c]]><e/>a&amp;b"_s);
}

TEST_F(XmlPrint, SplitPrintedLinesActsLikeATextList)
{
    // "\r\n", a lone "\r" and a lone "\n" each end a line. The break at the start gives an empty
    // first line, but the one at the end starts no further line.
    EXPECT_EQ(SplitPrintedLines(u"\r\na\rb\nc\r\n"_s), (QStringList{QString(), u"a"_s, u"b"_s, u"c"_s}));
    // Each entry gets a line break, so the empty one becomes an empty line. The letter ż is the
    // single byte 0xBF in Windows-1250.
    EXPECT_EQ(XmlLinesToBytes({u"<a ż=\"1\"/>"_s, QString()}), QByteArray("<a \xbf=\"1\"/>\r\n\r\n"));
}

TEST_F(XmlPrint, LoadReportsMissingFilesAndReaderErrors)
{
    const QString Path = HomeFile(u"rules.xml"_s);
    int Calls = 0;
    // Plays the part of a model that rejects the contents when fail is set. Calls shows whether
    // the loader got as far as running it.
    const auto Reader = [&](TTagNode *Root) {
        ++Calls;
        if (Root->AttrInt(u"fail"_s, 0))
            throw EArError(u"zły plik"_s);
    };

    EXPECT_FALSE(LoadXmlFile(Path, u"rules"_s, Reader));
    EXPECT_EQ(LogCount(u"Opcje"_s, u"Brak pliku \"%1\"."_s.arg(Path)), 1);
    EXPECT_EQ(Alerts(), QStringList{u"Brak pliku \"%1\"."_s.arg(Path)});
    EXPECT_FALSE(LoadXmlFile(Path, u"rules"_s, Reader, TMissingFile::Silent, u"Zegary"_s));
    // Still the one line from the first attempt: a silent load also returns false for a missing
    // file but logs nothing.
    EXPECT_EQ(LoggedLines().size(), 1);

    // Another file in its place is damage the user is told of.
    WriteFileBytes(Path, "<other/>");
    EXPECT_FALSE(LoadXmlFile(Path, u"rules"_s, Reader));
    ASSERT_EQ(Alerts().size(), 2);
    EXPECT_TRUE(Alerts().last().startsWith(u"Plik \"%1\" jest uszkodzony: brak elementu <rules>"_s.arg(Path)))
        << Alerts().last().toStdString();
    // The root element is matched without regard to case, so this file loads.
    WriteFileBytes(Path, "<RULES/>");
    EXPECT_TRUE(LoadXmlFile(Path, u"rules"_s, Reader));
    // Neither the missing file nor the wrong root element reached the reader; only the last load
    // did.
    EXPECT_EQ(Calls, 1);
    EXPECT_EQ(LoggedLines().size(), 2);

    WriteFileBytes(Path, "<rules fail=\"1\"/>");
    EXPECT_FALSE(LoadXmlFile(Path, u"rules"_s, Reader, TMissingFile::Alert, u"Zegary"_s));
    // The text of the reader's exception ends up in the brackets, and the line is logged under the
    // source name passed to this call.
    EXPECT_EQ(LogCount(u"Zegary"_s, u"Błąd podczas ładowania pliku \"%1\". (zły plik)"_s.arg(Path)), 1);
    ASSERT_EQ(Alerts().size(), 3);
    EXPECT_TRUE(Alerts().last().contains(u"zły plik"_s)) << Alerts().last().toStdString();
}

TEST_F(XmlPrint, FailedSaveIsLoggedAndLeavesTheOldFile)
{
    const QString Path = HomeFile(u"rules.xml"_s);
    ASSERT_TRUE(SaveXmlLines(Path, {u"<rules a=\"1\"/>"_s}));
    EXPECT_EQ(ReadFileBytes(Path), QByteArray("<rules a=\"1\"/>\r\n"));

    // a file where the folder should be makes every write below it fail
    WriteFileBytes(HomeFile(u"blocked"_s), "x");
    const QString Bad = HomeFile(u"blocked/rules.xml"_s);
    EXPECT_FALSE(SaveXmlLines(Bad, {u"<rules/>"_s}));
    // The cause after the opening bracket is left out of the comparison; the source, the message
    // and the path are fixed.
    bool Found = false;
    for (const QString &Line : LoggedLines())
        Found |= Line.contains(u" Opcje : Błąd podczas zapisywania pliku \"%1\". ("_s.arg(Bad));
    EXPECT_TRUE(Found);
    // The file that stood in the way must still be there with its old contents.
    EXPECT_EQ(ReadFileBytes(HomeFile(u"blocked"_s)), QByteArray("x"));

    // a folder in the file's place: the save fails and the folder is untouched
    QDir(Home()).mkdir(u"dir.xml"_s);
    EXPECT_FALSE(SaveXmlLines(HomeFile(u"dir.xml"_s), {u"<rules/>"_s}));
    EXPECT_TRUE(QFileInfo(HomeFile(u"dir.xml"_s)).isDir());
}

} // namespace
