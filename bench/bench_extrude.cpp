// The extrude operator on one surface of 10^6 and 4*10^6 triangles (a flat grid of squares):
// the surface moves 1 mm up on walls round its rim. Its time per triangle should stay flat.
// Beside it CGAL's extrude_mesh on the same surface and distance (benchmark only), which
// writes the closed body (the surface, its moved copy and the walls) into a new mesh.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/features/MStlSurface.h"
#include "kernel/modelling/MStlBaseOperatorExtrude.h"

#if defined(CORVAN_BENCH_CGAL)
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/extrude.h>
#include <CGAL/Surface_mesh.h>
#include "CgalBenchMeshes.h"
#endif

namespace {

constexpr int32_t kMm = 10000;

// n x n squares of 1 mm in the plane z = 0, two triangles each, facing +z.
void AddGrid(MStlBase& mesh, int n)
{
    std::vector<MStlPoint*> row((size_t(n) + 1) * (n + 1));
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i)
            row[size_t(j) * (n + 1) + i] = mesh.AddPoint(i * kMm, j * kMm, 0);
    const auto at = [&](int i, int j) { return row[size_t(j) * (n + 1) + i]; };
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            mesh.AddTriangle(at(i, j), at(i + 1, j), at(i + 1, j + 1));
            mesh.AddTriangle(at(i, j), at(i + 1, j + 1), at(i, j + 1));
        }
}

int GridSide(int64_t triangles)
{
    return int(std::lround(std::sqrt(double(triangles) / 2)));
}

void PerTriangle(benchmark::State& state, double triangles)
{
    state.counters["triangles"] = triangles;
    state.counters["per_triangle"] =
        benchmark::Counter(triangles, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ExtrudeSurface(benchmark::State& state)
{
    const int n = GridSide(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        MStlBase mesh;
        AddGrid(mesh, n);
        MStlSurface* surface = mesh.GetDefaultSurface();
        MStlBaseOperatorExtrude extrude;
        extrude.SetMesh(&mesh);
        extrude.topDistance = 1;
        extrude.AddSurface(surface);
        state.ResumeTiming();
        extrude.Run();
        state.PauseTiming();
        // The surface one millimetre up, on two wall triangles per rim edge.
        const uint32_t walls = mesh.CountTriangles() - surface->GetTriangles().GetCount();
        const MStlTriangle* t = surface->GetTriangles().GetHead();
        if (walls != 8u * uint32_t(n) || !t || t->points[0]->z != kMm) {
            state.SkipWithError("the surface did not move up on its walls");
            return;
        }
        state.ResumeTiming();
    }
    PerTriangle(state, 2.0 * n * n);
}
BENCHMARK(BM_ExtrudeSurface)->Arg(1000000)->Arg(4000000)->Unit(benchmark::kMillisecond)->Iterations(2);

#if defined(CORVAN_BENCH_CGAL)
using CgalKernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using CgalMesh = CGAL::Surface_mesh<CgalKernel::Point_3>;

void BM_CgalExtrudeMesh(benchmark::State& state)
{
    const int n = GridSide(state.range(0));
    CgalMesh input;
    {
        MStlBase mesh;
        AddGrid(mesh, n);
        benchmeshes::CopyToCgal<CgalMesh, CgalKernel::Point_3>(mesh, input);
    }
    for (auto _ : state) {
        CgalMesh output;
        CGAL::Polygon_mesh_processing::extrude_mesh(input, output, CgalKernel::Vector_3(0, 0, kMm));
        if (output.number_of_faces() != 2 * input.number_of_faces() + 8u * uint32_t(n)) {
            state.SkipWithError("CGAL did not extrude the surface");
            return;
        }
    }
    PerTriangle(state, 2.0 * n * n);
}
BENCHMARK(BM_CgalExtrudeMesh)->Arg(1000000)->Arg(4000000)->Unit(benchmark::kMillisecond)->Iterations(2);
#endif

} // namespace
