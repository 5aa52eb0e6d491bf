// Numbering the edges of a welded mesh, beside building CGAL's halfedge surface mesh over
// the same triangles (what a user would reach for to get edge handles). Edge counts are
// compared before anything is timed.
#include <benchmark/benchmark.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Surface_mesh.h>
#include <map>
#include <memory>
#include <stdexcept>
#include "CgalBenchMeshes.h"
#include "StlBenchMeshes.h"
#include "kernel/meshops/MEdgesDispatcher.h"

namespace {

using CgalKernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using CgalMesh = CGAL::Surface_mesh<CgalKernel::Point_3>;
using HvnMesh::Generic::MEdgesDispatcher;
using HvnMesh::StlBase::Handle::StlConstHandle;

// Both benchmarks take their mesh from here, so it is built and compared with CGAL once per
// triangle count, on first use and before their timed loops start. Later calls with that count
// return the same object, which the static map keeps alive until the program ends.
MStlBase& TorusMesh(int64_t triangles)
{
    static std::map<int64_t, std::unique_ptr<MStlBase>> made;
    auto& m = made[triangles];
    if (!m) {
        m = std::make_unique<MStlBase>();
        benchmeshes::Build(*m, benchmeshes::TorusSoup(triangles, false));
        CgalMesh check;
        benchmeshes::CopyToCgal<CgalMesh, CgalKernel::Point_3>(*m, check);
        MEdgesDispatcher index{StlConstHandle(m.get())};
        if (check.number_of_edges() != index.GetEdgeCount())
            throw std::runtime_error("edge counts differ from CGAL's");
    }
    return *m;
}

void BM_EdgeIndex(benchmark::State& state)
{
    MStlBase& mesh = TorusMesh(state.range(0));
    uint32_t edges = 0;
    for (auto _ : state) {
        // A new index in each iteration puts its construction and destruction inside the measured
        // time, not just the count query.
        MEdgesDispatcher index{StlConstHandle(&mesh)};
        edges = index.GetEdgeCount();
        benchmark::DoNotOptimize(edges);
    }
    state.counters["edges"] = edges;
    // Items are triangles, not edges, in both benchmarks, so their rates compare directly.
    state.SetItemsProcessed(state.iterations() * int64_t(mesh.CountTriangles()));
}

void BM_CgalSurfaceMesh(benchmark::State& state)
{
    MStlBase& mesh = TorusMesh(state.range(0));
    size_t edges = 0;
    for (auto _ : state) {
        // Starting from an empty surface mesh each time means the copy of the triangles, the
        // building of halfedges and the freeing of the mesh are all timed.
        CgalMesh sm;
        benchmeshes::CopyToCgal<CgalMesh, CgalKernel::Point_3>(mesh, sm);
        edges = sm.number_of_edges();
        benchmark::DoNotOptimize(edges);
    }
    state.counters["edges"] = double(edges);
    state.SetItemsProcessed(state.iterations() * int64_t(mesh.CountTriangles()));
}

} // namespace

BENCHMARK(BM_EdgeIndex)->Arg(1000000)->Arg(4000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CgalSurfaceMesh)->Arg(1000000)->Arg(4000000)->Unit(benchmark::kMillisecond);
