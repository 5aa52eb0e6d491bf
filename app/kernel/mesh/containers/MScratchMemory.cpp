#include "kernel/mesh/containers/MScratchMemory.h"

#include <bit>
#include <cstdint>
#include <vector>

#include "kernel/mesh/containers/MLargeArray.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#else
#define ASAN_POISON_MEMORY_REGION(p, n) ((void)(p), (void)(n))
#define ASAN_UNPOISON_MEMORY_REGION(p, n) ((void)(p), (void)(n))
#endif

namespace {

// Kept blocks are whole size classes: a quarter step between powers of two, so a request
// a little larger than last time's still finds its block, at most a quarter wasted.
size_t ClassSize(size_t bytes)
{
    const size_t quarter = std::bit_floor(bytes) / 4;
    return (bytes + quarter - 1) / quarter * quarter;
}

// A kept block back to the system, its poisoning lifted first.
void Unmap(void* p, size_t bytes)
{
    ASAN_UNPOISON_MEMORY_REGION(p, bytes);
    LargeFree(p, bytes);
}

struct Kept {
    struct Block {
        void* p;
        size_t bytes;
    };
    std::vector<Block> blocks; // oldest first
    size_t total = 0;
    ~Kept();
};

// Set once the thread's blocks are gone: arrays freed later in the thread's exit go
// straight back to the system.
thread_local bool t_gone = false;

Kept* ThisThread()
{
    if (t_gone)
        return nullptr;
    thread_local Kept kept;
    return &kept;
}

Kept::~Kept()
{
    for (const Block& b : blocks)
        Unmap(b.p, b.bytes);
    blocks.clear();
    total = 0;
    t_gone = true;
}

} // namespace

namespace mscratch {

void* Allocate(size_t bytes)
{
    if (bytes < SMALLEST_KEPT)
        return ::operator new(bytes == 0 ? 1 : bytes);
    const size_t size = ClassSize(bytes);
    if (Kept* kept = ThisThread())
        for (size_t i = kept->blocks.size(); i-- > 0;)
            if (kept->blocks[i].bytes == size) {
                void* p = kept->blocks[i].p;
                kept->blocks.erase(kept->blocks.begin() + std::ptrdiff_t(i));
                kept->total -= size;
                // Only the bytes asked for may be used: reads past them or into a kept
                // block are reported by the address sanitizer.
                ASAN_UNPOISON_MEMORY_REGION(p, bytes);
                return p;
            }
    void* p = LargeAllocate(size);
    ASAN_POISON_MEMORY_REGION(static_cast<char*>(p) + bytes, size - bytes);
    return p;
}

void Free(void* p, size_t bytes)
{
    if (!p)
        return;
    if (bytes < SMALLEST_KEPT) {
        ::operator delete(p);
        return;
    }
    const size_t size = ClassSize(bytes);
    ASAN_UNPOISON_MEMORY_REGION(p, size);
    Kept* kept = ThisThread();
    if (!kept || size > MOST_KEPT) {
        LargeFree(p, size);
        return;
    }
    // The oldest blocks make room: the newest are the likeliest to be asked for again.
    size_t drop = 0;
    size_t total = kept->total;
    while (total + size > MOST_KEPT || kept->blocks.size() - drop >= MOST_BLOCKS) {
        total -= kept->blocks[drop].bytes;
        Unmap(kept->blocks[drop].p, kept->blocks[drop].bytes);
        ++drop;
    }
    kept->blocks.erase(kept->blocks.begin(), kept->blocks.begin() + std::ptrdiff_t(drop));
    try {
        kept->blocks.push_back({p, size});
        ASAN_POISON_MEMORY_REGION(p, size);
    } catch (const std::bad_alloc&) {
        kept->total = total;
        LargeFree(p, size);
        return;
    }
    kept->total = total + size;
}

size_t KeptBytes()
{
    const Kept* kept = ThisThread();
    return kept ? kept->total : 0;
}

void ReleaseKept()
{
    if (Kept* kept = ThisThread()) {
        for (const Kept::Block& b : kept->blocks)
            Unmap(b.p, b.bytes);
        kept->blocks.clear();
        kept->total = 0;
    }
}

} // namespace mscratch
