// The native mesh file: writing and reading meshes of 1, 2 and 4 million triangles through
// a memory stream, beside plain copies of the same bytes.
#include <benchmark/benchmark.h>
#include <cstring>
#include <memory>
#include <vector>
#include "StlBenchMeshes.h"
#include "common/files/MFileMemory.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/formats/MStlFileIO.h"

namespace {

// A torus mesh is built and serialised once per size, and the three benchmarks then work from that
// shared result: one writes the mesh again, one parses the stored bytes into a new mesh, one only
// copies the bytes. The fixture holds a single size at a time, so every benchmark calls Make
// before its loop and before touching the mesh or bytes.
struct NativeFixture {
    int64_t triangles = 0;
    std::unique_ptr<MStlBase> mesh;
    std::vector<uint8_t> bytes;

    void Make(int64_t n)
    {
        // Repeated calls for the size already held cost nothing; another size replaces both mesh
        // and bytes.
        if (n == triangles)
            return;
        triangles = n;
        mesh = std::make_unique<MStlBase>();
        benchmeshes::Build(*mesh, benchmeshes::TorusSoup(n, false));
        MFileMemory f;
        f.OPEN_WRITE(65536, nullptr);
        MStlFileIO io;
        io.SetStream(&f);
        io.BindMesh(mesh.get());
        io.Write();
        // The bytes are copied out because the stream is local and ends with this call.
        bytes.assign(f.GET_BUFFER(), f.GET_BUFFER() + f.SIZE());
    }
};

// Kept to the end of the process: meshes outlive the dependency registries' exit clean-up.
NativeFixture& Fixture()
{
    static auto* f = new NativeFixture;
    return *f;
}

void BM_NativeWrite(benchmark::State& state)
{
    NativeFixture& fx = Fixture();
    fx.Make(state.range(0));
    for (auto _ : state) {
        MFileMemory f;
        // Based on the file size already known from Make, plus 64 KiB. The argument is a 32-bit
        // integer, so the sum must stay below 2^31.
        f.OPEN_WRITE(int32_t(fx.bytes.size() + 65536), nullptr);
        MStlFileIO io;
        io.SetStream(&f);
        io.BindMesh(fx.mesh.get());
        benchmark::DoNotOptimize(io.Write());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(state.iterations() * int64_t(fx.bytes.size()));
}

void BM_NativeRead(benchmark::State& state)
{
    NativeFixture& fx = Fixture();
    fx.Make(state.range(0));
    for (auto _ : state) {
        // Declared inside the loop, so each pass fills an empty mesh and its destruction is timed
        // too. Being declared first, it is destroyed last, after the reader and stream bound to
        // it.
        MStlBase back;
        MFileMemory f;
        f.OPEN_READ(int32_t(fx.bytes.size()), fx.bytes.data());
        MStlFileIO io;
        io.SetStream(&f);
        io.BindMesh(&back);
        benchmark::DoNotOptimize(io.Read());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(state.iterations() * int64_t(fx.bytes.size()));
}

// The floor: the same bytes moved through the memory stream.
void BM_NativePlainCopy(benchmark::State& state)
{
    NativeFixture& fx = Fixture();
    fx.Make(state.range(0));
    for (auto _ : state) {
        MFileMemory f;
        // Opened with the same argument as in BM_NativeWrite, so the two differ in how the bytes
        // are produced, not in how the stream is set up.
        f.OPEN_WRITE(int32_t(fx.bytes.size() + 65536), nullptr);
        f.WRITE(fx.bytes.data(), unsigned(fx.bytes.size()));
        benchmark::DoNotOptimize(f.GET_BUFFER());
    }
    state.SetBytesProcessed(state.iterations() * int64_t(fx.bytes.size()));
}

} // namespace

// Fixed iteration counts replace the library's own search for a count, which bounds the run time.
// The sizes are powers of two: 4 << 20 is 4,194,304 triangles.
BENCHMARK(BM_NativeWrite)->Arg(1 << 20)->Arg(2 << 20)->Arg(4 << 20)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_NativeRead)->Arg(1 << 20)->Arg(2 << 20)->Arg(4 << 20)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_NativePlainCopy)->Arg(1 << 20)->Arg(2 << 20)->Arg(4 << 20)->Unit(benchmark::kMillisecond)->Iterations(3);
