#pragma once
// A process-wide pool of 4096-byte blocks kept on a free list; every operation takes the
// pool's one process-wide lock.
#include "common/CommonExport.h"

class HVN_COMMON_API MSharedMemoryBlockPool {
public:
    static constexpr unsigned int BLOCK_SIZE = 4096;

    struct MSharedMemoryBlock {
        MSharedMemoryBlock* next;
    };

    MSharedMemoryBlockPool() = default;
    ~MSharedMemoryBlockPool();
    MSharedMemoryBlockPool(const MSharedMemoryBlockPool&) = delete;
    MSharedMemoryBlockPool& operator=(const MSharedMemoryBlockPool&) = delete;

    // A block from the list (as it was left), or a new cleared one.
    void* Allocate();
    bool DeAllocate(void* block);
    // Pushes a chain already linked from first to last.
    bool DeAllocateBlock(MSharedMemoryBlock* first, MSharedMemoryBlock* last);
    // Frees every block on the list.
    void ReleaseMemory();

private:
    MSharedMemoryBlock* m_free = nullptr;
};

class HVN_COMMON_API MMemoryPool {
public:
    static MSharedMemoryBlockPool& GetGlobalSharedMemoryBlockPool();
};
