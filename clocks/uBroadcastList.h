#pragma once

#include "clocks/uCategory.h"
#include "core/uSaveResult.h"
#include "core/uTDateTime.h"

#include <QString>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

struct TClockObjData;

// "Not set" of a broadcast's begin and end: the day value 1.0 (24:00, 86400 in the file).
inline constexpr TDateTime BroadcastTimeNotSet = 1.0;

// A named block of clock positions with relative starts. Owns its items, normally
// TBroadcastItems, each under a key that is its start as text.
class TBroadcast : public TBaseClockObject
{
public:
    ~TBroadcast() override;

    // With begin and end set: "name (hh:mm:ss - hh:mm:ss)".
    QString GetName() const override;
    // With begin and end set, the whole seconds between them; otherwise the computed length.
    int GetPlayTime() const override;
    void SetPlayTime(int Seconds) override { FPlayTime = Seconds; }
    TClockObjType ObjType() const override { return TClockObjType::Broadcast; }
    std::unique_ptr<TBaseClockObject> Clone() const override;
    void LoadFromNode(const TTagNode *Node) override;
    void SaveToNode(TTagNode *Node) const override;
    // Also fills each copied item's empty condition lists from its master definition.
    void Assign(const TBaseClockObject &Source) override;
    // As Assign, but the items keep exactly their own conditions.
    void AssignWithoutInheritance(const TBroadcast &Source);

    int ItemCount() const { return int(FItems.size()); }
    TBaseClockObject *ItemAt(int Index) const;
    QString KeyAt(int Index) const;
    void AddItem(std::unique_ptr<TBaseClockObject> Item, const QString &Key);
    // Appends a TBroadcastItem made from a clock editor position and registers it with its
    // master definition.
    TBroadcastItem *AddFromEditor(const TClockObjData &Position);
    void ClearItems();
    // At least one item, and every item's master definition exists in ClockObjList.
    bool IsComplete() const;

    TDateTime Begin() const { return FBegin; }
    void SetBegin(TDateTime Value) { FBegin = Value; }
    TDateTime End() const { return FEnd; }
    void SetEnd(TDateTime Value) { FEnd = Value; }
    bool ExactEnd() const { return FExactEnd; }
    void SetExactEnd(bool Value) { FExactEnd = Value; }
    // Begin and end both set.
    bool HasFixedTimes() const;
    int BeginSeconds() const;
    int EndSeconds() const;

    // The computed length: the last item's start and play time, less the first item's start.
    void UpdatePlayTime();
    // A master's new play time reached Item: the starts after it, up to the first one that is
    // fixed, follow.
    void ItemPlayTimeChanged(TBroadcastItem *Item);

private:
    void CopyFrom(const TBroadcast &Source, bool Inherit);

    std::vector<std::pair<QString, std::unique_ptr<TBaseClockObject>>> FItems;
    int FPlayTime = 0;
    TDateTime FBegin = BroadcastTimeNotSet;
    TDateTime FEnd = BroadcastTimeNotSet;
    bool FExactEnd = false;
};

// Seconds since midnight of a time of day and back.
int TimeOfDaySeconds(TDateTime Value);
TDateTime SecondsToTimeOfDay(int Seconds);

// Why Broadcast may not be placed between the nearest earlier and later positions with a fixed
// start (their starts in seconds; none when there is no such position); empty when it may.
QString BroadcastPlacementError(const TBroadcast &Broadcast, std::optional<int> EarlierStart,
                                std::optional<int> LaterStart);

// The broadcasts ("audycje.xml"), keyed by the decimal text of their id. Owns them. Used on the
// main thread only.
class TBroadcastList : public IClockObjOwner
{
public:
    TBroadcastList() = default;
    ~TBroadcastList() override;
    TBroadcastList(const TBroadcastList &) = delete;
    TBroadcastList &operator=(const TBroadcastList &) = delete;

    static QString FileName(); // AppFilePath("audycje.xml")

    // False when the file could not be read; broadcasts read before the error stay.
    bool Load();
    // Writes the file when modified or forced; the modified flag stays set when the write
    // fails.
    TSaveResult Save(bool Force = false);

    // Gives the broadcast id lastId + 1, stores it and tells the listeners.
    TBroadcast *Add(std::unique_ptr<TBroadcast> Broadcast);
    bool RemoveById(int Id);
    TBroadcast *FindById(int Id) const;
    int IndexOfId(int Id) const;
    int Count() const { return int(FItems.size()); }
    TBroadcast *ItemAt(int Index) const;

    void AddListener(const std::shared_ptr<INotifyListener> &Listener);
    void RemoveListener(const INotifyListener *Listener);

    int LastId() const { return FLastId; }
    bool Modified() const { return FModified; }
    void SetModified(bool Value) { FModified = Value; }

    void ItemChanged(TBaseClockObject *Item) override;

private:
    void ReadFile(const QString &Path);
    void Notify(TObjectChange Change, TBaseClockObject *Item);

    std::vector<std::pair<QString, std::unique_ptr<TBroadcast>>> FItems;
    int FLastId = FirstBroadcastId - 1;
    bool FModified = false;
    std::vector<std::shared_ptr<INotifyListener>> FListeners;
};

extern std::unique_ptr<TBroadcastList> BroadcastList;

// Creates and loads BroadcastList (nothing when it exists).
void InitBroadcasts();
// Saves BroadcastList when modified and frees it; a failed save is thrown as EArError after
// freeing.
void DoneBroadcasts();
