#pragma once

#include <cstddef>
#include <mutex>
#include <vector>

// Fixed-size records handed out from large blocks and taken back onto a free list. A library
// holds hundreds of thousands of song records for the program's life: from the general heap
// each costs its own bookkeeping, and a reading thread's heap grows a page at a time.
class TRecordPool
{
public:
    explicit TRecordPool(std::size_t RecordSize);
    TRecordPool(const TRecordPool &) = delete;
    TRecordPool &operator=(const TRecordPool &) = delete;

    void *Take();
    void Give(void *Record);
    std::size_t RecordSize() const { return FSize; }

private:
    struct TFree
    {
        TFree *Next;
    };
    void AddBlock();

    std::mutex FLock;
    const std::size_t FSize;
    TFree *FFree = nullptr;
    char *FNext = nullptr;
    char *FEnd = nullptr;
    std::vector<void *> FBlocks;
};
