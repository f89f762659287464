// The editor's side of TClockModel: which cells may change, the broadcast mode's begin and end,
// and the exchange with broadcasts.
#include "clocks/uBroadcastList.h"
#include "clocks/uClockModel.h"
#include "clocks/uClockObjList.h"
#include "core/uArUtils.h"
#include "core/uTimeUnits.h"

using namespace Qt::StringLiterals;

// A negative Child means the position itself, otherwise one of the rows inside its broadcast. An
// index out of range on either level gives null, so callers test the result and not their indexes.
TClockObjData *TClockModel::Row(int Index, int Child) const
{
    TClockObjData *P = Position(Index);
    if (!P || Child < 0)
        return P;
    return Child < int(P->Children.size()) ? P->Children[Child].get() : nullptr;
}

// The checks run from the general to the particular: a read-only clock, a row without Item and the
// Name column are refused outright. Rows inside a broadcast allow only the columns from Mood on,
// and only when they have conditions.
bool TClockModel::CanEdit(int Index, int Child, TClockColumn Column) const
{
    const TClockObjData *P = Row(Index, Child);
    if (FReadOnly || !P || !P->Item || Column == TClockColumn::Name)
        return false;
    // Until a broadcast has a begin, only the cells of a Category can be edited. Setting the start
    // of the first row is one way to supply that begin, through AfterStartEdit.
    const bool WithoutBegin = FMode == TMode::Broadcast && !FUserBegin;
    if (Child >= 0)
        return !WithoutBegin && Column >= TClockColumn::Mood && P->HasConditions();
    switch (P->Item->ObjType()) {
    case TClockObjType::Category: return true;
    case TClockObjType::DetailPlayList:
    case TClockObjType::Blank:
        return !WithoutBegin && (Column == TClockColumn::Start || Column == TClockColumn::PlayTime);
    default: return false;
    }
}

QStringList TClockModel::ConditionCandidates(int Index, int Child, TClockColumn Column) const
{
    const TClockObjData *P = Row(Index, Child);
    const std::optional<TCharKind> Kind = ColumnCharKind(Column);
    if (!P || !P->Item || !Kind)
        return {};
    const TCharKind CharKind = *Kind;
    QList<int> Ids;
    // Only a top-level row is narrowed to the values its definition lists. For a row inside a
    // broadcast Ids stays empty, so the full option list below is offered, as it is for a
    // definition that lists nothing.
    if (Child < 0)
        Ids = P->Item->Properties().List(CharKind);
    if (Ids.isEmpty()) {
        const auto Lists = CharOptionLists();
        for (int I = 0; Lists && I < Lists->OptionCount(CharKind); ++I)
            Ids.append(Lists->OptionId(CharKind, I));
    }
    QStringList Names;
    // Ids without a name are dropped, so an option that no longer resolves does not show up as an
    // empty choice.
    for (int Id : Ids)
        if (const QString Name = CharOptionName(CharKind, Id); !Name.isEmpty())
            Names << Name;
    return Names;
}

void TClockModel::SetUserInfo(int Index, const QString &Text, int Child)
{
    TClockObjData *P = Row(Index, Child);
    if (!P || !P->Item || P->Item->UserInfo() == Text)
        return;
    P->Item->SetUserInfo(Text);
    FModified = true;
}

// Changes the length of a broadcast placed in the clock. The broadcast holds the length, so
// PlayTime is read back from it before the starts of the following rows are worked out.
void TClockModel::SetBroadcastLength(int Index, int Begin, int Minutes)
{
    TClockObjData *P = Position(Index);
    TBroadcast *B = P ? P->Broadcast() : nullptr;
    if (!B)
        return;
    Minutes = std::clamp(Minutes, 1, MinutesPerDay);
    // With a begin the length is stored as an end time, wrapped at midnight: Begin 82800 (23:00)
    // and 120 minutes give 90000, which becomes 3600 (01:00). Without a begin there is no end to
    // compute, so the duration is stored directly.
    if (B->Begin() != BroadcastTimeNotSet)
        B->SetEnd(SecondsToTimeOfDay((Begin + Minutes * 60) % SecondsPerDay));
    else
        B->SetPlayTime(Minutes * 60);
    P->PlayTime = B->GetPlayTime();
    PropagateStarts(FPositions, Index);
    FModified = true;
}

// In broadcast mode the first row's fixed start is the broadcast's begin: giving it up frees
// every row, taking it moves the begin picker.
void TClockModel::AfterStartEdit(int Index)
{
    if (FMode != TMode::Broadcast || Index != 0 || FPositions.empty())
        return;
    TClockObjData &First = *FPositions.front();
    if (First.OwnStart) {
        FUserBegin = First.Start;
        return;
    }
    // Without a begin the rows count from zero and no start may stay fixed. Dropping FEndExact as
    // well makes EndShown follow the last row again.
    First.Start = 0;
    for (auto &P : FPositions)
        P->OwnStart = false;
    FUserBegin.reset();
    FEndExact = false;
}

// Moves the begin and the first row together, then lays out the rest. Returns an empty string on
// success, or the message for the user when the begin is refused.
QString TClockModel::SetBroadcastBegin(int Seconds)
{
    if (!FPositions.empty()) {
        // Only the first fixed row after the front one limits the begin. If it starts at 36000
        // (10:00), 35999 is accepted and 36000 is refused.
        for (int I = 1; I < Count(); ++I) {
            const TClockObjData &P = *FPositions[I];
            if (!P.OwnStart)
                continue;
            if (Seconds >= P.Start) {
                FUserBegin = FPositions.front()->Start;
                return u"Niewłaściwa godzina początkowa %1. \r\nGodzina nie może być późniejsza niż %2."_s.arg(
                    SecondsToHMS(Seconds), SecondsToHMS(P.Start));
            }
            break;
        }
        TClockObjData &First = *FPositions.front();
        First.Start = Seconds;
        First.OwnStart = true;
        // The first row may itself be a broadcast, so its inner rows are laid out from the new
        // start before the starts of later positions are propagated.
        LayoutBroadcast(First, false);
        PropagateStarts(FPositions, 0);
    }
    FUserBegin = Seconds;
    FModified = true;
    return {};
}

void TClockModel::SetBroadcastEnd(int Seconds)
{
    if (!EndEnabled())
        return;
    // An end before the begin is raised to the begin, which keeps the condition EndShown tests for
    // an exact end.
    FEnd = std::max(Seconds, BeginShown());
    FEndExact = true;
    FModified = true;
}

int TClockModel::BeginShown() const
{
    return FUserBegin.value_or(0);
}

// An exact end counts only while it is not before the begin. With FEnd at 32400 and the begin
// later moved to 36000, the result falls back to the end of the last row, or to the begin when
// there are no rows.
int TClockModel::EndShown() const
{
    if (FEndExact && FEnd >= BeginShown())
        return FEnd;
    return FPositions.empty() ? BeginShown() : FPositions.back()->End();
}

// Rebuilds the rows from a stored broadcast. Each item is matched to its definition by MasterId
// and only the differences are marked as the row's own; BuildBroadcast makes the way back.
void TClockModel::LoadBroadcast(const TBroadcast &Broadcast)
{
    Clear();
    FName = Broadcast.Name();
    FUserBegin.reset();
    FEndExact = false;
    for (int I = 0; I < Broadcast.ItemCount(); ++I) {
        auto *Item = dynamic_cast<const TBroadcastItem *>(Broadcast.ItemAt(I));
        if (!Item)
            continue;
        auto P = std::make_unique<TClockObjData>();
        const TBaseClockObject *Master = ClockObjList ? ClockObjList->FindById(Item->MasterId()) : nullptr;
        if (Master) {
            P = NewPositionFromItem(*Master);
            // A play time equal to the definition's is not marked as own unless the item says so
            // through OwnTime.
            if (Item->GetPlayTime() != Master->GetPlayTime() || Item->OwnTime()) {
                P->PlayTime = Item->GetPlayTime();
                P->OwnPlayTime = true;
            }
            P->Item->SetExTime(Item->ExTime());
            P->Item->SetUExTime(Item->UExTime());
            P->Item->SetUserInfo(Item->UserInfo());
            if (P->HasConditions()) {
                for (TClockColumn Column : ConditionColumns) {
                    const TCharKind CharKind = *ColumnCharKind(Column);
                    // An empty list means the item does not override this condition, so the row
                    // keeps what NewPositionFromItem gave it.
                    if (Item->Properties().List(CharKind).isEmpty())
                        continue;
                    P->Overridden[Column] = true;
                    P->Conditions[Column] = ConditionText(Item->Properties().List(CharKind), CharKind);
                }
                P->Any = Item->Properties().any;
                P->Overridden[TClockColumn::Link] = P->Any != Master->Properties().any;
            }
        } else {
            // Without a definition the row keeps just its kind and length. It has no Item, so
            // CanEdit refuses its cells.
            P->Kind = Item->MstType();
            P->PlayTime = std::max(0, Item->GetPlayTime());
        }
        P->OwnStart = Item->OwnHour();
        // Only the first row and rows with a fixed hour use the stored hour; the others start
        // where the previous row ends, so a stale stored hour has no effect.
        P->Start = Item->OwnHour() || FPositions.empty() ? std::max(0, Item->Hour()) : FPositions.back()->End();
        FPositions.push_back(std::move(P));
    }
    if (Broadcast.Begin() != BroadcastTimeNotSet) {
        FUserBegin = Broadcast.BeginSeconds();
        if (Broadcast.End() != BroadcastTimeNotSet) {
            FEnd = Broadcast.EndSeconds();
            FEndExact = Broadcast.ExactEnd();
        }
    }
    FModified = false;
}

// Writes the rows and the times into Broadcast, replacing its items. Without a begin, both times
// are cleared and the end cannot be exact.
void TClockModel::BuildBroadcast(TBroadcast &Broadcast) const
{
    Broadcast.SetName(FName);
    Broadcast.ClearItems();
    for (const auto &P : FPositions)
        Broadcast.AddFromEditor(*P);
    if (FUserBegin) {
        Broadcast.SetBegin(SecondsToTimeOfDay(*FUserBegin % SecondsPerDay));
        // EndShown may run past midnight while a time of day may not: 90000 seconds is stored as
        // 3600, that is 01:00.
        Broadcast.SetEnd(SecondsToTimeOfDay(EndShown() % SecondsPerDay));
        Broadcast.SetExactEnd(EndExact());
    } else {
        Broadcast.SetBegin(BroadcastTimeNotSet);
        Broadcast.SetEnd(BroadcastTimeNotSet);
        Broadcast.SetExactEnd(false);
    }
    Broadcast.UpdatePlayTime();
}
