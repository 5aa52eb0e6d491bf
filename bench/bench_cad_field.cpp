// A face's UV field cut by its trimming loops: a plane face over the unit square, an outer
// square loop and a round hole, N loop points in all, inserted into a coarse grid and
// trimmed to the annulus. Time per loop point must stay flat (within 1.5x) from 10^3 to
// 10^6 points; beside it CGAL's constrained Delaunay triangulation of the same points and
// segments with the outside removed. Before timing, every run is checked: every loop
// segment an edge, the area that of the annulus polygon.
//
// The loop set's checks over the same two loops: close points (sorted by u) and the plane
// sweeps of crossings and nesting; every answer checked first, time per loop point must
// stay flat.
//
// Refinement by projection on a sphere: a face over a small patch of a big sphere is
// refined until every chord follows the surface; time per new triangle and the field's
// bytes per triangle are reported.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "cad/core/CadObject.h"
#include "cad/correction/MCADLoopAnalysis.h"
#include "cad/curves/MCAD2DCurve.h"
#include "cad/curves/MCADSurfaceCurve.h"
#include "cad/face/MCADFace.h"
#include "cad/field/MCADUVField.h"
#include "cad/loops/MCADFin.h"
#include "cad/loops/MCADLoop.h"
#include "cad/surfaces/MCADSurface.h"
#include "cad/tests/CadFieldTestSupport.h"
#include "cad/tests/CadTestSurfaces.h"
#include "kernel/mesh/core/MStlBase.h"

#ifdef CORVAN_BENCH_CGAL
#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Triangulation_face_base_with_info_2.h>
#include <CGAL/Triangulation_vertex_base_with_info_2.h>
#endif

namespace {

constexpr double kPi = 3.14159265358979323846;

// The outer square [0.1, 0.9]^2 counter-clockwise and the hole, a circle clockwise; a
// quarter of the points on the square.
struct AnnulusLoops {
    std::vector<MCADUV> outer, hole;
    double area = 0;
};

AnnulusLoops MakeAnnulus(int total)
{
    AnnulusLoops a;
    const int side = std::max(1, total / 16);
    const MCADUV corners[4] = {{0.1, 0.1}, {0.9, 0.1}, {0.9, 0.9}, {0.1, 0.9}};
    for (int s = 0; s < 4; ++s)
        for (int i = 0; i < side; ++i)
            a.outer.push_back(corners[s] + (corners[(s + 1) % 4] - corners[s]) * (double(i) / side));
    const int round = std::max(3, total - 4 * side);
    for (int i = 0; i < round; ++i) {
        const double t = -2 * kPi * i / round;
        a.hole.push_back({0.5 + 0.27 * std::cos(t), 0.5 + 0.27 * std::sin(t)});
    }
    double holeArea = 0;
    for (size_t i = 0; i < a.hole.size(); ++i) {
        const MCADUV& p = a.hole[i];
        const MCADUV& q = a.hole[(i + 1) % a.hole.size()];
        holeArea += (p.x * q.y - q.x * p.y) / 2;
    }
    a.area = 0.64 + holeArea;
    return a;
}

// A loop of one fin holding the points, the first repeated at the end; 3D = 10^6 x UV.
AHandle<MCADLoop> MakeLoop(const std::vector<MCADUV>& points)
{
    AHandle<MCADLoop> loop(dynamic_cast<MCADLoop*>(CreateCadObject(521)));
    auto* fin = dynamic_cast<MCADFin*>(CreateCadObject(523));
    for (size_t i = 0; i <= points.size(); ++i) {
        const MCADUV& p = points[i % points.size()];
        fin->AppendPoint(MCADUVLoopPoint(p.x, p.y, p.x * 1e6, p.y * 1e6, 0));
    }
    loop->AddFin(fin);
    return loop;
}

// The plane's coarse grid of 8 x 8 cells, counter-clockwise triangles.
void FillGrid(MCADUVField& field)
{
    constexpr int n = 8;
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j)
            field.CreateFieldPoint({double(i) / n, double(j) / n}, {i * 1e6 / n, j * 1e6 / n, 0});
    const auto id = [](int i, int j) { return uint32_t(i * (n + 1) + j); };
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            field.AddTriangle(id(i, j), id(i + 1, j), id(i + 1, j + 1));
            field.AddTriangle(id(i, j), id(i + 1, j + 1), id(i, j + 1));
        }
}

// Inserts and trims; with check, false when a loop segment is no edge or the area is off.
bool TrimAnnulus(const AnnulusLoops& a, bool check)
{
    MStlBase mesh;
    MCADUVField field(nullptr, &mesh);
    FillGrid(field);
    MCADLoopList loops;
    loops.push_back(MakeLoop(a.outer));
    loops.push_back(MakeLoop(a.hole));
    MCADTriangulationParameters parameters;
    if (field.InsertLoops(parameters, loops) != 1 || field.TrimOutside(loops) != 1)
        return false;
    if (!check)
        return true;
    for (AHandle<MCADLoop>& loop : loops) {
        const std::vector<uint32_t> chain = field.LoopChain(*loop);
        for (size_t i = 0; i + 1 < chain.size(); ++i)
            if (!cadtest::FieldHasEdge(field, chain[i], chain[i + 1]))
                return false;
    }
    return std::fabs(cadtest::FieldUVArea(field) - a.area) <= 1e-9;
}

// The set's checks that exist; false when one of them fails on the clean annulus.
bool CheckAnnulusSet(MCADLoopList& loops)
{
    MCADLoopAnalysis analysis(&loops);
    return analysis.HasNoClosePointsInSet(1e-9) && analysis.IsLoopSetFreeOfIntersections() &&
           analysis.IsLoopSetContainmentValid();
}

void BM_CadLoopSetChecks(benchmark::State& state)
{
    const AnnulusLoops a = MakeAnnulus(int(state.range(0)));
    MCADLoopList loops;
    loops.push_back(MakeLoop(a.outer));
    loops.push_back(MakeLoop(a.hole));
    if (!CheckAnnulusSet(loops)) {
        state.SkipWithError("the clean annulus failed a check");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(CheckAnnulusSet(loops));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CadLoopSetChecks)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond);

void BM_CadFieldTrimAnnulus(benchmark::State& state)
{
    const AnnulusLoops a = MakeAnnulus(int(state.range(0)));
    if (!TrimAnnulus(a, true)) {
        state.SkipWithError("the trimmed field is not the annulus");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(TrimAnnulus(a, false));
    state.counters["ns/point"] = benchmark::Counter(double(a.outer.size() + a.hole.size()),
                                                    benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
}
BENCHMARK(BM_CadFieldTrimAnnulus)->RangeMultiplier(4)->Range(1000, 1 << 20)->Unit(benchmark::kMillisecond);

// z = 0 over the unit square, a million model units a UV unit.
class MillionPlane : public cadtest::AnalyticSurface {
public:
    MillionPlane() : _AnObject(MCADUVSurface::Class()) { m_limits.SetRanges(0, 1, 0, 1); }
    void EvaluateSecondDerivatives(MCADPoint3& s, MCADPoint3& su, MCADPoint3& sv, MCADPoint3& suu, MCADPoint3& svv,
                                   MCADPoint3& suv, const MCADUV& uv) const override
    {
        s = {uv.x * 1e6, uv.y * 1e6, 0};
        su = {1e6, 0, 0};
        sv = {0, 1e6, 0};
        suu = svv = suv = {0, 0, 0};
    }
};

// A face whose two loops are UV line fins, through the whole road: sampling, the
// correction chain, trimming and writing. Its outcome: 3 (trimmed) with every step passed.
struct AnnulusFace {
    MStlBase mesh;
    MStlSurface* output = mesh.GetSurfaceList().AddSurface();
    AHandle<MCADFace> face;
    MCADTriangulationParameters parameters;

    explicit AnnulusFace(const AnnulusLoops& a)
    {
        face = AHandle<MCADFace>(dynamic_cast<MCADFace*>(CreateCadObject(519)));
        face->SetSurface(new MillionPlane());
        for (const std::vector<MCADUV>* points : {&a.outer, &a.hole}) {
            MCADLoop* loop = face->CreateLoop();
            for (size_t i = 0; i < points->size(); ++i) {
                AHandle<MCAD2DVLine> line(CreateLine2D(L""));
                SetLineThroughPoints((*points)[i], (*points)[(i + 1) % points->size()], *line);
                auto* fin = dynamic_cast<MCADFin*>(CreateCadObject(523));
                loop->AddFin(fin);
                fin->SetCurve2D(line.Get(), true);
            }
        }
        parameters.SetOutputSurface(output);
        parameters.SetMethod(1);
        parameters.SetChordLength(1e5);
    }
    bool Run()
    {
        MCADTriangulationResult result;
        const bool trimmed = face->Triangulate(result, parameters) == 1 &&
                             result.GetOutcome() == MCADTriangulationResult::OutcomeTrimmed;
        trace.clear();
        for (int32_t code : result.GetCodes())
            trace += std::to_string(code) + " ";
        return trimmed;
    }
    std::string trace;
};

void BM_CadTrimmedFaceTriangulate(benchmark::State& state)
{
    const AnnulusLoops a = MakeAnnulus(int(state.range(0)));
    AnnulusFace face(a);
    if (!face.Run()) {
        state.SkipWithError(("the annulus face did not come out trimmed: " + face.trace).c_str());
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(face.Run());
    state.counters["ns/point"] = benchmark::Counter(double(a.outer.size() + a.hole.size()),
                                                    benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
}
BENCHMARK(BM_CadTrimmedFaceTriangulate)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond);

// The field's own memory: triangle slots, points with their fans, mesh point links.
double FieldBytes(const MCADUVField& field)
{
    const M2dField& f = field.GetField();
    double bytes = double(f.Triangles().capacity()) * sizeof(M2dFieldTriangle) +
                   double(f.Points().capacity()) * (sizeof(M2dFieldPoint) + sizeof(void*));
    for (const M2dFieldPoint& p : f.Points())
        bytes += double(p.triangles.capacity()) * sizeof(uint32_t);
    // The unordered fans' slots and the point index, about 12 and 16 bytes an entry.
    return bytes + 12.0 * f.GetTriangleSlotCount() + 16.0 * f.GetPointCount();
}

// A sphere of radius 10^7 units refined by projection over its whole domain; the chord
// length is chosen for about the given number of new triangles (a chord sags e^2 / 8R, so
// about pi R / L triangles, some five times that with the splits' slivers).
void BM_CadFieldRefineSphere(benchmark::State& state)
{
    constexpr double radius = 1e7;
    AHandle<MCADUVSurface> sphere(new cadtest::SphereSurface(radius));
    AHandle<MCADFace> face(dynamic_cast<MCADFace*>(CreateCadObject(519)));
    face->SetSurface(sphere.Get());
    MCADTriangulationParameters parameters;
    parameters.SetChordLength(5 * kPi * radius / double(state.range(0)));
    parameters.SetMaxGenerations(30);
    parameters.SetMaxTriangles(100000000);
    int64_t created = 0;
    double bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        MStlBase mesh;
        auto field = std::make_unique<MCADUVField>(face.Get(), &mesh);
        MCADTriangulationResult status;
        static_cast<cadtest::SphereSurface*>(sphere.Get())->TriangulateDomain(status, *field, parameters);
        const int64_t before = field->GetField().GetTriangleCount();
        state.ResumeTiming();
        if (!field->RefineByProjection(status, parameters)) {
            state.SkipWithError("refinement stopped");
            return;
        }
        state.PauseTiming();
        created = int64_t(field->GetField().GetTriangleCount()) - before;
        bytes = FieldBytes(*field) / double(field->GetField().GetTriangleCount());
        field.reset();
        state.ResumeTiming();
    }
    state.counters["new triangles"] = double(created);
    state.counters["ns/new triangle"] =
        benchmark::Counter(double(created), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["bytes/triangle"] = bytes;
}
BENCHMARK(BM_CadFieldRefineSphere)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

#ifdef CORVAN_BENCH_CGAL
struct CgalFaceInfo {
    int nesting = -1;
};
using CgalK = CGAL::Exact_predicates_inexact_constructions_kernel;
using CgalVb = CGAL::Triangulation_vertex_base_with_info_2<size_t, CgalK>;
using CgalFb = CGAL::Constrained_triangulation_face_base_2<
    CgalK, CGAL::Triangulation_face_base_with_info_2<CgalFaceInfo, CgalK>>;
using CgalTds = CGAL::Triangulation_data_structure_2<CgalVb, CgalFb>;
using CgalCdt = CGAL::Constrained_Delaunay_triangulation_2<CgalK, CgalTds, CGAL::Exact_predicates_tag>;

// The constrained triangulation of both loops; the faces inside the annulus (odd nesting
// across constraints from the infinite face) counted, their area returned.
double CgalAnnulus(const AnnulusLoops& a)
{
    // The points first, spatially sorted by CGAL, then the segments between their vertices.
    CgalCdt cdt;
    std::vector<std::pair<CgalCdt::Point, size_t>> points;
    points.reserve(a.outer.size() + a.hole.size());
    for (const std::vector<MCADUV>* loop : {&a.outer, &a.hole})
        for (const MCADUV& p : *loop)
            points.emplace_back(CgalCdt::Point(p.x, p.y), points.size());
    cdt.insert(points.begin(), points.end());
    std::vector<CgalCdt::Vertex_handle> vertices(points.size());
    for (auto v = cdt.finite_vertices_begin(); v != cdt.finite_vertices_end(); ++v)
        vertices[v->info()] = v;
    size_t first = 0;
    for (const std::vector<MCADUV>* loop : {&a.outer, &a.hole}) {
        for (size_t i = 0; i < loop->size(); ++i)
            cdt.insert_constraint(vertices[first + i], vertices[first + (i + 1) % loop->size()]);
        first += loop->size();
    }
    // Flood fills by nesting level, as the field's trimming removes the outside.
    std::vector<CgalCdt::Face_handle> work{cdt.infinite_face()}, next;
    for (int level = 0; !work.empty(); ++level) {
        while (!work.empty()) {
            const CgalCdt::Face_handle f = work.back();
            work.pop_back();
            if (f->info().nesting != -1)
                continue;
            f->info().nesting = level;
            for (int i = 0; i < 3; ++i) {
                const CgalCdt::Face_handle n = f->neighbor(i);
                if (n->info().nesting != -1)
                    continue;
                (cdt.is_constrained(CgalCdt::Edge(f, i)) ? next : work).push_back(n);
            }
        }
        work.swap(next);
    }
    double area = 0;
    for (auto f = cdt.finite_faces_begin(); f != cdt.finite_faces_end(); ++f)
        if (f->info().nesting % 2 == 1)
            area += CgalK::Compute_area_2()(f->vertex(0)->point(), f->vertex(1)->point(), f->vertex(2)->point());
    return area;
}

void BM_CgalConstrainedDelaunayAnnulus(benchmark::State& state)
{
    const AnnulusLoops a = MakeAnnulus(int(state.range(0)));
    if (std::fabs(CgalAnnulus(a) - a.area) > 1e-9) {
        state.SkipWithError("CGAL's annulus has another area");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(CgalAnnulus(a));
    state.counters["ns/point"] = benchmark::Counter(double(a.outer.size() + a.hole.size()),
                                                    benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
}
BENCHMARK(BM_CgalConstrainedDelaunayAnnulus)->RangeMultiplier(4)->Range(1000, 1 << 20)->Unit(benchmark::kMillisecond);
#endif

} // namespace
