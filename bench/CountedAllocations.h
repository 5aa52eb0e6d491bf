#pragma once
// Every allocation of the program through operator new counted, so that a benchmark can show
// that its work does not allocate per element, and, while a PeakBytes scope is open, the
// bytes it holds and their high-water mark. Replaces the global operator new and delete,
// the aligned ones included (pools take their chunks through those): include it in one
// source of a benchmark program only.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <malloc.h>
#include <new>

namespace benchalloc {
inline std::atomic<uint64_t> g_allocations{0};
inline uint64_t AllocationCount()
{
    return g_allocations.load(std::memory_order_relaxed);
}

// Bytes taken minus bytes given back since the scope opened, and their highest value. Off
// outside a scope, so that timed loops pay one relaxed load per allocation.
inline std::atomic<bool> g_tracking{false};
inline std::atomic<int64_t> g_held{0};
inline std::atomic<int64_t> g_peak{0};

// By the allocator's own size of the block, so that a block freed in the scope counts what
// it counted when taken, whoever took it.
inline void Track(void* p, bool taken) noexcept
{
    if (!p || !g_tracking.load(std::memory_order_relaxed))
        return;
    const int64_t bytes = int64_t(malloc_usable_size(p));
    if (!taken) {
        g_held.fetch_sub(bytes, std::memory_order_relaxed);
        return;
    }
    const int64_t now = g_held.fetch_add(bytes, std::memory_order_relaxed) + bytes;
    int64_t peak = g_peak.load(std::memory_order_relaxed);
    while (now > peak && !g_peak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
    }
}

// The peak bytes above what was held when the scope opened. One scope at a time.
class PeakBytes {
public:
    PeakBytes() noexcept
    {
        g_held.store(0);
        g_peak.store(0);
        g_tracking.store(true);
    }
    ~PeakBytes() { g_tracking.store(false); }
    PeakBytes(const PeakBytes&) = delete;
    PeakBytes& operator=(const PeakBytes&) = delete;
    int64_t Peak() const noexcept { return g_peak.load(); }
};
} // namespace benchalloc

// Not inlined: the allocator's malloc and free stay behind the operators.
[[gnu::noinline]] void* operator new(std::size_t size)
{
    benchalloc::g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) {
        benchalloc::Track(p, true);
        return p;
    }
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept
{
    benchalloc::Track(p, false);
    std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept
{
    operator delete(p);
}
[[gnu::noinline]] void* operator new(std::size_t size, std::align_val_t alignment)
{
    benchalloc::g_allocations.fetch_add(1, std::memory_order_relaxed);
    const std::size_t a = std::max(std::size_t(alignment), sizeof(void*));
    // aligned_alloc wants a multiple of the alignment.
    if (void* p = std::aligned_alloc(a, (std::max<std::size_t>(size, 1) + a - 1) / a * a)) {
        benchalloc::Track(p, true);
        return p;
    }
    throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    try {
        return operator new(size, alignment);
    } catch (...) {
        return nullptr;
    }
}
[[gnu::noinline]] void operator delete(void* p, std::align_val_t) noexcept
{
    operator delete(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t, std::align_val_t) noexcept
{
    operator delete(p);
}
