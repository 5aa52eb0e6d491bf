// The 2D tooling editor's section recomputed at each level step on a placed part of 1M and
// 4M triangles (the mesh moved into scene coordinates in place and back, never copied),
// beside the slicer's contour layer of the same level and placement as the bound. Before
// timing, both are cut at one level and their extents must agree.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>
#include <memory>

#include "StlBenchMeshes.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/polygon2d/ContourLayer.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/Part.h"
#include "slicing/slicer/MSliceFrontEnds.h"
#include "tooling/design/editor2d/EditorScene.h"

namespace {

struct Placed {
    CorvanCore::Database database;
    CorvanCore::Part* part = nullptr;
    int32_t low = 0, high = 0;
};

// A torus part placed 5000 units along x and z, selected in the main data set; kept to the
// end of the process.
Placed& PlacedTorus(int64_t triangles)
{
    static std::map<int64_t, Placed*> made;
    Placed*& placed = made[triangles];
    if (placed)
        return *placed;
    placed = new Placed;
    auto* mesh = new MStlBase;
    benchmeshes::Build(*mesh, benchmeshes::TorusSoup(triangles, false));
    placed->part = new CorvanCore::Part(mesh);
    MMTransformMatrix shift;
    shift.SetTranslation(MMPoint3d<double>(5000, 0, 5000));
    placed->part->SetTransformation(shift);
    placed->database.MoveItemToDataSet(placed->database.GetMainDataSet(), placed->part, false);
    placed->part->SetSelected(true);
    ToolingEditor2D::EditorScene scene;
    const auto range = scene.Fit(placed->database.GetMainDataSet());
    placed->low = range.first;
    placed->high = range.second;
    // The editor's section and the slicer's layer of one level cover the same extent.
    const int32_t level = (range.first + range.second) / 2 + 7;
    scene.ComputeSection(placed->database.GetMainDataSet(), level);
    CONTOUR_LAYER layer;
    InitContourLayer(&layer);
    SliceToContourLayer(level, mesh, &shift, layer);
    const auto near = [](int32_t a, int32_t b) { return std::abs(int64_t(a) - b) <= 2; };
    if (!scene.section.wires.head || !near(scene.section.minX, layer.minX) || !near(scene.section.maxX, layer.maxX) ||
        !near(scene.section.minY, layer.minY) || !near(scene.section.maxY, layer.maxY))
        std::abort();
    ClearContourLayer(&layer);
    return *placed;
}

constexpr int kSteps = 100;

// range(0): triangles. One iteration: the section at every one of the slider's 100 steps.
void BM_EditorSectionPerLevelStep(benchmark::State& state)
{
    Placed& placed = PlacedTorus(state.range(0));
    ToolingEditor2D::EditorScene scene;
    scene.Fit(placed.database.GetMainDataSet());
    const double step = double(placed.high - placed.low) / kSteps;
    size_t wires = 0;
    for (auto _ : state)
        for (int i = 0; i < kSteps; ++i) {
            scene.ComputeSection(placed.database.GetMainDataSet(), placed.low + int32_t(step * i) + 3);
            wires += size_t(scene.section.wires.count);
        }
    benchmark::DoNotOptimize(wires);
    state.SetItemsProcessed(state.iterations() * kSteps);
}
BENCHMARK(BM_EditorSectionPerLevelStep)->Arg(1000000)->Arg(4000000)->Unit(benchmark::kMillisecond);

void BM_SlicerContourLayerPerLevelStep(benchmark::State& state)
{
    Placed& placed = PlacedTorus(state.range(0));
    MStlBase* mesh = placed.part->GetStl();
    const MMTransformMatrix placement = placed.part->GetTransformation();
    const double step = double(placed.high - placed.low) / kSteps;
    for (auto _ : state)
        for (int i = 0; i < kSteps; ++i) {
            CONTOUR_LAYER layer;
            InitContourLayer(&layer);
            SliceToContourLayer(placed.low + int32_t(step * i) + 3, mesh, &placement, layer);
            benchmark::DoNotOptimize(layer.count);
            ClearContourLayer(&layer);
        }
    state.SetItemsProcessed(state.iterations() * kSteps);
}
BENCHMARK(BM_SlicerContourLayerPerLevelStep)->Arg(1000000)->Arg(4000000)->Unit(benchmark::kMillisecond);

} // namespace
