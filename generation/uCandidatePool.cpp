/*
 * Hands out shared entries by key, so what one slot fills in the next finds, until StartDay drops
 * them.
 */
#include "generation/uCandidatePool.h"

void TCandidatePool::Clear()
{
    FEntries.clear();
    FVersion.reset();
}

void TCandidatePool::StartDay(std::optional<quint64> LibraryVersion)
{
    // Two empty optionals compare equal, so an unknown version needs its own test to keep nothing.
    if (!LibraryVersion || LibraryVersion != FVersion) {
        Clear();
        FVersion = LibraryVersion;
        return;
    }
    for (auto &[Key, Shared] : FEntries) {
        for (std::optional<TSharedList> &List : Shared->Lists)
            if (List)
                List->RecentPlays.reset();
        for (auto &[RequirementKey, List] : Shared->RequirementLists)
            List.RecentPlays.reset();
    }
}

TSharedCandidatesPtr TCandidatePool::Entry(const QString &Key)
{
    TSharedCandidatesPtr &Slot = FEntries[Key];
    if (!Slot)
        Slot = std::make_shared<TSharedCandidates>();
    return Slot;
}
