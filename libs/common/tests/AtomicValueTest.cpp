/*
 * Exercises the 32-bit, fast 64-bit and slow 64-bit progress counters and the processor check for
 * the fast one. The typed tests put the three counters through the same concurrent adds and
 * uncontended stores. The others pin down what differs: wrapping at 32 bits, 64-bit reads that do
 * not tear, and a store that gives up while the mutex is held.
 */
#include "common/progress/AtomicValue.h"

#include <future>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

using namespace Private;

namespace {

TEST(AtomicValueCheck, VendorAndCompareExchangeBit)
{
    // Vendor and bit 8 of edx must both match: 0xFFFFFEFF has every bit except that one and fails.
    // The vendor comparison is case-sensitive.
    struct Case {
        const char* vendor;
        uint32_t edx;
        bool fast;
    } cases[] = {
        {"GenuineIntel", 1u << 8, true},  {"AuthenticAMD", 1u << 8, true}, {"CyrixInstead", 0xFFFFFFFFu, true},
        {"GenuineIntel", 0xFFFFFEFFu, false}, {"HygonGenuine", 1u << 8, false}, {"CentaurHauls", 1u << 8, false},
        {"genuineintel", 1u << 8, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsAtomicValue64FastProcessor(c.vendor, c.edx), c.fast) << c.vendor;
}

TEST(AtomicValueCheck, DetectionIsRepeatable)
{
    const bool settled = atomicValue64FastSupported;
    DetectAtomicValue64Fast();
    EXPECT_EQ(atomicValue64FastSupported, settled);
}

TEST(AtomicValue32, TakesTheLowBits)
{
    AtomicValue32 v;
    EXPECT_EQ(v.Add(4294967296ull), 0u);
    EXPECT_EQ(v.Increment(), 1u);
    // 2^32 + 7 leaves 7 in the low 32 bits; adding 2^32 - 1 then gives 2^32 + 6, which wraps to 6.
    EXPECT_TRUE(v.TrySet(4294967296ull + 7));
    EXPECT_EQ(v.Load(), 7u);
    EXPECT_EQ(v.Add(0xFFFFFFFFull), 6u); // wraps modulo 2^32
}

template <class Counter>
class Counters : public ::testing::Test {};
using CounterTypes = ::testing::Types<AtomicValue32, AtomicValue64Fast, AtomicValue64Slow>;
TYPED_TEST_SUITE(Counters, CounterTypes);

TYPED_TEST(Counters, ConcurrentAddsLoseNothing)
{
    TypeParam counter;
    constexpr int threads = 8, per = 20000;
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) {
        pool.emplace_back([&] {
            for (int i = 0; i < per; ++i) {
                if (i % 2)
                    counter.Increment();
                else
                    counter.Add(3);
            }
        });
    }
    for (auto& t : pool)
        t.join();
    // Half of the calls add 1 and half add 3, so the average is 2: 8 * 20000 * 2 = 320000.
    EXPECT_EQ(counter.Load(), static_cast<uint64_t>(threads) * per * 2);
}

TYPED_TEST(Counters, TrySetStoresWhenUncontended)
{
    TypeParam counter;
    counter.Add(5);
    EXPECT_TRUE(counter.TrySet(2));
    EXPECT_EQ(counter.Load(), 2u);
}

TEST(AtomicValue64Fast, LoadNeverMixesHalves)
{
    AtomicValue64Fast v;
    // The 1001st increment crosses 2^32. A read pairing an old half with a new one would land near
    // 0 or near 2^33, outside the range checked below.
    v.TrySet(0xFFFFFFFFull - 1000);
    std::atomic<bool> done{false};
    std::thread adder([&] {
        for (int i = 0; i < 2000; ++i)
            v.Increment();
        done = true;
    });
    while (!done) {
        const uint64_t x = v.Load();
        EXPECT_TRUE(x >= 0xFFFFFFFFull - 1000 && x <= 0xFFFFFFFFull + 1000) << x;
    }
    adder.join();
    EXPECT_EQ(v.Load(), 0xFFFFFFFFull + 1000);
}

// Stands in for another thread inside Add: it holds the counter's mutex.
struct SlowProbe : AtomicValue64Slow {
    using AtomicValue64Slow::m_mutex;
};

TEST(AtomicValue64Slow, TrySetDuringAnotherThreadsAddFails)
{
    SlowProbe v;
    v.Add(10);
    std::promise<void> holding, release;
    std::thread inside([&] {
        boost::mutex::scoped_lock lock(v.m_mutex);
        holding.set_value();
        release.get_future().wait();
    });
    // The mutex is surely held from here until release is set, which happens after TrySet; a
    // TrySet that waited for the lock would hang the test.
    holding.get_future().wait();
    EXPECT_FALSE(v.TrySet(99));
    release.set_value();
    inside.join();
    EXPECT_EQ(v.Load(), 10u);
    EXPECT_TRUE(v.TrySet(99));
    EXPECT_EQ(v.Load(), 99u);
}

} // namespace
