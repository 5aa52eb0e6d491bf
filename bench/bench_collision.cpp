// Triangle search trees of large meshes (built once, n log n), two placed copies
// intersected sequentially and in parallel, the colour adjustment and the removal of
// identical triangles (both linear).
#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <memory>

#include "StlBenchMeshes.h"
#include "kernel/mesh/queries/M3DTriangleTree.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/features/MStlTriangleColors.h"
#include "model/operations/parts/ColorOperations.h"

namespace {

// A torus of about n triangles.
MStlBase* Torus(int64_t n)
{
    auto* m = new MStlBase();
    benchmeshes::Build(*m, benchmeshes::TorusSoup(n, false));
    return m;
}

// One mesh per size for the whole program.
MStlBase* SharedTorus(int64_t n)
{
    static std::map<int64_t, std::unique_ptr<MStlBase>> meshes;
    auto& m = meshes[n];
    if (!m)
        m.reset(Torus(n));
    return m.get();
}

void BM_TriangleTreeBuild(benchmark::State& state)
{
    MStlBase* mesh = SharedTorus(state.range(0));
    MeshQueries::M3DTriangleTree tree{MeshQueries::M3DTriangleTree::Handle(mesh)};
    for (auto _ : state) {
        tree.Build();
        benchmark::DoNotOptimize(tree.GetRoot());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(mesh->CountTriangles()));
}
BENCHMARK(BM_TriangleTreeBuild)->Arg(1 << 20)->Arg(1 << 21)->Arg(1 << 22)->Unit(benchmark::kMillisecond);

struct CountPairs : MeshQueries::CollisionPredicate {
    explicit CountPairs(bool parallel) : parallel(parallel) {}
    void operator()(MStlTriangle*, MStlTriangle*) override { ++pairs; }
    bool IsParallel() const override { return parallel; }
    bool parallel;
    int64_t pairs = 0;
};

// Two copies of one mesh, the second moved by a tube radius: the query runs along the
// curves where they cross.
void BM_IntersectPlacedCopies(benchmark::State& state)
{
    MStlBase* mesh = SharedTorus(state.range(0));
    const auto tree = MeshQueries::GetTriangleTree(mesh);
    MMTransformMatrix a, b;
    b.SetTranslation(MMPoint3d<double>(2000000, 0, 0));
    for (auto _ : state) {
        CountPairs pairs(state.range(1) != 0);
        MeshQueries::IntersectTrees(a, &pairs, *tree, *tree, b);
        benchmark::DoNotOptimize(pairs.pairs);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(mesh->CountTriangles()));
}
BENCHMARK(BM_IntersectPlacedCopies)
    ->Args({1 << 20, 0})
    ->Args({1 << 20, 1})
    ->Args({1 << 22, 0})
    ->Args({1 << 22, 1})
    ->Unit(benchmark::kMillisecond);

void BM_ColourAdjustment(benchmark::State& state)
{
    MStlBase* mesh = SharedTorus(state.range(0));
    mesh->ForEachTriangle([mesh](MStlTriangle* t) { SetTriangleColor(*mesh, t, 0x00336699u); });
    for (auto _ : state)
        mesh->ForEachTriangle([mesh](MStlTriangle* t) {
            SetTriangleColor(*mesh, t,
                             CorvanCore::AdjustColorLightness(GetTriangleColor(*mesh, t), [](double l) { return l; }));
        });
    state.SetItemsProcessed(state.iterations() * int64_t(mesh->CountTriangles()));
}
BENCHMARK(BM_ColourAdjustment)->Arg(1 << 20)->Arg(1 << 22)->Unit(benchmark::kMillisecond);

// A mesh whose every triangle is there twice.
void BM_RemoveIdenticalTriangles(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<MStlBase> mesh(Torus(state.range(0) / 2));
        std::vector<MStlTriangle*> triangles;
        mesh->ForEachTriangle([&](MStlTriangle* t) { triangles.push_back(t); });
        for (MStlTriangle* t : triangles)
            mesh->AddTriangle(t->points[0], t->points[1], t->points[2]);
        state.ResumeTiming();
        RemoveIdenticalTriangles(*mesh, 1, 0);
        benchmark::DoNotOptimize(mesh->CountTriangles());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RemoveIdenticalTriangles)->Arg(1 << 18)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

} // namespace
