#include "ChunkRefusal.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <thread>

#include "kernel/boolean/numbers/HvnRationalMemory.h"

using HvnRational::BadAllocation;
using HvnRational::CurrentScope;
using HvnRational::MemoryManager;

TEST(MemoryManager, SmallRequestsShareTheSixteenByteClass)
{
    MemoryManager m;
    void* b = m.Allocate(0);
    m.Deallocate(0, b);
    EXPECT_EQ(m.Allocate(1), b); // an empty request is a smallest block
    for (size_t size : {3, 4, 5, 16}) {
        m.Deallocate(1, b);
        EXPECT_EQ(m.Allocate(size), b) << size;
        b = m.Allocate(size);
    }
    // 17 bytes are another class: its own chunk.
    const size_t chunks = m.GetChunkCount();
    m.Deallocate(16, b);
    void* c = m.Allocate(17);
    EXPECT_NE(c, b);
    EXPECT_EQ(m.GetChunkCount(), chunks + 1);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(c) % 16, 0u);
}

TEST(MemoryManager, LastReleasedIsFirstReused)
{
    MemoryManager m;
    void* a = m.Allocate(40);
    void* b = m.Allocate(40);
    void* c = m.Allocate(40);
    // A fresh chunk hands out its blocks in address order, one size class apart.
    EXPECT_EQ(static_cast<char*>(b) - static_cast<char*>(a), 48);
    EXPECT_EQ(static_cast<char*>(c) - static_cast<char*>(b), 48);
    m.Deallocate(40, a);
    m.Deallocate(40, c);
    EXPECT_EQ(m.Allocate(33), c);
    EXPECT_EQ(m.Allocate(48), a);
    EXPECT_EQ(m.GetBlockCount(), 3u);
}

TEST(MemoryManager, ChunksStartSmallAndDoubleUpToHalfAMebibyte)
{
    // A class that needs a few blocks holds a few kilobytes, not a whole chunk; one that
    // needs many gets them in chunks that double up to about half a mebibyte.
    const size_t limit = MemoryManager::SetKeptChunkLimit(0);
    for (size_t s : {16u, 48u, 4096u, 262144u}) {
        MemoryManager m;
        const size_t whole = MemoryManager::kChunkBytes / s + 1;
        std::vector<size_t> sizes; // blocks of each chunk before the first whole one
        size_t chunks = 0, blocks = 0, taken = 0;
        while (blocks < whole) {
            m.Allocate(s);
            ++taken;
            if (m.GetChunkCount() == chunks) {
                ++blocks;
                continue;
            }
            if (chunks)
                sizes.push_back(blocks);
            chunks = m.GetChunkCount();
            blocks = 1;
            ASSERT_LT(chunks, 20u) << s;
        }
        ASSERT_FALSE(sizes.empty()) << s;
        EXPECT_EQ(sizes[0], std::max<size_t>(MemoryManager::kFirstChunkBytes / s, 1)) << s;
        sizes.push_back(whole);
        for (size_t k = 1; k < sizes.size(); ++k)
            EXPECT_EQ(sizes[k], std::min(whole, 2 * sizes[k - 1])) << s << " " << k;
        // Further chunks are whole ones.
        for (size_t k = 0; k < whole; ++k)
            m.Allocate(s);
        EXPECT_EQ(m.GetChunkCount(), sizes.size() + 1) << s;
        m.Allocate(s);
        EXPECT_EQ(m.GetChunkCount(), sizes.size() + 2) << s;
        EXPECT_EQ(m.GetBlockCount(), taken + whole + 1) << s;
    }
    MemoryManager::SetKeptChunkLimit(limit);
}

TEST(MemoryManager, BlocksAboveAChunkGetOneChunkEach)
{
    MemoryManager m;
    void* a = m.Allocate(524288);
    void* b = m.Allocate(524288);
    EXPECT_EQ(m.GetChunkCount(), 2u);
    void* c = m.Allocate(3000000);
    EXPECT_EQ(m.GetChunkCount(), 3u);
    std::memset(c, 0xAB, 3000000);
    m.Deallocate(524288, a);
    m.Deallocate(3000000, c);
    EXPECT_EQ(m.Allocate(524288), a);
    EXPECT_EQ(m.Allocate(2999999), c);
    EXPECT_EQ(m.GetChunkCount(), 3u);
    m.Deallocate(524288, b);
}

TEST(MemoryManager, RefusedChunkThrowsBadAllocation)
{
    if (!exact_test::kRefusesChunks)
        GTEST_SKIP() << "this run time keeps its own allocation functions";
    MemoryManager m;
    void* kept = m.Allocate(64);
    {
        exact_test::ChunkBudget none(0);
        try {
            m.Allocate(100);
            FAIL() << "no exception";
        } catch (const std::bad_alloc& e) {
            EXPECT_STREQ(e.what(), "bad allocation");
        }
        // A class that has free blocks needs no chunk.
        EXPECT_NE(m.Allocate(64), nullptr);
    }
    EXPECT_THROW(m.Allocate(SIZE_MAX), BadAllocation);
    EXPECT_THROW(m.Allocate(SIZE_MAX - 8), BadAllocation);
    EXPECT_EQ(m.GetChunkCount(), 1u);
    m.Deallocate(64, kept);
}

TEST(MemoryManager, ReleaseAllReturnsEveryChunk)
{
    MemoryManager m;
    for (size_t s = 1; s < 2000; s += 37)
        m.Allocate(s);
    EXPECT_GT(m.GetChunkCount(), 1u);
    m.ReleaseAll();
    EXPECT_EQ(m.GetChunkCount(), 0u);
    EXPECT_EQ(m.GetBlockCount(), 0u);
    EXPECT_NE(m.Allocate(8), nullptr);
    EXPECT_EQ(m.GetChunkCount(), 1u);
}

TEST(MemoryManager, ReleasedChunksServeTheNextRunUpToTheLimit)
{
    if (!exact_test::kRefusesChunks)
        GTEST_SKIP() << "this run time keeps its own allocation functions";
    const size_t limit = MemoryManager::SetKeptChunkLimit(0);
    MemoryManager::SetKeptChunkLimit(2);
    std::set<void*> released;
    {
        MemoryManager run;
        // First chunks of 4096, 4080, 4096 and 8192 bytes: far less than two whole chunks.
        for (size_t s : {16u, 48u, 4096u, 8192u})
            released.insert(run.Allocate(s));
        run.ReleaseAll();
        EXPECT_EQ(MemoryManager::GetKeptChunkCount(), 4u);
        EXPECT_EQ(MemoryManager::GetKeptChunkBytes(), 4096u + 4080u + 4096u + 8192u);
    }
    {
        // A class takes the smallest kept chunk that holds what it would get from the
        // system, and all of that chunk.
        MemoryManager next;
        const size_t s = 4080;
        void* first = next.Allocate(s);
        EXPECT_EQ(released.count(first), 1u);
        EXPECT_EQ(MemoryManager::GetKeptChunkBytes(), 4096u + 4096u + 8192u);
        void* second = next.Allocate(s); // two blocks: the 8192 bytes, not a 4096
        EXPECT_EQ(released.count(second), 1u);
        std::memset(next.Allocate(s), 0xCD, s);
        EXPECT_EQ(next.GetChunkCount(), 2u);
        EXPECT_EQ(MemoryManager::GetKeptChunkBytes(), 4096u + 4096u);
        next.ReleaseAll();
        EXPECT_EQ(MemoryManager::GetKeptChunkCount(), 4u);
    }
    {
        // With room for one whole chunk, the largest goes first; and a whole chunk of one
        // class serves any other small class, filled to its last block.
        MemoryManager::SetKeptChunkLimit(0);
        MemoryManager::SetKeptChunkLimit(1);
        MemoryManager run;
        size_t steps = 1; // chunks of the class up to its first whole one
        for (size_t b = MemoryManager::kFirstChunkBytes / 16; b < MemoryManager::kChunkBytes / 16 + 1; b *= 2)
            ++steps;
        while (run.GetChunkCount() < steps)
            run.Allocate(16);
        run.ReleaseAll();
        ASSERT_EQ(MemoryManager::GetKeptChunkCount(), 1u);
        ASSERT_EQ(MemoryManager::GetKeptChunkBytes(), MemoryManager::kKeptChunkBytes);
        MemoryManager other;
        for (size_t k = 0; k < MemoryManager::kChunkBytes / 4096 + 1; ++k)
            std::memset(other.Allocate(4096), 0xCD, 4096);
        EXPECT_EQ(other.GetChunkCount(), 1u);
        EXPECT_EQ(MemoryManager::GetKeptChunkCount(), 0u);
        MemoryManager::SetKeptChunkLimit(2);
    }
    {
        // When the system refuses a chunk the store is given back before the run fails.
        MemoryManager refused;
        exact_test::g_chunkBudget = 0;
        EXPECT_THROW(refused.Allocate(600000), BadAllocation);
        exact_test::g_chunkBudget = -1;
        EXPECT_EQ(MemoryManager::GetKeptChunkCount(), 0u);
    }
    // A budget sees every chunk: the store stays empty while it holds.
    {
        MemoryManager run;
        run.Allocate(16);
        run.ReleaseAll();
        EXPECT_EQ(MemoryManager::GetKeptChunkCount(), 1u);
        exact_test::ChunkBudget budget(5);
        EXPECT_EQ(MemoryManager::GetKeptChunkCount(), 0u);
        run.Allocate(16);
        run.ReleaseAll();
        EXPECT_EQ(MemoryManager::GetKeptChunkCount(), 0u);
    }
    EXPECT_EQ(MemoryManager::SetKeptChunkLimit(limit), 2u);
}

namespace {

struct Small : HvnRational::RationalMemObject {
    int64_t a = 1;
};
struct Large : HvnRational::RationalMemObject {
    int64_t a[8] = {};
};

} // namespace

TEST(MemoryManager, PoolObjectsUseTheCurrentManagerAndTheirOwnSize)
{
    MemoryManager first, second;
    EXPECT_THROW(new Small, BadAllocation); // no manager is current
    {
        CurrentScope outer(&first);
        Small* s = new Small;
        EXPECT_EQ(first.GetBlockCount(), 1u);
        {
            CurrentScope inner(&second);
            delete new Large;
            EXPECT_EQ(second.GetBlockCount(), 0u);
            EXPECT_EQ(second.GetChunkCount(), 1u);
        }
        EXPECT_EQ(MemoryManager::GetCurrent(), &first);
        // A deleted object's block serves the next object of its size, not another size.
        void* old = s;
        delete s;
        Large* l = new Large;
        EXPECT_NE(static_cast<void*>(l), old);
        Small* again = new Small;
        EXPECT_EQ(static_cast<void*>(again), old);
        delete again;
        delete l;
        EXPECT_EQ(first.GetBlockCount(), 0u);

        // Other threads have no current manager.
        MemoryManager* seen = &first;
        std::thread([&seen] { seen = MemoryManager::GetCurrent(); }).join();
        EXPECT_EQ(seen, nullptr);

        std::set<int, std::less<int>, HvnRational::PoolAllocator<int>> nodes{1, 2, 3};
        EXPECT_EQ(first.GetBlockCount(), 3u);
    }
    EXPECT_EQ(MemoryManager::GetCurrent(), nullptr);
    EXPECT_EQ(first.GetBlockCount(), 0u);
}
