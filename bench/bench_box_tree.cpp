// Triangle box tree: build at several thread counts, nearest and ray queries, on tori of
// 1, 2 and 4 million triangles.
#include <benchmark/benchmark.h>
#include <cfloat>
#include <memory>
#include <random>
#include <vector>
#ifdef _OPENMP
#include <omp.h>
#endif
#include "StlBenchMeshes.h"
#include "kernel/MStlBase.h"
#include "kernel/TriangleBoxTree.h"

namespace {

struct Cached {
    int64_t n = -1;
    std::unique_ptr<MStlBase> mesh;
    std::vector<MStlTriangle*> triangles;
    std::unique_ptr<TriangleBoxTree> tree;
};

Cached& MeshFor(int64_t n)
{
    // Kept to the end of the process: a mesh must not outlive the stores it stands on.
    static Cached& c = *new Cached;
    if (c.n != n || !c.mesh) {
        c.tree.reset();
        c.mesh.reset();
        c.triangles.clear();
        c.mesh = std::make_unique<MStlBase>();
        benchmeshes::Build(*c.mesh, benchmeshes::TorusSoup(n, false));
        c.mesh->ForEachTriangle([&](MStlTriangle* t) { c.triangles.push_back(t); });
        c.n = n;
    }
    return c;
}

TriangleBoxTree& TreeFor(int64_t n)
{
    Cached& c = MeshFor(n);
    if (!c.tree)
        c.tree = std::make_unique<TriangleBoxTree>(c.triangles.begin(), c.triangles.end(), true, true, 8);
    return *c.tree;
}

// range(0) triangles, range(1) threads.
void BM_BoxTreeBuild(benchmark::State& state)
{
    Cached& c = MeshFor(state.range(0));
#ifdef _OPENMP
    const int before = omp_get_max_threads();
    omp_set_num_threads(int(state.range(1)));
#endif
    for (auto _ : state) {
        TriangleBoxTree tree(c.triangles.begin(), c.triangles.end(), true, true, 8);
        benchmark::DoNotOptimize(tree.GetRoot());
    }
#ifdef _OPENMP
    omp_set_num_threads(before);
#endif
    state.SetItemsProcessed(state.iterations() * int64_t(c.triangles.size()));
}

// Query points around and inside the torus (major radius 500 mm, minor 200 mm).
std::vector<MMPoint3d<double>> QueryPoints(size_t count)
{
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> xy(-8000000, 8000000), z(-3000000, 3000000);
    std::vector<MMPoint3d<double>> points(count);
    for (auto& p : points)
        p = {xy(rng), xy(rng), z(rng)};
    return points;
}

void BM_BoxTreeNearest(benchmark::State& state)
{
    TriangleBoxTree& tree = TreeFor(state.range(0));
    const auto points = QueryPoints(4096);
    size_t i = 0;
    for (auto _ : state) {
        double limit = DBL_MAX;
        MStlTriangle* found = nullptr;
        tree.FindNearest(points[i++ % points.size()], limit, found);
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_BoxTreeRay(benchmark::State& state)
{
    TriangleBoxTree& tree = TreeFor(state.range(0));
    const auto points = QueryPoints(4096);
    size_t i = 0;
    size_t hits = 0;
    for (auto _ : state) {
        const MMPoint3d<double>& o = points[i++ % points.size()];
        // Towards the torus's centre line, so that most rays hit.
        const MMPoint3d<double> d(-o.x, -o.y, -o.z * 0.5);
        TriangleBoxTree::RayHit hit;
        hits += tree.FindFirstHit(o, d, hit);
    }
    state.counters["hit_ratio"] = double(hits) / double(state.iterations());
    state.SetItemsProcessed(state.iterations());
}

void BuildArgs(benchmark::internal::Benchmark* b)
{
    for (int64_t n : {1000000, 2000000, 4000000})
        for (int64_t threads : {1, 2, 4, 8})
            b->Args({n, threads});
}

} // namespace

BENCHMARK(BM_BoxTreeBuild)->Apply(BuildArgs)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BoxTreeNearest)->Arg(1000000)->Arg(2000000)->Arg(4000000);
BENCHMARK(BM_BoxTreeRay)->Arg(1000000)->Arg(2000000)->Arg(4000000);
