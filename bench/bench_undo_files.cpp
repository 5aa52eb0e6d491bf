// Undo files of a part of 4 million triangles: the before-file and the after-file with its
// mesh (U(1)) and the restore, beside writing and reading the native mesh file the undo
// state is made of, on files in the user's private undo folder; and a mesh moved into
// scene coordinates and back, at three sizes, to show that the cost grows linearly.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "StlBenchMeshes.h"
#include "common/files/MFile.h"
#include "kernel/formats/MStlFileIO.h"
#include "model/operations/undo/UndoProviderFile.h"
#include "model/operations/undo/UndoRecoveryManager.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/Database.h"
#include "model/scene/items/ItemPlacement.h"
#include "model/scene/parts/Part.h"
#include "platform/win/CodePage.h"

namespace {

constexpr int64_t TRIANGLES = 4000000;

struct UndoFixture {
    CorvanCore::Application app;
    std::shared_ptr<CorvanCore::UndoRecoveryManagerFile> recovery =
        std::make_shared<CorvanCore::UndoRecoveryManagerFile>(CorvanCore::CreateRecoveryClient());
    CorvanCore::Part* part = nullptr;
    CorvanCore::UndoScope scope;
    CorvanCore::UndoStateInfo infos;
    std::unique_ptr<CorvanCore::UndoProviderFile> provider = std::make_unique<CorvanCore::UndoProviderFile>();

    UndoFixture()
    {
        auto* mesh = new MStlBase();
        benchmeshes::Build(*mesh, benchmeshes::TorusSoup(TRIANGLES, false));
        part = new CorvanCore::Part(mesh);
        CorvanCore::Database& db = *app.GetDatabase();
        db.MoveItemToDataSet(db.GetMainDataSet(), part, false);
        scope.insert(part);
        scope.insert(db.GetMainDataSet());
        infos.Add(new CorvanCore::UndoStateInfoPart(141));
        infos.Add(new CorvanCore::UndoStateInfoUniquePart(1));
        infos.Add(new CorvanCore::UndoStateInfoDataSet(1));
        provider->SetRecoveryManager(recovery.get());
    }
    MFileName NativeFile() const
    {
        return MFileName(hvn::win::Utf8ToWide(recovery->GetFolder() + "native_bench.tmp").c_str());
    }
};

// Kept to the end of the process: meshes outlive the dependency registries' exit clean-up.
UndoFixture& Fixture()
{
    static auto* f = new UndoFixture;
    return *f;
}

void BM_NativeFileWrite(benchmark::State& state)
{
    UndoFixture& fx = Fixture();
    int64_t bytes = 0;
    for (auto _ : state) {
        MFile f(CorvanCore::UndoProviderFile::BUFFER_SIZE);
        f.OPEN_WRITE(fx.NativeFile());
        MStlFileIO io;
        io.SetStream(&f);
        io.BindMesh(fx.part->GetStl());
        benchmark::DoNotOptimize(io.Write());
        f.FLUSH();
        bytes = f.SIZE();
        f.CLOSE();
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_NativeFileWrite)->Unit(benchmark::kMillisecond);

void BM_NativeFileRead(benchmark::State& state)
{
    UndoFixture& fx = Fixture();
    {
        MFile f(CorvanCore::UndoProviderFile::BUFFER_SIZE);
        f.OPEN_WRITE(fx.NativeFile());
        MStlFileIO io;
        io.SetStream(&f);
        io.BindMesh(fx.part->GetStl());
        io.Write();
        f.CLOSE();
    }
    // Read into a mesh that holds the part already, as an undo file is read into the
    // part's mesh, which it replaces.
    MStlBase target;
    auto read = [&] {
        MFile f(CorvanCore::UndoProviderFile::BUFFER_SIZE);
        f.OPEN_READ(fx.NativeFile());
        MStlFileIO io;
        io.SetStream(&f);
        io.BindMesh(&target);
        const int32_t result = io.Read();
        f.CLOSE();
        return result;
    };
    read();
    for (auto _ : state)
        benchmark::DoNotOptimize(read());
    state.SetItemsProcessed(state.iterations() * TRIANGLES);
}
BENCHMARK(BM_NativeFileRead)->Unit(benchmark::kMillisecond);

void BM_UndoBeforeFile(benchmark::State& state)
{
    UndoFixture& fx = Fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(fx.provider->SaveState(true, fx.infos, fx.scope));
    state.SetBytesProcessed(state.iterations() * int64_t(fx.provider->GetUndoDataSize()));
}
BENCHMARK(BM_UndoBeforeFile)->Unit(benchmark::kMillisecond);

void BM_UndoAfterFile(benchmark::State& state)
{
    UndoFixture& fx = Fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(fx.provider->SaveState(false, fx.infos, fx.scope));
    state.SetBytesProcessed(state.iterations() * int64_t(fx.provider->GetUndoDataSize()));
}
BENCHMARK(BM_UndoAfterFile)->Unit(benchmark::kMillisecond);

void BM_UndoRestore(benchmark::State& state)
{
    UndoFixture& fx = Fixture();
    fx.provider->SaveState(true, fx.infos, fx.scope);
    for (auto _ : state)
        benchmark::DoNotOptimize(fx.provider->RestoreState(true, fx.infos));
    state.SetItemsProcessed(state.iterations() * TRIANGLES);
}
BENCHMARK(BM_UndoRestore)->Unit(benchmark::kMillisecond);

// A part of the given size moved into scene coordinates and back.
void BM_TempTransformedStl(benchmark::State& state)
{
    CorvanCore::Application& app = Fixture().app;
    auto* mesh = new MStlBase();
    benchmeshes::Build(*mesh, benchmeshes::TorusSoup(state.range(0), false));
    auto* part = new CorvanCore::Part(mesh);
    CorvanCore::Database& db = *app.GetDatabase();
    db.MoveItemToDataSet(db.GetMainDataSet(), part, false);
    MMTransformMatrix placement;
    placement.RotateZYX(10, 20, 30);
    part->SetTransformation(placement);
    for (auto _ : state) {
        CorvanCore::Utilities::TempTransformedStl moved(part, true);
        benchmark::DoNotOptimize(moved.IsApplied());
    }
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
    db.DetachItem(part, false);
}
BENCHMARK(BM_TempTransformedStl)
    ->Arg(1000000)
    ->Arg(2000000)
    ->Arg(4000000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

} // namespace
