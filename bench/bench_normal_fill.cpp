// The normal-based hole filler on one round hole of 10^4 to 10^6 free points: the first
// guess (propagated planes and smoothing) must stay close to linear in the point count;
// the whole fill, with its search, is measured on the smaller holes.
#include <benchmark/benchmark.h>
#include <cmath>
#include "kernel/field2d/tests/FieldFixtures.h"
#include "kernel/repair/MNormalBasedHoleFiller.h"

namespace {

// A square grid over the bottom cap of a sphere, the disc in the middle free, about
// `freePoints` of them; clockwise triangles (facing -z).
M2dField SphereHole(int64_t freePoints)
{
    const double h = 1000;
    const double r = std::sqrt(double(freePoints) / M_PI) * h;
    const int n = int(2 * (r / h) + 8) & ~1;
    const double radius = 20 * r;
    const double o = -0.5 * n * h;
    return fieldfixtures::Grid(
        n, h, o,
        [&](int i, int j) {
            const double x = o + i * h, y = o + j * h;
            return x * x + y * y < r * r ? FIELD_POINT_FREE : FIELD_POINT_RIM;
        },
        [&](double x, double y) { return radius - std::sqrt(radius * radius - x * x - y * y); });
}

void BM_NormalFill_FirstGuess(benchmark::State& state)
{
    const M2dField base = SphereHole(state.range(0));
    int64_t freeCount = 0;
    for (const M2dFieldPoint& p : base.Points())
        freeCount += p.IsFree();
    for (auto _ : state) {
        state.PauseTiming();
        M2dField f = base;
        MNormalBasedHoleFiller filler;
        filler.GetParameter().field = &f;
        if (!filler.PrepareNormalBasedFill())
            state.SkipWithError("preparation failed");
        state.ResumeTiming();
        filler.InitialGuess();
        benchmark::DoNotOptimize(filler.GetParameter().values.data());
    }
    state.counters["free_points"] = double(freeCount);
    state.counters["per_point"] =
        benchmark::Counter(double(freeCount), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_NormalFill_FirstGuess)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_NormalFill_Whole(benchmark::State& state)
{
    const M2dField base = SphereHole(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        M2dField f = base;
        state.ResumeTiming();
        MNormalBasedHoleFiller filler;
        if (!filler.Fill(f))
            state.SkipWithError("fill failed");
    }
}
BENCHMARK(BM_NormalFill_Whole)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
