#pragma once
// Lets a test refuse the pool's chunks: this program's aligned allocation functions, which
// the pool obtains its chunks through (ChunkRefusal.cpp), fail once a budget runs out.
#include "kernel/boolean/numbers/HvnRationalMemory.h"

namespace exact_test {
// Chunks still to grant; negative: no limit.
inline long g_chunkBudget = -1;

// While a budget holds, the pool keeps no chunks between runs either, so that every chunk a
// run needs is one the budget counts.
struct ChunkBudget {
    explicit ChunkBudget(long chunks) : m_keptLimit(HvnRational::MemoryManager::SetKeptChunkLimit(0))
    {
        g_chunkBudget = chunks;
    }
    ~ChunkBudget()
    {
        g_chunkBudget = -1;
        HvnRational::MemoryManager::SetKeptChunkLimit(m_keptLimit);
    }
    ChunkBudget(const ChunkBudget&) = delete;
    ChunkBudget& operator=(const ChunkBudget&) = delete;

private:
    size_t m_keptLimit;
};
} // namespace exact_test
