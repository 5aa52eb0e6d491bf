// The tooling field archive: the field of a part of 0.25 to 2 million triangles (one field
// triangle and one layer per mesh triangle) written and read back through a memory stream,
// beside the same mesh alone through the native mesh file. The archive should take within
// twice the mesh file's time plus what its own field adds, and the same per triangle at
// every size.
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>
#include "StlBenchMeshes.h"
#include "common/files/MFileMemory.h"
#include "kernel/field2d/M2dField.h"
#include "kernel/formats/MStlFileIO.h"
#include "kernel/mesh/core/MStlBase.h"
#include "tooling/kernel/archive/MtlFieldArchive.h"

namespace {

// Holds one size at a time: the mesh, a field built over it, and the bytes of both as written. The
// field's records point at the mesh's triangles, so the mesh has to stay alive as long as the
// field does.
struct ToolingArchiveFixture {
    int64_t triangles = 0;
    std::unique_ptr<MStlBase> mesh;
    std::unique_ptr<M2dField> field;
    std::vector<uint8_t> archive;
    std::vector<uint8_t> meshAlone;

    void Make(int64_t n)
    {
        // The library may call a benchmark function several times for one size while it settles
        // the iteration count; the data is built on the first call alone.
        if (n == triangles)
            return;
        triangles = n;
        // The old field goes before its mesh is replaced, as its records still point at that
        // mesh's triangles.
        field.reset();
        mesh = std::make_unique<MStlBase>();
        benchmeshes::Build(*mesh, benchmeshes::TorusSoup(n, false));
        field = std::make_unique<M2dField>();
        field->AttachMesh(mesh.get(), 1000.0f, 5.0f);
        std::vector<MStlTriangle*> meshTriangles;
        mesh->ForEachTriangle([&](MStlTriangle* t) { meshTriangles.push_back(t); });
        // A square grid of two triangles a cell, as many as the mesh has.
        const int side = int(std::ceil(std::sqrt(double(meshTriangles.size()) / 2.0)));
        // Points go in row by row, which is the numbering that at() relies on: with side 2 a row
        // has 3 points and (1, 1) is number 4.
        for (int j = 0; j <= side; ++j)
            for (int i = 0; i <= side; ++i)
                field->FindOrAddPoint(i * 100, j * 100, 0, 0);
        auto at = [side](int i, int j) { return uint32_t(j * (side + 1) + i); };
        size_t k = 0;
        // Rounding side up can leave spare cells, so k ends all three loops. For 250000 triangles
        // side is 354, which gives 250632 places, and the last 632 stay empty.
        for (int j = 0; j < side && k < meshTriangles.size(); ++j)
            for (int i = 0; i < side && k < meshTriangles.size(); ++i)
                for (int half = 0; half < 2 && k < meshTriangles.size(); ++half, ++k) {
                    // Both halves share the diagonal from (i, j) to (i + 1, j + 1) and wind the
                    // same way.
                    const uint32_t t = half ? field->AddTriangle(at(i, j), at(i, j + 1), at(i + 1, j + 1))
                                            : field->AddTriangle(at(i, j), at(i + 1, j + 1), at(i + 1, j));
                    M2dFieldZData r;
                    // Heights follow k, so no two triangles carry the same record.
                    r.z[0] = int32_t(k);
                    r.z[1] = r.z[2] = int32_t(k) + 1;
                    r.source = meshTriangles[k];
                    field->Triangle(t).zdata.Insert(r);
                }
        archive = Write([&](MFile& f) { return WriteFieldArchive(f, *field).ok; });
        meshAlone = Write([&](MFile& f) {
            MStlFileIO io;
            io.SetStream(&f);
            io.BindMesh(mesh.get());
            return io.Write() == 0;
        });
        // What is timed must be right: the tree read back writes the same archive again.
        std::unique_ptr<M2dField> back = Read(archive);
        // A null result is tested first, so the second write has a field to work on. Comparing
        // bytes covers all that the archive stores without walking two trees.
        if (!back || Write([&](MFile& f) { return WriteFieldArchive(f, *back).ok; }) != archive) {
            std::fprintf(stderr, "bench_tooling_archive: the archive did not read back\n");
            std::abort();
        }
    }

    // Runs f on a fresh memory stream and returns a copy of what it wrote; a false result ends the
    // process. Both write benchmarks go through here, so opening, flushing and copying weigh on
    // both alike.
    template <class F>
    static std::vector<uint8_t> Write(F&& f)
    {
        MFileMemory file;
        file.OPEN_WRITE(1 << 20, nullptr);
        if (!f(file))
            std::abort();
        file.FLUSH();
        return std::vector<uint8_t>(file.GET_BUFFER(), file.GET_BUFFER() + file.SIZE());
    }

    // Reads against the fixture's own mesh, so Make must have run. The size is passed as int32_t,
    // which limits an archive to below 2 GB. A null root means refusal to the callers.
    std::unique_ptr<M2dField> Read(std::vector<uint8_t>& bytes)
    {
        MFileMemory file;
        file.OPEN_READ(int32_t(bytes.size()), bytes.data());
        return ReadFieldArchive(file, mesh.get()).root;
    }
};

// Kept to the end of the process: meshes outlive the registries' exit clean-up.
ToolingArchiveFixture& Fixture()
{
    static auto* f = new ToolingArchiveFixture;
    return *f;
}

void Counters(benchmark::State& state, size_t bytes)
{
    ToolingArchiveFixture& f = Fixture();
    state.counters["triangles"] = double(f.triangles);
    state.counters["bytes"] = double(bytes);
    state.counters["size_to_mesh_alone"] = double(f.archive.size()) / double(f.meshAlone.size());
    // The inverted rate is time over triangles handled: 50 ms an iteration for 250000 triangles is
    // 200 ns each.
    state.counters["ns_per_triangle"] = benchmark::Counter(
        double(f.triangles), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ToolingArchiveWrite(benchmark::State& state)
{
    ToolingArchiveFixture& f = Fixture();
    f.Make(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(f.Write([&](MFile& file) { return WriteFieldArchive(file, *f.field).ok; }).size());
    Counters(state, f.archive.size());
}

// The field read back is destroyed within the iteration, so its release is timed too.
void BM_ToolingArchiveRead(benchmark::State& state)
{
    ToolingArchiveFixture& f = Fixture();
    f.Make(state.range(0));
    for (auto _ : state)
        if (!f.Read(f.archive))
            state.SkipWithError("the archive was refused");
    Counters(state, f.archive.size());
}

void BM_NativeMeshWrite(benchmark::State& state)
{
    ToolingArchiveFixture& f = Fixture();
    f.Make(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(f.Write([&](MFile& file) {
                                      MStlFileIO io;
                                      io.SetStream(&file);
                                      io.BindMesh(f.mesh.get());
                                      return io.Write() == 0;
                                  }).size());
    Counters(state, f.meshAlone.size());
}

void BM_NativeMeshRead(benchmark::State& state)
{
    ToolingArchiveFixture& f = Fixture();
    f.Make(state.range(0));
    for (auto _ : state) {
        // A new mesh each time, so that no read adds to an earlier one. It is declared before io,
        // which therefore goes first and never outlives the mesh or stream bound to it.
        MStlBase target;
        MFileMemory file;
        file.OPEN_READ(int32_t(f.meshAlone.size()), f.meshAlone.data());
        MStlFileIO io;
        io.SetStream(&file);
        io.BindMesh(&target);
        if (io.Read() != 0)
            state.SkipWithError("the mesh was refused");
    }
    Counters(state, f.meshAlone.size());
}

} // namespace

// Starts with an arrow so that it chains onto the BENCHMARK registrations below, keeping the sizes
// of all four equal and their times comparable.
#define TOOLING_ARCHIVE_SIZES ->Arg(250000)->Arg(500000)->Arg(1000000)->Arg(2000000)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_ToolingArchiveWrite) TOOLING_ARCHIVE_SIZES;
BENCHMARK(BM_ToolingArchiveRead) TOOLING_ARCHIVE_SIZES;
BENCHMARK(BM_NativeMeshWrite) TOOLING_ARCHIVE_SIZES;
BENCHMARK(BM_NativeMeshRead) TOOLING_ARCHIVE_SIZES;
#undef TOOLING_ARCHIVE_SIZES
BENCHMARK_MAIN();
