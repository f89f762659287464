/*
 * Turns clock definitions into tag-tree nodes and back, and keeps broadcast items in step with the
 * definition they use. ReadClockObject picks the class from the stored kind number, then that
 * class's LoadFromNode reads the shared fields first and its own after them; SaveToNode mirrors
 * this with the same attribute names. Setters that report do so through Changed, and only when the
 * value differs, while loading and Assign fill the fields without reporting. A definition reaches
 * its registered items with UpdateUsers, which calls MasterChanged on each of them.
 */
#include "clocks/uCategory.h"

#include "clocks/uBroadcastList.h"
#include "clocks/uClockObjList.h"
#include "core/uArUtils.h"
#include "rules/HTMLParser.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Writing order of the six condition lists.
constexpr std::array<TCharKind, CharKindCount> ListWriteOrder = {
    TCharKind::Type, TCharKind::Tempo, TCharKind::Atmosphere, TCharKind::Years, TCharKind::Vocal, TCharKind::Language};

const QStringList &PlainEntities()
{
    static const QStringList Entities = {u"&lt;"_s, u"&gt;"_s, u"&amp;"_s, u"&quot;"_s, u"&apos;"_s};
    return Entities;
}

bool HasEntity(const QString &Value)
{
    // The search is case-sensitive and wants the semicolon: "a&lt;b" holds an entity, "R&B" and
    // "&LT;" do not.
    for (const QString &E : PlainEntities())
        if (Value.contains(E))
            return true;
    return false;
}

} // namespace

// "UserInfo", "lab1" and "lab2" have always been stored as typed, which breaks the file as soon
// as one holds "<" or ">". Such values (and those that would read back differently) are
// escaped; reading decodes only values holding one of the entities the writer produces, so
// older files with a bare "&" keep reading as they did.
QString ReadPlainAttr(const TTagNode *Node, const QString &Name)
{
    const QString Raw = Node->Attr(Name);
    return HasEntity(Raw) ? UnescapeXmlText(Raw) : Raw;
}

void WritePlainAttr(TTagNode *Node, const QString &Name, const QString &Value)
{
    // Text that merely looks escaped has to be escaped as well: a typed "&lt;" written raw would
    // be decoded by ReadPlainAttr and come back as "<". A value with both kinds of quotation mark
    // leaves neither free to delimit it.
    const bool NeedsEscape = Value.contains(u'<') || Value.contains(u'>') || HasEntity(Value) ||
        (Value.contains(u'"') && Value.contains(u'\'')) || Value.contains(QChar(1));
    Node->SetAttr(Name, NeedsEscape ? EscapeXmlText(Value) : Value);
}

std::optional<TClockObjType> ClockObjTypeFromNumber(int Number)
{
    // The upper bound is the last enumerator, so a kind added after BroadcastItem is refused until
    // the bound moves too. 1 passes as Undefined and is turned down later by NewClockObject; -1
    // and 6 give nothing here.
    if (Number < 0 || Number > ClockObjTypeNumber(TClockObjType::BroadcastItem))
        return std::nullopt;
    return TClockObjType(Number);
}

QString ClockObjTypeDescription(TClockObjType Type)
{
    switch (Type) {
    case TClockObjType::Category: return u"Kategoria ta obejmuje wszystkie utwory o zdefiniowanej charakterystyce."_s;
    case TClockObjType::DetailPlayList:
        return u"Lista ściśle zdefiniowanych utworów.\r\nUwaga! Usunięcie utworu z bazy danych "
               u"spowoduje usunięcie go z tej kategorii, jeśli tu występował."_s;
    case TClockObjType::Blank:
        return u"Kategoria ta powinna mieć ściśle zdefiniowany czas. W audycji będzie to cisza o "
               u"określonym czasie."_s;
    case TClockObjType::Broadcast:
        return u"Audycja składa się z uprzednio zdefiniowanych kategorii, ułożonych sekwencyjnie. "
               u"Podane czasy należy zawsze traktować jako względne."_s;
    default: return u"Niezdefiniowana kategoria"_s;
    }
}

QString ConditionElementName(TCharKind Kind)
{
    // The kind is the index, so this order must follow the numeric values of TCharKind.
    // ListWriteOrder is a separate order that matters for writing only.
    static const std::array<QString, CharKindCount> Names = {u"propType"_s, u"atmosphere"_s, u"tempo"_s,
                                                             u"vocal"_s,    u"language"_s,   u"years"_s};
    return Names.at(size_t(Kind));
}

QString ConditionText(const QList<int> &List, TCharKind Kind)
{
    // Since ConditionIds splits at commas, a text made here turns back into the same ids only
    // while no option name contains a comma. An empty list gives an empty text.
    QStringList Names;
    for (int Id : List) {
        const QString Name = CharOptionName(Kind, Id);
        if (!Name.isEmpty())
            Names.append(Name);
    }
    return Names.join(u',');
}

QList<int> ConditionIds(const QString &Text, TCharKind Kind)
{
    QList<int> Ids;
    // Empty parts are skipped, so "" gives no ids and "a,,b" is looked up as two names.
    const QStringList Names = Text.split(u',', Qt::SkipEmptyParts);
    for (const QString &Name : Names) {
        // Trimming lets a list typed as "a, b" match as well as the "a,b" that ConditionText
        // makes.
        const int Id = CharOptionId(Kind, Name.trimmed());
        if (Id >= 0)
            Ids.append(Id);
    }
    return Ids;
}

// ---- TObjProperties ---------------------------------------------------------------------

bool TObjProperties::IsEmpty() const
{
    // The value of "any" does not count: with no labels and no ids there is nothing for it to
    // combine.
    if (!lab1.isEmpty() || !lab2.isEmpty())
        return false;
    for (const QList<int> &L : Lists)
        if (!L.isEmpty())
            return false;
    return true;
}

void TObjProperties::LoadFromNode(const TTagNode *Node)
{
    any = Node->AttrBool(u"any"_s, true);
    lab1 = ReadPlainAttr(Node, u"lab1"_s);
    lab2 = ReadPlainAttr(Node, u"lab2"_s);
    for (TCharKind Kind : AllCharKinds) {
        QList<int> &L = List(Kind);
        // Cleared before the element is looked up, so that loading into a used object leaves no
        // ids behind when the element is missing.
        L.clear();
        const TTagNode *Element = FindChildTag(Node, ConditionElementName(Kind));
        if (!Element)
            continue;
        const TTagNodeList Vals = FindTags(Element, u"val"_s);
        for (const TTagNode *Val : Vals) {
            // A "val" without an id reads as -1 and is dropped; 0 is a valid option id.
            const int Id = Val->AttrInt(u"id"_s, -1);
            if (Id >= 0)
                L.append(Id);
        }
    }
}

void TObjProperties::SaveToNode(TTagNode *Node) const
{
    Node->SetAttrBool(u"any"_s, any);
    WritePlainAttr(Node, u"lab1"_s, lab1);
    WritePlainAttr(Node, u"lab2"_s, lab2);
    // All six elements are written even when their lists are empty. LoadFromNode treats an empty
    // element and a missing one alike.
    for (TCharKind Kind : ListWriteOrder) {
        TTagNode *Element = Node->AddTag(ConditionElementName(Kind));
        for (int Id : List(Kind))
            Element->AddTag(u"val"_s)->SetAttrInt(u"id"_s, Id);
    }
}

// ---- TBaseClockObject -------------------------------------------------------------------

void TBaseClockObject::Changed()
{
    // Setters call this after storing the value, so the owner already sees the new state.
    if (FOwner)
        FOwner->ItemChanged(this);
}

void TBaseClockObject::SetName(const QString &Value)
{
    // Setting the present value again reports nothing. MasterChanged depends on this: it passes
    // the master's name on each update, and only a real rename is reported.
    if (FName == Value)
        return;
    FName = Value;
    Changed();
}

void TBaseClockObject::SetExTime(bool Value)
{
    if (FExTime == Value)
        return;
    FExTime = Value;
    Changed();
}

void TBaseClockObject::SetSCat(int Value)
{
    if (FSCat == Value)
        return;
    FSCat = Value;
    Changed();
}

void TBaseClockObject::SetRest(bool Value)
{
    if (FRest == Value)
        return;
    FRest = Value;
    Changed();
}

void TBaseClockObject::SetHPrior(bool Value)
{
    if (FHPrior == Value)
        return;
    FHPrior = Value;
    Changed();
}

void TBaseClockObject::SetSepEnb(int Value)
{
    if (FSepEnb == Value)
        return;
    FSepEnb = Value;
    Changed();
}

void TBaseClockObject::AddUser(TBroadcastItem *Item)
{
    // An item is kept once however often it is added, so UpdateUsers tells it once.
    if (!FUsers.contains(Item))
        FUsers.append(Item);
}

void TBaseClockObject::UpdateUsers()
{
    // The loop runs over a copy because MasterChanged sets off notifications that may add or
    // remove users. The copy does not keep the items alive, so none may be destroyed by those
    // calls.
    const QList<TBroadcastItem *> Users = FUsers;
    for (TBroadcastItem *User : Users)
        User->MasterChanged(*this);
}

int ReadClockSeconds(const TTagNode *Node, const QString &Name, int Default, int Low)
{
    // With Low at 0, -5 becomes 0 and 90000 becomes 86400. The default is clamped too, so a
    // default of -1 needs Low at -1. Low must not exceed MaxClockSeconds, as std::clamp requires
    // ordered bounds.
    return std::clamp(Node->AttrInt(Name, Default), Low, MaxClockSeconds);
}

void TBaseClockObject::LoadFromNode(const TTagNode *Node)
{
    // The defaults here equal the member initialisers in the class, so a missing attribute reads
    // as in a new object; change both together. Properties are left to the derived classes, which
    // keep them in different places.
    FName = Node->AttrText(u"objName"_s);
    FExTime = Node->AttrBool(u"exTime"_s, true);
    FId = Node->AttrInt(u"id"_s, -1);
    FSCat = Node->AttrInt(u"sCat"_s, 1);
    FRest = Node->AttrBool(u"rest"_s, true);
    FHPrior = Node->AttrBool(u"hprior"_s, false);
    FUExTime = Node->AttrBool(u"uexTime"_s, false);
    FSepEnb = Node->AttrInt(u"sepEnb"_s, 2);
    FPred = Node->AttrBool(u"pred"_s, false);
    FUserInfo = ReadPlainAttr(Node, u"UserInfo"_s);
}

void TBaseClockObject::SaveToNode(TTagNode *Node) const
{
    // Comes from the virtual ObjType, and is the number by which ReadClockObject chooses the class
    // when reading.
    Node->SetAttrInt(u"objType"_s, ClockObjTypeNumber(ObjType()));
    Node->SetAttrText(u"objName"_s, FName);
    Node->SetAttrBool(u"exTime"_s, FExTime);
    Node->SetAttrInt(u"id"_s, FId);
    Node->SetAttrInt(u"sCat"_s, FSCat);
    Node->SetAttrBool(u"rest"_s, FRest);
    Node->SetAttrBool(u"hprior"_s, FHPrior);
    Node->SetAttrBool(u"uexTime"_s, FUExTime);
    Node->SetAttrInt(u"sepEnb"_s, FSepEnb);
    // Written only when set, since a missing attribute reads as false.
    if (FPred)
        Node->SetAttrBool(u"pred"_s, true);
    WritePlainAttr(Node, u"UserInfo"_s, FUserInfo);
}

void TBaseClockObject::Assign(const TBaseClockObject &Source)
{
    // The owner and the users list are deliberately not taken over: a copy reports to nobody and
    // no item follows it. FUExTime is not copied here either; TBroadcastItem::Assign does that for
    // its own class.
    FId = Source.FId;
    FExTime = Source.FExTime;
    FName = Source.FName;
    FSCat = Source.FSCat;
    FProperties = Source.FProperties;
    FRest = Source.FRest;
    FHPrior = Source.FHPrior;
    FSepEnb = Source.FSepEnb;
    FPred = Source.FPred;
    FUserInfo = Source.FUserInfo;
}

// ---- TCategory --------------------------------------------------------------------------

void TCategory::SetPlayTime(int Seconds)
{
    // No range is enforced here; the clamp to a day applies to values read from a file.
    if (FPlayTime == Seconds)
        return;
    FPlayTime = Seconds;
    Changed();
}

std::unique_ptr<TBaseClockObject> TCategory::Clone() const
{
    auto Copy = std::make_unique<TCategory>();
    // The id is copied along with the settings, which lets a clock position holding the clone be
    // matched to its definition later.
    Copy->Assign(*this);
    return Copy;
}

void TCategory::LoadFromNode(const TTagNode *Node)
{
    TBaseClockObject::LoadFromNode(Node);
    FPlayTime = ReadClockSeconds(Node, u"playTime"_s, DefaultClockPlayTime);
    // Without a "prop" child the properties stay as they were, which for a newly made object means
    // the defaults.
    if (const TTagNode *Prop = FindChildTag(Node, u"prop"_s))
        Properties().LoadFromNode(Prop);
}

void TCategory::SaveToNode(TTagNode *Node) const
{
    TBaseClockObject::SaveToNode(Node);
    Node->SetAttrInt(u"playTime"_s, FPlayTime);
    Properties().SaveToNode(Node->AddTag(u"prop"_s));
}

void TCategory::Assign(const TBaseClockObject &Source)
{
    TBaseClockObject::Assign(Source);
    // A source of another class hands over the shared fields only, and the play time here stays as
    // it was.
    if (auto *S = dynamic_cast<const TCategory *>(&Source))
        FPlayTime = S->FPlayTime;
}

// ---- TDetailPlayList --------------------------------------------------------------------

void TDetailPlayList::SetPlayTime(int Seconds)
{
    if (FPlayTime == Seconds)
        return;
    FPlayTime = Seconds;
    Changed();
}

std::unique_ptr<TBaseClockObject> TDetailPlayList::Clone() const
{
    auto Copy = std::make_unique<TDetailPlayList>();
    Copy->Assign(*this);
    return Copy;
}

void TDetailPlayList::LoadFromNode(const TTagNode *Node)
{
    TBaseClockObject::LoadFromNode(Node);
    FPlayTime = ReadClockSeconds(Node, u"playTime"_s, DefaultClockPlayTime);
    FRepList = Node->AttrBool(u"repList"_s, true);
    FRndList = Node->AttrBool(u"rndList"_s, false);
    // Emptied first so that a second load replaces the list and does not extend it.
    FSongs.clear();
    const TTagNodeList Items = FindTags(Node, u"Item"_s);
    for (const TTagNode *Item : Items) {
        const int Id = Item->AttrInt(u"songId"_s, -1);
        // Order and repeats are kept as stored; only an item without a song id is left out.
        if (Id != -1)
            FSongs.append(Id);
    }
}

void TDetailPlayList::SaveToNode(TTagNode *Node) const
{
    TBaseClockObject::SaveToNode(Node);
    Node->SetAttrInt(u"playTime"_s, FPlayTime);
    Node->SetAttrBool(u"repList"_s, FRepList);
    Node->SetAttrBool(u"rndList"_s, FRndList);
    // One element for each entry in list order, so a song listed twice is written twice.
    for (int Id : FSongs)
        Node->AddTag(u"Item"_s)->SetAttrInt(u"songId"_s, Id);
}

void TDetailPlayList::Assign(const TBaseClockObject &Source)
{
    TBaseClockObject::Assign(Source);
    if (auto *S = dynamic_cast<const TDetailPlayList *>(&Source)) {
        FPlayTime = S->FPlayTime;
        FRepList = S->FRepList;
        FRndList = S->FRndList;
        FSongs = S->FSongs;
    }
}

// ---- TBlankCategory ---------------------------------------------------------------------

void TBlankCategory::SetPlayTime(int Seconds)
{
    if (FPlayTime == Seconds)
        return;
    FPlayTime = Seconds;
    Changed();
}

std::unique_ptr<TBaseClockObject> TBlankCategory::Clone() const
{
    auto Copy = std::make_unique<TBlankCategory>();
    Copy->Assign(*this);
    return Copy;
}

void TBlankCategory::LoadFromNode(const TTagNode *Node)
{
    TBaseClockObject::LoadFromNode(Node);
    FPlayTime = ReadClockSeconds(Node, u"playTime"_s, DefaultClockPlayTime);
    FInfo = Node->AttrText(u"info"_s);
}

void TBlankCategory::SaveToNode(TTagNode *Node) const
{
    TBaseClockObject::SaveToNode(Node);
    Node->SetAttrInt(u"playTime"_s, FPlayTime);
    Node->SetAttrText(u"info"_s, FInfo);
}

void TBlankCategory::Assign(const TBaseClockObject &Source)
{
    TBaseClockObject::Assign(Source);
    // As in the other kinds, the length and text are taken only from an object of this class.
    if (auto *S = dynamic_cast<const TBlankCategory *>(&Source)) {
        FPlayTime = S->FPlayTime;
        FInfo = S->FInfo;
    }
}

// ---- TBroadcastItem ---------------------------------------------------------------------

TBroadcastItem::~TBroadcastItem()
{
    // A registered item that stayed in its master's users list would leave a dangling pointer for
    // UpdateUsers to call. The master is found by FMasterId, so the id must not change while the
    // item is registered. The list itself may already be gone.
    if (FRegistered && ClockObjList)
        ClockObjList->UnregisterUser(FMasterId, this);
}

void TBroadcastItem::SetPlayTime(int Seconds)
{
    if (FPlayTime == Seconds)
        return;
    FPlayTime = Seconds;
    Changed();
}

std::unique_ptr<TBaseClockObject> TBroadcastItem::Clone() const
{
    auto Copy = std::make_unique<TBroadcastItem>();
    Copy->Assign(*this);
    return Copy;
}

void TBroadcastItem::LoadFromNode(const TTagNode *Node)
{
    TBaseClockObject::LoadFromNode(Node);
    FMasterId = Node->AttrInt(u"masterId"_s, -1);
    // -1 stands for a time that is not set, so it has to survive the clamp: -1 stays -1 and -7
    // becomes -1.
    FPlayTime = ReadClockSeconds(Node, u"playTime"_s, -1, -1);
    FHour = ReadClockSeconds(Node, u"hour"_s, -1, -1);
    FOwnHour = Node->AttrBool(u"ownHour"_s, false);
    FOwnTime = Node->AttrBool(u"ownTime"_s, false);
    // A number that names no kind reads as the default, as a missing attribute does.
    FMstType = ClockObjTypeFromNumber(Node->AttrInt(u"mstType"_s, -1)).value_or(TClockObjType::BroadcastItem);
    // The properties sit on the item's own node, not in a "prop" child as for TCategory.
    Properties().LoadFromNode(Node);
}

void TBroadcastItem::SaveToNode(TTagNode *Node) const
{
    TBaseClockObject::SaveToNode(Node);
    Node->SetAttrInt(u"masterId"_s, FMasterId);
    Node->SetAttrInt(u"playTime"_s, FPlayTime);
    Node->SetAttrInt(u"hour"_s, FHour);
    Node->SetAttrBool(u"ownHour"_s, FOwnHour);
    Node->SetAttrBool(u"ownTime"_s, FOwnTime);
    Node->SetAttrInt(u"mstType"_s, ClockObjTypeNumber(FMstType));
    Properties().SaveToNode(Node);
}

void TBroadcastItem::Assign(const TBaseClockObject &Source)
{
    TBaseClockObject::Assign(Source);
    if (auto *S = dynamic_cast<const TBroadcastItem *>(&Source)) {
        // FBroadcast and FRegistered stay at their own values, so a clone neither reports to the
        // broadcast nor unregisters itself when destroyed.
        FMasterId = S->FMasterId;
        FMstType = S->FMstType;
        FPlayTime = S->FPlayTime;
        FHour = S->FHour;
        FOwnHour = S->FOwnHour;
        FOwnTime = S->FOwnTime;
        SetUExTime(S->UExTime());
    }
}

void TBroadcastItem::MasterChanged(const TBaseClockObject &Master)
{
    // With a play time of 210 and a master changed to 240, the item takes 240 and its broadcast is
    // told; with FOwnTime set it keeps 210.
    if (!FOwnTime && FPlayTime != Master.GetPlayTime()) {
        FPlayTime = Master.GetPlayTime();
        if (FBroadcast)
            FBroadcast->ItemPlayTimeChanged(this);
    }
    // Stored before SetName, because a rename is reported at once and whoever is told should find
    // the new kind in place.
    FMstType = Master.ObjType();
    SetName(Master.Name());
}

// ---- Factory ----------------------------------------------------------------------------

std::unique_ptr<TBaseClockObject> NewClockObject(TClockObjType Type, bool AllowBroadcast)
{
    switch (Type) {
    case TClockObjType::Category: return std::make_unique<TCategory>();
    case TClockObjType::DetailPlayList: return std::make_unique<TDetailPlayList>();
    case TClockObjType::Blank: return std::make_unique<TBlankCategory>();
    case TClockObjType::Broadcast:
        if (AllowBroadcast)
            return std::make_unique<TBroadcast>();
        return nullptr;
    case TClockObjType::BroadcastItem: return std::make_unique<TBroadcastItem>();
    default: return nullptr;
    }
}

std::unique_ptr<TBaseClockObject> ReadClockObject(const TTagNode *Node, bool AllowBroadcast)
{
    // A missing "objType" reads as -1, names no kind and ends in nullptr, so callers must test the
    // result.
    const std::optional<TClockObjType> Type = ClockObjTypeFromNumber(Node->AttrInt(u"objType"_s, -1));
    auto Item = Type ? NewClockObject(*Type, AllowBroadcast) : nullptr;
    if (Item)
        Item->LoadFromNode(Node);
    return Item;
}
