// A mesh moved into other coordinates and back: the temporary transformation against
// transforming the mesh there and back.
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdint>
#include "StlBenchMeshes.h"
#include "common/MInternalUnits.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlTemporaryTransformation.h"
#include "kernel/geometry/transforms/MMTransform.h"

namespace {

// One large mesh at a time; the last one is left to the process exit, after which the
// allocators it came from are gone.
MStlBase& Mesh(int64_t triangles)
{
    static MStlBase* mesh = nullptr;
    static int64_t made = 0;
    if (made != triangles) {
        delete mesh;
        mesh = new MStlBase();
        benchmeshes::Build(*mesh, benchmeshes::TorusSoup(triangles, false));
        made = triangles;
    }
    return *mesh;
}

// A rotation about z and a shift of 12.5 mm in x, row-major with the shift in millimetres.
void Matrix(double m[16])
{
    const double a = 0.3;
    const double v[16] = {std::cos(a), -std::sin(a), 0, 12.5, std::sin(a), std::cos(a), 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (int i = 0; i < 16; ++i)
        m[i] = v[i];
}

void BM_TemporaryTransformation(benchmark::State& state)
{
    MStlBase& mesh = Mesh(state.range(0));
    double m[16];
    Matrix(m);
    for (auto _ : state) {
        MStlTempTransformation t(&mesh, m);
        benchmark::DoNotOptimize(t.IsApplied());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_TransformThereAndBack(benchmark::State& state)
{
    MStlBase& mesh = Mesh(state.range(0));
    double m[16];
    Matrix(m);
    m[3] *= StdBase::MInternalUnits::Get();
    MMTransformMatrix there;
    there.SetMatrix(m);
    MMTransformMatrix back(there);
    back.Invert();
    for (auto _ : state) {
        mesh.Transform(there);
        mesh.Transform(back);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(BM_TemporaryTransformation)->Arg(1 << 20)->Arg(2 << 20)->Arg(4 << 20)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TransformThereAndBack)->Arg(1 << 20)->Arg(2 << 20)->Arg(4 << 20)->Unit(benchmark::kMillisecond)->Iterations(3);
