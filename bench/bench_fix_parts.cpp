// The fix runner's own work on one part with no repair step enabled: tori of 1M and 4M
// triangles placed at 30 degrees about z (and moved), every 10th triangle marked on the part.
// A run moves the mesh into scene coordinates, merges coincident points (one sort of the
// point list), swaps the part's and the mesh's marks for the repair and back, and puts the
// points back where they were. Beside it admesh does the nearest it has: turn the file's
// facets by 30 degrees, its exact check (the shared vertices by hashing), and turn them back.
// Only the run is timed (manual time); building the mesh and opening the file are not.
// Counter: ns per triangle, which should stay flat from 1M to 4M.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>
extern "C" {
#include <admesh/stl.h>
}
#include "StlBenchMeshes.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/repair/profile/MStlBaseOperatorFixerProfile.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "model/scene/parts/StlMarking.h"
#include "ui/fix/FixRunner.h"

namespace {

using Clock = std::chrono::steady_clock;

void PerTriangle(benchmark::State& state, int64_t triangles)
{
    state.counters["triangles"] = double(triangles);
    state.counters["ns_per_triangle"] =
        benchmark::Counter(double(triangles) * double(state.iterations()) * 1e-9,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

MMTransformMatrix Placement()
{
    MMTransformMatrix t;
    t.RotateZYX(0, 0, 30);
    MMTransformMatrix shift;
    shift.SetTranslation(MMPoint3d<double>(1234567, 765432, 100000));
    t.PreMultiply(shift);
    return t;
}

// One torus part in the main data set of its own model, made once per size.
struct Scene {
    int64_t made = -1;
    std::unique_ptr<CorvanCore::Application> app;
    CorvanCore::Part* part = nullptr;

    void Make(int64_t n)
    {
        if (made == n)
            return;
        part = nullptr;
        app.reset();
        app = std::make_unique<CorvanCore::Application>();
        auto* mesh = new MStlBase();
        benchmeshes::Build(*mesh, benchmeshes::TorusSoup(n, false));
        part = new CorvanCore::Part(mesh);
        CorvanCore::Database& db = *app->GetDatabase();
        db.MoveItemToDataSet(db.GetMainDataSet(), part, false);
        part->SetTransformation(Placement());
        int64_t i = 0;
        mesh->ForEachTriangle([&](MStlTriangle* t) {
            if (i++ % 10 == 0)
                part->GetMarking()->Mark(t);
        });
        made = n;
    }
};

Scene& TheScene(int64_t n)
{
    static Scene scene;
    scene.Make(n);
    return scene;
}

void BM_FixPartsNoSteps(benchmark::State& state)
{
    Scene& scene = TheScene(state.range(0));
    MStlBaseOperatorFixerProfile profile;
    profile.automatic = FixProfileAutomatic();
    const int64_t triangles = scene.part->GetStl()->CountTriangles();
    const int32_t points = scene.part->GetStl()->CountPoints();
    const uint32_t marked = scene.part->GetMarking()->CountMarkedTriangles();
    for (auto _ : state) {
        const auto a = Clock::now();
        const Corvan::Fix::OperationResult result = Corvan::Fix::FixParts(profile, {scene.part}, 0, false);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - a).count());
        if (result != Corvan::Fix::OperationResult::Succeeded || scene.part->GetStl()->CountPoints() != points ||
            scene.part->GetMarking()->CountMarkedTriangles() != marked) {
            state.SkipWithError("the run did not leave the part as it was");
            return;
        }
    }
    PerTriangle(state, triangles);
}

void BM_FixPartsAdmeshTurnCheckTurnBack(benchmark::State& state)
{
    static benchmeshes::TempStlFile file;
    if (file.made != state.range(0)) {
        file.Write("fixparts", benchmeshes::TorusSoup(state.range(0), false));
        file.made = state.range(0);
    }
    for (auto _ : state) {
        stl_file stl;
        std::memset(&stl, 0, sizeof stl);
        stl_open(&stl, const_cast<char*>(file.path.c_str()));
        if (stl.error) {
            state.SkipWithError("admesh cannot open the file");
            return;
        }
        const auto a = Clock::now();
        stl_rotate_z(&stl, 30.0f);
        stl_check_facets_exact(&stl);
        stl_rotate_z(&stl, -30.0f);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - a).count());
        const bool whole = stl.stats.number_of_facets == file.triangles;
        stl_close(&stl);
        if (!whole) {
            state.SkipWithError("admesh did not keep every facet");
            return;
        }
    }
    PerTriangle(state, file.triangles);
}

} // namespace

BENCHMARK(BM_FixPartsNoSteps)->Arg(1000000)->Arg(4000000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FixPartsAdmeshTurnCheckTurnBack)
    ->Arg(1000000)
    ->Arg(4000000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
