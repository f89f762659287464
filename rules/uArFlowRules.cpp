/*
 * Keeps the rules on how neighbouring songs may follow each other, and the minimum time between
 * two plays of one album, in memory and in an XML file. InitFlowRules creates the single
 * ArFlowRules and Load fills it: ReadRoot turns each tag into a TArFlowRule, passes it through
 * Validate and stores it with Add. The setters, Add and RemoveById raise one modified flag, which
 * decides whether Save writes the file; DoneFlowRules triggers the last save. The rules themselves
 * answer RunMatches and BreaksTransition from option ids alone, so these tests need neither the
 * file nor the global object.
 */
#include "rules/uArFlowRules.h"

#include "core/uArUtils.h"
#include "rules/HTMLParser.h"

#include <QFileInfo>

#include <algorithm>
#include <cstdlib>

using namespace Qt::StringLiterals;

std::unique_ptr<TArFlowRules> ArFlowRules;

namespace {

const QString RootTag = u"flow"_s;

// Used for both reading and writing, so the tags ReadRoot looks for are the ones FileLine
// produces.
QString TagOf(TFlowRuleKind Kind)
{
    switch (Kind) {
    case TFlowRuleKind::Run: return u"run"_s;
    case TFlowRuleKind::Pair: return u"pair"_s;
    case TFlowRuleKind::Step: return u"step"_s;
    }
    return {};
}

// The counterpart of ReadIds: {3, 7} becomes "3,7", and an empty list becomes empty text.
QString IdsText(const QList<int> &Ids)
{
    QStringList Texts;
    for (const int Id : Ids)
        Texts << QString::number(Id);
    return Texts.join(u',');
}

// Ids of -1 or unreadable ones are dropped: they name no option.
QList<int> ReadIds(const QString &Text)
{
    QList<int> Ids;
    for (const QString &Part : Text.split(u',', Qt::SkipEmptyParts)) {
        bool Ok = false;
        const int Id = Part.trimmed().toInt(&Ok);
        // A repeated id is kept once, at its first place: "3,x,3,-1,7" gives {3, 7}.
        if (Ok && Id >= 0 && !Ids.contains(Id))
            Ids << Id;
    }
    return Ids;
}

// An id without a name is shown as its number, such as "#12", so a rule that still refers to it
// stays readable.
QString OptionNames(TCharKind Kind, const QList<int> &Ids)
{
    QStringList Names;
    for (const int Id : Ids) {
        const QString Name = CharOptionName(Kind, Id);
        Names << (Name.isEmpty() ? u"#%1"_s.arg(Id) : Name);
    }
    return Names.join(u", "_s);
}

} // namespace

// ---- TArFlowRule ------------------------------------------------------------------------

bool FlowCharacteristic(TCharKind Kind)
{
    // LoadFromNode also relies on this refusal: it stores Years for a characteristic number it
    // cannot map, and Validate then rejects the rule.
    return Kind != TCharKind::Years;
}

QString FlowRuleKindText(TFlowRuleKind Kind)
{
    switch (Kind) {
    case TFlowRuleKind::Run: return u"Seria"_s;
    case TFlowRuleKind::Pair: return u"Zakazane przejście"_s;
    case TFlowRuleKind::Step: return u"Skok"_s;
    }
    return {};
}

// Kind must be set before the call, since the node's own tag is not examined here and Limit
// depends on Kind.
void TArFlowRule::LoadFromNode(const TTagNode *Node)
{
    Id = Node->AttrInt(u"id"_s, -1);
    Name = Node->AttrText(u"name"_s);
    // A missing attribute means Tempo, but an unknown number becomes Years. That way a damaged
    // rule is dropped by Validate instead of silently acting on tempo.
    Characteristic =
        CharKindFromNumber(Node->AttrInt(u"kind"_s, CharKindNumber(TCharKind::Tempo))).value_or(TCharKind::Years);
    Options = ReadIds(Node->Attr(u"options"_s));
    Others = Node->AttrBool(u"others"_s, false);
    NextOptions = ReadIds(Node->Attr(u"next"_s));
    // A pair has no "max" in the file. The fixed 1 equals the field's default, so Limit does not
    // make a reloaded pair differ from one built in memory.
    Limit = Kind == TFlowRuleKind::Pair ? 1 : Node->AttrInt(u"max"_s, 1);
}

// Writes only the attributes that the rule's kind uses. Values left in other fields, such as
// Options on a Step rule, are gone after the next load.
QString TArFlowRule::FileLine(int Indent) const
{
    QString Line = u"%1<%2 id=\"%3\" name=\"%4\" kind=\"%5\""_s.arg(IndentText(Indent), TagOf(Kind))
                       .arg(Id)
                       .arg(EscapeXmlText(Name))
                       .arg(CharKindNumber(Characteristic));
    switch (Kind) {
    case TFlowRuleKind::Run:
        Line += u" options=\"%1\" others=\"%2\" max=\"%3\""_s.arg(IdsText(Options), BoolToText(Others)).arg(Limit);
        break;
    case TFlowRuleKind::Pair:
        Line += u" options=\"%1\" next=\"%2\""_s.arg(IdsText(Options), IdsText(NextOptions));
        break;
    case TFlowRuleKind::Step: Line += u" max=\"%1\""_s.arg(Limit); break;
    }
    return Line + u"/>"_s;
}

QString TArFlowRule::Description() const
{
    const QString KindName = CharKindName(Characteristic);
    switch (Kind) {
    case TFlowRuleKind::Run:
        return u"%1 %2%3: najwyżej %4 z rzędu"_s
            .arg(KindName, Others ? u"inne niż "_s : QString(), OptionNames(Characteristic, Options))
            .arg(Limit);
    case TFlowRuleKind::Pair:
        return u"%1: %2 → %3 zakazane"_s.arg(KindName, OptionNames(Characteristic, Options),
                                             OptionNames(Characteristic, NextOptions));
    case TFlowRuleKind::Step: return u"%1: najwyżej %2 krok(i) między utworami"_s.arg(KindName).arg(Limit);
    }
    return {};
}

bool TArFlowRule::RunMatches(int OptionId) const
{
    if (OptionId < 0)
        return false;
    // Others inverts the test. With Options {3}, option 3 matches and 5 does not; with Others set,
    // 5 matches and 3 does not. The check above is needed because an unset option would otherwise
    // match every inverted rule.
    return Options.contains(OptionId) != Others;
}

bool TArFlowRule::BreaksTransition(int Ending, int Intro, const QList<int> &Order) const
{
    if (Ending < 0 || Intro < 0)
        return false;
    switch (Kind) {
    case TFlowRuleKind::Run: return false;
    case TFlowRuleKind::Pair: return Options.contains(Ending) && NextOptions.contains(Intro);
    // StepBetween gives -1 for an option off the list, which cannot exceed a validated Limit of 0
    // or more. With Order {5, 1, 8} and Limit 1, going from 5 to 8 is 2 places and breaks the
    // rule; from 5 to 1 is 1 place and passes.
    case TFlowRuleKind::Step: return StepBetween(Ending, Intro, Order) > Limit;
    }
    return false;
}

// The distance counts list places, not the difference of the ids, and is the same in both
// directions.
int TArFlowRule::StepBetween(int Ending, int Intro, const QList<int> &Order)
{
    const qsizetype From = Order.indexOf(Ending);
    const qsizetype To = Order.indexOf(Intro);
    return From < 0 || To < 0 ? -1 : int(std::abs(From - To));
}

// ---- TArFlowRules -----------------------------------------------------------------------

QString TArFlowRules::FileName()
{
    return u"przeplyw.xml"_s;
}

// Puts back every default first, so a second call leaves nothing from the earlier contents, even
// when the file does not exist.
void TArFlowRules::Load()
{
    FAlbumMinutes = 0;
    FCategoryMinutes.clear();
    FMusicCategories = {1};
    FRules.clear();
    FLastId = 0;
    FFileState.Reset();
    // Folders from before these rules have no such file; that is no rule, not a fault.
    if (QFileInfo::exists(AppFilePath(FileName())))
        LoadRestrictionFile(
            FileName(), RootTag, [this](TTagNode *Root) { ReadRoot(Root); }, FFileState);
    // Add raises the flag for each rule read, so it is cleared only after the reading is done.
    FModified = false;
}

void TArFlowRules::ReadRoot(const TTagNode *Root)
{
    // Must come before the rules are read: Add numbers a rule without an id from FLastId.
    FLastId = Root->AttrInt(u"lastId"_s, 0);
    FAlbumMinutes = ReadBoundedInt(Root, u"albumMinutes"_s, 0, 0, MaxAlbumMinutes, FFileState);
    if (!Root->Attr(u"music"_s).isEmpty())
        FMusicCategories = ReadIds(Root->Attr(u"music"_s));
    for (const TTagNode *Node : FindTags(Root, u"album"_s)) {
        const int Category = Node->AttrInt(u"category"_s, -1);
        if (Category < 0 || Category > 254) {
            FFileState.Note(u"<album> bez kategorii"_s);
            continue;
        }
        // A value of 0 is stored too, because it differs from having no entry: it switches the
        // separation off for this category even when the station has one.
        FCategoryMinutes.insert(Category, ReadBoundedInt(Node, u"minutes"_s, 0, 0, MaxAlbumMinutes, FFileState));
    }
    for (const TFlowRuleKind Kind : {TFlowRuleKind::Run, TFlowRuleKind::Pair, TFlowRuleKind::Step})
        for (const TTagNode *Node : FindTags(Root, TagOf(Kind))) {
            TArFlowRule Rule;
            Rule.Kind = Kind;
            Rule.LoadFromNode(Node);
            // Add performs no check of its own, so an invalid rule has to be stopped here. It is
            // noted in the file state and the remaining rules still load.
            const QString Why = Validate(Rule);
            if (!Why.isEmpty()) {
                FFileState.Note(u"<%1 id=\"%2\"> pominięta: %3"_s.arg(TagOf(Kind)).arg(Rule.Id).arg(Why));
                continue;
            }
            Add(Rule);
        }
    // Sorted by id, so the file keeps its order whatever the order of the kinds in it.
    std::stable_sort(FRules.begin(), FRules.end(),
                     [](const TArFlowRule &A, const TArFlowRule &B) { return A.Id < B.Id; });
}

QStringList TArFlowRules::FileLines() const
{
    QStringList Lines;
    Lines << u"<%1 lastId=\"%2\" albumMinutes=\"%3\" music=\"%4\">"_s.arg(RootTag)
                 .arg(FLastId)
                 .arg(FAlbumMinutes)
                 .arg(IdsText(FMusicCategories));
    for (auto It = FCategoryMinutes.cbegin(); It != FCategoryMinutes.cend(); ++It)
        Lines << u"%1<album category=\"%2\" minutes=\"%3\"/>"_s.arg(IndentText(1)).arg(It.key()).arg(It.value());
    for (const TArFlowRule &Rule : FRules)
        Lines << Rule.FileLine(1);
    Lines << u"</%1>"_s.arg(RootTag);
    return Lines;
}

TSaveResult TArFlowRules::Save()
{
    if (!FModified)
        return {};
    TSaveResult Result = SaveRestrictionFile(FileName(), FileLines(), FFileState);
    if (Result)
        FModified = false;
    return Result;
}

void TArFlowRules::SetAlbumMinutes(int Minutes)
{
    Minutes = std::clamp(Minutes, 0, MaxAlbumMinutes);
    if (Minutes == FAlbumMinutes)
        return;
    FAlbumMinutes = Minutes;
    FModified = true;
}

void TArFlowRules::SetCategoryAlbumMinutes(int Category, std::optional<int> Minutes)
{
    if (!Minutes) {
        // The removal stands first on purpose: with FModified in front, the short circuit would
        // skip it whenever the flag was already set.
        FModified = FCategoryMinutes.remove(Category) > 0 || FModified;
        return;
    }
    const int Value = std::clamp(*Minutes, 0, MaxAlbumMinutes);
    // The -1 stands for "no entry" and never equals a clamped value, so a first value of 0 is
    // still stored.
    if (FCategoryMinutes.value(Category, -1) == Value)
        return;
    FCategoryMinutes.insert(Category, Value);
    FModified = true;
}

void TArFlowRules::SetMusicCategories(QList<int> Categories)
{
    // Sorting comes first because std::unique drops only adjacent duplicates: {2, 1, 2} becomes
    // {1, 2}. The caller's order and repeats therefore do not count as a change.
    std::sort(Categories.begin(), Categories.end());
    Categories.erase(std::unique(Categories.begin(), Categories.end()), Categories.end());
    if (Categories == FMusicCategories)
        return;
    FMusicCategories = std::move(Categories);
    FModified = true;
}

int TArFlowRules::AlbumMinutesFor(int Category) const
{
    // The category's own entry wins, even when it is 0 or lower than the station's value.
    return FCategoryMinutes.value(Category, FAlbumMinutes);
}

bool TArFlowRules::HasAlbumSeparation() const
{
    if (FAlbumMinutes > 0)
        return true;
    return std::any_of(FCategoryMinutes.cbegin(), FCategoryMinutes.cend(), [](int Minutes) { return Minutes > 0; });
}

// The pointer leads into the vector itself, so a later Add, RemoveById or Load may invalidate it.
const TArFlowRule *TArFlowRules::FindById(int Id) const
{
    for (const TArFlowRule &Rule : FRules)
        if (Rule.Id == Id)
            return &Rule;
    return nullptr;
}

int TArFlowRules::Add(TArFlowRule Rule)
{
    // With FLastId 7 the new rule gets id 8. RemoveById never lowers FLastId, so the id of a
    // removed rule is not given to another one.
    if (Rule.Id < 0)
        Rule.Id = FLastId + 1;
    // A hand-edited id above lastId must never be handed out again to a new rule.
    FLastId = std::max(FLastId, Rule.Id);
    const int Id = Rule.Id;
    const auto Same = std::find_if(FRules.begin(), FRules.end(), [Id](const TArFlowRule &R) { return R.Id == Id; });
    if (Same != FRules.end())
        *Same = std::move(Rule);
    else
        FRules.push_back(std::move(Rule));
    FModified = true;
    return Id;
}

void TArFlowRules::RemoveById(int Id)
{
    const auto Same = std::find_if(FRules.begin(), FRules.end(), [Id](const TArFlowRule &R) { return R.Id == Id; });
    if (Same == FRules.end())
        return;
    FRules.erase(Same);
    FModified = true;
}

// Reports only the first problem found. Both the loader and code that stores a rule with Add
// depend on this check for the ranges that the tests assume.
QString TArFlowRules::Validate(const TArFlowRule &Rule)
{
    if (Rule.Name.trimmed().isEmpty())
        return u"Podaj nazwę reguły."_s;
    if (!FlowCharacteristic(Rule.Characteristic))
        return u"Reguła przepływu nie może dotyczyć charakterystyki \"%1\"."_s.arg(CharKindName(Rule.Characteristic));
    switch (Rule.Kind) {
    case TFlowRuleKind::Run:
        if (Rule.Options.isEmpty())
            return u"Wybierz co najmniej jedną opcję."_s;
        if (Rule.Limit < 1 || Rule.Limit > MaxFlowRun)
            return u"Liczba utworów z rzędu musi mieścić się w zakresie 1..%1."_s.arg(MaxFlowRun);
        break;
    case TFlowRuleKind::Pair:
        if (Rule.Options.isEmpty() || Rule.NextOptions.isEmpty())
            return u"Wybierz opcje obu utworów przejścia."_s;
        break;
    case TFlowRuleKind::Step:
        // Unlike a run, a step may have the limit 0: the ending and the next intro must then carry
        // the same option.
        if (Rule.Limit < 0 || Rule.Limit > MaxFlowStep)
            return u"Największy skok musi mieścić się w zakresie 0..%1."_s.arg(MaxFlowStep);
        break;
    }
    return {};
}

void InitFlowRules()
{
    if (ArFlowRules)
        return;
    ArFlowRules = std::make_unique<TArFlowRules>();
    ArFlowRules->Load();
}

void DoneFlowRules()
{
    if (!ArFlowRules)
        return;
    const TSaveResult Result = ArFlowRules->Shutdown();
    // The object is freed before the result may throw, so a failed save still leaves ArFlowRules
    // empty.
    ArFlowRules.reset();
    Result.ThrowIfFailed();
}
