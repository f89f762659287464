#pragma once

#include "core/uSaveResult.h"
#include "rules/hierarchy.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <utility>

// A node of a parsed or to-be-printed document. All children of a TTagNode are TTagNodes
// (Create makes the same class), so Child() is safe for trees built by the parser or the
// writers.
class TTagNode : public THierarchyNode
{
public:
    // Set for a tag that needs no end tag: written as <x .../> or one of the HTML void elements.
    bool Closed = false;
    // Set by the parser once the element's end was read (or it needs none). A parsed element
    // without it was cut off: the file ended, or an end tag of an outer element closed it.
    bool Complete = false;

    std::unique_ptr<THierarchyNode> Create() const override;

    TTagNode *Parent() const;
    TTagNode *Child(int Index) const; // nullptr outside the range or for a foreign node

    // Attribute access by name (letter case ignored). Raw values keep entities as in the file;
    // Text reads unescape and Text writes escape. Integers and flags fall back to Default when
    // the value is missing or malformed.
    QString Attr(const QString &AName) const { return Attributes.Value(AName); }
    void SetAttr(const QString &AName, const QString &Value) { Attributes.SetValue(AName, Value); }
    QString AttrText(const QString &AName) const;
    void SetAttrText(const QString &AName, const QString &Value);
    int AttrInt(const QString &AName, int Default) const;
    void SetAttrInt(const QString &AName, int Value);
    bool AttrBool(const QString &AName, bool Default) const;
    void SetAttrBool(const QString &AName, bool Value);

    // Appends a new nkTag child and returns it (owned by this node).
    TTagNode *AddTag(const QString &TagName);
};

// Search results: references into a tree, not owned.
using TTagNodeList = QList<TTagNode *>;

// A new node of kind nkTag named Name; the caller owns it until it is added to a tree.
std::unique_ptr<TTagNode> NewTagNode(const QString &Name);

// First direct child named Name (ASCII letter case ignored), nullptr when none.
TTagNode *FindChildTag(const TTagNode *Node, const QString &Name);
// Clears List, then appends every node below Node (pre-order, any depth) named Name; an empty
// Name or "*" matches all nodes.
void FindTags(const TTagNode *Node, const QString &Name, TTagNodeList &List);
TTagNodeList FindTags(const TTagNode *Node, const QString &Name);

// Entities of the five XML specials and control character 1 (written as "&nbsp;").
QString EscapeXmlText(const QString &S);
// Decimal references and the 104 named entities give the Windows-1250 character of their byte
// value; anything unknown loses only its "&".
QString UnescapeXmlText(const QString &S);
// "<name a="1" b='say "x"'/>" (or ">" when not Empty); entries without "=" are written as they
// stand.
QString FormatTagText(const QString &Name, const TAttributeList &Attributes, bool Empty);
QString FormatTagText(const QString &Name, const QStringList &Attributes, bool Empty);
// The printed form of a tree in XML mode with CR LF line breaks. Printing the parser's Root
// (Pretty and IncludeNode true) starts with an empty line and indents the first element by two
// blanks.
QString PrintTagTree(const TTagNode *Node, bool Pretty = true, bool IncludeNode = true);

// Tolerant tag parser: any text gives a tree. One parser serves one load on one thread.
class THTMLParser
{
public:
    using THTMLTagNotifyEvent = std::function<void(THTMLParser *Sender, TTagNode *ANode)>;
    using TSyntaxNotifyEvent = std::function<void(THTMLParser *Sender, const QString &Text)>;

    THTMLParser();
    ~THTMLParser();
    THTMLParser(const THTMLParser &) = delete;
    THTMLParser &operator=(const THTMLParser &) = delete;

    // Reads the file as Windows-1250 bytes and parses it; throws EArError when the file cannot
    // be opened or read, or is no Windows-1250 text (CheckWindows1250Text). What the read met
    // is noted in the file layer (NoteDamagedFile: another encoding, syntax the parser had to
    // repair, no element at all; NoteSoundFile otherwise); reporting it is the caller's.
    void LoadFromFile(const QString &Path, bool TrimText = false);
    void Parse(const QString &Text, bool TrimText = false);
    void Clear();

    bool Busy() const { return FBusy; }
    TTagNode *Root() const { return FRoot.get(); }

    THTMLTagNotifyEvent OnHTMLTag;
    TSyntaxNotifyEvent OnSyntaxWarning;

private:
    friend class TParseRun;
    bool FBusy = false;
    std::unique_ptr<TTagNode> FRoot;
};

// Throws EArError when Bytes cannot be a file the program wrote: a UTF-16 or UTF-8 byte-order
// mark (a file saved again by an editor in another encoding, whose letters would be read
// wrongly) or a zero byte (a binary or damaged file).
void CheckWindows1250Text(const QByteArray &Bytes);

// ---- Common load and save of the program's XML files ----------------------------------

// Log source of the rule files.
QString OptionsLogSource(); // "Opcje"

QString MissingFileText(const QString &Path);                   // Brak pliku "%s".
QString LoadErrorText(const QString &Path, const QString &Why); // Błąd podczas ładowania ...
QString SaveErrorText(const QString &Path, const QString &Why); // Błąd podczas zapisywania ...

enum class TMissingFile { Alert, Silent };

// Loads Path and calls Reader with the root element named RootTag (not called when the element
// is missing). A missing file is alerted (or skipped silently); any exception of the parser or
// the Reader is logged as a load error and what was read before it stays. A file read damaged
// (or without its root element) is reported to the user with ReportDamagedFile. True when
// Reader ran to the end.
bool LoadXmlFile(const QString &Path, const QString &RootTag, const std::function<void(TTagNode *RootElement)> &Reader,
                 TMissingFile Missing = TMissingFile::Alert, const QString &LogSource = OptionsLogSource());

// Why a file without its root element RootTag is damaged: what its read met, or the missing
// element.
QString MissingRootReason(const QString &Path, const QString &RootTag);

// Lines joined by CR LF (each line ended by one), as Windows-1250 bytes.
QByteArray XmlLinesToBytes(const QStringList &Lines);
// Lines of a printed tree: its text cut at CR LF, CR or LF, as a text list saves them.
QStringList SplitPrintedLines(const QString &Text);

// Replaces Path atomically with Lines; a failure is logged as a save error, leaves the old file
// and comes back with SaveErrorText.
TSaveResult SaveXmlLines(const QString &Path, const QStringList &Lines, const QString &LogSource = OptionsLogSource());
// Prints Root (normally a parser's Root, kind nkNone) and saves it as SaveXmlLines does.
TSaveResult SaveXmlTree(const QString &Path, const TTagNode *Root, const QString &LogSource = OptionsLogSource());
