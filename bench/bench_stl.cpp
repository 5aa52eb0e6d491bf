// Binary STL of a few million triangles: reading (against building the mesh from its
// soup), writing, and ASCII for comparison.
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include "StlBenchMeshes.h"
#include "common/MFile.h"
#include "common/MFileName.h"
#include "kernel/MStlBase.h"

namespace {

struct StlFixture {
    int64_t triangles = 0;
    std::vector<int32_t> soup;
    std::string path;
    std::wstring wpath;
    ~StlFixture() { Drop(); }
    void Drop()
    {
        if (!path.empty())
            unlink(path.c_str());
        path.clear();
    }
    void Make(int64_t n)
    {
        if (n == triangles)
            return;
        Drop();
        triangles = n;
        soup = benchmeshes::TorusSoup(n, false);
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/benchstlXXXXXX";
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back(0);
        const int fd = mkstemp(buf.data());
        if (fd >= 0)
            close(fd);
        path = buf.data();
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
        state.PauseTiming();
        mesh.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(f.soup.size() / 9));
}

void BM_ReadBinaryStl(benchmark::State& state)
{
    StlFixture& f = Fixture(state.range(0));
    for (auto _ : state) {
        auto mesh = std::make_unique<MStlBase>();
        MFile file;
        file.OPEN_READ(MFileName(f.wpath.c_str()));
        mesh->ReadStl(file, 0, 0);
        if (mesh->CountTriangles() != f.soup.size() / 9)
            state.SkipWithError("triangles lost");
        state.PauseTiming();
        mesh.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(f.soup.size() / 9));
}

void BM_WriteBinaryStl(benchmark::State& state)
{
    StlFixture& f = Fixture(state.range(0));
    MStlBase mesh;
    benchmeshes::Build(mesh, f.soup);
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
            MFile file(262144);
            file.OPEN_WRITE(MFileName(wout.c_str()));
            mesh.WriteAsciiStl(file);
        }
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

// Removes the generated file at exit.
struct Cleanup {
    ~Cleanup()
    {
        if (g_fixture)
            g_fixture->Drop();
    }
} cleanup;

} // namespace

BENCHMARK(BM_BuildFromSoup)->Arg(1000000)->Arg(2000000)->Arg(4000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadBinaryStl)->Arg(1000000)->Arg(2000000)->Arg(4000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteBinaryStl)->Arg(1000000)->Arg(2000000)->Arg(4000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AsciiStlRoundTrip)->Arg(200000)->Unit(benchmark::kMillisecond);
