// The test program's aligned allocation functions: they grant chunks while the budget of
// ChunkRefusal.h lasts.
#include "ChunkRefusal.h"

#include <cstdlib>
#include <new>

#ifndef CHUNK_REFUSAL_OFF

// Both forms of new draw on one budget, since the throwing form calls the nothrow one and turns
// its null into bad_alloc; the deletes pair with aligned_alloc by calling free.
void* operator new(std::size_t n, std::align_val_t al, const std::nothrow_t&) noexcept
{
    if (exact_test::g_chunkBudget == 0)
        return nullptr;
    if (exact_test::g_chunkBudget > 0)
        --exact_test::g_chunkBudget;
    const std::size_t a = static_cast<std::size_t>(al);
    // The size is rounded up to a multiple of the alignment, so 100 bytes at 64 become 128; zero
    // bytes take one full unit, as a null result would read as a refusal.
    return std::aligned_alloc(a, n == 0 ? a : (n + a - 1) / a * a);
}

void* operator new(std::size_t n, std::align_val_t al)
{
    if (void* p = operator new(n, al, std::nothrow))
        return p;
    throw std::bad_alloc();
}

void operator delete(void* p, std::align_val_t) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t, std::align_val_t) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept
{
    std::free(p);
}

#endif
