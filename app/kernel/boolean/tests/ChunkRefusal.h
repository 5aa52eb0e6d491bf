#pragma once
// Lets a test refuse the pool's chunks: this program's aligned allocation functions, which
// the pool obtains its chunks through (ChunkRefusal.cpp), fail once a budget runs out.

namespace exact_test {
// Chunks still to grant; negative: no limit.
inline long g_chunkBudget = -1;

struct ChunkBudget {
    explicit ChunkBudget(long chunks) { g_chunkBudget = chunks; }
    ~ChunkBudget() { g_chunkBudget = -1; }
};
} // namespace exact_test
