// Slice-layer booleans beside Clipper on the same input: uniting many overlapping
// 64-point circles, and clipping hatch vectors by a 1000-point region; and the contour
// clean-up, whose per-point time must stay flat as layers grow.
#include <benchmark/benchmark.h>
#include <cmath>
#include <random>
#include <vector>
#include "slicing/M2DSliceOperators.h"
#ifdef CORVAN_BENCH_CLIPPER
#include <polyclipping/clipper.hpp>
#endif

namespace {

constexpr double PI = 3.14159265358979323846;

// n clockwise 64-point circles of radius 3000 over a square where neighbours overlap.
std::vector<std::vector<std::pair<int32_t, int32_t>>> Circles(int64_t n)
{
    std::mt19937 rng{7};
    const int32_t side = int32_t(std::sqrt(double(n)) * 4000);
    std::uniform_int_distribution<int32_t> pos(0, side);
    std::vector<std::vector<std::pair<int32_t, int32_t>>> out{size_t(n)};
    for (auto& c : out) {
        const int32_t cx = pos(rng), cy = pos(rng);
        for (int k = 0; k < 64; ++k) {
            const double a = -2 * PI * k / 64;
            c.emplace_back(cx + int32_t(std::lround(3000 * std::cos(a))), cy + int32_t(std::lround(3000 * std::sin(a))));
        }
    }
    return out;
}

void ToLayer(const std::vector<std::vector<std::pair<int32_t, int32_t>>>& rings, M2DSliceContourLayer& layer)
{
    for (const auto& r : rings) {
        M2DSliceContour* c = layer.AddContour();
        for (auto [x, y] : r)
            c->AddPoint(x, y);
    }
}

void BM_UniteContours(benchmark::State& state)
{
    const auto rings = Circles(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        M2DSliceContourLayer layer;
        ToLayer(rings, layer);
        state.ResumeTiming();
        UniteContours(layer);
        benchmark::DoNotOptimize(layer.head);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_UniteContours)->Arg(10000)->Unit(benchmark::kMillisecond);

// A star of 1000 points around the middle of a square of 10^5 horizontal hatches.
std::vector<std::pair<int32_t, int32_t>> Star()
{
    std::vector<std::pair<int32_t, int32_t>> s;
    for (int k = 0; k < 1000; ++k) {
        const double a = -2 * PI * k / 1000, r = k % 2 ? 4e6 : 3e6;
        s.emplace_back(5000000 + int32_t(r * std::cos(a)), 5000000 + int32_t(r * std::sin(a)));
    }
    return s;
}

void BM_ClipVectors(benchmark::State& state)
{
    const int64_t n = state.range(0);
    M2DSliceContourLayer region;
    ToLayer({Star()}, region);
    for (auto _ : state) {
        state.PauseTiming();
        M2DSliceVectorLayer vectors;
        M2DSliceVectorBlock* b = vectors.AddBlock();
        for (int64_t i = 0; i < n; ++i)
            b->push_back({0, int32_t(i * 100), 10000000, int32_t(i * 100) + 7});
        state.ResumeTiming();
        ClipVectors(vectors, region);
        benchmark::DoNotOptimize(b->size());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * n);
}
BENCHMARK(BM_ClipVectors)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_CleanContourLayer(benchmark::State& state)
{
    // Circles with every point doubled and a collinear midpoint on every edge.
    const auto rings = Circles(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        M2DSliceContourLayer layer;
        for (const auto& r : rings) {
            M2DSliceContour* c = layer.AddContour();
            for (size_t k = 0; k < r.size(); ++k) {
                const auto [x, y] = r[k];
                const auto [nx, ny] = r[(k + 1) % r.size()];
                c->AddPoint(x, y);
                c->AddPoint(x, y);
                c->AddPoint((x + nx) / 2, (y + ny) / 2);
            }
        }
        state.ResumeTiming();
        CleanContourLayer(layer);
        benchmark::DoNotOptimize(layer.head);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0) * 64 * 3);
}
BENCHMARK(BM_CleanContourLayer)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

#ifdef CORVAN_BENCH_CLIPPER
void BM_ClipperUnion(benchmark::State& state)
{
    const auto rings = Circles(state.range(0));
    ClipperLib::Paths paths;
    for (const auto& r : rings) {
        ClipperLib::Path p;
        for (auto [x, y] : r)
            p.emplace_back(x, y);
        paths.push_back(std::move(p));
    }
    for (auto _ : state) {
        ClipperLib::Clipper c;
        c.AddPaths(paths, ClipperLib::ptSubject, true);
        ClipperLib::Paths out;
        c.Execute(ClipperLib::ctUnion, out, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
        benchmark::DoNotOptimize(out.size());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_ClipperUnion)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_ClipperClipLines(benchmark::State& state)
{
    const int64_t n = state.range(0);
    ClipperLib::Path star;
    for (auto [x, y] : Star())
        star.emplace_back(x, y);
    ClipperLib::Paths lines;
    for (int64_t i = 0; i < n; ++i)
        lines.push_back({{0, i * 100}, {10000000, i * 100 + 7}});
    for (auto _ : state) {
        ClipperLib::Clipper c;
        c.AddPaths(lines, ClipperLib::ptSubject, false);
        c.AddPath(star, ClipperLib::ptClip, true);
        ClipperLib::PolyTree tree;
        c.Execute(ClipperLib::ctIntersection, tree, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
        benchmark::DoNotOptimize(tree.Total());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * n);
}
BENCHMARK(BM_ClipperClipLines)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
#endif

} // namespace
