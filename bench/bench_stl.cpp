// Binary STL of a few million triangles: reading (against building the mesh from its
// soup), writing, and ASCII for comparison.
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>
#include <unistd.h>
#include "StlBenchMeshes.h"
#include "common/files/MFile.h"
#include "common/files/MFileName.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/formats/MStlBinaryStlPlacement.h"
#include "kernel/mesh/storage/MStlHybrid.h"

namespace {

// Holds one triangle soup and the binary STL written from it, for one size at a time. The soup
// stores nine integers per triangle (three corners of three coordinates), which is why the
// benchmarks divide its size by 9.
struct StlFixture {
    int64_t triangles = 0;
    std::vector<int32_t> soup;
    std::string path;
    std::wstring wpath;
    ~StlFixture() { Drop(); }
    // Clearing the path makes a second call do nothing, so the destructor, Make and the exit hook
    // can all call it. The triangle count stays as it was, so Make with that same size would still
    // return early; here it is called only before a new size is made or at the end.
    void Drop()
    {
        if (!path.empty())
            unlink(path.c_str());
        path.clear();
    }
    void Make(int64_t n)
    {
        // The library may call a benchmark function several times while it settles the iteration
        // count, and neighbouring runs often share a size. Returning early spares them a new soup,
        // mesh and file.
        if (n == triangles)
            return;
        Drop();
        triangles = n;
        soup = benchmeshes::TorusSoup(n, false);
        path = benchmeshes::TempPath("benchstl");
        // Widens the path one char at a time, which is right only for plain ASCII paths.
        wpath.assign(path.begin(), path.end());
        MStlBase mesh;
        benchmeshes::Build(mesh, soup);
        MFile file(262144);
        file.OPEN_WRITE(MFileName(wpath.c_str()));
        mesh.WriteBinaryStl(file, true);
    }
};

// Kept to the end of the process: a mesh must not outlive the stores it stands on.
StlFixture* g_fixture = nullptr;

StlFixture& Fixture(int64_t n)
{
    // Created on first use and then reused, so a reference from an earlier call shows the new soup
    // and path after a call with another size.
    if (!g_fixture)
        g_fixture = new StlFixture;
    g_fixture->Make(n);
    return *g_fixture;
}

void BM_BuildFromSoup(benchmark::State& state)
{
    StlFixture& f = Fixture(state.range(0));
    for (auto _ : state) {
        auto mesh = std::make_unique<MStlBase>();
        benchmeshes::Build(*mesh, f.soup);
        benchmark::DoNotOptimize(mesh->CountTriangles());
        // Destroying the mesh is kept out of the measured time; resetting it here rather than at
        // the end of the scope is what makes that possible.
        state.PauseTiming();
        mesh.reset();
        state.ResumeTiming();
    }
    // Items are triangles, counted from the soup itself rather than from the requested size:
    // 9,000,000 integers give 1,000,000 items per iteration.
    state.SetItemsProcessed(state.iterations() * int64_t(f.soup.size() / 9));
}

void BM_WriteBinaryStl(benchmark::State& state)
{
    StlFixture& f = Fixture(state.range(0));
    MStlBase mesh;
    benchmeshes::Build(mesh, f.soup);
    // A path of its own, so the fixture's file stays intact for the benchmarks that read it.
    const std::string out = f.path + ".out";
    const std::wstring wout(out.begin(), out.end());
    for (auto _ : state) {
        MFile file(262144);
        file.OPEN_WRITE(MFileName(wout.c_str()));
        mesh.WriteBinaryStl(file, true);
    }
    unlink(out.c_str());
    state.SetItemsProcessed(state.iterations() * int64_t(f.soup.size() / 9));
}

void BM_AsciiStlRoundTrip(benchmark::State& state)
{
    StlFixture& f = Fixture(state.range(0));
    MStlBase mesh;
    benchmeshes::Build(mesh, f.soup);
    const std::string out = f.path + ".txt";
    const std::wstring wout(out.begin(), out.end());
    for (auto _ : state) {
        {
            // The inner scope ends the writer's life before the same path is opened for reading
            // below.
            MFile file(262144);
            file.OPEN_WRITE(MFileName(wout.c_str()));
            mesh.WriteAsciiStl(file);
        }
        // This mesh is destroyed inside the timed loop, so the round trip includes that cost,
        // unlike BM_ReadAsciiStl, which pauses the clock for it.
        MStlBase back;
        MFile file(262144);
        file.OPEN_READ(MFileName(wout.c_str()));
        back.ReadAsciiStl(file, 0, 0);
        if (back.CountTriangles() != mesh.CountTriangles())
            state.SkipWithError("triangles lost");
    }
    unlink(out.c_str());
    state.SetItemsProcessed(state.iterations() * int64_t(f.soup.size() / 9));
}

// Baseline: the same bytes read and written with plain buffered I/O.
void BM_PlainReadBytes(benchmark::State& state)
{
    StlFixture& f = Fixture(state.range(0));
    std::vector<char> buffer(1 << 20);
    for (auto _ : state) {
        FILE* in = std::fopen(f.path.c_str(), "rb");
        size_t total = 0, n;
        while ((n = std::fread(buffer.data(), 1, buffer.size(), in)) > 0)
            total += n;
        std::fclose(in);
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(f.soup.size() / 9));
}

void BM_PlainWriteBytes(benchmark::State& state)
{
    StlFixture& f = Fixture(state.range(0));
    // A binary STL is an 80-byte header, a 4-byte count and 50 bytes per triangle, so 1,000,000
    // triangles make 50,000,084 bytes.
    const size_t size = 84 + 50 * (f.soup.size() / 9);
    std::vector<char> buffer(1 << 20, 'x');
    const std::string out = f.path + ".plain";
    for (auto _ : state) {
        FILE* o = std::fopen(out.c_str(), "wb");
        // The last write is cut to what is left: for 50,000,084 bytes, 47 full blocks of 1,048,576
        // are followed by one of 717,012.
        for (size_t done = 0; done < size; done += buffer.size())
            std::fwrite(buffer.data(), 1, std::min(buffer.size(), size - done), o);
        std::fclose(o);
    }
    unlink(out.c_str());
    state.SetItemsProcessed(state.iterations() * int64_t(f.soup.size() / 9));
}

// Binary STL read into standard (0), compact (1) or on-disk (2) storage.
void BM_ReadBinaryStlIntoStorage(benchmark::State& state)
{
    StlFixture& f = Fixture(state.range(0));
    const int storage = int(state.range(1));
    for (auto _ : state) {
        auto mesh = std::make_unique<MStlBase>();
        // The storage is chosen while the mesh is still empty, before the read fills it.
        mesh->GetHybrid().SetStorageState(storage);
        MFile file;
        file.OPEN_READ(MFileName(f.wpath.c_str()));
        mesh->ReadStl(file, 0, 0);
        if (mesh->GetHybrid().GetTriangleCount() != f.soup.size() / 9)
            state.SkipWithError("triangles lost");
        state.PauseTiming();
        mesh.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(f.soup.size() / 9));
}

void BM_WriteAsciiStl(benchmark::State& state)
{
    StlFixture& f = Fixture(state.range(0));
    MStlBase mesh;
    benchmeshes::Build(mesh, f.soup);
    const std::string out = f.path + ".txt";
    const std::wstring wout(out.begin(), out.end());
    for (auto _ : state) {
        MFile file(262144);
        file.OPEN_WRITE(MFileName(wout.c_str()));
        mesh.WriteAsciiStl(file);
    }
    unlink(out.c_str());
    state.SetItemsProcessed(state.iterations() * int64_t(f.soup.size() / 9));
}

void BM_ReadAsciiStl(benchmark::State& state)
{
    StlFixture& f = Fixture(state.range(0));
    const std::string out = f.path + ".txt";
    const std::wstring wout(out.begin(), out.end());
    {
        MStlBase mesh;
        benchmeshes::Build(mesh, f.soup);
        MFile file(262144);
        file.OPEN_WRITE(MFileName(wout.c_str()));
        mesh.WriteAsciiStl(file);
    }
    for (auto _ : state) {
        auto back = std::make_unique<MStlBase>();
        MFile file(262144);
        file.OPEN_READ(MFileName(wout.c_str()));
        back->ReadAsciiStl(file, 0, 0);
        if (back->CountTriangles() != f.soup.size() / 9)
            state.SkipWithError("triangles lost");
        state.PauseTiming();
        back.reset();
        state.ResumeTiming();
    }
    unlink(out.c_str());
    state.SetItemsProcessed(state.iterations() * int64_t(f.soup.size() / 9));
}

// The pre-scan of a binary STL (extent and range decision) against reading the same bytes
// through MFile in blocks of the same size.
void BM_BinaryStlPreScan(benchmark::State& state)
{
    StlFixture& f = Fixture(state.range(0));
    for (auto _ : state) {
        MFile file;
        file.OPEN_READ(MFileName(f.wpath.c_str()));
        MStlBinaryStlPlacementOptions options;
        options.checkRange = true;
        options.centreMode = 2;
        // A new extent for each pass, so no result carries over from the one before.
        MStlBinaryStlExtent extent;
        PlanBinaryStlPlacement(options, extent, file);
        benchmark::DoNotOptimize(extent);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(f.soup.size() / 9));
}

void BM_BinaryStlBytesThroughMFile(benchmark::State& state)
{
    StlFixture& f = Fixture(state.range(0));
    // Room for 4096 whole 50-byte records, 204,800 bytes.
    std::vector<unsigned char> block(4096 * 50);
    for (auto _ : state) {
        MFile file;
        file.OPEN_READ(MFileName(f.wpath.c_str()));
        // Skips the header and count so that full blocks start on a record boundary. With
        // 4,000,000 triangles that is 976 full blocks and a last one of 2,304 records.
        file.SEEK(84, 0);
        size_t total = 0, n;
        while ((n = file.READ(block.data(), unsigned(block.size()))) > 0)
            total += n;
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(f.soup.size() / 9));
}

// Removes the generated file at exit.
struct Cleanup {
    // The fixture is never deleted, so its own destructor does not run and the file has to be
    // dropped here. The pointer is still null if no benchmark that uses the fixture was run.
    ~Cleanup()
    {
        if (g_fixture)
            g_fixture->Drop();
    }
} cleanup;

} // namespace

BENCHMARK(BM_BuildFromSoup)->Arg(1000000)->Arg(2000000)->Arg(4000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteBinaryStl)->Arg(1000000)->Arg(2000000)->Arg(4000000)->Unit(benchmark::kMillisecond);
// Far fewer triangles than the others, as each iteration both writes and reads the text.
BENCHMARK(BM_AsciiStlRoundTrip)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainReadBytes)->Arg(1000000)->Arg(4000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainWriteBytes)->Arg(1000000)->Arg(4000000)->Unit(benchmark::kMillisecond);
// Each pair is the triangle count, then the storage state; the middle size runs for standard
// storage only.
BENCHMARK(BM_ReadBinaryStlIntoStorage)
    ->Args({1000000, 0})->Args({2000000, 0})->Args({4000000, 0})
    ->Args({1000000, 1})->Args({4000000, 1})->Args({1000000, 2})->Args({4000000, 2})
    ->Unit(benchmark::kMillisecond);
// Same size as the plain block read below, so the two rates compare directly.
BENCHMARK(BM_BinaryStlPreScan)->Arg(4000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BinaryStlBytesThroughMFile)->Arg(4000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteAsciiStl)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAsciiStl)->Arg(1000000)->Unit(benchmark::kMillisecond);
