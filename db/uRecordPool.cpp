#include "db/uRecordPool.h"

#include <algorithm>
#include <cstdint>
#include <new>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace {

constexpr std::size_t BlockBytes = std::size_t(2) << 20;

// A block is one huge page where the system gives them: first use of the block then costs one
// page fault instead of five hundred, which is most of a library load's time on some machines.
void *NewBlock()
{
#ifdef __linux__
    // Twice the size, so that an aligned block lies inside; the rest goes back at once.
    void *Mapped = mmap(nullptr, 2 * BlockBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (Mapped == MAP_FAILED)
        throw std::bad_alloc();
    char *const Start = static_cast<char *>(Mapped);
    char *const End = Start + 2 * BlockBytes;
    const std::uintptr_t Address = reinterpret_cast<std::uintptr_t>(Start);
    char *const Block = Start + ((BlockBytes - Address % BlockBytes) % BlockBytes);
    if (Block > Start)
        munmap(Start, std::size_t(Block - Start));
    munmap(Block + BlockBytes, std::size_t(End - (Block + BlockBytes)));
    // Only a hint: without huge pages the block works the same.
    madvise(Block, BlockBytes, MADV_HUGEPAGE);
    return Block;
#else
    return ::operator new(BlockBytes);
#endif
}

} // namespace

TRecordPool::TRecordPool(std::size_t RecordSize)
    : FSize(
          std::max((RecordSize + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) * alignof(std::max_align_t),
                   sizeof(TFree)))
{}

void *TRecordPool::Take()
{
    if (FSize > BlockBytes)
        throw std::bad_alloc();
    std::lock_guard Guard(FLock);
    if (FFree) {
        TFree *Record = FFree;
        FFree = Record->Next;
        return Record;
    }
    if (std::size_t(FEnd - FNext) < FSize)
        AddBlock();
    void *Record = FNext;
    FNext += FSize;
    return Record;
}

void TRecordPool::Give(void *Record)
{
    if (!Record)
        return;
    std::lock_guard Guard(FLock);
    TFree *Free = static_cast<TFree *>(Record);
    Free->Next = FFree;
    FFree = Free;
}

void TRecordPool::AddBlock()
{
    void *Block = NewBlock();
    FBlocks.push_back(Block);
    FNext = static_cast<char *>(Block);
    FEnd = FNext + BlockBytes;
}
