// The feature triangle walk over 1M and 4M triangles spread over nested features (some
// features and surfaces empty), beside the mesh's own triangle cursor over the same mesh,
// and the colour reset that rides on the walk.
// Each walk is checked against the triangle count first; the allocations per walk are
// reported, and stay independent of the size.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <vector>

#include "CountedAllocations.h"
#include "StlBenchMeshes.h"
#include "kernel/mesh/core/MStlTriangleWalk.h"
#include "kernel/mesh/features/MStlFeatureTriangles.h"
#include "kernel/mesh/features/MStlSurface.h"
#include "kernel/mesh/features/MStlTriangleColors.h"

namespace {

struct Nested {
    std::unique_ptr<MStlBase> mesh;
    uint32_t triangles = 0;
};

// Eight features with eight sub-features each, every third of them holding a sub-feature of
// its own; two surfaces per feature, one of them left empty in every fourth. The triangles
// go out in runs of 1000 round the filled surfaces.
Nested& Mesh(int64_t triangles)
{
    static std::map<int64_t, Nested> made;
    Nested& n = made[triangles];
    if (n.mesh)
        return n;
    n.mesh = std::make_unique<MStlBase>();
    benchmeshes::Build(*n.mesh, benchmeshes::TorusSoup(triangles, false));
    MStlFeature& root = n.mesh->GetSurfaceList();
    std::vector<MStlSurface*> filled;
    int k = 0;
    for (int i = 0; i < 8; ++i) {
        MStlFeature* a = root.NewFeature();
        for (int j = 0; j < 8; ++j, ++k) {
            MStlFeature* b = a->NewFeature();
            MStlFeature* leaf = k % 3 == 0 ? b->NewFeature() : b;
            MStlSurface* empty = leaf->NewSurface();
            filled.push_back(k % 4 == 0 ? b->NewSurface() : empty);
            filled.push_back(leaf->NewSurface());
        }
    }
    std::vector<MStlTriangle*> all;
    MStlTriangleCursor cursor(n.mesh.get());
    while (MStlTriangle* t = cursor.Take())
        all.push_back(t);
    for (size_t i = 0; i < all.size(); ++i)
        filled[(i / 1000) % filled.size()]->GetTriangles().Splice(all[i]);
    n.triangles = n.mesh->CountTriangles();
    return n;
}

void BM_FeatureTriangleWalk(benchmark::State& state)
{
    Nested& n = Mesh(state.range(0));
    MStlFeature* root = &n.mesh->GetSurfaceList();
    uint32_t count = 0;
    ForEachFeatureTriangle(root, [&](MStlTriangle*, MStlSurface*) { ++count; });
    if (count != n.triangles) {
        state.SkipWithError("the walk missed triangles");
        return;
    }
    const uint64_t before = benchalloc::AllocationCount();
    for (auto _ : state) {
        uintptr_t sum = 0;
        ForEachFeatureTriangle(root, [&](MStlTriangle* t, MStlSurface*) { sum += t->index; });
        benchmark::DoNotOptimize(sum);
    }
    state.counters["allocs/walk"] =
        double(benchalloc::AllocationCount() - before) / double(state.iterations());
    state.SetItemsProcessed(int64_t(state.iterations()) * n.triangles);
}

void BM_MeshTriangleCursor(benchmark::State& state)
{
    Nested& n = Mesh(state.range(0));
    const uint64_t before = benchalloc::AllocationCount();
    for (auto _ : state) {
        uintptr_t sum = 0;
        MStlTriangleCursor cursor(n.mesh.get());
        while (MStlTriangle* t = cursor.Take())
            sum += t->index;
        benchmark::DoNotOptimize(sum);
    }
    state.counters["allocs/walk"] =
        double(benchalloc::AllocationCount() - before) / double(state.iterations());
    state.SetItemsProcessed(int64_t(state.iterations()) * n.triangles);
}

// Every triangle of the mesh back to no colour, its colour mask in place (made once).
void BM_ResetTriangleColours(benchmark::State& state)
{
    Nested& n = Mesh(state.range(0));
    MStlTriangleColors& colours = n.mesh->GetTriangleColors();
    if (!colours.GetMask())
        colours.CreateMask();
    for (auto _ : state)
        benchmark::DoNotOptimize(ResetTriangleColours(*n.mesh));
    state.SetItemsProcessed(int64_t(state.iterations()) * n.triangles);
}

} // namespace

BENCHMARK(BM_ResetTriangleColours)->Arg(1 << 20)->Arg(1 << 22)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FeatureTriangleWalk)->Arg(1 << 20)->Arg(1 << 22)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MeshTriangleCursor)->Arg(1 << 20)->Arg(1 << 22)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
