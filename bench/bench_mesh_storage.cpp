// Storage states of large meshes: standard <-> compact <-> on disk, compact vertex sharing,
// and the bytes per triangle each state holds. Meshes carry colours and two masks.
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>
#include "StlBenchMeshes.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlBaseMasks.h"
#include "kernel/mesh/storage/MStlCompact.h"
#include "kernel/mesh/storage/MStlHybrid.h"
#include "kernel/mesh/storage/MStlOnDiskStore.h"

namespace {

// The masks are registered with the mask collection of the mesh. Members are destroyed in reverse
// order, so both masks go before the mesh they refer to; keep the mesh declared first.
struct Prepared {
    std::unique_ptr<MStlBase> mesh;
    std::unique_ptr<MDataMask<MStlTriangle, float>> scalar;
    std::unique_ptr<MDataMask<MStlPoint, int>> points;
};

Prepared Make(int64_t triangles)
{
    // Only the coordinates are kept between calls, the mesh is built anew each time. In
    // BM_BuildFromSoup a repeated size therefore times the build and the masks without generating
    // the torus again.
    static std::vector<int32_t> soup;
    static int64_t made = 0;
    if (made != triangles) {
        soup = benchmeshes::TorusSoup(triangles, false);
        made = triangles;
    }
    Prepared p;
    p.mesh = std::make_unique<MStlBase>();
    benchmeshes::Build(*p.mesh, soup);
    p.scalar = std::make_unique<MDataMask<MStlTriangle, float>>(&p.mesh->GetMasks(), 0.0f);
    p.points = std::make_unique<MDataMask<MStlPoint, int>>(&p.mesh->GetMasks(), 0);
    uint32_t k = 0;
    p.mesh->ForEachTriangle([&](MStlTriangle* t) {
        // Colours every third triangle: 0, 3, 6 and so on. The counter moves on only in the
        // SetInfo call below, so colour and scalar of one triangle use the same k.
        if (k % 3 == 0)
            t->SetColor(k & 0xFFFFFF);
        p.scalar->SetInfo(*t, float(k++));
    });
    return p;
}

// State 0 is the standard form, 1 the compact one and 2 the one on disk. Each pass goes from 0 to
// the target and back, so the next pass starts from the standard form again.
void RoundTrip(benchmark::State& state, int target)
{
    Prepared p = Make(state.range(0));
    for (auto _ : state) {
        p.mesh->GetHybrid().SetStorageState(target);
        // The compact size has to be read here, while the mesh is in that state, before it is
        // turned back below.
        if (target == 1)
            state.counters["compact_bytes_per_tri"] =
                double(p.mesh->GetHybrid().GetCompact().GetMemoryUsage()) / double(state.range(0));
        // Invalidate the store so that every pass writes it.
        p.mesh->GetTracker(TrackGeometry).MarkChanged();
        p.mesh->GetHybrid().SetStorageState(0);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_StandardCompactStandard(benchmark::State& state)
{
    RoundTrip(state, 1);
}

void BM_StandardDiskStandard(benchmark::State& state)
{
    RoundTrip(state, 2);
}

// The store's own I/O: compact -> disk -> compact writes and reads 24 bytes per triangle
// plus 12 per point.
void BM_CompactDiskCompact(benchmark::State& state)
{
    Prepared p = Make(state.range(0));
    // Brought into the compact state before the timer starts, so the loop holds only the way to
    // disk and back.
    p.mesh->GetHybrid().SetStorageState(1);
    for (auto _ : state) {
        // Marks the geometry as changed on every pass, so that a store written by the previous
        // pass does not count as current.
        p.mesh->GetTracker(TrackGeometry).MarkChanged();
        p.mesh->GetHybrid().SetStorageState(2);
        p.mesh->GetHybrid().SetStorageState(1);
    }
    // One direction moves 12 bytes per triangle and 12 per point, and the factor 2 below counts
    // writing and reading. With 1000000 triangles and 500000 points that is 18 million bytes each
    // way, 36 million per pass.
    const double bytes = double(state.range(0)) * 12 + double(p.mesh->GetHybrid().GetPointCount()) * 12;
    state.SetBytesProcessed(int64_t(double(state.iterations()) * bytes * 2));
}

// The store's file I/O alone, without the compact rebuild: the records of a mesh with half
// as many points as triangles written and read back in the batches the conversions use.
void BM_StoreFileIO(benchmark::State& state)
{
    const uint32_t nt = uint32_t(state.range(0)), np = nt / 2;
    std::vector<int32_t> xyz(size_t(np) * 3);
    // The cast keeps the low 32 bits of the product, so large indices wrap round and give negative
    // coordinates too.
    for (size_t i = 0; i < xyz.size(); ++i)
        xyz[i] = int32_t(i * 7919u);
    std::vector<uint32_t> abc(size_t(nt) * 3);
    // The remainder keeps every index below the number of points.
    for (size_t i = 0; i < abc.size(); ++i)
        abc[i] = uint32_t((i * 2654435761u) % np);
    // The last batch is cut short by std::min: 500000 points make 7 full batches and one of 41248.
    constexpr uint32_t BATCH = 65536;
    MStlOnDiskStore store(nullptr);
    for (auto _ : state) {
        // The sequence matters: points first, then the surface is begun and its triangles follow,
        // and the files are closed before they are opened for reading.
        store.OpenForWriting(true);
        for (uint32_t i = 0; i < np; i += BATCH)
            store.WritePoints(&xyz[size_t(i) * 3], std::min(BATCH, np - i));
        store.BeginSurface(nullptr);
        for (uint32_t i = 0; i < nt; i += BATCH)
            store.WriteTriangles(&abc[size_t(i) * 3], std::min(BATCH, nt - i));
        store.CloseFiles();
        store.OpenForReading();
        for (uint32_t i = 0; i < np; i += BATCH)
            store.ReadPoints(i, std::min(BATCH, np - i), &xyz[size_t(i) * 3]);
        // Selects with the same null key that BeginSurface was given above, so the triangles read
        // are the ones just written.
        store.SelectSurface(nullptr);
        for (uint32_t i = 0; i < nt; i += BATCH)
            store.ReadSurfaceTriangles(i, std::min(BATCH, nt - i), &abc[size_t(i) * 3]);
        store.CloseFiles();
    }
    state.SetBytesProcessed(int64_t(double(state.iterations()) * (double(np) + double(nt)) * 12 * 2));
}

// The plain file speed the store is measured against: 24 bytes per triangle out and in.
void BM_PlainFwriteFread(benchmark::State& state)
{
    const size_t bytes = size_t(state.range(0)) * 24;
    std::vector<char> data(bytes, 1);
    for (auto _ : state) {
        // A new temporary file for each pass, which the C library removes when it is closed.
        FILE* f = std::tmpfile();
        std::fwrite(data.data(), 1, bytes, f);
        // Between writing and reading one stream, C requires a flush or a repositioning. The data
        // may still come back from the system's file cache, so this need not be the speed of the
        // disk itself.
        std::fflush(f);
        std::rewind(f);
        benchmark::DoNotOptimize(std::fread(data.data(), 1, bytes, f));
        std::fclose(f);
    }
    state.SetBytesProcessed(int64_t(state.iterations() * bytes * 2));
}

void BM_ShareVertices(benchmark::State& state)
{
    // Every triangle with its own three points: 3 x triangles records to merge.
    const int64_t triangles = state.range(0) / 3;
    std::vector<int32_t> soup = benchmeshes::TorusSoup(triangles, false);
    for (auto _ : state) {
        state.PauseTiming();
        // Sharing changes the object, so each pass fills a new one. It is destroyed at the end of
        // the loop body with the timer running, so freeing it is measured as well.
        MStlCompact c;
        for (size_t i = 0; i < soup.size(); i += 3)
            c.AddCompactPoint(soup[i], soup[i + 1], soup[i + 2]);
        // Triangle corners are taken as consecutive triples, 0 1 2, then 3 4 5, so no point is
        // shared before the timed call.
        for (uint32_t t = 0; t + 2 < c.GetPointCount(); t += 3)
            c.AddTriangle(t, t + 1, t + 2);
        state.ResumeTiming();
        c.ShareVertices();
        benchmark::DoNotOptimize(c.GetPointCount());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_Clone(benchmark::State& state)
{
    Prepared p = Make(state.range(0));
    for (auto _ : state) {
        // The caller owns the clone; deleting it at the end of each pass falls inside the measured
        // time.
        std::unique_ptr<MStlBase> copy(p.mesh->Clone());
        benchmark::DoNotOptimize(copy.get());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_BuildFromSoup(benchmark::State& state)
{
    for (auto _ : state) {
        Prepared p = Make(state.range(0));
        benchmark::DoNotOptimize(p.mesh.get());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(BM_StandardCompactStandard)->Arg(1000000)->Arg(2000000)->Arg(4000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StandardDiskStandard)->Arg(1000000)->Arg(2000000)->Arg(4000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompactDiskCompact)->Arg(1000000)->Arg(4000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreFileIO)->Arg(1000000)->Arg(4000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainFwriteFread)->Arg(1000000)->Arg(4000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShareVertices)->Arg(6000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Clone)->Arg(1000000)->Arg(2000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildFromSoup)->Arg(1000000)->Arg(2000000)->Unit(benchmark::kMillisecond);
