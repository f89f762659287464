/*
 * Keeps a map from artist id to alias ids and mirrors it in an XML file of "art" elements holding
 * "al" elements. InitArtistAliases creates and loads the global manager, edits change the map and
 * set FModified, and DoneArtistAliases saves and frees it. The relation is stored one way: listing
 * B under A does not list A under B.
 */
#include "db/uArtistAliasesManager.h"

#include "core/uArError.h"
#include "core/uArUtils.h"
#include "core/uFileUtils.h"
#include "core/uMsgLog.h"
#include "rules/HTMLParser.h"

#include <QFileInfo>

std::unique_ptr<TArtistAliasesManager> ArtistAliases;

namespace {
const QString LogSource = QStringLiteral("Aliasy wykonawców");

TArtistAliases WithoutDuplicates(const TArtistAliases &Ids)
{
    // The first occurrence keeps its place: 5, 7, 5 becomes 5, 7.
    TArtistAliases Result;
    for (int Id : Ids)
        if (!Result.contains(Id))
            Result.append(Id);
    return Result;
}

// A decimal integer other than -1, or nothing.
bool ReadId(const TTagNode *Node, int &Id)
{
    bool Ok = false;
    // A failed conversion also gives 0, so the number counts only when Ok is set.
    Id = Node->Attr(QStringLiteral("id")).trimmed().toInt(&Ok);
    return Ok && Id != -1;
}
} // namespace

QString TArtistAliasesManager::FileName()
{
    return QStringLiteral("artalisy.xml");
}

void TArtistAliasesManager::Load()
{
    // Cleared before the file is looked for, so a missing file means an empty, unmodified map.
    FItems.clear();
    FModified = false;
    const QString Path = AppFilePath(FileName());
    if (!QFileInfo(Path).isFile())
        return;
    QString Why;
    try {
        THTMLParser Parser;
        Parser.LoadFromFile(Path, false);
        const TTagNode *Root = FindChildTag(Parser.Root(), QStringLiteral("Artists"));
        if (!Root) {
            ReportDamagedFile(LogSource, Path, MissingRootReason(Path, QStringLiteral("Artists")));
            return;
        }
        // Loading goes on whatever this call finds, so the elements that were parsed are still
        // used.
        ReportIfDamaged(LogSource, Path);
        for (const TTagNode *Art : FindTags(Root, QStringLiteral("art"))) {
            int ArtistId;
            // A bad artist id drops the whole element, while a bad alias id below drops only that
            // alias.
            if (!ReadId(Art, ArtistId))
                continue;
            TArtistAliases Ids;
            for (const TTagNode *Al : FindTags(Art, QStringLiteral("al"))) {
                int AliasId;
                if (ReadId(Al, AliasId))
                    Ids.append(AliasId);
            }
            Ids = WithoutDuplicates(Ids);
            // When an artist id occurs twice, the later non-empty list replaces the earlier one.
            if (!Ids.isEmpty())
                FItems[ArtistId] = Ids;
        }
        return;
    } catch (const EArError &E) {
        Why = E.Message();
    } catch (const std::exception &E) {
        Why = QString::fromLocal8Bit(E.what());
    }
    LogMessage(LogSource, llError, QStringLiteral("Błąd podczas ładowania aliasów wykonawców: %1").arg(Why));
    ReportDamagedFile(LogSource, Path, Why);
}

TSaveResult TArtistAliasesManager::Save()
{
    if (!FModified)
        return {};
    THTMLParser Tree;
    TTagNode *Root = Tree.Root()->AddTag(QStringLiteral("Artists"));
    for (const auto &[ArtistId, Ids] : FItems) {
        // Nothing is lost by leaving out an empty list: after a reload GetAliases returns an empty
        // list for an unknown artist too.
        if (Ids.isEmpty())
            continue;
        TTagNode *Art = Root->AddTag(QStringLiteral("art"));
        Art->SetAttrInt(QStringLiteral("id"), ArtistId);
        for (int Id : Ids)
            Art->AddTag(QStringLiteral("al"))->SetAttrInt(QStringLiteral("id"), Id);
    }
    const QStringList Lines = SplitPrintedLines(PrintTagTree(Tree.Root(), true, true));
    QString Why;
    if (!WriteFileAtomically(AppFilePath(FileName()), XmlLinesToBytes(Lines), &Why)) {
        const QString Text = QStringLiteral("Błąd podczas zapisywania aliasów wykonawców: %1").arg(Why);
        LogMessage(LogSource, llError, Text);
        return TSaveResult::Failed(Text);
    }
    FModified = false;
    return {};
}

TArtistAliases TArtistAliasesManager::GetAliases(int ArtistId) const
{
    const auto It = FItems.find(ArtistId);
    return It == FItems.end() ? TArtistAliases() : It->second;
}

void TArtistAliasesManager::SetAliases(int ArtistId, const TArtistAliases &Ids)
{
    // The flag is set even when the list is the same as before, so a caller that wants to avoid a
    // needless write compares first, as StoreArtist does.
    FItems[ArtistId] = WithoutDuplicates(Ids);
    FModified = true;
}

void TArtistAliasesManager::RemoveArtist(int ArtistId)
{
    bool Removed = FItems.erase(ArtistId) > 0;
    // removeAll has to stand left of the ||. The other way round, the first hit would
    // short-circuit the rest and leave the id in later lists.
    for (auto &Entry : FItems)
        Removed = Entry.second.removeAll(ArtistId) > 0 || Removed;
    if (Removed)
        FModified = true;
}

void InitArtistAliases()
{
    if (ArtistAliases)
        return;
    ArtistAliases = std::make_unique<TArtistAliasesManager>();
    ArtistAliases->Load();
}

void DoneArtistAliases()
{
    // The result is held until the manager is freed, so a failed save still frees it before the
    // exception leaves. A second call finds no manager and succeeds.
    const TSaveResult Result = ArtistAliases ? ArtistAliases->Save() : TSaveResult();
    ArtistAliases.reset();
    Result.ThrowIfFailed();
}
