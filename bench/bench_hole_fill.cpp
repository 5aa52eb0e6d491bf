// The planar hole filler on one hole: a noisy circle of 10^4 to 10^6 points in a tilted
// plane. BM_HoleFill_Run times the whole run; BM_HoleFill_OwnSteps the filler's own steps
// (working polygon, plane fit and projection, triangles into the mesh), whose time per
// contour point should stay flat as the hole grows; BM_HoleFill_EarCutting the triangle
// filler's share (the ordered set of ears grows by a logarithm and beyond the caches).
// Each fill is checked closed before anything is timed: n - 2 triangles, every contour edge
// used once against the contour's order, every inner edge once each way. Beside them, on 10^3
// and 10^4 points, CGAL's triangulate_hole_polyline on the same points (benchmark only).
// BM_RuledChain times the ruled filler's chain of nearest ends over two rings of 10^4 and
// 10^5 points seen along their axis (checked against the plain scan on 10^4 points); the grid
// filler fills a round hole of 10^4 to 10^6 grid points in a strip of mesh, flat or with a
// saddle-shaped rim, beside CGAL's triangulate, refine and fair on the same holes when CGAL
// has Eigen (CGAL_EIGEN3_ENABLED).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <unordered_map>
#include <vector>

#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/features/MStlSurfaceBorder.h"
#include "kernel/modelling/MRuledSurfaceBorderFiller.h"
#include "kernel/modelling/MStlBorderFiller.h"
#include "kernel/modelling/MStlSurfaceGridOperator.h"
#include "kernel/modelling/tests/PlainChain.h"

#if defined(CORVAN_BENCH_CGAL)
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/triangulate_hole.h>
#include <CGAL/Surface_mesh.h>
#include "CgalBenchMeshes.h"
#if defined(CGAL_EIGEN3_ENABLED)
#include "CgalFairHole.h"
#endif
#endif

namespace {

using Clock = std::chrono::steady_clock;

struct Corner {
    int32_t x, y, z;
};

// n points round a circle, 30 units apart (at least 100 mm across), the radius and the
// height jittered by a few units, in the plane z = y / 10.
std::vector<Corner> NoisyCircle(int64_t n)
{
    const double radius = std::max(1000000.0, double(n) * 30.0 / (2 * M_PI));
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> jitter(-4, 4);
    std::vector<Corner> out;
    out.reserve(size_t(n));
    for (int64_t i = 0; i < n; ++i) {
        const double a = 2 * M_PI * double(i) / double(n);
        const double r = radius + jitter(random);
        const int32_t x = int32_t(std::lround(r * std::cos(a)));
        const int32_t y = int32_t(std::lround(r * std::sin(a)));
        out.push_back({x, y, int32_t(y / 10 + jitter(random))});
    }
    return out;
}

// The mesh holds the points; the filler has them as one contour.
struct Hole {
    explicit Hole(const std::vector<Corner>& corners)
    {
        MStlSurfaceBorderContour contour(&mesh);
        for (const Corner& c : corners)
            ring.push_back(mesh.AddPoint(c.x, c.y, c.z));
        for (MStlPoint* p : ring)
            contour.AppendPoint(p);
        filler.SetMesh(&mesh);
        filler.AddContour(&contour, true);
    }
    MStlBase mesh;
    std::vector<MStlPoint*> ring;
    MStlBorderFiller filler;
};

// Whether the triangles close the contour: n - 2 of them, every contour edge once against
// the contour's order, every other edge once each way.
bool ClosesTheContour(MStlBase& mesh, const std::vector<MStlPoint*>& ring)
{
    if (mesh.CountTriangles() != ring.size() - 2)
        return false;
    std::unordered_map<uint64_t, int> edges;
    const auto key = [](const MStlPoint* a, const MStlPoint* b) { return (uint64_t(a->index) << 32) | b->index; };
    mesh.ForEachTriangle([&](MStlTriangle* t) {
        for (int k = 0; k < 3; ++k)
            ++edges[key(t->points[k], t->points[(k + 1) % 3])];
    });
    for (size_t i = 0; i < ring.size(); ++i) {
        const MStlPoint* a = ring[i];
        const MStlPoint* b = ring[(i + 1) % ring.size()];
        if (edges.count(key(a, b)) || edges[key(b, a)] != 1)
            return false;
        edges[key(a, b)] = 1; // stands for the triangles around the hole
    }
    for (const auto& [k, count] : edges) {
        const uint64_t back = (k << 32) | (k >> 32);
        if (count != 1 || !edges.count(back) || edges.at(back) != 1)
            return false;
    }
    return true;
}

void PerPoint(benchmark::State& state, int64_t n)
{
    state.counters["points"] = double(n);
    state.counters["per_point"] =
        benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_HoleFill_Run(benchmark::State& state)
{
    const std::vector<Corner> corners = NoisyCircle(state.range(0));
    {
        Hole check(corners);
        check.filler.Run();
        if (!ClosesTheContour(check.mesh, check.ring)) {
            state.SkipWithError("the fill does not close the hole");
            return;
        }
    }
    for (auto _ : state) {
        Hole hole(corners);
        const auto a = Clock::now();
        hole.filler.Run();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - a).count());
    }
    PerPoint(state, state.range(0));
}
BENCHMARK(BM_HoleFill_Run)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_HoleFill_EarCutting(benchmark::State& state)
{
    const std::vector<Corner> corners = NoisyCircle(state.range(0));
    for (auto _ : state) {
        Hole hole(corners);
        hole.filler.BuildWorkingBorder();
        hole.filler.ProjectWorkingBorder(nullptr);
        const auto a = Clock::now();
        hole.filler.GetTriangleFiller().Fill();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - a).count());
        if (hole.filler.GetTriangles().size() != corners.size() - 2) {
            state.SkipWithError("the ear cutting left points over");
            return;
        }
    }
    PerPoint(state, state.range(0));
}
void BM_HoleFill_OwnSteps(benchmark::State& state)
{
    const std::vector<Corner> corners = NoisyCircle(state.range(0));
    double flatten = 0, add = 0;
    for (auto _ : state) {
        Hole hole(corners);
        const auto a = Clock::now();
        hole.filler.BuildWorkingBorder();
        hole.filler.ProjectWorkingBorder(nullptr);
        const auto b = Clock::now();
        hole.filler.GetTriangleFiller().Fill();
        const auto c = Clock::now();
        hole.filler.AddTrianglesToMesh();
        const auto d = Clock::now();
        state.SetIterationTime(std::chrono::duration<double>((b - a) + (d - c)).count());
        flatten += std::chrono::duration<double>(b - a).count();
        add += std::chrono::duration<double>(d - c).count();
        if (!ClosesTheContour(hole.mesh, hole.ring)) {
            state.SkipWithError("the fill does not close the hole");
            return;
        }
    }
    PerPoint(state, state.range(0));
    // The two parts of the own steps, seconds per point: building and flattening the
    // working polygon, and adding the triangles.
    const double points = double(state.range(0)) * double(state.iterations());
    state.counters["flatten_per_point"] = flatten / points;
    state.counters["add_per_point"] = add / points;
}
BENCHMARK(BM_HoleFill_OwnSteps)->Arg(10000)->Arg(100000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK(BM_HoleFill_EarCutting)->Arg(10000)->Arg(100000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond);

#if defined(CORVAN_BENCH_CGAL)
using CgalKernel = CGAL::Exact_predicates_inexact_constructions_kernel;

void BM_HoleFill_CgalTriangulateHolePolyline(benchmark::State& state)
{
    const std::vector<Corner> corners = NoisyCircle(state.range(0));
    std::vector<CgalKernel::Point_3> polyline;
    for (const Corner& c : corners)
        polyline.emplace_back(c.x, c.y, c.z);
    for (auto _ : state) {
        std::vector<CGAL::Triple<int, int, int>> patch;
        patch.reserve(corners.size());
        CGAL::Polygon_mesh_processing::triangulate_hole_polyline(polyline, std::back_inserter(patch));
        if (patch.size() != corners.size() - 2) {
            state.SkipWithError("CGAL did not close the hole");
            return;
        }
    }
    PerPoint(state, state.range(0));
}
BENCHMARK(BM_HoleFill_CgalTriangulateHolePolyline)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
#endif

} // namespace

// ---- the ruled filler's chain of nearest ends ----

namespace {

// Two rings of n points round one axis, seen along it: one circle, the second ring's points
// half a step on from the first's.
std::vector<MMPoint2d<double>> TwoRingsAlongTheAxis(int64_t n)
{
    const double radius = double(n) * 30.0 / (2 * M_PI);
    std::vector<MMPoint2d<double>> points;
    for (int k = 0; k < 2; ++k)
        for (int64_t i = 0; i < n; ++i) {
            const double a = 2 * M_PI * (double(i) + 0.5 * k) / double(n);
            points.push_back({radius * std::cos(a), radius * std::sin(a)});
        }
    return points;
}

void BM_RuledChain(benchmark::State& state)
{
    const std::vector<MMPoint2d<double>> points = TwoRingsAlongTheAxis(state.range(0));
    if (state.range(0) <= 10000 && ChainByNearestEnds(points) != modellingtest::PlainChain(points)) {
        state.SkipWithError("the chain differs from the plain scan's");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(ChainByNearestEnds(points).data());
    PerPoint(state, int64_t(points.size()));
}
BENCHMARK(BM_RuledChain)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// ---- the grid filler ----

// A round hole of about `inner` grid points (1 mm cells) in a ring-shaped strip of mesh,
// its rim one point per millimetre; flat, or with the rim rising and falling twice round
// (a saddle) as a curved hole.
struct GridHole {
    GridHole(int64_t inner, bool curved)
    {
        const double mm = 10000;
        const double r = std::sqrt(double(inner) / M_PI) * mm;
        const int n = std::max(16, int(2 * M_PI * r / mm));
        const auto at = [&](int i, double radius) {
            const double a = 2 * M_PI * (i % n) / n;
            const double z = curved ? 0.2 * r * std::cos(2 * a) * radius / r : 0.0;
            return mesh.AddPoint(int32_t(std::lround(radius * std::cos(a))), int32_t(std::lround(radius * std::sin(a))),
                                 int32_t(std::lround(z)));
        };
        for (int i = 0; i < n; ++i) {
            MStlPoint* a = at(i, r);
            MStlPoint* b = at(i + 1, r);
            MStlPoint* c = at(i + 1, r + 5 * mm);
            MStlPoint* d = at(i, r + 5 * mm);
            mesh.AddTriangle(a, b, c);
            mesh.AddTriangle(a, c, d);
        }
    }
    // The filler over the inner rim, turned as the hole-filling step hands it over.
    void Prepare(MStlSurfaceGridOperator& filler)
    {
        filler.SetMesh(&mesh);
        filler.SetCellSize(0, 0);
        MStlSurfaceBorderBadEdges& border = mesh.GetSurfaceBorder(true);
        const MStlSurfaceBorderContour* inner = border.GetFirst();
        for (const MStlSurfaceBorderContour* c = border.GetFirst(); c; c = c->next)
            if (c->GetLength() < inner->GetLength())
                inner = c;
        filler.AddContour(inner, true);
        filler.GetBorder()->ReverseContours();
    }
    MStlBase mesh;
};

void GridFill(benchmark::State& state, bool curved)
{
    uint32_t made = 0;
    for (auto _ : state) {
        state.PauseTiming();
        GridHole hole(state.range(0), curved);
        MStlSurfaceGridOperator filler;
        hole.Prepare(filler);
        const uint32_t before = hole.mesh.CountTriangles();
        state.ResumeTiming();
        const bool filled = filler.Run();
        state.PauseTiming();
        // Closed: the strip's outer rim is the only border left.
        if (!filled || hole.mesh.GetSurfaceBorder(true).GetCount() != 1) {
            state.SkipWithError("the grid does not close the hole");
            return;
        }
        made = hole.mesh.CountTriangles() - before;
        state.ResumeTiming();
    }
    state.counters["new_triangles"] = double(made);
    PerPoint(state, state.range(0));
}
void BM_GridFill_Planar(benchmark::State& state)
{
    GridFill(state, false);
}
void BM_GridFill_Curved(benchmark::State& state)
{
    GridFill(state, true);
}
BENCHMARK(BM_GridFill_Planar)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridFill_Curved)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

#if defined(CGAL_EIGEN3_ENABLED)
using CgalFairMesh = CGAL::Surface_mesh<CgalKernel::Point_3>;

// CGAL on the same strip and hole: triangulated, refined to the rim's density and faired.
void GridFillCgal(benchmark::State& state, bool curved)
{
    size_t inner = 0;
    for (auto _ : state) {
        state.PauseTiming();
        GridHole hole(state.range(0), curved);
        CgalFairMesh mesh;
        benchmeshes::CopyToCgal<CgalFairMesh, CgalKernel::Point_3>(hole.mesh, mesh);
        const CgalFairMesh::Halfedge_index border = benchmeshes::BorderNearestTheAxis(mesh);
        state.ResumeTiming();
        const bool faired = benchmeshes::RefineAndFair(mesh, border, inner);
        state.PauseTiming();
        if (!faired)
            state.SkipWithError("CGAL could not fair the hole");
        state.ResumeTiming();
    }
    state.counters["inner_points"] = double(inner);
    PerPoint(state, state.range(0));
}
void BM_GridFill_CgalRefineAndFairPlanar(benchmark::State& state)
{
    GridFillCgal(state, false);
}
void BM_GridFill_CgalRefineAndFairCurved(benchmark::State& state)
{
    GridFillCgal(state, true);
}
BENCHMARK(BM_GridFill_CgalRefineAndFairPlanar)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridFill_CgalRefineAndFairCurved)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
#endif

} // namespace
