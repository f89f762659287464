/*
 * Keeps the clock item definitions in memory, reads and writes them as XML and tells listeners
 * about changes. InitClockObjects creates the list and loads it; ReadFile puts the stored
 * definitions in quietly, while Add is the way in for new ones and also notifies. Add, RemoveById,
 * Delete and ItemChanged mark the list as modified, and Save, called last by DoneClockObjects,
 * writes only then unless forced. Methods lock for themselves and call each other with the lock
 * held, which is why the mutex has to be recursive.
 */
#include "clocks/uClockObjList.h"

#include "clocks/uClockFiles.h"
#include "core/uArError.h"
#include "core/uArUtils.h"
#include "core/uFileUtils.h"
#include "core/uMsgLog.h"
#include "rules/HTMLParser.h"

#include <QFileInfo>
#include <QMutexLocker>

#include <algorithm>

using namespace Qt::StringLiterals;

std::unique_ptr<TClockObjList> ClockObjList;

namespace {

const QString LogSource = u"Lista kategorii"_s;

// The text is the sort key, so the order is not numeric: id 10 comes before id 2. Store and
// IndexOfId search by the same comparison and must change together.
QString KeyOf(int Id)
{
    return QString::number(Id);
}

} // namespace

TClockObjList::~TClockObjList()
{
    // Definitions that are broadcast items unregister while they go; they must find a list
    // that is already empty rather than one half destroyed.
    QMutexLocker Lock(&FLock);
    std::vector<TEntry> Items;
    Items.swap(FItems);
    Items.clear();
}

QString TClockObjList::FileName()
{
    return AppFilePath(u"kategorie.xml"_s);
}

// A failure while reading is logged and reported, not thrown, so the list stays usable with
// whatever was read. With no file at all, adding the built-in item leaves FModified set, and the
// next Save creates the file.
bool TClockObjList::Load()
{
    FModified = false;
    bool Ok = true;
    const QString Path = FileName();
    const bool Exists = QFileInfo::exists(Path);
    if (Exists) {
        try {
            ReadFile(Path);
        } catch (...) {
            const QString Why = CurrentExceptionText();
            LogMessage(LogSource, llError, u"Błąd podczas ładowania kategorii: %1"_s.arg(Why));
            ReportDamagedFile(LogSource, Path, Why);
            Ok = false;
        }
        ReportIfDamaged(LogSource, Path);
    }
    EnsureAdvertisementItem();
    // The built-in item completes what was read; written over a damaged file it would stand
    // for every item the damage hid, so only an edit of the user's writes the file.
    if (Exists && IsDamagedFile(Path))
        FModified = false;
    return Ok;
}

void TClockObjList::ReadFile(const QString &Path)
{
    const auto Parser = ParseXmlFile(Path);
    const TTagNode *CatList = FindChildTag(Parser->Root(), u"CatList"_s);
    if (!CatList) {
        ReportDamagedFile(LogSource, Path, MissingRootReason(Path, u"CatList"_s));
        return;
    }
    QMutexLocker Lock(&FLock);
    // The stored lastId is only a starting point. One above FirstPredefinedId is dropped, and the
    // loop raises it to the highest ordinary id met: lastId 12 with ids 5 and 20 ends as 20, so
    // NextId gives 21.
    FLastId = CatList->AttrInt(u"lastId"_s, -1);
    if (FLastId > FirstPredefinedId)
        FLastId = -1;
    const TTagNodeList Objs = FindTags(CatList, u"obj"_s);
    for (const TTagNode *Obj : Objs) {
        auto Item = ReadClockObject(Obj);
        if (!Item || Item->Id() > LastPredefinedId)
            continue;
        if (Item->Id() < FirstPredefinedId && Item->Id() > FLastId)
            FLastId = Item->Id();
        Item->SetOwner(this);
        // When an id occurs twice, Store refuses the second and that definition is dropped; the
        // first one read stays.
        Store(std::move(Item));
    }
}

void TClockObjList::EnsureAdvertisementItem()
{
    const QString Name = u"Reklama o"_s;
    // An existing item keeps all its settings except the name, which is set again on every load.
    if (TBaseClockObject *Existing = FindById(AdvertisementId)) {
        Existing->SetName(Name);
        return;
    }
    auto Blank = std::make_unique<TBlankCategory>();
    Blank->SetName(Name);
    Blank->SetPred(true);
    Blank->SetExTime(false);
    Blank->SetSCat(3);
    Blank->SetPlayTime(DefaultClockPlayTime);
    Blank->SetInfo(u"\"%1\""_s.arg(Name));
    Add(std::move(Blank), AdvertisementId);
}

// The lock is held for the whole write, so the definitions cannot change while they are being
// saved. With nothing to write, a default result is returned and the file is left alone.
TSaveResult TClockObjList::Save(bool Force)
{
    QMutexLocker Lock(&FLock);
    if (!FModified && !Force)
        return {};
    TSaveResult Result = SaveIdListFile(
        FileName(), u"CatList"_s, FLastId,
        [this](TTagNode *Root) {
            for (const TEntry &E : FItems)
                E.second->SaveToNode(Root->AddTag(u"obj"_s));
        },
        LogSource, u"Błąd podczas zapisywania kategorii: %1"_s);
    if (Result)
        FModified = false;
    return Result;
}

// Finds the insertion place by binary search, which keeps FItems sorted as IndexOfId needs. On a
// taken key Item is destroyed, because ownership was already passed in.
bool TClockObjList::Store(std::unique_ptr<TBaseClockObject> Item)
{
    const QString Key = KeyOf(Item->Id());
    auto Pos = std::lower_bound(FItems.begin(), FItems.end(), Key,
                                [](const TEntry &E, const QString &K) { return E.first < K; });
    if (Pos != FItems.end() && Pos->first == Key)
        return false;
    FItems.emplace(Pos, Key, std::move(Item));
    return true;
}

int TClockObjList::NextId() const
{
    QMutexLocker Lock(&FLock);
    const int Id = FLastId + 1;
    return Id < FirstPredefinedId ? Id : -1;
}

// The given name is tried first. With "Rock" and "Rock (1)" both taken the result is "Rock (2)".
QString TClockObjList::UniqueName(const QString &Name) const
{
    QMutexLocker Lock(&FLock);
    QString Result = Name;
    for (int N = 1; FindByName(Result); ++N)
        Result = u"%1 (%2)"_s.arg(Name).arg(N);
    return Result;
}

TBaseClockObject *TClockObjList::Add(std::unique_ptr<TBaseClockObject> Item, int Id)
{
    TBaseClockObject *Added = nullptr;
    {
        // One lock covers choosing the id, making the name unique and storing, so two callers
        // cannot get the same id or name. The block ends before Notify, so listeners run without
        // this lock.
        QMutexLocker Lock(&FLock);
        if (Id == -1)
            Id = NextId();
        if (Id < 0 || IndexOfId(Id) >= 0)
            return nullptr;
        Item->SetName(UniqueName(Item->Name()));
        Item->SetId(Id);
        // Only ordinary ids move FLastId. Counting a predefined one would use up the range that
        // NextId hands out.
        if (Id < FirstPredefinedId && Id > FLastId)
            FLastId = Id;
        Added = Item.get();
        Store(std::move(Item));
    }
    Notify(TObjectChange::Added, Added);
    Added->SetOwner(this);
    FModified = true;
    return Added;
}

TBaseClockObject *TClockObjList::FindByName(const QString &Name) const
{
    QMutexLocker Lock(&FLock);
    for (const TEntry &E : FItems)
        if (E.second->Name() == Name)
            return E.second.get();
    return nullptr;
}

TBaseClockObject *TClockObjList::FindById(int Id) const
{
    QMutexLocker Lock(&FLock);
    const int Index = IndexOfId(Id);
    return Index >= 0 ? FItems[Index].second.get() : nullptr;
}

int TClockObjList::IndexOfId(int Id) const
{
    QMutexLocker Lock(&FLock);
    const QString Key = KeyOf(Id);
    auto Pos = std::lower_bound(FItems.begin(), FItems.end(), Key,
                                [](const TEntry &E, const QString &K) { return E.first < K; });
    return Pos != FItems.end() && Pos->first == Key ? int(Pos - FItems.begin()) : -1;
}

TBaseClockObject *TClockObjList::ItemAt(int Index) const
{
    QMutexLocker Lock(&FLock);
    return Index >= 0 && Index < int(FItems.size()) ? FItems[Index].second.get() : nullptr;
}

int TClockObjList::Count() const
{
    QMutexLocker Lock(&FLock);
    return int(FItems.size());
}

// Hands ownership to the caller, who can notify listeners after the lock is released and before
// the definition is destroyed. Later indexes shift down by one.
std::unique_ptr<TBaseClockObject> TClockObjList::Take(int Index)
{
    QMutexLocker Lock(&FLock);
    if (Index < 0 || Index >= int(FItems.size()))
        return nullptr;
    auto Item = std::move(FItems[Index].second);
    FItems.erase(FItems.begin() + Index);
    return Item;
}

bool TClockObjList::RemoveById(int Id)
{
    // IndexOfId gives -1 for an unknown id, which Take turns into null, so no separate check is
    // needed.
    auto Item = Take(IndexOfId(Id));
    if (!Item)
        return false;
    // Listeners still see the definition; it goes when this scope ends.
    Notify(TObjectChange::Removed, Item.get());
    FModified = true;
    return true;
}

void TClockObjList::Delete(int Index)
{
    auto Item = Take(Index);
    if (!Item)
        return;
    Notify(TObjectChange::Removed, Item.get());
    FModified = true;
}

void TClockObjList::Clear()
{
    QMutexLocker Lock(&FLock);
    std::vector<TEntry> Items;
    Items.swap(FItems);
    Items.clear();
    FLastId = -1;
}

bool TClockObjList::IsPredefined(int Id) const
{
    // Being in the reserved range is not enough; the definition must exist and carry the Pred mark
    // too.
    if (Id < FirstPredefinedId || Id > LastPredefinedId)
        return false;
    const TBaseClockObject *Item = FindById(Id);
    return Item && Item->Pred();
}

void TClockObjList::AddListener(const std::shared_ptr<INotifyListener> &Listener)
{
    QMutexLocker Lock(&FLock);
    AddUniqueListener(FListeners, Listener);
}

void TClockObjList::RemoveListener(const INotifyListener *Listener)
{
    QMutexLocker Lock(&FLock);
    RemoveListenerFrom(FListeners, Listener);
}

void TClockObjList::Notify(TObjectChange Change, TBaseClockObject *Item)
{
    std::vector<std::shared_ptr<INotifyListener>> Listeners;
    {
        QMutexLocker Lock(&FLock);
        // The copy lets a listener add or remove listeners during the call without upsetting the
        // loop. Its shared pointers keep each listener alive until the loop ends, so one removed
        // meanwhile may still be called once.
        Listeners = FListeners;
    }
    for (const auto &L : Listeners)
        L->ObjectChanged(Change, Item);
}

void TClockObjList::ItemChanged(TBaseClockObject *Item)
{
    FModified = true;
    Notify(TObjectChange::Changed, Item);
}

// The item is marked as registered only when its definition was found. Holding the lock from the
// lookup to AddUser keeps the definition from being removed in between.
void TClockObjList::RegisterUser(int MasterId, TBroadcastItem *Item)
{
    QMutexLocker Lock(&FLock);
    if (TBaseClockObject *Master = FindById(MasterId)) {
        Master->AddUser(Item);
        Item->SetRegistered(true);
    }
}

void TClockObjList::UnregisterUser(int MasterId, TBroadcastItem *Item)
{
    QMutexLocker Lock(&FLock);
    if (TBaseClockObject *Master = FindById(MasterId))
        Master->RemoveUser(Item);
}

void InitClockObjects()
{
    if (ClockObjList)
        return;
    // The global is set before Load, so code reached during loading already finds the list.
    ClockObjList = std::make_unique<TClockObjList>();
    ClockObjList->Load();
}

void DoneClockObjects()
{
    if (!ClockObjList)
        return;
    const TSaveResult Result = ClockObjList->Save(false);
    ClockObjList.reset();
    Result.ThrowIfFailed();
}
