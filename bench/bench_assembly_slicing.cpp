// A part carrying an assembly sliced through its tree of items: a 1M-triangle torus as main
// component, four box sub-components (two united, two subtracted) and a volume structure of
// solid cells covering each layer, at 100, 400 and 1600 layers over its 100 mm. Beside it the
// plain mesh items of the same five meshes with the same booleans. Before timing, each
// layer's contour area is checked against the plain slicing.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "StlBenchMeshes.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/tests/MeshFixtures.h"
#include "model/projectmodel/Assembly.h"
#include "model/projectmodel/assembly/AssemblyComponent.h"
#include "model/projectmodel/assembly/SliceableAssembly.h"
#include "slicing/operations/M2DSliceOperators.h"
#include "slicing/slicer/MSliceableStlBase.h"

namespace {

// Mesh units per millimetre, so one unit is 0.1 micrometre.
constexpr int32_t kMm = 10000;
const benchmeshes::TorusShape kShape{1500000, 500000, 0, 0}; // 150 mm and 50 mm: 100 mm tall

// The order of subs matters: PlainItems() and PlainLayer() pair subs[i] with items[i + 1], the
// main mesh being item 0.
struct Scene {
    MStlBase main;
    HvnAM::Assembly* assembly = nullptr;
    std::vector<HvnAM::AssemblyComponent*> subs;
};

Scene& TheScene()
{
    // Built at the first call, then shared by all benchmarks and kept until the process ends, so
    // the pointers into it stay valid.
    static Scene* s = [] {
        auto* scene = new Scene;
        benchmeshes::Build(scene->main, benchmeshes::TorusSoup(1000000, false, kShape));
        scene->assembly = HvnAM::GetAssemblyInfo(&scene->main, true);
        HvnAM::AssemblyComponent* root = scene->assembly->GetMainComponent();
        // Each row holds the x range in mm, the build mode and the y centre in mm. The united
        // boxes reach out to 230 mm, past the ring's outer radius of 200 mm; the subtracted ones
        // lie inside the tube, around its centre line at 150 mm.
        const int32_t boxes[4][4] = {{180, 230, HvnAM::AssemblyComponentBuildMode::eUnite, 0},
                                     {-230, -180, HvnAM::AssemblyComponentBuildMode::eUnite, 0},
                                     {-20, 20, HvnAM::AssemblyComponentBuildMode::eSubtract, 150},
                                     {-20, 20, HvnAM::AssemblyComponentBuildMode::eSubtract, -150}};
        for (const auto& b : boxes) {
            HvnAM::AssemblyComponent* c = root->AddNumberedSubComponent();
            // Every box is 40 mm wide in y and 80 mm tall, so the layers beyond 40 mm above or
            // below the middle meet the torus alone.
            fixtures::AddBox(*c->GetMesh(), b[0] * kMm, (b[3] - 20) * kMm, -40 * kMm, b[1] * kMm,
                             (b[3] + 20) * kMm, 40 * kMm);
            c->buildMode.modeToMain = b[2];
            scene->subs.push_back(c);
        }
        // Solid cells add slicing work but should leave the area unchanged, which is why the plain
        // items can do without a structure and still serve as the reference.
        auto structure = std::make_shared<HvnAM::VolumeStructure>();
        structure->enabled = true;
        fixtures::AddCube(*structure->unitShape.GetMesh(), 100 * kMm);
        root->volumeStructures.items.push_back(structure);
        return scene;
    }();
    return *s;
}

std::vector<int32_t> Heights(int layers)
{
    std::vector<int32_t> h;
    // The layer counts used divide the height evenly: 1000000 units give steps of 10000, 2500 and
    // 625. Each height is the middle of its layer, so 100 layers run from -495000 to 495000 and
    // none touches the torus's top or bottom.
    const int32_t step = 100 * kMm / layers;
    for (int i = 0; i < layers; ++i)
        h.push_back(-50 * kMm + step / 2 + i * step);
    return h;
}

double Area(M2DSlice& slice)
{
    double a = 0;
    for (const M2DSliceContour* c = slice.GetContours().GetLayer().head; c; c = c->next)
        a += c->GetArea();
    return a;
}

// The same layer from the plain mesh items and the booleans of the build modes.
void PlainLayer(std::vector<std::unique_ptr<MSliceableStlBase>>& items, int32_t z, int32_t thickness, M2DSlice& out)
{
    Scene& s = TheScene();
    ISliceable::ContextSlice context;
    context.target = &out;
    context.layerZRange = M2DSliceZRange(z, thickness, 1, 1);
    // The main mesh is sliced straight into the output, and the boxes are then applied to it one
    // at a time in the order of subs.
    items[0]->Slice(context);
    for (size_t i = 0; i < s.subs.size(); ++i) {
        // A new slice for each box, so no contours carry over from the previous one.
        M2DSlice sub;
        ISliceable::ContextSlice c;
        c.target = &sub;
        c.layerZRange = context.layerZRange;
        items[i + 1]->Slice(c);
        M2DSliceContoursAccess own = sub.EditContours();
        M2DSliceContoursAccess acc = out.EditContours();
        M2DSliceContourLayer result;
        if (s.subs[i]->buildMode.modeToMain == HvnAM::AssemblyComponentBuildMode::eUnite)
            UniteContourLayers(*acc, *own, result);
        else
            SubtractContourLayers(*acc, *own, result);
        // The boolean wrote to a separate layer; the old outline must go before the result moves
        // in, or both would remain in the slice.
        acc->DeleteAllContours();
        TransferContours(result, *acc, true);
    }
}

// The items point at the meshes of the shared scene and do not copy the list of boxes, so they
// must be made from the same scene that PlainLayer() reads.
std::vector<std::unique_ptr<MSliceableStlBase>> PlainItems()
{
    Scene& s = TheScene();
    std::vector<std::unique_ptr<MSliceableStlBase>> items;
    items.push_back(std::make_unique<MSliceableStlBase>(nullptr, &s.main));
    for (auto* c : s.subs)
        items.push_back(std::make_unique<MSliceableStlBase>(nullptr, c->GetMesh()));
    return items;
}

void CheckAgainstPlain(int layers)
{
    // The library may call a benchmark function several times while it looks for an iteration
    // count; these flags make the costly comparison run once per layer count.
    static bool checked[3] = {false, false, false};
    const int slot = layers == 100 ? 0 : layers == 400 ? 1 : 2;
    if (checked[slot])
        return;
    checked[slot] = true;
    Scene& s = TheScene();
    HvnAM::SliceableAssembly item(nullptr, s.assembly);
    auto plain = PlainItems();
    const int32_t thickness = 100 * kMm / layers;
    for (int32_t z : Heights(layers)) {
        M2DSlice a, b;
        ISliceable::ContextSlice context;
        context.target = &a;
        context.layerZRange = M2DSliceZRange(z, thickness, 1, 1);
        item.Slice(context);
        PlainLayer(plain, z, thickness, b);
        const double x = Area(a), y = Area(b);
        // The allowance is a millionth of the area plus 1e6 square units, which is 0.01 square mm
        // (1 square mm is 1e8). The fixed part keeps layers with little or no area from failing on
        // rounding.
        if (std::fabs(x - y) > 1e-6 * std::fabs(y) + 1e6) {
            std::fprintf(stderr, "area differs at z=%d: %.0f against %.0f\n", z, x, y);
            // Stops the whole run, so no times are reported for a wrong result.
            std::abort();
        }
    }
}

void BM_AssemblyItems(benchmark::State& state)
{
    const int layers = int(state.range(0));
    // Runs before the timed loop and also builds the shared scene, keeping both costs out of the
    // measurement.
    CheckAgainstPlain(layers);
    Scene& s = TheScene();
    const std::vector<int32_t> heights = Heights(layers);
    const int32_t thickness = 100 * kMm / layers;
    for (auto _ : state) {
        // Made anew in every iteration, so any preparation the item does is timed along with its
        // layers, as with PlainItems() in the other benchmark.
        HvnAM::SliceableAssembly item(nullptr, s.assembly);
        for (int32_t z : heights) {
            M2DSlice out;
            ISliceable::ContextSlice context;
            context.target = &out;
            context.layerZRange = M2DSliceZRange(z, thickness, 1, 1);
            item.Slice(context);
            benchmark::DoNotOptimize(out.GetContours().GetCount());
        }
    }
    // A plain rate does not multiply by the iterations, so that is done here; inverted, it gives
    // seconds per layer, comparable across the three layer counts.
    state.counters["per_layer"] = benchmark::Counter(double(layers) * double(state.iterations()),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_PlainItemsAndBooleans(benchmark::State& state)
{
    const int layers = int(state.range(0));
    const std::vector<int32_t> heights = Heights(layers);
    const int32_t thickness = 100 * kMm / layers;
    // Called only to have the scene built before the clock starts, in case this benchmark runs
    // alone.
    TheScene();
    for (auto _ : state) {
        auto plain = PlainItems();
        for (int32_t z : heights) {
            M2DSlice out;
            PlainLayer(plain, z, thickness, out);
            benchmark::DoNotOptimize(out.GetContours().GetCount());
        }
    }
    state.counters["per_layer"] = benchmark::Counter(double(layers) * double(state.iterations()),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(BM_AssemblyItems)->Arg(100)->Arg(400)->Arg(1600)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainItemsAndBooleans)->Arg(100)->Arg(400)->Arg(1600)->Unit(benchmark::kMillisecond);
