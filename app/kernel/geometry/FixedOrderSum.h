#pragma once
// Sums of many floating-point values that come out the same to the last bit on any number of
// threads. A reduction adds in an order that depends on how the values are shared among the
// threads, so a part measured or smoothed on a 4-core and on a 16-core machine would differ
// in the last bits; here the values are summed in blocks of a fixed size, each block in
// order, and the block sums in order. Only the blocks are shared among the threads, so the
// order of the additions, and with it the result, depends on the count of values alone.
#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <vector>

constexpr int64_t kFixedSumBlock = 4096;

// The sum of valueOf(0) .. valueOf(n - 1), each called once, on any thread. The value type
// needs `+` and a value-initialised zero (a plain double, or a small struct of them).
template <class ValueOf>
auto SumInFixedBlocks(int64_t n, const ValueOf& valueOf) -> std::decay_t<decltype(valueOf(int64_t(0)))>
{
    using Value = std::decay_t<decltype(valueOf(int64_t(0)))>;
    const int64_t blocks = n > 0 ? (n + kFixedSumBlock - 1) / kFixedSumBlock : 0;
    std::vector<Value> blockSum(static_cast<size_t>(blocks), Value{});
#pragma omp parallel for schedule(static) if (blocks > 1)
    for (int64_t b = 0; b < blocks; ++b) {
        Value sum{};
        for (int64_t i = b * kFixedSumBlock, end = std::min(n, i + kFixedSumBlock); i < end; ++i)
            sum = sum + valueOf(i);
        blockSum[static_cast<size_t>(b)] = sum;
    }
    Value total{};
    for (const Value& v : blockSum)
        total = total + v;
    return total;
}
