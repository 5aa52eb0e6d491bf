// The slice preview stepping through heights, two ways.
//
// One part of 0.5M to 4M triangles (a torus 40 mm tall): 100 steps of 0.1 mm through its
// middle, each step the view's cut through SlicePreviewCuts, cold (the slicer's kept sweep of
// the mesh let go before each run, as CGAL builds its tree in each), beside CGAL's
// Polygon_mesh_slicer cutting the same planes. Before timing, the preview's cut at every one
// of those heights must be the slice manager's layer there (the part shown as slices, layers
// of 0.1 mm): the same two closed rings through the same points; CGAL's cut of every plane
// must be two closed rings too.
//
// A platform of 4M triangles in all (as one part, four, sixteen or sixty-four): 100 steps,
// each step the cuts of every part through SlicePreviewCuts (the cuts of different meshes on
// several threads), beside the plain plane cut of each part in turn at the same heights.
// Before timing, every part's cut at the middle height must be the torus's rings, closed, the
// same by both ways.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "StlBenchMeshes.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/polygon2d/ContourLayer.h"
#include "model/scene/database/Database.h"
#include "model/scene/items/Material.h"
#include "model/scene/parts/Part.h"
#include "model/scene/render/SliceContourConversion.h"
#include "slicing/layers/M2DSlice.h"
#include "slicing/layers/M2DSliceStack.h"
#include "slicing/layers/M2DSliceStackCaching.h"
#include "slicing/slicer/MSliceFrontEnds.h"
#include "ui/sliceviewer/PartSlices.h"
#include "ui/sliceviewer/SliceManager.h"
#include "ui/view/SlicePreviewCuts.h"

#ifdef CORVAN_BENCH_CGAL
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_slicer.h>
#include <CGAL/Surface_mesh.h>

#include "CgalBenchMeshes.h"
#endif

namespace {

constexpr int64_t kTriangles = 4000000;
constexpr int32_t kStep = 1000; // 0.1 mm
constexpr int kSteps = 100;
const benchmeshes::TorusShape kShape{400000, 200000, 0, 0}; // 40 mm and 20 mm: 40 mm tall

// `count` tori side by side, never freed (the meshes stand on process-wide stores).
const std::vector<SlicePreviewCuts::Source>& PlatformOf(int count)
{
    static std::vector<SlicePreviewCuts::Source>* platforms[65] = {};
    std::vector<SlicePreviewCuts::Source>*& p = platforms[count];
    if (!p) {
        p = new std::vector<SlicePreviewCuts::Source>;
        for (int i = 0; i < count; ++i) {
            benchmeshes::TorusShape shape = kShape;
            shape.cx = 1300000.0 * (i % 4);
            shape.cy = 1300000.0 * (i / 4);
            auto* mesh = new MStlBase;
            benchmeshes::Build(*mesh, benchmeshes::TorusSoup(kTriangles / count, false, shape));
            p->push_back({new CorvanCore::Part(mesh), mesh});
        }
    }
    return *p;
}

int32_t HeightOf(int step) { return -kSteps / 2 * kStep + step * kStep; }

int ClosedContours(const M2DSliceContourLayer& layer, bool& allClosed)
{
    int n = 0;
    for (const M2DSliceContour* c = layer.head; c; c = c->next, ++n)
        allClosed = allClosed && c->closed;
    return n;
}

// The plain cut: one part at one height straight from the slicer.
void PlainCut(const SlicePreviewCuts::Source& source, int32_t height, M2DSliceContourLayer& layer)
{
    LIST_CONTOUR list;
    InitListContour(&list);
    list.value = height;
    if (SliceToContourLayer(height, source.mesh, &source.part->GetTransformation(), list.contours))
        CorvanCore::ContourListToLayer(list, layer);
    ClearListContour(&list);
}

// Empty when every part's cut at the middle height is two closed rings by both ways.
std::string Check(const std::vector<SlicePreviewCuts::Source>& parts)
{
    SlicePreviewCuts cuts;
    const std::vector<const M2DSliceContourLayer*> shown = cuts.Update(parts, 0);
    if (shown.size() != parts.size())
        return "not one cut per part";
    for (size_t i = 0; i < parts.size(); ++i) {
        M2DSliceContourLayer plain;
        PlainCut(parts[i], 0, plain);
        bool closed = true;
        if (ClosedContours(*shown[i], closed) != 2 || ClosedContours(plain, closed) != 2 || !closed)
            return "a cut is not the torus's two closed rings";
    }
    return {};
}

void Report(benchmark::State& state)
{
    state.counters["steps"] = double(kSteps);
    state.counters["per triangle and step"] =
        benchmark::Counter(double(kTriangles) * kSteps * double(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// range(0): parts.
void BM_PreviewSteps(benchmark::State& state)
{
    const auto& parts = PlatformOf(int(state.range(0)));
    if (const std::string fault = Check(parts); !fault.empty()) {
        state.SkipWithError(fault.c_str());
        return;
    }
    for (auto _ : state) {
        SlicePreviewCuts cuts;
        for (int step = 0; step < kSteps; ++step)
            benchmark::DoNotOptimize(cuts.Update(parts, HeightOf(step)));
    }
    Report(state);
}
BENCHMARK(BM_PreviewSteps)->Arg(1)->Arg(4)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PlainCutsOneAfterAnother(benchmark::State& state)
{
    const auto& parts = PlatformOf(int(state.range(0)));
    if (const std::string fault = Check(parts); !fault.empty()) {
        state.SkipWithError(fault.c_str());
        return;
    }
    for (auto _ : state)
        for (int step = 0; step < kSteps; ++step)
            for (const SlicePreviewCuts::Source& part : parts) {
                M2DSliceContourLayer layer;
                PlainCut(part, HeightOf(step), layer);
                benchmark::DoNotOptimize(layer.head);
            }
    Report(state);
}
BENCHMARK(BM_PlainCutsOneAfterAnother)->Arg(1)->Arg(4)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond)->Iterations(3);

// ---- one part of 0.5M to 4M triangles, beside CGAL --------------------------------------

// The part alone in a data set, shown as slices of 0.1 mm; never freed (the meshes stand on
// process-wide stores).
struct SizedPart {
    CorvanCore::Database db;
    CorvanCore::Part* part = nullptr;
    MStlBase* mesh = nullptr;
    int64_t triangles = 0;
    std::vector<int32_t> planes; // the preview's heights, the middles of the manager's layers
    std::string fault;           // why the preview's cuts are not the manager's layers
};

constexpr int64_t kSizes[] = {500000, 1000000, 2000000, 4000000};

// A ring's points from its head on, to compare two cuts point for point.
std::vector<std::array<int32_t, 2>> PointsOf(const M2DSliceContour& contour)
{
    std::vector<std::array<int32_t, 2>> points;
    const M2DSliceContourPoint* p = contour.head;
    for (uint32_t i = 0; p && i < contour.pointCount; ++i, p = static_cast<const M2DSliceContourPoint*>(p->next))
        points.push_back({p->x, p->y});
    return points;
}

// Each ring's points, sorted and each once, the rings sorted: the same cut gives the same
// lists whichever point or ring a slicer starts with, whichever way it walks a ring and which
// point it repeats to close it (the two slicers here close on different points).
std::vector<std::vector<std::array<int32_t, 2>>> Rings(const M2DSliceContourLayer& layer, bool& allClosed)
{
    std::vector<std::vector<std::array<int32_t, 2>>> rings;
    for (const M2DSliceContour* c = layer.head; c; c = c->next) {
        allClosed = allClosed && c->closed;
        std::vector<std::array<int32_t, 2>> points = PointsOf(*c);
        std::sort(points.begin(), points.end());
        points.erase(std::unique(points.begin(), points.end()), points.end());
        rings.push_back(std::move(points));
    }
    std::sort(rings.begin(), rings.end());
    return rings;
}

std::string CompareWithManager(SizedPart& p)
{
    using namespace SliceViewer;
    SliceManagerImpl& manager = GetSliceManager(*p.db.GetMainDataSet());
    manager.GetSettings().ShowAllHeights = true;
    manager.SetSliceParameters({kStep, kStep, 0});
    manager.Update();
    auto* slices = dynamic_cast<PartSlices*>(SliceManagerImpl::GetPartSlices(*p.part));
    if (!slices)
        return "the part has no slices";
    const std::vector<SlicePreviewCuts::Source> sources{{p.part, p.mesh}};
    SlicePreviewCuts cuts;
    for (int step = 0; step < kSteps; ++step) {
        const int32_t layerHeight = HeightOf(step);
        M2DSlice* layer = slices->GetStack().FindSlice(layerHeight);
        if (!layer)
            return "a preview height without the manager's layer";
        layer->LoadContours();
        const int32_t plane = layer->GetZRange().reportedValue;
        p.planes.push_back(plane);
        bool closed = true;
        const auto managers = Rings(layer->GetContours().GetLayer(), closed);
        const auto previews = Rings(*cuts.Update(sources, plane).at(0), closed);
        if (managers.size() != 2 || !closed)
            return "a layer is not the torus's two closed rings";
        if (previews != managers)
            return "the preview's cut is not the manager's layer";
    }
    // The layers were only wanted for the comparison.
    p.part->RemoveProperty(kPartSlicesProperty);
    return {};
}

SizedPart& SizedPartOf(int64_t triangles)
{
    static SizedPart* parts[std::size(kSizes)] = {};
    const size_t i = size_t(std::find(std::begin(kSizes), std::end(kSizes), triangles) - std::begin(kSizes));
    SizedPart*& p = parts[i];
    if (!p) {
        p = new SizedPart;
        p->mesh = new MStlBase;
        benchmeshes::Build(*p->mesh, benchmeshes::TorusSoup(triangles, false, kShape));
        p->triangles = int64_t(p->mesh->CountTriangles());
        p->part = new CorvanCore::Part(p->mesh);
        CorvanCore::GetOrCreatePartMaterial(*p->part)->SetViewMode(SliceViewer::kSliceDisplayMode);
        p->db.MoveItemToDataSet(p->db.GetMainDataSet(), p->part, false);
        static bool installed = (SliceViewer::InstallPartSlices(), true);
        (void)installed;
        p->fault = CompareWithManager(*p);
    }
    return *p;
}

// The slicer's kept sweeps let go: a cut of a small mesh with no room for any other.
void DropKeptSweeps()
{
    static MStlBase* small = [] {
        auto* mesh = new MStlBase;
        benchmeshes::Build(*mesh, benchmeshes::TorusSoup(2000, false, kShape));
        return mesh;
    }();
    const size_t budget = SetSliceFrontEndBudget(0);
    CONTOUR_LAYER layer;
    InitContourLayer(&layer);
    SliceToContourLayer(0, small, nullptr, layer);
    ClearContourLayer(&layer);
    SetSliceFrontEndBudget(budget);
}

void ReportSized(benchmark::State& state, const SizedPart& p)
{
    state.counters["triangles"] = double(p.triangles);
    state.counters["per triangle and step"] =
        benchmark::Counter(double(p.triangles) * kSteps * double(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// range(0): triangles.
void BM_PreviewStepsOnePart(benchmark::State& state)
{
    SizedPart& p = SizedPartOf(state.range(0));
    if (!p.fault.empty()) {
        state.SkipWithError(p.fault.c_str());
        return;
    }
    const std::vector<SlicePreviewCuts::Source> sources{{p.part, p.mesh}};
    for (auto _ : state) {
        state.PauseTiming();
        DropKeptSweeps();
        state.ResumeTiming();
        SlicePreviewCuts cuts;
        for (int32_t plane : p.planes)
            benchmark::DoNotOptimize(cuts.Update(sources, plane));
    }
    ReportSized(state, p);
}
void SizedArgs(benchmark::internal::Benchmark* b)
{
    for (int64_t triangles : kSizes)
        b->Arg(triangles);
    b->Unit(benchmark::kMillisecond)->Iterations(3);
}
BENCHMARK(BM_PreviewStepsOnePart)->Apply(SizedArgs);

#ifdef CORVAN_BENCH_CGAL
using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using CgalMesh = CGAL::Surface_mesh<Kernel::Point_3>;

void BM_CgalSlicerSamePlanes(benchmark::State& state)
{
    SizedPart& p = SizedPartOf(state.range(0));
    if (!p.fault.empty()) {
        state.SkipWithError(p.fault.c_str());
        return;
    }
    CgalMesh mesh;
    benchmeshes::CopyToCgal<CgalMesh, Kernel::Point_3>(*p.mesh, mesh);
    size_t polylines = 0, open = 0;
    for (auto _ : state) {
        CGAL::Polygon_mesh_slicer<CgalMesh, Kernel> slicer(mesh);
        for (int32_t plane : p.planes) {
            std::vector<std::vector<Kernel::Point_3>> out;
            slicer(Kernel::Plane_3(0, 0, 1, -double(plane)), std::back_inserter(out));
            polylines += out.size();
            for (const auto& line : out)
                open += line.size() < 4 || line.front() != line.back();
        }
    }
    if (open || polylines != 2 * p.planes.size() * size_t(state.iterations()))
        state.SkipWithError("a plane without its two closed rings");
    ReportSized(state, p);
}
BENCHMARK(BM_CgalSlicerSamePlanes)->Apply(SizedArgs);
#endif

} // namespace
