// The plane slicer: a 1- or 2-million-triangle torus cut at 1000 horizontal levels 0.1 mm
// apart, beside CGAL's Polygon_mesh_slicer over the same mesh (its AABB tree built once per
// run of 1000 levels, as ours orders the triangles by height once); the contours of both are
// compared level by level before anything is timed. Split mode through separate pins (10k to
// 40k), per contour; the mill over the 2-million torus, with a thin fin beside it that the
// tool cannot reach, at 1000 levels.
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>
#include "StlBenchMeshes.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/queries/MNewSlicer.h"
#include "kernel/polygon2d/MStlBaseOperatorMill.h"

#ifdef CORVAN_BENCH_CGAL
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_slicer.h>
#include <CGAL/Surface_mesh.h>

#include "CgalBenchMeshes.h"
#endif

namespace {

constexpr int kLevels = 1000;
constexpr double kLevelStep = 1000; // 0.1 mm
// The levels run through the torus's middle (it spans +-200 mm), off every vertex row.
double Level(int i)
{
    return -500000.5 + kLevelStep * i;
}

MStlBase& Torus(int64_t triangles)
{
    // Kept to the end of the process: a mesh must not outlive the process-wide stores it
    // stands on during static destruction.
    static std::map<int64_t, MStlBase*> meshes;
    MStlBase*& m = meshes[triangles];
    if (!m) {
        m = new MStlBase;
        benchmeshes::Build(*m, benchmeshes::TorusSoup(triangles, false));
    }
    return *m;
}

// Per level: the contour count and the point count of every contour, in order.
using LevelShape = std::vector<std::vector<size_t>>;

std::vector<LevelShape> CorvanLevels(MStlBase& mesh)
{
    std::vector<LevelShape> out;
    MNewSlicer slicer;
    slicer.SetMesh(&mesh);
    for (int i = 0; i < kLevels; ++i) {
        slicer.SetLevel(Level(i));
        slicer.Slice();
        LevelShape shape;
        for (const MSliceContour* c = slicer.GetContours().head; c; c = c->next)
            shape.push_back({c->pointCount, size_t(c->closed)});
        out.push_back(shape);
    }
    return out;
}

void BM_LevelsCorvan(benchmark::State& state)
{
    MStlBase& mesh = Torus(state.range(0));
    uint64_t points = 0;
    for (auto _ : state) {
        MNewSlicer slicer;
        slicer.SetMesh(&mesh);
        points = 0;
        for (int i = 0; i < kLevels; ++i) {
            slicer.SetLevel(Level(i));
            slicer.Slice();
            for (const MSliceContour* c = slicer.GetContours().head; c; c = c->next)
                points += c->pointCount;
        }
        benchmark::DoNotOptimize(points);
    }
    state.counters["points"] = double(points);
    state.SetItemsProcessed(state.iterations() * kLevels);
}
BENCHMARK(BM_LevelsCorvan)->Arg(1000000)->Arg(2000000)->Unit(benchmark::kMillisecond);

#ifdef CORVAN_BENCH_CGAL
using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using CgalMesh = CGAL::Surface_mesh<Kernel::Point_3>;
using Polylines = std::vector<std::vector<Kernel::Point_3>>;

CgalMesh& CgalTorus(int64_t triangles)
{
    static std::map<int64_t, CgalMesh*> meshes;
    CgalMesh*& m = meshes[triangles];
    if (!m) {
        m = new CgalMesh;
        benchmeshes::CopyToCgal<CgalMesh, Kernel::Point_3>(Torus(triangles), *m);
    }
    return *m;
}

// Both slicers must give the same contours, level by level, before either is timed: as many,
// in any order, of the same point counts (a closed one repeats its first point in both).
bool SameContours(int64_t triangles)
{
    static std::map<int64_t, bool> checked;
    auto it = checked.find(triangles);
    if (it != checked.end())
        return it->second;
    const std::vector<LevelShape> ours = CorvanLevels(Torus(triangles));
    CGAL::Polygon_mesh_slicer<CgalMesh, Kernel> slicer(CgalTorus(triangles));
    bool same = true;
    for (int i = 0; i < kLevels && same; ++i) {
        Polylines out;
        slicer(Kernel::Plane_3(0, 0, 1, -Level(i)), std::back_inserter(out));
        std::multiset<size_t> a, b;
        for (const auto& c : ours[size_t(i)]) {
            same = same && c[1] == 1;
            a.insert(c[0]);
        }
        for (const auto& p : out)
            b.insert(p.size());
        same = same && a == b && !a.empty();
    }
    return checked[triangles] = same;
}

void BM_LevelsCgal(benchmark::State& state)
{
    CgalMesh& mesh = CgalTorus(state.range(0));
    if (!SameContours(state.range(0))) {
        state.SkipWithError("the contours differ from CGAL's");
        return;
    }
    uint64_t points = 0;
    for (auto _ : state) {
        CGAL::Polygon_mesh_slicer<CgalMesh, Kernel> slicer(mesh);
        points = 0;
        for (int i = 0; i < kLevels; ++i) {
            Polylines out;
            slicer(Kernel::Plane_3(0, 0, 1, -Level(i)), std::back_inserter(out));
            for (const auto& p : out)
                points += p.size();
        }
        benchmark::DoNotOptimize(points);
    }
    state.counters["points"] = double(points);
    state.SetItemsProcessed(state.iterations() * kLevels);
}
BENCHMARK(BM_LevelsCgal)->Arg(1000000)->Arg(2000000)->Unit(benchmark::kMillisecond);
#endif

// ---- split mode ----

// `pins` upright 12-sided pins of 1 mm radius, 4 mm apart, each of 60 triangles (a stack of
// three rings, capped), all in one surface.
const MStlBase& Pins(int64_t pins)
{
    static std::map<int64_t, MStlBase*> meshes;
    MStlBase*& m = meshes[pins];
    if (m)
        return *m;
    m = new MStlBase;
    const int side = int(std::ceil(std::sqrt(double(pins))));
    const int n = 12;
    for (int64_t k = 0; k < pins; ++k) {
        const double cx = 40000.0 * double(k % side), cy = 40000.0 * double(k / side);
        auto at = [&](int i, int ring) {
            const double a = 2 * M_PI * (i % n) / n;
            return m->AddPoint(int32_t(std::lround(cx + 10000 * std::cos(a))),
                               int32_t(std::lround(cy + 10000 * std::sin(a))), 10000 * ring);
        };
        MStlPoint* bottom = m->AddPoint(int32_t(cx), int32_t(cy), 0);
        MStlPoint* top = m->AddPoint(int32_t(cx), int32_t(cy), 30000);
        for (int i = 0; i < n; ++i) {
            m->AddTriangle(bottom, at(i + 1, 0), at(i, 0));
            m->AddTriangle(top, at(i, 3), at(i + 1, 3));
            for (int ring = 0; ring < 3; ++ring) {
                m->AddTriangle(at(i, ring), at(i + 1, ring), at(i + 1, ring + 1));
                m->AddTriangle(at(i, ring), at(i + 1, ring + 1), at(i, ring + 1));
            }
        }
    }
    return *m;
}

void BM_SplitPins(benchmark::State& state)
{
    const MStlBase& pins = Pins(state.range(0));
    uint32_t contours = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto mesh = std::make_unique<MStlBase>();
        mesh->CopyFrom(pins);
        MNewSlicer slicer;
        slicer.SetMesh(mesh.get());
        // Tilted a little, so that every pin's walk splits its edges.
        slicer.SetPlane(1e-6, 2e-6, 1, -15000.5, true);
        state.ResumeTiming();
        slicer.Slice();
        contours = slicer.GetContours().contourCount;
        state.PauseTiming();
        slicer.SetMesh(nullptr);
        mesh.reset();
        state.ResumeTiming();
    }
    if (contours != uint32_t(state.range(0)))
        state.SkipWithError("not one contour per pin");
    state.counters["contours"] = double(contours);
    state.SetItemsProcessed(state.iterations() * int64_t(contours));
}
BENCHMARK(BM_SplitPins)->Arg(10000)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond);

// ---- mill ----

// The mill's part: the 2-million torus, whose cross-sections a 10 mm tool reaches everywhere,
// and beside it a fin 2 mm thin (x 800 to 802 mm, y 0 to 100 mm, z -150 to 150 mm) that it
// reaches nowhere: every level through the fin leaves the fin's outline as a band.
constexpr int32_t kFinLow[3] = {8000000, 0, -1500000}, kFinHigh[3] = {8020000, 1000000, 1500000};

MStlBase& TorusWithFin()
{
    static MStlBase* m = nullptr; // kept to the end of the process, as Torus's meshes
    if (!m) {
        std::vector<int32_t> soup = benchmeshes::TorusSoup(2000000, false);
        benchmeshes::AppendBox(soup, kFinLow, kFinHigh);
        m = new MStlBase;
        benchmeshes::Build(*m, soup);
    }
    return *m;
}

// How far a band may stand off the fin's faces: the opening's offsets round its corners.
constexpr double kBandMargin = 1000; // 0.1 mm

// Empty when every band triangle stands upright within one level step on the fin's outline;
// else what is wrong.
const char* CheckBands(MStlBase& output, double step)
{
    const char* wrong = nullptr;
    output.ForEachTriangle([&](MStlTriangle* t) {
        double p[3][3];
        for (int k = 0; k < 3; ++k)
            p[k][0] = t->points[k]->x, p[k][1] = t->points[k]->y, p[k][2] = t->points[k]->z;
        const double u[3] = {p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
        const double v[3] = {p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
        const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
        const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        const double low = std::min({p[0][2], p[1][2], p[2][2]}), high = std::max({p[0][2], p[1][2], p[2][2]});
        if (!(length > 0))
            wrong = "a band triangle is degenerate";
        else if (std::fabs(n[2]) > 1e-3 * length)
            wrong = "a band triangle is not upright";
        else if (!(high > low) || high - low > step + 2)
            wrong = "a band triangle spans other than one level";
        for (int k = 0; k < 3 && !wrong; ++k)
            for (int a = 0; a < 3; ++a)
                if (p[k][a] < kFinLow[a] - kBandMargin || p[k][a] > kFinHigh[a] + step + kBandMargin)
                    wrong = "a band lies off the fin";
    });
    return wrong;
}

void BM_MillTorus(benchmark::State& state)
{
    MStlBase& mesh = TorusWithFin();
    const double height = mesh.GetBoundingBoxMaxZ() - mesh.GetBoundingBoxMinZ();
    uint32_t triangles = 0;
    for (auto _ : state) {
        MStlBase output;
        MStlBaseOperatorMill mill;
        mill.SetOperand(MStlOperand(&mesh, MStlOperand::KIND_MESH));
        mill.output = &output;
        mill.radius = int32_t(state.range(0));
        mill.inside = mill.radius > 0;
        mill.step = height / kLevels;
        const bool done = mill.Execute();
        triangles = output.CountTriangles();
        state.PauseTiming();
        // What was timed must have made the bands: a finished run, upright walls a level high.
        // Levels 0.4 mm apart through the fin's 300 mm: some 750 bands of four sides.
        const char* wrong = !done ? "the mill did not finish"
                            : triangles < 8 * 700 ? "the mill made too few bands"
                                                  : CheckBands(output, mill.step);
        state.ResumeTiming();
        if (wrong) {
            state.SkipWithError(wrong);
            break;
        }
    }
    state.counters["band_triangles"] = double(triangles);
    state.SetItemsProcessed(state.iterations() * kLevels);
}
// A tool of 10 mm across, inside mode (outside mode costs the same: the offsets and the
// difference of every level, some 75 ms a level here, against 3 ms of slicing).
BENCHMARK(BM_MillTorus)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
