// Border operations on support-sized inputs: many small overlapping outlines (a few
// nested ones among them) united, oriented by nesting and tested for points. Items are
// contours, so the per-item time shows how the cost grows with their number.
#include <benchmark/benchmark.h>
#include <cmath>
#include <random>
#include <vector>
#include "kernel/polygon2d/M2dBorderOperations.h"

namespace {

// n contours: octagons of radius 2000 to 6000 over a square that grows with their number;
// every fifth one is given against its role's orientation.
void Fill(MIntBorder& border, int64_t n)
{
    std::mt19937 rng{uint32_t(n)};
    const int32_t side = int32_t(std::sqrt(double(n)) * 8000);
    std::uniform_int_distribution<int32_t> pos(0, side), radius(2000, 6000);
    static const int dx[8] = {0, 7, 10, 7, 0, -7, -10, -7};
    static const int dy[8] = {10, 7, 0, -7, -10, -7, 0, 7};
    for (int64_t i = 0; i < n; ++i) {
        const int32_t cx = pos(rng), cy = pos(rng), r = radius(rng);
        MIntBorderContour* c = border.AddContour();
        for (int k = 0; k < 8; ++k) {
            const int j = i % 5 == 0 ? 7 - k : k;
            c->AddPoint(nullptr, cx + dx[j] * r / 10, cy + dy[j] * r / 10);
        }
    }
}

// Times `run` on a fresh copy of n contours per iteration.
template <class Run>
void OnCopies(benchmark::State& state, Run&& run)
{
    MIntBorder source;
    Fill(source, state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        MIntBorder b;
        b.CopyFrom(source);
        state.ResumeTiming();
        run(b);
        benchmark::DoNotOptimize(b.head);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}

void BM_UniteBorder(benchmark::State& state)
{
    OnCopies(state, [](MIntBorder& b) { UniteBorder(b); });
}
BENCHMARK(BM_UniteBorder)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);

void BM_OrientBorderByNesting(benchmark::State& state)
{
    OnCopies(state, [](MIntBorder& b) { OrientBorderByNesting(b); });
}
BENCHMARK(BM_OrientBorderByNesting)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);

void BM_PointsInsideBorder(benchmark::State& state)
{
    MIntBorder b;
    Fill(b, state.range(0));
    std::mt19937 rng{5};
    const int32_t side = int32_t(std::sqrt(double(state.range(0))) * 8000);
    std::uniform_int_distribution<int32_t> pos(0, side);
    std::vector<CONTOUR_POINT> points(size_t(state.range(0)));
    for (CONTOUR_POINT& p : points)
        p = {pos(rng), pos(rng)};
    std::vector<bool> inside;
    for (auto _ : state) {
        PointsInsideBorder(b, points, inside);
        benchmark::DoNotOptimize(inside.size());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_PointsInsideBorder)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);

} // namespace
