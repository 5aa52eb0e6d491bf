#pragma once
// Lets a test refuse the pool's chunks: this program's aligned allocation functions, which
// the pool obtains its chunks through (ChunkRefusal.cpp), fail once a budget runs out.
#include "kernel/boolean/numbers/HvnRationalMemory.h"

// ThreadSanitizer's run time defines the aligned allocation functions itself: under it no
// chunk is refused, and the tests that need a refusal skip.
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define CHUNK_REFUSAL_OFF 1
#endif
#endif
#if defined(__SANITIZE_THREAD__)
#define CHUNK_REFUSAL_OFF 1
#endif

namespace exact_test {
#ifdef CHUNK_REFUSAL_OFF
inline constexpr bool kRefusesChunks = false;
#else
inline constexpr bool kRefusesChunks = true;
#endif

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
