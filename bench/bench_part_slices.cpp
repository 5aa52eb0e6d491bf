// A part shown as slices: the slice manager's Update cutting every layer of a 1M- and a
// 4M-triangle torus (100 mm tall) at 500 and 2000 layers, from a part without slices each
// time, beside CGAL's Polygon_mesh_slicer cutting the same planes (its tree built once per
// run). Before timing, every height must have its layer, with contours, all closed; CGAL's
// cut of each plane must be the torus's two closed rings.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "StlBenchMeshes.h"
#include "kernel/mesh/core/MStlBase.h"
#include "model/scene/database/Database.h"
#include "model/scene/items/Material.h"
#include "model/scene/parts/Part.h"
#include "slicing/layers/M2DSliceStack.h"
#include "slicing/layers/M2DSliceStackCaching.h"
#include "ui/sliceviewer/PartSlices.h"
#include "ui/sliceviewer/SliceManager.h"

#ifdef CORVAN_BENCH_CGAL
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_slicer.h>
#include <CGAL/Surface_mesh.h>

#include "CgalBenchMeshes.h"
#endif

namespace {

using namespace SliceViewer;

const benchmeshes::TorusShape kShape{1500000, 500000, 0, 0}; // 150 mm and 50 mm: 100 mm tall
constexpr int32_t kHeight = 1000000;

// A data set with one torus part in slice display; never freed (the meshes stand on
// process-wide stores).
struct Platform {
    CorvanCore::Database db;
    CorvanCore::Part* part = nullptr;
    int64_t triangles = 0;
};

Platform& PlatformOf(int64_t triangles)
{
    static Platform* platforms[2] = {nullptr, nullptr};
    Platform*& p = platforms[triangles > 1000000 ? 1 : 0];
    if (!p) {
        p = new Platform;
        auto* mesh = new MStlBase;
        benchmeshes::Build(*mesh, benchmeshes::TorusSoup(triangles, false, kShape));
        p->triangles = int64_t(mesh->CountTriangles());
        p->part = new CorvanCore::Part(mesh);
        CorvanCore::GetOrCreatePartMaterial(*p->part)->SetViewMode(kSliceDisplayMode);
        p->db.MoveItemToDataSet(p->db.GetMainDataSet(), p->part, false);
        static bool installed = (InstallPartSlices(), true);
        (void)installed;
    }
    return *p;
}

SliceManagerImpl& ManagerOf(Platform& platform, int32_t layers)
{
    SliceManagerImpl& manager = GetSliceManager(*platform.db.GetMainDataSet());
    manager.GetSettings().ShowAllHeights = true;
    const int32_t t = kHeight / layers;
    manager.SetSliceParameters({t, t, 0});
    return manager;
}

// Empty when every height of the manager has a layer of the part with contours, all closed.
std::string CheckLayers(SliceManagerImpl& manager, CorvanCore::Part& part, int32_t layers)
{
    auto* slices = dynamic_cast<PartSlices*>(SliceManagerImpl::GetPartSlices(part));
    if (!slices)
        return "the part has no slices";
    const std::vector<int32_t> heights = manager.GetAllHeights();
    if (heights.size() + 1 < size_t(layers) || heights.size() > size_t(layers) + 1)
        return "not one height per layer";
    if (slices->GetStack().GetSliceCount() != heights.size())
        return "not one layer per height";
    for (int32_t h : heights) {
        M2DSlice* layer = slices->GetStack().FindSlice(h);
        if (!layer)
            return "a height without its layer";
        layer->LoadContours();
        if (!layer->GetContours().GetLayer().head || !layer->AllContoursClosed())
            return "a layer without contours or with an open one";
    }
    return {};
}

// range(0): triangles; range(1): layers.
void BM_UpdateAllHeights(benchmark::State& state)
{
    Platform& platform = PlatformOf(state.range(0));
    const int32_t layers = int32_t(state.range(1));
    SliceManagerImpl& manager = ManagerOf(platform, layers);
    platform.part->RemoveProperty(kPartSlicesProperty);
    manager.Update();
    if (const std::string fault = CheckLayers(manager, *platform.part, layers); !fault.empty()) {
        state.SkipWithError(fault.c_str());
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        platform.part->RemoveProperty(kPartSlicesProperty);
        state.ResumeTiming();
        manager.Update();
    }
    state.counters["layers"] = double(manager.GetAllHeights().size());
    state.counters["per triangle"] = benchmark::Counter(double(platform.triangles) * double(state.iterations()),
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_UpdateAllHeights)
    ->ArgsProduct({{1000000, 4000000}, {500, 2000}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

#ifdef CORVAN_BENCH_CGAL
using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using CgalMesh = CGAL::Surface_mesh<Kernel::Point_3>;

CgalMesh& CgalPart(Platform& platform)
{
    static CgalMesh* meshes[2] = {nullptr, nullptr};
    CgalMesh*& m = meshes[platform.triangles > 1000000 ? 1 : 0];
    if (!m) {
        m = new CgalMesh;
        benchmeshes::CopyToCgal<CgalMesh, Kernel::Point_3>(*platform.part->GetStl(), *m);
    }
    return *m;
}

// The planes through the middles of the manager's layers.
void BM_CgalSlicerSameHeights(benchmark::State& state)
{
    Platform& platform = PlatformOf(state.range(0));
    const int32_t layers = int32_t(state.range(1));
    SliceManagerImpl& manager = ManagerOf(platform, layers);
    manager.Update();
    const int32_t t = kHeight / layers;
    std::vector<double> planes;
    for (int32_t h : manager.GetAllHeights())
        planes.push_back(double(M2DSliceZRange(h, t).reportedValue));
    CgalMesh& mesh = CgalPart(platform);
    size_t polylines = 0, open = 0;
    for (auto _ : state) {
        CGAL::Polygon_mesh_slicer<CgalMesh, Kernel> slicer(mesh);
        for (double z : planes) {
            std::vector<std::vector<Kernel::Point_3>> out;
            slicer(Kernel::Plane_3(0, 0, 1, -z), std::back_inserter(out));
            polylines += out.size();
            for (const auto& line : out)
                open += line.size() < 4 || line.front() != line.back();
        }
    }
    // Every plane crosses the torus in two closed rings.
    if (open || polylines != 2 * planes.size() * size_t(state.iterations()))
        state.SkipWithError("a plane without its two closed rings");
    state.counters["polylines"] = double(polylines);
    state.counters["per triangle"] = benchmark::Counter(double(platform.triangles) * double(state.iterations()),
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CgalSlicerSameHeights)
    ->ArgsProduct({{1000000, 4000000}, {500, 2000}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
#endif

} // namespace
