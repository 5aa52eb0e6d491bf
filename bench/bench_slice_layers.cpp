// Memory of the 3D form of an imported slice set: 2000 layers of 20k contour points each
// (100 rings of 200 points). Prepared whole, every layer is kept as integer points, face
// indices and ring ends, against the 72 bytes a slab triangle of three double points would
// take; with a window of 100 layers swept through the stack, what leaves the window is
// dropped, so the held memory stays that of the window (the time is per step of half a
// window). The stack parks its layers as the default caching strategy does.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "BenchMemory.h"
#include "slicing/layers/M2DSliceStack.h"
#include "slicing/layers/M2DSliceStackCaching.h"
#include "slicing/viewer/ImportedSlices.h"
#include "slicing/viewer/SliceRepresentations.h"
#include "slicing/viewer/ViewSettings.h"

namespace {

using namespace SliceViewer;

constexpr int kLayers = 2000;
constexpr int kRingsPerSide = 10;
constexpr int kPointsPerRing = 200;
constexpr int32_t kPitch = 5000;
constexpr int32_t kRadius = 2000;
constexpr int32_t kThickness = 100;
constexpr int kWindowLayers = 100;
constexpr int kSweepStep = 50;

std::unique_ptr<ImportedSlices> MakeSet()
{
    M2DSliceStack stack;
    for (int l = 0; l < kLayers; ++l) {
        M2DSliceContoursAccess contours = stack.GetOrCreateSlice(l * kThickness)->EditContours();
        for (int gx = 0; gx < kRingsPerSide; ++gx)
            for (int gy = 0; gy < kRingsPerSide; ++gy) {
                M2DSliceContour* c = contours->AddContour();
                for (int k = 0; k < kPointsPerRing; ++k) {
                    const double a = 2 * M_PI * k / kPointsPerRing;
                    c->AddPoint(int32_t(std::lround(gx * kPitch + kRadius * std::cos(a))),
                                int32_t(std::lround(gy * kPitch + kRadius * std::sin(a))));
                }
                c->closed = true;
            }
    }
    auto set = std::make_unique<ImportedSlices>(stack);
    set->SetDisplayMode(ImportedSlices::SliceDisplay);
    SliceViewSettings all;
    all.ShowAllHeights = true;
    set->SetHeights(set->CollectHeights(all, false));
    return set;
}

ImportedSlices& Set()
{
    static std::unique_ptr<ImportedSlices> set = MakeSet();
    return *set;
}

// The triangles the slabs of the prepared layers draw: two per face, two per contour edge.
double SlabTriangles(const ImportedSlices& set)
{
    double n = 0;
    for (int32_t h : StackHeights(const_cast<ImportedSlices&>(set).GetStack()))
        if (const FlatLayerMesh* mesh = set.Get3D().Find(const_cast<ImportedSlices&>(set).GetStack().FindSlice(h)))
            n += 2.0 * double(mesh->FaceCount()) + 2.0 * double(mesh->points.size());
    return n;
}

void BM_PrepareWholeStackAsSlabs(benchmark::State& state)
{
    ImportedSlices& set = Set();
    SliceViewSettings settings;
    settings.Show3D = true;
    settings.ShowAllHeights = true;
    double held = 0, triangles = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A window below the stack empties the form first.
        SliceViewSettings none = settings;
        none.ShowAllHeights = false;
        none.ShownFromHeight = -10 * kThickness;
        none.ShownToHeight = -5 * kThickness;
        set.Prepare(none);
        state.ResumeTiming();
        set.Prepare(settings);
        held = double(set.Get3D().MemoryBytes());
        triangles = SlabTriangles(set);
    }
    if (set.Get3D().Size() != size_t(kLayers)) {
        std::fprintf(stderr, "%zu layers prepared of %d\n", set.Get3D().Size(), kLayers);
        std::abort();
    }
    state.counters["layers"] = double(set.Get3D().Size());
    state.counters["slab_triangles"] = triangles;
    state.counters["held_MB"] = held / (1 << 20);
    state.counters["bytes_per_slab_triangle"] = held / triangles;
    state.counters["as_slab_triangles_MB"] = triangles * sizeof(SlabTriangle) / (1 << 20);
    state.counters["peak_MB"] = benchmeshes::PeakKilobytes() / 1024;
}

void BM_SweepShownWindow(benchmark::State& state)
{
    ImportedSlices& set = Set();
    SliceViewSettings settings;
    settings.Show3D = true;
    const int32_t offset = SliceDisplayOffset(kThickness);
    size_t maxHeld = 0, maxLayers = 0, steps = 0;
    int first = 0;
    for (auto _ : state) {
        settings.ShownFromHeight = first * kThickness + offset;
        settings.ShownToHeight = (first + kWindowLayers) * kThickness + offset;
        set.Prepare(settings);
        maxHeld = std::max(maxHeld, set.Get3D().MemoryBytes());
        maxLayers = std::max(maxLayers, set.Get3D().Size());
        first = (first + kSweepStep) % (kLayers - kWindowLayers);
        ++steps;
    }
    if (maxLayers > size_t(kWindowLayers)) {
        std::fprintf(stderr, "%zu layers held for a window of %d\n", maxLayers, kWindowLayers);
        std::abort();
    }
    state.counters["window_layers"] = kWindowLayers;
    state.counters["max_layers_held"] = double(maxLayers);
    state.counters["max_held_MB"] = double(maxHeld) / (1 << 20);
    state.counters["peak_MB"] = benchmeshes::PeakKilobytes() / 1024;
    state.counters["steps"] = double(steps);
}

} // namespace

BENCHMARK(BM_SweepShownWindow)->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(BM_PrepareWholeStackAsSlabs)->Unit(benchmark::kMillisecond)->Iterations(1);
