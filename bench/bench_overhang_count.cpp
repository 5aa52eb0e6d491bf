// The overhang region count of a mesh at 30 degrees: the lying torus at 0.25 to 4 M
// triangles (its underside one region) and a plate whose underside is 200 x 200 steep
// pyramids with every other cell of every other row a flat downward dimple instead (10^4
// regions), beside CGAL's connected_components on an untimed Surface_mesh copy with the
// same face test and the edges constrained where it changes. Both counts are checked
// before timing; the time is reported per triangle.
#include <benchmark/benchmark.h>

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/connected_components.h>
#include <CGAL/Surface_mesh.h>
#include <cmath>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>
#include "CgalBenchMeshes.h"
#include "StlBenchMeshes.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/elements/MStlElements.h"
#include "support/meshes/OverhangRegions.h"

namespace {

using Epick = CGAL::Exact_predicates_inexact_constructions_kernel;
using CgalMesh = CGAL::Surface_mesh<Epick::Point_3>;

constexpr float kAngle = 30.0f;
constexpr int kCells = 200;      // per side of the plate
constexpr int32_t kCell = 10000; // 1 mm

struct Case {
    int64_t key = -1;
    std::unique_ptr<MStlBase> mesh;
    std::unique_ptr<CgalMesh> cgal;
    std::vector<uint8_t> overhang; // per CGAL face, in the copy's order
    int expected = 0;
};

// Seen from below every face turns the same way: cells run a -> d -> c -> b.
std::vector<int32_t> DimpledPlate()
{
    std::vector<int32_t> soup;
    const auto add = [&](const int32_t* a, const int32_t* b, const int32_t* c) {
        soup.insert(soup.end(), a, a + 3);
        soup.insert(soup.end(), b, b + 3);
        soup.insert(soup.end(), c, c + 3);
    };
    for (int i = 0; i < kCells; ++i)
        for (int j = 0; j < kCells; ++j) {
            const int32_t x = i * kCell, y = j * kCell;
            const int32_t a[3] = {x, y, 0}, b[3] = {x + kCell, y, 0}, c[3] = {x + kCell, y + kCell, 0},
                          d[3] = {x, y + kCell, 0};
            if (i % 2 == 0 && j % 2 == 0) {
                add(a, c, b);
                add(a, d, c);
            } else {
                // 76 degrees steep: far from overhanging at 30.
                const int32_t e[3] = {x + kCell / 2, y + kCell / 2, -2 * kCell};
                add(a, d, e);
                add(d, c, e);
                add(c, b, e);
                add(b, a, e);
            }
        }
    return soup;
}

// key: the torus's triangles, or 0 for the plate.
Case& CaseFor(int64_t key)
{
    static Case& c = *new Case;
    if (c.key == key)
        return c;
    c.cgal.reset();
    c.mesh = std::make_unique<MStlBase>();
    if (key > 0) {
        benchmeshes::Build(*c.mesh, benchmeshes::TorusSoup(key, false));
        c.mesh->RecalculateNormals(true);
        c.expected = 1;
    } else {
        benchmeshes::Build(*c.mesh, DimpledPlate());
        c.mesh->RecalculateNormals(false);
        c.expected = (kCells / 2) * (kCells / 2);
    }
    c.mesh->SetKeepFans(true);
    c.cgal = std::make_unique<CgalMesh>();
    benchmeshes::CopyToCgal<CgalMesh, Epick::Point_3>(*c.mesh, *c.cgal);
    const double limit = -std::cos(double(kAngle) * M_PI / 180.0);
    c.overhang.clear();
    c.mesh->ForEachTriangle([&](MStlTriangle* t) { c.overhang.push_back(double(t->normal[2]) < limit); });
    c.key = key;
    return c;
}

// CGAL's components that hold overhang faces.
size_t CgalOverhangRegions(Case& c)
{
    CgalMesh& m = *c.cgal;
    auto constrained = m.add_property_map<CgalMesh::Edge_index, bool>("e:constrained", false).first;
    for (CgalMesh::Edge_index e : m.edges()) {
        const auto h = m.halfedge(e);
        const auto f0 = m.face(h), f1 = m.face(m.opposite(h));
        constrained[e] = !f0.is_valid() || !f1.is_valid() || c.overhang[f0] != c.overhang[f1];
    }
    auto component = m.add_property_map<CgalMesh::Face_index, std::size_t>("f:component", 0).first;
    CGAL::Polygon_mesh_processing::connected_components(m, component,
                                                        CGAL::parameters::edge_is_constrained_map(constrained));
    std::set<size_t> regions;
    for (CgalMesh::Face_index f : m.faces())
        if (c.overhang[f])
            regions.insert(component[f]);
    m.remove_property_map(component);
    m.remove_property_map(constrained);
    return regions.size();
}

void Report(benchmark::State& state, double triangles, double regions)
{
    state.counters["triangles"] = triangles;
    state.counters["regions"] = regions;
    state.counters["seconds_per_triangle"] =
        benchmark::Counter(triangles, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_CountOverhangRegions(benchmark::State& state)
{
    Case& c = CaseFor(state.range(0));
    const int first = CountOverhangRegions(*c.mesh, kAngle);
    if (first != c.expected) {
        state.SkipWithError(("counted " + std::to_string(first) + " regions").c_str());
        return;
    }
    int count = 0;
    for (auto _ : state) {
        count = CountOverhangRegions(*c.mesh, kAngle);
        benchmark::DoNotOptimize(count);
    }
    Report(state, double(c.mesh->CountTriangles()), count);
}

void BM_CgalConnectedComponents(benchmark::State& state)
{
    Case& c = CaseFor(state.range(0));
    size_t count = CgalOverhangRegions(c);
    if (count != size_t(c.expected)) {
        state.SkipWithError(("CGAL counted " + std::to_string(count) + " regions").c_str());
        return;
    }
    for (auto _ : state) {
        count = CgalOverhangRegions(c);
        benchmark::DoNotOptimize(count);
    }
    Report(state, double(c.cgal->number_of_faces()), double(count));
}

// Ours beside CGAL's at each size, so that one mesh is built at a time.
BENCHMARK(BM_CountOverhangRegions)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CgalConnectedComponents)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CountOverhangRegions)->Arg(250000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CgalConnectedComponents)->Arg(250000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CountOverhangRegions)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CgalConnectedComponents)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CountOverhangRegions)->Arg(4000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CgalConnectedComponents)->Arg(4000000)->Unit(benchmark::kMillisecond);

} // namespace
