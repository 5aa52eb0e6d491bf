// The sharp-triangle filter on large meshes: tori of 1M and 4M triangles with 1% of their
// quads carrying a needle or a cap lifted off the surface (sharp, repaired) and 1% carrying
// one flush with it (classified, left alone); a cone whose apex holds a fan of up to 10^5
// needles on a border; and beside it meshoptimizer's simplifier removing as many triangles
// from the same torus (meshoptimizer is used here only, never by the product).
#include <benchmark/benchmark.h>

#ifdef CORVAN_BENCH_MESHOPT
#include <meshoptimizer.h>
#endif

#include <cmath>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "DefectTorus.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/regions/MStlTriangleContainers.h"
#include "kernel/reduction/ReductionServices.h"
#include "kernel/repair/sharp/MLocalOperation.h"
#include "kernel/repair/sharp/MSharpTriangleFilter.h"

namespace {

using namespace benchmeshes;

constexpr double kDistance = 100; // 0.01 mm: no edge of the torus itself is that short

struct RunResult {
    bool ok = false;
    int sharp = 0;
    size_t largestQueue = 0;
    int64_t removed = 0;
    bool valid = true;
};

RunResult RunFilter(MStlBase& mesh)
{
    MStlBaseContainer all(&mesh);
    MSharpTriangleFilter<MStlBaseContainer> filter(all, false, kDistance);
    const int64_t before = mesh.CountTriangles();
    RunResult r;
    r.ok = filter.Run();
    r.sharp = filter.GetSharpCount();
    r.largestQueue = filter.GetLargestQueue();
    r.removed = before - int64_t(mesh.CountTriangles());
    return r;
}

// Outside the timed part: no triangle with two equal corners, no sharp triangle left.
bool Valid(MStlBase& mesh)
{
    bool ok = true;
    mesh.ForEachTriangle([&](MStlTriangle* t) {
        ok = ok && t->points[0] != t->points[1] && t->points[1] != t->points[2] && t->points[2] != t->points[0];
    });
    MStlBaseContainer all(&mesh);
    MSharpTriangleFilter<MStlBaseContainer> check(all, false, kDistance);
    struct Counter : MStlSmallTrianglesFilterNotifier {
        bool OnSharpTriangle(const MSharpTriangleClassification&) override { return false; }
    } counter;
    check.SetNotifier(&counter);
    check.Run();
    return ok && check.GetSharpCount() == 0;
}

// With the argument 1 the local remesh toolkit serves the filter's collapses and cap
// removals, as in the program.
void BM_SharpFilterTorus(benchmark::State& state)
{
    InstallLocalOperations(state.range(1) != 0 ? CreateRemesherLocalOperations() : nullptr);
    struct Uninstall {
        ~Uninstall() { InstallLocalOperations(nullptr); }
    } uninstall;
    const TorusCase input = DefectTorus(state.range(0), kDistance);
    RunResult last;
    int64_t triangles = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto mesh = std::make_unique<MStlBase>();
        Insert(*mesh, input.soup);
        triangles = mesh->CountTriangles();
        state.ResumeTiming();
        last = RunFilter(*mesh);
        state.PauseTiming();
        if (!last.ok || !Valid(*mesh))
            state.SkipWithError("the run failed or left sharp or degenerate triangles");
        mesh.reset();
        state.ResumeTiming();
    }
    state.counters["triangles"] = double(triangles);
    state.counters["sharp_defects"] = double(input.sharpDefects);
    state.counters["flush_defects"] = double(input.flushDefects);
    state.counters["sharp_met"] = last.sharp;
    state.counters["removed"] = double(last.removed);
    state.counters["largest_queue"] = double(last.largestQueue);
    state.counters["ns_per_triangle"] =
        benchmark::Counter(double(triangles) * 1e-9, benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}
BENCHMARK(BM_SharpFilterTorus)
    ->ArgsProduct({{1000000, 4000000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// A cone of n needles around one apex point: their short rim edges are a border, so every
// one is sharp, and every repair happens at the apex's fan.
void BM_SharpFilterFan(benchmark::State& state)
{
    const int n = int(state.range(0));
    const double radius = 0.8 * kDistance * n / (2 * M_PI); // rim edges 0.8 d
    std::vector<int32_t> soup;
    const V apex{0, 0, radius};
    for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * i / n, b = 2 * M_PI * (i + 1) / n;
        Triangle(soup, apex, {radius * std::cos(a), radius * std::sin(a), 0}, {radius * std::cos(b), radius * std::sin(b), 0});
    }
    RunResult last;
    for (auto _ : state) {
        state.PauseTiming();
        auto mesh = std::make_unique<MStlBase>();
        Insert(*mesh, soup);
        state.ResumeTiming();
        last = RunFilter(*mesh);
        state.PauseTiming();
        if (!last.ok)
            state.SkipWithError("the run failed");
        mesh.reset();
        state.ResumeTiming();
    }
    state.counters["sharp_met"] = last.sharp;
    state.counters["removed"] = double(last.removed);
    state.counters["ns_per_needle"] = benchmark::Counter(
        double(n) * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SharpFilterFan)->Arg(25000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

#ifdef CORVAN_BENCH_MESHOPT
// meshoptimizer's simplifier on the welded torus, asked to remove one triangle per sharp
// defect the filter repairs: a bound on collapse throughput (different algorithms,
// indicative only; the filter's repairs re-triangulate and keep the count).
void BM_MeshoptSimplifyTorus(benchmark::State& state)
{
    const TorusCase input = DefectTorus(state.range(0), kDistance);
    const int64_t removed = input.sharpDefects;
    std::vector<float> positions;
    std::vector<unsigned> indices;
    std::unordered_map<uint64_t, unsigned> ids;
    for (size_t i = 0; i + 3 <= input.soup.size(); i += 3) {
        const uint64_t key = (uint64_t(uint32_t(input.soup[i])) * 0x9E3779B97F4A7C15ull) ^
                             (uint64_t(uint32_t(input.soup[i + 1])) << 21) ^ uint64_t(uint32_t(input.soup[i + 2]));
        auto [it, added] = ids.emplace(key, unsigned(positions.size() / 3));
        if (added)
            for (int k = 0; k < 3; ++k)
                positions.push_back(float(input.soup[i + size_t(k)]));
        indices.push_back(it->second);
    }
    const size_t target = indices.size() - size_t(std::max<int64_t>(removed, 1)) * 3;
    std::vector<unsigned> out(indices.size());
    size_t kept = 0;
    for (auto _ : state) {
        kept = meshopt_simplify(out.data(), indices.data(), indices.size(), positions.data(), positions.size() / 3,
                                sizeof(float) * 3, target, 1e-2f, 0, nullptr);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["asked_to_remove"] = double(removed);
    state.counters["removed"] = double(indices.size() - kept) / 3;
}
BENCHMARK(BM_MeshoptSimplifyTorus)->Arg(1000000)->Arg(4000000)->Unit(benchmark::kMillisecond)->Iterations(1);
#endif

} // namespace
