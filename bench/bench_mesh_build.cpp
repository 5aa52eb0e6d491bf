// Building meshes from triangle soups: the point container, the chunk stores, the fans; and the
// copy of a whole mesh.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>
#include "common/memory/PagedAllocator.h"
#include "StlBenchMeshes.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlBaseMasks.h"

namespace {

// A tessellated torus as a soup: nine coordinates per triangle, shared corners repeated.
const std::vector<int32_t>& Soup(int64_t triangles)
{
    // One soup is kept at a time. A call with another count overwrites the vector that earlier
    // returned references point to, so a caller must not hold soups of two sizes at once.
    static std::vector<int32_t> soup;
    static int64_t made = 0;
    if (made == triangles)
        return soup;
    soup = benchmeshes::TorusSoup(triangles, false, {500000, 200000});
    made = triangles;
    return soup;
}

// Sums malloc's ordinary blocks, the blocks malloc maps apart (`hblkhd`) and the paged allocator's
// bytes. Only the difference of two readings tells what a mesh takes, as the cached soup is in the
// sum too.
size_t HeapBytes()
{
    struct mallinfo2 mi = mallinfo2();
    return mi.uordblks + mi.hblkhd + PagedAllocator::GetPagedBytesInUse();
}

void BuildIndexed(MStlBase& mesh, const std::vector<int32_t>& soup)
{
    for (size_t i = 0; i < soup.size(); i += 9)
        mesh.AddTriangle(&soup[i], &soup[i + 3], &soup[i + 6]);
}

// Adds the corners with the index off, then turns it on again. Equal corners must be merged by the
// time the second `SetIndexMode` returns, since the caller counts points next. C++ leaves the
// order of the three `AddPoint` calls open, so nothing may rely on the order in which a triangle's
// corners enter the container.
void BuildAppended(MStlBase& mesh, const std::vector<int32_t>& soup)
{
    mesh.GetPointContainer().SetIndexMode(0, false);
    for (size_t i = 0; i < soup.size(); i += 9)
        mesh.AddTriangle(mesh.AddPoint(&soup[i]), mesh.AddPoint(&soup[i + 3]), mesh.AddPoint(&soup[i + 6]));
    mesh.GetPointContainer().SetIndexMode(1, true);
}

void Report(benchmark::State& state, int64_t triangles, size_t bytes)
{
    state.SetItemsProcessed(state.iterations() * triangles);
    state.counters["bytes_per_triangle"] = double(bytes) / double(triangles);
}

void BM_BuildIndexed(benchmark::State& state)
{
    const auto& soup = Soup(state.range(0));
    const int64_t n = int64_t(soup.size() / 9);
    size_t bytes = 0;
    for (auto _ : state) {
        const size_t before = HeapBytes();
        auto* mesh = new MStlBase();
        BuildIndexed(*mesh, soup);
        bytes = HeapBytes() - before;
        state.PauseTiming();
        // On a closed torus V - E + F = 0 and E = 3F/2, so V = F/2: 1000000 triangles must leave
        // 500000 points. Any other count marks the run as failed.
        if (mesh->CountPoints() != n / 2)
            state.SkipWithError("points not shared");
        delete mesh;
        state.ResumeTiming();
    }
    Report(state, n, bytes);
}

void BM_BuildAppendedThenWeld(benchmark::State& state)
{
    const auto& soup = Soup(state.range(0));
    const int64_t n = int64_t(soup.size() / 9);
    size_t bytes = 0;
    for (auto _ : state) {
        const size_t before = HeapBytes();
        auto* mesh = new MStlBase();
        BuildAppended(*mesh, soup);
        // The clock stops before `Defragment`, so the time covers building and welding alone,
        // while `bytes` describes the mesh after defragmenting.
        state.PauseTiming();
        if (mesh->CountPoints() != n / 2)
            state.SkipWithError("points not welded");
        mesh->Defragment();
        bytes = HeapBytes() - before;
        delete mesh;
        state.ResumeTiming();
    }
    Report(state, n, bytes);
}

// The floor: sort the corners, weld equal ones, renumber the triangles.
void BM_SortAndWeldBaseline(benchmark::State& state)
{
    const auto& soup = Soup(state.range(0));
    const int64_t n = int64_t(soup.size() / 9);
    for (auto _ : state) {
        struct Corner {
            int32_t z, x, y;
            // Index of the corner in the soup: corner 4 starts at coordinate 12 and is the second
            // corner of triangle 1.
            uint32_t at;
        };
        std::vector<Corner> corners(size_t(n) * 3);
        for (size_t i = 0; i < corners.size(); ++i)
            corners[i] = {soup[i * 3 + 2], soup[i * 3], soup[i * 3 + 1], uint32_t(i)};
        // Equal corners may land in any order, because the pass below only needs them side by
        // side.
        std::sort(corners.begin(), corners.end(), [](const Corner& a, const Corner& b) {
            return a.z != b.z ? a.z < b.z : a.x != b.x ? a.x < b.x : a.y < b.y;
        });
        std::vector<uint32_t> vertexOf(corners.size());
        uint32_t vertices = 0;
        // Each change of position starts a new vertex, so sorted corners A A B get 0 0 1.
        // `vertices` ends as the last index, one less than the number of vertices.
        for (size_t i = 0; i < corners.size(); ++i) {
            if (i && (corners[i].z != corners[i - 1].z || corners[i].x != corners[i - 1].x ||
                      corners[i].y != corners[i - 1].y))
                ++vertices;
            vertexOf[corners[i].at] = vertices;
        }
        benchmark::DoNotOptimize(vertexOf.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_RemoveAll(benchmark::State& state)
{
    const auto& soup = Soup(state.range(0));
    const int64_t n = int64_t(soup.size() / 9);
    for (auto _ : state) {
        state.PauseTiming();
        auto* mesh = new MStlBase();
        BuildIndexed(*mesh, soup);
        state.ResumeTiming();
        // Only this call is timed; building the mesh and deleting it fall in the pauses.
        mesh->GetDefaultSurface()->GetTriangles().RemoveAll();
        state.PauseTiming();
        delete mesh;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_MaskOverAllTriangles(benchmark::State& state)
{
    const auto& soup = Soup(state.range(0));
    const int64_t n = int64_t(soup.size() / 9);
    MStlBase mesh;
    BuildIndexed(mesh, soup);
    MStlTriangleList& list = mesh.GetDefaultSurface()->GetTriangles();
    for (auto _ : state) {
        // Made anew in every iteration, so the time includes creating and destroying the mask as
        // well as one write per triangle.
        MDataMask<MStlTriangle, float> mask(&mesh.GetMasks(), 0.0f);
        for (MStlTriangle* t = list.GetHead(); t; t = t->Next())
            mask.SetInfo(*t, t->normal[2]);
        benchmark::DoNotOptimize(mask.GetInfoAt(0));
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_FindPoint(benchmark::State& state)
{
    const auto& soup = Soup(state.range(0));
    const int64_t n = int64_t(soup.size() / 9);
    MStlBase mesh;
    BuildIndexed(mesh, soup);
    for (auto _ : state) {
        // Looks up every corner, shared or not: 3n lookups over n/2 points, six per point on
        // average. The rate reported below is therefore per lookup, not per triangle.
        size_t found = 0;
        for (size_t i = 0; i < soup.size(); i += 3)
            found += mesh.FindPoint(soup[i], soup[i + 1], soup[i + 2]) != nullptr;
        if (found != soup.size() / 3)
            state.SkipWithError("point not found");
    }
    state.SetItemsProcessed(state.iterations() * n * 3);
}

// A whole mesh copied into an empty one, as a step that may be taken back keeps it.
void BM_CopyFrom(benchmark::State& state)
{
    const auto& soup = Soup(state.range(0));
    // Its points lie in memory in the list's order, as a file read or an earlier copy leaves them.
    MStlBase built, source;
    benchmeshes::Build(built, soup);
    source.CopyFrom(built);
    for (auto _ : state) {
        auto* copy = new MStlBase();
        copy->CopyFrom(source);
        state.PauseTiming();
        delete copy;
        state.ResumeTiming();
    }
    state.counters["triangles"] = double(source.CountTriangles());
    // The rate divides by the elapsed seconds and the inversion turns it over, so 1e-9 yields
    // nanoseconds. With 1000000 triangles, 5 iterations and 0.25 s: 0.005 / 0.25 = 0.02, inverted
    // 50 ns.
    state.counters["ns_per_triangle"] =
        benchmark::Counter(double(source.CountTriangles()) * double(state.iterations()) * 1e-9,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

} // namespace

// Starts with `->` so that it chains onto the registration before it. With the iteration count
// fixed at one, each figure comes from a single pass.
#define MESH_SIZES ->Arg(1000000)->Arg(2000000)->Arg(4000000)->Unit(benchmark::kMillisecond)->Iterations(1)
BENCHMARK(BM_BuildIndexed) MESH_SIZES;
BENCHMARK(BM_BuildAppendedThenWeld) MESH_SIZES;
BENCHMARK(BM_SortAndWeldBaseline) MESH_SIZES;
BENCHMARK(BM_RemoveAll) MESH_SIZES;
BENCHMARK(BM_MaskOverAllTriangles) MESH_SIZES;
BENCHMARK(BM_FindPoint) MESH_SIZES;
BENCHMARK(BM_CopyFrom)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
