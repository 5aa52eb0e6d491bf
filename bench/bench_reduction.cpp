// The triangle reduction on large meshes, serially: tori of 1M and 4M triangles, smooth and
// with 0.2 mm noise, reduced to one error bound E beside meshoptimizer's simplifier held to
// the same bound (meshoptimizer is used here only, never by the product). Before timing,
// both results are checked: closed and manifold, every result vertex and triangle centroid
// within 2E of the input. Printed: time, triangles left, deviation both ways (max, mean),
// peak working bytes per input triangle with the quadric cache on and off. Then the
// per-collapse time near a fan of 20k triangles in a 1M mesh, and in new-point mode on
// surfaces of 10k to 900k points. The parallel scheme runs on the smooth 4M torus with 1, 2, 4
// and 8 threads, its speed-up against one thread printed.
#include <benchmark/benchmark.h>

#ifdef CORVAN_BENCH_MESHOPT
#include <meshoptimizer.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <unordered_map>
#include <vector>

#include "StlBenchMeshes.h"
#include "kernel/geometry/Parallel.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlBulkInsert.h"
#include "kernel/mesh/queries/TriangleBoxTree.h"
#include "kernel/reduction/MStlBaseOperatorReduceEx.h"

// ---- working memory: every allocation through operator new counted, its peak kept ----

namespace {
std::atomic<int64_t> g_current{0};
std::atomic<int64_t> g_peak{0};

void Count(int64_t bytes)
{
    const int64_t now = g_current.fetch_add(bytes) + bytes;
    int64_t peak = g_peak.load();
    while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
    }
}
} // namespace

__attribute__((noinline)) void* operator new(size_t n)
{
    void* p = std::malloc(n + 16);
    if (!p)
        throw std::bad_alloc();
    *static_cast<size_t*>(p) = n;
    Count(int64_t(n));
    return static_cast<char*>(p) + 16;
}
__attribute__((noinline)) void operator delete(void* p) noexcept
{
    if (!p)
        return;
    char* base = static_cast<char*>(p) - 16;
    Count(-int64_t(*reinterpret_cast<size_t*>(base)));
    std::free(base);
}
void operator delete(void* p, size_t) noexcept
{
    operator delete(p);
}
void* operator new[](size_t n)
{
    return operator new(n);
}
void operator delete[](void* p) noexcept
{
    operator delete(p);
}
void operator delete[](void* p, size_t) noexcept
{
    operator delete(p);
}

namespace {

constexpr double kError = 3000; // E: 0.3 mm
constexpr double kNoise = 2000; // 0.2 mm

// A torus of about `triangles` triangles (500 rows), each point moved along the tube's
// normal by up to `noise`.
std::vector<int32_t> NoisyTorus(int64_t triangles, double noise)
{
    const int v = 500, u = int(triangles / (2 * v));
    const benchmeshes::TorusShape s;
    std::vector<std::array<int32_t, 3>> grid(size_t(u) * v);
    uint64_t state = 12345;
    for (int i = 0; i < u; ++i)
        for (int j = 0; j < v; ++j) {
            state = state * 6364136223846793005ull + 1442695040888963407ull;
            const double e = noise * ((double(state >> 11) / double(1ull << 53)) * 2 - 1);
            const double a = 2 * M_PI * i / u, b = 2 * M_PI * j / v, r = s.r + e;
            grid[size_t(i) * v + j] = {int32_t(std::lround((s.R + r * std::cos(b)) * std::cos(a))),
                                       int32_t(std::lround((s.R + r * std::cos(b)) * std::sin(a))),
                                       int32_t(std::lround(r * std::sin(b)))};
        }
    auto at = [&](int i, int j) { return grid[size_t(i % u) * v + j % v].data(); };
    std::vector<int32_t> soup;
    soup.reserve(size_t(u) * v * 18);
    for (int i = 0; i < u; ++i)
        for (int j = 0; j < v; ++j) {
            const int32_t* p[4] = {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)};
            static const int corners[2][3] = {{0, 1, 2}, {0, 2, 3}};
            for (const auto& k : corners)
                for (int c = 0; c < 3; ++c)
                    soup.insert(soup.end(), p[k[c]], p[k[c]] + 3);
        }
    return soup;
}

void Insert(MStlBase& mesh, const std::vector<int32_t>& soup)
{
    MStlBulkTriangleInsert bulk(mesh, int64_t(soup.size() / 9));
    for (size_t i = 0; i + 9 <= soup.size(); i += 9)
        bulk.Add(&soup[i]);
    bulk.Finish();
}

struct CountingListener : IReduceCollapseListener {
    int64_t collapses = 0;
    void BeforeCollapse(const MStlBaseOperatorReduceExBase::CollapseCandidate&) override {}
    void AfterCollapse(const MStlBaseOperatorReduceExBase::CollapseCandidate&, MStlPoint*) override { ++collapses; }
};

// Runs the reduction on the container; the working bytes' peak above what was in use before.
template <class C>
int64_t Reduce(const boost::any& input, bool cache, uint32_t passes, IReduceCollapseListener* listener = nullptr,
               bool parallel = false)
{
    MStlReduceParams set;
    set.Params().m_eps = kError;
    set.Params().m_iterations_count = passes;
    set.Params().m_fl_store_quadrics = cache;
    set.Params().m_listener = listener;
    set.Params().dpgn_fl_parallel_mode = parallel;
    set.Find(ReduceParamNames::kInput)->SetValue(input);
    const int64_t before = g_current.load();
    g_peak.store(before);
    {
        MStlBaseOperatorReduceEx<C> op(set);
        op.Run();
    }
    return g_peak.load() - before;
}

struct Deviation {
    double max = 0, mean = 0;
};

// Distances from `from`'s points (and, with centroids, its triangles' centroids) to `to`.
Deviation Distances(MStlBase& from, MStlBase& to, bool centroids)
{
    TriangleBoxTree tree(to, false, true, 8);
    Deviation d;
    int64_t n = 0;
    auto measure = [&](const MMPoint3d<double>& p) {
        double limit2 = 1e300;
        MStlTriangle* t = nullptr;
        tree.FindNearest(p, limit2, t);
        const double dist = t ? std::sqrt(limit2) : 1e300;
        d.max = std::max(d.max, dist);
        d.mean += dist;
        ++n;
    };
    for (MStlPoint* p = from.GetPointContainer().GetHead(); p; p = p->Next())
        if (p->fanCount)
            measure({double(p->x), double(p->y), double(p->z)});
    if (centroids)
        from.ForEachTriangle([&](MStlTriangle* t) {
            MMPoint3d<double> c{0, 0, 0};
            for (const MStlPoint* p : t->points)
                c += MMPoint3d<double>{double(p->x), double(p->y), double(p->z)};
            measure(c / 3.0);
        });
    d.mean = n ? d.mean / double(n) : 0;
    return d;
}

// Ours must be closed, manifold and within 2E; the peer's defects are reported beside it.
void Report(benchmark::State& state, MStlBase& input, MStlBase& result, bool ours)
{
    const Deviation out = Distances(result, input, true);
    const Deviation back = Distances(input, result, false);
    const auto [open, overused] = benchmeshes::OpenAndOverused(result);
    if (ours && (open || overused))
        state.SkipWithError("the result is not closed and manifold");
    else if (ours && out.max > 2 * kError)
        state.SkipWithError("a result point lies farther than 2E from the input");
    state.counters["open_edges"] = double(open);
    state.counters["overused_edges"] = double(overused);
    state.counters["triangles_left"] = double(result.CountTriangles());
    state.counters["dev_max_mm"] = out.max / 10000;
    state.counters["dev_mean_mm"] = out.mean / 10000;
    state.counters["back_max_mm"] = back.max / 10000;
    state.counters["back_mean_mm"] = back.mean / 10000;
}

// range(0): triangles; range(1): 1 with noise.
void BM_ReduceTorus(benchmark::State& state)
{
    const auto soup = NoisyTorus(state.range(0), state.range(1) ? kNoise : 0);
    MStlBase input;
    Insert(input, soup);
    {
        MStlBase checked;
        Insert(checked, soup);
        Reduce<MStlBaseContainer>(MakeReduceInput(&checked), false, 1000);
        Report(state, input, checked, true);
    }
    int64_t peakOff = 0, peakOn = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto mesh = std::make_unique<MStlBase>();
        Insert(*mesh, soup);
        state.ResumeTiming();
        peakOff = Reduce<MStlBaseContainer>(MakeReduceInput(mesh.get()), false, 1000);
        state.PauseTiming();
        mesh.reset();
        state.ResumeTiming();
    }
    {
        MStlBase cached;
        Insert(cached, soup);
        peakOn = Reduce<MStlBaseContainer>(MakeReduceInput(&cached), true, 1000);
    }
    state.counters["peak_bytes_per_tri_cache_off"] = double(peakOff) / double(state.range(0));
    state.counters["peak_bytes_per_tri_cache_on"] = double(peakOn) / double(state.range(0));
}
BENCHMARK(BM_ReduceTorus)
    ->Args({1000000, 0})
    ->Args({1000000, 1})
    ->Args({4000000, 0})
    ->Args({4000000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The parallel scheme on the smooth 4M torus with range(0) threads (1: the serial run, as on
// a machine with one processor); the speed-up against the one-thread run before it.
void BM_ReduceTorusParallel(benchmark::State& state)
{
    static double oneThread = 0;
    const int threads = int(state.range(0));
    ScopedProcessorCount processors(threads);
    const auto soup = NoisyTorus(4000000, 0);
    MStlBase input;
    Insert(input, soup);
    {
        MStlBase checked;
        Insert(checked, soup);
        Reduce<MStlBaseContainer>(MakeReduceInput(&checked), false, 1000, nullptr, true);
        Report(state, input, checked, true);
    }
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto mesh = std::make_unique<MStlBase>();
        Insert(*mesh, soup);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        Reduce<MStlBaseContainer>(MakeReduceInput(mesh.get()), false, 1000, nullptr, true);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        mesh.reset();
        state.ResumeTiming();
    }
    if (threads == 1)
        oneThread = seconds;
    state.counters["threads"] = threads;
    state.counters["speed_up"] = oneThread > 0 && seconds > 0 ? oneThread / seconds : 0;
}
BENCHMARK(BM_ReduceTorusParallel)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->Iterations(1);

#ifdef CORVAN_BENCH_MESHOPT
void BM_MeshoptTorus(benchmark::State& state)
{
    const auto soup = NoisyTorus(state.range(0), state.range(1) ? kNoise : 0);
    MStlBase input;
    Insert(input, soup);
    std::vector<float> positions;
    std::vector<unsigned> indices;
    std::unordered_map<uint64_t, unsigned> ids;
    for (MStlPoint* p = input.GetPointContainer().GetHead(); p; p = p->Next()) {
        ids.emplace(uint64_t(uintptr_t(p)), unsigned(positions.size() / 3));
        positions.insert(positions.end(), {float(p->x), float(p->y), float(p->z)});
    }
    input.ForEachTriangle([&](MStlTriangle* t) {
        for (const MStlPoint* p : t->points)
            indices.push_back(ids[uint64_t(uintptr_t(p))]);
    });
    const float scale = meshopt_simplifyScale(positions.data(), positions.size() / 3, sizeof(float) * 3);
    std::vector<unsigned> out(indices.size());
    size_t kept = 0;
    for (auto _ : state) {
        kept = meshopt_simplify(out.data(), indices.data(), indices.size(), positions.data(), positions.size() / 3,
                                sizeof(float) * 3, 0, float(kError / scale), 0, nullptr);
        benchmark::DoNotOptimize(out.data());
    }
    MStlBase result;
    for (size_t i = 0; i + 3 <= kept; i += 3) {
        int32_t c[3][3];
        for (int k = 0; k < 3; ++k)
            for (int a = 0; a < 3; ++a)
                c[k][a] = int32_t(std::lround(positions[size_t(out[i + k]) * 3 + a]));
        result.AddTriangle(c[0], c[1], c[2]);
    }
    Report(state, input, result, false);
}
BENCHMARK(BM_MeshoptTorus)
    ->Args({1000000, 0})
    ->Args({1000000, 1})
    ->Args({4000000, 0})
    ->Args({4000000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
#endif

// One timed run of the reduction on a fresh mesh: the collapses and the time per collapse.
template <class C>
void TimeCollapses(benchmark::State& state, const std::vector<int32_t>& soup,
                   const std::function<boost::any(MStlBase&)>& prepare)
{
    int64_t collapses = 0;
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto mesh = std::make_unique<MStlBase>();
        Insert(*mesh, soup);
        const boost::any input = prepare(*mesh);
        const int64_t before = mesh->CountTriangles();
        CountingListener listener;
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        Reduce<C>(input, false, 1000, &listener);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        collapses = listener.collapses;
        state.PauseTiming();
        // What was timed must be a reduction: collapses made, each taking two triangles out
        // of a mesh that stays closed and conforming.
        const auto [open, overused] = benchmeshes::OpenAndOverused(*mesh);
        const int64_t after = mesh->CountTriangles();
        const char* wrong = collapses <= 0               ? "no collapse was made"
                            : open || overused           ? "the result is not closed and conforming"
                            : before - after != 2 * collapses ? "the triangles left do not match the collapses"
                                                         : nullptr;
        state.counters["triangles_left"] = double(after);
        mesh.reset();
        state.ResumeTiming();
        if (wrong) {
            state.SkipWithError(wrong);
            break;
        }
    }
    state.counters["collapses"] = double(collapses);
    state.counters["us_per_collapse"] = collapses ? seconds * 1e6 / double(collapses) : 0;
}

// A closed cone whose apex carries a fan of `fan` triangles (and its base centre another),
// apart from the torus.
void AppendCone(std::vector<int32_t>& soup, int fan)
{
    const double cx = 9000000, radius = 1000000, height = 300000;
    std::vector<std::array<int32_t, 3>> rim(fan);
    for (int k = 0; k < fan; ++k) {
        const double a = 2 * M_PI * k / fan;
        rim[k] = {int32_t(std::lround(cx + radius * std::cos(a))), int32_t(std::lround(radius * std::sin(a))), 0};
    }
    const int32_t apex[3] = {int32_t(cx), 0, int32_t(height)}, base[3] = {int32_t(cx), 0, 0};
    for (int k = 0; k < fan; ++k) {
        const int32_t* a = rim[k].data();
        const int32_t* b = rim[(k + 1) % fan].data();
        soup.insert(soup.end(), apex, apex + 3);
        soup.insert(soup.end(), a, a + 3);
        soup.insert(soup.end(), b, b + 3);
        soup.insert(soup.end(), base, base + 3);
        soup.insert(soup.end(), b, b + 3);
        soup.insert(soup.end(), a, a + 3);
    }
}

// Per-collapse time of a 1M torus, without (0) and with (1) a 20k-triangle fan beside it.
void BM_ReduceFanCollapse(benchmark::State& state)
{
    auto soup = NoisyTorus(1000000, kNoise);
    if (state.range(0))
        AppendCone(soup, 20000);
    TimeCollapses<MStlBaseContainer>(state, soup, [](MStlBase& mesh) { return MakeReduceInput(&mesh); });
}
BENCHMARK(BM_ReduceFanCollapse)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

// New-point mode: one surface of about range(0) points in a 4M-triangle torus (2M points)
// reduced with new points; the per-collapse time.
void BM_ReduceSurfaceNewPoints(benchmark::State& state)
{
    const auto soup = NoisyTorus(4000000, kNoise);
    const int64_t take = std::max<int64_t>(1, state.range(0) / 500) * 500 * 2;
    TimeCollapses<MStlSurfaceContainer>(state, soup, [take](MStlBase& mesh) {
        // The first rows' quads into a surface of their own.
        MStlSurface* part = mesh.GetSurfaceList().AddSurface();
        std::vector<MStlTriangle*> moved;
        mesh.ForEachTriangle([&](MStlTriangle* t) {
            if (int64_t(moved.size()) < take)
                moved.push_back(t);
        });
        for (MStlTriangle* t : moved)
            part->GetTriangles().Splice(t);
        return boost::any(MStlSurfaceContainer(mesh, part));
    });
}
BENCHMARK(BM_ReduceSurfaceNewPoints)->Arg(10000)->Arg(100000)->Arg(900000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
