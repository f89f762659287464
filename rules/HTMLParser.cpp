/*
 * Reads tag-based text in the Windows-1250 code page into a tree of TTagNode, searches and edits
 * that tree, and prints it back. Loading goes from file bytes through a code page check and
 * decoding to a single TParseRun pass, which attaches each node under the innermost open element;
 * damage met on the way is noted with the file layer. Attributes stay escaped in the tree and are
 * decoded only through AttrText. Saving prints the tree, splits it into lines and writes them with
 * CRLF ends in one atomic step.
 */
#include "rules/HTMLParser.h"

#include "core/uArError.h"
#include "core/uArUtils.h"
#include "core/uFileUtils.h"
#include "core/uMsgLog.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <array>
#include <vector>

namespace {

// Tag names are compared in ASCII only, so a file reads the same whatever the user's locale.
QChar AsciiLower(QChar C)
{
    return (C >= u'A' && C <= u'Z') ? QChar(C.unicode() + 32) : C;
}

QString AsciiLower(const QString &S)
{
    QString R = S;
    for (QChar &C : R)
        C = AsciiLower(C);
    return R;
}

bool SameTextAscii(const QString &A, const QString &B)
{
    if (A.size() != B.size())
        return false;
    for (qsizetype I = 0; I < A.size(); ++I)
        if (AsciiLower(A[I]) != AsciiLower(B[I]))
            return false;
    return true;
}

// Compares exactly, so the caller must pass a name already put through AsciiLower.
bool OneOf(const QString &Name, std::initializer_list<const char16_t *> Names)
{
    for (const char16_t *N : Names)
        if (Name == QStringView(N))
            return true;
    return false;
}

// An open element closes when the same element starts again.
bool ClosesItself(const QString &LName)
{
    // StartTag asks this only about the innermost open element, so an "li" in a list nested inside
    // another "li" leaves the outer one open.
    return OneOf(LName,
                 {u"p", u"dt", u"dd", u"li", u"option", u"thead", u"tfoot", u"colgroup", u"tr", u"th", u"td", u"body",
                  u"html", u"head"});
}

// Block elements that end an open paragraph.
bool ClosesParagraph(const QString &LName)
{
    return OneOf(LName, {u"p",        u"h1",         u"h2",   u"h3",      u"h4", u"h5",    u"h6",       u"ul",
                         u"ol",       u"dir",        u"menu", u"pre",     u"dl", u"div",   u"center",   u"noscript",
                         u"noframes", u"blockquote", u"form", u"isindex", u"hr", u"table", u"fieldset", u"address"});
}

// These elements get no children and need no end tag: StartTag attaches them but does not put them
// on the stack.
bool IsVoidElement(const QString &LName)
{
    return OneOf(LName,
                 {u"basefont", u"br", u"area", u"link", u"img", u"param", u"hr", u"input", u"col", u"frame", u"isindex",
                  u"base", u"meta"});
}

bool IsBlank(QChar C)
{
    return C == u' ' || C == u'\t' || C == u'\r' || C == u'\n';
}

// Cuts tag text into words: blanks, tabs and CRs outside quotes split, a bare LF is dropped,
// quotes toggle and vanish, and blanks after "=" are skipped so that a="1" stays one word.
QStringList SplitTagWords(QStringView Text)
{
    QStringList Words;
    QString Cur;
    // Null means outside quotes; otherwise the mark that will close the quoted part. The other
    // kind of quote mark inside it is plain text.
    QChar Quote;
    bool AfterEq = false;
    for (QChar C : Text) {
        if (!Quote.isNull()) {
            if (C == Quote)
                Quote = QChar();
            else
                Cur += C;
            continue;
        }
        if (C == u'"' || C == u'\'') {
            Quote = C;
            // Without this reset an empty value would swallow the next attribute: a="" b=1 must
            // give "a=" and "b=1", not "a=b=1".
            AfterEq = false;
            continue;
        }
        if (AfterEq && IsBlank(C))
            continue;
        AfterEq = false;
        if (C == u' ' || C == u'\t' || C == u'\r') {
            if (!Cur.isEmpty())
                Words.append(std::exchange(Cur, QString()));
        } else if (C != u'\n') {
            Cur += C;
            AfterEq = C == u'=';
        }
    }
    if (!Cur.isEmpty())
        Words.append(Cur);
    return Words;
}

// Splits "word rest" at the first blank of any kind.
std::pair<QString, QString> SplitFirstWord(const QString &Text)
{
    // Only the one blank at the split is removed; further blanks stay at the start of the rest.
    for (qsizetype I = 0; I < Text.size(); ++I)
        if (IsBlank(Text[I]))
            return {Text.left(I), Text.mid(I + 1)};
    return {Text, QString()};
}

struct TEntity
{
    const char16_t *Name;
    int Code;
};

// Each code is a byte value that CharOfByte decodes, not a Unicode code point: "sup1" is 185, and
// that byte is "ą" in Windows-1250.
constexpr TEntity Entities[] = {
    {u"quot", 34},    {u"amp", 38},     {u"apos", 39},    {u"lt", 60},      {u"gt", 62},      {u"nbsp", 160},
    {u"iexcl", 161},  {u"cent", 162},   {u"pound", 163},  {u"curren", 164}, {u"yen", 165},    {u"brvbar", 166},
    {u"sect", 167},   {u"uml", 168},    {u"copy", 169},   {u"ordf", 170},   {u"laquo", 171},  {u"not", 172},
    {u"shy", 173},    {u"reg", 174},    {u"macr", 175},   {u"deg", 176},    {u"plusmn", 177}, {u"sup2", 178},
    {u"sup3", 179},   {u"acute", 180},  {u"micro", 181},  {u"para", 182},   {u"middot", 183}, {u"cedil", 184},
    {u"sup1", 185},   {u"ordm", 186},   {u"raquo", 187},  {u"frac14", 188}, {u"frac12", 189}, {u"frac34", 190},
    {u"iquest", 191}, {u"Agrave", 192}, {u"Aacute", 193}, {u"Acirc", 194},  {u"Atilde", 195}, {u"Auml", 196},
    {u"Aring", 197},  {u"AElig", 198},  {u"Ccedil", 199}, {u"Egrave", 200}, {u"Eacute", 201}, {u"Ecirc", 202},
    {u"Euml", 203},   {u"Igrave", 204}, {u"Iacute", 205}, {u"Icirc", 206},  {u"Iuml", 207},   {u"ETH", 208},
    {u"Ntilde", 209}, {u"Ograve", 210}, {u"Oacute", 211}, {u"Ocirc", 212},  {u"Otilde", 213}, {u"Ouml", 214},
    {u"times", 215},  {u"Oslash", 216}, {u"Ugrave", 217}, {u"Uacute", 218}, {u"Ucirc", 219},  {u"Uuml", 220},
    {u"Yacute", 221}, {u"THORN", 222},  {u"szlig", 223},  {u"agrave", 224}, {u"aacute", 225}, {u"acirc", 226},
    {u"atilde", 227}, {u"auml", 228},   {u"aring", 229},  {u"aelig", 230},  {u"ccedil", 231}, {u"egrave", 232},
    {u"eacute", 233}, {u"ecirc", 234},  {u"euml", 235},   {u"igrave", 236}, {u"iacute", 237}, {u"icirc", 238},
    {u"iuml", 239},   {u"eth", 240},    {u"ntilde", 241}, {u"ograve", 242}, {u"oacute", 243}, {u"ocirc", 244},
    {u"otilde", 245}, {u"ouml", 246},   {u"divide", 247}, {u"oslash", 248}, {u"ugrave", 249}, {u"uacute", 250},
    {u"ucirc", 251},  {u"uuml", 252},   {u"yacute", 253}, {u"thorn", 254},  {u"yuml", 255},   {u"brkbar", 166},
    {u"die", 168},    {u"hibar", 175},
};
// Stops the build when a row is lost or added by accident; a deliberate change of the table must
// change this number too.
static_assert(std::size(Entities) == 104);

// Builds the lookup table on the first call and keeps it. Names are case-sensitive, since "Agrave"
// and "agrave" have different codes. An unknown name gives 0, which no entry uses.
int EntityCode(const QString &Name)
{
    static const QHash<QString, int> Table = [] {
        QHash<QString, int> T;
        for (const TEntity &E : Entities)
            T.insert(QString::fromUtf16(E.Name), E.Code);
        return T;
    }();
    return Table.value(Name, 0);
}

// Entities stand for bytes of the file's code page, so they decode the way the file's own
// bytes do.
QString CharOfByte(int Code)
{
    return FromCp1250(QByteArray(1, char(quint8(Code))));
}

} // namespace

// ---- TTagNode ---------------------------------------------------------------------------

std::unique_ptr<THierarchyNode> TTagNode::Create() const
{
    return std::make_unique<TTagNode>();
}

TTagNode *TTagNode::Parent() const
{
    // A null pointer or a node of another class gives null, so callers have to test the result.
    return dynamic_cast<TTagNode *>(GetParent());
}

TTagNode *TTagNode::Child(int Index) const
{
    return dynamic_cast<TTagNode *>(GetChild(Index));
}

// Attr gives the stored, still escaped value. Use this and SetAttrText for free text; mixing them
// with Attr and SetAttr would decode or escape a value the wrong number of times.
QString TTagNode::AttrText(const QString &AName) const
{
    return UnescapeXmlText(Attr(AName));
}

void TTagNode::SetAttrText(const QString &AName, const QString &Value)
{
    SetAttr(AName, EscapeXmlText(Value));
}

// Blanks around the number are ignored. Text that is empty, not a number or beyond the range of
// int gives Default.
int TTagNode::AttrInt(const QString &AName, int Default) const
{
    bool Ok = false;
    const int V = Attr(AName).trimmed().toInt(&Ok);
    return Ok ? V : Default;
}

void TTagNode::SetAttrInt(const QString &AName, int Value)
{
    SetAttr(AName, QString::number(Value));
}

bool TTagNode::AttrBool(const QString &AName, bool Default) const
{
    return TextToBool(Attr(AName), Default);
}

void TTagNode::SetAttrBool(const QString &AName, bool Value)
{
    SetAttr(AName, BoolToText(Value));
}

TTagNode *TTagNode::AddTag(const QString &TagName)
{
    // The unique_ptr gives the node up before AddChild, so the returned pointer is only borrowed
    // and must not be deleted by the caller.
    std::unique_ptr<TTagNode> Node = NewTagNode(TagName);
    TTagNode *Raw = Node.release();
    AddChild(Raw);
    return Raw;
}

std::unique_ptr<TTagNode> NewTagNode(const QString &Name)
{
    auto Node = std::make_unique<TTagNode>();
    Node->Kind = TNodeKind::nkTag;
    Node->Name = Name;
    return Node;
}

// ---- Searches ---------------------------------------------------------------------------

TTagNode *FindChildTag(const TTagNode *Node, const QString &Name)
{
    if (!Node)
        return nullptr;
    // Looks at direct children only and returns the first match. Kind is not checked, so a name
    // such as "CDATA" finds the node the parser made for a CDATA section.
    for (int I = 0; I < Node->ChildCount(); ++I) {
        TTagNode *Child = Node->Child(I);
        if (Child && SameTextAscii(Child->Name, Name))
            return Child;
    }
    return nullptr;
}

// Lists a node before its descendants, so the result is in document order. The search goes on
// below a match, and with All set it also gathers text, comment and declaration nodes.
static void CollectTags(const TTagNode *Node, const QString &Name, bool All, TTagNodeList &List)
{
    for (int I = 0; I < Node->ChildCount(); ++I) {
        TTagNode *Child = Node->Child(I);
        if (!Child)
            continue;
        if (All || SameTextAscii(Child->Name, Name))
            List.append(Child);
        CollectTags(Child, Name, All, List);
    }
}

void FindTags(const TTagNode *Node, const QString &Name, TTagNodeList &List)
{
    // The list is emptied even for a null Node, so old results do not survive a search that finds
    // nothing.
    List.clear();
    if (Node)
        CollectTags(Node, Name, Name.isEmpty() || Name == u"*", List);
}

TTagNodeList FindTags(const TTagNode *Node, const QString &Name)
{
    TTagNodeList List;
    FindTags(Node, Name, List);
    return List;
}

// ---- Escaping ---------------------------------------------------------------------------

QString EscapeXmlText(const QString &S)
{
    QString R;
    R.reserve(S.size());
    // Each character is translated once, so the "&" of a reference just written is not escaped
    // again: "<&" becomes "&lt;&amp;".
    for (QChar C : S) {
        switch (C.unicode()) {
        case u'<': R += u"&lt;"; break;
        case u'&': R += u"&amp;"; break;
        case u'>': R += u"&gt;"; break;
        case u'"': R += u"&quot;"; break;
        case u'\'': R += u"&apos;"; break;
        case 1: R += u"&nbsp;"; break;
        default: R += C;
        }
    }
    return R;
}

// Value of the reference starting at the "&" at Amp, 0 when it is none; End is set to the
// position of its ";".
static int ReferenceCode(const QString &S, qsizetype Amp, qsizetype &End)
{
    QString Name;
    bool Numeric = false;
    for (qsizetype J = Amp + 1; J < S.size(); ++J) {
        const QChar C = S[J];
        if (C == u';') {
            End = J;
            if (!Numeric)
                return EntityCode(Name);
            bool Ok = false;
            const int N = Name.toInt(&Ok);
            // The number must fit one byte because CharOfByte decodes it as one: "&#65;" gives 65,
            // while "&#300;" gives 0 and counts as no reference.
            return Ok && N > 0 && N < 256 ? N : 0;
        }
        if (C == u'#') {
            Numeric = true;
            continue;
        }
        // Gives up when an eleventh character would join the name, so a stray "&" is not followed
        // to the end of a long text.
        if (Name.size() == 10)
            return 0;
        Name += C;
    }
    return 0;
}

QString UnescapeXmlText(const QString &S)
{
    QString R;
    R.reserve(S.size());
    for (qsizetype I = 0; I < S.size(); ++I) {
        if (S[I] != u'&') {
            R += S[I];
            continue;
        }
        qsizetype End = I;
        // End is used only for a valid code; the loop's own step then moves past the ";". So
        // "&lt;b" becomes "<b", while the unknown "&foo;" becomes "foo;".
        if (const int Code = ReferenceCode(S, I, End)) {
            R += CharOfByte(Code);
            I = End;
        }
        // otherwise only the "&" is dropped and the text after it is copied as it stands
    }
    return R;
}

// ---- Printing ---------------------------------------------------------------------------

QString FormatTagText(const QString &Name, const QStringList &Attributes, bool Empty)
{
    QString R = u'<' + Name;
    for (const QString &Entry : Attributes) {
        // Splits at the first "=", so the value may hold more of them: the entry href=a=b prints
        // as href="a=b". An entry without "=" is printed as a bare word.
        const qsizetype Eq = Entry.indexOf(u'=');
        if (Eq < 0) {
            R += u' ' + Entry;
            continue;
        }
        const QString Value = Entry.mid(Eq + 1);
        // SplitTagWords took the quotes away, so they are put back here. A value that holds a
        // double quote is wrapped in apostrophes. Nothing is escaped at this point: values must
        // already be stored in escaped form.
        const QChar Q = Value.contains(u'"') ? u'\'' : u'"';
        R += u' ' + Entry.left(Eq + 1) + Q + Value + Q;
    }
    R += Empty ? u"/>" : u">";
    return R;
}

QString FormatTagText(const QString &Name, const TAttributeList &Attributes, bool Empty)
{
    return FormatTagText(Name, Attributes.Items(), Empty);
}

namespace {

const QString CrLf = QStringLiteral("\r\n");

bool IsTextKind(const THierarchyNode *N)
{
    return N->Kind == TNodeKind::nkNone || N->Kind == TNodeKind::nkText;
}

// An empty nkText node counts as whitespace too, but a tab counts as content.
bool IsWhitespaceText(const THierarchyNode *N)
{
    if (N->Kind != TNodeKind::nkText)
        return false;
    for (QChar C : N->Text)
        if (C != u' ' && C != u'\r' && C != u'\n')
            return false;
    return true;
}

bool IsOnlyChild(const THierarchyNode *N)
{
    return N->GetParent() && N->GetParent()->ChildCount() == 1;
}

// The start of a node, or the whole of it when it has no children. A tag without children comes
// out as "<name/>", and Print relies on that when it decides whether to write an end tag.
QString OwnText(const TTagNode *N)
{
    switch (N->Kind) {
    case TNodeKind::nkTag: return FormatTagText(N->Name, N->Attributes, N->ChildCount() == 0);
    case TNodeKind::nkComment: return QStringLiteral("<!-- ") + N->Text + QStringLiteral(" -->");
    case TNodeKind::nkDeclaration:
        return N->Text.isEmpty() ? u'<' + N->Name + u'>' : u'<' + N->Name + u' ' + N->Text + u'>';
    case TNodeKind::nkCData: return QStringLiteral("<![CDATA[") + N->Text + QStringLiteral("]]>");
    default: return EscapeXmlText(N->Text);
    }
}

// Prints a tree depth first into one string. An element whose only child is text stays on one
// line; other nodes get a line each. In pretty mode an element "a" holding "x" at depth 1 gives
// two blanks, "<a>x</a>" and CRLF.
class TTreePrinter
{
public:
    explicit TTreePrinter(bool Pretty) : FPretty(Pretty) {}

    // Depth is N's own depth, carried down instead of counted up the parents at every line.
    void Print(const TTagNode *N, bool IncludeNode, int Depth)
    {
        // Whitespace between tags is only the layout of the file it came from. Printing it beside
        // the breaks and indents made here would add more of it with each load and save.
        if (IncludeNode && IsWhitespaceText(N))
            return;
        // InlineSelf and InlineChild are one decision seen from the child and from its parent.
        // They must agree, or a lone text would gain line breaks that become part of its content
        // at the next load.
        const bool InlineSelf = IsTextKind(N) && IsOnlyChild(N);
        const bool InlineChild = N->ChildCount() == 1 && IsTextKind(N->GetChild(0));
        if (IncludeNode) {
            if (!InlineSelf)
                Indent(Depth);
            Append(OwnText(N));
            if (!InlineSelf && !InlineChild)
                LineBreak();
        }
        // Children are printed even when the node itself is left out, still one level deeper than
        // Depth.
        for (int I = 0; I < N->ChildCount(); ++I)
            if (const TTagNode *Child = N->Child(I))
                Print(Child, true, Depth + 1);
        if (IncludeNode && N->Kind == TNodeKind::nkTag && N->ChildCount() > 0) {
            if (!InlineChild)
                Indent(Depth);
            Append(QStringLiteral("</") + N->Name + u'>');
            LineBreak();
        }
    }

    QString Result() const { return FOut; }

private:
    void Append(const QString &S)
    {
        // grow in large steps: a rule file is printed into one string
        if (FOut.capacity() < FOut.size() + S.size())
            FOut.reserve(FOut.size() + S.size() + 10000);
        FOut += S;
    }
    void Indent(int Depth)
    {
        if (FPretty)
            Append(QString(2 * Depth, u' '));
    }
    void LineBreak()
    {
        if (FPretty)
            Append(CrLf);
    }

    bool FPretty;
    QString FOut;
};

} // namespace

QString PrintTagTree(const TTagNode *Node, bool Pretty, bool IncludeNode)
{
    if (!Node)
        return {};
    TTreePrinter Printer(Pretty);
    // Starts from the node's own depth, so a branch printed alone is indented as it would be
    // within the whole tree.
    Printer.Print(Node, IncludeNode, Node->Depth());
    return Printer.Result();
}

// ---- THTMLParser ------------------------------------------------------------------------

// One pass of Parse over a text. Every node is attached when its start is read; end tags only
// pop the stack of open elements, so a malformed text still gives a usable tree. The pass is
// linear in the text: an end tag finds its element through a count of open elements per name
// instead of a search of the stack, and nesting stops at MaxOpenElements.
class TParseRun
{
public:
    // Far beyond the few levels of any of the program's files; deeper start tags are kept as
    // closed elements, so every later walk of the tree stays shallow.
    static constexpr size_t MaxOpenElements = 256;

    // The run keeps references to the parser and the text, so both must outlive it.
    TParseRun(THTMLParser &Parser, const QString &Text, bool TrimText) : P(Parser), S(Text), FTrim(TrimText) {}

    void Run()
    {
        while (Pos < S.size()) {
            const QChar C = S[Pos];
            // Steps over the character before acting on it, so ReadMarkup starts just behind the
            // "<".
            Step();
            if (C == u'<') {
                // Text collected so far must be attached before the markup is read; otherwise it
                // would land after the new node or inside it.
                FlushText();
                ReadMarkup();
            } else {
                if (C == u'>')
                    Warn(QStringLiteral("Unexpected \">\" encountered"));
                Pending += C;
            }
        }
        // text after the last tag and an unfinished tag are dropped
        if (!Stack.empty())
            Warn(QStringLiteral("Elements not closed at the end of the text: %1, the first <%2>")
                     .arg(Stack.size())
                     .arg(Stack.front().Node->Name));
    }

private:
    // Node points into the parser's tree and is not owned here. LName is kept in lower case, so
    // names need no folding again when an end tag is matched.
    struct TOpen
    {
        QString LName;
        TTagNode *Node;
    };

    // The only place that moves Pos, which keeps Row and Col in step with it; Pos must be inside
    // the text. A row ends at a line feed or after 256 characters, so a longer line counts as
    // several rows.
    void Step()
    {
        if (S[Pos] == u'\n' || ++Col > 256) {
            ++Row;
            Col = 1;
        }
        ++Pos;
    }
    bool At(QStringView Prefix) const { return QStringView(S).mid(Pos).startsWith(Prefix); }

    // The position is where reading stands now. For a finished tag that is behind its ">", not at
    // its start.
    void Warn(const QString &Text)
    {
        if (P.OnSyntaxWarning)
            P.OnSyntaxWarning(&P, Text + QStringLiteral(" [Row:%1,Col:%2]").arg(Row).arg(Col));
    }

    // The root is not on the stack, so no end tag can close it, and nodes outside any open element
    // become its children.
    TTagNode *Current() const { return Stack.empty() ? P.Root() : Stack.back().Node; }

    TTagNode *Append(TNodeKind Kind, const QString &Name, const QString &Text)
    {
        TTagNode *Node = Current()->AddTag(Name);
        // AddTag makes a node of kind nkTag, so the real kind has to be set afterwards.
        Node->Kind = Kind;
        Node->Text = Text;
        return Node;
    }

    void FlushText()
    {
        QString Text = std::exchange(Pending, QString());
        // With trimming, text made only of whitespace becomes empty and leaves no node; without
        // it, the whitespace between tags is kept as text nodes.
        if (FTrim)
            Text = Text.trimmed();
        if (!Text.isEmpty())
            Append(TNodeKind::nkText, QStringLiteral("PCDATA"), Text);
    }

    void Push(const QString &LName, TTagNode *Node)
    {
        // Stack and OpenCount must change together, here and in Pop: EndTag trusts the count to
        // tell whether an element is on the stack.
        Stack.push_back({LName, Node});
        ++OpenCount[LName];
    }

    // Ended is true when an end tag or an implied end closes the element, and false when it goes
    // only because an outer one ended. In "<a><b></a>" b is left with Complete false and a gets
    // true.
    void Pop(bool Ended = false)
    {
        TTagNode *Node = Stack.back().Node;
        Node->Complete = Ended;
        // The entry is removed at zero, not left there, because EndTag asks only whether the name
        // is present.
        if (--OpenCount[Stack.back().LName] == 0)
            OpenCount.remove(Stack.back().LName);
        Stack.pop_back();
        if (P.OnHTMLTag)
            P.OnHTMLTag(&P, Node);
    }

    void ReadMarkup()
    {
        if (Pos >= S.size())
            return;
        if (S[Pos] == u'/') {
            Step();
            QString Body;
            if (ReadUntilGt(Body))
                EndTag(Body);
        } else if (At(u"!--")) {
            // Comments and CDATA sections also start with "!", so both must be tested before the
            // general declaration.
            ReadComment();
        } else if (At(u"![CDATA[")) {
            ReadCData();
        } else if (S[Pos] == u'!') {
            ReadDeclaration();
        } else if (S[Pos] == u'?') {
            QString Body;
            if (ReadUntilGt(Body))
                Declaration(Body);
        } else {
            ReadStartTag();
        }
    }

    // Collects up to the next ">" (consumed); false at the end of the text.
    bool ReadUntilGt(QString &Body)
    {
        while (Pos < S.size()) {
            const QChar C = S[Pos];
            Step();
            if (C == u'>')
                return true;
            Body += C;
        }
        return false;
    }

    // The first ">" ends the tag even inside quotes, so a value has to carry it as "&gt;", as
    // EscapeXmlText writes it. A "<" is reported and skipped: "<a <b>" gives element a with the
    // attribute word b.
    void ReadStartTag()
    {
        QString Body;
        while (Pos < S.size()) {
            const QChar C = S[Pos];
            if (C == u'>') {
                Step();
                StartTag(Body);
                return;
            }
            if (C == u'<')
                Warn(QStringLiteral("Unexpected \"<\" encountered"));
            else
                Body += C;
            Step();
        }
    }

    void StartTag(QString Body)
    {
        const bool SelfClosed = Body.endsWith(u'/');
        if (SelfClosed)
            Body.chop(1);
        QStringList Words = SplitTagWords(Body);
        const QString Name = Words.isEmpty() ? QString() : Words.takeFirst();
        const QString LName = AsciiLower(Name);
        const QString Top = Stack.empty() ? QString() : Stack.back().LName;
        // An implied end has to come before Append, so that the new element becomes a sibling: in
        // "<p>x<p>y" the second p stands beside the first, not inside it.
        if (!Stack.empty() && LName == Top && ClosesItself(LName))
            Pop(true);
        else if (Top == u"p" && ClosesParagraph(LName))
            Pop(true);
        TTagNode *Node = Append(TNodeKind::nkTag, Name, QString());
        for (const QString &W : std::as_const(Words))
            Node->Attributes.Add(W);
        const bool TooDeep = Stack.size() >= MaxOpenElements;
        if (TooDeep && !SelfClosed && !IsVoidElement(LName))
            Warn(QStringLiteral("Elements nested too deeply: ") + Name);
        // These elements are complete at once. They never reach the stack, so their OnHTMLTag call
        // is made here instead of in Pop.
        if (SelfClosed || IsVoidElement(LName) || TooDeep) {
            Node->Closed = true;
            Node->Complete = true;
            if (P.OnHTMLTag)
                P.OnHTMLTag(&P, Node);
        } else {
            Push(LName, Node);
        }
    }

    void EndTag(const QString &Body)
    {
        const QStringList Words = SplitTagWords(Body);
        const QString Name = Words.isEmpty() ? QString() : Words.first();
        const QString LName = AsciiLower(Name);
        // Besides reporting a stray end tag, this check guarantees that the loop below meets the
        // name before the stack runs empty.
        if (!OpenCount.contains(LName)) {
            Warn(QStringLiteral("End tag found without matching start tag: ") + Name);
            return;
        }
        // Every element passed on the way down is popped, so the walk costs what it closes.
        while (Stack.back().LName != LName)
            Pop();
        Pop(true);
    }

    void ReadComment()
    {
        // Pos stands at the "!", so three steps pass the "!--".
        for (int I = 0; I < 3; ++I)
            Step();
        const qsizetype Start = Pos;
        while (Pos < S.size()) {
            // Both dashes must lie at or after Start, so the dashes that open the comment cannot
            // also close it.
            const bool End = S[Pos] == u'>' && Pos - 2 >= Start && S[Pos - 1] == u'-' && S[Pos - 2] == u'-';
            Step();
            if (End) {
                // Pos is already behind the ">", so 3 takes off the "-->". For "<!--ab-->" at the
                // start of a text, Start is 4 and Pos is 9, which leaves a length of 2: "ab".
                const QString Body = S.mid(Start, Pos - 3 - Start);
                Append(TNodeKind::nkComment, QStringLiteral("!"), Body.trimmed());
                return;
            }
        }
    }

    void ReadCData()
    {
        // Skips the eight characters of "![CDATA[", counted from the "!".
        const qsizetype Start = Pos + 8;
        const qsizetype End = S.indexOf(u"]]>", Start);
        const qsizetype Stop = End < 0 ? S.size() : End + 3;
        // Walks to the end with Step instead of setting Pos, so later warnings give the right
        // position. Without a closing "]]>" the rest of the text is consumed and no node is made.
        while (Pos < Stop)
            Step();
        if (End >= 0)
            Append(TNodeKind::nkCData, QStringLiteral("CDATA"), S.mid(Start, End - Start).trimmed());
    }

    // "<!" declarations: ">" inside a bracketed part or a " --...--" pair does not end them.
    void ReadDeclaration()
    {
        QString Body;
        bool InBracket = false;
        bool InDashes = false;
        while (Pos < S.size()) {
            const QChar C = S[Pos];
            // A pair of dashes opens a protected part only after a blank, but closes it anywhere.
            // In "<!X -- a>b -- >" the first ">" is kept as text and the last one ends the
            // declaration.
            const bool Dashes = C == u'-' && Pos + 1 < S.size() && S[Pos + 1] == u'-';
            if (InDashes && Dashes) {
                InDashes = false;
            } else if (!InDashes && Dashes && !Body.isEmpty() && IsBlank(Body.back())) {
                InDashes = true;
            } else if (!InDashes) {
                if (C == u'[')
                    InBracket = true;
                else if (C == u']')
                    InBracket = false;
                else if (C == u'>' && !InBracket) {
                    Step();
                    Declaration(Body);
                    return;
                }
            }
            Body += C;
            Step();
            // Takes the second dash together with the first, so that one pair is not looked at
            // again as the start of another.
            if (Dashes && Pos < S.size()) {
                Body += S[Pos];
                Step();
            }
        }
    }

    // Body starts with "!" or "?": the name is that mark plus the first word.
    void Declaration(const QString &Body)
    {
        // For "<?xml version="1.0"?>" the name is "?xml" and the text is version="1.0"? with its
        // question mark. OwnText joins the two with a blank, which gives the declaration back.
        const auto [Word, Rest] = SplitFirstWord(Body);
        Append(TNodeKind::nkDeclaration, Word, Rest);
    }

    THTMLParser &P;
    const QString &S;
    const bool FTrim;
    qsizetype Pos = 0;
    int Row = 1;
    int Col = 1;
    QString Pending;
    std::vector<TOpen> Stack;
    QHash<QString, int> OpenCount; // lower-cased name -> elements of that name on Stack
};

THTMLParser::THTMLParser() : FRoot(std::make_unique<TTagNode>())
{}

THTMLParser::~THTMLParser() = default;

namespace {

// Looking at the top level is enough: the parser nests nodes only inside elements, so a deeper
// element implies one here.
bool HasElement(const TTagNode *Root)
{
    for (int I = 0; I < Root->ChildCount(); ++I)
        if (Root->GetChild(I)->Kind == TNodeKind::nkTag)
            return true;
    return false;
}

} // namespace

// Throws EArError when the file cannot be opened or read, or fails the code page check. Syntax
// warnings do not make it fail: the tree stays usable and the file is only noted as damaged.
void THTMLParser::LoadFromFile(const QString &Path, bool TrimText)
{
    QFile File(Path);
    if (!File.open(QIODevice::ReadOnly))
        throw EArError(File.errorString());
    const QByteArray Bytes = File.readAll();
    if (File.error() != QFileDevice::NoError)
        throw EArError(File.errorString());
    try {
        // The check needs the raw bytes, so it comes before decoding. A failure is noted as damage
        // and passed on; an error in opening or reading is not noted, as it says nothing about the
        // content.
        CheckWindows1250Text(Bytes);
    } catch (const EArError &E) {
        NoteDamagedFile(Path, E.Message());
        throw;
    }
    // The file layer remembers what this read met, so that the first write over a damaged file
    // keeps it first. Warnings still reach a handler of the caller's.
    QStringList Warnings;
    const TSyntaxNotifyEvent Caller = OnSyntaxWarning;
    // The handler refers to local variables of this call, so the caller's handler must be put back
    // on each way out, including an exception.
    OnSyntaxWarning = [&Warnings, &Caller](THTMLParser *Sender, const QString &Text) {
        Warnings.append(Text);
        if (Caller)
            Caller(Sender, Text);
    };
    try {
        Parse(FromCp1250(Bytes), TrimText);
    } catch (...) {
        OnSyntaxWarning = Caller;
        throw;
    }
    OnSyntaxWarning = Caller;
    // A file with several warnings is noted with the first one only. A file that parses without a
    // warning but holds no element still counts as damaged.
    if (!Warnings.isEmpty())
        NoteDamagedFile(Path, QStringLiteral("błąd składni: %1").arg(Warnings.first()));
    else if (!HasElement(Root()))
        NoteDamagedFile(Path,
                        Bytes.trimmed().isEmpty() ? QStringLiteral("plik jest pusty")
                                                  : QStringLiteral("plik nie zawiera żadnego elementu"));
    else
        NoteSoundFile(Path);
}

void CheckWindows1250Text(const QByteArray &Bytes)
{
    if (const QString Problem = Windows1250TextProblem(Bytes); !Problem.isEmpty())
        throw EArError(Problem);
}

void THTMLParser::Parse(const QString &Text, bool TrimText)
{
    // A handler called during a parse may call Parse again on the same parser. That call does
    // nothing, since clearing the tree would leave the running pass with pointers to deleted
    // nodes.
    if (FBusy)
        return;
    FBusy = true;
    Clear();
    try {
        TParseRun(*this, Text, TrimText).Run();
    } catch (...) {
        // Without this reset one failed parse would make the parser ignore all later calls.
        FBusy = false;
        throw;
    }
    FBusy = false;
}

void THTMLParser::Clear()
{
    // Empties the root instead of replacing it, so the root node itself stays the same from one
    // parse to the next.
    FRoot->Clear();
}

// ---- Common load and save ---------------------------------------------------------------

QString OptionsLogSource()
{
    return QStringLiteral("Opcje");
}

QString MissingFileText(const QString &Path)
{
    return QStringLiteral("Brak pliku \"%1\".").arg(Path);
}

QString LoadErrorText(const QString &Path, const QString &Why)
{
    // Both values go into one arg call, so a "%2" within the path is not replaced by the reason.
    return QStringLiteral("Błąd podczas ładowania pliku \"%1\". (%2)").arg(Path, Why);
}

QString SaveErrorText(const QString &Path, const QString &Why)
{
    return QStringLiteral("Błąd podczas zapisywania pliku \"%1\". (%2)").arg(Path, Why);
}

// Returns true only after Reader has run to its end. Reader is called inside the try block, so a
// standard exception or EArError it throws is logged and reported like a failed load, though
// whatever it had already changed stays changed.
bool LoadXmlFile(const QString &Path, const QString &RootTag, const std::function<void(TTagNode *RootElement)> &Reader,
                 TMissingFile Missing, const QString &LogSource)
{
    if (!QFileInfo::exists(Path)) {
        // A missing file is not logged as an error: it gives false, with an alert only if the
        // caller asked for one.
        if (Missing == TMissingFile::Alert)
            LogMessage(LogSource, llAlert, MissingFileText(Path));
        return false;
    }
    QString Why;
    try {
        THTMLParser Parser;
        Parser.LoadFromFile(Path, false);
        TTagNode *RootElement = FindChildTag(Parser.Root(), RootTag);
        if (!RootElement) {
            ReportDamagedFile(LogSource, Path, MissingRootReason(Path, RootTag));
            return false;
        }
        // The tree belongs to the local Parser, so Reader must copy what it needs and keep no node
        // pointers.
        Reader(RootElement);
        // A file with syntax warnings has still been read, so its damage is reported but the
        // result is true.
        ReportIfDamaged(LogSource, Path);
        return true;
    } catch (const EArError &E) {
        Why = E.Message();
    } catch (const std::exception &E) {
        Why = QString::fromLocal8Bit(E.what());
    }
    LogMessage(LogSource, llError, LoadErrorText(Path, Why));
    ReportDamagedFile(LogSource, Path, Why);
    return false;
}

QString MissingRootReason(const QString &Path, const QString &RootTag)
{
    // What the parser noted comes first, since it explains more: an empty file is reported as
    // empty, not as lacking the root element.
    return IsDamagedFile(Path) ? DamagedFileReason(Path) : QStringLiteral("brak elementu <%1>").arg(RootTag);
}

QByteArray XmlLinesToBytes(const QStringList &Lines)
{
    QString Text;
    // Each line gets a CRLF, the last one too, so the lines themselves must not contain breaks.
    for (const QString &Line : Lines)
        Text += Line + CrLf;
    return ToCp1250(Text);
}

// CRLF counts as one break, and so does a lone CR or LF: "a", CRLF, CRLF, "b" gives "a", an empty
// line and "b". A break at the very end adds no empty line, so XmlLinesToBytes does not lengthen
// the file.
QStringList SplitPrintedLines(const QString &Text)
{
    QStringList Lines;
    QString Cur;
    for (qsizetype I = 0; I < Text.size(); ++I) {
        const QChar C = Text[I];
        if (C == u'\r' || C == u'\n') {
            Lines.append(std::exchange(Cur, QString()));
            if (C == u'\r' && I + 1 < Text.size() && Text[I + 1] == u'\n')
                ++I;
        } else {
            Cur += C;
        }
    }
    if (!Cur.isEmpty())
        Lines.append(Cur);
    return Lines;
}

TSaveResult SaveXmlLines(const QString &Path, const QStringList &Lines, const QString &LogSource)
{
    QString Why;
    // A failed write is both logged and returned with the same text, so the caller need not log it
    // again.
    if (WriteFileAtomically(Path, XmlLinesToBytes(Lines), &Why))
        return {};
    const QString Text = SaveErrorText(Path, Why);
    LogMessage(LogSource, llError, Text);
    return TSaveResult::Failed(Text);
}

TSaveResult SaveXmlTree(const QString &Path, const TTagNode *Root, const QString &LogSource)
{
    // The printed text is split and joined again so that trees and ready-made lines are saved the
    // same way. Line breaks inside texts come out as CRLF too.
    return SaveXmlLines(Path, SplitPrintedLines(PrintTagTree(Root, true, true)), LogSource);
}
