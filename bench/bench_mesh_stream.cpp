// The global mesh stream in memory: a welded torus of 1, 2 and 4 M triangles written and
// read through the four encodings, plain and compressed, beside a plain copy of the same
// bytes. Items are triangles.
#include <benchmark/benchmark.h>
#include <cstring>
#include <memory>
#include <vector>
#include "StlBenchMeshes.h"
#include "common/files/MFileMemory.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/formats/MStlGlobalFileIO.h"
#include "model/exchange/MSnapshotSystem.h"

namespace {

// Two things are cached here, a mesh for one size and its encoded bytes for one mode. The bytes
// depend on the mesh, so replacing the mesh also voids them.
struct Fixture {
    int64_t triangles = 0;
    std::unique_ptr<MStlBase> mesh;
    // All bits set stands for no stream yet, a value that Mode does not produce for the registered
    // arguments.
    uint32_t mode = ~0u;
    std::vector<unsigned char> stream;
};

// One mesh at a time: the largest takes about a gigabyte.
Fixture& Get(int64_t triangles, uint32_t mode)
{
    static Fixture f;
    if (!f.mesh || f.triangles != triangles) {
        f.mesh.reset();
        f.mesh = std::make_unique<MStlBase>();
        benchmeshes::Build(*f.mesh, benchmeshes::TorusSoup(triangles, false));
        f.triangles = triangles;
        // Without this, a new size asked for in the old mode would return the stream of the
        // previous mesh.
        f.mode = ~0u;
    }
    if (f.mode != mode) {
        MFileMemory out;
        out.OPEN_WRITE(0x10000, nullptr);
        MStlGlobalFileIO io;
        io.mesh = f.mesh.get();
        io.mode = mode;
        io.stream = &out;
        io.Write();
        // Flushed before the buffer is read. The bytes are then copied, since the memory file ends
        // with this block while the stream has to last for later calls.
        out.FLUSH();
        f.stream.assign(out.GET_BUFFER(), out.GET_BUFFER() + out.SIZE());
        f.mode = mode;
    }
    return f;
}

uint32_t Mode(const benchmark::State& state)
{
    // The encoding, 0 to 3, sits in the low bits and the compression flag is added on top: the
    // arguments 2 and 1 give encoding 2 with the flag set.
    return uint32_t(state.range(1)) | (state.range(2) ? MStlGlobalFileIO::MODE_COMPRESSED : 0u);
}

void Report(benchmark::State& state, const Fixture& f)
{
    const int64_t n = f.mesh->CountTriangles();
    state.SetItemsProcessed(state.iterations() * n);
    // The size is that of the stream kept in the fixture, so writing, reading and copying report
    // rates over the same number of bytes.
    state.SetBytesProcessed(state.iterations() * int64_t(f.stream.size()));
    state.counters["bytes_per_triangle"] = double(f.stream.size()) / double(n);
}

void BM_WriteStream(benchmark::State& state)
{
    // Get has already encoded the mesh once in this mode, untimed, which supplies the size for
    // Report. The loop encodes it again into a new memory file on each pass.
    Fixture& f = Get(state.range(0), Mode(state));
    for (auto _ : state) {
        MFileMemory out;
        out.OPEN_WRITE(0x10000, nullptr);
        MStlGlobalFileIO io;
        io.mesh = f.mesh.get();
        io.mode = Mode(state);
        io.stream = &out;
        benchmark::DoNotOptimize(io.Write());
    }
    Report(state, f);
}

void BM_ReadStream(benchmark::State& state)
{
    Fixture& f = Get(state.range(0), Mode(state));
    for (auto _ : state) {
        // A plain pointer, so that the mesh can be deleted while the timer is stopped; the file
        // and reader objects are still destroyed in measured time.
        auto* mesh = new MStlBase();
        MFileMemory in;
        // The length is passed as a signed 32-bit number, so a stream must stay below 2 GiB.
        in.OPEN_READ(int32_t(f.stream.size()), f.stream.data());
        MStlGlobalFileIO io;
        io.mesh = mesh;
        io.stream = &in;
        benchmark::DoNotOptimize(io.Read());
        state.PauseTiming();
        delete mesh;
        state.ResumeTiming();
    }
    Report(state, f);
}

// The yardstick: the same bytes copied through a memory file.
void BM_CopyStreamBytes(benchmark::State& state)
{
    Fixture& f = Get(state.range(0), Mode(state));
    // Allocated once before the loop, so the passes time the copy and not the allocation.
    std::vector<unsigned char> target(f.stream.size());
    for (auto _ : state) {
        MFileMemory in;
        in.OPEN_READ(int32_t(f.stream.size()), f.stream.data());
        benchmark::DoNotOptimize(in.READ(target.data(), unsigned(target.size())));
    }
    Report(state, f);
}

void Arguments(benchmark::internal::Benchmark* b)
{
    // The names follow the order of range(0), range(1) and range(2) as Get and Mode read them.
    b->ArgNames({"triangles", "encoding", "compressed"});
    // Three sizes, four encodings and two compression settings make 24 runs per benchmark. With
    // the size outermost, the mesh is built once for eight runs and only the stream changes
    // between them.
    for (int64_t n : {1000000, 2000000, 4000000})
        for (int64_t encoding = 0; encoding < 4; ++encoding)
            for (int64_t compressed : {0, 1})
                b->Args({n, encoding, compressed});
    b->Unit(benchmark::kMillisecond);
}

// Snapshots: the mesh appended to the process's snapshot file, and read back from it.
void BM_SnapshotStore(benchmark::State& state)
{
    // The mode is a constant because SnapshotArguments supplies no range(1). Only the mesh is used
    // here, the encoded stream is not.
    Fixture& f = Get(state.range(0), 1);
    for (auto _ : state) {
        // A new snapshot object per pass, so every pass stores the mesh again.
        MSnapshotSystem::SnapshotStl snapshot(f.mesh.get());
        if (snapshot.Store() != 0)
            state.SkipWithError("store failed");
    }
    state.SetItemsProcessed(state.iterations() * int64_t(f.mesh->CountTriangles()));
}

void BM_SnapshotRestore(benchmark::State& state)
{
    Fixture& f = Get(state.range(0), 1);
    MSnapshotSystem::SnapshotStl snapshot(f.mesh.get());
    // Stored once, untimed, and restored on each pass, so the snapshot has to outlive the loop. An
    // error raised before the loop keeps its body from running.
    if (snapshot.Store() != 0)
        state.SkipWithError("store failed");
    for (auto _ : state) {
        state.PauseTiming();
        // Each restore gets an empty mesh of its own; creating and destroying it are both kept out
        // of the time.
        auto target = std::make_unique<MStlBase>();
        state.ResumeTiming();
        if (snapshot.Restore(target.get()) != 0)
            state.SkipWithError("restore failed");
        state.PauseTiming();
        target.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(f.mesh->CountTriangles()));
}

void SnapshotArguments(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"triangles"});
    for (int64_t n : {1000000, 2000000, 4000000})
        b->Args({n});
    b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_WriteStream)->Apply(Arguments);
BENCHMARK(BM_ReadStream)->Apply(Arguments);
BENCHMARK(BM_CopyStreamBytes)->Apply(Arguments);
BENCHMARK(BM_SnapshotStore)->Apply(SnapshotArguments);
BENCHMARK(BM_SnapshotRestore)->Apply(SnapshotArguments);

} // namespace
