// An operation on a small part while a large one sits in the scene: the whole step as the
// program's operation manager runs it (checks, undo record, the move, the recovery point
// written after it), and the recovery copy alone, for scenes of 1, 2 and 5 million
// triangles beside a part of 1000. The scene grows from one size to the next, so the
// sizes run in their order. The recovery and undo files go to the program's private
// temporary folder.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "BenchFolder.h"
#include "StlBenchMeshes.h"
#include "document/project/RecoveryCopy.h"
#include "model/operations/manager/OperationManager.h"
#include "model/operations/parts/OperationTranslateParts.h"
#include "model/operations/undo/UndoRecoveryManager.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "platform/win/CodePage.h"

namespace {

// The move dialog's step: one undo entry and one recovery point each (the handles' drags
// merge into one entry).
constexpr int32_t kTypedMove = 40;

// Writes the recovery copy as the program's client does.
class CopyClient : public CorvanCore::IRecoveryClient {
public:
    bool SaveRecoveryFile(const std::wstring& path) override
    {
        CorvanCore::Application* app = CorvanCore::Application::Instance();
        return app && SaveRecoveryCopy(app->GetDatabase(), path);
    }
    CorvanCore::RecoveryAnswer AskToRecover() override { return CorvanCore::RecoveryAnswer::Later; }
    bool RestoreRecoveryFile(const std::wstring&) override { return false; }
};

struct Scene {
    Scene()
    {
        ::setenv("CORVAN_CONFIG_DIR", benchfolder::Folder("bench-operation-start-").Path().c_str(), 1);
        CorvanCore::SetRecoveryClientFactory([] { return std::make_unique<CopyClient>(); });
        app = std::make_unique<CorvanCore::Application>();
        manager = std::make_unique<OperationManager>();
        small = Add(1000, 0);
    }
    CorvanCore::Part* Add(int64_t triangles, double x)
    {
        auto* mesh = new MStlBase();
        benchmeshes::TorusShape shape;
        if (triangles < 100000)
            shape = {50000, 20000, 0, 0};
        shape.cx = x;
        benchmeshes::Build(*mesh, benchmeshes::TorusSoup(triangles, false, shape));
        auto* part = new CorvanCore::Part(mesh);
        CorvanCore::Database& db = *app->GetDatabase();
        db.MoveItemToDataSet(db.GetMainDataSet(), part, false);
        return part;
    }
    // Brings the large parts of the scene up to `triangles` in all.
    void GrowTo(int64_t triangles)
    {
        while (large < triangles) {
            const int64_t add = std::min<int64_t>(triangles - large, 1000000);
            Add(add, 20000000.0 * double(1 + large / 1000000));
            large += add;
        }
    }

    std::unique_ptr<CorvanCore::Application> app;
    std::unique_ptr<OperationManager> manager;
    CorvanCore::Part* small = nullptr;
    int64_t large = 0;
};

// Kept to the end of the process: meshes outlive the dependency registries' exit clean-up.
Scene& TheScene()
{
    static auto* scene = new Scene;
    return *scene;
}

// range(0): the large parts' triangles; range(1): 0 the small part's move through the
// operation manager, 1 the recovery copy of the scene alone.
void BM_OperationBesideLargeScene(benchmark::State& state)
{
    Scene& scene = TheScene();
    scene.GrowTo(state.range(0));
    const std::wstring copy = hvn::win::Utf8ToWide(benchfolder::Folder("").Path() + "/copy.corvan");
    int sign = 1;
    for (auto _ : state) {
        if (state.range(1) == 1) {
            if (!SaveRecoveryCopy(scene.app->GetDatabase(), copy))
                state.SkipWithError("the copy was not written");
            continue;
        }
        const int32_t offset[3] = {sign * 1000, 0, 0};
        sign = -sign;
        std::unique_ptr<CorvanCore::IOperation> move =
            std::make_unique<CorvanCore::OperationTranslateParts>(std::vector<CorvanCore::Part*>{scene.small}, offset,
                                                               std::vector<CorvanCore::IDataItem*>{}, kTypedMove);
        if (!ExecuteOperation(move))
            state.SkipWithError("the move failed");
    }
    state.counters["scene_triangles"] = double(scene.large);
}
BENCHMARK(BM_OperationBesideLargeScene)
    ->ArgNames({"triangles", "copy_only"})
    ->Args({1000000, 0})
    ->Args({1000000, 1})
    ->Args({2000000, 0})
    ->Args({2000000, 1})
    ->Args({5000000, 0})
    ->Args({5000000, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(4);

} // namespace
