// Compressed part containers (".cvx") of a welded torus of 2 M triangles written and read
// in memory, plain and enciphered, beside the grow-border mesh codec alone that the
// container carries. Writing: mesh visual, parameters and scene, then compression and
// enciphering of the image. Reading: unpacking, the object scan, then the mesh decoded.
// Items are triangles.
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

#include "CvxContainerRead.h"
#include "StlBenchMeshes.h"
#include "base/files/MTag.h"
#include "common/files/MFileMemory.h"
#include "kernel/formats/MStlCompressor.h"
#include "kernel/mesh/core/MStlBase.h"
#include "visual/PartContainerImage.h"
#include "visual/VisualObjects.h"

namespace {

constexpr int64_t kTriangles = 2000000;

struct Fixture {
    // Filled by the first call of Get and kept for the whole process, so the benchmarks share one
    // mesh and the same encoded bytes.
    std::unique_ptr<MStlBase> mesh;
    std::vector<unsigned char> codec;
    std::vector<uint8_t> plain, enciphered;
};

// Writes the tag, then the three objects, into a memory file and packs a copy of those bytes with
// the password. A failed write yields an empty vector.
std::vector<uint8_t> Container(MStlBase& mesh, const std::string& password)
{
    MFileMemory out;
    out.OPEN_WRITE(0x10000, nullptr);
    MTag root("HVNZIP", 2, 1);
    vis::RegisterVisualClasses();
    vis::IVSTLData visual;
    visual.SetMesh(&mesh, false);
    vis::IVParSTLData parameters;
    vis::IVSceneDependency scene;
    scene.AddObject(vis::MHDynBase(&visual), vis::MHDynBase(&parameters), 0);
    root.WRITE(out);
    // The chain stops at the first write that fails, so UPDATE_SKIP runs only after all three
    // objects are in the stream behind the root tag.
    const bool ok = visual.Write(out) && parameters.Write(out) && scene.Write(out) && root.UPDATE_SKIP(out);
    // The mesh belongs to the caller and outlives this call, so the visual lets go of it before
    // leaving scope.
    visual.SetMesh(nullptr, false);
    // The bytes are copied out while the file is still open, since packing happens after CLOSE.
    std::vector<uint8_t> plain(out.GET_BUFFER(), out.GET_BUFFER() + out.SIZE());
    out.CLOSE();
    return ok ? vis::PackPartContainer(plain, password) : std::vector<uint8_t>();
}

Fixture& Get()
{
    static Fixture f;
    // The mesh pointer doubles as the "already built" flag. Each benchmark calls Get before its
    // loop, so the building is not timed.
    if (!f.mesh) {
        f.mesh = std::make_unique<MStlBase>();
        benchmeshes::Build(*f.mesh, benchmeshes::TorusSoup(kTriangles, false));
        MFileMemory out;
        out.OPEN_WRITE(0x10000, nullptr);
        MStlCompressor c;
        c.SetMesh(f.mesh.get());
        c.AttachStream(&out);
        c.Run();
        c.AttachStream(nullptr);
        f.codec.assign(out.GET_BUFFER(), out.GET_BUFFER() + out.SIZE());
        f.plain = Container(*f.mesh, "");
        f.enciphered = Container(*f.mesh, "bench-password");
    }
    return f;
}

// The byte count is that of one iteration; the triangle count is read from the built mesh, not
// from kTriangles.
void Report(benchmark::State& state, size_t bytes)
{
    state.SetItemsProcessed(state.iterations() * Get().mesh->CountTriangles());
    state.SetBytesProcessed(state.iterations() * int64_t(bytes));
}

void BM_CodecWrite(benchmark::State& state)
{
    Fixture& f = Get();
    for (auto _ : state) {
        MFileMemory out;
        out.OPEN_WRITE(0x10000, nullptr);
        MStlCompressor c;
        c.SetMesh(f.mesh.get());
        c.AttachStream(&out);
        benchmark::DoNotOptimize(c.Run());
        c.AttachStream(nullptr);
    }
    Report(state, f.codec.size());
}

void BM_CodecRead(benchmark::State& state)
{
    Fixture& f = Get();
    for (auto _ : state) {
        // OPEN_READ gets a writable pointer, so each iteration reads its own copy and f.codec
        // stays as encoded. The copy is part of the measured time, as is the fresh mesh below.
        std::vector<unsigned char> bytes = f.codec;
        MFileMemory in;
        in.OPEN_READ(int32_t(bytes.size()), bytes.data());
        MStlBase mesh;
        MStlCompressor c;
        c.SetMesh(&mesh);
        c.AttachStream(&in);
        benchmark::DoNotOptimize(c.Run());
        c.AttachStream(nullptr);
        if (mesh.CountTriangles() != f.mesh->CountTriangles())
            state.SkipWithError("the codec lost triangles");
    }
    Report(state, f.codec.size());
}

void BM_CvxWrite(benchmark::State& state)
{
    Fixture& f = Get();
    const std::string password = state.range(0) ? "bench-password" : "";
    for (auto _ : state)
        benchmark::DoNotOptimize(Container(*f.mesh, password));
    // Both variants report the size of the plain container, so their byte rates differ only by
    // time.
    Report(state, f.plain.size());
}

void BM_CvxRead(benchmark::State& state)
{
    // The password has to match the one Get used for the enciphered container.
    Fixture& f = Get();
    const bool enciphered = state.range(0) != 0;
    for (auto _ : state)
        if (benchcvx::ContainerTriangles(enciphered ? f.enciphered : f.plain, enciphered ? "bench-password" : "") !=
            f.mesh->CountTriangles())
            state.SkipWithError("the container lost triangles");
    Report(state, f.plain.size());
}

BENCHMARK(BM_CodecWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CodecRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CvxWrite)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CvxRead)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

// This defines main, which must be at global scope, hence outside the unnamed namespace.
BENCHMARK_MAIN();
