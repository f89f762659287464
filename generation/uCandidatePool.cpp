#include "generation/uCandidatePool.h"

TSharedCandidatesPtr TCandidatePool::Entry(const QString &Key)
{
    TSharedCandidatesPtr &Slot = FEntries[Key];
    if (!Slot)
        Slot = std::make_shared<TSharedCandidates>();
    return Slot;
}
