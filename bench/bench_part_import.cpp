// The document's STL import (measuring the file, placement and size decisions, the part,
// its name, colour, undo entry and history) against the binary STL reader alone on the
// same files. The import should cost at most a quarter more than the reader.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "StlBenchMeshes.h"
#include "common/files/MFile.h"
#include "common/files/MFileName.h"
#include "document/CorvanDoc.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/storage/MStlHybrid.h"
#include "model/operations/manager/OperationManager.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"

namespace {

// A binary STL of about n triangles (a torus, millimetres), written once per size.
struct ImportFile {
    std::string path;
    std::wstring wpath;
    int64_t triangles = 0;
    explicit ImportFile(int64_t n)
    {
        path = benchmeshes::TempPath("corvan-import-") + ".stl";
        wpath.assign(path.begin(), path.end());
        triangles = benchmeshes::WriteBinaryStlMm(path, benchmeshes::TorusSoup(n, false));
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

int64_t TrianglesOf(const CorvanCore::Part* part)
{
    return part ? int64_t(part->GetStl()->CountTriangles()) : -1;
}

// Checked once the timing is over: every triangle of the file reached the mesh.
void CheckTriangles(benchmark::State& state, const ImportFile& f, int64_t read)
{
    if (f.triangles <= 0)
        state.SkipWithError("the STL file could not be written");
    else if (read != f.triangles)
        state.SkipWithError(("read " + std::to_string(read) + " of " + std::to_string(f.triangles) + " triangles").c_str());
}

void BM_StlReaderAlone(benchmark::State& state)
{
    ImportFile& f = FileOf(state.range(0));
    uint32_t read = 0;
    for (auto _ : state) {
        auto mesh = std::make_unique<MStlBase>();
        MFile file(0x40000);
        file.OPEN_READ(MFileName(f.wpath.c_str()));
        mesh->ReadStl(file, 0, 0);
        state.PauseTiming();
        read = mesh->GetHybrid().GetTriangleCount();
        mesh.reset();
        state.ResumeTiming();
    }
    CheckTriangles(state, f, read);
    state.SetItemsProcessed(state.iterations() * f.triangles);
}

void BM_ImportStlEx(benchmark::State& state)
{
    ImportFile& f = FileOf(state.range(0));
    CorvanCore::Application application;
    OperationManager manager;
    CCorvanDoc document;
    document.OnNewDocument();
    int64_t read = -1;
    for (auto _ : state) {
        CorvanCore::Part* part = nullptr;
        const bool ok = document.IMPORT_STL_EX(f.wpath, false, true, part, 0, true, true, nullptr, 0, nullptr);
        state.PauseTiming();
        read = ok ? TrianglesOf(part) : -1;
        // The part leaves the model and, with no undo entry left to bring it back, its
        // mesh is freed here rather than inside the next import.
        application.GetDatabase()->Clear();
        manager.ClearUndoHistory();
        state.ResumeTiming();
    }
    CheckTriangles(state, f, read);
    state.SetItemsProcessed(state.iterations() * f.triangles);
}

// The part layer alone: measuring, the part, its name and colour, without the document's
// undo entry, history and refresh.
void BM_LoadStlFileAsPart(benchmark::State& state)
{
    ImportFile& f = FileOf(state.range(0));
    CorvanCore::Application application;
    OperationManager manager;
    int64_t read = -1;
    for (auto _ : state) {
        CorvanCore::Part* part = nullptr;
        const bool ok = LoadStlFileAsPart(f.wpath, part, false, false, 0, true, 0, nullptr);
        state.PauseTiming();
        read = ok ? TrianglesOf(part) : -1;
        delete part;
        state.ResumeTiming();
    }
    CheckTriangles(state, f, read);
    state.SetItemsProcessed(state.iterations() * f.triangles);
}

} // namespace

BENCHMARK(BM_LoadStlFileAsPart)->Arg(1000000)->Arg(4000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StlReaderAlone)->Arg(1000000)->Arg(2000000)->Arg(4000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportStlEx)->Arg(1000000)->Arg(2000000)->Arg(4000000)->Unit(benchmark::kMillisecond);
