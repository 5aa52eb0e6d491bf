// The statistics an automated test takes of a result mesh, on closed tori of 1M and 4M
// triangles: all of them (AddMeshStatistics: counts, bad edges, shells, box, volume, area,
// curves, triangle quality and the fingerprint), the order-independent fingerprint alone,
// and the figures admesh also gives (volume, area and connectivity: bad edges and shells)
// beside admesh's library on the same torus read from a binary STL (stl_check_facets_exact,
// stl_fix_normal_directions for its part count, stl_fix_normal_values and stl_calculate_volume,
// and the area summed
// over its facets, which admesh does not offer itself).
// Checked before timing: the counts are those of a closed torus, ours and admesh's volume
// agree, admesh sees every edge connected and one part, and the fingerprint stays the same
// when the triangles come in reverse order, each starting at another corner.
// Every run measures a fresh copy of the mesh, so that no cached figure is reused.
// Counter: ns per triangle.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>
extern "C" {
#include <admesh/stl.h>
}
#include "StlBenchMeshes.h"
#include "automation/results/MStlFingerprint.h"
#include "automation/results/ResultStatistics.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlBaseProperties.h"
#include "kernel/mesh/features/MStlSurfaceBorder.h"
#include "kernel/mesh/regions/MStlShellManager.h"
#include "kernel/repair/AutoTestHelpers.h"

namespace {

constexpr int32_t kUserUnit = 1;

// The torus once per size: as a mesh and as a binary STL file.
struct StatisticsTorus : benchmeshes::TempStlFile {
    std::unique_ptr<MStlBase> mesh;
    std::vector<int32_t> soup;

    void Make(int64_t n)
    {
        if (made == n)
            return;
        soup = benchmeshes::TorusSoup(n, false);
        mesh = std::make_unique<MStlBase>();
        benchmeshes::Build(*mesh, soup);
        Write("statistics", soup);
        made = n;
    }
};

StatisticsTorus& Torus(int64_t n)
{
    static StatisticsTorus torus;
    torus.Make(n);
    return torus;
}

struct SharedFigures {
    double volume = 0, area = 0;
    int64_t badEdges = 0, shells = 0;
};

SharedFigures OurFigures(MStlBase& mesh)
{
    // In the order the statistics take them: the shells first, whose search leaves the
    // bad-edge border its table of open sides.
    SharedFigures f;
    f.shells = MStlShellManager::GetShellCount(MStlShellManager::Get(&mesh));
    const MStlSurfaceBorderBadEdges& border = mesh.GetSurfaceBorder(true);
    for (const MStlSurfaceBorderContour* c = border.GetFirst(); c; c = c->next)
        f.badEdges += c->GetSegmentCount();
    f.volume = mesh.GetProperties().GetMeshVolume(kUserUnit);
    f.area = mesh.GetProperties().GetMeshSurfaceArea(kUserUnit);
    return f;
}

double AdmeshArea(const stl_file& stl)
{
    double area = 0;
    for (int i = 0; i < stl.stats.number_of_facets; ++i) {
        const stl_vertex* v = stl.facet_start[i].vertex;
        const double u[3] = {double(v[1].x) - v[0].x, double(v[1].y) - v[0].y, double(v[1].z) - v[0].z};
        const double w[3] = {double(v[2].x) - v[0].x, double(v[2].y) - v[0].y, double(v[2].z) - v[0].z};
        const double c[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
        area += 0.5 * std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
    }
    return area;
}

// admesh's figures of a freshly opened file; false when it cannot read it.
bool AdmeshFigures(stl_file& stl, SharedFigures& f)
{
    stl_check_facets_exact(&stl);
    stl_fix_normal_directions(&stl);
    // Its volume sums over the facets' normals, which the file leaves zero.
    stl_fix_normal_values(&stl);
    stl_calculate_volume(&stl);
    f.volume = stl.stats.volume;
    f.area = AdmeshArea(stl);
    // Its connected edges are counted once per facet side.
    f.badEdges = int64_t(stl.stats.number_of_facets) * 3 - int64_t(stl.stats.connected_edges);
    f.shells = stl.stats.number_of_parts;
    return !stl.error;
}

bool OpenAdmesh(stl_file& stl, const StatisticsTorus& t)
{
    std::memset(&stl, 0, sizeof stl);
    stl_open(&stl, const_cast<char*>(t.path.c_str()));
    return !stl.error;
}

bool Near(double a, double b)
{
    // admesh sums its volume in single precision.
    return std::abs(a - b) <= 1e-2 * std::max(std::abs(a), std::abs(b));
}

// Null when ours and admesh's figures are those of the closed torus and agree.
const char* CheckFigures(StatisticsTorus& t)
{
    MStlBase copy;
    copy.CopyFrom(*t.mesh);
    const SharedFigures ours = OurFigures(copy);
    if (ours.badEdges != 0 || ours.shells != 1 || !(ours.volume > 0) || !(ours.area > 0))
        return "our figures are not those of one closed torus";
    stl_file stl;
    if (!OpenAdmesh(stl, t)) {
        stl_close(&stl);
        return "admesh cannot read the file";
    }
    SharedFigures theirs;
    const bool read = AdmeshFigures(stl, theirs);
    stl_close(&stl);
    if (!read)
        return "admesh fails on the file";
    if (theirs.badEdges != 0 || theirs.shells != 1)
        return "admesh does not see one closed torus";
    if (!Near(ours.volume, theirs.volume) || !Near(ours.area, theirs.area))
        return "ours and admesh's volume or area differ";
    return nullptr;
}

// Null when the statistics count what the torus has and the fingerprint ignores order.
const char* CheckStatistics(StatisticsTorus& t)
{
    MStlBase copy;
    copy.CopyFrom(*t.mesh);
    DynamicParameterList results;
    AddMeshStatistics(results, copy, L"M::");
    const char* problem = nullptr;
    double triangles = -1, points = -1, bad = -1;
    std::wstring hash;
    for (const IDynamicParameter* p : results) {
        if (p->GetName() == L"M::Triangles")
            GetDynamicParameterAsDouble(p, triangles);
        else if (p->GetName() == L"M::Points")
            GetDynamicParameterAsDouble(p, points);
        else if (p->GetName() == L"M::Bad Edges")
            GetDynamicParameterAsDouble(p, bad);
        else if (p->GetName() == L"M::Hash")
            hash = p->ToString();
    }
    ClearOwnedList(results);
    const double n = double(t.soup.size() / 9);
    if (triangles != n || points != n / 2 || bad != 0 || hash.size() != 40)
        return "the statistics do not count the torus";

    // The same triangles in reverse order, each starting at its second corner.
    std::vector<int32_t> turned(t.soup.size());
    const size_t count = t.soup.size() / 9;
    for (size_t i = 0; i < count; ++i) {
        const int32_t* from = &t.soup[(count - 1 - i) * 9];
        int32_t* to = &turned[i * 9];
        std::memcpy(to, from + 3, 6 * sizeof(int32_t));
        std::memcpy(to + 6, from, 3 * sizeof(int32_t));
    }
    MStlBase other;
    benchmeshes::Build(other, turned);
    MStlFingerprint named;
    named.FingerprintIncludesNames = true;
    if (GetMeshHashText(other, named) != hash)
        problem = "the fingerprint depends on the triangles' order";
    return problem;
}

void Rate(benchmark::State& state, int64_t triangles)
{
    state.SetItemsProcessed(state.iterations() * triangles);
    state.counters["ns/triangle"] = benchmark::Counter(
        double(triangles), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_StatisticsAll(benchmark::State& state)
{
    StatisticsTorus& t = Torus(state.range(0));
    if (const char* problem = CheckStatistics(t)) {
        state.SkipWithError(problem);
        return;
    }
    benchmeshes::TimeOnCopies(state, *t.mesh, [](MStlBase& mesh) {
        DynamicParameterList results;
        AddMeshStatistics(results, mesh, L"M::");
        benchmark::DoNotOptimize(results.size());
        ClearOwnedList(results);
    });
    Rate(state, t.triangles);
}

void BM_Fingerprint(benchmark::State& state)
{
    StatisticsTorus& t = Torus(state.range(0));
    if (const char* problem = CheckStatistics(t)) {
        state.SkipWithError(problem);
        return;
    }
    MStlFingerprint named;
    named.FingerprintIncludesNames = true;
    for (auto _ : state)
        benchmark::DoNotOptimize(named.HashMesh(*t.mesh));
    Rate(state, t.triangles);
}

void BM_SharedFiguresOurs(benchmark::State& state)
{
    StatisticsTorus& t = Torus(state.range(0));
    if (const char* problem = CheckFigures(t)) {
        state.SkipWithError(problem);
        return;
    }
    benchmeshes::TimeOnCopies(state, *t.mesh, [](MStlBase& mesh) { benchmark::DoNotOptimize(OurFigures(mesh)); });
    Rate(state, t.triangles);
}

void BM_SharedFiguresAdmesh(benchmark::State& state)
{
    StatisticsTorus& t = Torus(state.range(0));
    if (const char* problem = CheckFigures(t)) {
        state.SkipWithError(problem);
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        stl_file stl;
        const bool opened = OpenAdmesh(stl, t);
        state.ResumeTiming();
        SharedFigures f;
        if (opened)
            AdmeshFigures(stl, f);
        benchmark::DoNotOptimize(f);
        state.PauseTiming();
        stl_close(&stl);
        state.ResumeTiming();
    }
    Rate(state, t.triangles);
}

} // namespace

BENCHMARK(BM_StatisticsAll)->Arg(1000000)->Arg(4000000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Fingerprint)->Arg(1000000)->Arg(4000000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SharedFiguresOurs)->Arg(1000000)->Arg(4000000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SharedFiguresAdmesh)->Arg(1000000)->Arg(4000000)->Unit(benchmark::kMillisecond)->UseRealTime();
