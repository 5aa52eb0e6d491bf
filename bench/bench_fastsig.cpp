// Emission cost of a fastsig signal with 0, 1 and 3 slots against a direct call.
#include <benchmark/benchmark.h>
#include <cstdint>

#include "stdbase/fastsig.h"

namespace {

// Times ten million calls per iteration to one function, directly and then through a signal, with
// both paths adding into this shared sum so the work stays observable.
uint64_t g_sink = 0;

__attribute__((noinline)) void Target(int v)
{
    g_sink += static_cast<uint64_t>(v);
}

void BM_DirectCall(benchmark::State& state)
{
    for (auto _ : state) {
        for (int i = 0; i < 10000000; ++i)
            Target(i);
        benchmark::DoNotOptimize(g_sink);
    }
}
BENCHMARK(BM_DirectCall)->Unit(benchmark::kMillisecond);

void BM_Emit(benchmark::State& state)
{
    fastsig::signal<void(int)> sig;
    // With argument 3 each emission calls Target three times; with 0 only the empty emission is
    // timed.
    for (int64_t s = 0; s < state.range(0); ++s)
        sig.connect([](int v) { Target(v); });
    for (auto _ : state) {
        for (int i = 0; i < 10000000; ++i)
            sig(i);
        benchmark::DoNotOptimize(g_sink);
    }
}
BENCHMARK(BM_Emit)->Arg(0)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);

} // namespace
