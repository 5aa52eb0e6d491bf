// The volume-keeping smoothing on a noisy sphere of about 1M triangles (radius 50 mm, points
// pushed in or out by up to 0.1 mm), with the smoothing tool's defaults (3 rounds, strength
// 0.5), with the inverted-triangle guard on, and with sharp edges kept (30 degrees) or the
// moves along the normals only; each run on a fresh copy, all cores.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "StlBenchMeshes.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/modelling/smoothing/MeshSmoothing.h"

namespace {

using namespace benchmeshes;

const MStlBase& NoisySphere()
{
    static MStlBase mesh;
    if (mesh.CountTriangles() == 0) {
        std::vector<int32_t> soup;
        const double centre[3] = {0, 0, 0};
        AppendSphere(soup, centre, 500000, 708, 708);
        Build(mesh, soup);
        uint32_t seed = 1;
        for (MStlPoint* p = mesh.GetPointContainer().GetHead(); p; p = p->Next()) {
            seed = seed * 1664525u + 1013904223u;
            const double f = 1.0 + 0.002 * (double(seed >> 8) / double(1u << 24) * 2.0 - 1.0);
            p->x = int32_t(std::lround(p->x * f)), p->y = int32_t(std::lround(p->y * f));
            p->z = int32_t(std::lround(p->z * f));
        }
        mesh.PointsMoved();
    }
    return mesh;
}

void BM_SmoothSphere(benchmark::State& state)
{
    const MStlBase& source = NoisySphere();
    MeshSmoothingParameters p;
    p.avoidInvertedTriangles = state.range(0) != 0;
    TimeOnCopies(state, source, [&](MStlBase& mesh) {
        benchmark::DoNotOptimize(SmoothMesh(mesh, p));
    });
    state.counters["triangles"] = double(source.CountTriangles());
}
BENCHMARK(BM_SmoothSphere)->ArgName("guard")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// 0: sharp edges kept; 1: curvature smoothing.
void BM_SmoothSphereOption(benchmark::State& state)
{
    const MStlBase& source = NoisySphere();
    MeshSmoothingParameters p;
    p.keepSharpEdges = state.range(0) == 0;
    p.curvatureFlow = state.range(0) == 1;
    TimeOnCopies(state, source, [&](MStlBase& mesh) {
        benchmark::DoNotOptimize(SmoothMesh(mesh, p));
    });
    state.counters["triangles"] = double(source.CountTriangles());
}
BENCHMARK(BM_SmoothSphereOption)->ArgName("option")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
