// Region computations on meshes of 1, 2 and 4 million triangles, closed and holed.
#include <benchmark/benchmark.h>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>
#include "StlBenchMeshes.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/regions/MStlWireframe.h"
#include "kernel/mesh/regions/MStlMarkTriangles.h"
#include "kernel/mesh/regions/MStlShellManager.h"
#include "kernel/mesh/regions/MStlGrowBorder.h"

#include "CountedAllocations.h"

namespace {

using benchalloc::AllocationCount;

// One mesh alive at a time: range(0) triangles, range(1) holed.
MStlBase& RegionMesh(const benchmark::State& state)
{
    // The key of the cached mesh is the pair of size and holed flag; a change in either one
    // rebuilds it.
    struct Cached {
        int64_t n = -1;
        bool holed = false;
        std::unique_ptr<MStlBase> mesh;
    };
    // Kept to the end of the process: a mesh must not outlive the process-wide stores it
    // stands on during static destruction.
    static Cached& c = *new Cached;
    const int64_t n = state.range(0);
    const bool holed = state.range(1) != 0;
    if (c.n != n || c.holed != holed || !c.mesh) {
        // Frees the old mesh first, so that the peak is one mesh and not two.
        c.mesh.reset();
        c.mesh = std::make_unique<MStlBase>();
        benchmeshes::Build(*c.mesh, benchmeshes::TorusSoup(n, holed));
        c.n = n;
        c.holed = holed;
    }
    return *c.mesh;
}

void RegionArgs(benchmark::internal::Benchmark* b)
{
    for (int64_t n : {1000000, 2000000, 4000000})
        for (int64_t holed : {0, 1})
            b->Args({n, holed});
    b->Unit(benchmark::kMillisecond);
}

void BM_WireframeCalculate(benchmark::State& state)
{
    MStlBase& m = RegionMesh(state);
    // The wireframe belongs to the mesh and is computed anew on each pass in the same object; the
    // count reported below is that of the last pass.
    MStlDataWireFrame& w = m.EnsureWireframe();
    for (auto _ : state) {
        w.Calculate();
        benchmark::DoNotOptimize(w.GetCount());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(m.CountTriangles()));
    state.counters["contours"] = double(w.GetCount());
}
BENCHMARK(BM_WireframeCalculate)->Apply(RegionArgs);

void BM_GrowAll(benchmark::State& state)
{
    MStlBase& m = RegionMesh(state);
    // One object serves all passes, so whatever it keeps between calls of GrowAll is part of what
    // is measured.
    MStlGrowBorder g;
    g.SetMesh(&m);
    for (auto _ : state) {
        g.GrowAll();
        benchmark::DoNotOptimize(g.contourCount);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(m.CountTriangles()));
    state.counters["contours"] = double(g.contourCount);
}
BENCHMARK(BM_GrowAll)->Apply(RegionArgs);

// ---- shells, smooth regions, deletion ----

// n triangles as 10000 separate small closed tori on a 100 x 100 grid.
std::vector<int32_t> PiecesSoup(int64_t n)
{
    const int pieces = 10000;
    const int64_t perPiece = n / pieces;
    // With two triangles per cell, u times v cells make 2uv triangles. One million gives 100 per
    // piece, so v = 10 and u = 100 / 20 = 5; four million gives 400, so v = 20 and u = 400 / 40 =
    // 10. Both meet the wanted count exactly.
    const int v = perPiece >= 400 ? 20 : 10;
    // The lower bound of 3 matters for small n: 10 triangles per piece would give 10 / 20 = 0.
    const int u = std::max<int>(3, int(perPiece / (2 * v)));
    std::vector<int32_t> soup;
    // 18 is two triangles of three corners with three coordinates each. Starting with size_t keeps
    // the product out of int arithmetic.
    soup.reserve(size_t(pieces) * u * v * 18);
    // The remainder picks the column and the quotient the row: piece 1234 lies in column 34 and
    // row 12, at 6800000 and 2400000.
    for (int piece = 0; piece < pieces; ++piece)
        benchmeshes::AppendTorus(soup, u, v, {50000, 20000, 200000.0 * (piece % 100), 200000.0 * (piece / 100)});
    return soup;
}

MStlBase& PiecesMesh(const benchmark::State& state)
{
    struct Cached {
        int64_t n = -1;
        std::unique_ptr<MStlBase> mesh;
    };
    // Separate from the cache in RegionMesh, so a single torus and a mesh of pieces can be alive
    // at the same time.
    static Cached& c = *new Cached;
    if (c.n != state.range(0) || !c.mesh) {
        c.mesh.reset();
        c.mesh = std::make_unique<MStlBase>();
        benchmeshes::Build(*c.mesh, PiecesSoup(state.range(0)));
        c.n = state.range(0);
    }
    return *c.mesh;
}

void SizeArgs(benchmark::internal::Benchmark* b)
{
    // The second argument is a constant 0 because RegionMesh reads range(1) as the holed flag;
    // PiecesMesh ignores it.
    for (int64_t n : {1000000, 2000000, 4000000})
        b->Args({n, 0});
    b->Unit(benchmark::kMillisecond);
}

void ShellsAfresh(benchmark::State& state, MStlBase& m)
{
    MStlShellManager* manager = MStlShellManager::Get(&m);
    std::vector<MMShell*> shells;
    // Read before the loop, so that the difference taken afterwards leaves out the mesh build. 500
    // counted allocations over 10 passes would be reported as 50.
    const uint64_t allocations = AllocationCount();
    for (auto _ : state) {
        // As after an edit: the shells are computed again.
        manager->GetCacheSlot().Invalidate();
        MStlShellManager::GetShells(shells, manager);
        benchmark::DoNotOptimize(shells.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(m.CountTriangles()));
    state.counters["shells"] = double(shells.size());
    state.counters["allocs/iter"] = double(AllocationCount() - allocations) / double(state.iterations());
}

void BM_ShellsOnePiece(benchmark::State& state)
{
    ShellsAfresh(state, RegionMesh(state));
}
BENCHMARK(BM_ShellsOnePiece)->Apply(RegionArgs);

void BM_Shells10000Pieces(benchmark::State& state)
{
    ShellsAfresh(state, PiecesMesh(state));
}
BENCHMARK(BM_Shells10000Pieces)->Apply(SizeArgs);

void BM_ShellsCached(benchmark::State& state)
{
    MStlBase& m = PiecesMesh(state);
    MStlShellManager* manager = MStlShellManager::Get(&m);
    std::vector<MMShell*> shells;
    // The first, untimed call does the computing. The loop has no Invalidate, unlike ShellsAfresh,
    // so it measures repeated requests on an unchanged mesh.
    MStlShellManager::GetShells(shells, manager);
    for (auto _ : state) {
        MStlShellManager::GetShells(shells, manager);
        benchmark::DoNotOptimize(shells.data());
    }
    state.counters["shells"] = double(shells.size());
}
// The unit has to follow Apply, since SizeArgs sets milliseconds and the later setting wins.
BENCHMARK(BM_ShellsCached)->Apply(SizeArgs)->Unit(benchmark::kMicrosecond);

void BM_MarkSmoothRegionWholePart(benchmark::State& state)
{
    MStlBase& m = RegionMesh(state);
    IStlMarkTriangles& marking = m.GetMarking();
    MStlTriangle* seed = m.GetDefaultSurface()->GetTriangles().GetHead();
    const uint64_t allocations = AllocationCount();
    for (auto _ : state) {
        MarkSmoothRegion(seed, marking, -1.0f);
        state.PauseTiming();
        // Every pass must start with nothing marked. Pausing stops the benchmark's timers but not
        // the allocation count, which is taken over the whole loop.
        marking.UnmarkAll();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(m.CountTriangles()));
    state.counters["allocs/iter"] = double(AllocationCount() - allocations) / double(state.iterations());
}
BENCHMARK(BM_MarkSmoothRegionWholePart)->Apply(SizeArgs);

void BM_DeleteMarkedTriangles(benchmark::State& state)
{
    const std::vector<int32_t> soup = benchmeshes::TorusSoup(state.range(0), false);
    int64_t triangles = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto m = std::make_unique<MStlBase>();
        benchmeshes::Build(*m, soup);
        // Summed over the passes, so the total goes to SetItemsProcessed without being multiplied
        // by the iterations.
        triangles += int64_t(m->CountTriangles());
        // Deletion uses the mesh up, so each pass builds and marks a new one with the timer
        // stopped.
        m->MarkAllTriangles();
        state.ResumeTiming();
        DeleteMarkedTriangles(nullptr, m.get(), true);
        state.PauseTiming();
        m.reset();
        // The timer must be running again when the loop is tested, because the end of the loop
        // stops it itself.
        state.ResumeTiming();
    }
    state.SetItemsProcessed(triangles);
}
// A fixed count of three bounds the untimed builds, which a count chosen from the measured time
// alone would not.
BENCHMARK(BM_DeleteMarkedTriangles)->Apply(SizeArgs)->Iterations(3);

} // namespace
