#pragma once
// Lets a test refuse the pool's chunks: this program's aligned allocation functions, which
// the pool obtains its chunks through, fail once a budget runs out. Include in one file of
// a test program only.
#include <cstdlib>
#include <new>

namespace exact_test {
// Chunks still to grant; negative: no limit.
inline long g_chunkBudget = -1;

struct ChunkBudget {
    explicit ChunkBudget(long chunks) { g_chunkBudget = chunks; }
    ~ChunkBudget() { g_chunkBudget = -1; }
};
} // namespace exact_test

void* operator new(std::size_t n, std::align_val_t al, const std::nothrow_t&) noexcept
{
    if (exact_test::g_chunkBudget == 0)
        return nullptr;
    if (exact_test::g_chunkBudget > 0)
        --exact_test::g_chunkBudget;
    const std::size_t a = static_cast<std::size_t>(al);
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
