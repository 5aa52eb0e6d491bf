// Slice-layer booleans beside Clipper on the same input: uniting many overlapping
// 64-point circles, and clipping hatch vectors by a 1000-point region; and the contour
// clean-up, whose per-point time must stay flat as layers grow.
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>
#include "slicing/operations/M2DSliceOperators.h"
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

// The distance of n slightly slanted hatches spread over the square, whatever their number.
int64_t Spacing(int64_t n)
{
    return 10000000 / n;
}

// A star of 1000 points around the middle of a square of 10^7 units.
std::vector<std::pair<int32_t, int32_t>> Star()
{
    std::vector<std::pair<int32_t, int32_t>> s;
    for (int k = 0; k < 1000; ++k) {
        const double a = -2 * PI * k / 1000, r = k % 2 ? 4e6 : 3e6;
        s.emplace_back(5000000 + int32_t(r * std::cos(a)), 5000000 + int32_t(r * std::sin(a)));
    }
    return s;
}

#ifdef CORVAN_BENCH_CLIPPER
ClipperLib::Paths ToPaths(const std::vector<std::vector<std::pair<int32_t, int32_t>>>& rings)
{
    ClipperLib::Paths paths;
    for (const auto& r : rings) {
        ClipperLib::Path p;
        for (auto [x, y] : r)
            p.emplace_back(x, y);
        paths.push_back(std::move(p));
    }
    return paths;
}

ClipperLib::Paths Hatches(int64_t n)
{
    ClipperLib::Paths lines;
    for (int64_t i = 0; i < n; ++i)
        lines.push_back({{0, i * Spacing(n)}, {10000000, i * Spacing(n) + 7}});
    return lines;
}
#endif

void ToLayer(const std::vector<std::vector<std::pair<int32_t, int32_t>>>& rings, M2DSliceContourLayer& layer)
{
    for (const auto& r : rings) {
        M2DSliceContour* c = layer.AddContour();
        for (auto [x, y] : r)
            c->AddPoint(x, y);
    }
}

// Twice the signed area of a ring (shoelace), exact in 64 bits.
template <class Ring>
int64_t TwiceArea(const Ring& r)
{
    int64_t a = 0;
    for (size_t k = 0; k < r.size(); ++k) {
        const auto& p = r[k];
        const auto& q = r[(k + 1) % r.size()];
        a += int64_t(p.first) * q.second - int64_t(q.first) * p.second;
    }
    return a;
}

// The area of a layer's closed contours, holes taken off (outers and holes wind opposite).
double LayerArea(const M2DSliceContourLayer& layer)
{
    int64_t sum = 0;
    for (const M2DSliceContour* c = layer.head; c; c = c->next) {
        std::vector<std::pair<int32_t, int32_t>> ring;
        const M2DSliceContourPoint* p = c->head;
        for (uint32_t k = 0; k < c->pointCount; ++k, p = M2DSliceContour::Next(p))
            ring.emplace_back(p->x, p->y);
        sum += TwiceArea(ring);
    }
    return std::fabs(double(sum)) / 2;
}

// The area of the union of the rings by Clipper when the benchmark has it; otherwise -1.
double ReferenceUnionArea(const std::vector<std::vector<std::pair<int32_t, int32_t>>>& rings)
{
#ifdef CORVAN_BENCH_CLIPPER
    ClipperLib::Clipper c;
    c.AddPaths(ToPaths(rings), ClipperLib::ptSubject, true);
    ClipperLib::Paths out;
    c.Execute(ClipperLib::ctUnion, out, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    double area = 0;
    for (const auto& p : out)
        area += ClipperLib::Area(p);
    return std::fabs(area);
#else
    (void)rings;
    return -1;
#endif
}

void BM_UniteContours(benchmark::State& state)
{
    const auto rings = Circles(state.range(0));
    M2DSliceContourLayer layer;
    for (auto _ : state) {
        state.PauseTiming();
        layer.DeleteAllContours();
        ToLayer(rings, layer);
        state.ResumeTiming();
        UniteContours(layer);
        benchmark::DoNotOptimize(layer.head);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
    // Outside the timing: the union covers what Clipper's covers, and never less than
    // the largest circle nor more than all of them.
    const double area = LayerArea(layer), reference = ReferenceUnionArea(rings);
    double largest = 0, total = 0;
    for (const auto& r : rings) {
        const double a = std::fabs(double(TwiceArea(r))) / 2;
        largest = std::max(largest, a);
        total += a;
    }
    if (!(area >= largest && area <= total) || (reference >= 0 && std::fabs(area - reference) > 1e-4 * reference))
        state.SkipWithError(("union area " + std::to_string(area) + " against " + std::to_string(reference) + " in [" +
                             std::to_string(largest) + ", " + std::to_string(total) + "]")
                                .c_str());
    state.counters["area_vs_reference"] = reference > 0 ? area / reference : 0;
}
BENCHMARK(BM_UniteContours)->Arg(10000)->Unit(benchmark::kMillisecond);

// The length along x of the hatches inside the star, from Clipper when the benchmark has
// it (with the number of pieces); otherwise -1.
std::pair<double, size_t> ReferenceClippedLength(int64_t n)
{
#ifdef CORVAN_BENCH_CLIPPER
    const ClipperLib::Path star = ToPaths({Star()})[0];
    const ClipperLib::Paths lines = Hatches(n);
    ClipperLib::Clipper c;
    c.AddPaths(lines, ClipperLib::ptSubject, false);
    c.AddPath(star, ClipperLib::ptClip, true);
    ClipperLib::PolyTree tree;
    c.Execute(ClipperLib::ctIntersection, tree, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    ClipperLib::Paths open;
    ClipperLib::OpenPathsFromPolyTree(tree, open);
    double length = 0;
    for (const auto& p : open)
        for (size_t k = 1; k < p.size(); ++k)
            length += std::fabs(double(p[k].X - p[k - 1].X));
    return {length, open.size()};
#else
    (void)n;
    return {-1, 0};
#endif
}

void BM_ClipVectors(benchmark::State& state)
{
    const int64_t n = state.range(0);
    M2DSliceContourLayer region;
    ToLayer({Star()}, region);
    M2DSliceVectorLayer vectors;
    for (auto _ : state) {
        state.PauseTiming();
        vectors.DeleteAllBlocks();
        M2DSliceVectorBlock* b = vectors.AddBlock();
        for (int64_t i = 0; i < n; ++i)
            b->push_back({0, int32_t(i * Spacing(n)), 10000000, int32_t(i * Spacing(n)) + 7});
        state.ResumeTiming();
        ClipVectors(vectors, region);
        benchmark::DoNotOptimize(b->size());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * n);
    // Outside the timing: the kept pieces lie inside the star's bounds and add up to
    // Clipper's length, give or take a unit at each cut.
    double length = 0;
    size_t pieces = 0;
    for (const M2DSliceVectorBlock* b = vectors.head; b; b = b->next)
        for (const M2DSliceVector& v : *b) {
            if (std::min(v.x1, v.x2) < 1000000 || std::max(v.x1, v.x2) > 9000000) {
                state.SkipWithError("a piece outside the region");
                return;
            }
            length += std::fabs(double(v.x2) - v.x1);
            ++pieces;
        }
    const auto [reference, referencePieces] = ReferenceClippedLength(n);
    if (pieces == 0 || (reference >= 0 && std::fabs(length - reference) > 2.0 * double(pieces + referencePieces)))
        state.SkipWithError(("clipped length " + std::to_string(length) + " in " + std::to_string(pieces) +
                             " pieces against " + std::to_string(reference) + " in " +
                             std::to_string(referencePieces))
                                .c_str());
    state.counters["pieces"] = double(pieces);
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
        // Outside the timing: every circle is back to its 64 points.
        state.PauseTiming();
        uint32_t contours = 0;
        for (const M2DSliceContour* c = layer.head; c; c = c->next, ++contours)
            if (c->pointCount != 64)
                state.SkipWithError("cleaning left or took points");
        if (contours != rings.size())
            state.SkipWithError("cleaning lost contours");
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0) * 64 * 3);
}
BENCHMARK(BM_CleanContourLayer)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

#ifdef CORVAN_BENCH_CLIPPER
void BM_ClipperUnion(benchmark::State& state)
{
    const ClipperLib::Paths paths = ToPaths(Circles(state.range(0)));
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
    const ClipperLib::Path star = ToPaths({Star()})[0];
    const ClipperLib::Paths lines = Hatches(n);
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
