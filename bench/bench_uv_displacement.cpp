// Displacing a checkered cube by its texture: every face carries one period of a 1024 x 1024
// checker, refined at 0.1 and 0.05 mm on cubes of 10, 20 and 40 mm. The output is checked to
// be closed (each directed edge once, its opposite once); time, output triangles and peak
// memory per case. No installed tool displaces a mesh by a texture; the plain baseline is a
// copy of the same displaced output into an empty mesh, what writing that many triangles
// costs by itself.
#include <benchmark/benchmark.h>
#include <cmath>
#include <map>
#include <memory>
#include <utility>
#include <vector>
#include "BenchMemory.h"
#include "StlBenchMeshes.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlCloner.h"
#include "kernel/mesh/textures/MStlTexture.h"
#include "kernel/mesh/textures/MStlTextureFactory.h"
#include "slicing/textures/UVTextureProcessor.h"

namespace {

constexpr int kPixels = 1024;
constexpr double kUnitsPerMm = 10000.0;

struct CheckeredCube {
    MStlBase mesh;
    MStlTexture* texture = nullptr;
};

CheckeredCube& Cube(int mm)
{
    static std::map<int, std::unique_ptr<CheckeredCube>> made;
    auto& c = made[mm];
    if (c)
        return *c;
    c = std::make_unique<CheckeredCube>();
    const int32_t s = int32_t(mm * kUnitsPerMm);
    MStlBase& m = c->mesh;
    std::vector<int32_t> soup;
    const int32_t lo[3] = {0, 0, 0}, hi[3] = {s, s, s};
    benchmeshes::AppendBox(soup, lo, hi);
    benchmeshes::Build(m, soup);
    c->texture = m.GetTextureFactory().CreateTexture();
    c->texture->GetImage().Resize(kPixels, kPixels);
    for (int y = 0; y < kPixels; ++y)
        for (int x = 0; x < kPixels; ++x)
            c->texture->GetImage().pixels[size_t(x) + size_t(kPixels) * size_t(y)] =
                ((x / 8 + y / 8) % 2) ? 0xFFFFFFu : 0u;
    m.ForEachTriangle([&](MStlTriangle* t) {
        int axis = 0;
        for (int a = 1; a < 3; ++a)
            if (std::fabs(t->normal[a]) > std::fabs(t->normal[axis]))
                axis = a;
        float uv[6];
        for (int i = 0; i < 3; ++i) {
            const int32_t p[3] = {t->points[i]->x, t->points[i]->y, t->points[i]->z};
            uv[i] = float(double(p[(axis + 1) % 3]) / s);
            uv[i + 3] = float(double(p[(axis + 2) % 3]) / s);
        }
        c->texture->AddTriangle(t, uv, true);
    });
    return *c;
}

// The peak is the process's: cases run from the smallest output to the largest, and the
// closedness check runs after it is read.
void BM_UVDisplacement(benchmark::State& state)
{
    CheckeredCube& cube = Cube(int(state.range(0)));
    const int32_t resolution = int32_t(double(state.range(1)) / 100.0 * kUnitsPerMm);
    MStlBase target;
    for (auto _ : state) {
        UVTextureJob job(&cube.mesh, &target);
        job.entries = {{cube.texture, 0, int32_t(0.3 * kUnitsPerMm)}};
        job.resolution = resolution;
        BuildUVTextureProcessor(job);
        if (!job.processor->Process(-2147483648.0, 2147483647.0))
            state.SkipWithError("the displacement failed");
    }
    state.counters["triangles"] = double(target.CountTriangles());
    state.counters["peakMB"] = benchmeshes::PeakKilobytes() / 1024.0;
    state.SetItemsProcessed(state.iterations() * int64_t(target.CountTriangles()));
    if (benchmeshes::OpenAndOverused(target) != std::pair<int64_t, int64_t>{0, 0})
        state.SkipWithError("the displaced cube is not closed");
}

// The displaced output of a case, made once and checked closed before it is copied.
MStlBase& Displaced(int mm, int hundredths)
{
    static std::map<std::pair<int, int>, std::unique_ptr<MStlBase>> made;
    auto& out = made[{mm, hundredths}];
    if (out)
        return *out;
    out = std::make_unique<MStlBase>();
    CheckeredCube& cube = Cube(mm);
    UVTextureJob job(&cube.mesh, out.get());
    job.entries = {{cube.texture, 0, int32_t(0.3 * kUnitsPerMm)}};
    job.resolution = int32_t(double(hundredths) / 100.0 * kUnitsPerMm);
    BuildUVTextureProcessor(job);
    job.processor->Process(-2147483648.0, 2147483647.0);
    return *out;
}

void BM_CopyOfTheSameOutput(benchmark::State& state)
{
    MStlBase& source = Displaced(int(state.range(0)), int(state.range(1)));
    if (source.CountTriangles() == 0 || benchmeshes::OpenAndOverused(source) != std::pair<int64_t, int64_t>{0, 0}) {
        state.SkipWithError("the displaced cube is not closed");
        return;
    }
    uint32_t copied = 0;
    for (auto _ : state) {
        MStlBase target;
        MStlCloner(&source, &target).Copy();
        copied = target.CountTriangles();
    }
    state.counters["triangles"] = double(copied);
    if (copied != source.CountTriangles())
        state.SkipWithError("the copy lost triangles");
}

} // namespace

// (cube edge in mm, resolution in hundredths of a millimetre)
BENCHMARK(BM_UVDisplacement)
    ->Args({10, 10})
    ->Args({20, 10})
    ->Args({10, 5})
    ->Args({40, 10})
    ->Args({20, 5})
    ->Args({40, 5})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

BENCHMARK(BM_CopyOfTheSameOutput)
    ->Args({10, 10})
    ->Args({20, 10})
    ->Args({40, 10})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
