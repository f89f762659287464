#pragma once

#include "core/uArUtils.h"
#include "core/uSaveResult.h"

#include <QString>

#include <memory>
#include <mutex>
#include <vector>

class TTagNode;

// One quantitative requirement: between hour Begin (included) and hour End (excluded) at least
// Percent per cent of the music positions have option Value of characteristic Kind.
class TQRequirement
{
public:
    int Begin() const { return FBegin; }
    int Value() const { return FValue; }
    int Id() const { return FId; }
    int Percent() const { return FPercent; }
    int End() const { return FEnd; }
    // Nothing when the file names no characteristic the program knows.
    std::optional<TCharKind> Kind() const { return CharKindFromNumber(FKind); }
    int KindNumber() const { return FKind; } // as the file stores it

    bool CoversHour(int Hour) const { return FBegin <= Hour && Hour < FEnd; }

protected:
    // A new requirement asks for half of the songs of the whole day in language option 18.
    int FBegin = 0;
    int FValue = 18;
    int FId = -1;
    int FPercent = 50;
    int FEnd = 24;
    int FKind = CharKindNumber(TCharKind::Language);
};

class TQRequirementEdit : public TQRequirement
{
public:
    void SetBegin(int Value) { FBegin = Value; }
    void SetValue(int Value) { FValue = Value; }
    void SetId(int Value) { FId = Value; }
    void SetPercent(int Value) { FPercent = Value; }
    void SetEnd(int Value) { FEnd = Value; }
    void SetKind(TCharKind Value) { FKind = CharKindNumber(Value); }
    // As a file stores it; a number of no kind stays and is skipped where kinds are checked.
    void SetKindNumber(int Value) { FKind = quint8(Value); }
};

// A copy of a requirement with what a playlist achieved: Matched of Total music positions.
class TQRequirementStat : public TQRequirement
{
public:
    TQRequirementStat() = default;
    explicit TQRequirementStat(const TQRequirement &Requirement) : TQRequirement(Requirement) {}

    int Total = 0;
    int Matched = 0;

    // Matched * 100 / Total rounded half to even; 0 without positions.
    int AchievedPercent() const;
};

class TQuantitativeRequirements;

// Told after the requirements were reloaded (an editor confirmed changes). Called on the
// reloading thread with the list's lock released.
class IQRequirementsListener
{
public:
    virtual ~IQRequirementsListener() = default;
    virtual void RequirementsReloaded(TQuantitativeRequirements &Requirements) = 0;
};

// The requirements of wymagania.xml, sorted by Begin and then End. Generation looks up the
// requirement of an hour while the playlist window's worker copies the list, so every operation
// on the list takes the recursive lock FLock; pointers from ItemAt/Add stay valid only until the
// list changes. Listeners are called after the lock is released, so they may read the list.
class TQuantitativeRequirements
{
public:
    // Reading and writing of one Req element.
    class TQRequirementXML : public TQRequirementEdit
    {
    public:
        // False when one of begin, val, id, reqVal, end is missing or not a number.
        bool LoadFromNode(const TTagNode *Node);
        void SaveToNode(TTagNode *Node) const;
    };

    TQuantitativeRequirements() = default;
    TQuantitativeRequirements(const TQuantitativeRequirements &) = delete;
    TQuantitativeRequirements &operator=(const TQuantitativeRequirements &) = delete;

    // Replaces the list with the file's requirements; with Notify every listener is told. A
    // damaged file is reported to the user.
    void Load(bool Notify = false);
    // Failures are logged and come back with the reason.
    TSaveResult Save();

    // A requirement with the defaults and id lastId + 1, appended unsorted.
    TQRequirementEdit *Add();
    void RemoveById(int Id);
    int Count() const;
    TQRequirementEdit *ItemAt(int Index) const;
    void Clear();
    void Sort();
    int LastId() const;

    // Copies for threads that must not hold the lock while they work.
    std::vector<TQRequirement> Snapshot() const;

    // The first requirement in sorted order whose hours cover Hour.
    bool RequirementForHour(int Hour, std::optional<TCharKind> &Kind, int &OptionId) const;

    void AddListener(const std::shared_ptr<IQRequirementsListener> &Listener);
    void RemoveListener(const std::shared_ptr<IQRequirementsListener> &Listener);

    static QString DescriptionOf(const TQRequirement &Requirement); // "Język polski"
    static QString ListTextOf(const TQRequirement &Requirement);    // "50% - Język polski"
    static QString HoursTextOf(const TQRequirement &Requirement);   // " 6:00 - 18:00"

    static QString FileName();

private:
    void ReadFile(const QString &Path);

    mutable std::recursive_mutex FLock;
    std::vector<std::unique_ptr<TQRequirementXML>> FItems;
    int FLastId = 0;
    std::vector<std::shared_ptr<IQRequirementsListener>> FListeners;
};

extern std::unique_ptr<TQuantitativeRequirements> QuantitativeRequirements;
// Creates the program-wide list when it does not exist, then loads it without notification.
void InitQuantitativeRequirements();
// Frees the list; it is never saved at exit (only the editor writes the file).
void DoneQuantitativeRequirements();
