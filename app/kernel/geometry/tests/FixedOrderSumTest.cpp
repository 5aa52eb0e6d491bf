/*
 * Checks that SumInFixedBlocks gives bit-identical results with 1, 3 and 4 threads, for plain
 * numbers and for a type with its own addition. Floating-point addition depends on its order, so
 * the comparisons are exact on purpose.
 */
#include <gtest/gtest.h>

#include <omp.h>

#include <cstdint>
#include <vector>

#include "kernel/geometry/FixedOrderSum.h"

namespace {

struct Pair {
    double a = 0, b = 0;
};
Pair operator+(const Pair& x, const Pair& y)
{
    return {x.a + y.a, x.b + y.b};
}

// Values over many orders of magnitude, so that adding them in another order changes the
// last bits of the sum.
double ValueAt(int64_t i)
{
    uint32_t seed = uint32_t(i) * 2654435761u + 12345u;
    seed ^= seed >> 13, seed *= 1664525u;
    const double mantissa = double(seed >> 8) / double(1u << 24) - 0.5;
    return mantissa * double(int64_t(1) << (seed % 40));
}

} // namespace

TEST(FixedOrderSum, TheSumIsTheSameToTheLastBitOnAnyNumberOfThreads)
{
    // No values, less than a block, exactly one, and several with a short last one.
    const int64_t counts[] = {0, 1, 1000, kFixedSumBlock, 7 * kFixedSumBlock + 17};
    const int saved = omp_get_max_threads();
    for (const int64_t n : counts) {
        double first = 0;
        Pair firstPair;
        for (const int threads : {1, 3, 4}) {
            omp_set_num_threads(threads);
            // One counter for each index, so threads working on different indices write to
            // different elements.
            std::vector<int> calls(static_cast<size_t>(n), 0);
            const double sum = SumInFixedBlocks(n, [&](int64_t i) {
                ++calls[size_t(i)];
                return ValueAt(i);
            });
            const Pair pair = SumInFixedBlocks(n, [&](int64_t i) { return Pair{ValueAt(i), -ValueAt(i + 1)}; });
            // The run on one thread sets the reference, so 1 has to stay first in the list.
            if (threads == 1) {
                first = sum, firstPair = pair;
                continue;
            }
            EXPECT_EQ(sum, first) << n << " values, " << threads << " threads";
            EXPECT_EQ(pair.a, firstPair.a) << n << " values, " << threads << " threads";
            EXPECT_EQ(pair.b, firstPair.b) << n << " values, " << threads << " threads";
            EXPECT_EQ(std::vector<int>(static_cast<size_t>(n), 1), calls) << n << " values: each value taken once";
        }
        if (n == 0)
            EXPECT_EQ(first, 0.0);
        if (n == 1)
            EXPECT_EQ(first, ValueAt(0));
    }
    // The thread limit would otherwise carry over to tests that run later in this process.
    omp_set_num_threads(saved);
}
