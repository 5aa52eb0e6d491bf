// Memory of the 3D form of an imported slice set: 2000 layers of 20k contour points each
// (100 rings of 200 points). Prepared whole, every layer is kept as integer points, face
// indices and ring ends, against the 72 bytes a slab triangle of three double points would
// take; with a window of 100 layers swept through the stack, what leaves the window is
// dropped, so the held memory stays that of the window (the time is per step of half a
// window). The stack parks its layers as the default caching strategy does. Both runs end
// by checking that sampled layers' triangles cover exactly the area of their rings.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include "BenchMemory.h"
#include "slicing/layers/M2DSliceStack.h"
#include "slicing/layers/M2DSliceStackCaching.h"
#include "ui/sliceviewer/ImportedSlices.h"
#include "ui/sliceviewer/SliceRepresentations.h"
#include "ui/sliceviewer/ViewSettings.h"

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

// Twice the area the layer's triangles cover and twice the area its rings enclose: equal
// when the triangles fill the rings without overlap (the rings here are disjoint outers).
std::pair<double, double> CoveredAndEnclosed(const FlatLayerMesh& mesh)
{
    const auto cross = [&](uint32_t a, uint32_t b, uint32_t o) {
        const FlatLayerMesh::Point &p = mesh.points[a], &q = mesh.points[b], &r = mesh.points[o];
        return double(p.x - r.x) * double(q.y - r.y) - double(p.y - r.y) * double(q.x - r.x);
    };
    double covered = 0, enclosed = 0;
    for (size_t f = 0; f + 2 < mesh.faces.size(); f += 3)
        covered += std::fabs(cross(mesh.faces[f], mesh.faces[f + 1], mesh.faces[f + 2]));
    uint32_t start = 0;
    for (uint32_t end : mesh.ringEnds) {
        double ring = 0;
        for (uint32_t i = start; i < end; ++i) {
            const FlatLayerMesh::Point &p = mesh.points[i], &q = mesh.points[i + 1 < end ? i + 1 : start];
            ring += double(p.x) * q.y - double(q.x) * p.y;
        }
        enclosed += std::fabs(ring);
        start = end;
    }
    return {covered, enclosed};
}

// Every tenth layer's triangles checked against its rings; aborts on a difference.
void CheckLayers(ImportedSlices& set)
{
    const std::vector<int32_t> heights = StackHeights(set.GetStack());
    for (size_t i = 0; i < heights.size(); i += 10) {
        const FlatLayerMesh* mesh = set.Get3D().Find(set.GetStack().FindSlice(heights[i]));
        if (!mesh)
            continue;
        const auto [covered, enclosed] = CoveredAndEnclosed(*mesh);
        if (mesh->ringEnds.size() != size_t(kRingsPerSide * kRingsPerSide) || enclosed <= 0 ||
            std::fabs(covered - enclosed) > 1e-9 * enclosed) {
            std::fprintf(stderr, "layer %d: %zu rings, triangles cover %.0f of %.0f\n", heights[i],
                         mesh->ringEnds.size(), covered / 2, enclosed / 2);
            std::abort();
        }
    }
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
    CheckLayers(set);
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
    CheckLayers(set);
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
