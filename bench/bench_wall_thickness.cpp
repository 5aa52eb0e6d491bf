// The wall-thickness measurement of every triangle of hollow spheres (an outer shell and an
// inner one facing in, 8000 internal units apart) of 1M and 4M triangles, on 1, 2, 4 and 8
// threads. The mask of every run is compared with that of one thread before the figures
// count; the time per triangle should not grow with the mesh and should fall at least
// fivefold from 1 to 8 threads. No Debian package measures wall thickness, so there is no
// peer beside it.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "StlBenchMeshes.h"
#include "kernel/geometry/Parallel.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlBaseMasks.h"
#include "kernel/modelling/WallThicknessCalculator.h"

namespace {

using namespace benchmeshes;

struct Shell {
    MStlBase mesh;
    std::vector<float> reference; // one thread
};

std::vector<float> Measure(MStlBase& mesh, int threads)
{
    ScopedProcessorCount count(threads);
    MDataMask<MStlTriangle, float> result{&mesh.GetMasks(), -1.0f};
    CWallThickness wall;
    if (wall.ComputeAll(&result, &mesh, 15000, 120.0f, 5000) != 0)
        return {};
    std::vector<float> out;
    out.reserve(mesh.CountTriangles());
    mesh.ForEachTriangle([&](MStlTriangle* t) { out.push_back(result.GetInfo(*t)); });
    return out;
}

Shell& HollowSphere(int64_t triangles)
{
    static std::map<int64_t, std::unique_ptr<Shell>> made;
    std::unique_ptr<Shell>& s = made[triangles];
    if (!s) {
        s = std::make_unique<Shell>();
        // Two spheres of slices x stacks x 2 triangles each (less the pole rows).
        const int stacks = triangles >= 4000000 ? 500 : 250;
        const int slices = int(triangles / (4 * stacks));
        const double centre[3] = {0, 0, 0};
        std::vector<int32_t> soup;
        AppendSphere(soup, centre, 300000, slices, stacks);
        AppendSphere(soup, centre, 292000, slices, stacks, true);
        Build(s->mesh, soup);
        s->reference = Measure(s->mesh, 1);
    }
    return *s;
}

void BM_WallThickness(benchmark::State& state)
{
    Shell& shell = HollowSphere(state.range(0));
    const int threads = int(state.range(1));
    if (shell.reference.empty()) {
        state.SkipWithError("the one-thread measurement failed");
        return;
    }
    bool same = true;
    for (auto _ : state) {
        std::vector<float> values = Measure(shell.mesh, threads);
        state.PauseTiming();
        same = same && values == shell.reference;
        state.ResumeTiming();
    }
    if (!same)
        state.SkipWithError("the mask differs from the one-thread mask");
    state.counters["ns_per_triangle"] = benchmark::Counter(double(shell.mesh.CountTriangles()) * 1e-9,
                                                           benchmark::Counter::kIsIterationInvariantRate |
                                                               benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(BM_WallThickness)
    ->ArgsProduct({{1000000, 4000000}, {1, 2, 4, 8}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();
