/*
 * Holds the hourly requirements for song characteristics, reads them from XML, writes them back
 * and tells listeners about a reload. Load fills the list through ReadFile and sorts it, and
 * RequirementForHour depends on that order because it takes the first item covering the hour. The
 * items, the last id and the listeners are shared under FLock, while dialogs, listener calls and
 * file writes are kept outside it. Add and ItemAt give out pointers to items the list still owns;
 * Snapshot gives independent copies.
 */
#include "rules/uQuantitativeRequirements.h"

#include "core/uArUtils.h"
#include "core/uFileUtils.h"
#include "core/uMsgLog.h"
#include "rules/HTMLParser.h"

#include <QFileInfo>

#include <algorithm>
#include <exception>

std::unique_ptr<TQuantitativeRequirements> QuantitativeRequirements;

namespace {

const QString LogSource = QStringLiteral("Wymagania");
const QString RootTag = QStringLiteral("Requirements");
const QString ItemTag = QStringLiteral("Req");

const QString AttrBegin = QStringLiteral("begin");
const QString AttrVal = QStringLiteral("val");
const QString AttrId = QStringLiteral("id");
const QString AttrReqVal = QStringLiteral("reqVal");
const QString AttrEnd = QStringLiteral("end");
const QString AttrCharacteristic = QStringLiteral("characteristic");

} // namespace

// ---- TQRequirementStat --------------------------------------------------------------------

int TQRequirementStat::AchievedPercent() const
{
    if (Total <= 0)
        return 0;
    // Widened before the multiplication, so that a large count cannot overflow int.
    const qint64 Scaled = qint64(Matched) * 100;
    qint64 Quotient = Scaled / Total;
    const qint64 Twice = 2 * (Scaled % Total);
    // Rounds to the nearest whole percent, and an exact half to the even one: 1 of 8 is 12.5 and
    // gives 12, 3 of 8 is 37.5 and gives 38.
    if (Twice > Total || (Twice == Total && Quotient % 2 != 0))
        ++Quotient;
    return int(Quotient);
}

// ---- TQRequirementXML ---------------------------------------------------------------------

bool TQuantitativeRequirements::TQRequirementXML::LoadFromNode(const TTagNode *Node)
{
    FBegin = Node->AttrInt(AttrBegin, -1);
    FValue = Node->AttrInt(AttrVal, -1);
    FId = Node->AttrInt(AttrId, -1);
    FPercent = Node->AttrInt(AttrReqVal, -1);
    FEnd = Node->AttrInt(AttrEnd, -1);
    SetKindNumber(Node->AttrInt(AttrCharacteristic, 0));
    // -1 stands for a missing attribute, so an item with -1 in one of these five is rejected. The
    // characteristic is not checked; without it the kind number is set from 0.
    return FBegin != -1 && FValue != -1 && FId != -1 && FPercent != -1 && FEnd != -1;
}

void TQuantitativeRequirements::TQRequirementXML::SaveToNode(TTagNode *Node) const
{
    Node->SetAttrInt(AttrBegin, FBegin);
    Node->SetAttrInt(AttrVal, FValue);
    Node->SetAttrInt(AttrId, FId);
    Node->SetAttrInt(AttrReqVal, FPercent);
    Node->SetAttrInt(AttrEnd, FEnd);
    Node->SetAttrInt(AttrCharacteristic, KindNumber());
}

// ---- TQuantitativeRequirements ------------------------------------------------------------

QString TQuantitativeRequirements::FileName()
{
    return QStringLiteral("wymagania.xml");
}

void TQuantitativeRequirements::Load(bool Notify)
{
    // Filled under the lock and used after it. The shared pointers keep each listener alive during
    // its call, even if it is removed meanwhile.
    std::vector<std::shared_ptr<IQRequirementsListener>> Listeners;
    const QString Path = AppFilePath(FileName());
    QString Failure;
    bool Exists = false;
    {
        // ReadFile and Sort below run with the lock held, and Add and Sort take it again on the
        // same thread, so FLock has to be a recursive mutex.
        std::lock_guard Guard(FLock);
        FItems.clear();
        FLastId = 0;
        Exists = QFileInfo::exists(Path);
        if (Exists) {
            try {
                ReadFile(Path);
            } catch (const std::exception &E) {
                // The error stops here, so the sort and the notification still take place and
                // listeners learn that the old items are gone.
                Failure = QString::fromUtf8(E.what());
                LogMessage(LogSource, llError,
                           QStringLiteral("Błąd podczas ładowania pliku %1: %2").arg(FileName(), Failure));
            }
        }
        Sort();
        if (Notify)
            Listeners = FListeners;
    }
    // Told outside the lock: the window shows it in a dialog, whose event loop may ask the list.
    if (!Failure.isEmpty())
        ReportDamagedFile(LogSource, Path, Failure);
    else if (Exists)
        ReportIfDamaged(LogSource, Path);
    for (const auto &Listener : Listeners)
        Listener->RequirementsReloaded(*this);
}

// Works on FItems directly, so the caller must hold FLock.
void TQuantitativeRequirements::ReadFile(const QString &Path)
{
    THTMLParser Parser;
    Parser.LoadFromFile(Path, false);
    const TTagNode *Root = FindChildTag(Parser.Root(), RootTag);
    if (!Root)
        throw EArError(MissingRootReason(Path, RootTag));
    for (const TTagNode *Node : FindTags(Root, ItemTag)) {
        // Add gives the item a provisional id, which LoadFromNode overwrites with the one from the
        // file.
        Add();
        TQRequirementXML &Item = *FItems.back();
        if (!Item.LoadFromNode(Node)) {
            // The item just added is the last one, so this removes exactly the incomplete one.
            FItems.pop_back();
            continue;
        }
        // Hours beyond the day would make every user of the list walk them one by one.
        const int Begin = std::clamp(Item.Begin(), 0, 24);
        // An item of 20..30 becomes 20..24 and is logged with both pairs of hours.
        const int End = std::clamp(Item.End(), 0, 24);
        if (Begin != Item.Begin() || End != Item.End()) {
            LogMessage(LogSource, llWarning,
                       QStringLiteral("Wymaganie %1 w pliku %2: godziny %3..%4 poza zakresem 0..24, przyjęto %5..%6.")
                           .arg(Item.Id())
                           .arg(FileName())
                           .arg(Item.Begin())
                           .arg(Item.End())
                           .arg(Begin)
                           .arg(End));
            Item.SetBegin(Begin);
            Item.SetEnd(End);
        }
        // Keeps the counter at or above each id read, so Add cannot give out an id that is already
        // in the list.
        FLastId = std::max(FLastId, Item.Id());
    }
}

TSaveResult TQuantitativeRequirements::Save()
{
    const QString Path = AppFilePath(FileName());
    QString Text;
    {
        // The lock covers only the building of the text; the slower disk write below does not hold
        // up other threads.
        std::lock_guard Guard(FLock);
        THTMLParser Parser;
        TTagNode *Root = Parser.Root()->AddTag(RootTag);
        for (const auto &Item : FItems)
            Item->SaveToNode(Root->AddTag(ItemTag));
        Text = PrintTagTree(Parser.Root(), true, true);
    }
    QString Why;
    if (WriteFileAtomically(Path, ToCp1250(Text), &Why))
        return {};
    const QString Error = SaveErrorText(Path, Why);
    LogMessage(LogSource, llError, Error);
    return TSaveResult::Failed(Error);
}

// The new item goes to the end with its default hours; call Sort once they are set. The pointer
// stays valid while the list grows, since the vector holds only pointers, and ends with
// RemoveById, Clear or Load.
TQRequirementEdit *TQuantitativeRequirements::Add()
{
    std::lock_guard Guard(FLock);
    auto Item = std::make_unique<TQRequirementXML>();
    Item->SetId(++FLastId);
    FItems.push_back(std::move(Item));
    return FItems.back().get();
}

void TQuantitativeRequirements::RemoveById(int Id)
{
    std::lock_guard Guard(FLock);
    auto It = std::find_if(FItems.begin(), FItems.end(), [Id](const auto &R) { return R->Id() == Id; });
    if (It != FItems.end())
        FItems.erase(It);
}

int TQuantitativeRequirements::Count() const
{
    std::lock_guard Guard(FLock);
    return int(FItems.size());
}

TQRequirementEdit *TQuantitativeRequirements::ItemAt(int Index) const
{
    std::lock_guard Guard(FLock);
    return Index >= 0 && Index < int(FItems.size()) ? FItems[Index].get() : nullptr;
}

// FLastId is kept, so items added afterwards get fresh ids; Load resets it itself.
void TQuantitativeRequirements::Clear()
{
    std::lock_guard Guard(FLock);
    FItems.clear();
}

void TQuantitativeRequirements::Sort()
{
    std::lock_guard Guard(FLock);
    std::stable_sort(FItems.begin(), FItems.end(), [](const auto &A, const auto &B) {
        // By begin, then by end: 6..10 comes before 6..12, and both before 8..9. Items with equal
        // hours keep their order.
        return A->Begin() != B->Begin() ? A->Begin() < B->Begin() : A->End() < B->End();
    });
}

int TQuantitativeRequirements::LastId() const
{
    std::lock_guard Guard(FLock);
    return FLastId;
}

std::vector<TQRequirement> TQuantitativeRequirements::Snapshot() const
{
    std::lock_guard Guard(FLock);
    std::vector<TQRequirement> Copies;
    Copies.reserve(FItems.size());
    for (const auto &Item : FItems)
        Copies.push_back(*Item);
    return Copies;
}

bool TQuantitativeRequirements::RequirementForHour(int Hour, std::optional<TCharKind> &Kind, int &OptionId) const
{
    std::lock_guard Guard(FLock);
    for (const auto &Item : FItems) {
        if (Item->CoversHour(Hour)) {
            // Where several items cover the hour, the first in the list wins. Kind may be set to
            // empty even though the answer is true; when the answer is false, neither output is
            // touched.
            Kind = Item->Kind();
            OptionId = Item->Value();
            return true;
        }
    }
    return false;
}

void TQuantitativeRequirements::AddListener(const std::shared_ptr<IQRequirementsListener> &Listener)
{
    std::lock_guard Guard(FLock);
    // Null and repeated listeners are ignored, so each one is told once per reload.
    if (Listener && std::find(FListeners.begin(), FListeners.end(), Listener) == FListeners.end())
        FListeners.push_back(Listener);
}

void TQuantitativeRequirements::RemoveListener(const std::shared_ptr<IQRequirementsListener> &Listener)
{
    std::lock_guard Guard(FLock);
    // A Load that has already copied the listeners may still call this one afterwards.
    std::erase(FListeners, Listener);
}

QString TQuantitativeRequirements::DescriptionOf(const TQRequirement &Requirement)
{
    const std::optional<TCharKind> Kind = Requirement.Kind();
    // Both texts go into one arg call, so a "%1" inside an option name stays as typed. Without a
    // kind the result is a single space.
    return QStringLiteral("%1 %2").arg(Kind ? CharKindKey(*Kind) : QString(),
                                       Kind ? CharOptionName(*Kind, Requirement.Value()) : QString());
}

QString TQuantitativeRequirements::ListTextOf(const TQRequirement &Requirement)
{
    return QStringLiteral("%1% - %2").arg(Requirement.Percent()).arg(DescriptionOf(Requirement));
}

QString TQuantitativeRequirements::HoursTextOf(const TQRequirement &Requirement)
{
    // Hours padded with a space, not a zero: the requirement lists line their hours up this way.
    return QString::asprintf("%2d:00 - %2d:00", Requirement.Begin(), Requirement.End());
}

// ---- program-wide list --------------------------------------------------------------------

void InitQuantitativeRequirements()
{
    // A second call keeps the object, and with it the registered listeners, and only reads the
    // file again.
    if (!QuantitativeRequirements)
        QuantitativeRequirements = std::make_unique<TQuantitativeRequirements>();
    QuantitativeRequirements->Load(false);
}

void DoneQuantitativeRequirements()
{
    QuantitativeRequirements.reset();
}
