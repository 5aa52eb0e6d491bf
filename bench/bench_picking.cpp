// Picking under the cursor on tori of 1M, 2M and 4M triangles, seen from a tilted view:
// the surface query, the hover point query (surfaces, then points and the best point), the
// triangle picker along the cursor's line (every hit and the nearest), each through the
// mesh's cached triangle tree; beside them the surface pass as a scan of every triangle,
// and CGAL's AABB tree (used here only, never by the product) with the same lines:
// all_intersected_primitives and first_intersection. Builds are timed apart and the trees'
// bytes per triangle reported. Before timing, the tree-backed surface pass is checked
// against the scan and the triangle picker's nearest hit against CGAL's first one.
// The hover searches for the nearest border point and segment run on holed tori of 1M and
// 4M triangles with about 10^5 border points each, checked against the plain scan, beside
// CGAL's 2D kd-tree (Orthogonal_k_neighbor_search) over the border points' window
// positions, and the bridge mode's hover (its border-edge query and the checks around it)
// on the same tori through a headless view; the arc walker grows noisy full circles of 36, 1000 and 10000 points.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <tuple>
#include <vector>

#include "StlBenchMeshes.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlBulkInsert.h"
#include "kernel/mesh/features/MStlSurfaceBorder.h"
#include "kernel/mesh/queries/M3DTriangleTree.h"
#include "kernel/mesh/queries/NearestFeatureTree.h"
#include "model/scene/database/DataSet.h"
#include "model/scene/database/DataSetView.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/window/Input.h"
#include "platform/win/window/Window.h"
#include "ui/mouse/PickQueries.h"
#include "ui/mouse/PickedLines.h"
#include "ui/mouse/Picker.h"
#include "ui/mouse/TrianglePicker.h"
#include "ui/mouse/construct/BridgeMode.h"
#include "ui/mouse/tests/PickerScans.h"

#include <CGAL/AABB_face_graph_triangle_primitive.h>
#include <CGAL/AABB_traits.h>
#include <CGAL/AABB_tree.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Orthogonal_k_neighbor_search.h>
#include <CGAL/Search_traits_2.h>
#include <CGAL/Surface_mesh.h>
#include "CgalBenchMeshes.h"

namespace {

using MMPoint = MMPoint3d<double>;
constexpr int kCursors = 2000;
constexpr int kChecked = 100;

// 5e-5 pixels per unit: the torus about 700 pixels across.
MMTransformMatrix View()
{
    return benchmeshes::TiltedView(5e-5);
}

// With `holed`, isolated one-triangle holes spaced so that about 10^5 border points remain
// whatever the size, and the part selected, as the nearest-feature searches want.
struct Scene {
    CorvanCore::DataSet set;
    std::unique_ptr<CorvanCore::Part> part;
    MStlBase* mesh = nullptr;
    std::vector<std::pair<int32_t, int32_t>> cursors;
    explicit Scene(int64_t triangles, bool holed = false)
    {
        const int v = 1000;
        const int u = int(triangles / (2 * v));
        const int spacing = holed ? std::max(1, int(std::lround(std::sqrt(double(u) * v / 33334.0)))) : 0;
        std::vector<int32_t> soup;
        benchmeshes::AppendTorus(soup, u, v);
        mesh = new MStlBase();
        {
            MStlBulkTriangleInsert bulk(*mesh, int64_t(soup.size() / 9));
            for (size_t t = 0; t * 9 + 9 <= soup.size(); ++t) {
                const int64_t cell = int64_t(t / 2);
                if (spacing && t % 2 == 0 && (cell / v) % spacing == 0 && (cell % v) % spacing == 0)
                    continue;
                bulk.Add(&soup[t * 9]);
            }
            bulk.Finish();
        }
        part = std::make_unique<CorvanCore::Part>(mesh);
        part->SetSelected(holed);
        set.AddItem(part.get());
        std::mt19937 random(7);
        std::uniform_int_distribution<int32_t> pixel(60, 740);
        for (int i = 0; i < kCursors; ++i)
            cursors.emplace_back(pixel(random), pixel(random));
    }
    ~Scene() { set.RemoveItem(part.get(), false); }
    // The cursor's line in world (= mesh) coordinates: from in front of the torus through
    // its depth (the single-precision line test wants the two points far apart).
    void Line(const MMTransformMatrix& view, int32_t x, int32_t y, float origin[3], float direction[3]) const
    {
        MMPoint o, d;
        view.InverseTransform(o, MMPoint(x, y, 1000), false);
        view.InverseTransform(d, MMPoint(0, 0, -2000), true);
        origin[0] = float(o.x), origin[1] = float(o.y), origin[2] = float(o.z);
        direction[0] = float(d.x), direction[1] = float(d.y), direction[2] = float(d.z);
    }
};

// Built once per size (and holed or not) for every row.
Scene& SceneOf(int64_t triangles, bool holed = false)
{
    static std::vector<std::pair<std::pair<int64_t, bool>, std::unique_ptr<Scene>>> scenes;
    for (auto& s : scenes)
        if (s.first == std::pair(triangles, holed))
            return *s.second;
    scenes.emplace_back(std::pair(triangles, holed), std::make_unique<Scene>(triangles, holed));
    return *scenes.back().second;
}

std::vector<std::tuple<int32_t, void*, double>> Rows(MSPicker& picker)
{
    std::vector<std::tuple<int32_t, void*, double>> rows;
    for (auto* n = picker.GetIntersections().head; n; n = n->next)
        rows.emplace_back(n->value.kind, n->value.elements[0], n->value.depth);
    return rows;
}

void PerPick(benchmark::State& state, double picks)
{
    state.counters["us_per_pick"] =
        benchmark::Counter(picks * 1e-6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

double TreeBuild(Scene& scene)
{
    const auto t0 = std::chrono::steady_clock::now();
    std::shared_ptr<MeshQueries::M3DTriangleTree> tree = MeshQueries::GetTriangleTree(scene.mesh);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void TreeCounters(benchmark::State& state, Scene& scene, double build)
{
    std::shared_ptr<MeshQueries::M3DTriangleTree> tree = MeshQueries::GetTriangleTree(scene.mesh);
    const double n = double(tree->CountTriangles());
    // Triangle pointer, cached box, list position; and the nodes.
    const double bytes = n * (sizeof(MStlTriangle*) + 6 * sizeof(int32_t) + sizeof(uint32_t)) +
                         double(tree->CountNodes()) * sizeof(MeshQueries::M3DTriangleTree::Node);
    state.counters["tree_build_ms"] = build * 1000;
    state.counters["build_ns_per_triangle"] = build * 1e9 / n;
    state.counters["tree_bytes_per_triangle"] = bytes / n;
}

void BM_SurfaceQuery(benchmark::State& state)
{
    Scene& scene = SceneOf(state.range(0));
    const double build = TreeBuild(scene);
    MSPicker picker(&scene.set), scan(&scene.set);
    picker.SetView(View());
    scan.SetView(View());
    for (int i = 0; i < kChecked; ++i) {
        const auto [x, y] = scene.cursors[size_t(i)];
        picker.SetCursor(x, y);
        picker.PickSurfaces();
        scan.SetCursor(x, y);
        pickerscans::LiteralSurfaces(scan);
        if (Rows(picker) != Rows(scan)) {
            state.SkipWithError("the tree-backed surface pass differs from the scan");
            return;
        }
    }
    int64_t hits = 0;
    for (auto _ : state) {
        hits = 0;
        for (const auto& [x, y] : scene.cursors) {
            picker.SetCursor(x, y);
            picker.PickSurfaces();
            hits += picker.GetIntersections().count;
        }
    }
    TreeCounters(state, scene, build);
    state.counters["hits_per_pick"] = double(hits) / kCursors;
    PerPick(state, kCursors);
}

void BM_HoverPointQuery(benchmark::State& state)
{
    Scene& scene = SceneOf(state.range(0));
    TreeBuild(scene);
    MSPicker picker(&scene.set);
    picker.SetView(View());
    picker.pickWireframe = picker.pickBorders = false;
    // The mesh's point order and point tree are built on the first pick: timed apart.
    const auto t0 = std::chrono::steady_clock::now();
    picker.SetCursor(400, 400);
    picker.PickPoints();
    state.counters["point_tree_build_ms"] =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() * 1000;
    int64_t found = 0, hits = 0;
    for (auto _ : state) {
        found = hits = 0;
        for (const auto& [x, y] : scene.cursors) {
            picker.SetCursor(x, y);
            picker.PickSurfaces();
            picker.PickPoints();
            hits += picker.GetIntersections().count;
            found += picker.FindBest(MSPicker::KIND_POINT) != nullptr;
        }
    }
    state.counters["found_per_pick"] = double(found) / kCursors;
    state.counters["hits_per_pick"] = double(hits) / kCursors;
    PerPick(state, kCursors);
}

void BM_SurfaceScan(benchmark::State& state)
{
    Scene& scene = SceneOf(state.range(0));
    MSPicker scan(&scene.set);
    scan.SetView(View());
    constexpr int kScans = 10;
    for (auto _ : state)
        for (int i = 0; i < kScans; ++i) {
            scan.SetCursor(scene.cursors[size_t(i)].first, scene.cursors[size_t(i)].second);
            pickerscans::LiteralSurfaces(scan);
        }
    PerPick(state, kScans);
}

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using CgalMesh = CGAL::Surface_mesh<Kernel::Point_3>;
using Primitive = CGAL::AABB_face_graph_triangle_primitive<CgalMesh>;
using Tree = CGAL::AABB_tree<CGAL::AABB_traits<Kernel, Primitive>>;

Kernel::Ray_3 CgalRay(const float o[3], const float d[3])
{
    return Kernel::Ray_3(Kernel::Point_3(o[0], o[1], o[2]), Kernel::Vector_3(d[0], d[1], d[2]));
}

// CGAL's copy of the scene's torus with its tree; the tree's build timed.
struct CgalScene {
    CgalMesh mesh;
    std::unique_ptr<Tree> tree;
    double build = 0;
    explicit CgalScene(Scene& scene)
    {
        benchmeshes::CopyToCgal<CgalMesh, Kernel::Point_3>(*scene.mesh, mesh);
        const auto t0 = std::chrono::steady_clock::now();
        tree = std::make_unique<Tree>(faces(mesh).first, faces(mesh).second, mesh);
        tree->build();
        build = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
};

// f(origin, direction) for the line of every cursor, `rounds` times over.
template <class F>
void ForEachLine(benchmark::State& state, Scene& scene, F&& f)
{
    const MMTransformMatrix view = View();
    for (auto _ : state)
        for (const auto& [x, y] : scene.cursors) {
            float o[3], d[3];
            scene.Line(view, x, y, o, d);
            f(o, d);
        }
}

void BM_TrianglePick(benchmark::State& state)
{
    Scene& scene = SceneOf(state.range(0));
    TreeBuild(scene);
    const MMTransformMatrix view = View();
    MStlPick pick;
    pick.AddMesh(scene.mesh);
    {
        // The nearest hit against CGAL's first intersection along the same lines.
        CgalScene cgal(scene);
        for (int i = 0; i < kChecked; ++i) {
            float o[3], d[3];
            scene.Line(view, scene.cursors[size_t(i)].first, scene.cursors[size_t(i)].second, o, d);
            pick.SetRay(o, d, true, true);
            pick.Pick();
            const auto first = cgal.tree->first_intersection(CgalRay(o, d));
            const Kernel::Point_3* p = first ? boost::get<Kernel::Point_3>(&first->first) : nullptr;
            bool same = pick.HasHit() == (p != nullptr);
            if (same && p) {
                float h[3];
                pick.GetHitPoint(h);
                same = std::fabs(h[0] - p->x()) + std::fabs(h[1] - p->y()) + std::fabs(h[2] - p->z()) < 64;
            }
            if (!same) {
                state.SkipWithError("the nearest hit differs from CGAL's first intersection");
                return;
            }
        }
    }
    int64_t hits = 0;
    ForEachLine(state, scene, [&](const float o[3], const float d[3]) {
        pick.SetRay(o, d, true, true);
        pick.Pick();
        hits += int64_t(pick.GetHitTriangles().size());
    });
    state.counters["hits_per_pick"] = double(hits) / (kCursors * double(state.iterations()));
    PerPick(state, kCursors);
}

void BM_CgalAllIntersected(benchmark::State& state)
{
    Scene& scene = SceneOf(state.range(0));
    CgalScene cgal(scene);
    std::vector<Tree::Primitive_id> found;
    int64_t hits = 0;
    ForEachLine(state, scene, [&](const float o[3], const float d[3]) {
        found.clear();
        cgal.tree->all_intersected_primitives(CgalRay(o, d), std::back_inserter(found));
        hits += int64_t(found.size());
    });
    const double n = double(scene.mesh->CountTriangles());
    state.counters["tree_build_ms"] = cgal.build * 1000;
    state.counters["build_ns_per_triangle"] = cgal.build * 1e9 / n;
    // A primitive each and about as many nodes, each a box and two links.
    state.counters["tree_bytes_per_triangle"] = double(sizeof(Primitive) + sizeof(CGAL::Bbox_3) + 2 * sizeof(void*));
    state.counters["hits_per_pick"] = double(hits) / (kCursors * double(state.iterations()));
    PerPick(state, kCursors);
}

void BM_CgalFirstIntersection(benchmark::State& state)
{
    Scene& scene = SceneOf(state.range(0));
    CgalScene cgal(scene);
    int64_t found = 0;
    ForEachLine(state, scene, [&](const float o[3], const float d[3]) {
        found += bool(cgal.tree->first_intersection(CgalRay(o, d)));
    });
    state.counters["found_per_pick"] = double(found) / (kCursors * double(state.iterations()));
    PerPick(state, kCursors);
}

// ---- nearest border point and segment ----

// The border, then the search trees, built once and timed apart.
void PrepareNearest(benchmark::State& state, Scene& scene)
{
    auto t0 = std::chrono::steady_clock::now();
    const int segments = scene.mesh->GetSurfaceBorder(true).GetSegmentCount();
    const double border = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    t0 = std::chrono::steady_clock::now();
    MeshQueries::GetNearestFeatureTree(scene.mesh);
    const double trees = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.counters["border_segments"] = segments;
    state.counters["border_ms"] = border * 1000;
    state.counters["trees_build_ms"] = trees * 1000;
}

// A picker on the scene, its border and trees built first.
std::unique_ptr<MSPicker> NearestPicker(benchmark::State& state, Scene& scene)
{
    PrepareNearest(state, scene);
    auto picker = std::make_unique<MSPicker>(&scene.set);
    picker->SetView(View());
    return picker;
}

void BM_NearestBorderPoint(benchmark::State& state)
{
    Scene& scene = SceneOf(state.range(0), true);
    std::unique_ptr<MSPicker> searcher = NearestPicker(state, scene);
    MSPicker& picker = *searcher;
    for (int i = 0; i < kChecked; ++i) {
        const auto [x, y] = scene.cursors[size_t(i)];
        CorvanCore::IPickable *a = nullptr, *b = nullptr;
        if (PickQueries::FindNearestFreePoint(x, y, picker, PickQueries::NEAREST_BORDER_POINTS, a) !=
            pickerscans::LiteralNearestFreePoint(x, y, picker, PickQueries::NEAREST_BORDER_POINTS, b)) {
            state.SkipWithError("the tree search differs from the scan");
            return;
        }
    }
    int64_t found = 0;
    for (auto _ : state)
        for (const auto& [x, y] : scene.cursors) {
            CorvanCore::IPickable* item = nullptr;
            found += PickQueries::FindNearestFreePoint(x, y, picker, PickQueries::NEAREST_BORDER_POINTS, item) !=
                     nullptr;
        }
    state.counters["found_per_pick"] = double(found) / (kCursors * double(state.iterations()));
    PerPick(state, kCursors);
}

void BM_NearestBorderSegment(benchmark::State& state)
{
    Scene& scene = SceneOf(state.range(0), true);
    std::unique_ptr<MSPicker> searcher = NearestPicker(state, scene);
    MSPicker& picker = *searcher;
    for (int i = 0; i < kChecked; ++i) {
        const auto [x, y] = scene.cursors[size_t(i)];
        MStlPoint *a1 = nullptr, *a2 = nullptr, *b1 = nullptr, *b2 = nullptr;
        CorvanCore::IPickable *a = nullptr, *b = nullptr;
        PickQueries::FindNearestBorderSegment(x, y, picker, a1, a2, a);
        pickerscans::LiteralNearestBorderSegment(x, y, picker, b1, b2, b);
        if (a1 != b1 || a2 != b2) {
            state.SkipWithError("the tree search differs from the scan");
            return;
        }
    }
    for (auto _ : state)
        for (const auto& [x, y] : scene.cursors) {
            MStlPoint *first = nullptr, *second = nullptr;
            CorvanCore::IPickable* item = nullptr;
            benchmark::DoNotOptimize(PickQueries::FindNearestBorderSegment(x, y, picker, first, second, item));
        }
    PerPick(state, kCursors);
}

// The plain walk of every border point, for scale.
void BM_NearestBorderPointScan(benchmark::State& state)
{
    Scene& scene = SceneOf(state.range(0), true);
    std::unique_ptr<MSPicker> searcher = NearestPicker(state, scene);
    MSPicker& picker = *searcher;
    constexpr int kScans = 20;
    for (auto _ : state)
        for (int i = 0; i < kScans; ++i) {
            CorvanCore::IPickable* item = nullptr;
            benchmark::DoNotOptimize(pickerscans::LiteralNearestFreePoint(
                scene.cursors[size_t(i)].first, scene.cursors[size_t(i)].second, picker,
                PickQueries::NEAREST_BORDER_POINTS, item));
        }
    PerPick(state, kScans);
}

// A headless 800 x 800 view of the scene's data set, tilted as View() is, the torus filling it.
class HoverView : public CWnd, public CorvanCore::DataSetView {
public:
    explicit HoverView(Scene& scene) : m_set(scene.set)
    {
        CreateEx(0, L"Message", L"view", WS_POPUP | WS_VISIBLE, 0, 0, 800, 800, nullptr, 0);
        CorvanCore::ViewPoint& camera = m_set.GetViewPoint();
        const double r = std::max(scene.mesh->GetBoundingBoxMaxX(), scene.mesh->GetBoundingBoxMaxY()) * 1.1;
        camera.SetViewportRect(0, 0, 800, 800);
        camera.SetViewWindow(-r, -r, r, r);
        camera.SetDepthRange(-4 * r, 4 * r);
        camera.SetAngles(30, 20, 0);
    }
    ~HoverView() override { DestroyWindow(); }
    CorvanCore::DataSet* GetDataSet() override { return &m_set; }
    void RequestRedraw() override {}
    void RequestOverlayRedraw() override {}

private:
    CorvanCore::DataSet& m_set;
};

// Each pointer move of the bridge mode over the holed torus, with a first edge chosen so
// that every candidate is also checked against it.
void BM_BridgeHover(benchmark::State& state)
{
    Scene& scene = SceneOf(state.range(0), true);
    PrepareNearest(state, scene);
    HoverView view(scene);
    MMouseCreateBridge bridge(&view);
    bridge.OnLButtonDown(MK_LBUTTON, POINT{400, 400});
    if (!bridge.GetFirstEdge().IsComplete()) {
        state.SkipWithError("no first edge");
        return;
    }
    int64_t previewed = 0;
    for (auto _ : state)
        for (const auto& [x, y] : scene.cursors) {
            bridge.OnMove(0, POINT{x, y});
            previewed += bridge.GetHoverEdge().IsComplete();
        }
    state.counters["previewed_per_hover"] = double(previewed) / (kCursors * double(state.iterations()));
    PerPick(state, kCursors);
}

using Traits2 = CGAL::Search_traits_2<Kernel>;
using NearestSearch = CGAL::Orthogonal_k_neighbor_search<Traits2>;

// CGAL's kd-tree over the border points' window positions (projected once, build timed
// apart), one nearest neighbour per cursor; its distances checked against ours.
void BM_CgalNearestProjected(benchmark::State& state)
{
    Scene& scene = SceneOf(state.range(0), true);
    scene.mesh->GetSurfaceBorder(true);
    const MMTransformMatrix view = View();
    auto t0 = std::chrono::steady_clock::now();
    std::vector<Kernel::Point_2> projected;
    for (MStlSurfaceBorderContour* c = scene.mesh->GetSurfaceBorder(true).GetFirst(); c; c = c->next) {
        MStlContourPoint* r = c->GetFirst();
        for (int32_t k = 0; r && k < c->GetCount(); ++k, r = r->next) {
            MMPoint w;
            view.Transform(w, MMPoint(r->point->x, r->point->y, r->point->z), false);
            projected.emplace_back(w.x, w.y);
        }
    }
    const double projection = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    t0 = std::chrono::steady_clock::now();
    NearestSearch::Tree tree(projected.begin(), projected.end());
    tree.build();
    const double build = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    MSPicker picker(&scene.set);
    picker.SetView(view);
    for (int i = 0; i < kChecked; ++i) {
        const auto [x, y] = scene.cursors[size_t(i)];
        NearestSearch search(tree, Kernel::Point_2(x, y), 1);
        CorvanCore::IPickable* item = nullptr;
        MStlPoint* ours = PickQueries::FindNearestFreePoint(x, y, picker, PickQueries::NEAREST_BORDER_POINTS, item);
        MMPoint w;
        view.Transform(w, MMPoint(ours->x, ours->y, ours->z), false);
        if (std::fabs(std::sqrt(search.begin()->second) - std::hypot(w.x - x, w.y - y)) > 1e-3) {
            state.SkipWithError("CGAL's nearest neighbour lies at another distance");
            return;
        }
    }
    double sum = 0;
    for (auto _ : state)
        for (const auto& [x, y] : scene.cursors) {
            NearestSearch search(tree, Kernel::Point_2(x, y), 1);
            sum += search.begin()->second;
        }
    benchmark::DoNotOptimize(sum);
    state.counters["projection_ms"] = projection * 1000;
    state.counters["tree_build_ms"] = build * 1000;
    state.counters["points"] = double(projected.size());
    PerPick(state, kCursors);
}

// ---- arcs ----

// A full circle of n points, 50 mm in radius, off by up to 20 units from the circle (well
// inside the 0.01 mm and 0.05 mm tolerances), grown from its first segment.
void BM_ArcWalk(benchmark::State& state)
{
    const int n = int(state.range(0));
    std::vector<MMPoint> ring;
    std::mt19937 random(9);
    std::uniform_real_distribution<double> noise(-20, 20);
    for (int k = 0; k < n; ++k) {
        const double a = 2 * M_PI * k / n, r = 500000 + noise(random);
        ring.emplace_back(std::round(r * std::cos(a)), std::round(r * std::sin(a)), std::round(noise(random)));
    }
    const MMPoint* first = ring.data();
    const MMPoint* last = first + n - 1;
    const auto next = [&](const MMPoint* p) { return p == last ? first : p + 1; };
    const auto prev = [&](const MMPoint* p) { return p == first ? last : p - 1; };
    const auto pointOf = [](const MMPoint* p) { return *p; };
    bool closed = false;
    for (auto _ : state) {
        MMArc arc;
        closed = PickedLines::GrowArc(first, next, prev, pointOf, 100.0, 500.0, 10000.0, int64_t(n), arc) &&
                 arc.start == arc.end;
    }
    if (!closed)
        state.SkipWithError("the ring did not close");
    state.counters["us_per_point"] =
        benchmark::Counter(n * 1e-6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(BM_NearestBorderPoint)->Arg(1000000)->Arg(4000000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_NearestBorderSegment)->Arg(1000000)->Arg(4000000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_BridgeHover)->Arg(1000000)->Arg(4000000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CgalNearestProjected)->Arg(1000000)->Arg(4000000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_NearestBorderPointScan)->Arg(1000000)->Arg(4000000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ArcWalk)->Arg(36)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

#define PICK_SIZES ->Arg(1000000)->Arg(2000000)->Arg(4000000)->Unit(benchmark::kMillisecond)->Iterations(1)
BENCHMARK(BM_SurfaceQuery) PICK_SIZES;
BENCHMARK(BM_HoverPointQuery) PICK_SIZES;
BENCHMARK(BM_TrianglePick) PICK_SIZES;
BENCHMARK(BM_CgalAllIntersected) PICK_SIZES;
BENCHMARK(BM_CgalFirstIntersection) PICK_SIZES;
BENCHMARK(BM_SurfaceScan) PICK_SIZES;
