// The on-screen handles over one part of 1M and 4M triangles (a torus seen from above,
// 800 pixels showing 20000 mm): a hover step of both gizmos (the rotation handles' centre
// and the translation handles' reference read again from the part's boxes, then the hit
// tests), a rotation step on the Z ring and a translation step of the parts' transformer.
// A step changes placements only, so its time must not grow with the triangle count. Each
// result is checked before timing: the handle under the pointer, the turned placement and
// the moved one.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "StlBenchMeshes.h"
#include "kernel/geometry/VectorMath.h"
#include "kernel/mesh/core/MStlBase.h"
#include "model/operations/manager/OperationManager.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/database/ViewPoint.h"
#include "model/scene/parts/Part.h"
#include "ui/mouse/handles/InteractiveRotate.h"
#include "ui/mouse/handles/InteractiveTranslate.h"
#include "ui/mouse/handles/InteractiveTranslators.h"

namespace {

using Vec = MMPoint3d<double>;

void Require(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "bench_manipulators: %s\n", what);
        std::abort();
    }
}

Vec Turned(double degrees)
{
    const double r = DegreesToRadians(degrees);
    return {1e6 * std::cos(r), 1e6 * std::sin(r), 0};
}

// One selected torus in the active data set of an application, and the camera over it.
struct Scene {
    CorvanCore::Application application;
    OperationManager operations;
    CorvanCore::Part* part = nullptr;
    CorvanCore::ViewPoint view;
    std::unique_ptr<ManagerInteractiveRotate> rotate;
    std::unique_ptr<ManagerInteractiveTranslate> translate;

    explicit Scene(int64_t triangles)
    {
        auto* mesh = new MStlBase();
        benchmeshes::Build(*mesh, benchmeshes::TorusSoup(triangles, false));
        part = new CorvanCore::Part(mesh);
        CorvanCore::Database* db = application.GetDatabase();
        db->MoveItemToDataSet(db->GetActiveDataSet(), part, false);
        part->SetSelected(true);
        view.SetViewportRect(0, 0, 800, 800);
        view.SetViewWindow(-1e8, -1e8, 1e8, 1e8);
        view.SetDepthRange(-1e8, 1e8);
        view.SetAngles(0, 0, 0);
        rotate = std::make_unique<ManagerInteractiveRotate>([this] { return std::vector<CorvanCore::Part*>{part}; });
        translate = std::make_unique<ManagerInteractiveTranslate>(
            std::make_unique<InteractiveTranslatorSelectedPartsAndSlices>(false));
        rotate->Show();
        translate->Show();
    }
};

std::unique_ptr<Scene>& SceneOf(int64_t triangles)
{
    static int64_t made = 0;
    static std::unique_ptr<Scene> scene;
    if (made != triangles) {
        scene.reset();
        scene = std::make_unique<Scene>(triangles);
        made = triangles;
    }
    return scene;
}

void BM_HoverStep(benchmark::State& state)
{
    Scene& s = *SceneOf(state.range(0));
    // The screen ring lies 200 pixels out; the X arrow runs 200 pixels to the right.
    const POINT ring{600, 400}, arrow{480, 400}, away{790, 10};
    s.rotate->Refresh();
    Require(s.rotate->OnMouseMove(s.view, ring) && s.rotate->GetHovered() == InteractiveRotation::RingScreen,
            "the screen ring is not under the pointer");
    Require(s.translate->OnMouseMove(s.view, arrow, 0) && s.translate->GetHovered() == InteractiveTranslation::ArrowX,
            "the X arrow is not under the pointer");
    Require(!s.rotate->OnMouseMove(s.view, away), "a handle far from the gizmo");
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        s.rotate->Refresh();
        benchmark::DoNotOptimize(s.rotate->OnMouseMove(s.view, flip ? ring : away));
        benchmark::DoNotOptimize(s.translate->OnMouseMove(s.view, flip ? arrow : away, 0));
    }
    state.counters["triangles"] = double(state.range(0));
}

void BM_RotateStep(benchmark::State& state)
{
    Scene& s = *SceneOf(state.range(0));
    const MMTransformMatrix start = s.part->GetTransformation();
    const Vec axis(0, 0, 1), viewDirection(0, 0, 1);
    s.rotate->Refresh();
    s.rotate->BeginDrag(InteractiveRotation::RingZ, Turned(0));
    s.rotate->DragTo(Turned(1), axis, viewDirection); // primes the drag
    Require(s.rotate->DragTo(Turned(30), axis, viewDirection), "the step turned nothing");
    MMTransformMatrix turn;
    turn.SetRotationAroundAxis(s.rotate->GetCentre(), axis, DegreesToRadians(30));
    MMTransformMatrix expected = start;
    expected.PreMultiply(turn);
    Require(s.part->GetTransformation().IsNearlyEqual(expected), "the step turned the part wrongly");
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        benchmark::DoNotOptimize(s.rotate->DragTo(Turned(flip ? 60 : 30), axis, viewDirection));
    }
    s.rotate->EndDrag();
    s.part->SetTransformation(start);
    state.counters["triangles"] = double(state.range(0));
}

void BM_TranslateStep(benchmark::State& state)
{
    Scene& s = *SceneOf(state.range(0));
    IInteractiveObjectTransformer& mover = *s.translate->GetTransformer();
    const MMTransformMatrix start = s.part->GetTransformation();
    mover.BeginDrag();
    Require(mover.ApplyOffset({1000, -2000, 30}), "the step moved nothing");
    const MMTransformMatrix& moved = s.part->GetTransformation();
    Require(moved.At(0, 3) == start.At(0, 3) + 1000 && moved.At(1, 3) == start.At(1, 3) - 2000 &&
                moved.At(2, 3) == start.At(2, 3) + 30,
            "the step moved the part wrongly");
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        benchmark::DoNotOptimize(mover.ApplyOffset(flip ? MMPoint3d<int32_t>(5000, 0, 0) : MMPoint3d<int32_t>(0, 7000, 0)));
    }
    s.part->SetTransformation(start);
    state.counters["triangles"] = double(state.range(0));
}

} // namespace

BENCHMARK(BM_HoverStep)->Arg(1 << 20)->Arg(1 << 22)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RotateStep)->Arg(1 << 20)->Arg(1 << 22)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TranslateStep)->Arg(1 << 20)->Arg(1 << 22)->Unit(benchmark::kMicrosecond);
