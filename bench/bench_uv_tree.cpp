// The UV triangle tree: building over a million triangles, and point lookups.
#include <benchmark/benchmark.h>
#include <cfloat>
#include <random>
#include "kernel/geometry/trees/M2DTriangleTree.h"

namespace {

// Append fills this by aggregate initialisation, so the corner array must stay ahead of the
// pointer.
struct BenchUVTriangle {
    double m_uv[3][2];
    const void* m_triangle;
};
using Tree = MeshQueries::M2DTriangleTree<BenchUVTriangle>;

// A regular grid of n x n squares, two triangles each, as a texture atlas looks.
void Fill(Tree& tree, int n)
{
    // Clearing first lets the build benchmark refill one tree in every iteration without its
    // triangles piling up.
    tree.Clear();
    tree.Reserve(size_t(n) * n * 2);
    const double d = 1.0 / n;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const double u = i * d, v = j * d;
            // Both halves share the diagonal from (u, v) to (u + d, v + d) and run
            // counter-clockwise.
            tree.Append({{{u, v}, {u + d, v}, {u + d, v + d}}, nullptr});
            tree.Append({{{u, v}, {u + d, v + d}, {u, v + d}}, nullptr});
        }
}

void BM_UVTreeBuild(benchmark::State& state)
{
    const int n = int(state.range(0));
    Tree tree;
    for (auto _ : state) {
        // Refilling is kept off the clock, so only Build is timed.
        state.PauseTiming();
        Fill(tree, n);
        state.ResumeTiming();
        tree.Build();
        benchmark::DoNotOptimize(tree.GetRoot());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(n) * n * 2);
}
// 708 * 708 * 2 gives 1,002,528 triangles.
BENCHMARK(BM_UVTreeBuild)->Arg(708)->Unit(benchmark::kMillisecond); // ~1 M triangles

void BM_UVTreeLookups(benchmark::State& state)
{
    Tree tree;
    Fill(tree, 708);
    tree.Build();
    // The fixed seed gives the containing and the nearest runs the same sequence of points.
    std::mt19937 random(3);
    // The range overshoots the unit square: 1 / 1.44, about 69% of the points, fall inside the
    // grid, the rest outside it.
    std::uniform_real_distribution<double> coordinate(-0.1, 1.1);
    const bool nearest = state.range(0) != 0;
    for (auto _ : state) {
        const double p[2] = {coordinate(random), coordinate(random)};
        if (nearest) {
            // Set anew for each point, so no earlier distance carries over.
            double best = DBL_MAX;
            benchmark::DoNotOptimize(tree.FindNearestTriangle(p, &best));
        } else {
            benchmark::DoNotOptimize(tree.FindContainingTriangle(p));
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_UVTreeLookups)->Arg(0)->Arg(1);

} // namespace
