// Contour containers and the 2D kernel: sorted list inserts and removals through the bucket
// index, block pool churn, scan-line classification of layers, and ear clipping of a comb
// beside CGAL's constrained Delaunay triangulation of the same polygon.
#include <benchmark/benchmark.h>
#include <algorithm>
#include <numeric>
#include <random>
#include <set>
#include <vector>
#include "kernel/mesh/containers/DList.h"
#include "kernel/mesh/containers/M3dBorder.h"
#include "kernel/polygon2d/ContourLayer.h"
#include "kernel/polygon2d/MEarClipping.h"

#ifdef CORVAN_BENCH_CGAL
#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#endif

namespace {

// ---- sorted lists ----

class PooledList : public D_LIST<int32_t> {
public:
    ~PooledList() { Clear(); }
    Node* NewNode() override { return m_pool.Allocate(); }
    void DeleteNode(Node* node) override { m_pool.Free(node); }

private:
    MCyclicMemoryPool<Node> m_pool;
};

int64_t g_compares = 0;

int CompareInt(const int32_t* data, const PooledList::Node* node)
{
    ++g_compares;
    return *data < node->value ? -1 : (*data > node->value ? 1 : 0);
}

std::vector<int32_t> Shuffled(int64_t n, uint32_t seed)
{
    std::vector<int32_t> v(static_cast<size_t>(n));
    std::iota(v.begin(), v.end(), 0);
    std::shuffle(v.begin(), v.end(), std::mt19937(seed));
    return v;
}

// Per insert: flat from 250k to 1M elements.
void BM_InsertSortedRandom(benchmark::State& state)
{
    const std::vector<int32_t> values = Shuffled(state.range(0), 1);
    g_compares = 0;
    for (auto _ : state) {
        PooledList list;
        list.EnableSortedIndex(&CompareInt);
        for (int32_t v : values)
            list.InsertSorted(v);
        benchmark::DoNotOptimize(list.count);
        state.PauseTiming();
        list.Clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["compares_per_insert"] = double(g_compares) / double(state.iterations() * state.range(0));
}
BENCHMARK(BM_InsertSortedRandom)->Arg(250000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Reference: the same random inserts into a std::set, whose nodes leave the cache alike.
void BM_StdSetInsertRandom(benchmark::State& state)
{
    const std::vector<int32_t> values = Shuffled(state.range(0), 1);
    for (auto _ : state) {
        std::set<int32_t> set;
        for (int32_t v : values)
            set.insert(v);
        benchmark::DoNotOptimize(set.size());
        state.PauseTiming();
        set.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StdSetInsertRandom)->Arg(250000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Per removal in random order: a binary search over the bucket keys, no bucket scan.
void BM_RemoveSortedRandom(benchmark::State& state)
{
    const std::vector<int32_t> values = Shuffled(state.range(0), 2);
    for (auto _ : state) {
        state.PauseTiming();
        PooledList list;
        list.EnableSortedIndex(&CompareInt);
        std::vector<PooledList::Node*> nodes;
        nodes.reserve(values.size());
        for (int32_t v : values)
            nodes.push_back(list.InsertSorted(v));
        std::shuffle(nodes.begin(), nodes.end(), std::mt19937(3));
        g_compares = 0;
        state.ResumeTiming();
        for (PooledList::Node* n : nodes) {
            list.Remove(n);
            list.DeleteNode(n);
        }
        benchmark::DoNotOptimize(list.count);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["compares_per_remove"] = double(g_compares) / double(state.range(0));
}
BENCHMARK(BM_RemoveSortedRandom)->Arg(250000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// ---- pool churn ----

// Steady churn at a live size of range(0) elements: free a random element, allocate one,
// over and over. Freed elements pile up one page's worth and one at a time, so the pool
// gathers them again and again; per operation flat at 1x and 4x, since gathering visits
// only the freed elements of pages that hold some.
void BM_PoolChurn(benchmark::State& state)
{
    using Point = M3dBorderPoint<int32_t, void*>;
    const size_t live = size_t(state.range(0));
    const size_t ops = 2000000;
    std::mt19937 rng(4);
    std::vector<uint32_t> pick(ops);
    for (auto& c : pick)
        c = uint32_t(rng() % live);
    for (auto _ : state) {
        state.PauseTiming();
        MCyclicMemoryPool<Point> pool;
        std::vector<Point*> held;
        held.reserve(live);
        for (size_t i = 0; i < live; ++i)
            held.push_back(pool.Allocate());
        state.ResumeTiming();
        for (size_t i = 0; i < ops; ++i) {
            Point*& slot = held[pick[i]];
            pool.Free(slot);
            slot = pool.Allocate();
        }
        benchmark::DoNotOptimize(pool.GetLiveCount());
        state.PauseTiming();
        state.counters["pages"] = double(pool.GetBlockCount());
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(ops));
}
BENCHMARK(BM_PoolChurn)->Arg(250000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// ---- scan-line classification ----

// k cells along the diagonal, each an outer square with a hole holding an island: 3 k
// contours, and every scan line meets the contours of one cell. (Each line is read over
// all the contours it crosses, so a layer whose lines cross many contours costs as many
// crossings.)
void BM_ClassifyContours(benchmark::State& state)
{
    const int k = int(state.range(0));
    CONTOUR_LAYER layer;
    const auto add = [&](int32_t x, int32_t y, int32_t a, bool cw) {
        CONTOUR* c = AppendContour(&layer, 4, true);
        const CONTOUR_POINT pts[4] = {{x, y}, {x, y + a}, {x + a, y + a}, {x + a, y}};
        for (int i = 0; i < 4; ++i)
            c->points[i] = pts[cw ? i : 3 - i];
    };
    for (int i = 0; i < k; ++i) {
        const int32_t x = i * 1000, y = i * 1000;
        add(x, y, 900, true);
        add(x + 100, y + 100, 700, false);
        add(x + 300, y + 300, 300, true);
    }
    for (auto _ : state) {
        ClassifyContoursVertical(&layer);
        ClassifyContoursHorizontal(&layer);
        benchmark::DoNotOptimize(layer.head->outer);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(layer.count));
    ClearContourLayer(&layer);
}
BENCHMARK(BM_ClassifyContours)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);

// ---- ear clipping against a constrained Delaunay triangulation ----

struct XY {
    double x, y;
};

// A clockwise comb of about n points: teeth of width 10 and height 400 over a base of the
// given height.
std::vector<XY> Comb(int64_t n, double base)
{
    const int64_t teeth = n / 4;
    std::vector<XY> v;
    v.push_back({0, -base});
    for (int64_t i = 0; i < teeth; ++i) {
        const double x = 20.0 * double(i);
        v.push_back({x, 400});
        v.push_back({x + 10, 400});
        v.push_back({x + 10, 0});
        if (i + 1 < teeth)
            v.push_back({x + 20, 0});
    }
    v.push_back({20.0 * double(teeth) - 10, -base});
    return v;
}

// Points and base heights of the combs, the same for ear clipping and CGAL.
void CombSizes(benchmark::internal::Benchmark* b)
{
    for (const auto& [points, base] : {std::pair{25000, 400}, {50000, 400}, {100000, 400}, {25000, 10}, {100000, 10}})
        b->Args({points, base});
    b->Unit(benchmark::kMillisecond);
}

using Pt = M3dBorderPoint<double, int32_t>;
using Ring = M3dBorderContour<double, int32_t, Pt>;

// range(1): the base's height. Under a base only 10 high the last base points are clipped
// as slivers from the first corner, whose corner measures differ below double resolution,
// so the sharpening test fails by rounding and the relaxation rounds run.
void BM_EarClipComb(benchmark::State& state)
{
    const std::vector<XY> comb = Comb(state.range(0), double(state.range(1)));
    for (auto _ : state) {
        state.PauseTiming();
        Ring ring;
        for (size_t i = 0; i < comb.size(); ++i)
            ring.AddPoint(int32_t(i), comb[i].x, comb[i].y);
        std::vector<MPayloadTriangle<int32_t>> tris;
        state.ResumeTiming();
        EarClip(ring, tris);
        benchmark::DoNotOptimize(tris.data());
        state.PauseTiming();
        if (tris.size() != comb.size() - 2)
            state.SkipWithError("wrong triangle count");
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(comb.size()));
}
BENCHMARK(BM_EarClipComb)->Apply(CombSizes);

#ifdef CORVAN_BENCH_CGAL
void BM_CgalConstrainedDelaunayComb(benchmark::State& state)
{
    using K = CGAL::Exact_predicates_inexact_constructions_kernel;
    using CDT = CGAL::Constrained_Delaunay_triangulation_2<K, CGAL::Default, CGAL::Exact_predicates_tag>;
    const std::vector<XY> comb = Comb(state.range(0), double(state.range(1)));
    std::vector<K::Point_2> pts;
    for (const XY& p : comb)
        pts.emplace_back(p.x, p.y);
    for (auto _ : state) {
        CDT cdt;
        cdt.insert_constraint(pts.begin(), pts.end(), true);
        benchmark::DoNotOptimize(cdt.number_of_faces());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(comb.size()));
}
BENCHMARK(BM_CgalConstrainedDelaunayComb)->Apply(CombSizes);
#endif

} // namespace
