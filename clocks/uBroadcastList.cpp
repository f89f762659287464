/*
 * Keeps the station's broadcasts, each a block of clock positions with relative starts, and moves
 * them between memory and their XML file. A broadcast's items refer by id to master definitions in
 * ClockObjList, which supply names and, on an inheriting copy, the conditions an item leaves
 * empty. The length is worked out again whenever items are added, cleared or shifted, but a fixed
 * begin and end take precedence over it. InitBroadcasts must run before BroadcastList is used and
 * DoneBroadcasts ends its life; in between, changes set the modified flag and go out to the
 * listeners.
 */
#include "clocks/uBroadcastList.h"

#include "clocks/uClockFiles.h"
#include "clocks/uClockModel.h"
#include "clocks/uClockObjList.h"
#include "core/uArError.h"
#include "core/uArUtils.h"
#include "core/uFileUtils.h"
#include "core/uMsgLog.h"
#include "core/uTimeUnits.h"
#include "rules/HTMLParser.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

std::unique_ptr<TBroadcastList> BroadcastList;

namespace {

const QString LogSource = u"Lista audycji"_s;

// Times are floating-point days, so a value within half a second of the marker still counts as not
// set.
bool IsSet(TDateTime Value)
{
    return std::abs(Value - BroadcastTimeNotSet) > 0.5 / SecondsPerDay;
}

QString LongTime(int Seconds)
{
    return SecondsToHMS(Seconds);
}

} // namespace

// Rounds to the nearest second, because a day fraction seldom holds a second exactly; 0.25 gives
// 21600. Cutting off instead could lose a second on each trip to the file and back.
int TimeOfDaySeconds(TDateTime Value)
{
    return int(std::llround(Value * SecondsPerDay));
}

TDateTime SecondsToTimeOfDay(int Seconds)
{
    return Seconds / double(SecondsPerDay);
}

// ---- TBroadcast -------------------------------------------------------------------------

TBroadcast::~TBroadcast() = default;

bool TBroadcast::HasFixedTimes() const
{
    return IsSet(FBegin) && IsSet(FEnd);
}

int TBroadcast::BeginSeconds() const
{
    return TimeOfDaySeconds(FBegin);
}

int TBroadcast::EndSeconds() const
{
    return TimeOfDaySeconds(FEnd);
}

QString TBroadcast::GetName() const
{
    if (!HasFixedTimes())
        return Name();
    return u"%1 (%2 - %3)"_s.arg(Name(), LongTime(BeginSeconds()), LongTime(EndSeconds()));
}

int TBroadcast::GetPlayTime() const
{
    // Rounding to milliseconds first removes the floating-point error, so a difference a hair
    // under one hour gives 3600000 ms and 3600 s, not 3599. Real fractions of a second are then
    // cut off.
    if (HasFixedTimes())
        return int(std::trunc(std::llround((FEnd - FBegin) * MsPerDay) / double(MsPerSecond)));
    return FPlayTime;
}

TBaseClockObject *TBroadcast::ItemAt(int Index) const
{
    return Index >= 0 && Index < ItemCount() ? FItems[Index].second.get() : nullptr;
}

QString TBroadcast::KeyAt(int Index) const
{
    return Index >= 0 && Index < ItemCount() ? FItems[Index].first : QString();
}

void TBroadcast::AddItem(std::unique_ptr<TBaseClockObject> Item, const QString &Key)
{
    // The item gets a pointer back to this broadcast before it is stored. Other kinds of clock
    // object are stored too, but without that link.
    if (auto *B = dynamic_cast<TBroadcastItem *>(Item.get()))
        B->SetBroadcast(this);
    FItems.emplace_back(Key, std::move(Item));
    UpdatePlayTime();
}

void TBroadcast::ClearItems()
{
    FItems.clear();
    UpdatePlayTime();
}

// Takes only the first and last items in list order, so gaps between items count as well: a first
// start of 0 and a last start of 3000 with 600 s of play give 3600. An item that is not a
// TBroadcastItem counts as starting at 0.
void TBroadcast::UpdatePlayTime()
{
    if (FItems.empty()) {
        FPlayTime = 0;
        return;
    }
    auto Hour = [](const TBaseClockObject *O) {
        auto *B = dynamic_cast<const TBroadcastItem *>(O);
        return B ? B->Hour() : 0;
    };
    const TBaseClockObject *First = FItems.front().second.get();
    const TBaseClockObject *Last = FItems.back().second.get();
    // Hours and play times set through the editor are not bounded like those read from files.
    const qint64 Span = qint64(Hour(Last)) + Last->GetPlayTime() - Hour(First);
    // The sum is made in 64 bits and clamped before it is narrowed, so extreme values can't
    // overflow the int.
    FPlayTime = int(std::clamp<qint64>(Span, -2 * MaxClockSeconds, 2 * MaxClockSeconds));
}

void TBroadcast::ItemPlayTimeChanged(TBroadcastItem *Item)
{
    auto It = std::find_if(FItems.begin(), FItems.end(), [Item](const auto &E) { return E.second.get() == Item; });
    if (It == FItems.end())
        return;
    // Prev trails It by one, so each start is built on the one just corrected. If the changed item
    // starts at 0 and now plays 200 s, the next moves to 200 and, if it plays 100 s, the one after
    // that to 300. An item with its own hour stops the chain.
    for (auto Prev = It++; It != FItems.end(); Prev = It++) {
        auto *Cur = dynamic_cast<TBroadcastItem *>(It->second.get());
        auto *Before = dynamic_cast<TBroadcastItem *>(Prev->second.get());
        if (!Cur || !Before || Cur->OwnHour())
            break;
        Cur->SetHour(Before->Hour() + Before->GetPlayTime());
        // The key is the start as text and has to move with it.
        It->first = QString::number(Cur->Hour());
    }
    UpdatePlayTime();
}

// Without ClockObjList no master can be looked up, so the broadcast counts as incomplete.
bool TBroadcast::IsComplete() const
{
    if (FItems.empty())
        return false;
    for (const auto &E : FItems) {
        auto *B = dynamic_cast<const TBroadcastItem *>(E.second.get());
        if (!B || !ClockObjList || !ClockObjList->FindById(B->MasterId()))
            return false;
    }
    return true;
}

TBroadcastItem *TBroadcast::AddFromEditor(const TClockObjData &Position)
{
    const TBaseClockObject *Copy = Position.Item.get();
    if (!Copy)
        return nullptr;
    auto Item = std::make_unique<TBroadcastItem>();
    // Name and type come from the master when it is found, and from the editor's copy otherwise;
    // the other values are those of the position.
    const TBaseClockObject *Master = ClockObjList ? ClockObjList->FindById(Copy->Id()) : nullptr;
    Item->SetMasterId(Copy->Id());
    Item->SetMstType(Master ? Master->ObjType() : Copy->ObjType());
    Item->SetName(Master ? Master->Name() : Copy->Name());
    Item->SetSCat(Copy->SCat());
    Item->SetExTime(Copy->ExTime());
    Item->SetUExTime(Copy->UExTime());
    Item->SetUserInfo(Copy->UserInfo());
    Item->SetRest(Copy->Rest());
    Item->SetHPrior(Copy->HPrior());
    Item->SetSepEnb(Copy->SepEnb());
    Item->SetPlayTime(Position.PlayTime);
    Item->SetHour(Position.Start);
    Item->SetOwnHour(Position.OwnStart);
    Item->SetOwnTime(Position.OwnPlayTime);
    TObjProperties &P = Item->Properties();
    P.any = Position.Any;
    P.lab1 = Copy->Properties().lab1;
    P.lab2 = Copy->Properties().lab2;
    // Only columns overridden in the editor are written. The other lists stay empty, which is what
    // lets Assign fill them from the master later.
    for (TClockColumn Column : ConditionColumns)
        if (Position.Overridden[Column]) {
            const TCharKind Kind = *ColumnCharKind(Column);
            P.List(Kind) = ConditionIds(Position.Conditions[Column], Kind);
        }
    // The raw pointer is taken before ownership passes to FItems; the caller gets a pointer that
    // this broadcast owns.
    TBroadcastItem *Added = Item.get();
    AddItem(std::move(Item), QString::number(Position.Start));
    if (ClockObjList)
        ClockObjList->RegisterUser(Added->MasterId(), Added);
    return Added;
}

void TBroadcast::LoadFromNode(const TTagNode *Node)
{
    TBaseClockObject::LoadFromNode(Node);
    // A missing attribute defaults to 86400 seconds, which becomes 1.0, the "not set" value.
    FBegin = SecondsToTimeOfDay(Node->AttrInt(u"begin"_s, SecondsPerDay));
    FEnd = SecondsToTimeOfDay(Node->AttrInt(u"end"_s, SecondsPerDay));
    FExactEnd = Node->AttrBool(u"exactEnd"_s, false);
    FItems.clear();
    const TTagNodeList Objs = FindTags(Node, u"bObj"_s);
    for (const TTagNode *Obj : Objs)
        if (auto Item = ReadClockObject(Obj))
            AddItem(std::move(Item), Obj->Attr(u"hour"_s));
    // Needed when the node has no usable bObj: AddItem then never ran, and the length from before
    // the load would remain.
    UpdatePlayTime();
}

// An unset begin or end is written as 86400, which LoadFromNode reads back as not set.
void TBroadcast::SaveToNode(TTagNode *Node) const
{
    TBaseClockObject::SaveToNode(Node);
    Node->SetAttrInt(u"begin"_s, TimeOfDaySeconds(FBegin));
    Node->SetAttrInt(u"end"_s, TimeOfDaySeconds(FEnd));
    Node->SetAttrBool(u"exactEnd"_s, FExactEnd);
    for (const auto &E : FItems)
        E.second->SaveToNode(Node->AddTag(u"bObj"_s));
}

// Goes through Assign, so the copy's items also take over their masters' conditions where their
// own lists are empty; it need not equal the source.
std::unique_ptr<TBaseClockObject> TBroadcast::Clone() const
{
    auto Copy = std::make_unique<TBroadcast>();
    Copy->Assign(*this);
    return Copy;
}

void TBroadcast::Assign(const TBaseClockObject &Source)
{
    TBaseClockObject::Assign(Source);
    // From a source that is not a broadcast only the base part is taken, and the items here stay.
    if (auto *S = dynamic_cast<const TBroadcast *>(&Source))
        CopyFrom(*S, true);
}

void TBroadcast::AssignWithoutInheritance(const TBroadcast &Source)
{
    TBaseClockObject::Assign(Source);
    CopyFrom(Source, false);
}

// Source must be another object, since the items here are cleared before its items are read. Items
// that are not TBroadcastItems are left out, and names are refreshed from the masters even when
// Inherit is false.
void TBroadcast::CopyFrom(const TBroadcast &Source, bool Inherit)
{
    FItems.clear();
    for (const auto &E : Source.FItems) {
        auto *SourceItem = dynamic_cast<const TBroadcastItem *>(E.second.get());
        if (!SourceItem)
            continue;
        auto Item = std::make_unique<TBroadcastItem>();
        Item->Assign(*SourceItem);
        const TBaseClockObject *Master = ClockObjList ? ClockObjList->FindById(SourceItem->MasterId()) : nullptr;
        if (Master) {
            Item->SetName(Master->Name());
            for (TCharKind Kind : AllCharKinds)
                if (Inherit && Item->Properties().List(Kind).isEmpty())
                    Item->Properties().List(Kind) = Master->Properties().List(Kind);
        }
        AddItem(std::move(Item), E.first);
    }
    // Set after the loop because each AddItem recomputes the length; the source's value, which
    // SetPlayTime may have set, has to win.
    FPlayTime = Source.FPlayTime;
    FBegin = Source.FBegin;
    FEnd = Source.FEnd;
    FExactEnd = Source.FExactEnd;
}

QString BroadcastPlacementError(const TBroadcast &Broadcast, std::optional<int> EarlierStart,
                                std::optional<int> LaterStart)
{
    if (!Broadcast.IsComplete())
        return u"Audycja zawiera niezdefiniowane kategorie (prawdopodobnie wykasowane) i nie może "
               u"zostać dodana."_s;
    // Without both times the broadcast has no place of its own in the day, so its neighbours can't
    // rule it out.
    if (!Broadcast.HasFixedTimes())
        return {};
    if (EarlierStart && *EarlierStart >= Broadcast.BeginSeconds())
        return u"Niewłaściwa godzina początkowa %1. \r\nGodzina powinna być późniejsza niż %2."_s.arg(
            LongTime(Broadcast.BeginSeconds()), LongTime(*EarlierStart));
    // The end is exclusive: with an end at 36000 a later position may start at 36000, but one at
    // 35999 is refused.
    if (LaterStart && *LaterStart <= Broadcast.EndSeconds() - 1)
        return u"Audycja o czasie trwania %1, nie zmieści się przed godziną %2."_s.arg(
            LongTime(Broadcast.GetPlayTime()), LongTime(*LaterStart));
    return {};
}

// ---- TBroadcastList ---------------------------------------------------------------------

TBroadcastList::~TBroadcastList() = default;

QString TBroadcastList::FileName()
{
    return AppFilePath(u"audycje.xml"_s);
}

// Appends to what the list already holds, so it is meant for a fresh list, as in InitBroadcasts. A
// file that does not exist is an empty list and not an error.
bool TBroadcastList::Load()
{
    FModified = false;
    const QString Path = FileName();
    if (!QFileInfo::exists(Path))
        return true;
    bool Ok = true;
    try {
        ReadFile(Path);
    } catch (...) {
        const QString Why = CurrentExceptionText();
        LogMessage(LogSource, llError, u"Błąd podczas ładowania audycji: %1"_s.arg(Why));
        ReportDamagedFile(LogSource, Path, Why);
        Ok = false;
    }
    ReportIfDamaged(LogSource, Path);
    // The keys are compared as text, so "100" comes before "99"; the stable sort keeps file order
    // among equal ids.
    std::stable_sort(FItems.begin(), FItems.end(), [](const auto &A, const auto &B) { return A.first < B.first; });
    FModified = false;
    return Ok;
}

void TBroadcastList::ReadFile(const QString &Path)
{
    const auto Parser = ParseXmlFile(Path);
    const TTagNode *Root = FindChildTag(Parser->Root(), u"BrList"_s);
    if (!Root) {
        ReportDamagedFile(LogSource, Path, MissingRootReason(Path, u"BrList"_s));
        return;
    }
    FLastId = Root->AttrInt(u"lastId"_s, FirstBroadcastId - 1);
    const TTagNodeList Objs = FindTags(Root, u"obj"_s);
    for (const TTagNode *Obj : Objs) {
        auto Broadcast = std::make_unique<TBroadcast>();
        Broadcast->LoadFromNode(Obj);
        // Taking the larger value keeps new ids clear of the loaded ones, even if the stored
        // lastId is too low.
        FLastId = std::max(FLastId, Broadcast->Id());
        Broadcast->SetOwner(this);
        // The id can still be read in this call: emplace_back takes references, and the pointer
        // moves only when the element is built.
        FItems.emplace_back(QString::number(Broadcast->Id()), std::move(Broadcast));
    }
}

TSaveResult TBroadcastList::Save(bool Force)
{
    if (!FModified && !Force)
        return {};
    TSaveResult Result = SaveIdListFile(
        FileName(), u"BrList"_s, FLastId,
        [this](TTagNode *Root) {
            for (const auto &E : FItems)
                E.second->SaveToNode(Root->AddTag(u"obj"_s));
        },
        LogSource, u"Błąd podczas zapisywania audycji: %1"_s);
    if (Result)
        FModified = false;
    return Result;
}

// Broadcast must not be null, and any id it brings is replaced. It goes at the end, so sorted
// order returns only with the next load. Listeners are told before the owner is set, but can
// already find it by its id.
TBroadcast *TBroadcastList::Add(std::unique_ptr<TBroadcast> Broadcast)
{
    TBroadcast *Added = Broadcast.get();
    Added->SetId(++FLastId);
    FItems.emplace_back(QString::number(Added->Id()), std::move(Broadcast));
    Notify(TObjectChange::Added, Added);
    Added->SetOwner(this);
    FModified = true;
    return Added;
}

bool TBroadcastList::RemoveById(int Id)
{
    const int Index = IndexOfId(Id);
    if (Index < 0)
        return false;
    // Moved out before the erase so that listeners see a list without it while the object is still
    // alive. It is freed on return, so they must not keep the pointer.
    auto Broadcast = std::move(FItems[Index].second);
    FItems.erase(FItems.begin() + Index);
    Notify(TObjectChange::Removed, Broadcast.get());
    FModified = true;
    return true;
}

// Searches from the front, because added broadcasts are not sorted in.
int TBroadcastList::IndexOfId(int Id) const
{
    const QString Key = QString::number(Id);
    for (int I = 0; I < Count(); ++I)
        if (FItems[I].first == Key)
            return I;
    return -1;
}

TBroadcast *TBroadcastList::FindById(int Id) const
{
    // An unknown id gives -1, which ItemAt turns into nullptr.
    return ItemAt(IndexOfId(Id));
}

TBroadcast *TBroadcastList::ItemAt(int Index) const
{
    return Index >= 0 && Index < Count() ? FItems[Index].second.get() : nullptr;
}

void TBroadcastList::AddListener(const std::shared_ptr<INotifyListener> &Listener)
{
    AddUniqueListener(FListeners, Listener);
}

void TBroadcastList::RemoveListener(const INotifyListener *Listener)
{
    RemoveListenerFrom(FListeners, Listener);
}

void TBroadcastList::Notify(TObjectChange Change, TBaseClockObject *Item)
{
    // Works on a copy, so a listener may add or remove listeners while being called. One removed
    // during the round stays alive and is still called in it.
    const auto Listeners = FListeners;
    for (const auto &L : Listeners)
        L->ObjectChanged(Change, Item);
}

void TBroadcastList::ItemChanged(TBaseClockObject *Item)
{
    // Set before the listeners run, so they already see the list as modified.
    FModified = true;
    Notify(TObjectChange::Changed, Item);
}

void InitBroadcasts()
{
    if (BroadcastList)
        return;
    BroadcastList = std::make_unique<TBroadcastList>();
    BroadcastList->Load();
}

void DoneBroadcasts()
{
    if (!BroadcastList)
        return;
    // The result is held until the list is freed, because throwing at once would leave
    // BroadcastList in place.
    const TSaveResult Result = BroadcastList->Save(false);
    BroadcastList.reset();
    Result.ThrowIfFailed();
}
