/*
 * Checks an array that stores its elements in blocks of fixed size: indexing and iteration across
 * block ends, copying between block sizes, swapping and memory use. Small block sizes make a few
 * dozen elements span several blocks. Memory use is watched through an allocator that adds to a
 * tally outside the array, so the tally can still be read once the array is destroyed.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <numeric>
#include "stdbase/MBlockArray.h"

namespace {

struct Counts {
    int allocations = 0, items = 0, deallocations = 0, freedItems = 0;
};

// Passes the work to std::allocator and counts it. Copies, including those for another element
// type, share one tally through the pointer; with a null pointer nothing is counted.
template <class T>
struct CountingAllocator {
    using value_type = T;
    Counts* counts = nullptr;
    explicit CountingAllocator(Counts* c = nullptr) : counts(c) {}
    template <class U>
    CountingAllocator(const CountingAllocator<U>& o) : counts(o.counts)
    {
    }
    T* allocate(size_t n)
    {
        if (counts) {
            ++counts->allocations;
            counts->items += int(n);
        }
        return std::allocator<T>().allocate(n);
    }
    void deallocate(T* p, size_t n)
    {
        if (counts) {
            ++counts->deallocations;
            counts->freedItems += int(n);
        }
        std::allocator<T>().deallocate(p, n);
    }
    // Allocators are equal when they write to the same tally, not when the numbers in it match.
    friend bool operator==(const CountingAllocator& a, const CountingAllocator& b) { return a.counts == b.counts; }
};

} // namespace

TEST(MBlockArray, IndexesAcrossBlocksAndKeepsAddresses)
{
    MBlockArray<int, 100> a;
    a.push_back(0);
    const int* first = &a[0];
    for (int i = 1; i < 123; ++i)
        a.push_back(i);
    // Growing past 100 elements adds a second block and leaves the first where it is, so pointers
    // to elements stay valid.
    EXPECT_EQ(first, &a[0]);
    EXPECT_EQ(a.GetBlockCount(), 2u);
    for (int i = 0; i < 123; ++i)
        ASSERT_EQ(a[i], i);
    a[5] = 10;
    EXPECT_EQ(a[5], 10);
}

TEST(MBlockArray, ResizeFillsAndIteratorsCrossBlocksInOneStep)
{
    MBlockArray<int, 10> a;
    a.resize(150, 42);
    EXPECT_EQ(a.size(), 150u);
    EXPECT_TRUE(std::all_of(a.begin(), a.end(), [](int v) { return v == 42; }));
    std::iota(a.begin(), a.end(), 0);
    // Position 15 lies in the second block of 10, and the loop below passes from there into the
    // third at position 20.
    auto it = a.begin() + 15;
    EXPECT_EQ(*it, 15);
    for (; it != a.begin() + 26; ++it)
        ASSERT_EQ(*it, it - a.begin());
    EXPECT_EQ(a.end() - a.begin(), 150);
    EXPECT_EQ(*(a.end() - 1), a.back());
}

TEST(MBlockArray, CopiesAcrossBlockSizesAndWorksWithStandardAlgorithms)
{
    MBlockArray<int, 42> a;
    // 37 and 100 share no factor, so this yields each of 0 to 99 once, out of order, and sorting
    // has work to do.
    for (int i = 0; i < 100; ++i)
        a.push_back((i * 37) % 100);
    // The same 100 elements take three blocks of 42 here but two of 50 there, so the blocks do not
    // line up.
    MBlockArray<int, 50> b(a);
    ASSERT_EQ(b.size(), a.size());
    EXPECT_TRUE(std::equal(a.begin(), a.end(), b.begin()));
    std::sort(a.begin(), a.end());
    EXPECT_TRUE(std::is_sorted(a.begin(), a.end()));
    EXPECT_TRUE(std::binary_search(a.begin(), a.end(), 3));
    std::transform(a.begin(), a.end(), a.begin(), [](int v) { return 2 * v; });
    // Doubling keeps the order, which binary_search needs, but leaves only even values, so 3 is
    // gone.
    EXPECT_FALSE(std::binary_search(a.begin(), a.end(), 3));
    MBlockArray<int, 42> c;
    c = a;
    EXPECT_EQ(c[99], 198);
}

TEST(MBlockArray, SwapExchangesSizesAndBlocks)
{
    MBlockArray<int, 42> a, b;
    a.resize(100, 0);
    a.swap(b);
    a.push_back(1);
    EXPECT_EQ(a.size(), 1u);
    EXPECT_EQ(b.size(), 100u);
}

TEST(MBlockArray, OneAllocationPerBlockAllFreed)
{
    Counts counts;
    {
        using Alloc = CountingAllocator<MBlockArrayAllocationItem<int, 42>>;
        MBlockArray<int, 42, Alloc> a{Alloc(&counts)};
        for (int i = 0; i < 105; ++i)
            a.push_back(i);
        EXPECT_EQ(counts.allocations, 3);
        // The allocator's element is a whole block, so 105 integers in blocks of 42 mean three
        // requests for one item each.
        EXPECT_EQ(counts.items, 3);
        a.resize(50);
        a.FitBlocksToSize();
        // 50 elements still need two of the three blocks, so one is given back. After clear,
        // FitBlocksToSize frees the other two.
        EXPECT_EQ(counts.deallocations, 1);
        a.clear();
        a.FitBlocksToSize();
        EXPECT_EQ(counts.deallocations, 3);
    }
    EXPECT_EQ(counts.deallocations, counts.allocations);
    EXPECT_EQ(counts.freedItems, counts.items);
}
