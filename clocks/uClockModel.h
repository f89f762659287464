#pragma once

#include "clocks/uCategory.h"
#include "core/uSaveResult.h"
#include "core/uTDateTime.h"

#include <QList>
#include <QStringList>
#include <QString>

#include <array>
#include <memory>
#include <optional>
#include <vector>

class TBroadcast;
class TTagNode;

// Columns of the clock view. Their numbers are the view's column numbers and the bits of
// "changes" in clock files.
enum class TClockColumn : quint8 { Start, Name, PlayTime, Mood, Tempo, Language, Vocal, Years, Type, Link };
inline constexpr int ClockColumnCount = 10;
inline constexpr int ClockColumnNumber(TClockColumn Column)
{
    return int(Column);
}
// Nothing outside the view's columns.
std::optional<TClockColumn> ClockColumnAt(int Number);
// The characteristic columns, in view order.
inline constexpr std::array<TClockColumn, 6> ConditionColumns = {TClockColumn::Mood,     TClockColumn::Tempo,
                                                                 TClockColumn::Language, TClockColumn::Vocal,
                                                                 TClockColumn::Years,    TClockColumn::Type};
// The columns a position may override (the characteristics and the link), which the view
// menu can hide.
inline constexpr std::array<TClockColumn, 7> OverridableColumns = {
    TClockColumn::Mood,  TClockColumn::Tempo, TClockColumn::Language, TClockColumn::Vocal,
    TClockColumn::Years, TClockColumn::Type,  TClockColumn::Link};

// One value per clock column.
template <typename T>
struct TClockColumnArray
{
    std::array<T, ClockColumnCount> Values{};
    constexpr T &operator[](TClockColumn Column) { return Values.at(size_t(Column)); }
    constexpr const T &operator[](TClockColumn Column) const { return Values.at(size_t(Column)); }
    auto begin() { return Values.begin(); }
    auto end() { return Values.end(); }
    auto begin() const { return Values.begin(); }
    auto end() const { return Values.end(); }
};

std::optional<TCharKind> ColumnCharKind(TClockColumn Column); // nothing for the other columns
QString ColumnElementName(TClockColumn Column);
// "dowolny" or "dowolne": what a condition cell without a condition shows.
QString AnyConditionText(TClockColumn Column);
// Polish total "1 dzień 2 godziny 5 minut 1 sekunda " of a length in seconds.
QString TotalTimeText(int Seconds);

// One position of a clock as the editor, the clock file and generation see it. A broadcast
// position holds the broadcast's items as children.
struct TClockObjData
{
    std::unique_ptr<TBaseClockObject> Item; // own copy; null when the definition is gone
    int Start = 0;                          // seconds since midnight, may pass 24:00
    bool OwnStart = false;
    int PlayTime = 0; // seconds
    bool OwnPlayTime = false;
    TClockColumnArray<bool> Overridden;    // the overridable columns
    TClockColumnArray<QString> Conditions; // option names joined with ","; condition columns
    bool Any = true;
    std::optional<TClockObjType> Kind; // nothing when the definition is gone
    std::vector<std::unique_ptr<TClockObjData>> Children;

    int End() const { return Start + PlayTime; }
    bool IsBroadcast() const { return Kind == TClockObjType::Broadcast; }
    TBroadcast *Broadcast() const;
    // The position's kind, or its master's for a broadcast item.
    std::optional<TClockObjType> DisplayKind() const;
    // Category items and broadcast items of category masters carry conditions.
    bool HasConditions() const;
    // Option ids of a condition column; a "dowoln..." text means none.
    QList<int> ConditionIdList(TClockColumn Column) const;
    // Override bits of the overridable columns as stored in "changes".
    int Changes() const;
    void SetChanges(int Bits);
    QString ItemName() const; // "Nieznana" without item
};

using TClockPositions = std::vector<std::unique_ptr<TClockObjData>>;

// A new position from a definition, broadcast or broadcast item, as dropping it gives.
std::unique_ptr<TClockObjData> NewPositionFromItem(const TBaseClockObject &Item);

// More positions than seconds in a day cannot all be played in one: a clock file with more is
// refused before it is read.
inline constexpr int MaxClockPositions = SecondsPerDay;

// The clock of the editor, without drawing: its positions, name, file and modified flag, the
// clock and plan files, and the position operations. Refusals come back as the message the
// window shows; nothing here asks the user. Main thread only.
class TClockModel
{
public:
    // A day's clock, or the positions of one broadcast.
    enum class TMode : quint8 { Clock = 1, Broadcast = 2 };

    explicit TClockModel(TMode Mode = TMode::Clock) : FMode(Mode) {}

    TMode Mode() const { return FMode; }
    const QString &Name() const { return FName; }
    void SetName(const QString &Value);
    const QString &FileName() const { return FFileName; }
    void SetFileName(const QString &Value) { FFileName = Value; }
    bool Modified() const { return FModified; }
    void SetModified(bool Value) { FModified = Value; }

    const TClockPositions &Positions() const { return FPositions; }
    int Count() const { return int(FPositions.size()); }
    TClockObjData *Position(int Index) const;
    void Clear();

    // Clears, reads Path when it exists and remembers it. A file that is no clock (empty,
    // binary, another encoding, no clock element), or a clock that does not fit into a day
    // (longer than a day, more than MaxClockPositions positions), is an error like any broken
    // file: the positions read before the error stay, the error is logged and its message,
    // which names the file, returned in ErrorText.
    bool LoadClock(const QString &Path, QString *ErrorText = nullptr);
    // Writes Path when forced or modified; a failure is logged and returned, and the clock stays
    // modified.
    TSaveResult SaveClock(const QString &Path, bool Force = false);
    // The chosen clock becomes the day's, kept in its plan file until saved. False (message in
    // ErrorText) when the clock file is missing or cannot be read.
    bool SetDayClock(TDateTime Day, const QString &ClockPath, QString *ErrorText = nullptr);
    // "Pusty zegar": no positions, named "Brak", saved to the day's plan file.
    void SetEmptyDayClock(TDateTime Day);

    // Inserts a position for Item at Index (Count() appends) with the start rules of a drop.
    // Null with the reason in ErrorText when a broadcast may not go there.
    // Without Reflow the rows after it keep their starts until Reflow(Index) is called, so that a
    // view can be told of the new row before the others change.
    TClockObjData *DropItem(const TBaseClockObject &Item, int Index, QString *ErrorText = nullptr, bool Reflow = true);
    // Why Item may not be dropped at Index; empty when it may.
    QString DropError(const TBaseClockObject &Item, int Index) const;
    // Empty when moved, otherwise the refusal.
    QString MoveUp(int Index);
    QString MoveDown(int Index);
    // Removes the position; the index to focus afterwards (-1 when none is left).
    int Delete(int Index, bool Reflow = true);
    // The rows after Index that do not start on their own follow it.
    void Reflow(int Index);
    // Start edit of a top-level row; empty when accepted, otherwise the refusal.
    QString SetStart(int Index, int Start, bool OwnStart);
    void SetPlayTime(int Index, int PlayTime, bool ExactTime);
    // Child >= 0 addresses a row of the broadcast at Index.
    void SetCondition(int Index, TClockColumn Column, const QString &Text, int Child = -1);
    void SetAny(int Index, bool Any, int Child = -1);
    // The row at Index, or its broadcast's row Child.
    TClockObjData *Row(int Index, int Child = -1) const;
    // Whether the cell may be edited: never read-only, never a row without item, and by kind.
    bool CanEdit(int Index, int Child, TClockColumn Column) const;
    // What the characteristic dialog offers for a cell: a category item may only narrow its
    // definition's list (all options when it has none); a broadcast's row may use any option.
    QStringList ConditionCandidates(int Index, int Child, TClockColumn Column) const;
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value) { FReadOnly = Value; }
    // The title the "Reklama o" item puts on its position.
    void SetUserInfo(int Index, const QString &Text, int Child = -1);
    // "Właściwości audycji": the broadcast at Index ends Minutes after Begin.
    void SetBroadcastLength(int Index, int Begin, int Minutes);

    // Broadcast mode: the begin the user set on the picker, used for a first position.
    std::optional<int> UserBegin() const { return FUserBegin; }
    void SetUserBegin(std::optional<int> Value) { FUserBegin = Value; }
    // The "Początek audycji" picker changed. Empty when taken; otherwise the refusal, and the
    // picker goes back to BeginShown().
    QString SetBroadcastBegin(int Seconds);
    // The "Koniec audycji" picker changed; an end before the begin becomes the begin.
    void SetBroadcastEnd(int Seconds);
    int BeginShown() const;
    int EndShown() const;
    bool EndEnabled() const { return FUserBegin.has_value(); }
    // The end is the user's; it gives way once the begin passes it.
    bool EndExact() const { return FEndExact && FEnd >= BeginShown(); }
    // Fills the editor from Broadcast (not modified afterwards) and back.
    void LoadBroadcast(const TBroadcast &Broadcast);
    void BuildBroadcast(TBroadcast &Broadcast) const;

    // Rows after Index at the same level that do not start on their own follow the row before.
    static void PropagateStarts(TClockPositions &Rows, int Index);
    // Lays a broadcast position's rows out from its start (new rows when Rebuild).
    static void LayoutBroadcast(TClockObjData &Position, bool Rebuild);

    int TotalSeconds() const;
    // A definition or broadcast changed or went; positions that use it follow.
    void ObjectChanged(TObjectChange Change, const TBaseClockObject *Item);

private:
    void ReadClock(const QString &Path);
    std::unique_ptr<TClockObjData> ReadPosition(const TTagNode *Node) const;
    void WritePosition(TTagNode *Clock, const TClockObjData &P) const;
    int EndBefore(int Index) const; // end of the row before Index, 0 when first
    QString CheckStart(int Index, int Start) const;

    void AfterStartEdit(int Index);

    TMode FMode;
    bool FReadOnly = false;
    bool FEndExact = false;
    int FEnd = 0;
    QString FName;
    QString FFileName;
    bool FModified = false;
    std::optional<int> FUserBegin;
    TClockPositions FPositions;
};
