// The flat fill of a parting-surface side: outlines with holes (jagged or smooth, a few
// large holes or many small ones), bridged and ear clipped by the 2D field's contour
// triangulation, beside CGAL's constrained Delaunay triangulation of the same polygons. Each result is checked before it is timed: n + 2h - 2 triangles
// (n points, h holes) covering exactly the polygon's area, none turned over.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

#include "kernel/field2d/M2dContourTriangulation.h"
#include "kernel/field2d/MtlSingleBorder.h"

#ifdef CORVAN_BENCH_CGAL
#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#endif

namespace {

struct RingPoint {
    int64_t x, y;
};

// A ring of `n` points around (cx, cy): a circle of radius r with radial noise of up to
// `noise` times r, clockwise (y upwards) for an outer ring, counter-clockwise for a hole.
std::vector<RingPoint> NoisyRing(std::mt19937& random, double cx, double cy, double r, int n, bool clockwise,
                                 double noise)
{
    std::uniform_real_distribution<double> offset(-noise * r, noise * r);
    std::vector<RingPoint> ring;
    ring.reserve(size_t(n));
    for (int k = 0; k < n; ++k) {
        const double a = (clockwise ? -1.0 : 1.0) * 2 * M_PI * k / n;
        const double rr = r + offset(random);
        ring.push_back({std::llround(cx + rr * std::cos(a)), std::llround(cy + rr * std::sin(a))});
    }
    return ring;
}

// A square of side 2r around (cx, cy) with `n` points spaced evenly along its sides (most
// of them collinear), as a border refined to the node distance has them.
std::vector<RingPoint> RefinedSquare(double cx, double cy, double r, int n, bool clockwise)
{
    const int perSide = std::max(1, n / 4);
    const double corners[5][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
    std::vector<RingPoint> ring;
    for (int side = 0; side < 4; ++side)
        for (int k = 0; k < perSide; ++k) {
            const double t = double(k) / perSide;
            const double* a = corners[side];
            const double* b = corners[side + 1];
            ring.push_back(
                {std::llround(cx + r * (a[0] + (b[0] - a[0]) * t)), std::llround(cy + r * (a[1] + (b[1] - a[1]) * t))});
        }
    if (!clockwise)
        std::reverse(ring.begin(), ring.end());
    return ring;
}

// About `points` points: an outer ring of half of them and `side` x `side` holes of the
// rest on a grid well inside it. Shape 0: every ring jagged (radial noise of a tenth of
// its radius, far above the spacing of its points); shape 1: smooth rings (noise of a
// thousandth), as a parting line of many openings gives them; shape 2: refined squares.
std::vector<std::vector<RingPoint>> OutlineWithHoles(int64_t points, int shape, int side)
{
    if (shape == 2) {
        const int holes = side * side;
        const int outerCount = int(points / 2);
        const int holeCount = std::max(4, int((points - outerCount) / holes));
        const double R = 1e7, pitch = 1.2 * R / side;
        std::vector<std::vector<RingPoint>> rings;
        rings.push_back(RefinedSquare(0, 0, R, outerCount, true));
        for (int i = 0; i < side; ++i)
            for (int j = 0; j < side; ++j)
                rings.push_back(RefinedSquare((i - (side - 1) / 2.0) * pitch, (j - (side - 1) / 2.0) * pitch,
                                              0.3 * pitch, holeCount, false));
        return rings;
    }
    std::mt19937 random{uint32_t(points + side)};
    const double noise = shape == 0 ? 0.1 : 0.001;
    const int holes = side * side;
    const int outerCount = int(points / 2);
    const int holeCount = std::max(3, int((points - outerCount) / holes));
    const double R = 1e7, pitch = 1.2 * R / side;
    std::vector<std::vector<RingPoint>> rings;
    rings.push_back(NoisyRing(random, 0, 0, R, outerCount, true, noise));
    for (int i = 0; i < side; ++i)
        for (int j = 0; j < side; ++j)
            rings.push_back(NoisyRing(random, (i - (side - 1) / 2.0) * pitch, (j - (side - 1) / 2.0) * pitch,
                                      0.3 * pitch, holeCount, false, noise));
    return rings;
}

size_t CountPoints(const std::vector<std::vector<RingPoint>>& rings)
{
    size_t n = 0;
    for (const auto& r : rings)
        n += r.size();
    return n;
}

// Twice the area inside the outer ring and outside the holes.
__int128 TwiceArea(const std::vector<std::vector<RingPoint>>& rings)
{
    __int128 total = 0;
    for (size_t i = 0; i < rings.size(); ++i) {
        __int128 a = 0;
        const auto& r = rings[i];
        for (size_t k = 0; k < r.size(); ++k) {
            const RingPoint& p = r[k];
            const RingPoint& q = r[(k + 1) % r.size()];
            a += __int128(p.x) * q.y - __int128(q.x) * p.y;
        }
        total += i == 0 ? (a < 0 ? -a : a) : -(a < 0 ? -a : a);
    }
    return total;
}

// The rings as a contour set; each point's payload is its index among all points.
void FillBorder(MtlSinglePartingBorder& border, const std::vector<std::vector<RingPoint>>& rings)
{
    uint32_t index = 0;
    for (const auto& r : rings) {
        MtlSingleBorderContour* c = border.AddContour();
        for (const RingPoint& p : r) {
            MtlSinglePartingBorderElement e;
            e.fieldPoint = index++;
            c->AddPoint(e, double(p.x), double(p.y));
        }
    }
}

// The triangles (three payloads each) cover the polygon exactly, all turned one way.
bool CoversThePolygon(const std::vector<MtlSinglePartingBorderElement>& corners, const std::vector<RingPoint>& at,
                      __int128 area)
{
    __int128 sum = 0;
    int sign = 0;
    for (size_t t = 0; t + 2 < corners.size(); t += 3) {
        const RingPoint& a = at[corners[t].fieldPoint];
        const RingPoint& b = at[corners[t + 1].fieldPoint];
        const RingPoint& c = at[corners[t + 2].fieldPoint];
        const __int128 twice = __int128(b.x - a.x) * (c.y - a.y) - __int128(b.y - a.y) * (c.x - a.x);
        if (twice != 0 && sign == 0)
            sign = twice > 0 ? 1 : -1;
        if (twice * sign < 0)
            return false;
        sum += twice < 0 ? -twice : twice;
    }
    return sum == area;
}

void BM_FieldContourTriangulation(benchmark::State& state)
{
    const auto rings = OutlineWithHoles(state.range(0), int(state.range(1)), int(state.range(2)));
    const size_t n = CountPoints(rings), h = rings.size() - 1;
    std::vector<RingPoint> at;
    for (const auto& r : rings)
        at.insert(at.end(), r.begin(), r.end());
    {
        MtlSinglePartingBorder border;
        FillBorder(border, rings);
        const auto corners = TriangulateContourSet(border);
        if (corners.size() != 3 * (n + 2 * h - 2)) {
            state.SkipWithError("not n + 2h - 2 triangles");
            return;
        }
        if (!CoversThePolygon(corners, at, TwiceArea(rings))) {
            state.SkipWithError("the triangles do not cover the polygon");
            return;
        }
    }
    for (auto _ : state) {
        state.PauseTiming();
        MtlSinglePartingBorder border;
        FillBorder(border, rings);
        state.ResumeTiming();
        const auto corners = TriangulateContourSet(border);
        benchmark::DoNotOptimize(corners.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(n));
}
// Points, shape, holes per side: jagged rings with 16 holes; smooth ones with 16 holes;
// smooth ones with holes of about 32 points each; refined squares with 16 holes, up to
// `refinedPoints` points.
void ContourBenchArgs(benchmark::internal::Benchmark* b, int64_t refinedPoints)
{
    for (const int64_t n : {10000, 40000, 160000})
        b->Args({n, 0, 4});
    for (const int64_t n : {10000, 40000, 160000, 640000})
        b->Args({n, 1, 4});
    for (const int64_t n : {10000, 40000, 160000, 640000})
        b->Args({n, 1, int64_t(std::lround(std::sqrt(double(n) / 64)))});
    for (const int64_t n : {10000, 40000, 160000})
        if (n <= refinedPoints)
            b->Args({n, 2, 4});
    b->ArgNames({"points", "shape", "side"});
    b->Unit(benchmark::kMillisecond);
}
void ContourBenchSizes(benchmark::internal::Benchmark* b)
{
    ContourBenchArgs(b, 160000);
}
BENCHMARK(BM_FieldContourTriangulation)->Apply(ContourBenchSizes);

#ifdef CORVAN_BENCH_CGAL
void BM_CgalConstrainedTriangulation(benchmark::State& state)
{
    using K = CGAL::Exact_predicates_inexact_constructions_kernel;
    using CDT = CGAL::Constrained_Delaunay_triangulation_2<K, CGAL::Default, CGAL::Exact_predicates_tag>;
    const auto rings = OutlineWithHoles(state.range(0), int(state.range(1)), int(state.range(2)));
    std::vector<std::vector<K::Point_2>> pts;
    for (const auto& r : rings) {
        pts.emplace_back();
        for (const RingPoint& p : r)
            pts.back().emplace_back(double(p.x), double(p.y));
    }
    const size_t n = CountPoints(rings);
    for (auto _ : state) {
        CDT cdt;
        for (const auto& r : pts)
            cdt.insert_constraint(r.begin(), r.end(), true);
        benchmark::DoNotOptimize(cdt.number_of_faces());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(n));
}
// The constrained Delaunay triangulation takes over a minute for the refined squares of
// 160k points (their thin triangles flip again and again): those stop at 40k.
void CgalBenchSizes(benchmark::internal::Benchmark* b)
{
    ContourBenchArgs(b, 40000);
}
BENCHMARK(BM_CgalConstrainedTriangulation)->Apply(CgalBenchSizes);
#endif

} // namespace
