// The triangle reduction tool's step against the reducer it drives, on a 1M-triangle torus
// part with the tool's defaults (0.1 mm, 5 passes, 10 degrees, parallel): the reducer alone
// on the part's mesh through its driver, and the whole main step of the operation (the shared-mesh resolution,
// the history event, the progress, the mesh's refresh afterwards) on a part of the active
// data set. The undo snapshot the operation manager writes around the step is not counted:
// it is the manager's, the same for every tool. Compare the two times: the step should add
// under 5 %.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "StlBenchMeshes.h"
#include "kernel/mesh/core/MStlBase.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "tools/modification/mesh/TriangleReduction.h"

namespace {

constexpr int64_t kTriangles = 1000000;
constexpr int32_t kDetailUnits = 1000; // 0.1 mm
constexpr int32_t kPasses = 5;
constexpr double kAngle = 10.0;

const MStlBase& Torus()
{
    static const auto mesh = [] {
        auto built = std::make_unique<MStlBase>();
        benchmeshes::Build(*built, benchmeshes::TorusSoup(kTriangles, false));
        return built;
    }();
    return *mesh;
}

// A part of the active data set holding a copy of the torus; the part listens to its mesh
// (marks, revision, display), so both benchmarks reduce a mesh with the same observers.
CorvanCore::Part* AddTorusPart(CorvanCore::Database& db)
{
    auto* mesh = new MStlBase();
    mesh->CopyFrom(Torus());
    auto* part = new CorvanCore::Part(mesh);
    db.MoveItemToDataSet(db.GetActiveDataSet(), part, false);
    return part;
}

void BM_ReducerAlone(benchmark::State& state)
{
    CorvanCore::Application application;
    CorvanCore::Database& db = *application.GetDatabase();
    size_t left = 0;
    for (auto _ : state) {
        state.PauseTiming();
        CorvanCore::Part* part = AddTorusPart(db);
        state.ResumeTiming();
        ReduceTrianglesOfMesh(part->GetStl(), kDetailUnits, kPasses, kAngle, true);
        state.PauseTiming();
        left = part->GetStl()->CountTriangles();
        db.RemoveItem(part, false);
        state.ResumeTiming();
    }
    state.counters["triangles_left"] = double(left);
}
BENCHMARK(BM_ReducerAlone)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReductionStep(benchmark::State& state)
{
    CorvanCore::Application application;
    CorvanCore::Database& db = *application.GetDatabase();
    size_t left = 0;
    for (auto _ : state) {
        state.PauseTiming();
        CorvanCore::Part* part = AddTorusPart(db);
        OperationTrangleReduction operation;
        OperationTriangleReductionParameters& p = operation.GetParameters();
        p.detail = kDetailUnits;
        p.iterations = kPasses;
        p.angle = kAngle;
        p.keepTexturesIntact = true;
        p.wholePart = true;
        operation.AddToUndoScope(part);
        state.ResumeTiming();
        operation._DoOperation();
        state.PauseTiming();
        left = part->GetStl()->CountTriangles();
        db.RemoveItem(part, false);
        state.ResumeTiming();
    }
    state.counters["triangles_left"] = double(left);
}
BENCHMARK(BM_ReductionStep)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
