// The pattern filler over a part of about 1 million triangles (a sphere): the choice of the
// cells of a 100 x 100 x 100 grid where the part is (mode 1) and strictly inside it (mode 2),
// on dense cell arrays, and the filler's final intersection of its structure (crossed struts
// joined over a 10 x 10 x 10 grid) with the part beside CGAL's corefinement with exact
// constructions on the same two meshes. Before timing, both intersections run once and their
// volumes are compared; a difference beyond the rounding of the cut points stops the
// benchmark. CGAL is used here only, never by the product.
#include <benchmark/benchmark.h>

#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/corefinement.h>
#include <CGAL/Polygon_mesh_processing/measure.h>
#include <CGAL/Surface_mesh.h>

#include <cmath>
#include <memory>

#include <boost/any.hpp>

#include "CgalBenchMeshes.h"
#include "kernel/boolean/operator/MrtMeshCombinations.h"
#include "kernel/boolean/operator/MrtOperatorBoolean.h"
#include "kernel/boolean/tests/SolidTestSupport.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/modelling/structures/MStlOperatorInternalStructurePatternFiller.h"
#include "kernel/modelling/structures/PatternCellSelection.h"

namespace {

using Epeck = CGAL::Exact_predicates_exact_constructions_kernel;
using ExactMesh = CGAL::Surface_mesh<Epeck::Point_3>;

constexpr double kRadius = 1e7;

// Kept to the end of the process.
MStlBase& Part()
{
    static MStlBase* part = [] {
        auto* m = new MStlBase();
        solid_test::AddSphere(*m, 0, 0, 0, kRadius, 1000, 500); // 998,000 triangles
        return m;
    }();
    return *part;
}

PatternGrid HundredCubed()
{
    PatternGrid g;
    for (int a = 0; a < 3; ++a) {
        g.origin[a] = int32_t(-kRadius);
        g.pitch[a] = int32_t(2 * kRadius / 100);
        g.count[a] = 100;
    }
    return g;
}

void BM_PatternCellSelection(benchmark::State& state)
{
    MStlBase& part = Part();
    const int mode = int(state.range(0));
    PatternCellMap map;
    PatternSelectionStats stats;
    for (auto _ : state) {
        map.Reset(HundredCubed(), 0);
        if (!SelectPatternCells(&part, map, mode, &stats)) {
            state.SkipWithError("no cells selected");
            break;
        }
    }
    state.counters["filled"] = double(map.CountFilled());
    state.counters["touched"] = double(stats.touched);
    state.counters["rays"] = double(stats.attempts);
    state.counters["master_triangles"] = double(part.CountTriangles());
}
BENCHMARK(BM_PatternCellSelection)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// Crossed struts, each a fifth of the cell thick, reaching the cell's faces, filled over the
// part's box and joined with their neighbours; no final boolean yet.
MStlBase& Structure()
{
    static MStlBase* structure = [] {
        auto* result = new MStlBase();
        MStlBase cell;
        const int32_t s = int32_t(2 * kRadius / 10), lo = 2 * s / 5, hi = 3 * s / 5;
        solid_test::AddBox(cell, lo, lo, 0, hi, hi, s);
        solid_test::AddBox(cell, lo, 0, lo, hi, s, hi);
        solid_test::AddBox(cell, 0, lo, lo, s, hi, hi);
        MStlPatternFillerParams set;
        set.Params().stitch = false;
        set.Find(PatternFillerParamNames::kBasic)->SetValue(boost::any(PatternMeshHandle(&cell)));
        set.Find(PatternFillerParamNames::kMaster)->SetValue(boost::any(PatternMeshHandle(&Part())));
        set.Find(PatternFillerParamNames::kResult)->SetValue(boost::any(PatternMeshHandle(result)));
        MStlPatternFiller filler(set);
        filler.Operate();
        return result;
    }();
    return *structure;
}

double OurIntersection(MStlBase& out)
{
    MStlBase structure;
    structure.CopyFrom(Structure());
    int code = -1;
    CombineMeshList(&code, &structure, {&Part(), &structure});
    out.CopyFrom(structure);
    return code == MrtOperatorBoolean::kDone ? double(solid_test::Measure(out).sixVolume) / 6 : -1;
}

double CgalIntersection(size_t* faces = nullptr)
{
    ExactMesh a, b, out;
    benchmeshes::CopyToCgal<ExactMesh, Epeck::Point_3>(Part(), a);
    benchmeshes::CopyToCgal<ExactMesh, Epeck::Point_3>(Structure(), b);
    if (!CGAL::Polygon_mesh_processing::corefine_and_compute_intersection(a, b, out))
        return -1;
    if (faces)
        *faces = out.number_of_faces();
    return CGAL::to_double(CGAL::Polygon_mesh_processing::volume(out));
}

// The two volumes once, before any timing.
bool VolumesAgree(benchmark::State& state)
{
    static const double ours = [] {
        MStlBase out;
        return OurIntersection(out);
    }();
    static const double theirs = CgalIntersection();
    state.counters["volume_ours"] = ours;
    state.counters["volume_cgal"] = theirs;
    // Rounded cut points move the surface by at most a unit over the cut's area.
    const double area = 4 * M_PI * kRadius * kRadius;
    if (ours < 0 || theirs < 0 || std::fabs(ours - theirs) > area) {
        state.SkipWithError("the intersections' volumes differ");
        return false;
    }
    return true;
}

void BM_PatternFinalIntersection(benchmark::State& state)
{
    if (!VolumesAgree(state))
        return;
    size_t triangles = 0;
    for (auto _ : state) {
        state.PauseTiming();
        MStlBase structure;
        structure.CopyFrom(Structure());
        state.ResumeTiming();
        int code = -1;
        CombineMeshList(&code, &structure, {&Part(), &structure});
        if (code != MrtOperatorBoolean::kDone) {
            state.SkipWithError("boolean failed");
            break;
        }
        triangles = structure.CountTriangles();
    }
    state.counters["structure_triangles"] = double(Structure().CountTriangles());
    state.counters["result_triangles"] = double(triangles);
}
BENCHMARK(BM_PatternFinalIntersection)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_CgalPatternFinalIntersection(benchmark::State& state)
{
    if (!VolumesAgree(state))
        return;
    size_t faces = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ExactMesh a, b, out;
        benchmeshes::CopyToCgal<ExactMesh, Epeck::Point_3>(Part(), a);
        benchmeshes::CopyToCgal<ExactMesh, Epeck::Point_3>(Structure(), b);
        state.ResumeTiming();
        if (!CGAL::Polygon_mesh_processing::corefine_and_compute_intersection(a, b, out))
            state.SkipWithError("CGAL boolean failed");
        faces = out.number_of_faces();
    }
    state.counters["result_triangles"] = double(faces);
}
BENCHMARK(BM_CgalPatternFinalIntersection)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
