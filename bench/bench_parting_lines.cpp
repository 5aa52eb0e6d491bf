// The parting-line calculation of a whole part: its passes, the linking and the fills,
// then the cavities and the moulded part, on flat tori of growing size (a parting line on
// the outer and on the inner equator, nothing hidden from the pull). Checked first: the two
// parting surfaces, no undercut, closed and outward cavities, and a moulded part that holds
// the torus's own volume.
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include "BenchMemory.h"
#include "StlBenchMeshes.h"
#include "kernel/field2d/M2dField.h"
#include "kernel/mesh/core/MStlBase.h"
#include "tooling/kernel/calculation/MtlCavities.h"
#include "tooling/kernel/calculation/MtlPartingLines.h"
#include "tooling/kernel/tests/SolidChecks.h"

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
    if (!CreateCavities(root, true, true, true, true, 0)) {
        std::fprintf(stderr, "the cavities were not made\n");
        std::abort();
    }
    const double volume = solidchecks::SignedVolume(mesh);
    for (const int32_t kind : {FIELD_KIND_LOWER, FIELD_KIND_UPPER}) {
        MStlBase* cavity = root.GetChild(kind)->GetGeneratedMesh();
        if (!cavity || !solidchecks::IsClosed(*cavity) || !(solidchecks::SignedVolume(*cavity) > 0)) {
            std::fprintf(stderr, "cavity %d is not a closed, outward solid\n", int(kind));
            std::abort();
        }
    }
    MStlBase* moulded = root.GetGeneratedMesh();
    if (!moulded || !solidchecks::IsClosed(*moulded) ||
        std::abs(solidchecks::SignedVolume(*moulded) - volume) > 1e-9 * volume) {
        std::fprintf(stderr, "the moulded part is not the torus: volume %g against %g\n",
                     moulded ? solidchecks::SignedVolume(*moulded) : 0.0, volume);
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
    state.counters["peak bytes/triangle"] = benchmeshes::PeakKilobytes() * 1024 / double(mesh.CountTriangles());
}

} // namespace

BENCHMARK(BM_PartingLinesTorus)->Arg(100000)->Arg(500000)->Arg(1000000)->Arg(2000000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_MAIN();
