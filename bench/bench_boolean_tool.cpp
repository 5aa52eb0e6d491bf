// What the boolean and cut tools add to the kernel's operators on parts of 0.1M and 1M
// triangles: the union of two overlapping spheres by the exact boolean alone (on meshes
// copied outside the timed region) beside the boolean tool's combination of two placed parts
// (which copies the parts into scene coordinates itself), and the plane cut of a sphere alone
// beside the cut tool's section step on a part (pieces stored as parts). The tools' extra is
// the copies, the placement and storing the pieces: the pairs should differ by a few percent.
// The tool's combination under the step's progress bar and Cancel stands beside them: hearing
// the boolean's stages and polling the abort flag should cost next to nothing. Last, the
// profile cut of a square through the sphere by `MCutProfile` alone (on a copy made outside
// the timed region) beside the cut tool's cut along a drawn square.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "common/progress/MProgress.h"
#include "kernel/boolean/operator/MrtMeshCombinations.h"
#include "kernel/boolean/tests/SolidTestSupport.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/modelling/MStlBaseOperatorPlaneCut.h"
#include "kernel/modelling/profilecut/MCutProfile.h"
#include "ui/mouse/construct/CutData.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "tools/creation/BooleanOperation.h"
#include "tools/creation/cut/CutRun.h"

namespace {

// A sphere of about `triangles` triangles, radius 20 mm, centred at x.
std::unique_ptr<MStlBase> Sphere(int64_t triangles, double x)
{
    const int stacks = int(std::sqrt(double(triangles) / 4.0)), slices = 2 * stacks;
    auto mesh = std::make_unique<MStlBase>();
    solid_test::AddSphere(*mesh, x, 0, 0, 200000, slices, stacks);
    return mesh;
}

std::unique_ptr<MStlBase> Copy(const MStlBase& mesh)
{
    auto copy = std::make_unique<MStlBase>();
    copy->CopyFrom(mesh);
    return copy;
}

// The part whole again, the other pieces gone.
void Restore(CorvanCore::Database& db, CorvanCore::Part& part, const MStlBase& whole)
{
    part.ReplaceMesh(Copy(whole).release());
    std::vector<CorvanCore::IDataItem*> items = db.GetActiveDataSet()->GetItems();
    for (CorvanCore::IDataItem* item : items)
        if (item != &part)
            db.DetachItem(item, false);
}

void BM_UnionOperatorAlone(benchmark::State& state)
{
    const auto a = Sphere(state.range(0), 0), b = Sphere(state.range(0), 100000);
    for (auto _ : state) {
        state.PauseTiming();
        auto ca = Copy(*a), cb = Copy(*b);
        auto result = std::make_unique<MStlBase>();
        state.ResumeTiming();
        int code = 0;
        MergeAndSubtract({ca.get(), cb.get()}, &code, {}, result.get());
        benchmark::DoNotOptimize(code);
    }
    state.counters["triangles"] = double(a->CountTriangles());
}

void BM_UnionByTheBooleanTool(benchmark::State& state)
{
    CorvanCore::Application application;
    CorvanCore::Database& db = *application.GetDatabase();
    auto* a = new CorvanCore::Part(Sphere(state.range(0), 0).release());
    auto* b = new CorvanCore::Part(Sphere(state.range(0), 100000).release());
    db.MoveItemToDataSet(db.GetActiveDataSet(), a, false);
    db.MoveItemToDataSet(db.GetActiveDataSet(), b, false);
    for (auto _ : state) {
        uint32_t problem = 0;
        int code = 0;
        auto result = BooleanTool::Combine(BooleanTool::kUnion, {a, b}, 0, problem, code);
        if (!result)
            state.SkipWithError("the union failed");
        state.PauseTiming();
        result.reset();
        state.ResumeTiming();
    }
    state.counters["triangles"] = double(a->GetStl()->CountTriangles());
}

void BM_UnionByTheBooleanToolWithProgress(benchmark::State& state)
{
    CorvanCore::Application application;
    CorvanCore::Database& db = *application.GetDatabase();
    auto* a = new CorvanCore::Part(Sphere(state.range(0), 0).release());
    auto* b = new CorvanCore::Part(Sphere(state.range(0), 100000).release());
    db.MoveItemToDataSet(db.GetActiveDataSet(), a, false);
    db.MoveItemToDataSet(db.GetActiveDataSet(), b, false);
    for (auto _ : state) {
        MProgress bar(0, 1);
        uint32_t problem = 0;
        int code = 0;
        auto result =
            BooleanTool::Combine(BooleanTool::kUnion, {a, b}, 0, problem, code, BooleanTool::CombinationProgress(bar, 0));
        if (!result)
            state.SkipWithError("the union failed");
        state.PauseTiming();
        result.reset();
        state.ResumeTiming();
    }
    state.counters["triangles"] = double(a->GetStl()->CountTriangles());
}

void BM_PlaneCutAlone(benchmark::State& state)
{
    const auto sphere = Sphere(state.range(0), 0);
    for (auto _ : state) {
        auto lower = std::make_unique<MStlBase>(), upper = std::make_unique<MStlBase>();
        MStlBaseOperatorPlaneCut cut;
        cut.mesh = sphere.get();
        cut.lowerResult = lower.get();
        cut.upperResult = upper.get();
        cut.plane[2] = 1;
        cut.plane[3] = -1000;
        benchmark::DoNotOptimize(cut.Execute());
        state.PauseTiming();
        lower.reset();
        upper.reset();
        state.ResumeTiming();
    }
    state.counters["triangles"] = double(sphere->CountTriangles());
}

void BM_SectionCutByTheCutTool(benchmark::State& state)
{
    CorvanCore::Application application;
    CorvanCore::Database& db = *application.GetDatabase();
    const auto sphere = Sphere(state.range(0), 0);
    auto* part = new CorvanCore::Part(Copy(*sphere).release());
    db.MoveItemToDataSet(db.GetActiveDataSet(), part, false);
    const std::vector<CutTool::Plane> planes = {{0, 0, 1, -1000}};
    for (auto _ : state) {
        benchmark::DoNotOptimize(CutTool::CutAlongPlanes({part}, planes));
        state.PauseTiming();
        Restore(db, *part, *sphere);
        state.ResumeTiming();
    }
    state.counters["triangles"] = double(sphere->CountTriangles());
}

// A 20 mm square about the sphere's centre.
constexpr int32_t kSquare[4][2] = {{-100000, -100000}, {-100000, 100000}, {100000, 100000}, {100000, -100000}};

void BM_ProfileCutAlone(benchmark::State& state)
{
    const auto sphere = Sphere(state.range(0), 0);
    for (auto _ : state) {
        state.PauseTiming();
        auto work = Copy(*sphere);
        state.ResumeTiming();
        MCutProfile profile;
        profile.sourceMesh = work.get();
        profile.workingMesh = work.get();
        profile.AddContour();
        for (const auto& p : kSquare)
            profile.AppendPoint(p[0], p[1]);
        profile.CreateResultParts(true, true);
        profile.BuildEdges();
        profile.Cut();
        benchmark::DoNotOptimize(profile.CloseCut());
        profile.DistributeTriangles();
        state.PauseTiming();
        work.reset();
        state.ResumeTiming();
    }
    state.counters["triangles"] = double(sphere->CountTriangles());
}

// The 20 mm square drawn over the sphere and cut by the tool, through the whole sphere or,
// with a Z level, only through what lies above it.
void CutByTheCutTool(benchmark::State& state, bool zLevelAtCentre)
{
    CorvanCore::Application application;
    CorvanCore::Database& db = *application.GetDatabase();
    const auto sphere = Sphere(state.range(0), 0);
    auto* part = new CorvanCore::Part(Copy(*sphere).release());
    db.MoveItemToDataSet(db.GetActiveDataSet(), part, false);
    MCutData data;
    data.mode = MCutData::MODE_POLYLINE;
    data.zCutOn = zLevelAtCentre;
    data.zLevel = 0;
    for (const auto& p : kSquare)
        data.AddModelPoint(p[0], p[1]);
    for (auto _ : state) {
        benchmark::DoNotOptimize(CutTool::CutAlongLine({part}, data));
        state.PauseTiming();
        Restore(db, *part, *sphere);
        state.ResumeTiming();
    }
    state.counters["triangles"] = double(sphere->CountTriangles());
}

void BM_LineCutByTheCutTool(benchmark::State& state) { CutByTheCutTool(state, false); }
void BM_ZLevelCutByTheCutTool(benchmark::State& state) { CutByTheCutTool(state, true); }

} // namespace

BENCHMARK(BM_UnionOperatorAlone)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_UnionByTheBooleanTool)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_UnionByTheBooleanToolWithProgress)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlaneCutAlone)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SectionCutByTheCutTool)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ProfileCutAlone)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LineCutByTheCutTool)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ZLevelCutByTheCutTool)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
