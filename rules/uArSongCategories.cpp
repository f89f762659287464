/*
 * Holds the song categories in table order, together with a square table of permitted mixes
 * addressed by category index, and converts both from and to XML. Loading clears the tables, adds
 * the categories, then the attributions, and parses the mix texts last, since they name categories
 * by id. Lookups by id go through IndexOfId, while the hidden and database flags sit in bit sets
 * addressed by the id itself. BuildLines writes the mix text stored in each category, not the
 * parsed table.
 */
#include "rules/uArSongCategories.h"

#include "core/uArUtils.h"
#include "rules/HTMLParser.h"

#include <algorithm>

namespace {

// Values the program keeps as read (mix lists, descriptions) are written back raw. A value that
// holds a double quote goes between single quotes so the file stays readable; one holding
// both kinds of quote has its double quotes escaped, the only way to keep the line whole.
QString RawAttr(const QString &Name, const QString &Value)
{
    // Both placeholders are filled in one pass, so a "%1" or "%2" inside the value stays as it is.
    if (!Value.contains(u'"'))
        return QStringLiteral(" %1=\"%2\"").arg(Name, Value);
    if (!Value.contains(u'\''))
        return QStringLiteral(" %1='%2'").arg(Name, Value);
    QString V = Value;
    V.replace(u'"', QStringLiteral("&quot;"));
    return QStringLiteral(" %1=\"%2\"").arg(Name, V);
}

// For names, which are read with AttrText and so go back escaped; mix and descr are read with Attr
// and go through RawAttr.
QString TextAttr(const QString &Name, const QString &Value)
{
    return QStringLiteral(" %1=\"%2\"").arg(Name, EscapeXmlText(Value));
}

QString IntAttr(const QString &Name, int Value)
{
    return QStringLiteral(" %1=\"%2\"").arg(Name).arg(Value);
}

bool InIdRange(int Id)
{
    return Id >= 0 && Id < 256;
}

} // namespace

// Linear search in table order; when two categories share an id, the first one is found.
int TArSongCategories::IndexOfId(int Id) const
{
    for (int I = 0; I < Count(); ++I)
        if (FCats[size_t(I)].id == Id)
            return I;
    return NoIndex;
}

int TArSongCategories::IdAt(int Index) const
{
    return Index >= 0 && Index < Count() ? FCats[size_t(Index)].id : -1;
}

QString TArSongCategories::NameAt(int Index) const
{
    return Index >= 0 && Index < Count() ? FCats[size_t(Index)].name : QString();
}

QString TArSongCategories::ShortNameAt(int Index) const
{
    return Index >= 0 && Index < Count() ? FCats[size_t(Index)].shortName : QString();
}

TColor TArSongCategories::ColorAt(int Index) const
{
    return Index >= 0 && Index < Count() ? FCats[size_t(Index)].color : clNone;
}

QString TArSongCategories::NameOf(int Id) const
{
    return NameAt(IndexOfId(Id));
}

QString TArSongCategories::ShortNameOf(int Id) const
{
    return ShortNameAt(IndexOfId(Id));
}

TColor TArSongCategories::ColorOf(int Id) const
{
    const int I = IndexOfId(Id);
    // White stands only for an unknown id; a known category without a colour still gives clNone.
    return I == NoIndex ? clWhite : ColorAt(I);
}

// The fallback 1 is returned without checking that a category with that id exists.
int TArSongCategories::IdByName(const QString &Name) const
{
    if (!Name.isEmpty())
        for (const TArSongCat &C : FCats)
            if (C.name.compare(Name, Qt::CaseInsensitive) == 0)
                return C.id;
    return 1;
}

bool TArSongCategories::IsHidden(int Id) const
{
    return InIdRange(Id) && FHidden.test(size_t(Id));
}

bool TArSongCategories::IsDatabaseCategory(int Id) const
{
    return InIdRange(Id) && FDatabase.test(size_t(Id));
}

void TArSongCategories::AddDatabaseCategories(QList<QPair<QString, int>> &List) const
{
    for (const TArSongCat &C : FCats)
        if (IsDatabaseCategory(C.id))
            List.append({C.name, C.id});
}

// Both indexes are checked against the real table size, so a negative or too large index simply
// means no mix. The table is directional: the row is the song being left, the column the one
// coming in.
bool TArSongCategories::MixAllowed(int FromIndex, int ToIndex) const
{
    if (FromIndex < 0 || ToIndex < 0 || FromIndex >= int(FMix.size()) || ToIndex >= int(FMix[size_t(FromIndex)].size()))
        return false;
    return FMix[size_t(FromIndex)][size_t(ToIndex)].Allowed;
}

int TArSongCategories::MixSeconds(int FromIndex, int ToIndex) const
{
    if (FromIndex < 0 || ToIndex < 0 || FromIndex >= int(FMix.size()) || ToIndex >= int(FMix[size_t(FromIndex)].size()))
        return 255;
    return FMix[size_t(FromIndex)][size_t(ToIndex)].Seconds;
}

// The pointer refers to an entry of the map and is valid only until Clear or the next
// LoadFromNode.
const TCategoryAttribution *TArSongCategories::Attribution(int Kind) const
{
    const auto It = FAttributions.find(QString::number(Kind));
    return It == FAttributions.end() ? nullptr : &It->second;
}

QList<const TCategoryAttribution *> TArSongCategories::Attributions() const
{
    QList<const TCategoryAttribution *> List;
    // Keys are compared as text, so "10" comes before "2".
    for (const auto &[Key, A] : FAttributions)
        List.append(&A);
    return List;
}

void TArSongCategories::SetCutHPrior(bool Value)
{
    if (FCutHPrior != Value) {
        FCutHPrior = Value;
        FModified = true;
    }
}

void TArSongCategories::SetCanCut(bool Value)
{
    if (FCanCut != Value) {
        FCanCut = Value;
        FModified = true;
    }
}

// The three option flags and the modified flag are left alone; only the tables are emptied.
void TArSongCategories::Clear()
{
    FCats.clear();
    FMix.clear();
    FHidden.reset();
    FDatabase.reset();
    FAttributions.clear();
}

// Duplicate ids are not refused: the bit sets then follow the category added last, whereas
// IndexOfId finds the first. An id outside 0..255 gets no flags but still takes a row.
void TArSongCategories::AddCategory(const TArSongCat &Cat)
{
    FCats.push_back(Cat);
    if (InIdRange(Cat.id)) {
        FHidden.set(size_t(Cat.id), !Cat.visible);
        FDatabase.set(size_t(Cat.id), Cat.db);
    }
    // every row and column exists for every category, so lookups by index never miss
    for (auto &Row : FMix)
        Row.resize(FCats.size());
    // With two categories present, a third widens both old rows to three cells and adds a row of
    // three, all not allowed and with 255 seconds.
    FMix.emplace_back(FCats.size());
}

void TArSongCategories::ResetMixTable()
{
    FMix.assign(FCats.size(), std::vector<TMixEntry>(FCats.size()));
}

// Replaces the whole row. With "3(5), 7" the column of category 3 becomes allowed with 5 seconds
// and that of category 7 allowed with 255; unlisted categories stay forbidden.
void TArSongCategories::ParseMixText(int Row, const QString &Text)
{
    if (Row < 0 || Row >= int(FMix.size()))
        return;
    auto &Entries = FMix[size_t(Row)];
    std::fill(Entries.begin(), Entries.end(), TMixEntry());
    for (const QString &Entry : Text.split(u',')) {
        // Without a bracket Open is -1, and left(-1) returns the whole entry, so a plain id needs
        // no separate case.
        const qsizetype Open = Entry.indexOf(u'(');
        bool Ok = false;
        int Id = Entry.left(Open).trimmed().toInt(&Ok);
        // Text that is no number, including the single empty entry split from an empty list,
        // becomes 255, an id the loader never accepts, so the entry is skipped below.
        if (!Ok)
            Id = 255;
        const int Index = IndexOfId(Id);
        if (Index == NoIndex || Index >= int(Entries.size()))
            continue;
        int Seconds = 255;
        if (Open >= 0) {
            const qsizetype Close = Entry.indexOf(u')', Open);
            // A missing closing bracket is tolerated: the number then runs to the end of the
            // entry.
            const QString Num = Entry.mid(Open + 1, Close < 0 ? -1 : Close - Open - 1).trimmed();
            Seconds = Num.toInt(&Ok);
            if (!Ok)
                Seconds = 255;
        }
        Entries[size_t(Index)] = {true, quint8(Seconds)};
    }
}

void TArSongCategories::LoadFromNode(const TTagNode *DnCat)
{
    Clear();
    // An attribute that is absent keeps the current value of the flag, not a fixed default.
    FMixCSong = DnCat->AttrBool(QStringLiteral("mixCSong"), FMixCSong);
    FCutHPrior = DnCat->AttrBool(QStringLiteral("cutHPrior"), FCutHPrior);
    FCanCut = DnCat->AttrBool(QStringLiteral("canCut"), FCanCut);
    const TTagNode *Categories = FindChildTag(DnCat, QStringLiteral("categories"));
    if (Categories) {
        LoadCategories(Categories);
        // Added before the mix texts are parsed, so lists that mention its id find a column for
        // it. Without a categories element nothing is added.
        if (IndexOfId(ServiceCategoryId) == NoIndex)
            AddServiceCategory();
    }
    if (const TTagNode *A = FindChildTag(DnCat, QStringLiteral("attribution")))
        LoadAttributions(A);
    // Runs after every category is in place, because a list may name a category that stands later
    // in the file.
    for (int I = 0; I < Count(); ++I)
        ParseMixText(I, FCats[size_t(I)].mix);
}

void TArSongCategories::LoadCategories(const TTagNode *Categories)
{
    ResetMixTable();
    for (const TTagNode *Item : FindTags(Categories, QStringLiteral("Item"))) {
        TArSongCat Cat;
        Cat.id = Item->AttrInt(QStringLiteral("id"), -1);
        // ids index 256-entry sets and the mix table reserves 255, so only 0..254 are usable
        if (Cat.id < 0 || Cat.id >= 255)
            continue;
        Cat.name = Item->AttrText(QStringLiteral("name"));
        Cat.shortName = Item->AttrText(QStringLiteral("shortName"));
        Cat.colorText = Item->Attr(QStringLiteral("color")).trimmed();
        Cat.color = Cat.colorText.isEmpty() ? clNone : TextToColor(Cat.colorText);
        // Absent means visible; a number other than 1 hides the category.
        Cat.visible = Item->AttrInt(QStringLiteral("visible"), 1) == 1;
        Cat.db = Item->AttrInt(QStringLiteral("db"), 0) == 1;
        Cat.mix = Item->Attr(QStringLiteral("mix"));
        AddCategory(Cat);
    }
}

void TArSongCategories::AddServiceCategory()
{
    TArSongCat Cat;
    Cat.name = QStringLiteral("Serwis");
    Cat.shortName = QStringLiteral("BRK");
    Cat.id = ServiceCategoryId;
    Cat.color = clGreen;
    AddCategory(Cat);
    // The file lacks this category, so the table counts as modified and the next save writes it.
    FModified = true;
}

void TArSongCategories::LoadAttributions(const TTagNode *AttributionNode)
{
    for (const TTagNode *CatNode : FindTags(AttributionNode, QStringLiteral("Cat"))) {
        const TTagNodeList Items = FindTags(CatNode, QStringLiteral("Item"));
        // A Cat without Item elements leaves no entry, so Attribution returns nullptr for it.
        if (Items.isEmpty())
            continue;
        TCategoryAttribution A;
        A.id = CatNode->AttrInt(QStringLiteral("id"), -1);
        A.descr = CatNode->Attr(QStringLiteral("descr"));
        A.defItem = CatNode->AttrInt(QStringLiteral("defItem"), -1);
        for (const TTagNode *Item : Items) {
            const int Id = Item->AttrInt(QStringLiteral("id"), 0);
            if (Id > 0)
                A.Items.append(Id);
        }
        // Chosen before the service category may be appended, so that one never becomes the
        // default by this route.
        if (A.defItem == -1 && !A.Items.isEmpty())
            A.defItem = A.Items.first();
        if (A.id == 3 && !A.Items.contains(ServiceCategoryId))
            A.Items.append(ServiceCategoryId);
        // try_emplace keeps the existing entry, so the first Cat with a given id wins over later
        // duplicates.
        FAttributions.try_emplace(QString::number(A.id), A);
    }
}

QStringList TArSongCategories::BuildLines()
{
    // The flag drops before anything reaches the disk; a caller whose write fails has to raise it
    // again with SetModified.
    FModified = false;
    QStringList L;
    L << QStringLiteral("<dnCat mixCSong=\"%1\" cutHPrior=\"%2\" canCut=\"%3\">")
             .arg(BoolToText(FMixCSong), BoolToText(FCutHPrior), BoolToText(FCanCut));
    L << (FCats.empty() ? QStringLiteral("  <categories/>") : QStringLiteral("  <categories>"));
    for (const TArSongCat &C : FCats) {
        TColor Read = clNone;
        // The original text is kept only while it still parses to the current colour: "clGreen"
        // survives as long as Color is clGreen, and a changed colour is written from its value.
        const bool KeepText = !C.colorText.isEmpty() && TryTextToColor(C.colorText, Read) && Read == C.color;
        QString Line = QStringLiteral("    <Item") + TextAttr(QStringLiteral("name"), C.name) +
            TextAttr(QStringLiteral("shortName"), C.shortName) + IntAttr(QStringLiteral("id"), C.id) +
            RawAttr(QStringLiteral("color"), KeepText ? C.colorText : ColorToText(C.color)) +
            RawAttr(QStringLiteral("mix"), C.mix);
        // Only values that differ from the loader's defaults are written, so a visible category
        // outside the database carries neither attribute.
        if (!C.visible)
            Line += QStringLiteral(" visible=\"0\"");
        if (C.db)
            Line += QStringLiteral(" db=\"1\"");
        L << Line + QStringLiteral("/>");
    }
    if (!FCats.empty())
        L << QStringLiteral("  </categories>");
    L << (FAttributions.empty() ? QStringLiteral("  <attribution/>") : QStringLiteral("  <attribution>"));
    for (const auto &[Key, A] : FAttributions) {
        L << QStringLiteral("    <Cat") + IntAttr(QStringLiteral("id"), A.id) +
                RawAttr(QStringLiteral("descr"), A.descr) + IntAttr(QStringLiteral("defItem"), A.defItem) + u'>';
        for (int Id : A.Items)
            L << QStringLiteral("      <Item id=\"%1\"/>").arg(Id);
        L << QStringLiteral("    </Cat>");
    }
    if (!FAttributions.empty())
        L << QStringLiteral("  </attribution>");
    L << QStringLiteral("</dnCat>");
    return L;
}
