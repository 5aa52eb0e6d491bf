// The scan-line hatcher over 64-point circles handed over in random order, 1000 and 4000
// of them over an area that grows with their number, so that each edge meets as many lines
// at both sizes; beside Clipper (libpolyclipping) clipping the same grid of lines, as open
// paths, by the circles under the even-odd rule. Before timing, the total length of the
// hatch is checked against Clipper's (each piece may differ by the rounding of its ends).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <utility>
#include <vector>

#include "machines/hatching/ScanLineHatcher.h"
#ifdef CORVAN_BENCH_CLIPPER
#include <polyclipping/clipper.hpp>
#endif

namespace {

constexpr int kPoints = 64;
constexpr int32_t kSpacing = 1000;
constexpr double kRadius = 30000;

using Ring = std::vector<std::pair<int32_t, int32_t>>;

// Centres spread so that about a tenth of the area is covered, overlaps included.
std::vector<Ring> Circles(int n, int32_t& side)
{
    side = int32_t(std::sqrt(double(n)) * 3 * kRadius);
    std::mt19937 random(5);
    std::uniform_int_distribution<int32_t> position(0, side);
    std::vector<Ring> rings{size_t(n)};
    for (Ring& r : rings) {
        const int32_t cx = position(random), cy = position(random);
        for (int k = 0; k < kPoints; ++k) {
            const double a = 2 * M_PI * k / kPoints;
            r.emplace_back(cx + int32_t(std::lround(kRadius * std::cos(a))),
                           cy + int32_t(std::lround(kRadius * std::sin(a))));
        }
    }
    return rings;
}

double Hatch(const std::vector<Ring>& rings, HatchLines& lines)
{
    ScanLineHatcher hatcher(lines);
    hatcher.Begin(0, kSpacing);
    for (const Ring& r : rings) {
        for (auto [x, y] : r)
            hatcher.AddPoint(x, y);
        hatcher.EndContour();
    }
    hatcher.Finish();
    double length = 0;
    for (const HatchLines::Segment& s : lines.segments)
        length += double(s.second) - s.first;
    return length;
}

#ifdef CORVAN_BENCH_CLIPPER
// The lines x = k s over the area, and the rings, as Clipper's paths.
std::pair<ClipperLib::Paths, ClipperLib::Paths> ClipperInput(const std::vector<Ring>& rings, int32_t side)
{
    ClipperLib::Paths lines, closed;
    const int32_t margin = int32_t(2 * kRadius);
    for (int64_t x = -margin / kSpacing * kSpacing; x <= side + margin; x += kSpacing)
        lines.push_back({{x, -margin}, {x, side + margin}});
    for (const Ring& r : rings) {
        ClipperLib::Path p;
        for (auto [x, y] : r)
            p.emplace_back(x, y);
        closed.push_back(std::move(p));
    }
    return {std::move(lines), std::move(closed)};
}

double Clip(const ClipperLib::Paths& lines, const ClipperLib::Paths& rings, size_t& pieces)
{
    ClipperLib::Clipper c;
    c.AddPaths(lines, ClipperLib::ptSubject, false);
    c.AddPaths(rings, ClipperLib::ptClip, true);
    ClipperLib::PolyTree tree;
    c.Execute(ClipperLib::ctIntersection, tree, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
    ClipperLib::Paths open;
    ClipperLib::OpenPathsFromPolyTree(tree, open);
    double length = 0;
    for (const auto& p : open)
        for (size_t k = 1; k < p.size(); ++k)
            length += std::fabs(double(p[k].Y - p[k - 1].Y));
    pieces = open.size();
    return length;
}
#endif

void Check(const std::vector<Ring>& rings, int32_t side)
{
#ifdef CORVAN_BENCH_CLIPPER
    HatchLines lines;
    const double ours = Hatch(rings, lines);
    const auto [gridLines, closed] = ClipperInput(rings, side);
    size_t pieces = 0;
    const double theirs = Clip(gridLines, closed, pieces);
    const double slack = 4.0 * double(std::max(pieces, lines.segments.size()));
    if (std::fabs(ours - theirs) > slack) {
        std::fprintf(stderr, "hatch length %.0f (%zu pieces), Clipper's %.0f (%zu pieces)\n", ours,
                     lines.segments.size(), theirs, pieces);
        std::abort();
    }
#else
    (void)rings;
    (void)side;
#endif
}

void BM_ScanLineHatcher(benchmark::State& state)
{
    int32_t side = 0;
    const std::vector<Ring> rings = Circles(int(state.range(0)), side);
    Check(rings, side);
    HatchLines lines;
    for (auto _ : state)
        benchmark::DoNotOptimize(Hatch(rings, lines));
    const double edges = double(rings.size()) * kPoints;
    state.counters["segments"] = double(lines.segments.size());
    state.counters["ns_per_edge"] =
        benchmark::Counter(edges * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

#ifdef CORVAN_BENCH_CLIPPER
void BM_ClipperLineGrid(benchmark::State& state)
{
    int32_t side = 0;
    const std::vector<Ring> rings = Circles(int(state.range(0)), side);
    const auto [lines, closed] = ClipperInput(rings, side);
    size_t pieces = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(Clip(lines, closed, pieces));
    const double edges = double(rings.size()) * kPoints;
    state.counters["segments"] = double(pieces);
    state.counters["ns_per_edge"] =
        benchmark::Counter(edges * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ClipperLineGrid)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);
#endif

} // namespace

BENCHMARK(BM_ScanLineHatcher)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);
