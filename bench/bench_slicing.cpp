// Whole parts sliced through the sliceable item into a slice stack: a 1M-triangle torus
// 100 mm tall at 0.1 mm (1000 layers), standard, placed and compact, upward and downward,
// beside CGAL's Polygon_mesh_slicer cutting the same planes (its tree built once per run).
// The single-level front end cuts the same levels call by call. A lattice of about 10^5
// beams is sliced through its item, and the union of one layer's beam sections is measured
// beside Clipper's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "StlBenchMeshes.h"
#include "kernel/formats/MStlBaseElementInfo.h"
#include "kernel/geometry/transforms/MMTransform.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/features/MStlGraph.h"
#include "kernel/mesh/storage/MStlHybrid.h"
#include "slicing/operations/M2DSliceOperators.h"
#include "slicing/operations/MSliceContourUnion.h"
#include "slicing/layers/M2DSliceStack.h"
#include "slicing/slicer/MSliceFrontEnds.h"
#include "slicing/slicer/MSliceableStlBase.h"
#include "slicing/slicer/SlicerStlGraphEdge.h"

#ifdef CORVAN_BENCH_CGAL
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_slicer.h>
#include <CGAL/Surface_mesh.h>

#include "CgalBenchMeshes.h"
#endif
#ifdef CORVAN_BENCH_CLIPPER
#include <polyclipping/clipper.hpp>
#endif

namespace {

constexpr int32_t kLayer = 1000; // 0.1 mm
const benchmeshes::TorusShape kShape{1500000, 500000, 0, 0}; // 150 mm and 50 mm: 100 mm tall

// Meshes are never freed at exit (they stand on process-wide stores).
MStlBase& Part(int storage)
{
    static MStlBase* parts[2] = {nullptr, nullptr};
    MStlBase*& m = parts[storage == 1 ? 1 : 0];
    if (!m) {
        m = new MStlBase;
        benchmeshes::Build(*m, benchmeshes::TorusSoup(1000000, false, kShape));
        if (storage == 1)
            m->GetHybrid().SetStorageState(MStlStorageState::Compact);
    }
    return *m;
}

const MMTransform* Placement(bool placed)
{
    static MMTransformMatrix* t = [] {
        auto* m = new MMTransformMatrix;
        m->SetRotationAroundAxis({0, 0, 0}, {0, 0, 1}, 0.4);
        m->Translate(MMPoint3d<double>(1234567, -765432, 0));
        return m;
    }();
    return placed ? t : nullptr;
}

// Layer bottoms covering the part, in slicing order.
std::vector<int32_t> Heights(bool up)
{
    std::vector<int32_t> h;
    for (int32_t z = -500000; z < 500000; z += kLayer)
        h.push_back(z);
    if (!up)
        std::reverse(h.begin(), h.end());
    return h;
}

// A layer through the part has contours, all closed: counted in the loop, checked after it.
bool Sound(M2DSlice& slice)
{
    const M2DSliceContourLayer& layer = slice.GetContours().GetLayer();
    return layer.GetCount() > 0 && AllContoursClosed(layer);
}

// range(0): 0 standard, 1 compact, 2 placed standard; range(1): 1 upward, 0 downward.
void BM_ItemStack(benchmark::State& state)
{
    const int kind = int(state.range(0));
    MStlBase& mesh = Part(kind == 1 ? 1 : 0);
    const std::vector<int32_t> heights = Heights(state.range(1) != 0);
    size_t points = 0, unsound = 0;
    for (auto _ : state) {
        MSliceableStlBase item(Placement(kind == 2), &mesh);
        M2DSliceStack stack;
        stack.SetCachingStrategy(M2DSliceStack::NoTempFiles);
        for (int32_t h : heights) {
            M2DSlice slice(M2DSliceZRange(h, kLayer));
            ISliceable::ContextSlice context;
            context.target = &slice;
            context.layerZRange = slice.GetZRange();
            item.Slice(context);
            unsound += !Sound(slice);
            stack.AddSlice(slice, true);
        }
        points = stack.GetSliceCount();
    }
    if (unsound || points != heights.size())
        state.SkipWithError("a layer missing, without contours or with an open one");
    state.counters["layers"] = double(points);
    state.counters["per layer"] = benchmark::Counter(double(heights.size()) * double(state.iterations()),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ItemStack)
    ->ArgsProduct({{0, 1, 2}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

// The same levels, one front-end call each.
void BM_FrontEndLevels(benchmark::State& state)
{
    MStlBase& mesh = Part(0);
    const std::vector<int32_t> heights = Heights(true);
    for (auto _ : state) {
        for (int32_t h : heights) {
            LIST_CONTOUR layer;
            SliceToHatchLayer(M2DSliceZRange(h, kLayer).reportedValue, &mesh, Placement(state.range(0) != 0), layer);
            ClearListContour(&layer);
        }
    }
    state.counters["per level"] = benchmark::Counter(double(heights.size()) * double(state.iterations()),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrontEndLevels)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);

#ifdef CORVAN_BENCH_CGAL
using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using CgalMesh = CGAL::Surface_mesh<Kernel::Point_3>;

CgalMesh& CgalPart()
{
    static CgalMesh& mesh = []() -> CgalMesh& {
        auto* m = new CgalMesh;
        benchmeshes::CopyToCgal<CgalMesh, Kernel::Point_3>(Part(0), *m);
        return *m;
    }();
    return mesh;
}

void BM_CgalSlicerStack(benchmark::State& state)
{
    CgalMesh& mesh = CgalPart();
    const std::vector<int32_t> heights = Heights(state.range(0) != 0);
    size_t polylines = 0;
    for (auto _ : state) {
        CGAL::Polygon_mesh_slicer<CgalMesh, Kernel> slicer(mesh);
        for (int32_t h : heights) {
            std::vector<std::vector<Kernel::Point_3>> out;
            slicer(Kernel::Plane_3(0, 0, 1, -double(M2DSliceZRange(h, kLayer).reportedValue)), std::back_inserter(out));
            polylines += out.size();
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.counters["polylines"] = double(polylines);
    state.counters["per layer"] = benchmark::Counter(double(heights.size()) * double(state.iterations()),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CgalSlicerStack)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1);
#endif

// ---- beams ----

constexpr int kLattice = 33;        // 33^3 nodes, 3 * 33^2 * 32 = 104544 edges
constexpr int32_t kSpacing = 20000; // 2 mm
constexpr int32_t kDiameter = 600;  // 0.6 mm

MStlBase& Lattice()
{
    static MStlBase* m = [] {
        auto* mesh = new MStlBase;
        std::vector<MStlPoint*> node(size_t(kLattice) * kLattice * kLattice);
        auto at = [&](int i, int j, int k) -> MStlPoint*& { return node[(size_t(k) * kLattice + j) * kLattice + i]; };
        for (int k = 0; k < kLattice; ++k)
            for (int j = 0; j < kLattice; ++j)
                for (int i = 0; i < kLattice; ++i)
                    at(i, j, k) = mesh->AddPoint(i * kSpacing, j * kSpacing, k * kSpacing);
        MStlGraphEdgeList& edges = mesh->GetGraphFeature()->NewGraph()->GetEdges();
        for (int k = 0; k < kLattice; ++k)
            for (int j = 0; j < kLattice; ++j)
                for (int i = 0; i < kLattice; ++i) {
                    if (i + 1 < kLattice)
                        edges.AddEdge(at(i, j, k), at(i + 1, j, k));
                    if (j + 1 < kLattice)
                        edges.AddEdge(at(i, j, k), at(i, j + 1, k));
                    if (k + 1 < kLattice)
                        edges.AddEdge(at(i, j, k), at(i, j, k + 1));
                }
        MStlBaseElementInfoStlDependency* info = GetElementInfo(mesh, true)->data;
        info->Diameter1 = info->Diameter2 = kDiameter;
        info->Tolerance = 100;
        return mesh;
    }();
    return *m;
}

// Layers of 0.1 mm through the lattice, every beam visited only while a layer crosses it.
void BM_BeamLattice(benchmark::State& state)
{
    MStlBase& mesh = Lattice();
    const int32_t top = (kLattice - 1) * kSpacing;
    // A band of 8 mm (80 layers) across four node planes.
    std::vector<int32_t> heights;
    for (int32_t z = top / 2 - 40000; z < top / 2 + 40000; z += kLayer)
        heights.push_back(z);
    size_t unsound = 0;
    for (auto _ : state) {
        MSliceableStlBase item(nullptr, &mesh);
        for (int32_t h : heights) {
            M2DSlice slice(M2DSliceZRange(h, kLayer));
            ISliceable::ContextSlice context;
            context.target = &slice;
            context.layerZRange = slice.GetZRange();
            item.Slice(context);
            unsound += !Sound(slice);
        }
    }
    if (unsound)
        state.SkipWithError("a layer without contours or with an open one");
    state.counters["edges"] = 3.0 * kLattice * kLattice * (kLattice - 1);
    state.counters["per layer"] = benchmark::Counter(double(heights.size()) * double(state.iterations()),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BeamLattice)->Unit(benchmark::kMillisecond)->Iterations(1);

// The beam sections of one layer, not united: through a node plane (arg 1) or between (0).
const M2DSliceContourLayer& Sections(bool nodePlane)
{
    static M2DSliceContourLayer* layers[2] = {nullptr, nullptr};
    M2DSliceContourLayer*& layer = layers[nodePlane ? 1 : 0];
    if (layer)
        return *layer;
    layer = new M2DSliceContourLayer;
    const int32_t z = (kLattice / 2) * kSpacing + (nodePlane ? 100 : kSpacing / 2);
    MStlBase& mesh = Lattice();
    VisitStlGraphEdges(mesh.GetGraphFeature(), [&](MStlGraphEdge* e) {
        SlicerStlGraphEdge beam;
        beam.SetDiameters(kDiameter, kDiameter);
        beam.SetEnds(MMPoint3d<double>(e->first->x, e->first->y, e->first->z),
                     MMPoint3d<double>(e->second->x, e->second->y, e->second->z));
        beam.SetTolerance(100);
        beam.ComputeZExtent();
        if (z < beam.GetZMin() || z > beam.GetZMax())
            return;
        beam.ComputeLocalFrame();
        M2DSlice slice;
        ISliceable::ContextSlice context;
        context.target = &slice;
        context.layerZRange = M2DSliceZRange(z);
        beam.Slice(context);
        M2DSliceContoursAccess c = slice.EditContours();
        TransferContours(*c, *layer, true);
    });
    return *layer;
}

#ifdef CORVAN_BENCH_CLIPPER
ClipperLib::Paths PathsOf(const M2DSliceContourLayer& layer)
{
    ClipperLib::Paths paths;
    for (const M2DSliceContour* c = layer.head; c; c = c->next) {
        ClipperLib::Path path;
        const M2DSliceContourPoint* p = c->head;
        for (uint32_t i = 0; i < c->pointCount; ++i, p = M2DSliceContour::Next(p))
            path.push_back(ClipperLib::IntPoint(p->x, p->y));
        paths.push_back(std::move(path));
    }
    return paths;
}

ClipperLib::Paths ClipperUnion(const ClipperLib::Paths& paths)
{
    ClipperLib::Clipper clipper;
    clipper.AddPaths(paths, ClipperLib::ptSubject, true);
    ClipperLib::Paths solution;
    clipper.Execute(ClipperLib::ctUnion, solution, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    return solution;
}

// Net area of a set of outlines (holes count against their outlines in either orientation).
double NetArea(const ClipperLib::Paths& paths)
{
    double sum = 0;
    for (const ClipperLib::Path& path : paths)
        sum += ClipperLib::Area(path);
    return std::abs(sum);
}
#endif

void BM_BeamUnion(benchmark::State& state)
{
    const M2DSliceContourLayer& sections = Sections(state.range(0) != 0);
    size_t out = 0;
    uint64_t h = 1469598103934665603ull;
    for (auto _ : state) {
        // The union works in place: each run gets a fresh copy of the sections, untimed
        // (Clipper's paths are made before its loop too).
        state.PauseTiming();
        M2DSliceContourLayer layer;
        CopyContours(sections, layer);
        state.ResumeTiming();
        UniteOverlappingContours(layer);
        out = layer.GetCount();
        // A fingerprint of the outlines, untimed: two builds that print the same one gave
        // the same contours in the same order.
        state.PauseTiming();
        h = 1469598103934665603ull;
        for (const M2DSliceContour* c = layer.head; c; c = c->next) {
            const M2DSliceContourPoint* p = c->head;
            for (uint32_t i = 0; i < c->pointCount; ++i, p = M2DSliceContour::Next(p))
                h = (h ^ uint64_t(uint32_t(p->x)) ^ (uint64_t(uint32_t(p->y)) << 32)) * 1099511628211ull;
            h = (h ^ 77) * 1099511628211ull;
        }
        state.ResumeTiming();
    }
#ifdef CORVAN_BENCH_CLIPPER
    // The outlines must be Clipper's: as many, covering the same area up to the points'
    // rounding to the grid and the clean-up's removal of nearly collinear points (about
    // 1e-4 of the area here).
    {
        M2DSliceContourLayer layer;
        CopyContours(sections, layer);
        UniteOverlappingContours(layer);
        const ClipperLib::Paths theirs = ClipperUnion(PathsOf(sections));
        const double ours = NetArea(PathsOf(layer)), expected = NetArea(theirs);
        if (layer.GetCount() != theirs.size() || std::abs(ours - expected) > 5e-4 * expected)
            state.SkipWithError("the union's outlines differ from Clipper's");
    }
#endif
    state.counters["sections"] = double(sections.GetCount());
    state.counters["outlines"] = double(out);
    state.counters["hash"] = double(h % 1000000007ull);
}
BENCHMARK(BM_BeamUnion)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

#ifdef CORVAN_BENCH_CLIPPER
void BM_BeamUnionClipper(benchmark::State& state)
{
    const ClipperLib::Paths paths = PathsOf(Sections(state.range(0) != 0));
    size_t out = 0;
    for (auto _ : state)
        out = ClipperUnion(paths).size();
    state.counters["outlines"] = double(out);
}
BENCHMARK(BM_BeamUnionClipper)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
#endif

} // namespace

namespace {

// The item's time per layer through a cylinder of one cross-section (2000 crossing triangles
// a layer) 125 mm to 500 mm tall (250k to 1M triangles), at 1 mm: flat when no layer looks at
// the whole mesh.
void BM_ItemHeight(benchmark::State& state)
{
    static int built = 0;
    static MStlBase* mesh = nullptr;
    const int scale = int(state.range(0));
    if (built != scale) {
        mesh = new MStlBase; // kept: meshes stand on process-wide stores
        benchmeshes::Build(*mesh, benchmeshes::CylinderSoup(1000, 125 * scale, 10000, 500000));
        built = scale;
    }
    std::vector<int32_t> heights;
    for (int32_t h = 1234; h < 125 * scale * 10000; h += 10000)
        heights.push_back(h);
    size_t unsound = 0;
    for (auto _ : state) {
        MSliceableStlBase item(nullptr, mesh);
        for (int32_t h : heights) {
            M2DSlice slice(M2DSliceZRange(h, 10000));
            ISliceable::ContextSlice context;
            context.target = &slice;
            context.layerZRange = slice.GetZRange();
            item.Slice(context);
            unsound += !Sound(slice);
        }
    }
    if (unsound)
        state.SkipWithError("a layer without contours or with an open one");
    state.counters["triangles"] = double(mesh->CountTriangles());
    state.counters["per layer"] = benchmark::Counter(double(heights.size()) * double(state.iterations()),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ItemHeight)->DenseRange(1, 4)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
