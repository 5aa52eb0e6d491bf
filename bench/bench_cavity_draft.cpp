// Drafting a cavity's walls: a block round a lobed trench 40 mm deep (twelve lobes, five
// rings of points up each wall) of growing size, every wall upright, leant by 1 degree
// about its top. Checked first: closed, no crossing (every pair of triangles, by the sweep
// of the mesh's heights), every wall at the angle; timed on a fresh copy each run, the
// draft's own crossing test included. Beside it, CGAL's self-intersection test on the same
// drafted trench, whose answer must be ours (none): the check a user would otherwise run to
// see that a drafted cavity does not cross itself.
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <unordered_map>
#include <vector>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/self_intersections.h>
#include <CGAL/Surface_mesh.h>
#include "BenchMemory.h"
#include "CgalBenchMeshes.h"
#include "kernel/geometry/predicates/GridMeshCrossing.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/elements/MStlEdgeQuery.h"
#include "kernel/mesh/elements/MStlElements.h"
#include "kernel/mesh/elements/MStlPointContainer.h"
#include "kernel/mesh/tests/MeshFixtures.h"
#include "tooling/kernel/calculation/MtlCavityDraft.h"

namespace {

constexpr int32_t MM = 10000;
constexpr int kRings = 5;

// A block with a trench round a core, both lobed, twenty triangles per outline point, the
// trench's faces towards its inside: outer wall at 100 mm, the core's at 50 mm (each +-10 %),
// floor and top as strips between them, the block 40 mm larger round and 10 mm below and
// above.
void LobedTrench(MStlBase& m, int outline)
{
    fixtures::AddBox(m, -150 * MM, -150 * MM, -10 * MM, 150 * MM, 150 * MM, 50 * MM);
    std::vector<std::vector<MStlPoint*>> rings[2];
    for (int w = 0; w < 2; ++w)
        for (int r = 0; r < kRings; ++r) {
            rings[w].emplace_back();
            for (int i = 0; i < outline; ++i) {
                const double a = 2 * M_PI * i / outline, radius = (w == 0 ? 100 : 50) * (1 + 0.1 * std::sin(12 * a)) * MM;
                rings[w].back().push_back(m.AddPoint(int32_t(std::lround(radius * std::cos(a))),
                                                     int32_t(std::lround(radius * std::sin(a))), r * 10 * MM, true));
            }
        }
    // Given as a solid ring would face; the trench faces the other way.
    const auto face = [&m](MStlPoint* a, MStlPoint* b, MStlPoint* c) { m.AddTriangle(a, c, b); };
    const auto& outer = rings[0];
    const auto& inner = rings[1];
    for (int i = 0; i < outline; ++i) {
        const size_t u = size_t(i), v = size_t((i + 1) % outline);
        for (size_t r = 0; r + 1 < size_t(kRings); ++r) {
            face(outer[r][u], outer[r][v], outer[r + 1][v]);
            face(outer[r][u], outer[r + 1][v], outer[r + 1][u]);
            face(inner[r][u], inner[r + 1][v], inner[r][v]);
            face(inner[r][u], inner[r + 1][u], inner[r + 1][v]);
        }
        const size_t top = size_t(kRings - 1);
        face(outer[0][u], inner[0][v], outer[0][v]);
        face(outer[0][u], inner[0][u], inner[0][v]);
        face(outer[top][u], outer[top][v], inner[top][v]);
        face(outer[top][u], inner[top][v], inner[top][u]);
    }
    m.Update(0xffff);
}

MtlCavityDraft Draft()
{
    MtlCavityDraft d;
    d.angle = 1;
    return d;
}

// Every pair of the mesh's triangles, by the sweep of its heights that the draft uses too;
// the trench's heights must be shown clean, or the times would be the pairwise test's.
bool Crosses(MStlBase& m)
{
    GridMesh g;
    std::unordered_map<const MStlPoint*, uint32_t> number;
    for (MStlPoint* p = m.GetPointContainer().GetHead(); p; p = p->Next()) {
        number.emplace(p, uint32_t(g.points.size()));
        g.points.push_back({p->x, p->y, p->z});
    }
    m.ForEachTriangle([&](MStlTriangle* t) {
        g.triangles.push_back({number.at(t->points[0]), number.at(t->points[1]), number.at(t->points[2])});
    });
    const GridMeshCrossing found = FindGridMeshCrossing(g);
    return found.crosses || !found.levelsShownClean;
}

void CheckOnce(MStlBase& source)
{
    std::unique_ptr<MStlBase> m(source.Clone());
    bool ok = DraftCavityWalls(*m, Draft()) == MtlDraftOutcome::Drafted && !Crosses(*m);
    MStlEdgeQuery q;
    const double tangent = std::tan(M_PI / 180);
    m->ForEachTriangle([&](MStlTriangle* t) {
        for (int k = 0; k < 3; ++k)
            ok = ok && q.Collect(t->points[k], t->points[(k + 1) % 3]) != nullptr;
        const MStlPoint &a = *t->points[0], &b = *t->points[1], &c = *t->points[2];
        const double ux = double(b.x) - a.x, uy = double(b.y) - a.y, uz = double(b.z) - a.z;
        const double vx = double(c.x) - a.x, vy = double(c.y) - a.y, vz = double(c.z) - a.z;
        const double nz = ux * vy - uy * vx, flat = std::hypot(uy * vz - uz * vy, uz * vx - ux * vz);
        const bool block = std::abs(a.x) == 150 * MM || std::abs(a.y) == 150 * MM;
        if (!block && flat > 2 * std::fabs(nz))
            ok = ok && std::fabs(nz / flat - tangent) < 0.01 * tangent; // chords of the curved walls
    });
    if (!ok) {
        std::fprintf(stderr, "the drafted trench is not closed, crosses itself or leans wrong\n");
        std::abort();
    }
}

void BM_DraftLobedTrench(benchmark::State& state)
{
    MStlBase source;
    LobedTrench(source, int(state.range(0)));
    CheckOnce(source);
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<MStlBase> m(source.Clone());
        state.ResumeTiming();
        benchmark::DoNotOptimize(DraftCavityWalls(*m, Draft()));
    }
    state.counters["triangles"] = double(source.CountTriangles());
    state.counters["ns/triangle"] =
        benchmark::Counter(double(source.CountTriangles()) * double(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["peak KB"] = benchmeshes::PeakKilobytes();
}

using CgalKernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using CgalMesh = CGAL::Surface_mesh<CgalKernel::Point_3>;

void BM_CgalSelfIntersectionOfDraftedTrench(benchmark::State& state)
{
    MStlBase source;
    LobedTrench(source, int(state.range(0)));
    if (DraftCavityWalls(source, Draft()) != MtlDraftOutcome::Drafted) {
        state.SkipWithError("the trench was not drafted");
        return;
    }
    CgalMesh mesh;
    benchmeshes::CopyToCgal<CgalMesh, CgalKernel::Point_3>(source, mesh);
    if (CGAL::Polygon_mesh_processing::does_self_intersect<CGAL::Parallel_if_available_tag>(mesh)) {
        std::fprintf(stderr, "CGAL finds the drafted trench crossing itself, the draft did not\n");
        std::abort();
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(CGAL::Polygon_mesh_processing::does_self_intersect<CGAL::Parallel_if_available_tag>(mesh));
    state.counters["triangles"] = double(source.CountTriangles());
    state.counters["ns/triangle"] =
        benchmark::Counter(double(source.CountTriangles()) * double(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

} // namespace

// 100k, 500k and 1M triangles.
BENCHMARK(BM_DraftLobedTrench)->Arg(5000)->Arg(25000)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CgalSelfIntersectionOfDraftedTrench)->Arg(5000)->Arg(25000)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_MAIN();
