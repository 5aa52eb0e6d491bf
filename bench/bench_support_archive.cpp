// The binary support archive: a part of 1 and 4 million triangles with a support of 200
// surfaces written and read back through a memory stream, beside the same mesh alone through
// the native mesh file. The archive stores the whole mesh: its size and time should stay
// close to the mesh alone, and per triangle the same at both sizes.
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>
#include "StlBenchMeshes.h"
#include "common/files/MFileMemory.h"
#include "kernel/formats/MStlFileIO.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/elements/MStlElements.h"
#include "support/MSupport.h"
#include "support/MSupportSurface.h"
#include "support/archive/SupportArchive.h"

namespace {

// Builds one lying part with its support, keeps it in a shared fixture together with its archive
// bytes and its mesh-only bytes, and times writing and reading of both. Each benchmark first calls
// Make, outside the timed loop, then loops over Write or a read, and ends in Counters, which needs
// both byte vectors filled. The fixture holds one size at a time, so asking for another size
// replaces the part and both vectors.
constexpr int kSurfaces = 200;

struct ArchiveFixture {
    // The triangle count last asked for, which may differ from what the mesh holds. 0 stands for
    // nothing built, so Make needs a positive count.
    int64_t triangles = 0;
    std::unique_ptr<MStlBase> mesh;
    std::vector<uint8_t> archive;
    std::vector<uint8_t> meshAlone;

    // Returns at once for the size already held, so repeated runs of a benchmark at one size share
    // a single build.
    void Make(int64_t n)
    {
        if (n == triangles)
            return;
        triangles = n;
        mesh = std::make_unique<MStlBase>();
        benchmeshes::Build(*mesh, benchmeshes::TorusSoup(n, false));
        // Has to come before the selection below, which reads the sign of each normal's z.
        mesh->RecalculateNormals(true);
        MSupport* support = CreateSupportOfType(mesh.get(), 1);
        // The down-facing triangles in 200 surfaces of a kind the archive restores as they
        // are (no rebuild), each with a few planes.
        std::vector<MStlTriangle*> down;
        mesh->ForEachTriangle([&](MStlTriangle* t) {
            if (t->normal[2] < 0)
                down.push_back(t);
        });
        for (int k = 0; k < kSurfaces; ++k) {
            MSupportSurface* s = support->NewSurface(15);
            // Consecutive slices share their bound, so each down-facing triangle lands in exactly
            // one surface and the rounding spreads out. With 1001 triangles, slice 0 is 0 to 5,
            // slice 1 is 5 to 10 and slice 199 is 995 to 1001.
            const size_t from = down.size() * size_t(k) / kSurfaces, to = down.size() * size_t(k + 1) / kSurfaces;
            s->triangles.assign(down.begin() + long(from), down.begin() + long(to));
            // The planes below start from this box, so it is computed once the triangles are
            // assigned.
            s->ComputeBox();
            for (int p = 0; p < 4; ++p) {
                auto plane = std::make_unique<SupportPlane>();
                MakePlaneLine(*plane, s->box.xmin + p * 1000, s->box.ymin, 0, 20000);
                plane->type = 3;
                s->planes.Append(std::move(plane));
            }
        }
        archive = Write([&](MFile& f) { return ArchivePartSupport(f, *mesh); });
        // Write expects true for success, while the mesh writer reports success as 0.
        meshAlone = Write([&](MFile& f) {
            MStlFileIO io;
            io.SetStream(&f);
            io.BindMesh(mesh.get());
            return io.Write() == 0;
        });
        // What is timed must be right: a read gives the same mesh and support back.
        const uint32_t count = mesh->CountTriangles();
        // Both counts are taken before the read, because Read loads into this same mesh.
        const int32_t points = mesh->CountPoints();
        // The order matters: the number of supports is tested before element 0 is used. The
        // support is looked up again instead of through the pointer from before the read.
        if (!Read(archive) || mesh->CountTriangles() != count || mesh->CountPoints() != points ||
            SupportsOf(mesh.get()).size() != 1 || SupportsOf(mesh.get())[0]->SurfaceCount() != kSurfaces ||
            SupportsOf(mesh.get())[0]->Surface(0)->planes.Count() != 4) {
            std::fprintf(stderr, "bench_support_archive: the archive did not read back\n");
            std::abort();
        }
    }

    // Runs f on a memory file opened for writing and copies the bytes out, so they outlive the
    // file. That copy is part of the timed work in both write benchmarks. A false from f ends the
    // process.
    template <class F>
    static std::vector<uint8_t> Write(F&& f)
    {
        MFileMemory file;
        file.OPEN_WRITE(1 << 20, nullptr);
        if (!f(file))
            std::abort();
        return std::vector<uint8_t>(file.GET_BUFFER(), file.GET_BUFFER() + file.SIZE());
    }

    // Makes the same call as the archive write; only the file's open mode differs. The size is
    // passed as int32_t, so an archive has to stay below 2 GiB.
    bool Read(std::vector<uint8_t>& bytes)
    {
        MFileMemory file;
        file.OPEN_READ(int32_t(bytes.size()), bytes.data());
        return ArchivePartSupport(file, *mesh);
    }
};

// Kept to the end of the process: meshes outlive the registries' exit clean-up.
ArchiveFixture& Fixture()
{
    static auto* f = new ArchiveFixture;
    return *f;
}

void Counters(benchmark::State& state, size_t bytes)
{
    ArchiveFixture& f = Fixture();
    state.counters["triangles"] = double(f.triangles);
    state.counters["bytes"] = double(bytes);
    state.counters["size_to_mesh_alone"] = double(f.archive.size()) / double(f.meshAlone.size());
    state.counters["ns_per_triangle"] =
        benchmark::Counter(double(f.triangles), benchmark::Counter::kIsIterationInvariantRate |
                                                    benchmark::Counter::kInvert);
}

void BM_ArchiveWrite(benchmark::State& state)
{
    ArchiveFixture& f = Fixture();
    f.Make(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(f.Write([&](MFile& file) { return ArchivePartSupport(file, *f.mesh); }).size());
    Counters(state, f.archive.size());
}

void BM_ArchiveRead(benchmark::State& state)
{
    ArchiveFixture& f = Fixture();
    f.Make(state.range(0));
    // Each pass reads into the mesh that already holds the part and support of the pass before.
    for (auto _ : state)
        if (!f.Read(f.archive))
            state.SkipWithError("the archive was refused");
    Counters(state, f.archive.size());
}

void BM_MeshAloneWrite(benchmark::State& state)
{
    ArchiveFixture& f = Fixture();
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

void BM_MeshAloneRead(benchmark::State& state)
{
    ArchiveFixture& f = Fixture();
    f.Make(state.range(0));
    for (auto _ : state) {
        // A new mesh for each pass, so its construction and destruction are timed too. Declared
        // first, it is destroyed last, after the reader bound to it.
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

// Benchmarks run in the order registered, each at 1M and then 4M, so a full run changes size every
// time and builds the fixture eight times.
BENCHMARK(BM_ArchiveWrite)->Arg(1000000)->Arg(4000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArchiveRead)->Arg(1000000)->Arg(4000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MeshAloneWrite)->Arg(1000000)->Arg(4000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MeshAloneRead)->Arg(1000000)->Arg(4000000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
