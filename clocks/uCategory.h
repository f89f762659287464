#pragma once

#include "core/uArUtils.h"
#include "core/uTimeUnits.h"

#include <QList>
#include <QString>

#include <array>
#include <memory>
#include <optional>

class TTagNode;
class TBroadcastItem;
class TBaseClockObject;

// Kinds of clock objects. The numbers are what "objType" and "mstType" store; 1 was never used.
enum class TClockObjType : quint8 {
    Category = 0,
    Undefined = 1,
    DetailPlayList = 2,
    Blank = 3,
    Broadcast = 4,
    BroadcastItem = 5
};
inline int ClockObjTypeNumber(TClockObjType Type)
{
    return int(Type);
}
// Nothing for numbers that name no kind.
std::optional<TClockObjType> ClockObjTypeFromNumber(int Number);

// Id ranges: definitions below 9900, built-in items 9900..9999, broadcasts from 10001.
inline constexpr int FirstPredefinedId = 9900;
inline constexpr int LastPredefinedId = 9999;
inline constexpr int AdvertisementId = 9901;
inline constexpr int FirstBroadcastId = 10001;
inline constexpr int DefaultClockPlayTime = 210;
// Clock times (starts, play times, hours of broadcast items) are seconds within a day. Values
// read from a file are kept within Low..MaxClockSeconds, so that the sums of starts and lengths
// in milliseconds that generation builds from them cannot overflow.
inline constexpr int MaxClockSeconds = SecondsPerDay;
int ReadClockSeconds(const TTagNode *Node, const QString &Name, int Default, int Low = 0);

// What happened to the object INotifyListener::ObjectChanged is told of.
enum class TObjectChange : quint8 { Added, Removed, Changed };

// Told when a definition or broadcast is added, removed or changed. Called on the thread that
// made the change, never while the list's lock is held, so a listener may call back into it.
class INotifyListener
{
public:
    virtual ~INotifyListener() = default;
    virtual void ObjectChanged(TObjectChange Change, TBaseClockObject *Item) = 0;
};

// The list holding a definition; a definition's setters report changes through it.
class IClockObjOwner
{
public:
    virtual ~IClockObjOwner() = default;
    virtual void ItemChanged(TBaseClockObject *Item) = 0;
};

// Text of the "Opis" shown when a definition of Kind is created.
QString ClockObjTypeDescription(TClockObjType Type);
// Element names of the six condition lists, indexed by characteristic kind.
QString ConditionElementName(TCharKind Kind);
// Names of the ids in List looked up in the options of CharKind, joined with ","; unknown ids
// are skipped.
QString ConditionText(const QList<int> &List, TCharKind Kind);
// The reverse: ids of the names (separated by ","); unknown names are dropped.
QList<int> ConditionIds(const QString &Text, TCharKind Kind);

// Characteristic conditions of a category item or broadcast item.
struct TObjProperties
{
    bool any = true; // true: every condition must hold; false: one suffices
    QString lab1;
    QString lab2;
    std::array<QList<int>, 6> Lists; // option ids by characteristic kind

    QList<int> &List(TCharKind Kind) { return Lists.at(size_t(Kind)); }
    const QList<int> &List(TCharKind Kind) const { return Lists.at(size_t(Kind)); }
    bool IsEmpty() const;

    // "any", "lab1", "lab2" as attributes of Node and the six list elements as its children.
    void LoadFromNode(const TTagNode *Node);
    void SaveToNode(TTagNode *Node) const;
    friend bool operator==(const TObjProperties &, const TObjProperties &) = default;
};

// Base of every clock item kind and of broadcasts. Definitions are owned by ClockObjList or
// BroadcastList (the owner, told of every change); positions of clocks hold copies without an
// owner, whose changes go nowhere.
class TBaseClockObject
{
public:
    TBaseClockObject() = default;
    virtual ~TBaseClockObject() = default;
    TBaseClockObject(const TBaseClockObject &) = delete;
    TBaseClockObject &operator=(const TBaseClockObject &) = delete;

    // The name as shown; broadcasts with fixed times add them.
    virtual QString GetName() const { return FName; }
    virtual int GetPlayTime() const = 0;
    virtual void SetPlayTime(int Seconds) = 0;
    virtual TClockObjType ObjType() const = 0;
    // A new object of the same class with this one's settings.
    virtual std::unique_ptr<TBaseClockObject> Clone() const = 0;
    virtual void LoadFromNode(const TTagNode *Node);
    virtual void SaveToNode(TTagNode *Node) const;
    virtual void Assign(const TBaseClockObject &Source);

    int Id() const { return FId; }
    void SetId(int Value) { FId = Value; }
    const QString &Name() const { return FName; }
    virtual void SetName(const QString &Value);
    bool ExTime() const { return FExTime; }
    void SetExTime(bool Value);
    int SCat() const { return FSCat; }
    void SetSCat(int Value);
    bool Rest() const { return FRest; }
    void SetRest(bool Value);
    bool HPrior() const { return FHPrior; }
    void SetHPrior(bool Value);
    bool UExTime() const { return FUExTime; }
    void SetUExTime(bool Value) { FUExTime = Value; }
    int SepEnb() const { return FSepEnb; }
    void SetSepEnb(int Value);
    bool Pred() const { return FPred; }
    void SetPred(bool Value) { FPred = Value; }
    const QString &UserInfo() const { return FUserInfo; }
    void SetUserInfo(const QString &Value) { FUserInfo = Value; }
    TObjProperties &Properties() { return FProperties; }
    const TObjProperties &Properties() const { return FProperties; }

    IClockObjOwner *Owner() const { return FOwner; }
    void SetOwner(IClockObjOwner *Value) { FOwner = Value; }

    // Broadcast items made for this definition in this run (not owned, not stored).
    const QList<TBroadcastItem *> &Users() const { return FUsers; }
    void AddUser(TBroadcastItem *Item);
    void RemoveUser(TBroadcastItem *Item) { FUsers.removeAll(Item); }
    // After the definition was edited: its users take its name, kind and (unless their play
    // time is their own) its play time.
    void UpdateUsers();

protected:
    void Changed();

private:
    int FId = -1;
    bool FExTime = true;
    TObjProperties FProperties;
    QList<TBroadcastItem *> FUsers;
    int FSCat = 1;
    bool FRest = true;
    bool FHPrior = false;
    bool FUExTime = false;
    int FSepEnb = 2;
    bool FPred = false;
    QString FUserInfo;
    QString FName;
    IClockObjOwner *FOwner = nullptr;
};

// Draws a song of one song category meeting the characteristic conditions.
class TCategory : public TBaseClockObject
{
public:
    int GetPlayTime() const override { return FPlayTime; }
    void SetPlayTime(int Seconds) override;
    TClockObjType ObjType() const override { return TClockObjType::Category; }
    std::unique_ptr<TBaseClockObject> Clone() const override;
    void LoadFromNode(const TTagNode *Node) override;
    void SaveToNode(TTagNode *Node) const override;
    void Assign(const TBaseClockObject &Source) override;

private:
    int FPlayTime = DefaultClockPlayTime;
};

// Plays songs of a fixed list.
class TDetailPlayList : public TBaseClockObject
{
public:
    int GetPlayTime() const override { return FPlayTime; }
    void SetPlayTime(int Seconds) override;
    TClockObjType ObjType() const override { return TClockObjType::DetailPlayList; }
    std::unique_ptr<TBaseClockObject> Clone() const override;
    void LoadFromNode(const TTagNode *Node) override;
    void SaveToNode(TTagNode *Node) const override;
    void Assign(const TBaseClockObject &Source) override;

    bool RepList() const { return FRepList; }
    void SetRepList(bool Value) { FRepList = Value; }
    bool RndList() const { return FRndList; }
    void SetRndList(bool Value) { FRndList = Value; }
    const QList<int> &Songs() const { return FSongs; }
    void SetSongs(const QList<int> &Value) { FSongs = Value; }
    // When a song leaves the library it leaves the list too.
    bool RemoveSong(int SongId) { return FSongs.removeAll(SongId) > 0; }

private:
    int FPlayTime = DefaultClockPlayTime;
    bool FRepList = true;
    bool FRndList = false;
    QList<int> FSongs;
};

// A gap of a fixed length.
class TBlankCategory : public TBaseClockObject
{
public:
    TBlankCategory() { SetExTime(true); }
    int GetPlayTime() const override { return FPlayTime; }
    void SetPlayTime(int Seconds) override;
    TClockObjType ObjType() const override { return TClockObjType::Blank; }
    std::unique_ptr<TBaseClockObject> Clone() const override;
    void LoadFromNode(const TTagNode *Node) override;
    void SaveToNode(TTagNode *Node) const override;
    void Assign(const TBaseClockObject &Source) override;

    const QString &Info() const { return FInfo; }
    void SetInfo(const QString &Value) { FInfo = Value; }

private:
    int FPlayTime = DefaultClockPlayTime;
    QString FInfo;
};

class TBroadcast;

// A position inside a broadcast that uses a definition (its master) and may override some of
// its settings. A registered item is in its master's users list until it is destroyed.
class TBroadcastItem : public TBaseClockObject
{
public:
    ~TBroadcastItem() override;
    int GetPlayTime() const override { return FPlayTime; }
    void SetPlayTime(int Seconds) override;
    TClockObjType ObjType() const override { return TClockObjType::BroadcastItem; }
    std::unique_ptr<TBaseClockObject> Clone() const override;
    void LoadFromNode(const TTagNode *Node) override;
    void SaveToNode(TTagNode *Node) const override;
    void Assign(const TBaseClockObject &Source) override;

    int MasterId() const { return FMasterId; }
    void SetMasterId(int Value) { FMasterId = Value; }
    TClockObjType MstType() const { return FMstType; }
    void SetMstType(TClockObjType Value) { FMstType = Value; }
    int Hour() const { return FHour; }
    void SetHour(int Value) { FHour = Value; }
    bool OwnHour() const { return FOwnHour; }
    void SetOwnHour(bool Value) { FOwnHour = Value; }
    bool OwnTime() const { return FOwnTime; }
    void SetOwnTime(bool Value) { FOwnTime = Value; }

    // The broadcast holding the item (not owned), told when a master's play time reaches it.
    TBroadcast *Broadcast() const { return FBroadcast; }
    void SetBroadcast(TBroadcast *Value) { FBroadcast = Value; }
    void SetRegistered(bool Value) { FRegistered = Value; }
    // Takes the master's name, kind and (unless OwnTime) play time.
    void MasterChanged(const TBaseClockObject &Master);

private:
    int FMasterId = -1;
    TClockObjType FMstType = TClockObjType::BroadcastItem;
    int FPlayTime = -1;
    int FHour = -1;
    bool FOwnHour = false;
    bool FOwnTime = false;
    TBroadcast *FBroadcast = nullptr;
    bool FRegistered = false;
};

// Attributes stored as typed ("UserInfo", "lab1", "lab2"); values that would break the file are
// escaped, and only values holding the writer's entities are decoded.
QString ReadPlainAttr(const TTagNode *Node, const QString &Name);
void WritePlainAttr(TTagNode *Node, const QString &Name, const QString &Value);

// The object of a kind; nullptr for Undefined and, unless AllowBroadcast, Broadcast.
std::unique_ptr<TBaseClockObject> NewClockObject(TClockObjType Type, bool AllowBroadcast = false);
// Reads Node's "objType" and the object; nullptr when the kind cannot be created.
std::unique_ptr<TBaseClockObject> ReadClockObject(const TTagNode *Node, bool AllowBroadcast = false);
