// The local remesher as a client drives it: tori of 1M and 4M triangles salted with 1% caps
// and needles (lifted and flush), each cap asked for a cap removal (kind 9) and each needle
// for the collapse of its short edge (kind 6), calculated and then applied; the time per
// request should not grow with the mesh. Beside it CGAL's remove_almost_degenerate_faces
// (in its experimental namespace) on the same meshes with the same cap angle (160 degrees)
// and needle ratio (CGAL is used here only, never by the product). Caps and needles left are
// counted by the same rule for both. Then optimised placement alone: a hundred needles or
// caps on each torus asked for kinds 6 and 7 with the target-shape optimiser choosing the new
// point; its time and allocations per request should not grow with the mesh. Every timed
// run is checked after: the mesh closed and conforming, the counts as the edits make them.
#include <benchmark/benchmark.h>

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/repair_degeneracies.h>
#include <CGAL/Surface_mesh.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <deque>
#include <vector>

#include "CgalBenchMeshes.h"
#include "DefectTorus.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/reduction/MLocalRemesher.h"

#include "CountedAllocations.h"

namespace {

using namespace benchmeshes;

constexpr double kDistance = 100;
constexpr double kCapAngle = 2.792526803190927; // 160 degrees
constexpr double kNeedleRatio = 10;             // longest edge over shortest
constexpr double kNoise = 300;

using Corners = std::array<std::array<double, 3>, 3>;

enum Defect { NONE, CAP, NEEDLE };

// The largest angle beyond the cap angle, else the longest edge over kNeedleRatio times the
// shortest; `shortEdge` receives the shortest edge's index.
Defect Classify(const Corners& p, int& shortEdge)
{
    double length[3];
    for (int k = 0; k < 3; ++k) {
        const auto& a = p[k];
        const auto& b = p[(k + 1) % 3];
        length[k] = std::sqrt((b[0] - a[0]) * (b[0] - a[0]) + (b[1] - a[1]) * (b[1] - a[1]) + (b[2] - a[2]) * (b[2] - a[2]));
    }
    const double cap = std::cos(kCapAngle);
    for (int k = 0; k < 3; ++k) {
        const auto& c = p[k];
        const auto& n = p[(k + 1) % 3];
        const auto& q = p[(k + 2) % 3];
        const double dot = (n[0] - c[0]) * (q[0] - c[0]) + (n[1] - c[1]) * (q[1] - c[1]) + (n[2] - c[2]) * (q[2] - c[2]);
        const double l = length[k] * length[(k + 2) % 3];
        if (l > 0 && dot / l < cap)
            return CAP;
    }
    shortEdge = 0;
    for (int k = 1; k < 3; ++k)
        if (length[k] < length[shortEdge])
            shortEdge = k;
    const double longest = std::max(length[0], std::max(length[1], length[2]));
    return longest > kNeedleRatio * length[shortEdge] ? NEEDLE : NONE;
}

Corners CornersOf(const MStlTriangle* t)
{
    Corners c;
    for (int k = 0; k < 3; ++k)
        c[k] = {double(t->points[k]->x), double(t->points[k]->y), double(t->points[k]->z)};
    return c;
}

struct Counts {
    int64_t caps = 0, needles = 0;
};

Counts CountDefects(MStlBase& mesh)
{
    Counts c;
    mesh.ForEachTriangle([&](MStlTriangle* t) {
        int e = 0;
        const Defect d = Classify(CornersOf(t), e);
        c.caps += d == CAP;
        c.needles += d == NEEDLE;
    });
    return c;
}

// A defect found before the run, by its corners: the edits of earlier requests may have
// replaced it.
struct Target {
    std::array<std::array<int32_t, 3>, 3> corners;
};

MStlTriangle* Lookup(MStlBase& mesh, const Target& t)
{
    MStlPoint* p[3];
    for (int k = 0; k < 3; ++k)
        if (!(p[k] = mesh.FindPoint(t.corners[k][0], t.corners[k][1], t.corners[k][2])))
            return nullptr;
    MStlTriangle* found = mesh.FindTriangle(p[0], p[1], p[2]);
    return found && found->points[0] == p[0] && found->points[1] == p[1] ? found : nullptr;
}

struct RemeshRun {
    int64_t requests = 0, feasible = 0, applied = 0;
};

Target TargetOf(const MStlTriangle* t)
{
    Target target;
    for (int k = 0; k < 3; ++k)
        target.corners[k] = {t->points[k]->x, t->points[k]->y, t->points[k]->z};
    return target;
}

std::vector<Target> FindTargets(MStlBase& mesh)
{
    std::vector<Target> out;
    mesh.ForEachTriangle([&](MStlTriangle* t) {
        int e = 0;
        if (Classify(CornersOf(t), e) != NONE)
            out.push_back(TargetOf(t));
    });
    return out;
}

// Each defect is asked for its edit; what an edit hands back is looked at again, as the
// sharp-triangle filter does (a cap's removal leaves two needles where the cap stood off
// the surface).
RemeshRun RunRequests(MStlBase& mesh, const std::vector<Target>& targets)
{
    LocalRemesher remesher;
    remesher.SetMesh(&mesh);
    RemeshRun run;
    std::deque<Target> work(targets.begin(), targets.end());
    const int64_t limit = 4 * int64_t(targets.size()) + 16;
    std::vector<MStlTriangle*> around;
    while (!work.empty() && run.requests < limit) {
        const Target target = work.front();
        work.pop_front();
        MStlTriangle* t = Lookup(mesh, target);
        if (!t)
            continue;
        int e = 0;
        const Defect d = Classify(CornersOf(t), e);
        if (d == NONE)
            continue;
        LocalRemeshRequest r;
        r.shapeMeasure = 1;
        r.updateMesh = false;
        if (d == CAP) {
            r.kind = REMESH_CAP_REMOVAL;
            r.triangleA = t;
            r.angle = kCapAngle;
        } else {
            r.kind = REMESH_EDGE_COLLAPSE;
            r.pointA = t->points[e];
            r.pointB = t->points[(e + 1) % 3];
            r.optimisePosition = true;
        }
        ++run.requests;
        LocalRemeshResult result;
        if (!remesher.Calculate(r, result))
            continue;
        ++run.feasible;
        around.clear();
        if (!remesher.Apply(around))
            continue;
        ++run.applied;
        for (const MStlTriangle* n : around)
            if (Classify(CornersOf(n), e) != NONE)
                work.push_back(TargetOf(n));
    }
    return run;
}

// Triangles with a corner twice or a zero side: what no edit may leave behind.
int64_t DegenerateTriangles(MStlBase& mesh)
{
    int64_t n = 0;
    mesh.ForEachTriangle([&](MStlTriangle* t) {
        const Corners c = CornersOf(t);
        n += t->points[0] == t->points[1] || t->points[1] == t->points[2] || t->points[2] == t->points[0] ||
             c[0] == c[1] || c[1] == c[2] || c[2] == c[0];
    });
    return n;
}

// The mesh after the timed edits must be closed and conforming, without degenerate
// triangles: null, else what is wrong.
const char* CheckEdited(benchmark::State& state, MStlBase& mesh)
{
    const auto [open, overused] = OpenAndOverused(mesh);
    const int64_t degenerate = DegenerateTriangles(mesh);
    state.counters["open_edges"] = double(open);
    state.counters["overused_edges"] = double(overused);
    state.counters["degenerate"] = double(degenerate);
    return open || overused || degenerate ? "the edited mesh is not closed and conforming" : nullptr;
}

void BM_RemeshRequestsTorus(benchmark::State& state)
{
    const TorusCase input = DefectTorus(state.range(0), kDistance, kNoise);
    Counts before, after;
    RemeshRun run;
    int64_t triangles = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto mesh = std::make_unique<MStlBase>();
        Insert(*mesh, input.soup);
        mesh->SetKeepFans(true);
        triangles = mesh->CountTriangles();
        before = CountDefects(*mesh);
        const std::vector<Target> targets = FindTargets(*mesh);
        state.ResumeTiming();
        run = RunRequests(*mesh, targets);
        state.PauseTiming();
        after = CountDefects(*mesh);
        // Every defect asked for its edit and edited, and the surface still closed.
        const char* wrong = CheckEdited(state, *mesh);
        if (!wrong && (after.caps || after.needles))
            wrong = "defects are left";
        else if (!wrong && (run.applied == 0 || run.applied > run.feasible || run.feasible > run.requests))
            wrong = "the request counts do not add up";
        mesh.reset();
        state.ResumeTiming();
        if (wrong) {
            state.SkipWithError(wrong);
            break;
        }
    }
    state.counters["triangles"] = double(triangles);
    state.counters["caps_before"] = double(before.caps);
    state.counters["needles_before"] = double(before.needles);
    state.counters["caps_left"] = double(after.caps);
    state.counters["needles_left"] = double(after.needles);
    state.counters["requests"] = double(run.requests);
    state.counters["feasible"] = double(run.feasible);
    state.counters["applied"] = double(run.applied);
    state.counters["us_per_request"] = benchmark::Counter(
        double(run.requests) * 1e-6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RemeshRequestsTorus)->Arg(1000000)->Arg(4000000)->Unit(benchmark::kMillisecond)->Iterations(1);

// Optimised placement: up to kOptimisedRequests defects spread over the torus, each needle
// asked for the collapse of its short edge (kind 6) or each cap for moving its apex onto its
// longest edge (kind 7), with the new point placed by the target-shape optimiser (start
// search and descent), calculated and applied. A triangle kind costs some hundred start
// ratings and up to 4000 in the descent, each a full calculation: the time per request should
// not grow with the mesh.
constexpr int64_t kOptimisedRequests = 100;

LocalRemeshRequest OptimisedRequest(int32_t kind, MStlTriangle* t, int shortEdge)
{
    LocalRemeshRequest r;
    r.kind = kind;
    r.shapeMeasure = 1;
    r.updateMesh = false;
    r.optimisePosition = true;
    if (kind == REMESH_EDGE_COLLAPSE) {
        r.pointA = t->points[shortEdge];
        r.pointB = t->points[(shortEdge + 1) % 3];
    } else {
        r.triangleA = t;
    }
    return r;
}

// range(0): the kind (6 or 7); range(1): the torus's triangles.
void BM_RemeshOptimisedTorus(benchmark::State& state)
{
    const int32_t kind = int32_t(state.range(0));
    const Defect wanted = kind == REMESH_EDGE_COLLAPSE ? NEEDLE : CAP;
    const TorusCase input = DefectTorus(state.range(1), kDistance, kNoise);
    RemeshRun run;
    int64_t before = 0, after = 0, allocations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto mesh = std::make_unique<MStlBase>();
        Insert(*mesh, input.soup);
        mesh->SetKeepFans(true);
        before = mesh->CountTriangles();
        std::vector<Target> all;
        mesh->ForEachTriangle([&](MStlTriangle* t) {
            int e = 0;
            if (Classify(CornersOf(t), e) == wanted)
                all.push_back(TargetOf(t));
        });
        std::vector<Target> targets;
        const size_t stride = std::max<size_t>(1, all.size() / kOptimisedRequests);
        for (size_t i = 0; i < all.size() && int64_t(targets.size()) < kOptimisedRequests; i += stride)
            targets.push_back(all[i]);
        LocalRemesher remesher;
        remesher.SetMesh(mesh.get());
        run = RemeshRun{};
        std::vector<MStlTriangle*> around;
        around.reserve(256);
        const int64_t allocationsBefore = int64_t(benchalloc::AllocationCount());
        state.ResumeTiming();
        for (const Target& target : targets) {
            MStlTriangle* t = Lookup(*mesh, target);
            int e = 0;
            if (!t || Classify(CornersOf(t), e) != wanted)
                continue;
            ++run.requests;
            LocalRemeshResult result;
            if (!remesher.Calculate(OptimisedRequest(kind, t, e), result))
                continue;
            ++run.feasible;
            around.clear();
            run.applied += remesher.Apply(around);
        }
        state.PauseTiming();
        allocations = int64_t(benchalloc::AllocationCount()) - allocationsBefore;
        after = mesh->CountTriangles();
        // A collapse takes the two triangles on its edge; moving an apex onto the longest edge
        // splits the edge and folds the two triangles at the apex away.
        const int64_t expected = kind == REMESH_EDGE_COLLAPSE ? before - 2 * run.applied : before;
        const char* wrong = CheckEdited(state, *mesh);
        if (!wrong && run.applied == 0)
            wrong = "no optimised edit was applied";
        else if (!wrong && after != expected)
            wrong = "the triangle count does not match the edits";
        mesh.reset();
        state.ResumeTiming();
        if (wrong) {
            state.SkipWithError(wrong);
            break;
        }
    }
    state.counters["triangles"] = double(before);
    state.counters["triangles_after"] = double(after);
    state.counters["requests"] = double(run.requests);
    state.counters["feasible"] = double(run.feasible);
    state.counters["applied"] = double(run.applied);
    // Thousands of ratings a request: far fewer allocations say the ratings do not allocate.
    state.counters["allocations_per_request"] = run.requests ? double(allocations) / double(run.requests) : 0.0;
    state.counters["us_per_request"] = benchmark::Counter(
        double(run.requests) * 1e-6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RemeshOptimisedTorus)
    ->Args({REMESH_EDGE_COLLAPSE, 1000000})
    ->Args({REMESH_EDGE_COLLAPSE, 4000000})
    ->Args({REMESH_APEX_TO_LONGEST_EDGE, 1000000})
    ->Args({REMESH_APEX_TO_LONGEST_EDGE, 4000000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using CgalMesh = CGAL::Surface_mesh<Kernel::Point_3>;

Counts CountCgalDefects(const CgalMesh& mesh)
{
    Counts c;
    for (auto f : mesh.faces()) {
        Corners p;
        int k = 0;
        for (auto v : CGAL::vertices_around_face(mesh.halfedge(f), mesh)) {
            const auto& q = mesh.point(v);
            p[k++] = {q.x(), q.y(), q.z()};
        }
        int e = 0;
        const Defect d = Classify(p, e);
        c.caps += d == CAP;
        c.needles += d == NEEDLE;
    }
    return c;
}

void BM_CgalRemoveAlmostDegenerateTorus(benchmark::State& state)
{
    const TorusCase input = DefectTorus(state.range(0), kDistance, kNoise);
    Counts before, after;
    bool done = false;
    for (auto _ : state) {
        state.PauseTiming();
        CgalMesh mesh;
        {
            MStlBase ours;
            Insert(ours, input.soup);
            CopyToCgal<CgalMesh, Kernel::Point_3>(ours, mesh);
        }
        before = CountCgalDefects(mesh);
        state.ResumeTiming();
        done = CGAL::Polygon_mesh_processing::experimental::remove_almost_degenerate_faces(mesh, std::cos(kCapAngle), kNeedleRatio,
                                                                             0.0);
        state.PauseTiming();
        mesh.collect_garbage();
        after = CountCgalDefects(mesh);
        state.ResumeTiming();
    }
    state.counters["caps_before"] = double(before.caps);
    state.counters["needles_before"] = double(before.needles);
    state.counters["caps_left"] = double(after.caps);
    state.counters["needles_left"] = double(after.needles);
    state.counters["all_removed"] = done;
}
BENCHMARK(BM_CgalRemoveAlmostDegenerateTorus)->Arg(1000000)->Arg(4000000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
