#pragma once

#include "clocks/uCategory.h"
#include "core/uSaveResult.h"

#include <QRecursiveMutex>
#include <QString>

#include <memory>
#include <utility>
#include <vector>

// The clock item definitions ("kategorie.xml"), keyed by the decimal text of their id and kept
// in the order of that text. Owns the definitions.
//
// Threads: one recursive lock guards the list (searches, changes, destruction); a pointer
// handed out stays valid until the definition is removed, which happens on the main thread
// only. Listeners are called after the lock is released, on the thread that made the change.
class TClockObjList : public IClockObjOwner
{
public:
    TClockObjList() = default;
    ~TClockObjList() override;
    TClockObjList(const TClockObjList &) = delete;
    TClockObjList &operator=(const TClockObjList &) = delete;

    static QString FileName(); // AppFilePath("kategorie.xml")

    // Reads the file (a missing one is no error), then makes sure the advertisement item
    // exists. False when the file could not be read; what was read before stays.
    bool Load();
    // Writes the file when modified or forced; the modified flag stays set when the write
    // fails.
    TSaveResult Save(bool Force = false);

    // Stores Item under Id (NextId when -1) with a name no other definition has, and tells the
    // listeners. Null (and Item dropped) when Id is taken or no id below 9900 is left.
    TBaseClockObject *Add(std::unique_ptr<TBaseClockObject> Item, int Id = -1);
    // lastId + 1, or -1 once the ids below 9900 are used up.
    int NextId() const;
    // Name, or "name (n)" with the first n from 1 that no definition has.
    QString UniqueName(const QString &Name) const;

    TBaseClockObject *FindByName(const QString &Name) const;
    TBaseClockObject *FindById(int Id) const;
    int IndexOfId(int Id) const;
    TBaseClockObject *ItemAt(int Index) const;
    int Count() const;

    bool RemoveById(int Id);
    void Delete(int Index);
    void Clear();
    bool IsPredefined(int Id) const;

    void AddListener(const std::shared_ptr<INotifyListener> &Listener);
    void RemoveListener(const INotifyListener *Listener);

    void RegisterUser(int MasterId, TBroadcastItem *Item);
    void UnregisterUser(int MasterId, TBroadcastItem *Item);

    int LastId() const { return FLastId; }
    bool Modified() const { return FModified; }
    void SetModified(bool Value) { FModified = Value; }

    void ItemChanged(TBaseClockObject *Item) override;

private:
    using TEntry = std::pair<QString, std::unique_ptr<TBaseClockObject>>;

    void ReadFile(const QString &Path);
    void EnsureAdvertisementItem();
    // Inserts at the place of Key's text; false when the key is taken. Caller holds the lock.
    bool Store(std::unique_ptr<TBaseClockObject> Item);
    std::unique_ptr<TBaseClockObject> Take(int Index);
    void Notify(TObjectChange Change, TBaseClockObject *Item);

    mutable QRecursiveMutex FLock;
    std::vector<TEntry> FItems;
    int FLastId = -1;
    bool FModified = false;
    std::vector<std::shared_ptr<INotifyListener>> FListeners;
};

extern std::unique_ptr<TClockObjList> ClockObjList;

// Creates and loads ClockObjList (nothing when it exists).
void InitClockObjects();
// Saves ClockObjList when modified and frees it; a failed save is thrown as EArError after
// freeing.
void DoneClockObjects();
