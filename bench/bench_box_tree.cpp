// Box trees. The triangle tree: build at several thread counts, nearest and ray queries, on
// tori of 1, 2 and 4 million triangles. The generic tree over the edge boxes of a torus grid
// (1, 2 and 4 million edges, the stitching tolerance as margin): build at 1, 2 and 8 threads,
// then every overlapping pair, beside CGAL's box_intersection_d where CGAL is installed;
// the same with long edges across the whole model that no split can separate.
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cfloat>
#include <memory>
#include <random>
#include <vector>
#ifdef _OPENMP
#include <omp.h>
#endif
#include "StlBenchMeshes.h"
#include "kernel/geometry/trees/BoxTree.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/queries/TriangleBoxTree.h"
#ifdef CORVAN_BENCH_CGAL
#include <CGAL/box_intersection_d.h>
#endif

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

// Edges of a u x 500 torus grid: along u, along v and one diagonal per quad.
struct Edge {
    int32_t a[3];
    int32_t b[3];
};

constexpr int32_t kTolerance = 100; // 0.01 mm

BoxTreeCore::Box EdgeBox(const Edge* e)
{
    BoxTreeCore::Box box;
    for (int k = 0; k < 3; ++k) {
        box.v[2 * k] = std::min(e->a[k], e->b[k]) - kTolerance;
        box.v[2 * k + 1] = std::max(e->a[k], e->b[k]) + kTolerance;
    }
    return box;
}

// range(0) edges; `longEdges` of them replaced by chords across the whole torus.
struct EdgeSet {
    std::vector<Edge> edges;
    std::vector<Edge*> pointers;
};

const EdgeSet& EdgesFor(int64_t count, int64_t longEdges)
{
    static EdgeSet& set = *new EdgeSet;
    static int64_t cachedCount = -1, cachedLong = -1;
    if (cachedCount == count && cachedLong == longEdges)
        return set;
    const int v = 500;
    const int u = int(count / (3 * v));
    auto at = [&](int i, int j, int32_t out[3]) { benchmeshes::TorusPoint(i, j, u, v, out); };
    set.edges.clear();
    set.edges.reserve(size_t(u) * v * 3);
    for (int i = 0; i < u; ++i)
        for (int j = 0; j < v; ++j) {
            Edge e[3];
            at(i, j, e[0].a);
            at(i + 1, j, e[0].b);
            at(i, j, e[1].a);
            at(i, j + 1, e[1].b);
            at(i, j, e[2].a);
            at(i + 1, j + 1, e[2].b);
            set.edges.insert(set.edges.end(), e, e + 3);
        }
    std::mt19937 rng(3);
    std::uniform_int_distribution<size_t> pick(0, set.edges.size() - 1);
    for (int64_t k = 0; k < longEdges; ++k) {
        Edge& e = set.edges[pick(rng)];
        at(int(rng() % unsigned(u)), int(rng() % unsigned(v)), e.a);
        for (int c = 0; c < 3; ++c)
            e.b[c] = -e.a[c];
    }
    set.pointers.clear();
    for (Edge& e : set.edges)
        set.pointers.push_back(&e);
    cachedCount = count;
    cachedLong = longEdges;
    return set;
}

// Every overlapping pair once: each edge, in the tree's order (neighbours in the tree are
// neighbours in space), asks for the edges above it in memory.
int64_t CountPairs(const BoxTree<Edge>& tree, bool parallel)
{
    (void)parallel;
    const int64_t n = int64_t(tree.GetItemCount());
    int64_t pairs = 0;
#ifdef _OPENMP
#pragma omp parallel for schedule(dynamic, 4096) reduction(+ : pairs) if (parallel)
#endif
    for (int64_t i = 0; i < n; ++i) {
        const Edge* self = tree.GetItem(size_t(i));
        int64_t found = 0;
        tree.Query(tree.GetRoot(), tree.BoxAt(size_t(i)), [&](Edge* other) { found += other > self; });
        pairs += found;
    }
    return pairs;
}

// range(0) edges, range(1) threads, range(2) long edges.
void BM_EdgeBoxTreeBuild(benchmark::State& state)
{
    const EdgeSet& set = EdgesFor(state.range(0), state.range(2));
#ifdef _OPENMP
    const int before = omp_get_max_threads();
    omp_set_num_threads(int(state.range(1)));
#endif
    for (auto _ : state) {
        BoxTree<Edge> tree(set.pointers.begin(), set.pointers.end(), EdgeBox, true, true, 32);
        benchmark::DoNotOptimize(tree.GetRoot());
    }
#ifdef _OPENMP
    omp_set_num_threads(before);
#endif
    state.SetItemsProcessed(state.iterations() * int64_t(set.pointers.size()));
}

// Build, then every overlapping pair; the pair search runs on the same threads.
void BM_EdgeBoxTreeAllPairs(benchmark::State& state)
{
    const EdgeSet& set = EdgesFor(state.range(0), state.range(2));
    const bool parallel = state.range(1) > 1;
#ifdef _OPENMP
    const int before = omp_get_max_threads();
    omp_set_num_threads(int(state.range(1)));
#endif
    int64_t pairs = 0;
    for (auto _ : state) {
        BoxTree<Edge> tree(set.pointers.begin(), set.pointers.end(), EdgeBox, parallel, true, 32);
        pairs = CountPairs(tree, parallel);
        benchmark::DoNotOptimize(pairs);
    }
#ifdef _OPENMP
    omp_set_num_threads(before);
#endif
    state.counters["pairs"] = double(pairs);
    state.SetItemsProcessed(state.iterations() * int64_t(set.pointers.size()));
}

void EdgeArgs(benchmark::internal::Benchmark* b)
{
    for (int64_t n : {1000000, 2000000, 4000000})
        for (int64_t threads : {1, 2, 8})
            b->Args({n, threads, 0});
    for (int64_t threads : {1, 8})
        b->Args({1000000, threads, 1000});
}

#ifdef CORVAN_BENCH_CGAL
using CgalBox = CGAL::Box_intersection_d::Box_d<int, 3>;

// range(0) edges, range(2) long edges: every overlapping pair of the boxes, closed boxes
// (touching counts) as in the tree.
void BM_CgalBoxSelfIntersection(benchmark::State& state)
{
    const EdgeSet& set = EdgesFor(state.range(0), state.range(2));
    std::vector<CgalBox> boxes;
    boxes.reserve(set.edges.size());
    for (const Edge& e : set.edges) {
        const BoxTreeCore::Box b = EdgeBox(&e);
        int lo[3] = {b.v[0], b.v[2], b.v[4]}, hi[3] = {b.v[1], b.v[3], b.v[5]};
        boxes.emplace_back(lo, hi);
    }
    int64_t pairs = 0;
    for (auto _ : state) {
        std::vector<CgalBox> work(boxes); // the algorithm reorders its input
        pairs = 0;
        CGAL::box_self_intersection_d(work.begin(), work.end(), [&](const CgalBox&, const CgalBox&) { ++pairs; });
        benchmark::DoNotOptimize(pairs);
    }
    state.counters["pairs"] = double(pairs);
    state.SetItemsProcessed(state.iterations() * int64_t(boxes.size()));
}

void CgalArgs(benchmark::internal::Benchmark* b)
{
    for (int64_t n : {1000000, 2000000, 4000000})
        b->Args({n, 1, 0});
    b->Args({1000000, 1, 1000});
}
#endif

} // namespace

BENCHMARK(BM_EdgeBoxTreeBuild)->Apply(EdgeArgs)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EdgeBoxTreeAllPairs)->Apply(EdgeArgs)->Unit(benchmark::kMillisecond)->UseRealTime();
#ifdef CORVAN_BENCH_CGAL
BENCHMARK(BM_CgalBoxSelfIntersection)->Apply(CgalArgs)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif
BENCHMARK(BM_BoxTreeBuild)->Apply(BuildArgs)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BoxTreeNearest)->Arg(1000000)->Arg(2000000)->Arg(4000000);
BENCHMARK(BM_BoxTreeRay)->Arg(1000000)->Arg(2000000)->Arg(4000000);
