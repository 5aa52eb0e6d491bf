// The subdivision on closed tori of 1M and 4M triangles: pure 1-to-4 midpoint passes (the
// time per triangle should not grow with the mesh), and one Loop step (smoothing factor 1,
// no creases) beside CGAL's Subdivision_method_3::Loop_subdivision on the same mesh (CGAL
// is used here only, never by the product). Before timing, each side's result is checked
// once: four times the triangles, closed, every edge between exactly two triangles.
#include <benchmark/benchmark.h>

#include <CGAL/Simple_cartesian.h>
#include <CGAL/Subdivision_method_3/subdivision_methods_3.h>
#include <CGAL/Surface_mesh.h>
#include <CGAL/boost/graph/helpers.h>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "CgalBenchMeshes.h"
#include "StlBenchMeshes.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlTriangleWalk.h"
#include "kernel/reduction/subdivision/MStlBaseOperatorSubdivide.h"

namespace {

using namespace benchmeshes;
using Kernel = CGAL::Simple_cartesian<double>;
using CgalMesh = CGAL::Surface_mesh<Kernel::Point_3>;

MStlBase& Torus(int64_t triangles)
{
    static std::map<int64_t, std::unique_ptr<MStlBase>> made;
    std::unique_ptr<MStlBase>& m = made[triangles];
    if (!m) {
        m = std::make_unique<MStlBase>();
        Build(*m, TorusSoup(triangles, false));
    }
    return *m;
}

// Every triangle has a neighbour running each of its edges back, and only one.
bool Closed(MStlBase& mesh)
{
    MStlFansForWalk fans(&mesh);
    bool closed = true;
    mesh.ForEachTriangle([&](MStlTriangle* t) {
        for (int k = 0; k < 3 && closed; ++k)
            closed = t->GetNeighbourAcrossEdge(k, false) != nullptr;
    });
    return closed;
}

void RunOurs(MStlBase& mesh, double factor)
{
    MStlSubdivider(&mesh, false, false, false, 30.0, factor).Run();
}

bool CheckOurs(const MStlBase& source, double factor)
{
    MStlBase mesh;
    mesh.CopyFrom(source);
    RunOurs(mesh, factor);
    return mesh.CountTriangles() == 4 * source.CountTriangles() && Closed(mesh);
}

void Subdivide(benchmark::State& state, double factor)
{
    const MStlBase& source = Torus(state.range(0));
    if (!CheckOurs(source, factor)) {
        state.SkipWithError("not four times the triangles, closed");
        return;
    }
    TimeOnCopies(state, source, [factor](MStlBase& mesh) { RunOurs(mesh, factor); });
    state.counters["ns_per_triangle"] =
        benchmark::Counter(double(source.CountTriangles()) * 1e-9,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_PureSplit(benchmark::State& state)
{
    Subdivide(state, 0.0);
}

void BM_LoopOurs(benchmark::State& state)
{
    Subdivide(state, 1.0);
}

void BM_LoopCgal(benchmark::State& state)
{
    MStlBase& source = Torus(state.range(0));
    {
        CgalMesh check;
        CopyToCgal<CgalMesh, Kernel::Point_3>(source, check);
        CGAL::Subdivision_method_3::Loop_subdivision(check, CGAL::parameters::number_of_iterations(1));
        if (check.number_of_faces() != 4 * source.CountTriangles() || !CGAL::is_closed(check)) {
            state.SkipWithError("not four times the triangles, closed");
            return;
        }
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto mesh = std::make_unique<CgalMesh>();
        CopyToCgal<CgalMesh, Kernel::Point_3>(source, *mesh);
        state.ResumeTiming();
        CGAL::Subdivision_method_3::Loop_subdivision(*mesh, CGAL::parameters::number_of_iterations(1));
        state.PauseTiming();
        mesh.reset();
        state.ResumeTiming();
    }
    state.counters["ns_per_triangle"] =
        benchmark::Counter(double(source.CountTriangles()) * 1e-9,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(BM_PureSplit)->Arg(1000000)->Arg(4000000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LoopOurs)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LoopCgal)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);
