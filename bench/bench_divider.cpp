// The mesh divider's six criteria on meshes of 1 and 4 million triangles: half of them a
// torus, half small closed boxes (one shell of 12 triangles each), the triangles coloured
// in runs of 16 colours, every seventh marked in one of three channels, and the mesh in 32
// surfaces. Each run divides the whole mesh (no action); the time per triangle should stay
// flat from 1 to 4 million for every criterion: marking and shells, quadratic when each
// group scans the rest of the mesh, gather their groups in one pass. BM_WalkTriangles times
// the walk over the mesh's triangles alone, which the cheapest criteria follow. No open peer
// divides meshes this way; none is run.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "StlBenchMeshes.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/features/MStlSurface.h"
#include "kernel/mesh/features/MStlTriangleColors.h"
#include "kernel/mesh/regions/MStlMarkTriangles.h"
#include "kernel/modelling/MStlDivider.h"

namespace {

void AppendBox(std::vector<int32_t>& soup, int32_t x, int32_t y, int32_t z, int32_t s)
{
    const int32_t v[8][3] = {{x, y, z},     {x + s, y, z},     {x + s, y + s, z},     {x, y + s, z},
                             {x, y, z + s}, {x + s, y, z + s}, {x + s, y + s, z + s}, {x, y + s, z + s}};
    static const int f[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                                 {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    for (const auto& t : f)
        for (int k : t)
            soup.insert(soup.end(), v[k], v[k] + 3);
}

MStlBase& DividerMesh(int64_t n)
{
    struct Cached {
        int64_t n = -1;
        std::unique_ptr<MStlBase> mesh;
    };
    // Kept to the end of the process, past the stores the mesh stands on.
    static Cached& c = *new Cached;
    if (c.n == n && c.mesh)
        return *c.mesh;
    c.mesh.reset();
    c.mesh = std::make_unique<MStlBase>();
    std::vector<int32_t> soup = benchmeshes::TorusSoup(n / 2, false);
    const int64_t boxes = (n - int64_t(soup.size() / 9)) / 12;
    for (int64_t b = 0; b < boxes; ++b)
        AppendBox(soup, int32_t(20000000 + (b % 1000) * 30000), int32_t((b / 1000) * 30000), 0, 20000);
    MStlBase& mesh = *c.mesh;
    benchmeshes::Build(mesh, soup);
    std::vector<MStlTriangle*> all;
    mesh.ForEachTriangle([&all](MStlTriangle* t) { all.push_back(t); });
    std::vector<MStlSurface*> surfaces = {mesh.GetDefaultSurface()};
    for (int s = 1; s < 32; ++s)
        surfaces.push_back(mesh.GetSurfaceList().NewSurface());
    IStlMarkTriangles& marking = mesh.GetMarking();
    for (size_t i = 0; i < all.size(); ++i) {
        SetTriangleColor(mesh, all[i], uint32_t((i / 1000) % 16) * 0x0F0F0Fu);
        if (i % 7 == 0)
            marking.MarkBit(all[i], int(i % 3));
        const size_t s = i * 32 / all.size();
        if (s)
            surfaces[s]->GetTriangles().Splice(all[i]);
    }
    c.n = n;
    return mesh;
}

void BM_Divide(benchmark::State& state)
{
    const int32_t criterion = int32_t(state.range(0));
    MStlBase& mesh = DividerMesh(state.range(1));
    const double triangles = double(mesh.CountTriangles());
    size_t groups = 0;
    for (auto _ : state) {
        MStlDivider divider;
        divider.mesh = &mesh;
        divider.criterion = criterion;
        divider.angle = criterion == MStlDivider::ByDraftDirection ? 3.0f : 30.0f;
        divider.Run();
        groups = divider.GetGroups().size();
        benchmark::DoNotOptimize(groups);
    }
    state.counters["groups"] = double(groups);
    state.counters["ns_per_triangle"] = benchmark::Counter(
        triangles * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The walk over the mesh's triangles that every criterion starts with, alone: what the
// mesh's memory costs per triangle at each size.
void BM_WalkTriangles(benchmark::State& state)
{
    MStlBase& mesh = DividerMesh(state.range(1));
    const double triangles = double(mesh.CountTriangles());
    for (auto _ : state) {
        std::vector<MStlTriangle*> all;
        all.reserve(mesh.CountTriangles());
        mesh.ForEachTriangle([&all](MStlTriangle* t) { all.push_back(t); });
        benchmark::DoNotOptimize(all.data());
    }
    state.counters["ns_per_triangle"] = benchmark::Counter(
        triangles * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

} // namespace

// Size by size, so that each mesh is built once.
BENCHMARK(BM_Divide)
    ->Apply([](benchmark::internal::Benchmark* b) {
        for (int64_t n : {1000000, 4000000})
            for (int64_t criterion = 0; criterion <= 5; ++criterion)
                b->Args({criterion, n});
    })
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WalkTriangles)->Args({0, 1000000})->Args({0, 4000000})->Unit(benchmark::kMillisecond);
