// The shell joiner's stitching of a long straight crack along y between two flat strips:
// every edge's x range meets every other's there, so the pair search must not be a scan
// of all open edges. The result is checked outside the timed loop: every pair of facing
// corners welded. No peer: no outside library stitches border cracks this way.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "kernel/boolean/operator/MStlShellJoiner.h"
#include "kernel/mesh/core/MStlBase.h"

namespace {

constexpr int32_t kStep = 10000, kWidth = 20000, kGap = 500;

// Two strips of n quads each, x in [0, w] and [w + gap, 2 w + gap], facing up.
void Crack(MStlBase& m, int n)
{
    for (int side = 0; side < 2; ++side) {
        const int32_t x0 = side * (kWidth + kGap), x1 = x0 + kWidth;
        for (int i = 0; i < n; ++i) {
            const int32_t y0 = i * kStep, y1 = y0 + kStep;
            m.AddTriangle(x0, y0, 0, x1, y0, 0, x1, y1, 0);
            m.AddTriangle(x0, y0, 0, x1, y1, 0, x0, y1, 0);
        }
    }
}

int32_t Stitch(MStlBase& mesh)
{
    MStlShellJoiner j;
    j.mesh = &mesh;
    j.distance = 2 * kGap;
    j.delta = kGap;
    j.cosAngle = 0.9;
    j.Run();
    return j.weldedPoints;
}

void BM_StitchStraightCrack(benchmark::State& state)
{
    const int n = int(state.range(0));
    {
        MStlBase check;
        Crack(check, n);
        if (Stitch(check) != n + 1) {
            state.SkipWithError("not every pair of facing corners was welded");
            return;
        }
    }
    for (auto _ : state) {
        state.PauseTiming();
        MStlBase mesh;
        Crack(mesh, n);
        state.ResumeTiming();
        benchmark::DoNotOptimize(Stitch(mesh));
        state.PauseTiming();
        mesh.Clear(true);
        state.ResumeTiming();
    }
    state.counters["crack_edges"] = 2.0 * n;
    state.counters["per_edge"] =
        benchmark::Counter(2.0 * n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_StitchStraightCrack)->Arg(25000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
