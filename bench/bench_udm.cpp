// UDM text of 1, 4 and 16 M triangles: the file of each size is written and checked (the
// triangle count in its mesh head, three corner lines per triangle, the end mark) before
// anything is timed. Items are triangles; the per-triangle time should stay flat with size.
// No other program at hand writes UDM, so there is no peer to set beside it.
#include <benchmark/benchmark.h>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "BenchFolder.h"
#include "StlBenchMeshes.h"
#include "kernel/formats/export/UdmText.h"
#include "kernel/mesh/core/MStlBase.h"

namespace {

struct UdmFixture {
    int64_t triangles = 0;
    std::unique_ptr<MStlBase> mesh;
    std::wstring path;
    bool valid = false;

    void Make(int64_t n)
    {
        if (n == triangles)
            return;
        triangles = n;
        mesh = std::make_unique<MStlBase>();
        benchmeshes::Build(*mesh, benchmeshes::TorusSoup(n, false));
        path = benchfolder::Folder("corvan-bench-udm-").WFile("part.udm");
        MExportToUDM writer(mesh.get(), "V1.0.0.0");
        valid = writer.Export(path) && Check();
    }

    bool Check() const
    {
        std::FILE* f = std::fopen(std::filesystem::path(path).string().c_str(), "rb");
        if (!f)
            return false;
        const std::string head = "STLR{1 0 4 5 0 0 0 1.000000e+002 " + std::to_string(mesh->CountTriangles()) + "\r\n";
        std::string line, last;
        uint64_t corners = 0;
        bool inMesh = false, ok = false;
        char buffer[1 << 16];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
            for (size_t i = 0; i < n; ++i) {
                line += buffer[i];
                if (buffer[i] != '\n')
                    continue;
                if (inMesh && line[0] == ' ')
                    ++corners;
                else if (line == head)
                    inMesh = ok = true;
                line.clear();
            }
        std::fclose(f);
        return ok && line == "ENDF" && corners == 3 * mesh->CountTriangles();
    }
};

UdmFixture& Fixture(int64_t n)
{
    static auto* fixture = new UdmFixture;
    fixture->Make(n);
    return *fixture;
}

void BM_UdmWrite(benchmark::State& state)
{
    UdmFixture& fx = Fixture(state.range(0));
    if (!fx.valid) {
        state.SkipWithError("the file does not check");
        return;
    }
    const std::wstring path = benchfolder::Folder("corvan-bench-udm-").WFile("written.udm");
    for (auto _ : state) {
        MExportToUDM writer(fx.mesh.get(), "V1.0.0.0");
        if (!writer.Export(path))
            state.SkipWithError("the file could not be written");
    }
    state.SetItemsProcessed(state.iterations() * fx.triangles);
    state.counters["MB"] = double(std::filesystem::file_size(path)) / 1e6;
}
BENCHMARK(BM_UdmWrite)
    ->Arg(1000000)
    ->Arg(4000000)
    ->Arg(16000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(1);

} // namespace
