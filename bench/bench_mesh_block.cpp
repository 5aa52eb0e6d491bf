// The compressed mesh block in memory: encoding and decoding closed and holed tori of 1, 2
// and 4 M triangles. Items are triangles.
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>
#include "StlBenchMeshes.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/formats/MStlCompressedMeshBlock.h"

namespace {

struct Fixture {
    int64_t triangles = 0;
    bool holed = false;
    std::unique_ptr<MStlBase> mesh;
    std::vector<uint8_t> block;
};

// One mesh and its block at a time: the largest take about a gigabyte each. Kept until the
// process ends, so that no mesh outlives the kernel's process-wide registries.
Fixture& Get(int64_t triangles, bool holed)
{
    static Fixture& f = *new Fixture();
    if (f.mesh && f.triangles == triangles && f.holed == holed)
        return f;
    f.mesh.reset();
    f.block.clear();
    f.mesh = std::make_unique<MStlBase>();
    benchmeshes::Build(*f.mesh, benchmeshes::TorusSoup(triangles, holed));
    MStlMemoryStreamOut out;
    MStlCompressedStreamerOut<MSAXStreamBinaryOut> writer(f.mesh.get(), &out);
    writer.Write(false, false);
    f.block = std::move(out.bytes);
    f.triangles = triangles;
    f.holed = holed;
    return f;
}

void Report(benchmark::State& state, const Fixture& f)
{
    const int64_t n = f.mesh->CountTriangles();
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["bytes_per_triangle"] = double(f.block.size()) / double(n);
}

void BM_EncodeBlock(benchmark::State& state)
{
    Fixture& f = Get(state.range(0), state.range(1) != 0);
    for (auto _ : state) {
        MStlMemoryStreamOut out;
        out.bytes.reserve(f.block.size());
        MStlCompressedStreamerOut<MSAXStreamBinaryOut> writer(f.mesh.get(), &out);
        benchmark::DoNotOptimize(writer.Write(false, state.range(2) != 0));
    }
    Report(state, f);
}

// The whole read: the mesh's point lookup and fans are restored at its end.
void BM_DecodeBlock(benchmark::State& state)
{
    Fixture& f = Get(state.range(0), state.range(1) != 0);
    for (auto _ : state) {
        auto* mesh = new MStlBase();
        MStlMemoryStreamIn in(f.block.data(), f.block.size());
        MStlCompressedStreamerIn<MSAXStreamBinaryIn> reader(mesh, &in);
        benchmark::DoNotOptimize(reader.Read());
        state.PauseTiming();
        delete mesh;
        state.ResumeTiming();
    }
    Report(state, f);
}

// Decoding alone: a mesh that keeps no point lookup and no fans before and after.
void BM_DecodeBlockNoLookup(benchmark::State& state)
{
    Fixture& f = Get(state.range(0), state.range(1) != 0);
    for (auto _ : state) {
        state.PauseTiming();
        auto* mesh = new MStlBase();
        mesh->GetPointContainer().SetIndexMode(0, false);
        mesh->SetKeepFans(false);
        state.ResumeTiming();
        MStlMemoryStreamIn in(f.block.data(), f.block.size());
        MStlCompressedStreamerIn<MSAXStreamBinaryIn> reader(mesh, &in);
        benchmark::DoNotOptimize(reader.Read());
        state.PauseTiming();
        delete mesh;
        state.ResumeTiming();
    }
    Report(state, f);
}

void Sizes(benchmark::internal::Benchmark* b, bool withIds)
{
    for (int64_t n : {1000000, 2000000, 4000000})
        for (int holed : {0, 1})
            if (withIds)
                for (int ids : {0, 1})
                    b->Args({n, holed, ids});
            else
                b->Args({n, holed});
    b->Unit(benchmark::kMillisecond)->Iterations(3);
}

BENCHMARK(BM_EncodeBlock)->Apply([](benchmark::internal::Benchmark* b) { Sizes(b, true); });
BENCHMARK(BM_DecodeBlock)->Apply([](benchmark::internal::Benchmark* b) { Sizes(b, false); });
BENCHMARK(BM_DecodeBlockNoLookup)->Apply([](benchmark::internal::Benchmark* b) { Sizes(b, false); });

} // namespace
