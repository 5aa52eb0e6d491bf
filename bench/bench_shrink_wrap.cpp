// The shrink-wrap envelope of a 200k-triangle part (a torus 140 mm across) at 1, 0.5 and
// 0.25 mm beside CGAL's alpha wrap with the ball as large as our growth and the offset as our
// thickness. Each envelope of ours is checked first: closed and oriented, without crossing
// triangles, its volume between the part's and the grown part's (CGAL's: closed); triangles and peak memory
// are reported per run.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <array>
#include <fstream>
#include <map>
#include <utility>
#include <vector>

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Surface_mesh.h>
#include <CGAL/alpha_wrap_3.h>

#include "BenchMemory.h"
#include "StlBenchMeshes.h"
#include "kernel/mesh/core/MStlBase.h"
#include "kernel/modelling/wrap/MeshWrap.h"
#include "kernel/repair/profile/MStlAnalyser.h"

namespace {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using CgalMesh = CGAL::Surface_mesh<Kernel::Point_3>;

constexpr double kMm = 10000.0;

MStlBase& Part()
{
    static MStlBase* part = [] {
        auto* mesh = new MStlBase();
        benchmeshes::TorusShape shape;
        shape.R = 50 * kMm;
        shape.r = 20 * kMm;
        benchmeshes::Build(*mesh, benchmeshes::TorusSoup(200000, false, shape));
        return mesh;
    }();
    return *part;
}

// The growth and thickness the dialog gives for the cell with a 1 mm gap fill.
MeshWrap::Request RequestFor(double cellMm)
{
    MeshWrap::Request r;
    r.cellSize = cellMm * kMm;
    r.thickness = std::ceil(r.cellSize * 0.71);
    r.radius = std::max(0.525 * kMm, r.thickness);
    return r;
}

bool ClosedAndOriented(MStlBase& mesh)
{
    std::map<std::pair<const MStlPoint*, const MStlPoint*>, int> edges;
    mesh.ForEachTriangle([&](MStlTriangle* t) {
        for (int i = 0; i < 3; ++i)
            ++edges[{t->points[i], t->points[(i + 1) % 3]}];
    });
    for (const auto& [edge, count] : edges) {
        const auto reverse = edges.find({edge.second, edge.first});
        if (count != 1 || reverse == edges.end() || reverse->second != 1)
            return false;
    }
    return !edges.empty();
}

// Enclosed volume in cubic millimetres, by the signed tetrahedra to the origin.
double VolumeMm3(MStlBase& mesh)
{
    double six = 0;
    mesh.ForEachTriangle([&](MStlTriangle* t) {
        const MStlPoint *a = t->points[0], *b = t->points[1], *c = t->points[2];
        six += double(a->x) * (double(b->y) * c->z - double(b->z) * c->y) -
               double(a->y) * (double(b->x) * c->z - double(b->z) * c->x) +
               double(a->z) * (double(b->x) * c->y - double(b->y) * c->x);
    });
    return six / 6.0 / (kMm * kMm * kMm);
}

// Closed and oriented, no two triangles crossing, and a volume between the torus's own and
// that of the torus grown by the growth radius.
const char* EnvelopeFault(MStlBase& wrap, const MeshWrap::Request& request)
{
    if (!ClosedAndOriented(wrap))
        return "the envelope is not closed and oriented";
    if (GetMeshAnalyser(&wrap).GetIntersectingTrianglesCount() != 0)
        return "the envelope has crossing triangles";
    const double pi = 3.14159265358979323846, R = 50.0, r = 20.0;
    // The grid may stand the surface up to a cell farther out.
    const double grown = r + (request.radius + request.cellSize) / kMm;
    const double volume = VolumeMm3(wrap);
    if (!(volume > 2 * pi * pi * R * r * r && volume < 2 * pi * pi * R * grown * grown))
        return "the envelope's volume is not between the part's and the grown part's";
    return nullptr;
}

void ResetPeak()
{
    // Memory freed earlier but kept by the allocator's per-thread pools would otherwise be
    // reused unseen, or counted, depending on which thread freed it.
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}

void BM_ShrinkWrap(benchmark::State& state)
{
    MStlBase& part = Part();
    const MeshWrap::Request request = RequestFor(double(state.range(0)) / 100.0);
    {
        MStlBase check;
        const char* fault = MeshWrap::Wrap(part, request, check) != MeshWrap::Result::Done
                                ? "the wrap failed"
                                : EnvelopeFault(check, request);
        if (fault) {
            state.SkipWithError(fault);
            return;
        }
    }
    size_t triangles = 0;
    double kept = 0;
    ResetPeak();
    const double base = benchmeshes::PeakKilobytes();
    for (auto _ : state) {
        MStlBase out;
        MeshWrap::Wrap(part, request, out);
        triangles = out.CountTriangles();
        state.PauseTiming();
        malloc_trim(0);
        kept = benchmeshes::ResidentKilobytes() - base;
        state.ResumeTiming();
    }
    state.counters["triangles"] = double(triangles);
    state.counters["peak_MB"] = (benchmeshes::PeakKilobytes() - base) / 1024.0;
    // What the envelope's mesh itself holds once the wrap is done: the rest of the peak was the grid.
    state.counters["mesh_MB"] = kept / 1024.0;
}

void BM_CgalAlphaWrap(benchmark::State& state)
{
    MStlBase& part = Part();
    const MeshWrap::Request request = RequestFor(double(state.range(0)) / 100.0);
    std::vector<Kernel::Point_3> points;
    std::vector<std::array<size_t, 3>> faces;
    std::map<const MStlPoint*, size_t> index;
    part.ForEachTriangle([&](MStlTriangle* t) {
        std::array<size_t, 3> f;
        for (int i = 0; i < 3; ++i) {
            auto [at, added] = index.emplace(t->points[i], points.size());
            if (added)
                points.emplace_back(t->points[i]->x, t->points[i]->y, t->points[i]->z);
            f[size_t(i)] = at->second;
        }
        faces.push_back(f);
    });
    size_t triangles = 0;
    ResetPeak();
    const double base = benchmeshes::PeakKilobytes();
    for (auto _ : state) {
        CgalMesh out;
        CGAL::alpha_wrap_3(points, faces, request.radius, request.thickness, out);
        triangles = out.number_of_faces();
        if (!CGAL::is_closed(out))
            state.SkipWithError("CGAL's wrap is not closed");
    }
    state.counters["triangles"] = double(triangles);
    state.counters["peak_MB"] = (benchmeshes::PeakKilobytes() - base) / 1024.0;
}

} // namespace

// The cell in hundredths of a millimetre.
BENCHMARK(BM_ShrinkWrap)->Arg(100)->Arg(50)->Arg(25)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CgalAlphaWrap)->Arg(100)->Arg(50)->Arg(25)->Unit(benchmark::kMillisecond)->Iterations(1);
