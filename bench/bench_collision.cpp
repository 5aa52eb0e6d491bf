// Triangle search trees of large meshes (built once, n log n), two placed copies
// intersected sequentially and in parallel, the colour adjustment and the removal of
// identical triangles (both linear).
#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <memory>

#include "kernel/M3DTriangleTree.h"
#include "kernel/MStlBase.h"
#include "kernel/MStlTriangleColors.h"
#include "model/operations/ColorOperations.h"

namespace {

// A UV sphere of about n triangles.
MStlBase* Sphere(int64_t n)
{
    const int rings = std::max(4, int(std::sqrt(double(n) / 4.0)));
    const int segments = 2 * rings;
    auto* m = new MStlBase();
    m->PreallocateTriangles(uint32_t(2 * rings * segments));
    const int32_t r = 1000000;
    const auto point = [&](int i, int j, int32_t out[3]) {
        const double theta = M_PI * i / rings, phi = 2 * M_PI * j / segments;
        out[0] = int32_t(std::lround(r * std::sin(theta) * std::cos(phi)));
        out[1] = int32_t(std::lround(r * std::sin(theta) * std::sin(phi)));
        out[2] = int32_t(std::lround(r * std::cos(theta)));
    };
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j < segments; ++j) {
            int32_t a[3], b[3], c[3], d[3];
            point(i, j, a), point(i + 1, j, b), point(i + 1, j + 1, c), point(i, j + 1, d);
            if (i > 0)
                m->AddTriangle(a, b, d);
            if (i + 1 < rings)
                m->AddTriangle(b, c, d);
        }
    return m;
}

// One mesh per size for the whole program.
MStlBase* SharedSphere(int64_t n)
{
    static std::map<int64_t, std::unique_ptr<MStlBase>> meshes;
    auto& m = meshes[n];
    if (!m)
        m.reset(Sphere(n));
    return m.get();
}

void BM_TriangleTreeBuild(benchmark::State& state)
{
    MStlBase* mesh = SharedSphere(state.range(0));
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

// Two copies of one mesh, the second moved by half a radius: the query runs along the
// whole circle where they cross.
void BM_IntersectPlacedCopies(benchmark::State& state)
{
    MStlBase* mesh = SharedSphere(state.range(0));
    const auto tree = MeshQueries::GetTriangleTree(mesh);
    MMTransformMatrix a, b;
    b.SetTranslation(MMPoint3d<double>(500000, 0, 0));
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
    MStlBase* mesh = SharedSphere(state.range(0));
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
        std::unique_ptr<MStlBase> mesh(Sphere(state.range(0) / 2));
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
