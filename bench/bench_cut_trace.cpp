// The cut preview's trace over a torus part of 1, 2 and 4 M triangles (700 mm across),
// seen from above: a 20-segment zigzag across the whole part, its pieces checked before
// timing (every piece one or two points, on the part's depth range, the count the same for
// the standard and the compact storage). One iteration is one show and hide, the box tree
// over the part's triangles included. Items are triangles: the time per triangle should
// stay flat with the size. The curtain of the same line is timed beside it.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <vector>

#include "kernel/mesh/storage/MStlHybrid.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/Database.h"
#include "model/scene/database/ViewPoint.h"
#include "model/scene/parts/Part.h"
#include "ui/view/CutPreview.h"

#include "StlBenchMeshes.h"

namespace {

struct Scene {
    CorvanCore::Application app;
    CorvanCore::DataSet* set = nullptr;
    CorvanCore::Part* part = nullptr;
    int64_t triangles = 0;
    bool compact = false;
};

// One part in the active data set at a time; the camera looks straight down, so view and
// model coordinates agree.
Scene& TheScene(int64_t triangles, bool compact)
{
    static Scene scene;
    if (scene.part && scene.triangles == triangles && scene.compact == compact)
        return scene;
    CorvanCore::Database* database = scene.app.GetDatabase();
    scene.set = database->GetActiveDataSet();
    if (scene.part)
        database->DetachItem(scene.part, false);
    auto* mesh = new MStlBase();
    benchmeshes::Build(*mesh, benchmeshes::TorusSoup(triangles, false));
    if (compact)
        mesh->GetHybrid().SetStorageState(MStlStorageState::Compact);
    scene.part = new CorvanCore::Part(mesh);
    scene.part->SetSelected(true);
    database->MoveItemToDataSet(scene.set, scene.part, false);
    scene.set->GetViewPoint().SetAngles(0, 0, 0);
    scene.triangles = triangles;
    scene.compact = compact;
    return scene;
}

// From x = -7.5e6 to 7.5e6, y between -6e6 and 6e6.
std::vector<CutPreview::LinePoint> Zigzag()
{
    std::vector<CutPreview::LinePoint> line;
    for (int k = 0; k <= 20; ++k)
        line.push_back({-7.5e6 + 7.5e5 * k, (k % 2 ? 6e6 : -6e6) + 1e5 * k});
    return line;
}

// Every piece of one or two points within the torus' depth (±2e6, rounding aside).
size_t CheckedPieces(const CutPreview& preview)
{
    size_t pieces = 0;
    for (const auto& trace : preview.GetTraces())
        for (const MStlBorderContour* c = trace->head; c; c = c->next) {
            if (c->pointCount < 1 || c->pointCount > 2)
                return 0;
            const MStlBorderPoint* p = c->head;
            for (uint32_t i = 0; i < c->pointCount; ++i, p = p->next)
                if (!p->data.point || p->data.point->z < -2000001 || p->data.point->z > 2000001)
                    return 0;
            ++pieces;
        }
    return pieces;
}

void CountTriangles(benchmark::State& state, int64_t triangles)
{
    state.SetItemsProcessed(state.iterations() * triangles);
    state.counters["ns/triangle"] = benchmark::Counter(
        double(triangles), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void RunTrace(benchmark::State& state, bool compact)
{
    const int64_t triangles = state.range(0);
    const std::vector<CutPreview::LinePoint> line = Zigzag();
    static std::map<int64_t, size_t> standardPieces;
    Scene& scene = TheScene(triangles, compact);
    CutPreview preview;
    if (!preview.Show(true, line, scene.set)) {
        state.SkipWithError("the preview did not show");
        return;
    }
    const size_t pieces = CheckedPieces(preview);
    preview.Hide(scene.set);
    if (pieces == 0) {
        state.SkipWithError("the trace's pieces are not one or two points on the part");
        return;
    }
    if (!compact)
        standardPieces[triangles] = pieces;
    else if (standardPieces.count(triangles) && standardPieces[triangles] != pieces) {
        state.SkipWithError("the compact storage traces other pieces than the standard one");
        return;
    }
    for (auto _ : state) {
        preview.Show(true, line, scene.set);
        preview.Hide(scene.set);
    }
    CountTriangles(state, triangles);
    state.counters["pieces"] = double(pieces);
}

void BM_Trace(benchmark::State& state)
{
    RunTrace(state, false);
}
void BM_TraceCompact(benchmark::State& state)
{
    RunTrace(state, true);
}

void BM_Curtain(benchmark::State& state)
{
    const int64_t triangles = state.range(0);
    const std::vector<CutPreview::LinePoint> line = Zigzag();
    Scene& scene = TheScene(triangles, false);
    CutPreview preview;
    if (!preview.Show(false, line, scene.set) || preview.GetMesh().CountTriangles() != 2 * line.size()) {
        state.SkipWithError("the curtain is not two triangles per segment");
        return;
    }
    preview.Hide(scene.set);
    for (auto _ : state) {
        preview.Show(false, line, scene.set);
        preview.Hide(scene.set);
    }
    CountTriangles(state, triangles);
}

} // namespace

#define SIZES ->Arg(1 << 20)->Arg(2 << 20)->Arg(4 << 20)->UseRealTime()->Unit(benchmark::kMillisecond)
BENCHMARK(BM_Trace) SIZES;
BENCHMARK(BM_TraceCompact) SIZES;
BENCHMARK(BM_Curtain) SIZES;
