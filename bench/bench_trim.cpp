// The boolean trim: a UV sphere cut by a plane, keeping the part below it, beside CGAL's
// clip of the same triangles by that plane. The plane reaches us as the top face of a box
// far larger than the sphere (the trim keeps the part inside the cutting volume), CGAL gets
// the plane itself. Both results are checked outside the timed loops: every corner on the
// kept side (ours within the rounding of the cut points), nothing lost of the kept side's
// surface. CGAL is used here only, never by the product.
#include <benchmark/benchmark.h>

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/clip.h>
#include <CGAL/Surface_mesh.h>

#include <cmath>
#include <cstdint>

#include "CgalBenchMeshes.h"
#include "StlBenchMeshes.h"
#include "kernel/boolean/operator/MrtOperatorBooleanTrim2.h"
#include "kernel/boolean/sweep/MrtOperandSet.h"
#include "kernel/boolean/tests/SolidTestSupport.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/mesh/core/MStlTriangleWalk.h"

namespace {

using Epick = CGAL::Exact_predicates_inexact_constructions_kernel;
using Mesh = CGAL::Surface_mesh<Epick::Point_3>;
namespace PMP = CGAL::Polygon_mesh_processing;

constexpr double kRadius = 2000000;
// Off the sphere's rings, so that no corner lies on the plane.
constexpr int32_t kPlaneZ = 123457;

// About `triangles` triangles, twice as many slices as stacks.
void Sphere(MStlBase& m, int64_t triangles)
{
    const int stacks = int(std::lround(std::sqrt(double(triangles) / 4)));
    solid_test::AddSphere(m, 0, 0, 0, kRadius, 2 * stacks, stacks);
}

int Trim(MStlBase& sphere)
{
    MStlBase cutting;
    const int32_t far = int32_t(4 * kRadius);
    solid_test::AddBox(cutting, -far, -far, -far, far, far, kPlaneZ);
    MrtOperandSet set;
    set.AddMesh(&sphere, true, false);
    set.AddMesh(&cutting, true, false);
    MrtOperatorBooleanTrim2 op(&sphere, 1);
    op.SetOperandSet(&set);
    op.SetProgressEnabled(false);
    return op.Execute();
}

// Below the plane (ours within a unit of the rounded cut points), and the area of the
// result against the kept cap's area (2 pi r h, h from the plane to the bottom pole).
bool CheckSide(benchmark::State& state, double highestZ, double area)
{
    const double expected = 2 * M_PI * kRadius * (kRadius + kPlaneZ);
    state.counters["highest_z_over_plane"] = highestZ - kPlaneZ;
    state.counters["area_ratio"] = area / expected;
    if (highestZ > kPlaneZ + 1 || std::fabs(area / expected - 1) > 0.01) {
        state.SkipWithError("trim result has corners above the plane or the wrong area");
        return false;
    }
    return true;
}

void BM_Trim(benchmark::State& state)
{
    MStlBase source;
    Sphere(source, state.range(0));
    const uint32_t triangles = source.CountTriangles();
    {
        MStlBase check;
        check.CopyFrom(source);
        if (Trim(check) != MrtOperatorBoolean::kDone) {
            state.SkipWithError("trim failed");
            return;
        }
        double high = -1e300, area = 0;
        MStlTriangleCursor cursor(&check);
        while (MStlTriangle* t = cursor.Take()) {
            area += t->CalculateArea();
            for (const MStlPoint* p : t->points)
                high = std::max(high, double(p->z));
        }
        const solid_test::Shape shape = solid_test::Measure(check);
        state.counters["duplicates"] = double(shape.duplicates);
        if (!CheckSide(state, high, area) || shape.duplicates != 0)
            return;
    }
    benchmeshes::TimeOnCopies(state, source, [](MStlBase& mesh) { benchmark::DoNotOptimize(Trim(mesh)); });
    state.counters["triangles"] = triangles;
    state.counters["per_triangle_us"] = benchmark::Counter(double(triangles), benchmark::Counter::kIsIterationInvariantRate |
                                                                                   benchmark::Counter::kInvert);
}
BENCHMARK(BM_Trim)->Arg(250000)->Arg(500000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CgalClip(benchmark::State& state)
{
    MStlBase source;
    Sphere(source, state.range(0));
    Mesh sphere;
    benchmeshes::CopyToCgal<Mesh, Epick::Point_3>(source, sphere);
    const Epick::Plane_3 plane(0, 0, 1, -double(kPlaneZ)); // keeps z <= kPlaneZ
    {
        Mesh check = sphere;
        PMP::clip(check, plane);
        double high = -1e300, area = 0;
        for (auto v : check.vertices())
            high = std::max(high, CGAL::to_double(check.point(v).z()));
        for (auto f : check.faces())
            area += CGAL::to_double(PMP::face_area(f, check));
        if (!CheckSide(state, high, area))
            return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        Mesh mesh = sphere;
        state.ResumeTiming();
        PMP::clip(mesh, plane);
        benchmark::DoNotOptimize(mesh.number_of_faces());
    }
    state.counters["triangles"] = double(source.CountTriangles());
    state.counters["per_triangle_us"] = benchmark::Counter(double(source.CountTriangles()),
                                                           benchmark::Counter::kIsIterationInvariantRate |
                                                               benchmark::Counter::kInvert);
}
BENCHMARK(BM_CgalClip)->Arg(250000)->Arg(500000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
