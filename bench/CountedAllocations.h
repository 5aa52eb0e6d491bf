#pragma once
// Every allocation of the program through operator new counted, so that a benchmark can show
// that its work does not allocate per element. Replaces the global operator new and delete:
// include it in one source of a benchmark program only.
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace benchalloc {
inline std::atomic<uint64_t> g_allocations{0};
inline uint64_t AllocationCount()
{
    return g_allocations.load(std::memory_order_relaxed);
}
} // namespace benchalloc

// Not inlined: the allocator's malloc and free stay behind the operators.
[[gnu::noinline]] void* operator new(std::size_t size)
{
    benchalloc::g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept
{
    std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
