// The cut by a profile prism beside CGAL's clip of a mesh by a closed prism: a torus with its
// triangles in shuffled order, cut by a 100-edge polygon that crosses its tube, the part
// inside the prism kept and closed. Both results are checked once before timing: ours
// closed and manifold, CGAL's closed, and the two volumes alike.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <map>
#include <random>
#include <unordered_map>
#include <vector>

#include "kernel/mesh/core/MStlBase.h"
#include "kernel/modelling/profilecut/MCutProfile.h"
#include "kernel/modelling/tests/ModellingTestSupport.h"

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/clip.h>
#include <CGAL/Polygon_mesh_processing/measure.h>
#include <CGAL/Surface_mesh.h>
#include "CgalBenchMeshes.h"

namespace {

using Clock = std::chrono::steady_clock;
// Times two ways of cutting the same torus and reports them side by side. BM_Cut is instantiated
// with OwnCut or CgalCut; it first asks Checked whether both give matching solids for the size,
// then runs its cut repeatedly on the torus cached by TorusOf. Each cut works on a fresh copy, so
// the cached torus stays uncut, and only the seconds the cut itself measures are reported.
// ProfilePolygon feeds both sides, so they cut along the same outline.
constexpr double kRing = 2.0e6, kTube = 6.0e5;
constexpr int kProfileEdges = 100;

// About `triangles` triangles of a torus, added in a shuffled order.
void ShuffledTorus(MStlBase& mesh, int64_t triangles)
{
    // Each of the n x n grid cells gives two triangles, hence n = sqrt(triangles / 2): 500000
    // gives n = 500 and exactly 500000 triangles. Other requests are rounded down to a full grid.
    const int n = int(std::sqrt(double(triangles) / 2.0));
    std::vector<MStlPoint*> points(size_t(n) * n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const double u = 2 * M_PI * i / n, v = 2 * M_PI * j / n;
            points[size_t(i) * n + j] = mesh.AddPoint(int32_t(std::lround((kRing + kTube * std::cos(v)) * std::cos(u))),
                                                      int32_t(std::lround((kRing + kTube * std::cos(v)) * std::sin(u))),
                                                      int32_t(std::lround(kTube * std::sin(v))));
        }
    std::vector<std::array<MStlPoint*, 3>> faces;
    faces.reserve(size_t(2) * n * n);
    // Indices wrap round, so the last row and column reuse the points of the first. Without this
    // the torus would have open seams and neither result could close.
    const auto at = [&](int i, int j) { return points[size_t(i % n) * n + (j % n)]; };
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            faces.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
            faces.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
        }
    // The fixed seed repeats the same order on every run, which keeps timings comparable.
    std::mt19937 random(7);
    std::shuffle(faces.begin(), faces.end(), random);
    for (const auto& f : faces)
        mesh.AddTriangle(f[0], f[1], f[2]);
}

// The profile: a 100-gon round a point of the ring, wider than the tube.
std::vector<std::array<int32_t, 2>> ProfilePolygon()
{
    std::vector<std::array<int32_t, 2>> out;
    for (int i = 0; i < kProfileEdges; ++i) {
        const double a = -2 * M_PI * i / kProfileEdges; // clockwise
        // Centred on (kRing, 0) with radius 1.1e6, so at y = 0 it spans x from 0.9e6 to 3.1e6
        // while the tube there spans 1.4e6 to 2.6e6. The prism therefore cuts out a piece of the
        // tube with two cut ends.
        out.push_back({int32_t(std::lround(kRing + 1.1e6 * std::cos(a))), int32_t(std::lround(1.1e6 * std::sin(a)))});
    }
    return out;
}

// Directed sides used once each, with their reverse: closed and manifold.
bool ClosedManifold(MStlBase& mesh)
{
    std::unordered_map<uint64_t, int> sides;
    // Packs the two point indices into one number, start point in the upper half, so a side and
    // its reverse get different keys.
    const auto key = [](const MStlPoint* a, const MStlPoint* b) {
        return (uint64_t(a->index) << 32) | uint64_t(b->index);
    };
    mesh.ForEachTriangle([&](MStlTriangle* t) {
        for (int k = 0; k < 3; ++k)
            ++sides[key(t->points[k], t->points[(k + 1) % 3])];
    });
    bool ok = true;
    mesh.ForEachTriangle([&](MStlTriangle* t) {
        for (int k = 0; k < 3; ++k) {
            const auto back = sides.find(key(t->points[(k + 1) % 3], t->points[k]));
            // The first pass has entered each side looked up here, so the operator[] inserts
            // nothing and the iterator "back" stays valid. A side seen twice, or one without its
            // reverse, fails the mesh; a mesh without triangles passes.
            ok = ok && sides[key(t->points[k], t->points[(k + 1) % 3])] == 1 && back != sides.end() && back->second == 1;
        }
    });
    return ok;
}

// Ours: the cut, its caps and the inside part. Seconds, and the part's volume.
double OwnCut(MStlBase& torus, double& volume, bool check, bool& ok)
{
    MCutProfile profile;
    profile.sourceMesh = &torus;
    profile.workingMesh = torus.CreateEmpty();
    // The cut runs on this copy, made before the clock starts, so the torus can serve the next
    // iteration.
    profile.workingMesh->CopyFrom(torus);
    profile.ownsWorkingMesh = true;
    profile.AddContour();
    for (const auto& p : ProfilePolygon())
        profile.AppendPoint(p[0], p[1]);
    const auto a = Clock::now();
    // The steps build on each other: the result parts exist before the cut, and the triangles are
    // distributed only after the caps are in place.
    profile.CreateResultParts(true, false);
    profile.BuildEdges();
    profile.Cut();
    profile.CloseCut();
    profile.DistributeTriangles();
    const auto b = Clock::now();
    // The part is examined while the profile that holds it still exists, and after the clock has
    // stopped. Without "check" the two outputs keep the caller's values.
    if (check) {
        volume = modellingtest::Volume(*profile.insidePart);
        ok = ClosedManifold(*profile.insidePart);
    }
    return std::chrono::duration<double>(b - a).count();
}

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using CgalMesh = CGAL::Surface_mesh<Kernel::Point_3>;

// Builds a closed prism of 202 points and 400 triangles: two per side wall, and one in each of the
// two fans round the centre points. The height of twice the tube radius each way keeps the lids
// clear of the torus.
void CgalPrism(CgalMesh& prism)
{
    const std::vector<std::array<int32_t, 2>> polygon = ProfilePolygon();
    const double low = -2 * kTube, high = 2 * kTube;
    std::vector<CgalMesh::Vertex_index> bottom, top;
    for (const auto& p : polygon) {
        bottom.push_back(prism.add_vertex(Kernel::Point_3(p[0], p[1], low)));
        top.push_back(prism.add_vertex(Kernel::Point_3(p[0], p[1], high)));
    }
    const auto cb = prism.add_vertex(Kernel::Point_3(kRing, 0, low));
    const auto ct = prism.add_vertex(Kernel::Point_3(kRing, 0, high));
    const size_t n = polygon.size();
    // The polygon runs clockwise seen from above.
    for (size_t i = 0; i < n; ++i) {
        const size_t j = (i + 1) % n;
        // The corner order turns the normals outward for a clockwise polygon. Reversing the
        // polygon alone would turn the prism inside out, and the clip would keep the other part.
        prism.add_face(bottom[i], top[j], bottom[j]);
        prism.add_face(bottom[i], top[i], top[j]);
        prism.add_face(cb, bottom[i], bottom[j]);
        prism.add_face(ct, top[j], top[i]);
    }
}

double CgalCut(MStlBase& torus, double& volume, bool check, bool& ok)
{
    CgalMesh mesh, prism;
    benchmeshes::CopyToCgal<CgalMesh, Kernel::Point_3>(torus, mesh);
    CgalPrism(prism);
    const auto a = Clock::now();
    // Clips the mesh in place; clip_volume makes it treat the mesh as a solid and close it along
    // the cut, as the caps do on our side.
    CGAL::Polygon_mesh_processing::clip(mesh, prism, CGAL::parameters::clip_volume(true));
    const auto b = Clock::now();
    if (check) {
        ok = CGAL::is_closed(mesh);
        volume = CGAL::to_double(CGAL::Polygon_mesh_processing::volume(mesh));
    }
    return std::chrono::duration<double>(b - a).count();
}

MStlBase& TorusOf(int64_t triangles)
{
    static std::map<int64_t, MStlBase*> made;
    // A reference to the map's slot, so the assignment below fills the cache for both benchmarks.
    MStlBase*& m = made[triangles];
    if (!m) {
        m = new MStlBase();
        ShuffledTorus(*m, triangles);
    }
    return *m;
}

// Both results checked once per size before anything is timed.
bool Checked(int64_t triangles, benchmark::State& state)
{
    static std::map<int64_t, bool> done;
    if (done.count(triangles))
        return done[triangles];
    MStlBase& torus = TorusOf(triangles);
    double own = 0, cgal = 0;
    bool ownOk = false, cgalOk = false;
    OwnCut(torus, own, true, ownOk);
    CgalCut(torus, cgal, true, cgalOk);
    // An empty part would count as closed, so the volume must also be positive. The volumes may
    // differ by 0.1 % of CGAL's: against 1000, 999.5 passes and 998 does not.
    const bool ok = ownOk && cgalOk && own > 0 && std::fabs(own - cgal) < 1e-3 * cgal;
    if (!ok)
        state.SkipWithError(!ownOk ? "our part is not closed" : !cgalOk ? "CGAL's part is not closed"
                                                                          : "the volumes differ");
    return done[triangles] = ok;
}

template <double (*Run)(MStlBase&, double&, bool, bool&)>
void BM_Cut(benchmark::State& state)
{
    const int64_t triangles = state.range(0);
    if (!Checked(triangles, state))
        return;
    MStlBase& torus = TorusOf(triangles);
    double total = 0;
    for (auto _ : state) {
        double volume = 0;
        bool ok = true;
        const double seconds = Run(torus, volume, false, ok);
        total += seconds;
        state.SetIterationTime(seconds);
    }
    // Nanoseconds per triangle of the actual mesh: 3 iterations taking 3 s in total on 500000
    // triangles give 2000.
    state.counters["per_triangle_ns"] = 1e9 * total / (double(state.iterations()) * double(torus.CountTriangles()));
}

// Manual time makes the report use the seconds given to SetIterationTime, leaving out the mesh
// copy before each cut.
BENCHMARK(BM_Cut<OwnCut>)->Name("ProfileCut/own")->Arg(500000)->Arg(2000000)->UseManualTime()->Iterations(3)->Unit(
    benchmark::kMillisecond);
BENCHMARK(BM_Cut<CgalCut>)->Name("ProfileCut/cgal_clip")->Arg(500000)->Arg(2000000)->UseManualTime()->Iterations(3)->Unit(
    benchmark::kMillisecond);

} // namespace
