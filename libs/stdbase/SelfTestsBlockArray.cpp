// Built-in tests of the block array, instantiated here for plain ints
// (the template is header-only).
#include <algorithm>
#include <cstddef>
#include <iterator>

#include "stdbase/MBlockArray.h"
#include "stdbase/SelfTest.h"

SUITE(MBlockArray)
{
    struct AllocationCounts {
        size_t allocations = 0;
        size_t allocatedItems = 0;
        size_t deallocations = 0;
        size_t deallocatedItems = 0;
    };

    // Counts what the array asks of its allocator; the storage itself is std::allocator's.
    template <class T>
    struct CountingAllocator {
        using value_type = T;

        explicit CountingAllocator(AllocationCounts* c) : counts(c) {}
        template <class U>
        CountingAllocator(const CountingAllocator<U>& o) : counts(o.counts)
        {
        }

        T* allocate(size_t n)
        {
            T* p = std::allocator<T>().allocate(n);
            ++counts->allocations;
            counts->allocatedItems += n;
            return p;
        }
        void deallocate(T* p, size_t n)
        {
            ++counts->deallocations;
            counts->deallocatedItems += n;
            std::allocator<T>().deallocate(p, n);
        }

        friend bool operator==(const CountingAllocator& a, const CountingAllocator& b) { return a.counts == b.counts; }
        friend bool operator!=(const CountingAllocator& a, const CountingAllocator& b) { return !(a == b); }

        AllocationCounts* counts;
    };

    template <class Array>
    void AppendRange(Array & array, int count)
    {
        for (int c = 0; c < count; ++c)
            array.push_back(c);
    }

    // Whether every element equals factor times its position.
    template <class Array>
    bool HoldsMultiples(const Array& array, int factor)
    {
        for (size_t c = 0; c < array.size(); ++c)
            if (array[c] != factor * static_cast<int>(c))
                return false;
        return true;
    }

    HVN_TEST(Indexing)
    {
        ::MBlockArray<int, 100> array;
        AppendRange(array, 123);
        CHECK_EQUAL(123u, array.size());
        CHECK(HoldsMultiples(array, 1));
        array[5] = 10;
        CHECK_EQUAL(10, array[5]);
        // Its neighbours, and the first element of the second block, are untouched.
        CHECK_EQUAL(4, array[4]);
        CHECK_EQUAL(6, array[6]);
        CHECK_EQUAL(100, array[100]);
    }

    HVN_TEST(Resizing)
    {
        ::MBlockArray<int, 100> array;
        array.resize(150, 42);
        CHECK_EQUAL(150u, array.size());
        CHECK(std::all_of(array.begin(), array.end(), [](int v) { return v == 42; }));
        CHECK_EQUAL(150, std::distance(array.begin(), array.end()));
    }

    HVN_TEST(Iterating)
    {
        ::MBlockArray<int, 42> array;
        AppendRange(array, 100);
        CHECK_EQUAL(static_cast<std::ptrdiff_t>(array.size()), array.end() - array.begin());
        CHECK_EQUAL(array.back(), *(array.end() - 1));
        bool positions = true;
        for (auto i = array.begin(); i != array.end(); ++i)
            positions = positions && *i == i - array.begin();
        CHECK(positions);

        for (auto i = array.begin(); i != array.end(); ++i)
            *i *= 2;
        CHECK_EQUAL(4, *(array.begin() + 2));
        CHECK_EQUAL(array[array.size() - 50], *(array.end() - 50));
        CHECK_EQUAL(100, *(array.end() - 50));
        CHECK(HoldsMultiples(array, 2));
    }

    HVN_TEST(CopyingAndAssigning)
    {
        ::MBlockArray<int, 42> array42;
        AppendRange(array42, 100);

        const ::MBlockArray<int, 50> array50(array42);
        CHECK_EQUAL(array42.size(), array50.size());
        CHECK(std::equal(array42.begin(), array42.end(), array50.begin(), array50.end()));

        ::MBlockArray<int, 42> doubled(array42);
        for (auto i = doubled.begin(); i != doubled.end(); ++i)
            *i *= 2;
        // The copy is its own storage.
        CHECK(HoldsMultiples(array42, 1));
        array42 = doubled;
        CHECK_EQUAL(100u, array42.size());
        CHECK(HoldsMultiples(array42, 2));
    }

    HVN_TEST(STL)
    {
        ::MBlockArray<int, 42> array1;
        ::MBlockArray<int, 42> array2;
        array1.resize(100, 0);
        array2.resize(100, 0);
        for (size_t c = 0; c < 100; ++c) {
            array1[c] = static_cast<int>(c);
            array2[c] = static_cast<int>(2 * c);
        }
        std::copy(array2.begin(), array2.end(), array1.begin());
        CHECK(HoldsMultiples(array1, 2));
        CHECK(std::binary_search(array1.begin(), array1.end(), 2));
        CHECK(!std::binary_search(array1.begin(), array1.end(), 3));

        ::MBlockArray<int, 60> array3;
        std::copy(array1.begin(), array1.end(), std::back_inserter(array3));
        CHECK_EQUAL(array1.size(), array3.size());
        CHECK(std::equal(array1.begin(), array1.end(), array3.begin(), array3.end()));

        // 37 and 100 are coprime: every value of 0..99 once, scattered.
        ::MBlockArray<int, 42> array4;
        for (int c = 0; c < 100; ++c)
            array4.push_back((c * 37 + 11) % 100);
        std::sort(array4.begin(), array4.end());
        CHECK(std::is_sorted(array4.begin(), array4.end()));
        CHECK(HoldsMultiples(array4, 1));
    }

    HVN_TEST(SwapBug)
    {
        ::MBlockArray<int, 42> array1;
        ::MBlockArray<int, 42> array2;
        array1.resize(100, 0);
        array1.swap(array2);
        array1.push_back(7);
        CHECK_EQUAL(1u, array1.size());
        CHECK_EQUAL(7, array1[0]);
        CHECK_EQUAL(100u, array2.size());
    }

    HVN_TEST(AdvanceBug_154960)
    {
        ::MBlockArray<int, 10> array;
        AppendRange(array, 42);
        auto i = array.begin();
        std::advance(i, 15);
        bool positions = true;
        for (; i != array.begin() + 27; ++i)
            positions = positions && *i == i - array.begin();
        CHECK(positions);
        // Back across a block boundary in one step.
        i -= 13;
        CHECK_EQUAL(14, *i);
    }

    HVN_TEST(Allocators)
    {
        using Alloc = CountingAllocator<MBlockArrayAllocationItem<int, 42>>;
        AllocationCounts counts;
        {
            ::MBlockArray<int, 42, Alloc> array{Alloc(&counts)};
            AppendRange(array, 105);
            CHECK_EQUAL(3u, counts.allocations);
            CHECK_EQUAL(3u, counts.allocatedItems);
            CHECK_EQUAL(0u, counts.deallocations);

            array.clear();
            array.FitBlocksToSize();
            CHECK_EQUAL(counts.allocations, counts.deallocations);
            CHECK_EQUAL(counts.allocatedItems, counts.deallocatedItems);
            CHECK_EQUAL(0u, array.GetBlockCount());
        }
        // Nothing was left for the destructor.
        CHECK_EQUAL(3u, counts.deallocations);
    }
}
