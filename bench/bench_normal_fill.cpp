// The normal-based hole filler on one round hole of 10^4 to 10^6 free points: the first
// guess (propagated planes and smoothing) must stay close to linear in the point count;
// the whole fill, with its search, is measured on the smaller holes, beside CGAL's
// triangulate, refine and fair on the same hole when CGAL has Eigen (libeigen3-dev).
#include <benchmark/benchmark.h>
#include <cmath>
#include <vector>
#include "kernel/field2d/tests/FieldFixtures.h"
#include "kernel/repair/holes/MNormalBasedHoleFiller.h"

#if defined(CGAL_EIGEN3_ENABLED)
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/triangulate_hole.h>
#include <CGAL/Surface_mesh.h>
#include "CgalFairHole.h"
#endif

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

#if defined(CGAL_EIGEN3_ENABLED)
using CgalKernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using CgalMesh = CGAL::Surface_mesh<CgalKernel::Point_3>;

// The rim of the same field as a CGAL mesh: every fixed point at its height and every
// triangle without a free corner, so the free disc is a hole (the grid's outline is a
// second border). Answers a border halfedge of the inner hole.
CgalMesh::Halfedge_index RimMesh(const M2dField& field, CgalMesh& mesh)
{
    std::vector<CgalMesh::Vertex_index> vertex(field.GetPointCount());
    for (uint32_t i = 0; i < field.GetPointCount(); ++i) {
        const M2dFieldPoint& p = field.Point(i);
        if (!p.IsFree())
            vertex[i] = mesh.add_vertex(CgalKernel::Point_3(p.GetX(), p.GetY(), p.payload));
    }
    for (const M2dFieldTriangle& t : field.Triangles()) {
        const uint32_t* c = t.corners;
        if (!field.Point(c[0]).IsFree() && !field.Point(c[1]).IsFree() && !field.Point(c[2]).IsFree())
            mesh.add_face(vertex[c[0]], vertex[c[1]], vertex[c[2]]);
    }
    // The inner hole's border runs nearest the field's centre (0, 0).
    return benchmeshes::BorderNearestTheAxis(mesh);
}

// CGAL on the same hole: triangulated, refined to the rim's density and faired.
void BM_CgalRefineAndFair(benchmark::State& state)
{
    const M2dField base = SphereHole(state.range(0));
    size_t inner = 0;
    for (auto _ : state) {
        state.PauseTiming();
        CgalMesh mesh;
        const CgalMesh::Halfedge_index border = RimMesh(base, mesh);
        state.ResumeTiming();
        const bool faired = benchmeshes::RefineAndFair(mesh, border, inner);
        state.PauseTiming();
        if (!faired)
            state.SkipWithError("CGAL could not fair the hole");
        state.ResumeTiming();
    }
    // Points CGAL placed inside the hole, to set beside the field's free points.
    state.counters["inner_points"] = double(inner);
}
BENCHMARK(BM_CgalRefineAndFair)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
#endif

} // namespace
