// The document's STL import (measuring the file, placement and size decisions, the part,
// its name, colour, undo entry and history) against the binary STL reader alone on the
// same files. The import should cost at most a quarter more than the reader.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "StlBenchMeshes.h"
#include "common/MFile.h"
#include "common/MFileName.h"
#include "document/CorvanDoc.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/storage/MStlHybrid.h"
#include "model/operations/OperationManager.h"
#include "model/scene/Application.h"
#include "model/scene/Database.h"
#include "model/scene/Part.h"

namespace {

// A binary STL of about n triangles (a torus, millimetres), written once per size.
struct ImportFile {
    std::string path;
    std::wstring wpath;
    int64_t triangles = 0;
    explicit ImportFile(int64_t n)
    {
        const std::vector<int32_t> soup = benchmeshes::TorusSoup(n, false);
        triangles = int64_t(soup.size() / 9);
        path = benchmeshes::TempPath("corvan-import-") + ".stl";
        wpath.assign(path.begin(), path.end());
        std::string bytes(84 + size_t(triangles) * 50, '\0');
        const uint32_t count = uint32_t(triangles);
        std::memcpy(&bytes[80], &count, 4); // little-endian machines only, as the bench runs
        char* r = &bytes[84];
        for (size_t t = 0; t < soup.size(); t += 9, r += 50)
            for (int k = 0; k < 9; ++k) {
                const float mm = float(soup[t + size_t(k)] / 10000.0);
                std::memcpy(r + 12 + 4 * k, &mm, 4);
            }
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (f) {
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
    }
    ~ImportFile() { std::remove(path.c_str()); }
};

ImportFile& FileOf(int64_t n)
{
    static std::map<int64_t, std::unique_ptr<ImportFile>> files;
    auto& f = files[n];
    if (!f)
        f = std::make_unique<ImportFile>(n);
    return *f;
}

void BM_StlReaderAlone(benchmark::State& state)
{
    ImportFile& f = FileOf(state.range(0));
    for (auto _ : state) {
        auto mesh = std::make_unique<MStlBase>();
        MFile file(0x40000);
        file.OPEN_READ(MFileName(f.wpath.c_str()));
        mesh->ReadStl(file, 0, 0);
        if (mesh->GetHybrid().GetTriangleCount() == 0)
            state.SkipWithError("nothing read");
        state.PauseTiming();
        mesh.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * f.triangles);
}

void BM_ImportStlEx(benchmark::State& state)
{
    ImportFile& f = FileOf(state.range(0));
    CorvanCore::Application application;
    OperationManager manager;
    CCorvanDoc document;
    document.OnNewDocument();
    for (auto _ : state) {
        CorvanCore::Part* part = nullptr;
        if (!document.IMPORT_STL_EX(f.wpath, false, true, part, 0, true, true, nullptr, 0, nullptr) || !part)
            state.SkipWithError("import failed");
        state.PauseTiming();
        manager.ClearUndoHistory();
        application.GetDatabase()->Clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * f.triangles);
}

} // namespace

BENCHMARK(BM_StlReaderAlone)->Arg(1000000)->Arg(2000000)->Arg(4000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportStlEx)->Arg(1000000)->Arg(2000000)->Arg(4000000)->Unit(benchmark::kMillisecond);
