// The shell commands of the repair tools on a body of about 2M triangles beside 10^4 and
// 5*10^4 loose boxes (12 triangles each): dividing the part into one part per shell, and
// deleting every box shell. Both go by the shell mask in one walk of the mesh and name the
// new parts from one set of taken names, so each is O(N + S log S): the time per shell
// beyond the body's share stays flat as the shells grow fivefold.
// Only the command is timed (manual time); building the scene is not.
// Counters: ns per shell and ns per triangle.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "StlBenchMeshes.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/regions/MStlShellManager.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "ui/fix/FixCommands.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int64_t kBodyTriangles = 2000000;

// The body and the boxes, built once per box count and copied into each run's mesh.
const std::vector<int32_t>& Soup(int64_t boxes)
{
    static int64_t made = -1;
    static std::vector<int32_t> soup;
    if (made != boxes) {
        soup = benchmeshes::TorusSoup(kBodyTriangles, false);
        for (int64_t i = 0; i < boxes; ++i) {
            const int32_t x = int32_t(3000000 + (i % 250) * 2000), y = int32_t((i / 250) * 2000);
            const int32_t lo[3] = {x, y, 0}, hi[3] = {x + 500, y + 500, 500};
            benchmeshes::AppendBox(soup, lo, hi);
        }
        made = boxes;
    }
    return soup;
}

struct Scene {
    std::unique_ptr<CorvanCore::Application> app;
    CorvanCore::Part* part = nullptr;

    explicit Scene(int64_t boxes) : app(std::make_unique<CorvanCore::Application>())
    {
        auto* mesh = new MStlBase();
        benchmeshes::Build(*mesh, Soup(boxes));
        part = new CorvanCore::Part(mesh);
        part->SetName(L"body");
        CorvanCore::Database& db = *app->GetDatabase();
        db.MoveItemToDataSet(db.GetMainDataSet(), part, false);
        part->SetSelected(true);
        MStlShellManager::Get(mesh)->Update();
    }
};

void Counters(benchmark::State& state, int64_t shells, int64_t triangles)
{
    const double runs = double(state.iterations());
    state.counters["shells"] = double(shells);
    state.counters["ns_per_shell"] =
        benchmark::Counter(double(shells) * runs * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["ns_per_triangle"] =
        benchmark::Counter(double(triangles) * runs * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_DivideInShells(benchmark::State& state)
{
    const int64_t boxes = state.range(0);
    int64_t triangles = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto scene = std::make_unique<Scene>(boxes);
        triangles = scene->part->GetStl()->CountTriangles();
        CorvanCore::Database& db = *scene->app->GetDatabase();
        state.ResumeTiming();
        const auto a = Clock::now();
        const bool ran = Corvan::Fix::DivideInShells({scene->part});
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - a).count());
        const uint32_t parts = CorvanCore::DataSet::CountParts(db.GetMainDataSet(), false);
        state.PauseTiming();
        scene.reset();
        state.ResumeTiming();
        if (!ran || parts != uint32_t(boxes + 1)) {
            state.SkipWithError("the part was not divided into one part per shell");
            return;
        }
    }
    Counters(state, boxes + 1, triangles);
}

void BM_DeleteAllBoxShells(benchmark::State& state)
{
    const int64_t boxes = state.range(0);
    int64_t triangles = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto scene = std::make_unique<Scene>(boxes);
        MStlBase* mesh = scene->part->GetStl();
        triangles = mesh->CountTriangles();
        std::vector<uint32_t> shells;
        // The body is the largest shell, index 0.
        for (uint32_t i = 1; i <= uint32_t(boxes); ++i)
            shells.push_back(i);
        state.ResumeTiming();
        const auto a = Clock::now();
        const bool ran = Corvan::Fix::DeleteShells(shells, scene->part);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - a).count());
        const int64_t left = scene->part->GetStl()->CountTriangles();
        state.PauseTiming();
        scene.reset();
        state.ResumeTiming();
        if (!ran || left != triangles - 12 * boxes) {
            state.SkipWithError("the box shells were not all deleted");
            return;
        }
    }
    Counters(state, boxes, triangles);
}

} // namespace

BENCHMARK(BM_DivideInShells)->Arg(10000)->Arg(50000)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeleteAllBoxShells)->Arg(10000)->Arg(50000)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);
