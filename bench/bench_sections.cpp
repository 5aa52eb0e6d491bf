// Axis-plane sections of a 1-million-triangle torus beside one plane of CGAL's
// Polygon_mesh_slicer (its AABB tree built every time, as a single section needs it);
// the min-max grid over 4096 x 4096 cells; the sweep-line crossing check on loops of short
// edges and on long edges overlapping in X.
#include <benchmark/benchmark.h>
#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <vector>
#include "StlBenchMeshes.h"
#include "kernel/mesh/core/MStlBase.h"
#include "slicing/sections/M2dSweepAlgorithm.h"
#include "slicing/textures/MinMaxGrid.h"
#include "slicing/sections/SectionWires.h"

#ifdef CORVAN_BENCH_CGAL
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_slicer.h>
#include <CGAL/Surface_mesh.h>

#include "CgalBenchMeshes.h"
#endif

namespace {

constexpr int64_t kTriangles = 1000000;

MStlBase& Torus()
{
    // Kept to the end of the process: a mesh must not outlive the process-wide stores it
    // stands on during static destruction.
    static MStlBase& mesh = [] () -> MStlBase& {
        auto* m = new MStlBase;
        benchmeshes::Build(*m, benchmeshes::TorusSoup(kTriangles, false));
        return *m;
    }();
    return mesh;
}

// range(0): the axis; the plane runs through the torus's middle, off every vertex row.
void BM_AxisSection(benchmark::State& state)
{
    MStlBase& mesh = Torus();
    const SectionAxis axis = SectionAxis(state.range(0));
    const int32_t c = axis == SectionAxis::Z ? 1234 : 3001234;
    size_t wires = 0;
    for (auto _ : state) {
        SectionWireRecord record;
        const uint32_t n = CountCrossingTriangles(mesh, axis, c);
        std::vector<int32_t> buffer(size_t(n) * 4);
        size_t written = 0;
        TraceSectionWires(mesh, buffer, written, axis, c);
        AppendSectionWires(buffer, record.wires, written, axis, c);
        SectionWireBounds(record);
        wires = size_t(record.wires.count);
        benchmark::DoNotOptimize(record.minX);
    }
    state.counters["wires"] = double(wires);
    state.SetItemsProcessed(state.iterations() * int64_t(mesh.CountTriangles()));
}
BENCHMARK(BM_AxisSection)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);

#ifdef CORVAN_BENCH_CGAL
using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using CgalMesh = CGAL::Surface_mesh<Kernel::Point_3>;

CgalMesh& CgalTorus()
{
    static CgalMesh& mesh = [] () -> CgalMesh& {
        auto* m = new CgalMesh;
        benchmeshes::CopyToCgal<CgalMesh, Kernel::Point_3>(Torus(), *m);
        return *m;
    }();
    return mesh;
}

void BM_CgalSlicerOnePlane(benchmark::State& state)
{
    CgalMesh& mesh = CgalTorus();
    const int axis = int(state.range(0));
    const double c = axis == 2 ? 1234 : 3001234;
    const Kernel::Plane_3 plane(axis == 0 ? 1 : 0, 0, axis == 2 ? 1 : 0, -c);
    size_t polylines = 0;
    for (auto _ : state) {
        CGAL::Polygon_mesh_slicer<CgalMesh, Kernel> slicer(mesh);
        std::vector<std::vector<Kernel::Point_3>> out;
        slicer(plane, std::back_inserter(out));
        polylines = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["polylines"] = double(polylines);
    state.SetItemsProcessed(state.iterations() * int64_t(mesh.number_of_faces()));
}
BENCHMARK(BM_CgalSlicerOnePlane)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);
#endif

// ---- min-max grid ----

const std::vector<std::vector<double>>& GridValues()
{
    static const std::vector<std::vector<double>>& g = [] () -> const std::vector<std::vector<double>>& {
        auto* v = new std::vector<std::vector<double>>(4096, std::vector<double>(4096));
        std::mt19937 random(3);
        std::uniform_real_distribution<double> value(-1, 1);
        for (auto& row : *v)
            for (double& x : row)
                x = value(random);
        return *v;
    }();
    return g;
}

void BM_MinMaxGridBuild(benchmark::State& state)
{
    const auto& values = GridValues();
    for (auto _ : state) {
        MinMaxGrid grid(values);
        benchmark::DoNotOptimize(grid.GetRowLevels());
    }
    state.SetItemsProcessed(state.iterations() * 4096 * 4096);
}
BENCHMARK(BM_MinMaxGridBuild)->Unit(benchmark::kMillisecond)->Iterations(3);

// 10^6 queries of random position and size up to the whole grid, wrapping ones included.
void BM_MinMaxGridQueries(benchmark::State& state)
{
    static const MinMaxGrid& grid = *new MinMaxGrid(GridValues());
    struct Query {
        int32_t a, r, c, b;
    };
    std::vector<Query> queries(1000000);
    std::mt19937 random(5);
    std::uniform_int_distribution<int32_t> first(0, 4095), count(1, int32_t(state.range(0)));
    for (Query& q : queries)
        q = {count(random), first(random), first(random), count(random)};
    for (auto _ : state) {
        double sum = 0;
        for (const Query& q : queries) {
            double lo, hi;
            grid.Query(q.a, q.r, q.c, q.b, lo, hi);
            sum += hi - lo;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(queries.size()));
}
BENCHMARK(BM_MinMaxGridQueries)->Arg(16)->Arg(4096)->Unit(benchmark::kMillisecond);

// ---- sweep-line crossing check ----

// Counts the pair tests, to show how many active edges each new edge meets.
class CountingCheck : public M2dSweepAlgorithmNotifierIntersectionCheck {
public:
    bool EdgesIntersect(const M2dSweepAlgorithmEdge& a, const M2dSweepAlgorithmEdge& b) override
    {
        ++tests;
        return M2dSweepAlgorithmNotifierIntersectionCheck::EdgesIntersect(a, b);
    }
    uint64_t tests = 0;
};

void RunSweep(benchmark::State& state, M2dSweepAlgorithm& sweep, const CountingCheck& check, int64_t edges)
{
    bool passed = false;
    for (auto _ : state)
        benchmark::DoNotOptimize(passed = sweep.Run());
    state.counters["passed"] = passed;
    state.counters["tests_per_edge"] = double(check.tests) / double(state.iterations() * edges);
    state.SetItemsProcessed(state.iterations() * edges);
}

// Loops of 100 short edges (circles of radius 10), side by side along X, one group: the
// active set holds the few edges of one loop at a time.
void BM_SweepShortEdgeLoops(benchmark::State& state)
{
    const int64_t edges = state.range(0);
    CountingCheck check;
    M2dSweepAlgorithm sweep(&check);
    const int per = 100;
    for (int64_t l = 0; l < edges / per; ++l) {
        const double cx = 30.0 * double(l);
        for (int i = 0; i < per; ++i) {
            const double a0 = 2 * M_PI * i / per, a1 = 2 * M_PI * (i + 1) / per;
            MMPoint2d<double> p(cx + 10 * std::cos(a0), 10 * std::sin(a0));
            MMPoint2d<double> q(cx + 10 * std::cos(a1), 10 * std::sin(a1));
            if (q.x < p.x || (q.x == p.x && q.y < p.y))
                std::swap(p, q);
            sweep.AddEdge(new M2dSweepAlgorithmEdge(p, q, 0));
        }
    }
    RunSweep(state, sweep, check, edges);
}
BENCHMARK(BM_SweepShortEdgeLoops)->Arg(100000)->Arg(200000)->Arg(400000)->Unit(benchmark::kMillisecond);

// Parallel edges all overlapping in X: every edge meets every active one.
void BM_SweepLongOverlappingEdges(benchmark::State& state)
{
    const int64_t edges = state.range(0);
    CountingCheck check;
    M2dSweepAlgorithm sweep(&check);
    for (int64_t i = 0; i < edges; ++i)
        sweep.AddEdge(new M2dSweepAlgorithmEdge({double(i), double(i)}, {double(i) + 1e6, double(i)}, 0));
    RunSweep(state, sweep, check, edges);
}
BENCHMARK(BM_SweepLongOverlappingEdges)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond);

} // namespace

// Section contours, segments and cut faces of items: the torus cut across its ring by a
// horizontal plane, 1 to 4 million triangles; a repeated request for a current section
// computes nothing.
#include "model/scene/items/MStlSectionInfo.h"
#include "model/scene/database/SectionData.h"

namespace {

MStlBase& SectionTorus(int64_t triangles)
{
    // Kept to the end of the process, one per size.
    static std::map<int64_t, MStlBase*> meshes;
    MStlBase*& mesh = meshes[triangles];
    if (!mesh) {
        mesh = new MStlBase;
        benchmeshes::Build(*mesh, benchmeshes::TorusSoup(triangles, false));
    }
    return *mesh;
}

class BenchSectionInfo : public CorvanCore::MStlSectionInfo {
public:
    BenchSectionInfo(MStlBase* mesh, CorvanCore::SectionData* sections) : MStlSectionInfo(mesh, sections), m_mesh(mesh)
    {
        sections->SolidSections = true;
        sections->sections[2].Enable = true;
        sections->sections[2].NormalVector = {0, 0, 1};
        sections->sections[2].Position = 1234;
    }
    MStlBase* GetStl() const override { return m_mesh; }
    MMTransformMatrix GetTransformation() const override { return MMTransformMatrix(); }

private:
    MStlBase* m_mesh;
};

void BM_SectionInfoContours(benchmark::State& state)
{
    MStlBase& mesh = SectionTorus(state.range(0));
    CorvanCore::SectionData sections;
    BenchSectionInfo info(&mesh, &sections);
    for (auto _ : state) {
        info.ComputeSectionContours(2);
        benchmark::DoNotOptimize(info.GetSectionContours(2, false).contourCount);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(mesh.CountTriangles()));
}
BENCHMARK(BM_SectionInfoContours)->Arg(1000000)->Arg(2000000)->Arg(4000000)->Unit(benchmark::kMillisecond);

void BM_SectionInfoSegments(benchmark::State& state)
{
    MStlBase& mesh = SectionTorus(state.range(0));
    CorvanCore::SectionData sections;
    BenchSectionInfo info(&mesh, &sections);
    for (auto _ : state) {
        info.ComputeSectionSegments(2);
        benchmark::DoNotOptimize(info.GetSectionSegments(2).size());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(mesh.CountTriangles()));
}
BENCHMARK(BM_SectionInfoSegments)->Arg(1000000)->Arg(2000000)->Arg(4000000)->Unit(benchmark::kMillisecond);

// Everything of a stale section: contours, crossings, segments and the cut faces.
void BM_SectionInfoWholeSection(benchmark::State& state)
{
    MStlBase& mesh = SectionTorus(state.range(0));
    CorvanCore::SectionData sections;
    BenchSectionInfo info(&mesh, &sections);
    size_t faces = 0;
    for (auto _ : state) {
        info.InvalidateSection(2);
        faces = info.GetSectionFaces(2).size() / 3;
    }
    state.counters["faces"] = double(faces);
    state.SetItemsProcessed(state.iterations() * int64_t(mesh.CountTriangles()));
}
BENCHMARK(BM_SectionInfoWholeSection)->Arg(1000000)->Arg(2000000)->Arg(4000000)->Unit(benchmark::kMillisecond);

// A current section asked again, as every paint does.
void BM_SectionInfoCurrent(benchmark::State& state)
{
    MStlBase& mesh = SectionTorus(state.range(0));
    CorvanCore::SectionData sections;
    BenchSectionInfo info(&mesh, &sections);
    info.GetSectionContours(2, true);
    for (auto _ : state) {
        benchmark::DoNotOptimize(info.GetSectionContours(2, true).contourCount);
        benchmark::DoNotOptimize(info.GetSectionFaces(2).size());
    }
}
BENCHMARK(BM_SectionInfoCurrent)->Arg(1000000)->Arg(4000000);

} // namespace
