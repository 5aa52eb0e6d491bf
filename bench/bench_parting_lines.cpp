// The parting-line calculation of a whole part: its passes, the linking and the fills,
// then the cavities and the moulded part, on flat tori of growing size (a parting line on
// the outer and on the inner equator, nothing hidden from the pull).
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include "BenchMemory.h"
#include "StlBenchMeshes.h"
#include "kernel/field2d/M2dField.h"
#include "kernel/mesh/core/MStlBase.h"
#include "tooling/kernel/calculation/MtlCavities.h"
#include "tooling/kernel/calculation/MtlPartingLines.h"

namespace {

void CheckOnce(MStlBase& mesh)
{
    M2dField root;
    root.AttachMesh(&mesh, 0, 0);
    MtlNearLineTable nearLine;
    const M2dFieldBox box = *root.GetBox();
    CalculatePartingLines(root, -1, true, true, true, box, nearLine);
    // The block's plane round the torus and the one inside its hole.
    if (root.PartingSurfaces().size() != 2 || root.GetUndercutArea() != 0) {
        std::fprintf(stderr, "unexpected: %zu surfaces, undercut area %g\n", root.PartingSurfaces().size(),
                     root.GetUndercutArea());
        std::abort();
    }
}

void BM_PartingLinesTorus(benchmark::State& state)
{
    MStlBase mesh;
    benchmeshes::Build(mesh, benchmeshes::TorusSoup(state.range(0), false));
    CheckOnce(mesh);
    for (auto _ : state) {
        M2dField root;
        root.AttachMesh(&mesh, 0, 0);
        MtlNearLineTable nearLine;
        const M2dFieldBox box = *root.GetBox();
        CalculatePartingLines(root, -1, true, true, true, box, nearLine);
        CreateCavities(root, true, true, true, true, 0);
        benchmark::DoNotOptimize(root.GetUndercutArea());
    }
    state.counters["triangles"] = double(mesh.CountTriangles());
    state.counters["ns/triangle"] =
        benchmark::Counter(double(mesh.CountTriangles()) * double(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["peak KB"] = benchmeshes::PeakKilobytes();
}

} // namespace

BENCHMARK(BM_PartingLinesTorus)->Arg(20000)->Arg(100000)->Arg(500000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_MAIN();
