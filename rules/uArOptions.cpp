/*
 * Holds the option lists of the song characteristics and the category table, each loaded from and
 * saved to its own XML file. InitArOptions creates the single ArOptions, registers an adapter
 * through which the core looks up options, and loads both files. The adapter keeps no data: every
 * call goes through OptionsOf or ArOptions, so it finds nothing while that object does not exist.
 * Categories carry a modified flag and are saved at the end by DoneArOptions, whereas
 * characteristics are written only when a caller asks for it.
 */
#include "rules/uArOptions.h"

#include "core/uArUtils.h"
#include "core/uFileUtils.h"
#include "core/uMsgLog.h"
#include "rules/HTMLParser.h"

#include <algorithm>

std::unique_ptr<TArOptions> ArOptions;

namespace {

// Lets the core's characteristic lookups reach the option lists of ArOptions without core
// depending on the rules library.
class TArOptionsCharLists : public ICharOptionLists
{
public:
    bool HasKind(TCharKind Kind) const override { return OptionsOf(Kind) != nullptr; }
    int OptionCount(TCharKind Kind) const override
    {
        const TCharOptionList *L = OptionsOf(Kind);
        return L ? L->Count() : 0;
    }
    int OptionId(TCharKind Kind, int Index) const override
    {
        const TCharOptionList *L = OptionsOf(Kind);
        // The list pointer is tested first and the index next, so a missing list or a wrong index
        // gives -1, the value used for "no option".
        return L && Index >= 0 && Index < L->Count() ? L->IdAt(Index) : -1;
    }
    QString OptionName(TCharKind Kind, int Index) const override
    {
        const TCharOptionList *L = OptionsOf(Kind);
        return L && Index >= 0 && Index < L->Count() ? L->NameAt(Index) : QString();
    }
    void AppendOption(TCharKind Kind, int Id, const QString &Name) override
    {
        // Without ArOptions the option is dropped silently. The last id is not raised here; that
        // goes through SetLastId, whereas TArOptions::AddOption does both.
        if (TCharOptionList *L = OptionsOf(Kind))
            L->Add(Id, Name);
    }
    int GetLastId(TCharKind Kind) const override { return ArOptions ? ArOptions->GetLastId(Kind) : -1; }
    void SetLastId(TCharKind Kind, int Id) override
    {
        if (ArOptions)
            ArOptions->SetLastId(Kind, Id);
    }
};

} // namespace

// ---- TCharOptionList --------------------------------------------------------------------

int TCharOptionList::IndexOfId(int Id) const
{
    for (int I = 0; I < Count(); ++I)
        if (FItems[I].Id == Id)
            return I;
    return -1;
}

// Ignores case, so "Rock" finds "rock"; the first match in list order wins, and -1 means none.
int TCharOptionList::IndexOfName(const QString &Name) const
{
    for (int I = 0; I < Count(); ++I)
        if (FItems[I].Name.compare(Name, Qt::CaseInsensitive) == 0)
            return I;
    return -1;
}

// ---- TArOptions -------------------------------------------------------------------------

QString TArOptions::CharacteristicsFileName()
{
    return QStringLiteral("charakterystyki.xml");
}

QString TArOptions::CategoriesFileName()
{
    return QStringLiteral("dnkat.xml");
}

void TArOptions::Load()
{
    LoadCharacteristics();
    LoadCategories();
}

void TArOptions::LoadCharacteristics()
{
    // Everything is emptied before the file is read, because ReadCharacteristics only appends to
    // the lists.
    for (TCharOptionList &L : FOptions)
        L.Clear();
    FLastIds.fill(0);
    LoadXmlFile(AppFilePath(CharacteristicsFileName()), QStringLiteral("characterList"),
                [this](TTagNode *Root) { ReadCharacteristics(Root); });
}

void TArOptions::ReadCharacteristics(const TTagNode *CharacterList)
{
    for (const TTagNode *Char : FindTags(CharacterList, QStringLiteral("character"))) {
        const int Number = Char->AttrInt(QStringLiteral("type"), -1);
        const std::optional<TCharKind> Kind = CharKindFromNumber(Number);
        // An unknown type is logged and skipped, since it has no slot in the arrays, which are
        // indexed by the enum value.
        if (!Kind) {
            LogMessage(OptionsLogSource(), llWarning, QStringLiteral("Nieznany charakter: %1").arg(Number));
            continue;
        }
        int MaxId = 0;
        for (const TTagNode *Opt : FindTags(Char, QStringLiteral("opt"))) {
            const int Id = Opt->AttrInt(QStringLiteral("id"), -1);
            const QString Name = Opt->AttrText(QStringLiteral("val"));
            // An option needs both an id and a name. A skipped one does not count towards MaxId
            // either.
            if (Id == -1 || Name.isEmpty())
                continue;
            FOptions[size_t(*Kind)].Add(Id, Name);
            MaxId = std::max(MaxId, Id);
        }
        // The stored lastId may be missing or lower than an id in use. With lastId 3 and an option
        // 7 the result is 7, so AddOption continues with 8 and does not repeat an id.
        FLastIds[size_t(*Kind)] = std::max(Char->AttrInt(QStringLiteral("lastId"), MaxId), MaxId);
    }
}

void TArOptions::LoadCategories()
{
    const QString Path = AppFilePath(CategoriesFileName());
    LoadXmlFile(Path, QStringLiteral("dnCat"), [this](TTagNode *Root) { FCategories.LoadFromNode(Root); });
    // What the load completed (the service category) is no edit of the user's: a damaged
    // table is written only once the user changes it.
    if (IsDamagedFile(Path))
        FCategories.SetModified(false);
}

// Goes through all kinds, not just those that have options.
QStringList TArOptions::CharacteristicsLines() const
{
    QStringList L;
    L << QStringLiteral("<characterList>");
    for (TCharKind Kind : AllCharKinds) {
        const QString Start =
            QStringLiteral("  <character type=\"%1\" lastId=\"%2\"").arg(CharKindNumber(Kind)).arg(GetLastId(Kind));
        const auto &Items = FOptions[size_t(Kind)].Items();
        // A kind without options still gets its tag, as this carries lastId; leaving it out would
        // let the ids of removed options be used again after the next load.
        if (Items.isEmpty()) {
            L << Start + QStringLiteral("/>");
            continue;
        }
        L << Start + u'>';
        for (const TCharOptionList::TOption &O : Items)
            L << QStringLiteral("    <opt id=\"%1\" val=\"%2\"/>").arg(O.Id).arg(EscapeXmlText(O.Name));
        L << QStringLiteral("  </character>");
    }
    L << QStringLiteral("</characterList>");
    return L;
}

bool TArOptions::SaveCharacteristics()
{
    return SaveXmlLines(AppFilePath(CharacteristicsFileName()), CharacteristicsLines()).Ok();
}

// Writes regardless of the modified flag; Save makes that test.
TSaveResult TArOptions::SaveCategories()
{
    TSaveResult Result = SaveXmlLines(AppFilePath(CategoriesFileName()), FCategories.BuildLines());
    // BuildLines clears the flag; a failed write must leave it set.
    FCategories.SetModified(!Result);
    return Result;
}

// A failure with the characteristics does not keep the categories from being written; the two
// results are combined. The flag of the categories decides only about their own file.
TSaveResult TArOptions::Save(bool WithCharacteristics)
{
    TSaveResult Result;
    // SaveCharacteristics returns just a bool, so the error text has to be built here from the
    // path and a general message.
    if (WithCharacteristics && !SaveCharacteristics())
        Result = TSaveResult::Failed(
            SaveErrorText(AppFilePath(CharacteristicsFileName()), QStringLiteral("zapis nie powiódł się")));
    if (FCategories.Modified())
        Result &= SaveCategories();
    return Result;
}

// Changes memory only. DoneArOptions saves without the characteristics, so the caller must follow
// up with SaveCharacteristics or Save(true) to keep the option.
int TArOptions::AddOption(TCharKind Kind, const QString &Name)
{
    const int Id = FLastIds[size_t(Kind)] + 1;
    FOptions[size_t(Kind)].Add(Id, Name);
    FLastIds[size_t(Kind)] = Id;
    return Id;
}

// Null before InitArOptions and after DoneArOptions, so callers have to test the result.
TCharOptionList *OptionsOf(TCharKind Kind)
{
    return ArOptions ? ArOptions->Options(Kind) : nullptr;
}

void InitArOptions()
{
    if (ArOptions)
        return;
    ArOptions = std::make_unique<TArOptions>();
    // Registered before loading, so a lookup made while the files are being read already reaches
    // this object.
    SetCharOptionLists(std::make_shared<TArOptionsCharLists>());
    ArOptions->Load();
}

void DoneArOptions()
{
    if (!ArOptions)
        return;
    // The result is held until the end: the adapter is unregistered and the object freed first, so
    // that a failed save can throw without leaving either behind.
    const TSaveResult Result = ArOptions->Save(false);
    SetCharOptionLists(nullptr);
    ArOptions.reset();
    Result.ThrowIfFailed();
}
