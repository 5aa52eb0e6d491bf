// Edge and border queries on meshes of 1, 2 and 4 million triangles, closed and holed.
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>
#ifdef _OPENMP
#include <omp.h>
#endif
#include "StlBenchMeshes.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlBaseProperties.h"
#include "kernel/mesh/core/MStlNeighbourCache.h"
#include "kernel/mesh/elements/MStlEdgeQuery.h"

namespace {

// One mesh alive at a time: range(0) triangles, range(1) holed.
struct Cached {
    // Minus one equals no requested size, so the first lookup cannot mistake the empty record for
    // a match.
    int64_t n = -1;
    bool holed = false;
    std::unique_ptr<MStlBase> mesh;
    // Plain pointers to triangles that the mesh owns, valid only as long as that mesh lives, so
    // the list is emptied whenever the mesh is replaced.
    std::vector<MStlTriangle*> triangles;
};

// Hands out the one shared mesh and rebuilds it only when the size or the holed flag differs from
// the last call. The library may call a benchmark function several times with the same arguments
// while it settles the number of iterations, and those calls then reuse the mesh. A call with
// other arguments destroys the mesh that earlier references led to.
Cached& MeshFor(const benchmark::State& state)
{
    // Kept to the end of the process: a mesh must not outlive the process-wide stores it
    // stands on during static destruction.
    static Cached& c = *new Cached;
    const int64_t n = state.range(0);
    const bool holed = state.range(1) != 0;
    if (c.n != n || c.holed != holed || !c.mesh) {
        // The old mesh goes before the new one is made, so that two meshes of up to 4 million
        // triangles never need memory together.
        c.mesh.reset();
        c.triangles.clear();
        c.mesh = std::make_unique<MStlBase>();
        benchmeshes::Build(*c.mesh, benchmeshes::TorusSoup(n, holed));
        // The list is collected once, outside all timing. It gives the passes a flat array, which
        // the parallel loop needs because it reaches triangles by index.
        c.mesh->ForEachTriangle([&](MStlTriangle* t) { c.triangles.push_back(t); });
        c.n = n;
        c.holed = holed;
    }
    return c;
}

void Items(benchmark::State& state, const Cached& c)
{
    // Counts the triangles really collected, which need not equal the number asked for in
    // range(0).
    state.SetItemsProcessed(state.iterations() * int64_t(c.triangles.size()));
}

void BM_NeighbourAcrossEdge(benchmark::State& state)
{
    Cached& c = MeshFor(state);
    for (auto _ : state) {
        size_t found = 0;
        // Each comparison adds 0 or 1, so a pass yields at most three times the number of
        // triangles. Handing the sum to DoNotOptimize keeps the compiler from dropping the
        // lookups.
        for (MStlTriangle* t : c.triangles)
            for (int k = 0; k < 3; ++k)
                found += t->GetNeighbourAcrossEdge(k, false) != nullptr;
        benchmark::DoNotOptimize(found);
    }
    Items(state, c);
}

void BM_FindNeighbourCold(benchmark::State& state)
{
    Cached& c = MeshFor(state);
    MStlNeighbourCache& cache = c.mesh->GetNeighbourCache();
    // The mesh is shared between benchmarks, so masks left from an earlier one are released before
    // the timed passes.
    cache.ReleaseMasks();
    for (auto _ : state) {
        size_t found = 0;
        for (MStlTriangle* t : c.triangles)
            for (int k = 0; k < 3; ++k)
                found += cache.FindNeighbour(t, k) != nullptr;
        benchmark::DoNotOptimize(found);
    }
    Items(state, c);
}

void BM_FindNeighbourBuilt(benchmark::State& state)
{
    Cached& c = MeshFor(state);
    MStlNeighbourCache& cache = c.mesh->GetNeighbourCache();
    cache.Build();
    // An untimed pass asks for every edge once, so the timed passes meet a cache that has already
    // seen each query.
    for (MStlTriangle* t : c.triangles)
        for (int k = 0; k < 3; ++k)
            cache.FindNeighbour(t, k);
    for (auto _ : state) {
        size_t found = 0;
        for (MStlTriangle* t : c.triangles)
            for (int k = 0; k < 3; ++k)
                found += cache.FindNeighbour(t, k) != nullptr;
        benchmark::DoNotOptimize(found);
    }
    // Leaves the shared mesh without the masks for whichever benchmark uses it next.
    cache.ReleaseMasks();
    Items(state, c);
}

void BM_EdgeTrianglesParallel(benchmark::State& state)
{
    Cached& c = MeshFor(state);
    const int64_t n = int64_t(c.triangles.size());
    for (auto _ : state) {
        int64_t total = 0;
#pragma omp parallel for num_threads(8) reduction(+ : total) schedule(static, 4096)
        // Every thread adds to its own total and the reduction sums them at the end. Chunks of
        // 4096 triangles are dealt out in a fixed order, so the split is the same on each pass.
        for (int64_t i = 0; i < n; ++i) {
            MStlTriangle* t = c.triangles[size_t(i)];
            for (int k = 0; k < 3; ++k) {
                // Declared inside the loop body so that each thread has its own pair of output
                // variables.
                MStlTriangle* first;
                MStlPoint* third;
                total += GetEdgeTriangles(t->points[k], t->points[(k + 1) % 3], first, third, false);
            }
        }
        benchmark::DoNotOptimize(total);
    }
    Items(state, c);
}

void BM_EdgeTrianglesSerial(benchmark::State& state)
{
    Cached& c = MeshFor(state);
    for (auto _ : state) {
        int64_t total = 0;
        for (MStlTriangle* t : c.triangles)
            for (int k = 0; k < 3; ++k) {
                MStlTriangle* first;
                MStlPoint* third;
                // Edge k runs from corner k to the next one, and the modulo closes the ring: k = 2
                // gives the corners 2 and 0. Only the returned number is used, the two outputs are
                // ignored.
                total += GetEdgeTriangles(t->points[k], t->points[(k + 1) % 3], first, third, false);
            }
        benchmark::DoNotOptimize(total);
    }
    Items(state, c);
}

void BM_SurfaceBorderCalculate(benchmark::State& state)
{
    Cached& c = MeshFor(state);
    MStlSurfaceBorder& b = c.mesh->GetDefaultSurface()->GetBorder();
    for (auto _ : state) {
        b.Calculate();
        benchmark::DoNotOptimize(b.GetCount());
    }
    // The border belongs to the shared mesh, so it is emptied here and does not stay behind for
    // later benchmarks.
    b.Clear();
    Items(state, c);
}

void BM_BadEdgeBorderCalculate(benchmark::State& state)
{
    Cached& c = MeshFor(state);
    MStlSurfaceBorderBadEdges& b = c.mesh->GetSurfaceList().GetBadEdges();
    for (auto _ : state) {
        b.Calculate();
        benchmark::DoNotOptimize(b.GetCount());
    }
    b.Clear();
    Items(state, c);
}

void BM_Volume(benchmark::State& state)
{
    Cached& c = MeshFor(state);
    c.mesh->GetBoundingBoxMinZ(); // the cached box, as callers find it
    for (auto _ : state) {
        MStlBaseStatistics s;
        c.mesh->GetProperties().CalculateStatistics(s, nullptr);
        benchmark::DoNotOptimize(s.volume);
    }
    Items(state, c);
}

void BM_MergeAndDoubleRemoval(benchmark::State& state)
{
    Cached& c = MeshFor(state);
    for (auto _ : state) {
        // The mesh is not rebuilt between passes: each pass after the first works on what the one
        // before left. The collected pointers are not followed here, only their number is used.
        c.mesh->RemoveDoubleTriangles(1, 1);
        benchmark::DoNotOptimize(c.mesh->CountTriangles());
    }
    Items(state, c);
}

void Sizes(benchmark::internal::Benchmark* b)
{
    // Three sizes times two shapes give six runs per benchmark. The order of the pair must match
    // range(0) and range(1) as MeshFor reads them.
    for (int64_t n : {1000000, 2000000, 4000000})
        for (int holed : {0, 1})
            b->Args({n, holed});
    b->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK(BM_NeighbourAcrossEdge)->Apply(Sizes);
BENCHMARK(BM_FindNeighbourCold)->Apply(Sizes);
BENCHMARK(BM_FindNeighbourBuilt)->Apply(Sizes);
BENCHMARK(BM_EdgeTrianglesSerial)->Apply(Sizes);
// The default clock is the CPU time of the main thread, which would leave out the work of the
// other threads; wall time covers the whole loop.
BENCHMARK(BM_EdgeTrianglesParallel)->Apply(Sizes)->UseRealTime();
BENCHMARK(BM_SurfaceBorderCalculate)->Apply(Sizes);
BENCHMARK(BM_BadEdgeBorderCalculate)->Apply(Sizes);
BENCHMARK(BM_Volume)->Apply(Sizes);
BENCHMARK(BM_MergeAndDoubleRemoval)->Apply(Sizes);
