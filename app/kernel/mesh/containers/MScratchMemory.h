#pragma once
// Memory for the large temporary arrays of one operation (sort buffers, sweep entries, index
// tables). Blocks of SMALLEST_KEPT bytes and more stay with the thread that freed them and
// serve its next request of the same size class, so an operation run again and again (a
// boolean per layer, per union level) works in memory that is already mapped instead of
// having the system fault in and clear fresh pages every time. Smaller requests go to the
// ordinary allocator.
#include <cstddef>
#include <new>
#include <vector>

namespace mscratch {
inline constexpr size_t SMALLEST_KEPT = size_t(64) << 10;
// What one thread keeps at most, in bytes and in blocks (a request looks through them all);
// blocks beyond either go back to the system, the oldest first.
inline constexpr size_t MOST_KEPT = size_t(256) << 20;
inline constexpr size_t MOST_BLOCKS = 64;

// At least `bytes` bytes (std::bad_alloc when none); `bytes` must be given again to Free.
void* Allocate(size_t bytes);
void Free(void* p, size_t bytes);
// Bytes the calling thread keeps for reuse, and giving them back (tests, diagnostics).
size_t KeptBytes();
void ReleaseKept();
} // namespace mscratch

template <class T>
struct MScratchAllocator {
    using value_type = T;

    MScratchAllocator() = default;
    template <class U>
    MScratchAllocator(const MScratchAllocator<U>&) noexcept
    {
    }

    T* allocate(size_t n)
    {
        if (n > size_t(-1) / sizeof(T))
            throw std::bad_array_new_length();
        return static_cast<T*>(mscratch::Allocate(n * sizeof(T)));
    }
    void deallocate(T* p, size_t n) noexcept { mscratch::Free(p, n * sizeof(T)); }

    template <class U>
    bool operator==(const MScratchAllocator<U>&) const noexcept
    {
        return true;
    }
};

template <class T>
using MScratchVector = std::vector<T, MScratchAllocator<T>>;
