// Triangle search trees of large meshes (built once, n log n), two placed copies
// intersected sequentially and in parallel, the clearance marking of two parts a tenth of a
// millimetre apart beside CGAL's AABB tree doing the same (CGAL only here, never in the
// product), the colour adjustment and the removal of identical triangles (both linear).
#include <benchmark/benchmark.h>

#include <CGAL/AABB_face_graph_triangle_primitive.h>
#include <CGAL/AABB_traits.h>
#include <CGAL/AABB_tree.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Rigid_triangle_mesh_collision_detection.h>
#include <CGAL/Surface_mesh.h>
#include <CGAL/squared_distance_3.h>
#include <omp.h>

#include <chrono>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "CgalBenchMeshes.h"
#include "StlBenchMeshes.h"
#include "kernel/mesh/queries/M3DTriangleTree.h"
#include "kernel/mesh/queries/TriangleClearance.h"
#include "kernel/mesh/regions/MStlMarkTriangles.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/features/MStlTriangleColors.h"
#include "model/operations/parts/ColorOperations.h"
#include "model/operations/parts/OperationCollisionDetection.h"
#include "model/scene/core/Application.h"
#include "model/scene/database/Database.h"
#include "model/scene/parts/MarkingTransfer.h"
#include "model/scene/parts/Part.h"
#include "platform/mfc/CWinApp.h"
#include "ui/tooldialogs/analysis/CollisionRun.h"

namespace {

// A torus of about n triangles.
MStlBase* Torus(int64_t n)
{
    // The caller owns the returned mesh.
    auto* m = new MStlBase();
    benchmeshes::Build(*m, benchmeshes::TorusSoup(n, false));
    return m;
}

// One mesh per size (and copy: the clearance pairs want two meshes) for the whole program.
MStlBase* SharedTorus(int64_t n, int copy = 0)
{
    // The map owns the meshes until the program ends, so the returned pointers stay valid between
    // benchmarks. A benchmark that changes a mesh, its marks or its colours changes it for those
    // that run later with the same key.
    static std::map<std::pair<int64_t, int>, std::unique_ptr<MStlBase>> meshes;
    auto& m = meshes[{n, copy}];
    if (!m)
        m.reset(Torus(n));
    return m.get();
}

void BM_TriangleTreeBuild(benchmark::State& state)
{
    MStlBase* mesh = SharedTorus(state.range(0));
    // The tree object is made once, outside the loop, so that the time is that of Build alone.
    MeshQueries::M3DTriangleTree tree{MeshQueries::M3DTriangleTree::Handle(mesh)};
    for (auto _ : state) {
        tree.Build();
        benchmark::DoNotOptimize(tree.GetRoot());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(mesh->CountTriangles()));
}
BENCHMARK(BM_TriangleTreeBuild)->Arg(1 << 20)->Arg(1 << 21)->Arg(1 << 22)->Unit(benchmark::kMillisecond);

struct CountPairs : MeshQueries::CollisionPredicate {
    explicit CountPairs(bool parallel) : parallel(parallel) {}
    void operator()(MStlTriangle*, MStlTriangle*) override { ++pairs; }
    // Hands the query the choice made by the benchmark's second argument, where 0 means sequential
    // and 1 parallel.
    bool IsParallel() const override { return parallel; }
    bool parallel;
    int64_t pairs = 0;
};

// Two copies of one mesh, the second moved by a tube radius: the query runs along the
// curves where they cross.
void BM_IntersectPlacedCopies(benchmark::State& state)
{
    MStlBase* mesh = SharedTorus(state.range(0));
    // Fetched before the loop, so building the tree is not part of the measured query. The same
    // tree serves as both operands; the copies differ just in the matrices passed with it.
    const auto tree = MeshQueries::GetTriangleTree(mesh);
    MMTransformMatrix a, b;
    b.SetTranslation(MMPoint3d<double>(2000000, 0, 0));
    for (auto _ : state) {
        CountPairs pairs(state.range(1) != 0);
        MeshQueries::IntersectTrees(a, &pairs, *tree, *tree, b);
        benchmark::DoNotOptimize(pairs.pairs);
    }
    // Counts the triangles of one mesh, although two placed copies take part in the query.
    state.SetItemsProcessed(state.iterations() * int64_t(mesh->CountTriangles()));
}
BENCHMARK(BM_IntersectPlacedCopies)
    ->Args({1 << 20, 0})
    ->Args({1 << 20, 1})
    ->Args({1 << 22, 0})
    ->Args({1 << 22, 1})
    ->Unit(benchmark::kMillisecond);

// Two copies of the torus side by side along x, their outer rims 1000 units (0.1 mm)
// apart; every triangle of each is searched against the other within 2000 units.
constexpr double kGapShift = 2 * 7000000 + 1000;
// Twice the gap of 1000, so triangles near the facing rims are within reach and the marked count
// cannot be trivially zero.
constexpr double kClearance = 2000;

int64_t CountMarked(MStlBase& mesh, const IStlMarkTriangles& marks)
{
    int64_t n = 0;
    mesh.ForEachTriangle([&](MStlTriangle* t) { n += marks.IsMarked(t); });
    return n;
}

// Ours: both directions of the pair check, trees built inside.
int64_t MarkPair(int64_t n, double clearance)
{
    // The two operands are separate cached meshes because the marks of both sides are counted and
    // cleared separately.
    MStlBase* first = SharedTorus(n);
    MStlBase* second = SharedTorus(n, 1);
    MStlMarkTrianglesDefault a(first), b(second);
    ClearanceRequest request;
    request.meshA = first;
    request.meshB = second;
    request.markingA = &a;
    request.markingB = &b;
    // The gap comes from the transformation alone; the coordinates of the second mesh stay as they
    // are. The CGAL side moves its vertices instead.
    request.transformB.SetTranslation(MMPoint3d<double>(kGapShift, 0, 0));
    request.clearance = clearance;
    // A failed check gives -1, which ClearanceResultsAgree rejects because it demands a count
    // above 0.
    if (!ClearanceCheckPair(request))
        return -1;
    const int64_t marked = CountMarked(*first, a) + CountMarked(*second, b);
    // The meshes outlive this call, so their marks are cleared once counted and the next iteration
    // does not start from them.
    first->GetMarking().UnmarkAll();
    second->GetMarking().UnmarkAll();
    return marked;
}

using CgalKernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using CgalMesh = CGAL::Surface_mesh<CgalKernel::Point_3>;
using CgalPrimitive = CGAL::AABB_face_graph_triangle_primitive<CgalMesh>;
using CgalTree = CGAL::AABB_tree<CGAL::AABB_traits<CgalKernel, CgalPrimitive>>;

CgalKernel::Triangle_3 CgalTriangle(const CgalMesh& m, CgalMesh::Face_index f)
{
    // Room for exactly three corners: the face must be a triangle, since the loop below has no
    // bound of its own.
    CgalKernel::Point_3 p[3];
    int k = 0;
    for (const auto v : vertices_around_face(m.halfedge(f), m))
        p[k++] = m.point(v);
    return {p[0], p[1], p[2]};
}

// CGAL: the tree over one part, every triangle of the other tested against the triangles
// its box (grown by the clearance) meets, until one lies within the clearance.
int64_t CgalMarkOneWay(const CgalMesh& treeMesh, const CgalMesh& queryMesh, double clearance)
{
    CgalTree tree(faces(treeMesh).first, faces(treeMesh).second, treeMesh);
    tree.build();
    // Distances are compared squared, which saves a root: a clearance of 2000 becomes a limit of
    // 4000000, and a triangle exactly at the clearance still counts.
    const double c2 = clearance * clearance;
    int64_t marked = 0;
    std::vector<CgalTree::Primitive_id> near;
    for (const auto f : faces(queryMesh)) {
        const CgalKernel::Triangle_3 t = CgalTriangle(queryMesh, f);
        const CGAL::Bbox_3 b = t.bbox();
        // Any point within the clearance of the triangle lies inside this grown box, so the box
        // query can return too many candidates but misses none. The exact distance test below then
        // sorts them out.
        const CGAL::Bbox_3 grown(b.xmin() - clearance, b.ymin() - clearance, b.zmin() - clearance,
                                 b.xmax() + clearance, b.ymax() + clearance, b.zmax() + clearance);
        // Emptied for each query triangle, or candidates of the previous one would be tested
        // again.
        near.clear();
        tree.all_intersected_primitives(grown, std::back_inserter(near));
        for (const auto& id : near)
            if (CGAL::to_double(CGAL::squared_distance(t, CgalTriangle(treeMesh, id))) <= c2) {
                // The break after the first hit keeps this a count of marked triangles and not of
                // close pairs: a triangle near five others adds 1.
                ++marked;
                break;
            }
    }
    return marked;
}

// Both meshes hold final coordinates, with the shift already applied to the second, because the
// one-way search takes no transformation.
struct CgalPair {
    CgalMesh a, b;
};

CgalPair& SharedCgalPair(int64_t n)
{
    // Built on first use for a size and kept, so copying and shifting the meshes is not timed once
    // ClearanceResultsAgree has run.
    static std::map<int64_t, std::unique_ptr<CgalPair>> pairs;
    auto& p = pairs[n];
    if (!p) {
        p = std::make_unique<CgalPair>();
        // Both copies come from the same torus that our side uses, so the two counts are about the
        // same triangles.
        MStlBase* mesh = SharedTorus(n);
        benchmeshes::CopyToCgal<CgalMesh, CgalKernel::Point_3>(*mesh, p->a);
        benchmeshes::CopyToCgal<CgalMesh, CgalKernel::Point_3>(*mesh, p->b);
        for (const auto v : p->b.vertices()) {
            const auto& q = p->b.point(v);
            // The new point is complete before it is assigned, so q may refer to the very point
            // being replaced.
            p->b.point(v) = CgalKernel::Point_3(q.x() + kGapShift, q.y(), q.z());
        }
    }
    return *p;
}

int64_t CgalMarkPair(int64_t n, double clearance)
{
    CgalPair& p = SharedCgalPair(n);
    // Searching both ways matches MarkPair, which adds up the marks of both meshes. Each direction
    // builds its own tree within the call, so tree building is timed here as it is there.
    return CgalMarkOneWay(p.b, p.a, clearance) + CgalMarkOneWay(p.a, p.b, clearance);
}

// Checked once per size before anything is timed: both mark the same number of triangles.
bool ClearanceResultsAgree(int64_t n)
{
    // A disagreement is remembered as well, so every benchmark of that size is skipped without
    // repeating the costly comparison.
    static std::map<int64_t, bool> agreed;
    const auto it = agreed.find(n);
    if (it != agreed.end())
        return it->second;
    const int64_t ours = MarkPair(n, kClearance);
    const int64_t cgal = CgalMarkPair(n, kClearance);
    std::fprintf(stderr, "clearance check of %lld triangles: %lld marked, CGAL %lld\n", (long long)n, (long long)ours,
                 (long long)cgal);
    // Equal counts are not enough: with 0 on both sides nothing would have been compared, and -1
    // stands for a failed run.
    return agreed[n] = ours > 0 && ours == cgal;
}

void BM_ClearancePair(benchmark::State& state)
{
    const int64_t n = state.range(0);
    MStlBase* mesh = SharedTorus(n);
    if (!ClearanceResultsAgree(n)) {
        state.SkipWithError("the marked triangles differ from CGAL's");
        return;
    }
    // The thread count is a setting that outlasts this function, so it is saved here and put back
    // after the loop. The early return above comes before the change and has nothing to restore.
    const int before = omp_get_max_threads();
    omp_set_num_threads(int(state.range(1)));
    int64_t marked = 0;
    for (auto _ : state)
        marked = MarkPair(n, kClearance);
    omp_set_num_threads(before);
    state.counters["marked"] = double(marked);
    // The number of triangles searched per iteration, over both meshes, turned by the flags into
    // time per triangle. With 2000000 triangles and 0.5 s an iteration, it shows 250 ns.
    state.counters["per_triangle"] = benchmark::Counter(2.0 * double(mesh->CountTriangles()),
                                                           benchmark::Counter::kIsIterationInvariantRate |
                                                               benchmark::Counter::kInvert);
}
BENCHMARK(BM_ClearancePair)
    ->Args({1 << 20, 1})
    ->Args({1 << 20, 8})
    ->Args({1 << 22, 1})
    ->Args({1 << 22, 8})
    ->Unit(benchmark::kMillisecond);

void BM_ClearancePairCgal(benchmark::State& state)
{
    const int64_t n = state.range(0);
    if (!ClearanceResultsAgree(n)) {
        state.SkipWithError("the marked triangles differ from ours");
        return;
    }
    int64_t marked = 0;
    // Takes no thread argument: the search is a plain loop on the calling thread.
    for (auto _ : state)
        marked = CgalMarkPair(n, kClearance);
    state.counters["marked"] = double(marked);
    state.counters["per_triangle"] = benchmark::Counter(2.0 * double(SharedTorus(n)->CountTriangles()),
                                                           benchmark::Counter::kIsIterationInvariantRate |
                                                               benchmark::Counter::kInvert);
}
BENCHMARK(BM_ClearancePairCgal)->Arg(1 << 20)->Arg(1 << 22)->Unit(benchmark::kMillisecond);

// Scenes of many parts of 200k triangles each, every part a copy of one torus placed by its
// transformation on a grid whose cells keep the boxes apart; the first five pairs cross (the
// second of each moved by a tube radius from the first), the rest touch nothing.
constexpr int64_t kSceneTriangles = 200000;
// The marking check relies on this number: it expects exactly twice as many marked parts, 10 for 5
// pairs.
constexpr int kTouchingPairs = 5;
// A torus with an outer radius of 7000000 is 14000000 wide, and a shifted partner extends that to
// 16000000. A cell of 20000000 therefore leaves 4000000 free before the next one.
constexpr double kCell = 20000000, kPairShift = 2000000;

std::vector<MMPoint3d<double>> ScenePlaces(int parts)
{
    // A crossing pair shares one cell, so five cells fewer than parts are needed. With 10 parts
    // that is 5 cells in ceil(sqrt(5)) = 3 columns: three in the first row and two in the second.
    // At least 10 parts are needed to hold all five pairs.
    const int cells = parts - kTouchingPairs;
    const int columns = int(std::ceil(std::sqrt(double(cells))));
    std::vector<MMPoint3d<double>> places;
    int cell = 0;
    for (int i = 0; i < parts; ++i) {
        // Among the first ten parts the odd ones are partners: 1 belongs to 0, 3 to 2, up to 9 to
        // 8. They use up no cell, which is why the cell counter is separate from i.
        if (i < 2 * kTouchingPairs && i % 2 == 1) {
            // Copied by value, because emplace_back may move the vector's storage while the
            // partner is still being read.
            const MMPoint3d<double> partner = places.back();
            places.emplace_back(partner.x + kPairShift, partner.y, partner.z);
            continue;
        }
        places.emplace_back(kCell * (cell % columns), kCell * (cell / columns), 0.0);
        ++cell;
    }
    return places;
}

using CgalDetection = CGAL::Rigid_triangle_mesh_collision_detection<CgalMesh>;

// The order of the members matters: the tree refers to the mesh and the detection refers to the
// tree, and members are destroyed in reverse order, so whatever is referred to goes last. The
// scene is kept on the heap and not moved, which keeps those references valid.
struct CollisionScene {
    std::vector<CorvanCore::Part*> parts;
    // CGAL's instances share one mesh and its tree; only their transformations differ.
    CgalMesh cgalMesh;
    std::unique_ptr<CgalDetection::AABB_tree> cgalTree;
    CgalDetection cgal;
};

// The parts live in the application's active data set for the whole program.
CorvanCore::Application& BenchApplication()
{
    // Constructed before the application object and, as statics are destroyed in reverse, gone
    // after it.
    static CWinApp app{L"bench_collision"};
    static CorvanCore::Application application;
    return application;
}

CollisionScene& SharedScene(int parts)
{
    // Scenes of different sizes stay side by side in the same data set. The runs therefore take
    // their parts from the scene's own list and do not ask the data set for them.
    static std::map<int, std::unique_ptr<CollisionScene>> scenes;
    auto& scene = scenes[parts];
    if (scene)
        return *scene;
    scene = std::make_unique<CollisionScene>();
    CorvanCore::Database& database = *BenchApplication().GetDatabase();
    const std::vector<int32_t> soup = benchmeshes::TorusSoup(kSceneTriangles, false);
    const std::vector<MMPoint3d<double>> places = ScenePlaces(parts);
    for (const MMPoint3d<double>& place : places) {
        auto* mesh = new MStlBase();
        // Every part gets a full mesh of its own from the same soup, unlike the CGAL instances,
        // which share one.
        benchmeshes::Build(*mesh, soup);
        auto* part = new CorvanCore::Part(mesh);
        database.MoveItemToDataSet(database.GetActiveDataSet(), part, false);
        MMTransformMatrix at;
        at.SetTranslation(place);
        part->SetTransformation(at);
        scene->parts.push_back(part);
    }
    // The first part stands at the origin, so its mesh serves as the unplaced shape that the CGAL
    // instances are moved from.
    benchmeshes::CopyToCgal<CgalMesh, CgalKernel::Point_3>(*scene->parts.front()->GetStl(), scene->cgalMesh);
    const CgalMesh& m = scene->cgalMesh;
    scene->cgalTree = std::make_unique<CgalDetection::AABB_tree>(faces(m).first, faces(m).second, m);
    scene->cgalTree->build();
    for (const MMPoint3d<double>& place : places) {
        // Instances are added in the order of the parts, so the id of an instance is also the
        // index of its part. CgalCollidingParts and the comparison of the two sets depend on this.
        const std::size_t id = scene->cgal.add_mesh(*scene->cgalTree, m);
        scene->cgal.set_transformation(
            id, CGAL::Aff_transformation_3<CgalKernel>(CGAL::TRANSLATION,
                                                         CgalKernel::Vector_3(place.x, place.y, place.z)));
    }
    return *scene;
}

// The parts CGAL finds crossing another (each instance asked against those after it), and
// whether there is one at all, stopping at the first.
std::set<std::size_t> CgalCollidingParts(const CollisionScene& scene, bool firstOnly)
{
    // A set, because a part that crosses several others is found more than once but must count
    // once.
    std::set<std::size_t> found;
    const std::size_t n = scene.parts.size();
    std::vector<std::size_t> later;
    // Asking about later instances alone tests each pair once: with 4 parts, 0 is asked against 1,
    // 2, 3, then 1 against 2, 3, then 2 against 3. Writing i + 1 < n avoids n - 1, which would
    // wrap around for an empty scene.
    for (std::size_t i = 0; i + 1 < n; ++i) {
        later.clear();
        for (std::size_t j = i + 1; j < n; ++j)
            later.push_back(j);
        const std::vector<std::size_t> hits = scene.cgal.get_all_intersections(i, later);
        if (!hits.empty()) {
            found.insert(i);
            found.insert(hits.begin(), hits.end());
            // Stops after the first instance that has hits, though all hits of that instance have
            // been collected by then. In these scenes parts 0 and 1 cross, so the search ends at
            // the first instance.
            if (firstOnly)
                break;
        }
    }
    return found;
}

// The product's marking run over all parts (no undo file: the marks are the work measured).
std::set<std::size_t> MarkCollidingParts(const CollisionScene& scene)
{
    OperationCollisionDetection detection(53, CollisionDetection::MakeSilentUserInterface());
    detection.GetParameters().parts = scene.parts;
    // A clearance of 0 asks for contact itself, the same question CGAL is asked.
    detection.GetParameters().clearance = 0.0;
    std::set<std::size_t> found;
    // A failed run gives an empty set, which CheckSceneAgainstCgal treats as a difference.
    if (!detection._DoOperation())
        return found;
    // The answer is read from the marks left on the parts, as indices into the scene's list, so
    // that it can be compared with the CGAL set directly.
    for (std::size_t i = 0; i < scene.parts.size(); ++i)
        if (CorvanCore::HasMarkedTriangles(scene.parts[i]))
            found.insert(i);
    return found;
}

// Both answers are compared once per scene before anything is timed; a difference ends the
// program, since the figures would compare different work.
void CheckSceneAgainstCgal(int parts)
{
    static std::set<int> checked;
    // The insertion both tests and records, so the four benchmarks of a scene size share one
    // check.
    if (!checked.insert(parts).second)
        return;
    CollisionScene& scene = SharedScene(parts);
    const bool ours = CollisionDetection::IsThereIntersect(scene.parts, 0.0, CollisionDetection::MakeSilentUserInterface());
    const bool cgal = !CgalCollidingParts(scene, true).empty();
    const std::set<std::size_t> marked = MarkCollidingParts(scene);
    const std::set<std::size_t> cgalParts = CgalCollidingParts(scene, false);
    std::fprintf(stderr, "collision check of %d parts: touching %d (CGAL %d), %zu parts marked (CGAL %zu)\n", parts,
                 int(ours), int(cgal), marked.size(), cgalParts.size());
    // Agreement alone would also accept two empty answers. The scene is built to have crossings,
    // so the answer must be yes and the marked parts must be the 10 of the five pairs.
    if (ours != cgal || !ours || marked != cgalParts || marked.size() != 2 * kTouchingPairs) {
        std::fprintf(stderr, "the collision answers of %d parts differ from CGAL's: benchmark aborted\n", parts);
        std::exit(1);
    }
}

void SetSceneCounters(benchmark::State& state, int parts)
{
    // Uses the nominal size of a part, so 10 parts count as 2000000 triangles an iteration. The
    // same figure is used for both sides, which keeps the per-triangle times comparable.
    state.counters["per_triangle"] = benchmark::Counter(double(parts) * double(kSceneTriangles),
                                                           benchmark::Counter::kIsIterationInvariantRate |
                                                               benchmark::Counter::kInvert);
}

void BM_IsThereIntersect(benchmark::State& state)
{
    const int parts = int(state.range(0));
    CheckSceneAgainstCgal(parts);
    CollisionScene& scene = SharedScene(parts);
    // Made once outside the loop, so that the timed work is the query alone.
    const auto ui = CollisionDetection::MakeSilentUserInterface();
    for (auto _ : state)
        benchmark::DoNotOptimize(CollisionDetection::IsThereIntersect(scene.parts, 0.0, ui));
    SetSceneCounters(state, parts);
}
BENCHMARK(BM_IsThereIntersect)->Arg(10)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_IsThereIntersectCgal(benchmark::State& state)
{
    const int parts = int(state.range(0));
    CheckSceneAgainstCgal(parts);
    CollisionScene& scene = SharedScene(parts);
    for (auto _ : state)
        benchmark::DoNotOptimize(CgalCollidingParts(scene, true));
    SetSceneCounters(state, parts);
}
BENCHMARK(BM_IsThereIntersectCgal)->Arg(10)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_CollisionMarking(benchmark::State& state)
{
    const int parts = int(state.range(0));
    CheckSceneAgainstCgal(parts);
    CollisionScene& scene = SharedScene(parts);
    for (auto _ : state)
        benchmark::DoNotOptimize(MarkCollidingParts(scene));
    SetSceneCounters(state, parts);
}
BENCHMARK(BM_CollisionMarking)->Arg(10)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_CollisionMarkingCgal(benchmark::State& state)
{
    const int parts = int(state.range(0));
    CheckSceneAgainstCgal(parts);
    CollisionScene& scene = SharedScene(parts);
    for (auto _ : state)
        benchmark::DoNotOptimize(CgalCollidingParts(scene, false));
    SetSceneCounters(state, parts);
}
BENCHMARK(BM_CollisionMarkingCgal)->Arg(10)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_ColourAdjustment(benchmark::State& state)
{
    MStlBase* mesh = SharedTorus(state.range(0));
    // Gives every triangle a colour first, so that the timed pass reads a set colour everywhere.
    // It stays on the shared mesh afterwards.
    mesh->ForEachTriangle([mesh](MStlTriangle* t) { SetTriangleColor(*mesh, t, 0x00336699u); });
    for (auto _ : state)
        mesh->ForEachTriangle([mesh](MStlTriangle* t) {
            SetTriangleColor(*mesh, t,
                             CorvanCore::AdjustColorLightness(GetTriangleColor(*mesh, t), [](double l) { return l; }));
        });
    state.SetItemsProcessed(state.iterations() * int64_t(mesh->CountTriangles()));
}
BENCHMARK(BM_ColourAdjustment)->Arg(1 << 20)->Arg(1 << 22)->Unit(benchmark::kMillisecond);

// A mesh whose every triangle is there twice.
void BM_RemoveIdenticalTriangles(benchmark::State& state)
{
    for (auto _ : state) {
        // Removal uses up the duplicates, so every iteration needs a fresh mesh; making it is kept
        // out of the time.
        state.PauseTiming();
        // Half the requested number is built and then doubled: for 1 << 18 about 131072 triangles
        // become about 262144.
        std::unique_ptr<MStlBase> mesh(Torus(state.range(0) / 2));
        std::vector<MStlTriangle*> triangles;
        // The pointers are collected first, because adding triangles during the walk would change
        // the collection being walked.
        mesh->ForEachTriangle([&](MStlTriangle* t) { triangles.push_back(t); });
        for (MStlTriangle* t : triangles)
            mesh->AddTriangle(t->points[0], t->points[1], t->points[2]);
        state.ResumeTiming();
        RemoveIdenticalTriangles(*mesh, 1, 0);
        benchmark::DoNotOptimize(mesh->CountTriangles());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RemoveIdenticalTriangles)->Arg(1 << 18)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

} // namespace
