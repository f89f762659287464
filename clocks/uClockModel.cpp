/*
 * Keeps the positions of one clock in order and works out when each of them begins: a position
 * with its own start stays put, the others follow the end of the one before. Loading clones the
 * definition behind each stored id and lays the stored times and conditions over it. An edit
 * typically changes a row, lets LayoutBroadcast place the rows inside it, has PropagateStarts
 * carry the new end downwards, and sets FModified, without which SaveClock writes only when
 * forced. The clones have no owner, so later changes to a definition arrive through ObjectChanged.
 */
#include "clocks/uClockModel.h"

#include "clocks/uBroadcastList.h"
#include "clocks/uClockFiles.h"
#include "clocks/uClockObjList.h"
#include "core/uArError.h"
#include "core/uArUtils.h"
#include "core/uMsgLog.h"
#include "core/uTimeUnits.h"
#include "rules/HTMLParser.h"

#include <QFileInfo>

#include <algorithm>
#include <climits>

using namespace Qt::StringLiterals;

namespace {

const QString LogSource = u"Zapis zegara"_s;

int ItemAny(const TBaseClockObject *Item)
{
    // A position without an item counts as true, the default of TObjProperties. Callers cast the
    // int to bool before comparing.
    return Item ? Item->Properties().any : true;
}

bool IsConditionKind(std::optional<TClockObjType> Kind)
{
    // An empty Kind differs from all three and so passes; HasConditions tests for an item first.
    return Kind != TClockObjType::DetailPlayList && Kind != TClockObjType::Blank && Kind != TClockObjType::Broadcast;
}

// The definition a broadcast item refers to, when it still exists.
const TBaseClockObject *MasterOf(const TBaseClockObject *Item)
{
    // A null item and an item of another class both give nullptr here.
    auto *B = dynamic_cast<const TBroadcastItem *>(Item);
    return B && ClockObjList ? ClockObjList->FindById(B->MasterId()) : nullptr;
}

// 10001 is ambiguous: with child nodes it is the first broadcast, without a definition.
const TBaseClockObject *ResolveClockItem(int Id, bool HasChildren)
{
    if (Id < 0)
        return nullptr;
    const bool IsBroadcast = Id > FirstBroadcastId || (Id == FirstBroadcastId && HasChildren);
    if (IsBroadcast)
        return BroadcastList ? BroadcastList->FindById(Id) : nullptr;
    return ClockObjList ? ClockObjList->FindById(Id) : nullptr;
}

QList<int> ReadValIds(const TTagNode *Element)
{
    QList<int> Ids;
    for (const TTagNode *Val : FindTags(Element, u"val"_s)) {
        // An element without usable ids gives an empty list, which ReadPosition still takes as an
        // override, one that asks for nothing.
        const int Id = Val->AttrInt(u"id"_s, -1);
        if (Id >= 0)
            Ids.append(Id);
    }
    return Ids;
}

QString HMS(int Seconds)
{
    return SecondsToHMS(Seconds);
}

QString PluralText(int N, const QString &One, const QString &Few, const QString &Many)
{
    // Both results end in a space so that TotalTimeText can simply string them together. 0 and 5
    // take the Many form, 3 takes Few.
    if (N == 1)
        return u"1 %1 "_s.arg(One);
    return u"%1 %2 "_s.arg(N).arg(N >= 2 && N <= 4 ? Few : Many);
}

} // namespace

std::optional<TClockColumn> ClockColumnAt(int Number)
{
    if (Number < 0 || Number >= ClockColumnCount)
        return std::nullopt;
    return TClockColumn(Number);
}

std::optional<TCharKind> ColumnCharKind(TClockColumn Column)
{
    // Loops over ConditionColumns dereference the result unchecked, so every column in that list
    // needs a case here.
    switch (Column) {
    case TClockColumn::Mood: return TCharKind::Atmosphere;
    case TClockColumn::Tempo: return TCharKind::Tempo;
    case TClockColumn::Language: return TCharKind::Language;
    case TClockColumn::Vocal: return TCharKind::Vocal;
    case TClockColumn::Years: return TCharKind::Years;
    case TClockColumn::Type: return TCharKind::Type;
    default: return std::nullopt;
    }
}

QString ColumnElementName(TClockColumn Column)
{
    const std::optional<TCharKind> Kind = ColumnCharKind(Column);
    return Kind ? ConditionElementName(*Kind) : QString();
}

QString AnyConditionText(TClockColumn Column)
{
    // Both words begin with "dowoln", the prefix by which ConditionIdList and SetCondition
    // recognise a column without a condition; a new wording must keep it.
    return Column == TClockColumn::Tempo || Column == TClockColumn::Years ? u"dowolne"_s : u"dowolny"_s;
}

QString TotalTimeText(int Seconds)
{
    // A negative length counts as 0. 90061 gives 1 day, 1 hour, 1 minute and 1 second; days are
    // left out when there are none, the other parts always appear.
    Seconds = std::max(0, Seconds);
    const int Days = Seconds / SecondsPerDay;
    QString Text;
    if (Days == 1)
        Text = u"1 dzień "_s;
    else if (Days >= 2)
        Text = u"%1 dni "_s.arg(Days);
    Text += PluralText(Seconds / 3600 % 24, u"godzina"_s, u"godziny"_s, u"godzin"_s);
    Text += PluralText(Seconds / 60 % 60, u"minuta"_s, u"minuty"_s, u"minut"_s);
    Text += PluralText(Seconds % 60, u"sekunda"_s, u"sekundy"_s, u"sekund"_s);
    return Text;
}

// ---- TClockObjData ----------------------------------------------------------------------

TBroadcast *TClockObjData::Broadcast() const
{
    return dynamic_cast<TBroadcast *>(Item.get());
}

std::optional<TClockObjType> TClockObjData::DisplayKind() const
{
    // A broadcast item shows the kind of its master. A position without an item falls back to the
    // stored Kind.
    if (auto *B = dynamic_cast<const TBroadcastItem *>(Item.get()))
        return B->MstType();
    return Item ? Item->ObjType() : Kind;
}

bool TClockObjData::HasConditions() const
{
    // Both tests are needed: a broadcast item passes the first whatever its master is, and only
    // the second rules out one whose master is, say, a playlist.
    return Item && IsConditionKind(Item->ObjType()) && IsConditionKind(DisplayKind());
}

QList<int> TClockObjData::ConditionIdList(TClockColumn Column) const
{
    const QString &Text = Conditions[Column];
    if (Text.startsWith(u"dowoln"_s))
        return {};
    const std::optional<TCharKind> Kind = ColumnCharKind(Column);
    return Kind ? ConditionIds(Text, *Kind) : QList<int>();
}

int TClockObjData::Changes() const
{
    int Bits = 0;
    // The column number is the bit position and the result is stored in the file as "changes", so
    // renumbering columns would alter the meaning of saved clocks. Column number 3 gives 8.
    for (TClockColumn Column : OverridableColumns)
        if (Overridden[Column])
            Bits |= 1 << ClockColumnNumber(Column);
    return Bits;
}

void TClockObjData::SetChanges(int Bits)
{
    // Columns whose bit is off are reset, not left alone; bits of columns that cannot be
    // overridden are ignored.
    for (TClockColumn Column : OverridableColumns)
        Overridden[Column] = Bits & (1 << ClockColumnNumber(Column));
}

QString TClockObjData::ItemName() const
{
    return Item ? Item->GetName() : u"Nieznana"_s;
}

std::unique_ptr<TClockObjData> NewPositionFromItem(const TBaseClockObject &Item)
{
    auto P = std::make_unique<TClockObjData>();
    // The position owns a copy, so editing it never touches the definition.
    P->Item = Item.Clone();
    P->Kind = Item.ObjType();
    P->PlayTime = Item.GetPlayTime();
    if (auto *B = dynamic_cast<const TBroadcastItem *>(&Item))
        P->OwnPlayTime = B->OwnTime();
    // For kinds without conditions the texts and Any keep their initial values.
    if (P->HasConditions()) {
        for (TClockColumn Column : ConditionColumns)
            P->Conditions[Column] =
                ConditionText(Item.Properties().List(*ColumnCharKind(Column)), *ColumnCharKind(Column));
        P->Any = Item.Properties().any;
    }
    return P;
}

// ---- TClockModel: files -----------------------------------------------------------------

void TClockModel::SetName(const QString &Value)
{
    if (FName == Value)
        return;
    FName = Value;
    FModified = true;
}

TClockObjData *TClockModel::Position(int Index) const
{
    // Any index outside the list gives nullptr, which the editing methods take as nothing to do.
    return Index >= 0 && Index < Count() ? FPositions[Index].get() : nullptr;
}

void TClockModel::Clear()
{
    FPositions.clear();
}

namespace {

// How long a clock plays: to the end of its latest position, or the sum of its play times when
// that is more (positions that all start at midnight).
qint64 ClockLength(const TClockPositions &Positions)
{
    // Three positions of 40000 seconds that all start at 0 end at 40000 but add up to 120000, so
    // the sum shows that they do not fit into a day. The totals are 64-bit to hold many long
    // positions.
    qint64 Sum = 0;
    qint64 End = 0;
    for (const auto &P : Positions) {
        Sum += P->PlayTime;
        End = std::max(End, qint64(P->Start) + P->PlayTime);
    }
    return std::max(Sum, End);
}

} // namespace

bool TClockModel::LoadClock(const QString &Path, QString *ErrorText)
{
    // The old clock is dropped before the new one is read. A missing file therefore leaves an
    // empty clock and still returns true; SetDayClock adds its own check for that case.
    Clear();
    FName.clear();
    FFileName = Path;
    bool Ok = true;
    if (QFileInfo::exists(Path)) {
        try {
            ReadClock(Path);
        } catch (...) {
            const QString Why = u"\"%1\": %2"_s.arg(Path, CurrentExceptionText());
            const QString Text = u"Błąd podczas otwieania zegara: %1."_s.arg(Why);
            LogMessage(LogSource, llError, Text);
            if (ErrorText)
                *ErrorText = Text;
            // Callers go by the result, not by the contents: the length check in ReadClock throws
            // when the positions are already in place.
            Ok = false;
        }
    }
    FModified = false;
    return Ok;
}

void TClockModel::ReadClock(const QString &Path)
{
    const auto Parser = ParseXmlFile(Path);
    const TTagNode *Clock = FindChildTag(Parser->Root(), u"clock"_s);
    // The program writes a clock element even for an empty clock: without one the file is
    // empty, truncated or something else, and a day planned from it would be silently empty.
    if (!Clock)
        throw EArError(u"plik nie zawiera zegara"_s);
    // A cut-off file would give a clock that silently lacks its later positions.
    if (!Clock->Complete)
        throw EArError(u"plik zegara jest niekompletny"_s);
    FName = Clock->AttrText(u"name"_s);
    // A clock stored without a name is called after its file.
    if (FName.isEmpty())
        FName = FileTitle(Path);
    const TTagNodeList Nodes = FindTags(Clock, u"clObj"_s);
    // Checked before anything is read: such a day would take many seconds to build, and
    // every song in it would still have to fit into one day.
    if (const qsizetype Count = Nodes.size() + FindTags(Clock, u"brObj"_s).size(); Count > MaxClockPositions)
        throw EArError(u"zegar ma %1 pozycji, a doba mieści najwyżej %2"_s.arg(Count).arg(MaxClockPositions));
    for (const TTagNode *Node : Nodes)
        FPositions.push_back(ReadPosition(Node));
    // The length is capped for the message only, because SecondsToHMS takes an int.
    if (const qint64 Length = ClockLength(FPositions); Length > SecondsPerDay)
        throw EArError(u"zegar trwa %1, dłużej niż doba"_s.arg(SecondsToHMS(int(std::min<qint64>(Length, INT_MAX)))));
}

std::unique_ptr<TClockObjData> TClockModel::ReadPosition(const TTagNode *Node) const
{
    auto P = std::make_unique<TClockObjData>();
    const bool HasChildren = Node->ChildCount() > 0;
    // An unknown id leaves Item empty, but the position is kept with its times and conditions, so
    // the rows after it do not move up.
    if (const TBaseClockObject *Source = ResolveClockItem(Node->AttrInt(u"id"_s, -1), HasChildren)) {
        P->Item = Source->Clone();
        P->Kind = Source->ObjType();
        // The source's values serve as defaults for missing attributes. For UExTime this is needed
        // because Assign in the base class does not copy it.
        P->Item->SetExTime(Node->AttrBool(u"exTime"_s, Source->ExTime()));
        P->Item->SetUExTime(Node->AttrBool(u"uexTime"_s, Source->UExTime()));
        P->Item->SetUserInfo(ReadPlainAttr(Node, u"UserInfo"_s));
    }
    P->Any = Node->AttrBool(u"any"_s, ItemAny(P->Item.get()));
    // This override has no flag in the file; it follows from comparing the stored value with the
    // item's.
    P->Overridden[TClockColumn::Link] = P->Item && P->Any != bool(ItemAny(P->Item.get()));
    P->PlayTime = P->Item ? P->Item->GetPlayTime() : 0;
    // A stored play time marks the position as having its own, even when it equals the item's.
    if (!Node->Attr(u"clPlayTime"_s).isEmpty()) {
        P->PlayTime = ReadClockSeconds(Node, u"clPlayTime"_s, P->PlayTime);
        P->OwnPlayTime = true;
    }
    P->OwnStart = Node->AttrBool(u"ownHour"_s, false);
    P->Start = ReadClockSeconds(Node, u"clHour"_s, 0);
    for (TClockColumn Column : ConditionColumns) {
        const TCharKind CharKind = *ColumnCharKind(Column);
        if (const TTagNode *Element = FindChildTag(Node, ColumnElementName(Column))) {
            // The element's presence is the override, whatever it contains; without it the column
            // shows the item's own conditions.
            P->Overridden[Column] = true;
            P->Conditions[Column] = ConditionText(ReadValIds(Element), CharKind);
        } else if (P->HasConditions()) {
            P->Conditions[Column] = ConditionText(P->Item->Properties().List(CharKind), CharKind);
        }
    }
    if (!HasChildren)
        return P;
    // The rows come from the file and not from the broadcast's present contents, so a saved clock
    // keeps the rows it was saved with.
    for (const TTagNode *Child : FindTags(Node, u"brObj"_s)) {
        auto Item = std::make_unique<TBroadcastItem>();
        Item->LoadFromNode(Child);
        if (!Child->Attr(u"clPlayTime"_s).isEmpty())
            Item->SetPlayTime(ReadClockSeconds(Child, u"clPlayTime"_s, Item->GetPlayTime()));
        auto C = NewPositionFromItem(*Item);
        C->Start = ReadClockSeconds(Child, u"clHour"_s, 0);
        C->OwnStart = Child->AttrBool(u"ownHour"_s, false);
        // Must come before the loop below, which fills only the columns not marked as overridden.
        C->SetChanges(Child->AttrInt(u"changes"_s, 0));
        // Columns the position does not override show what the master asks for.
        const TBaseClockObject *Master = MasterOf(Item.get());
        for (TClockColumn Column : ConditionColumns)
            if (Master && C->HasConditions() && !C->Overridden[Column])
                C->Conditions[Column] =
                    ConditionText(Master->Properties().List(*ColumnCharKind(Column)), *ColumnCharKind(Column));
        P->Children.push_back(std::move(C));
    }
    return P;
}

TSaveResult TClockModel::SaveClock(const QString &Path, bool Force)
{
    // An unchanged clock counts as saved without a file being written, so saving it under another
    // path needs Force.
    if (!Force && !FModified)
        return {};
    try {
        THTMLParser Tree;
        TTagNode *Clock = Tree.Root()->AddTag(u"clock"_s);
        Clock->SetAttrText(u"name"_s, FName);
        for (const auto &P : FPositions)
            WritePosition(Clock, *P);
        QString Error;
        if (!SaveTreeFile(Path, Tree.Root(), Error))
            throw EArError(Error);
    } catch (...) {
        const QString Text =
            u"Błąd podczas zapisywania zegara: %1. Zegar nie został zapisany."_s.arg(CurrentExceptionText());
        LogMessage(LogSource, llError, Text);
        return TSaveResult::Failed(Text);
    }
    // Reached only after a successful write; a failed one leaves the clock modified, so saving can
    // be tried again.
    FFileName = Path;
    FModified = false;
    return {};
}

void TClockModel::WritePosition(TTagNode *Clock, const TClockObjData &P) const
{
    TTagNode *Node = Clock->AddTag(u"clObj"_s);
    const TBaseClockObject *Item = P.Item.get();
    Node->SetAttrInt(u"clHour"_s, P.Start);
    Node->SetAttrBool(u"ownHour"_s, P.OwnStart);
    // An item with its own exact-time setting has its play time written as well, and ReadPosition
    // then takes that time as the position's own.
    if (P.OwnPlayTime || (Item && Item->UExTime()))
        Node->SetAttrInt(u"clPlayTime"_s, P.PlayTime);
    for (TClockColumn Column : ConditionColumns) {
        if (!P.Overridden[Column])
            continue;
        // The element is added even when the id list is empty, otherwise an override asking for
        // nothing would read back as no override.
        TTagNode *Element = Node->AddTag(ColumnElementName(Column));
        for (int Id : P.ConditionIdList(Column))
            Element->AddTag(u"val"_s)->SetAttrInt(u"id"_s, Id);
    }
    if (!Item || P.Any != bool(ItemAny(Item)))
        Node->SetAttrBool(u"any"_s, P.Any);
    if (Item) {
        Node->SetAttrInt(u"id"_s, Item->Id());
        Node->SetAttrBool(u"exTime"_s, Item->ExTime());
        Node->SetAttrBool(u"uexTime"_s, Item->UExTime());
        WritePlainAttr(Node, u"UserInfo"_s, Item->UserInfo());
    }
    for (const auto &C : P.Children) {
        if (!C->Item)
            continue;
        // Works on a copy so that the position's item keeps its own conditions. Only overridden
        // columns go into it; conditions merely shown from the master are not frozen into the
        // file.
        auto Copy = C->Item->Clone();
        for (TClockColumn Column : ConditionColumns)
            if (C->Overridden[Column])
                Copy->Properties().List(*ColumnCharKind(Column)) = C->ConditionIdList(Column);
        Copy->Properties().any = C->Any;
        TTagNode *Child = Node->AddTag(u"brObj"_s);
        Copy->SaveToNode(Child);
        Child->SetAttrInt(u"clHour"_s, C->Start);
        // Has to follow SaveToNode, which sets "ownHour" from the item; in the other order the
        // item's value would replace the row's.
        Child->SetAttrBool(u"ownHour"_s, C->OwnStart);
        Child->SetAttrInt(u"changes"_s, C->Changes());
    }
}

bool TClockModel::SetDayClock(TDateTime Day, const QString &ClockPath, QString *ErrorText)
{
    // An empty plan is chosen with SetEmptyDayClock; a clock that is not there is an error.
    bool Ok = LoadClock(ClockPath, ErrorText);
    if (Ok && !QFileInfo::exists(ClockPath)) {
        Ok = false;
        if (ErrorText)
            *ErrorText = u"Brak pliku \"%1\"."_s.arg(ClockPath);
    }
    // From here on the clock belongs to the day: saving goes to the day's plan and not to the
    // clock it was taken from. Marking it modified makes an ordinary SaveClock write it.
    FFileName = DayFileName(TDayFileKind::Plan, Day);
    FModified = true;
    return Ok;
}

void TClockModel::SetEmptyDayClock(TDateTime Day)
{
    Clear();
    FFileName = DayFileName(TDayFileKind::Plan, Day);
    FName = u"Brak"_s;
    // Left unmodified, so an empty plan is written only when saving is forced.
    FModified = false;
}

// ---- TClockModel: positions -------------------------------------------------------------

void TClockModel::LayoutBroadcast(TClockObjData &Position, bool Rebuild)
{
    // Does nothing for other kinds, so callers can pass any row without checking.
    const TBroadcast *B = Position.Broadcast();
    if (!B)
        return;
    // Rebuilding replaces the rows with new copies and loses their overrides; it is meant for a
    // newly dropped broadcast, while moves and time edits pass false.
    if (Rebuild) {
        Position.Children.clear();
        for (int I = 0; I < B->ItemCount(); ++I)
            Position.Children.push_back(NewPositionFromItem(*B->ItemAt(I)));
    }
    // From a start of 3600, rows of 210 and 200 seconds begin at 3600 and 3810. An own hour moves
    // the running time only in a broadcast with fixed times; elsewhere the rows stay relative to
    // its start.
    int Running = Position.Start;
    for (size_t I = 0; I < Position.Children.size(); ++I) {
        TClockObjData &C = *Position.Children[I];
        auto *Item = dynamic_cast<const TBroadcastItem *>(C.Item.get());
        if (Rebuild)
            C.OwnStart = (Item && Item->OwnHour()) || (I == 0 && Position.OwnStart);
        if (C.OwnStart && B->HasFixedTimes() && Item)
            Running = Item->Hour();
        C.Start = Running;
        Running += C.PlayTime;
    }
}

void TClockModel::PropagateStarts(TClockPositions &Rows, int Index)
{
    // Index is the row whose end is carried on, so the first row that can change is the one after
    // it. With 210 seconds from 0, then a free row, then one fixed at 600, a first length of 300
    // moves the free row to 300 and stops at 600.
    for (int I = std::max(Index, 0) + 1; I < int(Rows.size()); ++I) {
        TClockObjData &Row = *Rows[I];
        // Rows below a fixed start depend on it and not on what changed above, so nothing further
        // down needs work.
        if (Row.OwnStart)
            break;
        Row.Start = Rows[I - 1]->End();
        LayoutBroadcast(Row, false);
    }
}

int TClockModel::EndBefore(int Index) const
{
    // Index may equal Count, which gives the end of the whole clock; for the first position the
    // result is 0.
    return Index > 0 && Index <= Count() ? FPositions[Index - 1]->End() : 0;
}

QString TClockModel::DropError(const TBaseClockObject &Item, int Index) const
{
    Index = std::clamp(Index, 0, Count());
    const auto *B = dynamic_cast<const TBroadcast *>(&Item);
    if (!B)
        return {};
    // The nearest fixed starts around the gap, the first position counting as fixed. The search
    // for Later begins at Index itself, since the row there would end up below the dropped one.
    // Either stays empty when no such row exists.
    std::optional<int> Earlier, Later;
    for (int I = Index - 1; I >= 0 && !Earlier; --I)
        if (FPositions[I]->OwnStart || I == 0)
            Earlier = FPositions[I]->Start;
    for (int I = Index; I < Count() && !Later; ++I)
        if (FPositions[I]->OwnStart)
            Later = FPositions[I]->Start;
    return BroadcastPlacementError(*B, Earlier, Later);
}

TClockObjData *TClockModel::DropItem(const TBaseClockObject &Item, int Index, QString *ErrorText, bool Reflow)
{
    Index = std::clamp(Index, 0, Count());
    const auto *B = dynamic_cast<const TBroadcast *>(&Item);
    // Checked before anything is changed, so a refused drop leaves the clock as it was.
    if (const QString Error = DropError(Item, Index); !Error.isEmpty()) {
        if (ErrorText)
            *ErrorText = Error;
        return nullptr;
    }
    auto P = NewPositionFromItem(Item);
    const TClockObjData *Prev = Index > 0 ? FPositions[Index - 1].get() : nullptr;
    const TBroadcast *PrevBroadcast = Prev ? Prev->Broadcast() : nullptr;
    // The cases go by rank. A broadcast at the top or with fixed times is pinned at its own
    // beginning or at 0; a position after a fixed-time broadcast is pinned at that broadcast's
    // end; otherwise the position follows the previous one, and in an empty broadcast-mode list
    // the user's beginning applies.
    if (B && (!Prev || B->HasFixedTimes())) {
        P->Start = B->HasFixedTimes() ? B->BeginSeconds() : 0;
        P->OwnStart = true;
    } else if (PrevBroadcast && PrevBroadcast->HasFixedTimes()) {
        P->Start = PrevBroadcast->EndSeconds();
        P->OwnStart = true;
    } else if (Prev) {
        P->Start = Prev->End();
    } else if (FMode == TMode::Broadcast && FUserBegin) {
        P->Start = *FUserBegin;
        P->OwnStart = true;
    }
    // Taken before the move. It stays valid because only the owning pointer travels into the list,
    // not the object.
    TClockObjData *Added = P.get();
    FPositions.insert(FPositions.begin() + Index, std::move(P));
    // Needs the start and own-start flag settled above, from which the inner rows get theirs.
    LayoutBroadcast(*Added, true);
    if (Reflow)
        PropagateStarts(FPositions, Index);
    FModified = true;
    return Added;
}

QString TClockModel::MoveUp(int Index)
{
    if (Index <= 0 || Index >= Count())
        return {};
    TClockObjData &P = *FPositions[Index];
    TClockObjData &Q = *FPositions[Index - 1];
    // Two fixed starts stand in clock order, so swapping them would put the later one first.
    if (P.OwnStart && Q.OwnStart)
        return u"Nie można przesunąć pozycji rozpoczynającej się o godzinie %1 %2 godzinę %3."_s.arg(
            HMS(P.Start), u"przed"_s, HMS(Q.Start));
    // The fixed position keeps its time and the other goes behind it: with P at 600 for 200
    // seconds, Q moves to 800. P and Q still refer to the same objects after the swap, which only
    // exchanges the owning pointers.
    if (P.OwnStart) {
        Q.Start = P.End();
        std::swap(FPositions[Index], FPositions[Index - 1]);
        LayoutBroadcast(P, false);
        LayoutBroadcast(Q, false);
        PropagateStarts(FPositions, Index);
    } else {
        P.Start = EndBefore(Index - 1);
        const bool QFixedBegin = Q.Broadcast() && Q.Broadcast()->HasFixedTimes();
        // A position pinned at midnight gives way, as otherwise both would begin at 0: with Q
        // pinned at 0 and P 200 long, P takes 0 and Q becomes free at 200. A broadcast with a
        // fixed beginning, or a start pinned later, stays put.
        if (!Q.OwnStart || (Q.Start == 0 && !QFixedBegin)) {
            Q.OwnStart = false;
            Q.Start = P.End();
        }
        std::swap(FPositions[Index], FPositions[Index - 1]);
        LayoutBroadcast(P, false);
        LayoutBroadcast(Q, false);
        PropagateStarts(FPositions, Index - 1);
    }
    FModified = true;
    return {};
}

QString TClockModel::MoveDown(int Index)
{
    if (Index < 0 || Index + 1 >= Count())
        return {};
    TClockObjData &P = *FPositions[Index];
    TClockObjData &N = *FPositions[Index + 1];
    if (P.OwnStart && N.OwnStart)
        return u"Nie można przesunąć pozycji rozpoczynającej się o godzinie %1 %2 godzinę %3."_s.arg(
            HMS(P.Start), u"za"_s, HMS(N.Start));
    // P keeps its fixed time while N moves up to the end of whatever stands before the pair.
    if (P.OwnStart) {
        std::swap(FPositions[Index], FPositions[Index + 1]);
        N.Start = EndBefore(Index);
        LayoutBroadcast(N, false);
        PropagateStarts(FPositions, Index + 1);
    } else if (N.OwnStart) {
        std::swap(FPositions[Index], FPositions[Index + 1]);
        P.Start = N.End();
        LayoutBroadcast(P, false);
        PropagateStarts(FPositions, Index + 1);
    } else {
        // N is placed first because P's new start is N's end. With P at 0 for 210 seconds and N
        // for 200, N takes 0 and P 200. At the top N inherits P's start, not 0, since a clock may
        // begin after midnight.
        N.Start = Index > 0 ? EndBefore(Index) : P.Start;
        P.Start = N.End();
        std::swap(FPositions[Index], FPositions[Index + 1]);
        LayoutBroadcast(N, false);
        LayoutBroadcast(P, false);
        PropagateStarts(FPositions, Index + 1);
    }
    FModified = true;
    return {};
}

void TClockModel::Reflow(int Index)
{
    PropagateStarts(FPositions, Index);
    FModified = true;
}

int TClockModel::Delete(int Index, bool Reflow)
{
    if (Index < 0 || Index >= Count())
        return -1;
    FPositions.erase(FPositions.begin() + Index);
    // Starts from the row above the gap, so that the row now at Index moves up to it. When the
    // first position goes, the new first one keeps its start and the rest follow it.
    if (Reflow)
        PropagateStarts(FPositions, Index > 0 ? Index - 1 : 0);
    FModified = true;
    // The row to select next: the one that took the deleted place, or the new last one, or -1 when
    // the list is empty.
    if (Index < Count())
        return Index;
    return Count() - 1;
}

QString TClockModel::CheckStart(int Index, int Start) const
{
    // Rows with a fixed start, broadcast rows included, in clock order; the first position
    // counts as fixed.
    struct TFixed
    {
        // Index of the position in the clock; rows inside a broadcast carry the broadcast's index,
        // so they are skipped together with it.
        int Top;
        int Start;
    };
    std::vector<TFixed> Fixed;
    for (int I = 0; I < Count(); ++I) {
        const TClockObjData &P = *FPositions[I];
        if (P.OwnStart || I == 0)
            Fixed.push_back({I, P.Start});
        // A broadcast's own starts are fixed only where the broadcast itself is; otherwise
        // they move with it.
        for (const auto &C : P.Children)
            if (C->OwnStart && P.OwnStart)
                Fixed.push_back({I, C->Start});
    }
    // Times are compared within one day, so 86400 counts as midnight.
    const int Day = SecondsPerDay;
    if (Index > 0) {
        // Read backwards, the first entry above Index is the nearest one, and only that is
        // compared. With fixed starts at 3600 above and 7200 below, 3601 to 7199 are accepted and
        // both limits are refused.
        for (auto It = Fixed.rbegin(); It != Fixed.rend(); ++It) {
            if (It->Top >= Index)
                continue;
            if (Start % Day <= It->Start % Day)
                return u"Niewłaściwa godzina początkowa %1. \r\nGodzina powinna być późniejsza niż %2."_s.arg(
                    HMS(Start), HMS(It->Start));
            break;
        }
    }
    for (const TFixed &F : Fixed) {
        if (F.Top <= Index)
            continue;
        if (Start % Day >= F.Start % Day)
            return u"Niewłaściwa godzina początkowa %1. \r\nGodzina nie może być późniejsza niż %2."_s.arg(
                HMS(Start), HMS(F.Start));
        break;
    }
    return {};
}

QString TClockModel::SetStart(int Index, int Start, bool OwnStart)
{
    TClockObjData *P = Position(Index);
    if (!P)
        return {};
    // Without an own start the Start argument is ignored and the position goes back to the end of
    // the one before. A refused start changes nothing.
    if (OwnStart) {
        const QString Error = CheckStart(Index, Start);
        if (!Error.isEmpty())
            return Error;
        P->Start = Start;
    }
    P->OwnStart = OwnStart;
    if (!OwnStart)
        P->Start = EndBefore(Index);
    LayoutBroadcast(*P, false);
    AfterStartEdit(Index);
    PropagateStarts(FPositions, Index);
    FModified = true;
    return {};
}

void TClockModel::SetPlayTime(int Index, int PlayTime, bool ExactTime)
{
    TClockObjData *P = Position(Index);
    if (!P)
        return;
    // Entering the length already shown does not make it the position's own, so it keeps following
    // the definition.
    if (P->PlayTime != PlayTime) {
        P->PlayTime = PlayTime;
        P->OwnPlayTime = true;
    }
    if (P->Item && P->Item->ExTime() != ExactTime) {
        P->Item->SetExTime(ExactTime);
        // Marks the exact-time setting as the position's own: ObjectChanged then leaves it and the
        // play time alone, and WritePosition stores the play time.
        P->Item->SetUExTime(true);
    }
    PropagateStarts(FPositions, Index);
    FModified = true;
}

void TClockModel::SetCondition(int Index, TClockColumn Column, const QString &Text, int Child)
{
    TClockObjData *P = Row(Index, Child);
    if (!P || !ColumnCharKind(Column))
        return;
    const QString Stored = Text.startsWith(u"dowoln"_s) ? QString() : Text;
    // Compared before the new text is stored. Confirming the same text sets no override, but one
    // that is set stays, even if the old text is entered again.
    if (P->Conditions[Column] != Stored)
        P->Overridden[Column] = true;
    P->Conditions[Column] = Stored;
    FModified = true;
}

void TClockModel::SetAny(int Index, bool Any, int Child)
{
    TClockObjData *P = Row(Index, Child);
    if (!P)
        return;
    // Unlike the columns in SetCondition, the override for this setting disappears again when the
    // item's own value is chosen.
    P->Any = Any;
    // A broadcast row compares with its master, which the copy of the item stands for.
    P->Overridden[TClockColumn::Link] = Any != bool(ItemAny(P->Item.get()));
    FModified = true;
}

int TClockModel::TotalSeconds() const
{
    if (FPositions.empty())
        return 0;
    // Measured from the first start to the last end, gaps included: a clock from 3600 to 7200
    // gives 3600 however little of it is filled.
    return FPositions.back()->End() - FPositions.front()->Start;
}

void TClockModel::ObjectChanged(TObjectChange Change, const TBaseClockObject *Item)
{
    const bool IsBroadcast = Item->ObjType() == TClockObjType::Broadcast;
    auto Follow = [&](TClockObjData &P) {
        if (!P.Item)
            return;
        auto *B = dynamic_cast<TBroadcastItem *>(P.Item.get());
        // A row of a broadcast is matched by its master's id and only against definitions. Other
        // positions compare their own id, and both sides must be broadcasts or both not, because
        // 10001 can name either.
        const bool Uses = B
            ? !IsBroadcast && B->MasterId() == Item->Id()
            : (P.Item->ObjType() == TClockObjType::Broadcast) == IsBroadcast && P.Item->Id() == Item->Id();
        if (!Uses)
            return;
        // After a removal the position stays with all its settings and only its name shows that
        // the definition is gone; rows of broadcasts keep even the name.
        if (Change == TObjectChange::Removed && !B) {
            P.Item->SetName(u"Nieznana"_s);
        } else if (Change == TObjectChange::Changed) {
            P.Item->SetName(Item->Name());
            P.Item->SetSCat(Item->SCat());
            P.Item->SetRest(Item->Rest());
            P.Item->SetHPrior(Item->HPrior());
            P.Item->SetSepEnb(Item->SepEnb());
            // The length and exact-time setting follow the definition only while neither has been
            // set for this position.
            if (!P.OwnPlayTime && !P.Item->UExTime()) {
                P.Item->SetExTime(Item->ExTime());
                P.PlayTime = Item->GetPlayTime();
            }
        }
    };
    for (auto &P : FPositions) {
        Follow(*P);
        for (auto &C : P->Children)
            Follow(*C);
    }
    if (Change == TObjectChange::Changed) {
        // Starting once is not enough, since PropagateStarts stops at the first fixed start;
        // beginning at every row also reaches the stretches behind fixed ones. FModified is left
        // as it was.
        for (int I = 0; I < Count(); ++I)
            PropagateStarts(FPositions, I);
    }
}
