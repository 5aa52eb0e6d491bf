// Scratch memory: large temporary arrays freed by a thread serve its next requests of the
// same size class; small ones, other threads and what lies beyond the thread's limit do not.
#include <gtest/gtest.h>
#include <cstdint>
#include <thread>
#include <vector>
#include "kernel/mesh/containers/MScratchMemory.h"

namespace {

struct ScratchMemory : ::testing::Test {
    void SetUp() override { mscratch::ReleaseKept(); }
    void TearDown() override { mscratch::ReleaseKept(); }
};

TEST_F(ScratchMemory, LargeBlocksServeTheNextRequestOfTheirClass)
{
    const size_t n = (size_t(1) << 20) + 100000; // about 4.4 MB of uint32_t
    const void* first = nullptr;
    {
        MScratchVector<uint32_t> v(n, 7);
        first = v.data();
        EXPECT_EQ(mscratch::KeptBytes(), 0u);
    }
    EXPECT_GE(mscratch::KeptBytes(), n * sizeof(uint32_t));
    {
        // A little more, within the same quarter step: the same block, and its old
        // contents do not show through a value-initialised vector.
        MScratchVector<uint32_t> v(n + 1000);
        EXPECT_EQ(static_cast<const void*>(v.data()), first);
        EXPECT_EQ(mscratch::KeptBytes(), 0u);
        for (size_t i = 0; i < v.size(); i += 4096)
            ASSERT_EQ(v[i], 0u);
        v.back() = 1; // the whole request is usable
    }
    {
        // Twice the size is another class: a new block, the kept one stays kept.
        MScratchVector<uint32_t> v(2 * n);
        EXPECT_NE(static_cast<const void*>(v.data()), first);
        EXPECT_GT(mscratch::KeptBytes(), 0u);
    }
}

TEST_F(ScratchMemory, SmallArraysAreNotKept)
{
    {
        MScratchVector<uint8_t> v(mscratch::SMALLEST_KEPT - 1);
        v.back() = 1;
    }
    EXPECT_EQ(mscratch::KeptBytes(), 0u);
}

TEST_F(ScratchMemory, TheOldestBlocksGoWhenTheLimitIsReached)
{
    // Three blocks of 40 % of the limit each: only the two freed last can stay.
    const size_t part = mscratch::MOST_KEPT / 10 * 4;
    void* a = mscratch::Allocate(part);
    void* b = mscratch::Allocate(part);
    void* c = mscratch::Allocate(part);
    mscratch::Free(a, part);
    mscratch::Free(b, part);
    mscratch::Free(c, part);
    EXPECT_LE(mscratch::KeptBytes(), mscratch::MOST_KEPT);
    EXPECT_GE(mscratch::KeptBytes(), 2 * part);
    // The newest are handed out first.
    void* again = mscratch::Allocate(part);
    EXPECT_EQ(again, c);
    mscratch::Free(again, part);
    // Nor more blocks than the limit: many small ones keep only the newest.
    mscratch::ReleaseKept();
    std::vector<void*> blocks;
    for (size_t i = 0; i < mscratch::MOST_BLOCKS + 8; ++i)
        blocks.push_back(mscratch::Allocate(mscratch::SMALLEST_KEPT));
    for (void* p : blocks)
        mscratch::Free(p, mscratch::SMALLEST_KEPT);
    EXPECT_EQ(mscratch::KeptBytes(), mscratch::MOST_BLOCKS * mscratch::SMALLEST_KEPT);
    EXPECT_EQ(mscratch::Allocate(mscratch::SMALLEST_KEPT), blocks.back());
    mscratch::Free(blocks.back(), mscratch::SMALLEST_KEPT);
    // More than the limit at once is never kept.
    const size_t huge = mscratch::MOST_KEPT + mscratch::SMALLEST_KEPT;
    const size_t before = mscratch::KeptBytes();
    mscratch::Free(mscratch::Allocate(huge), huge);
    EXPECT_EQ(mscratch::KeptBytes(), before);
}

TEST_F(ScratchMemory, EachThreadKeepsItsOwn)
{
    const size_t bytes = size_t(4) << 20;
    size_t keptThere = 0;
    std::thread other([&] {
        mscratch::Free(mscratch::Allocate(bytes), bytes);
        keptThere = mscratch::KeptBytes();
    });
    other.join();
    EXPECT_GE(keptThere, bytes);
    EXPECT_EQ(mscratch::KeptBytes(), 0u);
    // A block made on one thread and freed on another is kept by the one that freed it.
    void* p = nullptr;
    std::thread maker([&] { p = mscratch::Allocate(bytes); });
    maker.join();
    mscratch::Free(p, bytes);
    EXPECT_GE(mscratch::KeptBytes(), bytes);
}

} // namespace
