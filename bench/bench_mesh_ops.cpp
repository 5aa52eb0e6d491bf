// Mesh operations on closed meshes of 1, 2 and 4 million triangles: zero-area removal with
// about 10000 scattered degenerate triangles, a plane section, and the neighbour across
// every triangle edge with the neighbour cache off and on. Items are triangles, so the
// time per item shows whether the work stays linear.
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>
#include "StlBenchMeshes.h"
#include "model/exchange/MSection.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlNeighbourCache.h"
#include "kernel/mesh/regions/MStlZeroAreaRemover.h"

namespace {

void SizeArgs(benchmark::internal::Benchmark* b)
{
    for (int64_t n : {1 << 20, 1 << 21, 1 << 22})
        b->Arg(n);
    b->Unit(benchmark::kMillisecond);
}

// The torus with every `stride`-th triangle (a, b, c) cut at the middle m of a-b into
// (a, m, c) and (m, b, c), the slit left filled by the zero-area triangle (m, a, b). The
// coordinates are doubled so that every middle point is exact.
std::vector<int32_t> SoupWithSlits(int64_t triangles, int64_t slits)
{
    std::vector<int32_t> torus = benchmeshes::TorusSoup(triangles, false);
    for (int32_t& v : torus)
        v *= 2;
    const size_t count = torus.size() / 9;
    const size_t stride = std::max<size_t>(2, count / size_t(slits));
    std::vector<int32_t> soup;
    soup.reserve(torus.size() + (count / stride + 1) * 18);
    for (size_t i = 0; i < count; ++i) {
        const int32_t* t = &torus[i * 9];
        if (i % stride != stride / 2) {
            soup.insert(soup.end(), t, t + 9);
            continue;
        }
        const int32_t* a = t;
        const int32_t* b = t + 3;
        const int32_t* c = t + 6;
        const int32_t m[3] = {a[0] + (b[0] - a[0]) / 2, a[1] + (b[1] - a[1]) / 2, a[2] + (b[2] - a[2]) / 2};
        for (const int32_t* p : {a, m, c, m, b, c, m, a, b})
            soup.insert(soup.end(), p, p + 3);
    }
    return soup;
}

// One unchanged torus alive at a time, for the read-only benchmarks.
MStlBase& Torus(int64_t n)
{
    struct Cached {
        int64_t n = -1;
        std::unique_ptr<MStlBase> mesh;
    };
    // Kept to the end of the process, past the stores the mesh stands on.
    static Cached& c = *new Cached;
    if (c.n != n || !c.mesh) {
        c.mesh.reset();
        c.mesh = std::make_unique<MStlBase>();
        benchmeshes::Build(*c.mesh, benchmeshes::TorusSoup(n, false));
        c.n = n;
    }
    return *c.mesh;
}

void BM_ZeroAreaRemoval(benchmark::State& state)
{
    const std::vector<int32_t> soup = SoupWithSlits(state.range(0), 10000);
    uint32_t removed = 0, triangles = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto mesh = std::make_unique<MStlBase>();
        benchmeshes::Build(*mesh, soup);
        triangles = mesh->CountTriangles();
        state.ResumeTiming();
        MZeroTriangleRemover remover(mesh.get());
        remover.Run();
        removed = remover.GetRemovedCount();
        state.PauseTiming();
        mesh.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(triangles));
    state.counters["removed"] = double(removed);
}
BENCHMARK(BM_ZeroAreaRemoval)->Apply(SizeArgs)->Iterations(2);

void BM_PlaneSection(benchmark::State& state)
{
    MStlBase& m = Torus(state.range(0));
    MSection section;
    section.SetMesh(&m);
    // Across the ring: two closed contours.
    section.SetPlane(1, 0, 0, 1000.5f);
    for (auto _ : state) {
        section.Calculate();
        benchmark::DoNotOptimize(section.GetContourCount());
    }
    size_t points = 0;
    for (size_t i = 0; i < section.GetContourCount(); ++i)
        points += section.GetContour(i).GetCount();
    state.SetItemsProcessed(state.iterations() * int64_t(m.CountTriangles()));
    state.counters["contours"] = double(section.GetContourCount());
    state.counters["points"] = double(points);
}
BENCHMARK(BM_PlaneSection)->Apply(SizeArgs);

// Every edge of every triangle; range(1) 1 with the cache built and filled beforehand.
void BM_NeighbourLookups(benchmark::State& state)
{
    MStlBase& m = Torus(state.range(0));
    MStlNeighbourCache& cache = m.GetNeighbourCache();
    cache.ReleaseMasks();
    if (state.range(1))
        cache.Build();
    uint64_t found = 0;
    auto pass = [&] {
        found = 0;
        m.ForEachTriangle([&](MStlTriangle* t) {
            for (int k = 0; k < 3; ++k) {
                MStlTriangle* n = nullptr;
                cache.GetNeighbour(&n, t, k);
                found += n != nullptr;
            }
        });
    };
    if (state.range(1))
        pass(); // fills the cache: the timed passes read it
    for (auto _ : state) {
        pass();
        benchmark::DoNotOptimize(found);
    }
    cache.ReleaseMasks();
    state.SetItemsProcessed(state.iterations() * int64_t(m.CountTriangles()));
    state.counters["found"] = double(found);
}
BENCHMARK(BM_NeighbourLookups)
    ->ArgsProduct({{1 << 20, 1 << 21, 1 << 22}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

} // namespace
