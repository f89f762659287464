/*
 * Keeps a list of field names sorted without regard to letter case and stores it as XML. Add
 * inserts at the place FindName returns, which preserves the order its binary search depends on.
 * The global instance is loaded once by InitArAdditionalFields; DoneArAdditionalFields saves it if
 * modified and frees it.
 */
#include "rules/uArOptions.h"

#include "core/uArUtils.h"
#include "rules/HTMLParser.h"

std::unique_ptr<TArAdditionalFields> ArAdditionalFields;

QString TArAdditionalFields::FileName()
{
    return QStringLiteral("dodatkowePola.xml");
}

int TArAdditionalFields::FindName(const QString &Name, bool &Found) const
{
    const auto It = std::lower_bound(FNames.cbegin(), FNames.cend(), Name, [](const QString &A, const QString &B) {
        return A.compare(B, Qt::CaseInsensitive) < 0;
    });
    // When the name is absent the result is the place to insert it: "Label" in "Album", "Rok"
    // gives 1 with Found false.
    Found = It != FNames.cend() && It->compare(Name, Qt::CaseInsensitive) == 0;
    return int(It - FNames.cbegin());
}

bool TArAdditionalFields::Contains(const QString &Name) const
{
    bool Found = false;
    FindName(Name, Found);
    return Found;
}

void TArAdditionalFields::Add(const QString &Name)
{
    bool Found = false;
    const int Index = FindName(Name, Found);
    if (Found || Name.isEmpty())
        return;
    FNames.insert(Index, Name);
    FModified = true;
}

void TArAdditionalFields::Load()
{
    LoadXmlFile(
        AppFilePath(FileName()), QStringLiteral("fields"),
        [this](TTagNode *Root) {
            for (const TTagNode *Field : FindTags(Root, QStringLiteral("field")))
                Add(Field->AttrText(QStringLiteral("name")));
        },
        TMissingFile::Silent);
    // Add marked the list as modified while reading; without this reset, loading alone would cause
    // a save at the end.
    FModified = false;
}

QStringList TArAdditionalFields::Lines() const
{
    if (FNames.isEmpty())
        return {QStringLiteral("<fields/>")};
    QStringList L;
    L << QStringLiteral("<fields>");
    // Escaped here because Load reads the name with AttrText, which unescapes it.
    for (const QString &Name : FNames)
        L << QStringLiteral("<field name=\"%1\"/>").arg(EscapeXmlText(Name));
    L << QStringLiteral("</fields>");
    return L;
}

TSaveResult TArAdditionalFields::Save()
{
    TSaveResult Result = SaveXmlLines(AppFilePath(FileName()), Lines());
    if (Result)
        FModified = false;
    return Result;
}

void InitArAdditionalFields()
{
    if (ArAdditionalFields)
        return;
    ArAdditionalFields = std::make_unique<TArAdditionalFields>();
    ArAdditionalFields->Load();
}

void DoneArAdditionalFields()
{
    if (!ArAdditionalFields)
        return;
    // The result is held back so that the object is freed even when the save failed and the last
    // line throws.
    const TSaveResult Result = ArAdditionalFields->Modified() ? ArAdditionalFields->Save() : TSaveResult();
    ArAdditionalFields.reset();
    Result.ThrowIfFailed();
}
