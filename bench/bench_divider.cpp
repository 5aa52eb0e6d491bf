// The mesh divider's six criteria on meshes of 1 and 4 million triangles: half of them a
// torus, half small closed boxes (one shell of 12 triangles each), the triangles coloured
// in runs of 16 colours, every seventh marked in one of three channels, and the mesh in 32
// surfaces. Each run divides the whole mesh (no action); the time per triangle should stay
// flat from 1 to 4 million for every criterion: marking and shells, quadratic when each
// group scans the rest of the mesh, gather their groups in one pass. BM_WalkTriangles times
// the walk over the mesh's triangles alone, which the cheapest criteria follow. No open peer
// divides meshes this way; none is run.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

#include "StlBenchMeshes.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/features/MStlSurface.h"
#include "kernel/mesh/features/MStlTriangleColors.h"
#include "kernel/mesh/regions/MStlMarkTriangles.h"
#include "kernel/modelling/MStlDivider.h"

namespace {

void AppendCube(std::vector<int32_t>& soup, int32_t x, int32_t y, int32_t z, int32_t s)
{
    const int32_t lo[3] = {x, y, z}, hi[3] = {x + s, y + s, z + s};
    benchmeshes::AppendBox(soup, lo, hi);
}

struct Cached {
    int64_t n = -1;
    int64_t boxes = 0;
    std::unique_ptr<MStlBase> mesh;
};

Cached& DividerCase(int64_t n)
{
    // Kept to the end of the process, past the stores the mesh stands on.
    static Cached& c = *new Cached;
    if (c.n == n && c.mesh)
        return c;
    c.mesh.reset();
    c.mesh = std::make_unique<MStlBase>();
    std::vector<int32_t> soup = benchmeshes::TorusSoup(n / 2, false);
    const int64_t boxes = (n - int64_t(soup.size() / 9)) / 12;
    for (int64_t b = 0; b < boxes; ++b)
        AppendCube(soup, int32_t(20000000 + (b % 1000) * 30000), int32_t((b / 1000) * 30000), 0, 20000);
    MStlBase& mesh = *c.mesh;
    benchmeshes::Build(mesh, soup);
    std::vector<MStlTriangle*> all;
    mesh.ForEachTriangle([&all](MStlTriangle* t) { all.push_back(t); });
    std::vector<MStlSurface*> surfaces = {mesh.GetDefaultSurface()};
    for (int s = 1; s < 32; ++s)
        surfaces.push_back(mesh.GetSurfaceList().NewSurface());
    IStlMarkTriangles& marking = mesh.GetMarking();
    for (size_t i = 0; i < all.size(); ++i) {
        SetTriangleColor(mesh, all[i], uint32_t((i / 1000) % 16) * 0x0F0F0Fu);
        if (i % 7 == 0)
            marking.MarkBit(all[i], int(i % 3));
        const size_t s = i * 32 / all.size();
        if (s)
            surfaces[s]->GetTriangles().Splice(all[i]);
    }
    c.n = n;
    c.boxes = boxes;
    return c;
}

MStlBase& DividerMesh(int64_t n)
{
    return *DividerCase(n).mesh;
}

// The groups each criterion must find on this mesh: the torus one smooth shell and every box
// a shell of six flat faces; 16 colours; three marking channels and the unmarked; 32
// surfaces; the three draft classes.
size_t ExpectedGroups(int32_t criterion, int64_t boxes)
{
    switch (criterion) {
    case MStlDivider::ByNormalAngle:
        return size_t(1 + 6 * boxes);
    case MStlDivider::ByColour:
        return 16;
    case MStlDivider::ByMarking:
        return 4; // three channels and the unmarked
    case MStlDivider::BySurface:
        return 32;
    case MStlDivider::ByDraftDirection:
        return 3;
    default:
        return size_t(1 + boxes);
    }
}

// Empty when the groups split the mesh's triangles as the criterion must; else what is wrong.
const char* CheckGroups(const std::vector<std::vector<MStlTriangle*>>& groups, MStlBase& mesh, size_t expected)
{
    if (groups.size() != expected)
        return "the number of groups is not the expected one";
    std::unordered_set<const MStlTriangle*> seen;
    seen.reserve(mesh.CountTriangles());
    for (const auto& g : groups)
        for (const MStlTriangle* t : g)
            if (!seen.insert(t).second)
                return "a triangle is in two groups";
    if (seen.size() != size_t(mesh.CountTriangles()))
        return "the groups leave triangles out";
    return nullptr;
}

void BM_Divide(benchmark::State& state)
{
    const int32_t criterion = int32_t(state.range(0));
    const Cached& c = DividerCase(state.range(1));
    MStlBase& mesh = *c.mesh;
    const double triangles = double(mesh.CountTriangles());
    const auto divide = [&](MStlDivider& divider) {
        divider.mesh = &mesh;
        divider.criterion = criterion;
        divider.angle = criterion == MStlDivider::ByDraftDirection ? 3.0f : 30.0f;
        divider.Run();
    };
    {
        // Checked once before the timed runs, which repeat it.
        MStlDivider divider;
        divide(divider);
        if (const char* wrong = CheckGroups(divider.GetGroups(), mesh, ExpectedGroups(criterion, c.boxes))) {
            state.SkipWithError(wrong);
            return;
        }
    }
    size_t groups = 0;
    for (auto _ : state) {
        MStlDivider divider;
        divide(divider);
        groups = divider.GetGroups().size();
        benchmark::DoNotOptimize(groups);
    }
    state.counters["groups"] = double(groups);
    state.counters["ns_per_triangle"] = benchmark::Counter(
        triangles * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The walk over the mesh's triangles that every criterion starts with, alone: what the
// mesh's memory costs per triangle at each size.
void BM_WalkTriangles(benchmark::State& state)
{
    MStlBase& mesh = DividerMesh(state.range(1));
    const double triangles = double(mesh.CountTriangles());
    for (auto _ : state) {
        std::vector<MStlTriangle*> all;
        all.reserve(mesh.CountTriangles());
        mesh.ForEachTriangle([&all](MStlTriangle* t) { all.push_back(t); });
        benchmark::DoNotOptimize(all.data());
    }
    state.counters["ns_per_triangle"] = benchmark::Counter(
        triangles * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

} // namespace

// Size by size, so that each mesh is built once.
BENCHMARK(BM_Divide)
    ->Apply([](benchmark::internal::Benchmark* b) {
        for (int64_t n : {1000000, 4000000})
            for (int64_t criterion = 0; criterion <= 5; ++criterion)
                b->Args({criterion, n});
    })
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WalkTriangles)->Args({0, 1000000})->Args({0, 4000000})->Unit(benchmark::kMillisecond);
